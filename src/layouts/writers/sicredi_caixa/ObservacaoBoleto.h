#pragma once
#include <QString>
#include <QStringList>

namespace kel::db { class Connection; }

// The boleto observation text of the Sicredi and Caixa writers: the template
// kept on the bank row (TORVA_FIN.BANCO.OBSERVACAO_BOLETO) with its tokens
// replaced by the title's data. Every query runs on the given connection (the
// library's shared one) and is freed before the routine returns.
namespace kel::remessa::observacao {

// The finished observation of one title: the template of `banco` (empty when
// there is no row, no template, or the read fails), then the invoice, order,
// customer/agent and abatement tokens, in this order, with one unit per
// character the file holds (kel::text::cp1252Chars). `abatimento` is in
// currency units.
void MontaObservacaoBoleto(kel::db::Connection* conexao, QString& texto, int banco, double chave, double abatimento);

// Each replaces every occurrence of its token(s), letter case exactly as
// written, in one pass; a value the database does not have gives the empty
// text. A failure while the query is prepared reaches the caller; a failure
// while it is opened or read keeps the text with the replacements made so far.
QString TrocaNumeroNota(kel::db::Connection* conexao, const QString& texto, double chave);      // "<numero nota>"
QString TrocaNumeroPedido(kel::db::Connection* conexao, const QString& texto, double chave);    // "<numero pedido>"
QString TrocaCodigoClienteAgente(kel::db::Connection* conexao, const QString& texto, double chave); // "<codigo cliente>", "<codigo agente>"
// "<valor abatimento>": " Conceder Abatimento de " + the amount as ",0.00" in
// the library's settings (1.234,50) + " sobre o Valor do Título"; nothing for
// an amount of 0 or less. While the exact token remains, the first occurrence
// in any letter case is replaced.
void TrocaValorAbatimento(QString& texto, double abatimento);

// Word wrap into lines of at most `largura` characters: line breaks in the
// text start new lines; words are not split unless longer than a line.
QStringList quebraLinhas(const QString& texto, int largura);

} // namespace kel::remessa::observacao
