/*
 * Binds this reader's namespace to the type "1" card that cartaoFormatoBrasil builds for
 * LeitorBrasil::FidcsExodus.
 */
#include "layouts/readers/brasil/U_ImportaRetornoCobrancaFIDCSEXODUS.h"
#include "layouts/readers/CartaoBanco.h"
#include "layouts/readers/brasil/FormatoBrasil.h"

using namespace kel::retorno::leitor;

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaFIDCSEXODUS, cartaoFormatoBrasil(LeitorBrasil::FidcsExodus))
