#pragma once
#include "layouts/writers/bradesco/FormatoBradesco.h"

// What several members of the Bradesco format share beyond its records: the
// records some write after a row's detail (the drawer-guarantor's address,
// type 7; the electronic invoice's access key, type 4, or type 2 in the
// Ouribank layout; both with the writer's own line counter, so every line
// carries its line number), the detail of the invoice writers and that of the
// factoring writers.
namespace kel::remessa::bradesco {

// Once-values of the writers with record 7: the account block of the record
// (carteira N3, agency N5, account N7, digit N1: 16 characters) and the
// drawer-guarantor's address.
inline const QString kIdRegistro7 = QStringLiteral("ID_REGISTRO7");
inline const QString kEnderecoAvalista = QStringLiteral("ENDERECO_AVALISTA");

// Record 7 of the writer whose detail is `detalhe`: the address read once,
// blanks, the account block, the title number exactly as that detail writes
// it in 71-82, the line number. The address is written as the lookup gives
// it (endereco 45, cep 8, cidade 20, uf 2); parts of other lengths do not fit
// its 75 positions and stop the run.
Registro registro7(const Registro& detalhe);

// The writer g (header, detail by the row's layout, trailer) with a record 7
// after every detail, when the address of the first row's drawer-guarantor
// (Q_BradescoRegistro7 by its CPF_CNPJ_AVALISTA, looked up once after the
// layout test) is not blank; otherwise no record 7 at all. f and r7 must
// outlive the writer.
Gerador comRegistro7(Gerador g, const Formato& f, const Registro& r7);

// The invoice records: the access key of the title's electronic invoice.
// Type 4: "4", the key (44), "01", "01", blanks, the line number.
Registro registroNota4();
// Type 2: "2", 80 blanks, the key (44), blanks, the line number.
Registro registroNota2();

// The writer g with the invoice record after the detail of every row that has
// an invoice (NOTA_SAIDA not null) and is not of the 444 layout (whose detail
// already carries the key). f and nota must outlive the writer.
Gerador comRegistroNota(Gerador g, const Formato& f, const Registro& nota);

// The detail of the writers with an invoice record: the Bradesco detail with
// the Bradesco-format title number (NOSSO_NUMERO_BRADESCO), the invoice number
// at 95-104 and the drawee's address as one text (street 26, city 10, state 2).
Registro detalheNota();

// The Bradesco detail of the factoring writers: discount and abatement read as
// numbers on every row (the discount-sum rule, written as digits), the
// drawee's address ENDERECO_CLIENTE 40, and at 335-394 the column
// colunaSacador (upper, FC(A, 60), clean) when IMPRIME_SACADOR_AVALISTA is 1,
// blanks otherwise.
Registro detalheFactoring(const QString& colunaSacador);

// The writer: Bradesco header and trailer, this detail, item 1 only, the
// Bradesco refusal texts. The formato must outlive the writer.
Gerador geradorFactoring(const Formato& f);

// The writer g restricted to CNAB 400: item 1 only, and the detail never
// carries the key, whatever the row's LAYOUT_REMESSA.
Gerador apenasCnab400(Gerador g);

} // namespace kel::remessa::bradesco
