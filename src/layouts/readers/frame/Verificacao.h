#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"
#include <QByteArray>
#include <QList>
#include <QString>

// What the import asks of a file before anything of the return is deleted:
// that it can be read whole and that it is plainly a return the card reads.
namespace kel::retorno::leitor {

// The bytes of a return file, read whole. A file larger than `maximo` bytes
// is refused unread, and one that cannot be read is refused; both with a
// message naming the file (kel::text::TextFileError).
QByteArray leArquivoRetorno(const QString& caminho, qint64 maximo);

// Why the lines are plainly not a return the card reads with the layout item,
// as the end of a sentence (empty when nothing speaks against them). The
// header is the first line that holds more than blanks, and only it: a later
// line is never read as one, whatever its first characters look like (the
// lines as divideLinhas gives them: a byte-order mark before the first is
// none of its characters).
//  - no line holds anything but blanks;
//  - the first record is a remittance's header: CNAB 400/444 "01REMESSA",
//    or a CNAB 240 file header with "1" (remittance) at 143 whose batches
//    are no return's (no batch header with "T" at 9, no segment T or U);
//  - no line is a record the layout knows (a detail the card reads, a trailer:
//    CNAB 400/444 "9", CNAB 240 batch header or trailer, file trailer);
//  - the first record is not the header of a layout the card reads for the
//    item (CNAB 400/444: "0" at 1; CNAB 240: a bank code at 1-3, "0000" at
//    4-7 and "0" at 8), as the details its kinds of record take tell: a list
//    of details without their header, bytes of no return;
//  - the header names a bank the card's files never name (the bank code at
//    77-79 of a CNAB 400/444 "02RETORNO" header, at 1-3 of a CNAB 240 file
//    header), when the card knows its banks (Cartao::bancosConhecidos).
QString recusaConteudo(const Cartao& cartao, int item, Servicos& srv, const QList<QByteArrayView>& linhas);

// recusaConteudo for a card whose banks are all codes (none taken from the
// window or the return list).
QString recusaConteudo(const Cartao& cartao, int item, const QList<QByteArrayView>& linhas);

// The card a reader outside the library is checked by: the details of the
// usual layouts (CNAB 400/444 "1", CNAB 240 segments T and U), the header
// naming the return's bank.
Cartao cartaoDeLayout(double banco);

// The banks a header of the card's files may name: its own banks (the window's
// and the list's resolved through srv) and its format's; empty when the card
// does not know them.
QList<int> bancosDoCartao(const Cartao& cartao, Servicos& srv);

// The message of a refused file: names it and says why.
QString mensagemRecusa(const QString& caminho, const QString& motivo);

} // namespace kel::retorno::leitor
