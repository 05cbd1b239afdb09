// Dialect calls the translator leaves to the engine or fuses into one call
// answer what the functions themselves answer, for every kind of value.
#include "platform/db/DbError.h"
#include "tests/platform/db/DbFixture.h"
#include <sqlite3.h>

using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace {

// Every row of `sql`, each cell as its type and its text; an error as its message.
QString linhas(Connection& c, const QString& sql, const QVariantList& valores = {})
{
    QStringList r;
    try {
        Query q(&c);
        q.setSQL(sql);
        for (int i = 0; i < valores.size(); ++i)
            q.Params(i).setValue(valores[i]);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            QString linha;
            for (int i = 0; i < q.FieldCount(); ++i) {
                const QVariant v = q.Fields(i).Value();
                linha += QStringLiteral("%1:%2|").arg(QString::fromLatin1(v.typeName() ? v.typeName() : "null"),
                                                      v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
            r << linha;
        }
    } catch (const DbError& e) {
        r << QStringLiteral("erro: ") + e.message();
    }
    return r.join(u'\n');
}

// A table whose cells hold what the engine may keep in them: nulls, empty and
// blank texts, numbers in text columns and texts in number columns, blobs.
void valoresCrus(Connection& c)
{
    c.ExecSQL(QStringLiteral("CREATE TABLE TORVA.CRUS (K NUMBER(4), N NUMBER(15,2), T VARCHAR2(20), D DATE)"));
    const char* const linhas =
        "INSERT INTO TORVA__CRUS (K, N, T, D) VALUES"
        " (1, NULL, NULL, NULL), (2, '', '', ''), (3, ' ', ' ', ' '), (4, 0, 'x', 2460000.5),"
        " (5, 1.5, '0', 2460384.5), (6, X'', X'', X''), (7, X'41', 'ação', -3), (8, -3, '  a b  ', 1.25),"
        " (9, 12345678901234, '12,5', 'x')";
    char* erro = nullptr;
    ASSERT_EQ(sqlite3_exec(c.handle(), linhas, nullptr, nullptr, &erro), SQLITE_OK) << (erro ? erro : "");
}

} // namespace

// NVL(x, y) of a column, or of a call that never answers the empty text, runs
// without the function (see the translator's nvlInline); NVL((x), y) still
// calls it. Both answer the same values, of the same types, row by row.
TEST_F(DbFixture, InlinedNvlAnswersAsTheFunction)
{
    valoresCrus(c);
    c.registerPureFunction(QStringLiteral("TORVA.ECO"), 1, [](Connection&, const QVariantList& a) { return a.value(0); });
    const char* const xs[] = {"N", "T", "D", "V.T", "TRIM(T)", "LTRIM(T, ' a')", "RTRIM(T)", "LENGTH(T)", "TO_CHAR(N)",
                              "TO_CHAR(D, 'DDMMYY')", "SUBSTR(T, 2)", "LPAD(T, 3, '*')", "RPAD(N, 2)", "UPPER(T)", "LOWER(T)",
                              "TORVA.ECO(T)", "TORVA.ECO(N)", "CASE WHEN K > 3 THEN TRIM(T) END",
                              "CASE WHEN K > 4 THEN TORVA.ECO(T) WHEN K > 2 THEN 7 ELSE NULL END",
                              "CASE WHEN K > 3 THEN T ELSE TRIM(T) END"};
    const char* const ys[] = {"0", "-1", "'z'", "V.T", "N", "NULL", ":1"};
    for (const char* x : xs)
        for (const char* y : ys) {
            auto resposta = [&](const char* abre, const char* fecha) {
                return linhas(c, QStringLiteral("SELECT K, NVL(%1%2%3, %4) FROM TORVA.CRUS V ORDER BY K")
                                     .arg(QLatin1String(abre), QLatin1String(x), QLatin1String(fecha), QLatin1String(y)),
                              {QStringLiteral("p")});
            };
            EXPECT_EQ(resposta("", ""), resposta("(", ")")) << "NVL(" << x << ", " << y << ")";
        }
    // the unnamed column keeps the name of its text
    Query q(&c);
    q.setSQL(QStringLiteral("SELECT NVL(T, 0) FROM TORVA.CRUS WHERE K = 4"));
    q.Open();
    EXPECT_EQ(q.Fields(0).FieldName(), QStringLiteral("NVL(T,0)"));
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("x"));
}

