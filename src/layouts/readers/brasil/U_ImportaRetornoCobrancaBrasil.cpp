/*
 * Binds this reader's namespace to the type "7" card built by cartaoFormatoBrasil.
 */
#include "layouts/readers/brasil/U_ImportaRetornoCobrancaBrasil.h"
#include "layouts/readers/CartaoBanco.h"
#include "layouts/readers/brasil/FormatoBrasil.h"

using namespace kel::retorno::leitor;

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaBrasil, cartaoFormatoBrasil(LeitorBrasil::Brasil))
