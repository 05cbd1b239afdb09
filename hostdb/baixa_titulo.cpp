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
#include <QStringList>
#include <sqlite3.h>
#include <utility>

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
    // A REPLACE (or INSERT OR REPLACE) of a row by its key deletes the row it
    // replaces: with this the engine runs that delete's triggers as a
    // DELETE's, so a receipt replaced counts as taken away before its
    // successor is written. No trigger of the schema writes the table it is
    // on (they write only the titles, which have none), so none fires itself.
    const int rt = sqlite3_exec(c.handle(), "PRAGMA recursive_triggers = ON", nullptr, nullptr, nullptr);
    if (rt != SQLITE_OK)
        kel::db::throwEngineError(c.handle(), rt, QStringLiteral("TORVA_FIN.PKG_TITULO_RECEBER"));
});

// The statements of the triggers, on the engine's names: `titulo` is the SQL
// of the title's key, `data` that of the write-off date.
const char* const kTitulo = "TORVA_FIN__TITULO_RECEBER";
const char* const kAberto = "TORVA_FIN__PKG_TITULO_RECEBER__VALOR_ABERTO";
const char* const kRecebimentos = "TORVA_FIN__RECEBIMENTO_TITULO";
const char* const kFaturas = "TORVA_FIN__RECEBIMENTO_FATURA";
const char* const kLinks = "TORVA_FIN__RELAC_ABATIMENTO_COBRANCA";
const char* const kInstrucoes = "TORVA_FIN__INSTRUCAO_TITULO";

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

// A receipt of a settled title whose date changed: when the title's
// write-off date was that receipt's (or, a receipt without a date, the day it
// was posted) and no other receipt of the title holds it, the receipt that
// settled it has moved, and the write-off date with it.
QString acompanhaData()
{
    return QStringLiteral("UPDATE %1 SET DATA_BAIXA = COALESCE(NEW.DATA, KEL_TRUNC_DATE(KEL_SYSDATE())) "
                          "WHERE SEQUENCIAL_TITULO_RECEBER = NEW.SEQUENCIAL_TITULO_RECEBER "
                          "AND NEW.SEQUENCIAL_TITULO_RECEBER IS OLD.SEQUENCIAL_TITULO_RECEBER AND NEW.DATA IS NOT OLD.DATA "
                          "AND DATA_BAIXA IS NOT NULL AND (OLD.DATA IS NULL OR DATA_BAIXA = OLD.DATA) "
                          "AND NOT EXISTS (SELECT 1 FROM %2 R WHERE R.SEQUENCIAL_TITULO_RECEBER = %1.SEQUENCIAL_TITULO_RECEBER "
                          "AND R.DATA = %1.DATA_BAIXA) "
                          "AND NOT EXISTS (SELECT 1 FROM %3 F WHERE F.SEQUENCIAL_TITULO_RECEBER = %1.SEQUENCIAL_TITULO_RECEBER "
                          "AND F.DATA = %1.DATA_BAIXA) "
                          "AND %4(SEQUENCIAL_TITULO_RECEBER) = 0;")
        .arg(QLatin1String(kTitulo), QLatin1String(kRecebimentos), QLatin1String(kFaturas), QLatin1String(kAberto));
}

// The date of the receipt a link names, of the link's title: a title receipt
// by its key, an invoice receipt by its own column.
QString dataDoRecebimentoLigado(const QString& link)
{
    return QStringLiteral("COALESCE((SELECT R.DATA FROM %3 R WHERE R.ID_RECEBIMENTO_TITULO = %1.ID_RECEBIMENTO_TITULO "
                          "AND R.SEQUENCIAL_TITULO_RECEBER = %2.SEQUENCIAL_TITULO_RECEBER), "
                          "(SELECT F.DATA FROM %4 F WHERE F.SEQUENCIAL_RECEBIMENTO_FATURA = %1.SEQUENCIAL_RECEBIMENTO_FATURA "
                          "AND F.SEQUENCIAL_TITULO_RECEBER = %2.SEQUENCIAL_TITULO_RECEBER))")
        .arg(link, QLatin1String(kTitulo), QLatin1String(kRecebimentos), QLatin1String(kFaturas));
}

