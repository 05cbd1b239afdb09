#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"

// The FEBRABAN CNAB 240 remittance: file header, one batch (header, segments
// P, Q and R per row, trailer), file trailer; lines of 240 characters. One
// declaration serves every bank: the numeric bank decides small variants field
// by field (756 Sicoob, 341 Itaú, 1 Banco do Brasil, any other the plain form)
// and the layout item decides how the account is identified (item 0 agency and
// account, item 1 the collection agreement). The Sicoob writer replaces fields.
namespace kel::remessa::cnab240 {

// The variant of a bank number: 756, 341 and 1 have their own, every other
// bank is the plain form (0).
qint64 variante(qint64 banco);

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

    // codigoBanco fills positions 1-3 of every record; banco is the variant
    // (756, 341, 1, or 0 for the plain form).
    static Formato de(const Valor& codigoBanco, qint64 banco);
};

// The records of the four variants; each record is written in the variant of
// the bank number (CODIGO_BANCO_REMESSA) of the row at hand.
struct Variantes {
    Formato sicoob;
    Formato itau;
    Formato brasil;
    Formato outro;
    const Formato& de(Contexto& c) const;
};

// The refusal of layout items other than 0 and 1.
inline const QString kRecusaBancoInformado = QStringLiteral("Layout não disponível para o Banco informado.");

// The writer of any bank: items 0 and 1; the variants must outlive it.
Gerador gerador(const Variantes& v);

// Writes the file header and batch header / the segments of the row / the two
// trailers of f (for writers that choose between layouts).
void cabecalho(const Formato& f, Escritor& e);
void segmentos(const Formato& f, Escritor& e);
void rodape(const Formato& f, Escritor& e);

} // namespace kel::remessa::cnab240
