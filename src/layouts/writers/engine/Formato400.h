#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"

// The CNAB 400 frame with its CNAB 444 detail: a header, one detail per row,
// a trailer; a row whose LAYOUT_REMESSA read as an integer is 2 gets the
// detail lengthened by the 44-digit electronic-invoice access key at 401-444
// (RetZero of CHAVE_ACESSO_NFE: 44 zeros without a key; a longer key stops the
// run), while header, trailer and further records stay at 400. Used by every
// family that writes the key by row (Bradesco format, Sofisa ...).
namespace kel::remessa::formato400 {

// The detail lengthened to 444 by the key column.
Registro detalhe444(const Registro& detalhe, const QString& colunaChave = QStringLiteral("CHAVE_ACESSO_NFE"));

// The records of one writer; detalhe444 is detalhe plus the key at 401-444.
struct Formato {
    Registro header;
    Registro detalhe;
    Registro detalhe444;
    Registro trailer;
    static Formato de(Registro header, Registro detalhe, Registro trailer,
                      const QString& colunaChave = QStringLiteral("CHAVE_ACESSO_NFE"));
};

// Whether the current row is written with the 444 detail.
bool linha444(Contexto& c);

// A writer of the frame: refusal texts for the phrase ("o Banco Bradesco"),
// the items accepted (1 and 2 run the same code), the numbering; each row
// gets detalhe or detalhe444 by its LAYOUT_REMESSA. A writer that writes
// further records per row replaces `detalhes` (and adds them to `extras`),
// choosing the detail with linha444. The formato must outlive the writer.
Gerador gerador(const Formato& f, const QString& frase, Numeracao numeracao,
                QList<int> itens = {::cnab400, ::cnab444});

} // namespace kel::remessa::formato400
