/*
 * Defines the Santander Banespa reader unit from the shared Santander format and its Banespa
 * variant.
 */
#include "layouts/readers/santander/U_ImportaRetornoCobrancaBanespa.h"
#include "layouts/readers/CartaoBanco.h"
#include "layouts/readers/santander/FormatoSantander.h"

using namespace kel::retorno::leitor;

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaBanespa, cartaoFormatoSantander(LeitorSantander::Banespa))