// The title of the instruction a link names.
QString tituloDoLink(const QString& link)
{
    return QStringLiteral("(SELECT I.SEQUENCIAL_TITULO_RECEBER FROM %2 I "
                          "WHERE I.SEQUENCIAL_INSTRUCAO_RECEBER = %1.SEQUENCIAL_INSTRUCAO_RECEBER)")
        .arg(link, QLatin1String(kInstrucoes));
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
    for (const auto& [tabela, chave] : {std::pair{kRecebimentos, "ID_RECEBIMENTO_TITULO"},
                                        std::pair{kFaturas, "SEQUENCIAL_RECEBIMENTO_FATURA"}}) {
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
        // Taken away, or replaced by its key (the row replaced goes the same way).
        g << gatilho(t + QStringLiteral("_REABRE"), QStringLiteral("AFTER DELETE"), t,
                     QStringLiteral("OLD.SEQUENCIAL_TITULO_RECEBER IS NOT NULL"),
                     reabreSeDescoberto(QStringLiteral("OLD.SEQUENCIAL_TITULO_RECEBER")));
        // A receipt moved to another title is a receipt that title takes.
        g << gatilho(t + QStringLiteral("_RECUSA_TITULO"), QStringLiteral("BEFORE UPDATE OF SEQUENCIAL_TITULO_RECEBER"), t,
                     QStringLiteral("NEW.SEQUENCIAL_TITULO_RECEBER IS NOT OLD.SEQUENCIAL_TITULO_RECEBER"),
                     recusaSeLiquidado(QStringLiteral("NEW.SEQUENCIAL_TITULO_RECEBER")));
        // Its title, amount, date or key (the abatements linked to it follow
        // the key) changed in place.
        g << gatilho(t + QStringLiteral("_ALTERA"),
                     QStringLiteral("AFTER UPDATE OF SEQUENCIAL_TITULO_RECEBER, VALOR_BRUTO, DATA, %1").arg(QLatin1String(chave)), t,
                     QString(),
                     reabreSeDescoberto(QStringLiteral("OLD.SEQUENCIAL_TITULO_RECEBER")) +
                         reabreSeDescoberto(QStringLiteral("NEW.SEQUENCIAL_TITULO_RECEBER")) + acompanhaData() +
                         liquidaSeCoberto(QStringLiteral("NEW.SEQUENCIAL_TITULO_RECEBER"), QStringLiteral("NEW.DATA")));
    }
    // The abatement linked to a receipt settles the rest of the title.
    const QString link = QLatin1String(kLinks);
    g << gatilho(link + QStringLiteral("_BAIXA"), QStringLiteral("AFTER INSERT"), link, QString(),
                 liquidaSeCoberto(tituloDoLink(QStringLiteral("NEW")), dataDoRecebimentoLigado(QStringLiteral("NEW"))));
    g << gatilho(link + QStringLiteral("_REABRE"), QStringLiteral("AFTER DELETE"), link, QString(),
                 reabreSeDescoberto(tituloDoLink(QStringLiteral("OLD"))));
    g << gatilho(link + QStringLiteral("_ALTERA"), QStringLiteral("AFTER UPDATE"), link, QString(),
                 reabreSeDescoberto(tituloDoLink(QStringLiteral("OLD"))) +
                     reabreSeDescoberto(tituloDoLink(QStringLiteral("NEW"))) +
                     liquidaSeCoberto(tituloDoLink(QStringLiteral("NEW")), dataDoRecebimentoLigado(QStringLiteral("NEW"))));
    // An abatement instruction with a link to a receipt: written after its
    // link, its amount, title or key changed, or taken away.
    const QString instrucao = QLatin1String(kInstrucoes);
    const QString ligada = QStringLiteral("EXISTS (SELECT 1 FROM %1 A WHERE A.SEQUENCIAL_INSTRUCAO_RECEBER = %2.SEQUENCIAL_INSTRUCAO_RECEBER)")
                               .arg(link);
    const QString dataDaInstrucao = QStringLiteral("(SELECT MAX(%1) FROM %2 A WHERE A.SEQUENCIAL_INSTRUCAO_RECEBER = NEW.SEQUENCIAL_INSTRUCAO_RECEBER)")
                                        .arg(dataDoRecebimentoLigado(QStringLiteral("A")), link);
    g << gatilho(instrucao + QStringLiteral("_ABATIMENTO_BAIXA"), QStringLiteral("AFTER INSERT"), instrucao,
                 ligada.arg(QStringLiteral("NEW")), liquidaSeCoberto(QStringLiteral("NEW.SEQUENCIAL_TITULO_RECEBER"), dataDaInstrucao));
    g << gatilho(instrucao + QStringLiteral("_ABATIMENTO_REABRE"), QStringLiteral("AFTER DELETE"), instrucao,
                 ligada.arg(QStringLiteral("OLD")), reabreSeDescoberto(QStringLiteral("OLD.SEQUENCIAL_TITULO_RECEBER")));
    g << gatilho(instrucao + QStringLiteral("_ABATIMENTO_ALTERA"),
                 QStringLiteral("AFTER UPDATE OF COMPLEMENTO, SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_INSTRUCAO_RECEBER"), instrucao,
                 ligada.arg(QStringLiteral("OLD")) + QStringLiteral(" OR ") + ligada.arg(QStringLiteral("NEW")),
                 reabreSeDescoberto(QStringLiteral("OLD.SEQUENCIAL_TITULO_RECEBER")) +
                     reabreSeDescoberto(QStringLiteral("NEW.SEQUENCIAL_TITULO_RECEBER")) +
                     liquidaSeCoberto(QStringLiteral("NEW.SEQUENCIAL_TITULO_RECEBER"), dataDaInstrucao));
    return g;
}

