#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"

// Banco do Brasil's CNAB 400 for agreements of seven digits: header "0",
// detail "7" per row, fine record "5" after the detail of a registration
// (instruction 01), trailer "9"; every line numbered by the writer. The CBR641
// and FIDC Exodus writers replace fields of these records.
namespace kel::remessa::brasil {

Registro header();
Registro detalhe();     // type "7"
Registro multa();       // type "5"
Registro trailer();

// Detail 392-393 (protest days), for a registration whose portfolio's first
// instruction is "06": the days must be 6 to 29, 35 or 40, otherwise the run
// stops with the protest-days message. `escrito` forms the days that are
// written, `semDias` is written in every other case.
Valor diasProtesto(std::function<Valor(const QString& coluna)> escrito, Valor semDias);

// The agreement test on the first row's CODIGO_EMPRESA_BANCO as read: only
// seven characters go on; 6 and any other length are refused with their messages.
void verificaConvenio(Contexto& c);

// A writer of these records with the institution phrase of the refusal texts.
// The records must outlive the writer.
struct Formato {
    Registro header;
    Registro detalhe;
    Registro multa;
    Registro trailer;
};
Gerador gerador(const Formato& f, const QString& recusaCnab240, const QString& recusaOutros);

} // namespace kel::remessa::brasil
