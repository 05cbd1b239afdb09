#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"

// Caixa's CNAB 400: header "0", per row the detail "1" and, when the bank
// prints the boleto, the message record "2" with the boleto observation;
// trailer "9"; every line numbered by the writer. CaixaV2 replaces fields.
namespace kel::remessa::caixa {

struct Formato {
    Registro header;
    Registro detalhe;
    Registro mensagem;
    Registro trailer;
    static Formato de();
};

Gerador gerador(const Formato& f);

} // namespace kel::remessa::caixa
