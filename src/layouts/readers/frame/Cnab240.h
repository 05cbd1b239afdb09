#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

// The FEBRABAN CNAB 240 collection return: the data of one title come in two
// detail records, segment T (appends and stores the title's line) and the
// segment U after it (completes the same line and stores it again).
namespace kel::retorno::leitor {

struct AjustesCnab240 {
    // NOSSO_NUMERO of segment T: (38, 20) unless nossoNumero says otherwise.
    std::function<void(Linha&)> nossoNumero;
    // The account number of segment T: (24, 12) unless numeroConta says otherwise.
    std::function<void(Linha&)> numeroConta;
    Liquidacao liquidacaoT = Liquidacao::nenhuma();
    Liquidacao liquidacaoU = Liquidacao::conjunto({6, 9, 17, 25});
    // Accepts the records (the layout item that reads them as CNAB 240).
    Filtro item;
};

// Segment T and segment U, in this order.
std::vector<TipoRegistro> registrosCnab240(const AjustesCnab240& a);

} // namespace kel::retorno::leitor
