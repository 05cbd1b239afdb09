/*
 * Defines the Safra v1 reader unit from the shared format, operation date included.
 */
#include "layouts/readers/safra/U_ImportaRetornoCobrancaSafrav1.h"
#include "layouts/readers/CartaoBanco.h"
#include "layouts/readers/safra/FormatoSafra.h"

using namespace kel::retorno::leitor;

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaSafrav1, cartaoFormatoSafra(LeitorSafra::Safrav1))
