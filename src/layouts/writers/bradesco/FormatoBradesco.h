#pragma once
#include "layouts/writers/engine/Formato400.h"

// The Bradesco CNAB 400 format ("MX" in the header) with its CNAB 444 detail,
// shared by the Bradesco writers and the funds and banks that take files in it.
// Members differ by replacing fields of these records (substitui).
namespace kel::remessa::bradesco {

// Name of the once-value with the company identification of the detail (17 characters).
inline const QString kIdEmpresa = QStringLiteral("ID_EMPRESA");

// Header with the bank's literal at 77-94 (padded to 18).
Registro header(const QString& banco);
// Detail of the Bradesco writer (400).
Registro detalhe();
// Detail of the drawer-guarantor writer: address ENDERECO_CLIENTE 40 and the
// drawer-guarantor always at 335-394.
Registro detalheSacador();
// Trailer: "9", blanks, the sequence number.
Registro trailer();

// 71-82: the bank's title number from the column: upper-cased, trimmed;
// ".", "" or "0" give 12 zeros, otherwise FC(A, 12).
Valor nossoNumero(const QString& coluna);

// The records of one member (the CNAB 400 frame's, with the 444 detail).
using Formato = formato400::Formato;

// A writer of the family: items 1 and 2 run the same code; a row whose
// LAYOUT_REMESSA is 2 gets the 444 detail; the company identification is taken
// from the first row. frase names the institution in the refusal texts
// ("o Banco Bradesco"). The formato must outlive the writer.
Gerador gerador(const Formato& f, const QString& frase, Numeracao numeracao);

} // namespace kel::remessa::bradesco