// LPAD(x, n, c) || LPAD(y, m, d) runs as one call (KEL_LPADS); an operand in
// parentheses is not fused. Both answer the same, for every kind of value.
TEST_F(DbFixture, FusedPadsAnswerAsTheirConcatenation)
{
    valoresCrus(c);
    const char* const xs[] = {"T", "N", "K", "'ação'", "-5", "1.5", "NULL", "''", "RPAD('x', 300, 'y')"};
    const char* const ns[] = {"0", "3", "15", "4500", "2.7", "'x'", "NULL", "K"};
    const char* const cs[] = {"'0'", "'*'", "'xy'", "'é'", "''", "T"};
    for (const char* x : xs)
        for (const char* n : ns)
            for (const char* ch : cs) {
                auto resposta = [&](const char* abre, const char* fecha) {
                    return linhas(c, QStringLiteral("SELECT K, %1LPAD(%2, %3, %4)%5 || LPAD(N, 10, '0') || LPAD(%2, 4, '-') "
                                                    "FROM TORVA.CRUS ORDER BY K")
                                         .arg(QLatin1String(abre), QLatin1String(x), QLatin1String(n), QLatin1String(ch),
                                              QLatin1String(fecha)));
                };
                EXPECT_EQ(resposta("", ""), resposta("(", ")")) << "LPAD(" << x << ", " << n << ", " << ch << ")";
            }
    EXPECT_EQ(scalarText(QStringLiteral("SELECT LPAD(7, 3, '0') || LPAD(NULL, 2, '0') || LPAD('ab', 1, '0') FROM DUAL")),
              QStringLiteral("007a"));
}

// A chain longer than the engine takes in one call is cut into calls it
// takes, with the same text: pads and plain texts, one level and two.
TEST_F(DbFixture, LongFusedChainsAnswerAsTheirConcatenation)
{
    const auto cadeia = [](int pecas, bool pads) {
        QStringList ps;
        for (int i = 0; i < pecas; ++i)
            ps << (pads ? QStringLiteral("LPAD(%1, 5, '0')").arg(i) : QStringLiteral("'%1.'").arg(i));
        return ps.join(QStringLiteral(" || "));
    };
    const auto esperado = [](int pecas, bool pads) {
        QString r;
        for (int i = 0; i < pecas; ++i)
            r += pads ? QString::number(i).rightJustified(5, u'0') : QString::number(i) + u'.';
        return r;
    };
    for (const bool pads : {true, false})
        for (const int pecas : {2, 42, 43, 127, 128, 300, 6000}) {
            if (!pads && pecas == 6000)
                continue;
            const QString sql = QStringLiteral("SELECT %1 FROM DUAL").arg(cadeia(pecas, pads));
            EXPECT_EQ(linhas(c, sql), QStringLiteral("QString:%1|").arg(esperado(pecas, pads)))
                << pecas << (pads ? " pads" : " texts");
        }
    // two levels of texts: more than 127 calls of 127
    const QString sql = QStringLiteral("SELECT %1 FROM DUAL").arg(cadeia(127 * 127 + 5, false));
    EXPECT_EQ(linhas(c, sql), QStringLiteral("QString:%1|").arg(esperado(127 * 127 + 5, false)));
}

