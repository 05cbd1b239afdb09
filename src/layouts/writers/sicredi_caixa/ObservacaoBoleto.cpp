/*
 * Turns a bank's observation template into the finished text for one title, and wraps text to a
 * record's width. The template is read first, then passes through the token routines one after
 * another, each working on the previous one's result, and is last reduced to the characters the
 * file can hold. A bank read that fails just yields an empty text, whereas a token query that
 * cannot be prepared ends the whole build with an exception. Wrapping is a separate step that the
 * caller applies.
 */
#include "layouts/writers/sicredi_caixa/ObservacaoBoleto.h"
#include "platform/db/Query.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"
#include <QRegularExpression>

namespace kel::remessa::observacao {

namespace {

// Prefixed to the SQL of each token query through consultaTitulo; the template query in
// MontaObservacaoBoleto goes out without it.
const QString kTag = QStringLiteral("/*PRG# 4048*/ ");

// Runs the title query of a token routine: prepared outside the guard (its
// failure reaches the caller), opened and read inside it. `troca` receives the
// first row (or none) and makes the replacements.
template <class Troca>
QString consultaTitulo(kel::db::Connection* conexao, const QString& sql, const QString& texto, double chave, Troca troca)
{
    kel::db::Query q(conexao);
    q.setSQL(kTag + sql);
    q.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).setAsFloat(chave);
    q.Prepare();
    QString resultado = texto;
    try {
        q.Open();
        troca(q, resultado);
    } catch (const std::exception&) {
        // the text keeps the replacements made so far
    }
    return resultado;
}

// Expects a query just opened, so that the current row is the first. With no row it returns an
// empty text, which makes the token disappear instead of staying visible in the boleto.
QString primeiroValor(kel::db::Query& q, int campo)
{
    return q.Eof() ? QString() : q.Fields(campo).AsString();
}

} // namespace

QString TrocaNumeroNota(kel::db::Connection* conexao, const QString& texto, double chave)
{
    return consultaTitulo(conexao,
        QStringLiteral("SELECT NS.NOTA_SAIDA FROM TORVA_MAT.NOTA_SAIDA NS, TORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R"
                       " WHERE NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA"
                       " AND R.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"),
        texto, chave, [](kel::db::Query& q, QString& t) { t.replace(QStringLiteral("<numero nota>"), primeiroValor(q, 0)); });
}

QString TrocaNumeroPedido(kel::db::Connection* conexao, const QString& texto, double chave)
{
    return consultaTitulo(conexao,
        QStringLiteral("SELECT P.NUMERO_PEDIDO FROM TORVA_VEN.PEDIDO P, TORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R"
                       " WHERE P.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO"
                       " AND R.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"),
        texto, chave, [](kel::db::Query& q, QString& t) { t.replace(QStringLiteral("<numero pedido>"), primeiroValor(q, 0)); });
}

QString TrocaCodigoClienteAgente(kel::db::Connection* conexao, const QString& texto, double chave)
{
    return consultaTitulo(conexao,
        QStringLiteral("SELECT T.CODIGO_CLIENTE, T.CODIGO_REPRESENTANTE FROM TORVA_FIN.TITULO_RECEBER T"
                       " WHERE T.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"),
        texto, chave, [](kel::db::Query& q, QString& t) {
            // Both columns are read before either token is touched, so a failing read leaves both
            // tokens in the text and never just one.
            const QString cliente = primeiroValor(q, 0);
            const QString agente = primeiroValor(q, 1);
            t.replace(QStringLiteral("<codigo cliente>"), cliente);
            t.replace(QStringLiteral("<codigo agente>"), agente);
        });
}

void TrocaValorAbatimento(QString& texto, double abatimento)
{
    static const QString token = QStringLiteral("<valor abatimento>");
    const QString troca = abatimento <= 0
        ? QString()
        : QStringLiteral(" Conceder Abatimento de ") + kel::text::FormatFloat(QStringLiteral(",0.00"), abatimento)
              + QStringLiteral(" sobre o Valor do Título");
    // The exact token being present guarantees that the search ignoring case finds an index, so
    // `i` is not -1. The replacement does not contain the token, so the loop ends.
    while (texto.contains(token, Qt::CaseSensitive)) {
        const qsizetype i = texto.indexOf(token, 0, Qt::CaseInsensitive);
        texto.replace(i, token.size(), troca);
    }
}

void MontaObservacaoBoleto(kel::db::Connection* conexao, QString& texto, int banco, double chave, double abatimento)
{
    // The caller's earlier content is dropped before the read, so a previous title's text cannot
    // remain if the query fails.
    texto.clear();
    try {
        kel::db::Query q(conexao);
        q.setSQL(QStringLiteral("SELECT OBSERVACAO_BOLETO FROM TORVA_FIN.BANCO WHERE CODIGO_BANCO = :CODIGO_BANCO"));
        q.ParamByName(QStringLiteral("CODIGO_BANCO")).setAsInteger(banco);
        q.Open();
        texto = primeiroValor(q, 0);
    } catch (const std::exception&) {
        texto.clear();   // no template
    }
    // The queries run even when the template is empty, so a prepare failure can surface for a bank
    // without a text. Values inserted by one step are searched by the next ones too.
    texto = TrocaNumeroNota(conexao, texto, chave);
    texto = TrocaNumeroPedido(conexao, texto, chave);
    texto = TrocaCodigoClienteAgente(conexao, texto, chave);
    TrocaValorAbatimento(texto, abatimento);
    // cut into the record's slices as the file will hold it (an emoji is one "?")
    texto = kel::text::cp1252Chars(texto);
}

// Fills each line greedily: with a width of 10, "uma nota longa" gives "uma nota" and "longa",
// because 8 + 1 + 5 exceeds 10. Runs of spaces shrink to one, an empty paragraph yields an empty
// line, and an empty text yields a single empty line. `largura` must be at least 1, since long
// words are shortened by that amount per pass.
QStringList quebraLinhas(const QString& texto, int largura)
{
    QStringList linhas;
    // The pair comes first in the alternation so that a Windows line ending counts as one break,
    // not two.
    static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
    for (const QString& paragrafo : texto.split(quebra)) {
        QString atual;
        for (QString palavra : paragrafo.split(u' ', Qt::SkipEmptyParts)) {
            if (!atual.isEmpty() && atual.size() + 1 + palavra.size() <= largura) {
                atual += u' ' + palavra;
                continue;
            }
            if (!atual.isEmpty())
                linhas << atual;
            // a word longer than a line is broken at the width
            while (palavra.size() > largura) {
                linhas << palavra.left(largura);
                palavra = palavra.mid(largura);
            }
            // Holds the whole word or the tail of a split one: "abcdefghij" at width 4 leaves
            // "ij", to which later words may still be joined.
            atual = palavra;
        }
        linhas << atual;
    }
    return linhas;
}

} // namespace kel::remessa::observacao
