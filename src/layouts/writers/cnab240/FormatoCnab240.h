#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"

// The FEBRABAN CNAB 240 remittance: file header, one batch (header, segments
// P, Q and R per row, trailer), file trailer; lines of 240 characters. One
// declaration serves every bank: the numeric bank decides small variants field
// by field (756 Sicoob, 341 Itaú, 1 Banco do Brasil, any other the plain form)
// and the layout item decides how the account is identified (item 0 agency and
// account, item 1 the collection agreement). The Sicoob writer replaces fields.
namespace kel::remessa::cnab240 {

// The bank number that chooses the variants, on the row at hand.
using Banco = std::function<qint64(Contexto&)>;
// CODIGO_BANCO_REMESSA read as a number.
Banco bancoDaLinha();
Banco bancoFixo(qint64 banco);

// "Agência e conta" block of 20 characters (file header 53-72, batch header
// 54-73, P 18-37): agency, its digit, account, its digit, then `fecho`
// ("0" in the file header, a blank elsewhere).
Valor agenciaConta(const QString& fecho);

struct Formato {
    Registro headerArquivo;
    Registro headerLote;
    Registro segmentoP;
    Registro segmentoQ;
    Registro segmentoR;
    Registro trailerLote;
    Registro trailerArquivo;

    // codigoBanco fills positions 1-3 of every record; banco chooses the variants.
    static Formato de(const Valor& codigoBanco, const Banco& banco);
};

// The refusal of layout items other than 0 and 1.
inline const QString kRecusaBancoInformado = QStringLiteral("Layout não disponível para o Banco informado.");

// A writer of the 240 records: items 0 and 1; the formato must outlive it.
Gerador gerador(const Formato& f);

// Writes the file header and batch header / the segments of the row / the two
// trailers of f (for writers that choose between layouts).
void cabecalho(const Formato& f, Escritor& e);
void segmentos(const Formato& f, Escritor& e);
void rodape(const Formato& f, Escritor& e);

} // namespace kel::remessa::cnab240
