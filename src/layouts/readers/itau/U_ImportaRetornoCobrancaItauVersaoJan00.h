/*
 * Declares the reader's card and the import entry point, which takes the return form's pointer by
 * reference.
 */
#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// Itaú's CNAB 400 return (bank 341).
namespace U_ImportaRetornoCobrancaItauVersaoJan00 {

const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);

} // namespace U_ImportaRetornoCobrancaItauVersaoJan00