// What a fused call leaves to the functions it stands for fails as the layer
// fails any statement: a failure of the database itself in the layer's words,
// a function's refusal in its own.
TEST_F(DbFixture, AFailureInAFusedCallsFallbackIsToldAsTheLayerTellsIt)
{
    // The fused TRIM(TO_CHAR(ROUND(x), '000')) of a text leaves it to the three
    // functions; here the engine's TRIM meets a disk that failed.
    const auto discoFalhou = [](sqlite3_context* ctx, int, sqlite3_value**) {
        sqlite3_result_error(ctx, "disk I/O error", -1);
        sqlite3_result_error_code(ctx, SQLITE_IOERR_READ);
    };
    ASSERT_EQ(sqlite3_create_function_v2(c.handle(), "TRIM", 1, SQLITE_UTF8, nullptr, discoFalhou, nullptr, nullptr, nullptr),
              SQLITE_OK);
    const QString resposta = linhas(c, QStringLiteral("SELECT TRIM(TO_CHAR(ROUND('12'), '000')) FROM DUAL"));
    EXPECT_TRUE(resposta.startsWith(QStringLiteral("erro: Houve um erro de leitura ou gravação no disco"))) << resposta.toStdString();
    EXPECT_FALSE(resposta.contains(QStringLiteral("disk I/O"))) << resposta.toStdString();
    // A refusal of one of the functions keeps the function's own words.
    EXPECT_EQ(linhas(c, QStringLiteral("SELECT TRIM(TO_CHAR(ROUND('x'), '000')) FROM DUAL")),
              linhas(c, QStringLiteral("SELECT TRIM(TO_CHAR((ROUND('x')), '000')) FROM DUAL")));
}

// A mask's or a fill's reading is kept from row to row for a literal only: a
// parameter given anew to the same statement, or a column that changes from
// row to row, is read again (each answer as the literal's).
TEST_F(DbFixture, KeptMaskReadingsFollowTheirArgument)
{
    c.ExecSQL(QStringLiteral("CREATE TABLE TORVA.FORMAS (K NUMBER(4), M VARCHAR2(20), P VARCHAR2(4))"));
    const char* const mascaras[] = {"DDMMYY", "YYYYMMDD", "MM/YYYY", "DD/MM/YYYY", "DDMMYYYY", "DDMMYY"};
    const char* const enchimentos[] = {"0", "*", "xy", "é", "0"};
    for (int i = 0; i < 6; ++i)
        c.ExecSQL(QStringLiteral("INSERT INTO TORVA.FORMAS (K, M, P) VALUES (:1, :2, :3)"),
                  {i, QString::fromUtf8(mascaras[i]), QString::fromUtf8(enchimentos[i % 5])});
    auto literal = [&](const char* m, const char* p) {
        return scalarText(QStringLiteral("SELECT TO_CHAR(VENC, '%1') || '|' || LPAD(ID, 4, '%2') || LPAD(ID, 2, '%2') || LPAD(7, 3, '%2')"
                                         " FROM TORVA_FIN.TITULO WHERE ID = 1")
                              .arg(QString::fromUtf8(m), QString::fromUtf8(p)));
    };
    Query q(&c);
    q.setSQL(QStringLiteral("SELECT TO_CHAR(VENC, :M) || '|' || LPAD(ID, 4, :P) || LPAD(ID, 2, :P) || LPAD(7, 3, :P)"
                            " FROM TORVA_FIN.TITULO WHERE ID = 1"));
    for (int i = 0; i < 6; ++i) {
        q.Close();
        q.ParamByName(QStringLiteral("M")).setValue(QString::fromUtf8(mascaras[i]));
        q.ParamByName(QStringLiteral("P")).setValue(QString::fromUtf8(enchimentos[i % 5]));
        q.Open();
        EXPECT_EQ(q.Fields(0).AsString(), literal(mascaras[i], enchimentos[i % 5])) << mascaras[i];
    }
    Query porLinha(&c);
    porLinha.setSQL(QStringLiteral("SELECT TO_CHAR(T.VENC, F.M) || '|' || LPAD(T.ID, 4, F.P) || LPAD(T.ID, 2, F.P) || LPAD(7, 3, F.P)"
                                   " FROM TORVA.FORMAS F CROSS JOIN TORVA_FIN.TITULO T WHERE T.ID = 1 ORDER BY F.K"));
    porLinha.Open();
    int i = 0;
    for (porLinha.First(); !porLinha.Eof(); porLinha.Next(), ++i)
        EXPECT_EQ(porLinha.Fields(0).AsString(), literal(mascaras[i], enchimentos[i % 5])) << mascaras[i];
    EXPECT_EQ(i, 6);
}

