/*
 * Binds this reader's namespace to the non-V2 card built by cartaoFormatoCaixa.
 */
#include "layouts/readers/caixa/U_ImportaRetornoCobrancaCaixa.h"
#include "layouts/readers/CartaoBanco.h"
#include "layouts/readers/caixa/FormatoCaixa.h"

using namespace kel::retorno::leitor;

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaCaixa, cartaoFormatoCaixa(LeitorCaixa::Caixa))
