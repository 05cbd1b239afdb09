/*
 * Defines the Safra reader unit from the shared format, without the operation date.
 */
#include "layouts/readers/safra/U_ImportaRetornoCobrancaSafra.h"
#include "layouts/readers/CartaoBanco.h"
#include "layouts/readers/safra/FormatoSafra.h"

using namespace kel::retorno::leitor;

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaSafra, cartaoFormatoSafra(LeitorSafra::Safra))
