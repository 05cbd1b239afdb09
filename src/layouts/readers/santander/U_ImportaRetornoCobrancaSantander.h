/*
 * Declares the Santander card, returned by reference, and the import that applies it to a form.
 */
#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// Santander's CNAB 400 return (bank 33).
namespace U_ImportaRetornoCobrancaSantander {

const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);

} // namespace U_ImportaRetornoCobrancaSantander
