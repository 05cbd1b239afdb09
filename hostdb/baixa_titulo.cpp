// A title is settled by what settles it, as the host's database does: the
// receipt (of the title or of its invoice) that brings the title's open value
// (PKG_TITULO_RECEBER.VALOR_ABERTO, valor_aberto.cpp) to 0 gives the title its
// write-off date, the receipt's own date; a settled title takes no further
// receipt; and taking away a receipt (or the abatement linked to one) that
// leaves something open takes the date away again. Every guard of the return
// processing and of the remittance against paying a title twice reads that
// date, so the rule lives in the schema, where no program writing receipts
// can pass it by.
//
// The rule is a set of triggers on the engine's tables that call the open
// value as the layer registered it, and a function of this file that fails
// the statement with the operator's message. The triggers run on any
// connection the host's packages are installed on (every connection of the
// system); a plain engine handle without them cannot write receipts.
#include "hostdb/Registry.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/DbInternal.h"
#include <QString>
#include <sqlite3.h>

namespace hostdb {
namespace {

using kel::db::Connection;

// (key, number, write-off date) of a settled title: fails the statement that
// would give it another receipt, naming the title. Registered on the engine
// itself so that the text reaches the operator as it is written here.
const char* const kRecusa = "TORVA_FIN__PKG_TITULO_RECEBER__RECUSA_RECEBIMENTO";

void recusaRecebimento(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto texto = [](sqlite3_value* v) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)).trimmed();
    };
    const QString chave = sqlite3_value_type(argv[0]) == SQLITE_INTEGER
                              ? QString::number(sqlite3_value_int64(argv[0]))
                              : texto(argv[0]);
    const QString numero = sqlite3_value_type(argv[1]) == SQLITE_NULL ? QString() : texto(argv[1]);
    QString data;
    if (sqlite3_value_type(argv[2]) == SQLITE_INTEGER || sqlite3_value_type(argv[2]) == SQLITE_FLOAT) {
        const QDateTime d = kel::db::detail::fromJulian(sqlite3_value_double(argv[2]));
        if (d.isValid())
            data = QStringLiteral(" em ") + d.toString(QStringLiteral("dd/MM/yyyy"));
    }
    const QString titulo = numero.isEmpty() ? QStringLiteral("O título de Chave Tít %1").arg(chave)
                                            : QStringLiteral("O título %1 (Chave Tít %2)").arg(numero, chave);
    const QByteArray mensagem =
        (titulo + QStringLiteral(" já foi liquidado%1 e não pode receber outro recebimento.").arg(data)).toUtf8();
    sqlite3_result_error(ctx, mensagem.constData(), int(mensagem.size()));
}

PackageRegistration recusa("TORVA_FIN baixa do titulo", [](Connection& c) {
    const int rc = sqlite3_create_function_v2(c.handle(), kRecusa, 3, SQLITE_UTF8, nullptr, recusaRecebimento, nullptr,
                                              nullptr, nullptr);
    if (rc != SQLITE_OK)
        kel::db::throwEngineError(c.handle(), rc, QStringLiteral("TORVA_FIN.PKG_TITULO_RECEBER"));
});

// The statements of the triggers, on the engine's names: `titulo` is the SQL
// of the title's key, `data` that of the write-off date.
const char* const kTitulo = "TORVA_FIN__TITULO_RECEBER";
const char* const kAberto = "TORVA_FIN__PKG_TITULO_RECEBER__VALOR_ABERTO";

// The receipt's title, when it is settled, fails the statement.
QString recusaSeLiquidado(const QString& titulo)
{
    return QStringLiteral("SELECT %1(T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO, T.DATA_BAIXA) FROM %2 T "
                          "WHERE T.SEQUENCIAL_TITULO_RECEBER = %3 AND T.DATA_BAIXA IS NOT NULL;")
        .arg(QLatin1String(kRecusa), QLatin1String(kTitulo), titulo);
}

// The title, open and with nothing more open, settles on `data` (today when
// the receipt has no date).
QString liquidaSeCoberto(const QString& titulo, const QString& data)
{
    return QStringLiteral("UPDATE %1 SET DATA_BAIXA = COALESCE(%3, KEL_TRUNC_DATE(KEL_SYSDATE())) "
                          "WHERE SEQUENCIAL_TITULO_RECEBER = %2 AND DATA_BAIXA IS NULL AND %4(SEQUENCIAL_TITULO_RECEBER) = 0;")
        .arg(QLatin1String(kTitulo), titulo, data, QLatin1String(kAberto));
}

