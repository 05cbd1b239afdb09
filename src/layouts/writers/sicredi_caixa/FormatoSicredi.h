#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"

// Sicredi's CNAB 400: header "0", per row the detail "1" and, each on its own
// condition, the boleto message "2", the drawer-guarantor "6" and the discount
// "7"; trailer "9"; every line numbered by the writer. The Sicrediv1 variant
// differs in the title number, the customer code, the drawer-guarantor's
// inscription and a word-wrapped message record written after every detail.
namespace kel::remessa::sicredi {

struct Formato {
    Registro header;
    Registro detalhe;
    Registro mensagem;
    Registro sacador;
    Registro desconto;
    Registro trailer;
    bool v1 = false;
    static Formato de(bool v1);
};

Gerador gerador(const Formato& f);

} // namespace kel::remessa::sicredi