// TO_CHAR(ROUND(x)) and TO_CHAR(ROUND(x * y)) run as one call
// (KEL_ROUND_TEXT); TO_CHAR((ROUND(x))) is not fused. Both answer the same,
// for every kind of value.
TEST_F(DbFixture, FusedRoundedTextsAnswerAsTheirFunctions)
{
    const char* const fatores[] = {"0", "7", "-3", "1.5", "-2.5", "0.1", "2.675", "1.005", "-0.4", "VALOR", "'12,5'", "'x'",
                                   "NULL", "''", "9223372036854775807", "4611686018427387904", "8999999999999999", "1e15",
                                   "1e100", "1e130", "TO_DATE('15/03/2025', 'DD/MM/YYYY')", "ROUND(0.105, 2)"};
    const char* const multiplicadores[] = {"100", "-100", "0.01", "3", "VALOR", "1e100", "NULL", "'2'"};
    auto resposta = [&](const QString& expressao) {
        try {
            return scalarText(QStringLiteral("SELECT '[' || TO_CHAR(%1) || ']' FROM TORVA_FIN.TITULO WHERE ID = 1").arg(expressao));
        } catch (const DbError& e) {
            return QStringLiteral("erro: ") + e.message();
        }
    };
    for (const char* x : fatores) {
        EXPECT_EQ(resposta(QStringLiteral("ROUND(%1)").arg(QLatin1String(x))), resposta(QStringLiteral("(ROUND(%1))").arg(QLatin1String(x))))
            << x;
        for (const char* y : multiplicadores)
            EXPECT_EQ(resposta(QStringLiteral("ROUND(%1 * %2)").arg(QLatin1String(x), QLatin1String(y))),
                      resposta(QStringLiteral("(ROUND(%1 * %2))").arg(QLatin1String(x), QLatin1String(y))))
                << x << " * " << y;
    }
    EXPECT_EQ(resposta(QStringLiteral("ROUND(ROUND(0.105, 2) * 100)")), QStringLiteral("[11]"));
}

// A sum of small integers (literals, LENGTH, INSTR and NVL of them) is left to
// the engine; an operand in parentheses keeps KEL_CALC. Both answer the same
// values, of the same types, row by row.
TEST_F(DbFixture, NativeSumsOfSmallIntegersAnswerAsKelCalc)
{
    valoresCrus(c);
    const char* const primeiros[] = {"24", "0", "999999999", "LENGTH(T)", "INSTR(T, 'a')", "NVL(LENGTH(T), 0)"};
    const char* const outros[] = {"LENGTH(T)", "NVL(LENGTH(T), 0)", "COALESCE(LENGTH(N), INSTR(T, 'x'))", "7", "999999999",
                                  "INSTR(T, ' ', -1)", "LENGTH(T) - INSTR(T, 'a') + 3", "NVL(LENGTH(T), 1) + 1 - LENGTH(T)",
                                  "0.1", "2.675", "'3'", "9223372036854775807", "NULL"};
    for (const char* a : primeiros)
        for (const char* b : outros)
            for (const char* op : {"-", "+"}) {
                auto resposta = [&](const char* abre, const char* fecha) {
                    return linhas(c, QStringLiteral("SELECT K, %1%2%3 %4 %5 FROM TORVA.CRUS ORDER BY K")
                                         .arg(QLatin1String(abre), QLatin1String(a), QLatin1String(fecha), QLatin1String(op),
                                              QLatin1String(b)));
                };
                EXPECT_EQ(resposta("", ""), resposta("(", ")")) << a << " " << op << " " << b;
            }
}