// The title, settled but open again, is no longer settled.
QString reabreSeDescoberto(const QString& titulo)
{
    return QStringLiteral("UPDATE %1 SET DATA_BAIXA = NULL "
                          "WHERE SEQUENCIAL_TITULO_RECEBER = %2 AND DATA_BAIXA IS NOT NULL AND %3(SEQUENCIAL_TITULO_RECEBER) > 0;")
        .arg(QLatin1String(kTitulo), titulo, QLatin1String(kAberto));
}

// The date of the receipt a link names, of the link's title: a title receipt
// or an invoice receipt (the link holds the key of whichever the line
// inserted).
QString dataDoRecebimentoLigado(const QString& link)
{
    return QStringLiteral("COALESCE((SELECT R.DATA FROM TORVA_FIN__RECEBIMENTO_TITULO R WHERE R.ID_RECEBIMENTO_TITULO = %1.ID_RECEBIMENTO_TITULO "
                          "AND R.SEQUENCIAL_TITULO_RECEBER = %2.SEQUENCIAL_TITULO_RECEBER), "
                          "(SELECT F.DATA FROM TORVA_FIN__RECEBIMENTO_FATURA F WHERE F.SEQUENCIAL_RECEBIMENTO_FATURA = %1.ID_RECEBIMENTO_TITULO "
                          "AND F.SEQUENCIAL_TITULO_RECEBER = %2.SEQUENCIAL_TITULO_RECEBER))")
        .arg(link, QLatin1String(kTitulo));
}

// The title of the instruction a link names.
QString tituloDoLink(const QString& link)
{
    return QStringLiteral("(SELECT I.SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN__INSTRUCAO_TITULO I "
                          "WHERE I.SEQUENCIAL_INSTRUCAO_RECEBER = %1.SEQUENCIAL_INSTRUCAO_RECEBER)")
        .arg(link);
}

QString gatilho(const QString& nome, const QString& quando, const QString& tabela, const QString& condicao, const QString& corpo)
{
    return QStringLiteral("CREATE TRIGGER %1 %2 ON %3%4 BEGIN %5 END;")
        .arg(nome, quando, tabela, condicao.isEmpty() ? QString() : QStringLiteral(" WHEN ") + condicao, corpo);
}