void executa(Connection& c, const QString& sql, const QString& oQue)
{
    const QByteArray texto = sql.toUtf8();
    const int rc = sqlite3_exec(c.handle(), texto.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        kel::db::throwEngineError(c.handle(), rc, oQue);
}

void criaGatilhos(Connection& c)
{
    for (const QString& sql : gatilhos())
        executa(c, sql, QStringLiteral("Gatilho de baixa do título"));
}

// After the tables, their indexes and the open value's index (orders 20 to 92).
SchemaRegistration triggers(93, "TORVA_FIN baixa do titulo", criaGatilhos);

// A database an earlier build made: its links that named an invoice receipt
// in the title receipt's column (before the link had one of its own) name it
// in its own, the rule's triggers are made again as this build has them
// (whatever earlier ones the tables held), and the titles their receipts
// already cover, which nothing settled, are settled on the latest of their
// receipts' dates, as they would have been here.
bool temColuna(Connection& c, const char* tabela, const char* coluna)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(c.handle(), "SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(st, 1, tabela, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, coluna, -1, SQLITE_STATIC);
        rc = sqlite3_step(st);
    }
    const int codigo = rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(c.handle());
    sqlite3_finalize(st);
    if (codigo != SQLITE_OK)
        kel::db::throwEngineError(c.handle(), codigo, QStringLiteral("Regra de baixa do título"));
    return rc == SQLITE_ROW;
}

