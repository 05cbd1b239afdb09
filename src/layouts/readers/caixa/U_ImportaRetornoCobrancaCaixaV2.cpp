/*
 * Gives Caixa's V2 return its card by calling cartaoFormatoCaixa with LeitorCaixa::CaixaV2.
 */
#include "layouts/readers/caixa/U_ImportaRetornoCobrancaCaixaV2.h"
#include "layouts/readers/CartaoBanco.h"
#include "layouts/readers/caixa/FormatoCaixa.h"

using namespace kel::retorno::leitor;

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaCaixaV2, cartaoFormatoCaixa(LeitorCaixa::CaixaV2))