QStringList gatilhos()
{
    QStringList g;
    // Receipts of the title and of its invoice alike.
    for (const char* tabela : {"TORVA_FIN__RECEBIMENTO_TITULO", "TORVA_FIN__RECEBIMENTO_FATURA"}) {
        const QString t = QLatin1String(tabela);
        // One statement for both, as a receipt is written once per line of
        // a return: the title as it stood before this receipt refuses it
        // (the refusal undoes the statement, the receipt with it), else this
        // receipt settles it when nothing stays open.
        g << gatilho(t + QStringLiteral("_BAIXA"), QStringLiteral("AFTER INSERT"), t,
                     QStringLiteral("NEW.SEQUENCIAL_TITULO_RECEBER IS NOT NULL"),
                     QStringLiteral("UPDATE %1 SET DATA_BAIXA = CASE WHEN DATA_BAIXA IS NOT NULL "
                                    "THEN %2(SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, DATA_BAIXA) "
                                    "ELSE COALESCE(NEW.DATA, KEL_TRUNC_DATE(KEL_SYSDATE())) END "
                                    "WHERE SEQUENCIAL_TITULO_RECEBER = NEW.SEQUENCIAL_TITULO_RECEBER "
                                    "AND (DATA_BAIXA IS NOT NULL OR %3(SEQUENCIAL_TITULO_RECEBER) = 0);")
                         .arg(QLatin1String(kTitulo), QLatin1String(kRecusa), QLatin1String(kAberto)));
        g << gatilho(t + QStringLiteral("_REABRE"), QStringLiteral("AFTER DELETE"), t,
                     QStringLiteral("OLD.SEQUENCIAL_TITULO_RECEBER IS NOT NULL"),
                     reabreSeDescoberto(QStringLiteral("OLD.SEQUENCIAL_TITULO_RECEBER")));
        // A receipt moved to another title is a receipt that title takes.
        g << gatilho(t + QStringLiteral("_RECUSA_TITULO"), QStringLiteral("BEFORE UPDATE OF SEQUENCIAL_TITULO_RECEBER"), t,
                     QStringLiteral("NEW.SEQUENCIAL_TITULO_RECEBER IS NOT OLD.SEQUENCIAL_TITULO_RECEBER"),
                     recusaSeLiquidado(QStringLiteral("NEW.SEQUENCIAL_TITULO_RECEBER")));
        g << gatilho(t + QStringLiteral("_ALTERA"), QStringLiteral("AFTER UPDATE OF SEQUENCIAL_TITULO_RECEBER, VALOR_BRUTO"), t,
                     QString(),
                     reabreSeDescoberto(QStringLiteral("OLD.SEQUENCIAL_TITULO_RECEBER")) +
                         reabreSeDescoberto(QStringLiteral("NEW.SEQUENCIAL_TITULO_RECEBER")) +
                         liquidaSeCoberto(QStringLiteral("NEW.SEQUENCIAL_TITULO_RECEBER"), QStringLiteral("NEW.DATA")));
    }
    // The abatement linked to a receipt settles the rest of the title.
    const QString link = QStringLiteral("TORVA_FIN__RELAC_ABATIMENTO_COBRANCA");
    g << gatilho(link + QStringLiteral("_BAIXA"), QStringLiteral("AFTER INSERT"), link, QString(),
                 liquidaSeCoberto(tituloDoLink(QStringLiteral("NEW")), dataDoRecebimentoLigado(QStringLiteral("NEW"))));
    g << gatilho(link + QStringLiteral("_REABRE"), QStringLiteral("AFTER DELETE"), link, QString(),
                 reabreSeDescoberto(tituloDoLink(QStringLiteral("OLD"))));
    g << gatilho(link + QStringLiteral("_ALTERA"), QStringLiteral("AFTER UPDATE"), link, QString(),
                 reabreSeDescoberto(tituloDoLink(QStringLiteral("OLD"))) +
                     liquidaSeCoberto(tituloDoLink(QStringLiteral("NEW")), dataDoRecebimentoLigado(QStringLiteral("NEW"))));
    // An abatement instruction linked to a receipt whose amount or title
    // changes, or that goes away.
    const QString instrucao = QStringLiteral("TORVA_FIN__INSTRUCAO_TITULO");
    const QString ligada = QStringLiteral("EXISTS (SELECT 1 FROM TORVA_FIN__RELAC_ABATIMENTO_COBRANCA A "
                                          "WHERE A.SEQUENCIAL_INSTRUCAO_RECEBER = %1.SEQUENCIAL_INSTRUCAO_RECEBER)");
    g << gatilho(instrucao + QStringLiteral("_ABATIMENTO_REABRE"), QStringLiteral("AFTER DELETE"), instrucao,
                 ligada.arg(QStringLiteral("OLD")), reabreSeDescoberto(QStringLiteral("OLD.SEQUENCIAL_TITULO_RECEBER")));
    g << gatilho(instrucao + QStringLiteral("_ABATIMENTO_ALTERA"), QStringLiteral("AFTER UPDATE OF COMPLEMENTO, SEQUENCIAL_TITULO_RECEBER"),
                 instrucao, ligada.arg(QStringLiteral("NEW")),
                 reabreSeDescoberto(QStringLiteral("OLD.SEQUENCIAL_TITULO_RECEBER")) +
                     reabreSeDescoberto(QStringLiteral("NEW.SEQUENCIAL_TITULO_RECEBER")) +
                     liquidaSeCoberto(QStringLiteral("NEW.SEQUENCIAL_TITULO_RECEBER"),
                                      QStringLiteral("(SELECT %1 FROM TORVA_FIN__RELAC_ABATIMENTO_COBRANCA A "
                                                     "WHERE A.SEQUENCIAL_INSTRUCAO_RECEBER = NEW.SEQUENCIAL_INSTRUCAO_RECEBER LIMIT 1)")
                                          .arg(dataDoRecebimentoLigado(QStringLiteral("A")))));
    return g;
}

// After the tables, their indexes and the open value's index (orders 20 to 92).
SchemaRegistration triggers(93, "TORVA_FIN baixa do titulo", [](Connection& c) {
    for (const QString& sql : gatilhos()) {
        const QByteArray texto = sql.toUtf8();
        const int rc = sqlite3_exec(c.handle(), texto.constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            kel::db::throwEngineError(c.handle(), rc, QStringLiteral("Gatilho de baixa do título"));
    }
});

} // namespace
} // namespace hostdb