SchemaRevision regraDeBaixa(1, 93, "TORVA_FIN baixa do titulo", [](Connection& c) {
    const QString oQue = QStringLiteral("Regra de baixa do título");
    // The earlier triggers go first: nothing below is the rule's own writing.
    QStringList antigos;
    {
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name IN "
                                              "('%1', '%2', '%3', '%4', '%5')")
                                   .arg(QLatin1String(kRecebimentos), QLatin1String(kFaturas), QLatin1String(kLinks),
                                        QLatin1String(kInstrucoes), QLatin1String(kTitulo))
                                   .toUtf8();
        int rc = sqlite3_prepare_v2(c.handle(), sql.constData(), -1, &st, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW)
            antigos << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        const int codigo = rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(c.handle());
        sqlite3_finalize(st);
        if (codigo != SQLITE_OK)
            kel::db::throwEngineError(c.handle(), codigo, oQue);
    }
    for (const QString& nome : antigos)
        executa(c, QStringLiteral("DROP TRIGGER \"%1\"").arg(nome), oQue);
    if (!temColuna(c, kLinks, "SEQUENCIAL_RECEBIMENTO_FATURA")) {
        executa(c, QStringLiteral("ALTER TABLE %1 ADD COLUMN SEQUENCIAL_RECEBIMENTO_FATURA NUMBER(10)").arg(QLatin1String(kLinks)), oQue);
        // An earlier link held the key of the receipt its line inserted,
        // whichever table: one that names no title receipt of its
        // instruction's title but an invoice receipt of it named that one.
        executa(c,
                QStringLiteral("UPDATE %1 SET SEQUENCIAL_RECEBIMENTO_FATURA = ID_RECEBIMENTO_TITULO, ID_RECEBIMENTO_TITULO = NULL "
                               "WHERE ID_RECEBIMENTO_TITULO IS NOT NULL "
                               "AND NOT EXISTS (SELECT 1 FROM %2 I JOIN %3 R ON R.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER "
                               "WHERE I.SEQUENCIAL_INSTRUCAO_RECEBER = %1.SEQUENCIAL_INSTRUCAO_RECEBER "
                               "AND R.ID_RECEBIMENTO_TITULO = %1.ID_RECEBIMENTO_TITULO) "
                               "AND EXISTS (SELECT 1 FROM %2 I JOIN %4 F ON F.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER "
                               "WHERE I.SEQUENCIAL_INSTRUCAO_RECEBER = %1.SEQUENCIAL_INSTRUCAO_RECEBER "
                               "AND F.SEQUENCIAL_RECEBIMENTO_FATURA = %1.ID_RECEBIMENTO_TITULO)")
                    .arg(QLatin1String(kLinks), QLatin1String(kInstrucoes), QLatin1String(kRecebimentos), QLatin1String(kFaturas)),
                oQue);
    }
    criaGatilhos(c);
    const QString ultima = QStringLiteral("(SELECT MAX(X.DATA) FROM %1 X WHERE X.SEQUENCIAL_TITULO_RECEBER = %2.SEQUENCIAL_TITULO_RECEBER)");
    const QString recebimentos = ultima.arg(QLatin1String(kRecebimentos), QLatin1String(kTitulo));
    const QString faturas = ultima.arg(QLatin1String(kFaturas), QLatin1String(kTitulo));
    const QString existe = QStringLiteral("EXISTS (SELECT 1 FROM %1 X WHERE X.SEQUENCIAL_TITULO_RECEBER = %2.SEQUENCIAL_TITULO_RECEBER)");
    executa(c,
            QStringLiteral("UPDATE %1 SET DATA_BAIXA = COALESCE(MAX(COALESCE(%2, %3), COALESCE(%3, %2)), KEL_TRUNC_DATE(KEL_SYSDATE())) "
                           "WHERE DATA_BAIXA IS NULL AND (%4 OR %5) AND %6(SEQUENCIAL_TITULO_RECEBER) = 0")
                .arg(QLatin1String(kTitulo), recebimentos, faturas, existe.arg(QLatin1String(kRecebimentos), QLatin1String(kTitulo)),
                     existe.arg(QLatin1String(kFaturas), QLatin1String(kTitulo)), QLatin1String(kAberto)),
            oQue);
});

} // namespace
} // namespace hostdb
