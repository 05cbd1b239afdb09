// The embedded host database settles a title as the host's does: the
// receipt that covers what is open gives the title its write-off date, a
// settled title refuses another receipt with a message naming it, and a
// receipt (or a linked abatement) taken away reopens what it leaves open.
#include "hostdb/HostDb.h"
#include "hostdb/Registry.h"
#include "platform/db/DbError.h"
#include "platform/text/Format.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <vector>

using kel::db::Connection;

namespace {

class BaixaTitulo : public ::testing::Test {
protected:
    void SetUp() override { c = hostdb::openDemoInMemory(); }

    // A title of `valor` (number "NF<key>").
    void titulo(qint64 chave, double valor)
    {
        c->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, VALOR) "
                                  "VALUES (:1, :2, :3)"),
                   {chave, QStringLiteral("NF%1").arg(chave), valor});
    }
    // A receipt of the title (or, with `fatura`, of its invoice); its key.
    qint64 recebe(qint64 titulo, double bruto, const QDate& data, bool fatura = false)
    {
        const qint64 id = ++ultimo;
        const QVariant dia = data.isValid() ? QVariant(kel::text::MakeDateTime(data)) : QVariant();
        if (fatura)
            c->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, "
                                      "SEQUENCIAL_TITULO_RECEBER, DATA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (:1, :2, :3, :4, :4)"),
                       {id, titulo, dia, bruto});
        else
            c->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, "
                                      "SEQUENCIAL_TITULO_RECEBER, DATA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (:1, :2, :3, :4, :4)"),
                       {id, titulo, dia, bruto});
        return id;
    }
    // An abatement instruction of the title (its complement as the
    // processing writes it) linked to the receipt `recebimento` (with
    // `fatura`, an invoice receipt); the link's key.
    qint64 abate(qint64 titulo, const QString& complemento, const QVariant& recebimento, bool fatura = false)
    {
        const qint64 instrucao = ++ultimo;
        c->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, CODIGO_INSTRUCAO_COBRANCA, "
                                  "SEQUENCIAL_TITULO_RECEBER, COMPLEMENTO) VALUES (:1, 4, :2, :3)"),
                   {instrucao, titulo, complemento});
        return liga(instrucao, recebimento, fatura);
    }
    // A link of the instruction to the receipt; its key.
    qint64 liga(qint64 instrucao, const QVariant& recebimento, bool fatura = false)
    {
        const qint64 link = ++ultimo;
        c->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RELAC_ABATIMENTO_COBRANCA (ID_RELAC_ABATIMENTO_COBRANCA, "
                                  "SEQUENCIAL_INSTRUCAO_RECEBER, %1) VALUES (:1, :2, :3)")
                       .arg(fatura ? QStringLiteral("SEQUENCIAL_RECEBIMENTO_FATURA") : QStringLiteral("ID_RECEBIMENTO_TITULO")),
                   {link, instrucao, recebimento});
        return link;
    }
    // The title's write-off date (invalid: none).
    QDate baixa(qint64 titulo)
    {
        return c->ExecSQLScalar(QStringLiteral("SELECT DATA_BAIXA FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :1"),
                                {titulo})
            .toDateTime()
            .date();
    }
    double aberto(qint64 titulo)
    {
        return c->ExecSQLScalar(QStringLiteral("SELECT TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(:1) FROM DUAL"), {titulo}).toDouble();
    }
    int recebimentos(qint64 titulo)
    {
        return c->ExecSQLScalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = :1) "
                                               "+ (SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = :1) "
                                               "FROM DUAL"),
                                {titulo})
            .toInt();
    }
    // The message of the statement's failure (empty when it did not fail).
    static QString falha(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const kel::db::DbError& e) {
            return e.message();
        }
        return {};
    }

    std::unique_ptr<Connection> c;
    qint64 ultimo = 50000;
};

const QDate kDia1(2026, 12, 16), kDia2(2026, 12, 18);

} // namespace

// Every split of a title of 150,00 into two receipts, of the title's, of the
// invoice's or one of each: the first never settles it, the second settles it
// on its own date; and three receipts whose binary sum is not their decimal
// one settle a title of 0,60 exactly when they cover it.
TEST_F(BaixaTitulo, TheReceiptThatCoversTheTitleSettlesItOnItsDate)
{
    qint64 chave = 60000;
    for (int centavos = 1; centavos < 15000; centavos += 37) {
        for (int tabelas = 0; tabelas < 4; ++tabelas) {
            SCOPED_TRACE(testing::Message() << centavos << " cents first, tables " << tabelas);
            titulo(++chave, 150.00);
            recebe(chave, centavos / 100.0, kDia1, tabelas & 1);
            ASSERT_FALSE(baixa(chave).isValid());
            recebe(chave, (15000 - centavos) / 100.0, kDia2, tabelas & 2);
            ASSERT_EQ(baixa(chave), kDia2);
            ASSERT_EQ(aberto(chave), 0.0);
        }
    }
    titulo(++chave, 0.60);
    recebe(chave, 0.1, kDia1);
    recebe(chave, 0.2, kDia1, true);
    EXPECT_FALSE(baixa(chave).isValid());
    EXPECT_DOUBLE_EQ(aberto(chave), 0.3);
    recebe(chave, 0.29, kDia1);
    EXPECT_FALSE(baixa(chave).isValid()) << "one cent still open";
    recebe(chave, 0.01, kDia2);
    EXPECT_EQ(baixa(chave), kDia2);
    // Paid beyond its value at once.
    titulo(++chave, 10.00);
    recebe(chave, 25.00, kDia1);
    EXPECT_EQ(baixa(chave), kDia1);
    // A receipt without a date settles the title on the day it is posted.
    titulo(++chave, 10.00);
    recebe(chave, 10.00, QDate());
    EXPECT_EQ(baixa(chave), c->sysdate().date());
}

// A settled title refuses another receipt of either table, and a receipt
// moved onto it, with a Portuguese message naming it; nothing is written. A
// title written off without receipts refuses them as well.
TEST_F(BaixaTitulo, ASettledTitleRefusesAnotherReceiptNamingIt)
{
    titulo(61000, 732.00);
    recebe(61000, 732.00, kDia1);
    ASSERT_EQ(baixa(61000), kDia1);
    const QString esperado =
        QStringLiteral("O título NF61000 (Chave Tít 61000) já foi liquidado em 16/12/2026 e não pode receber outro recebimento.");
    EXPECT_EQ(falha([&] { recebe(61000, 732.00, kDia2); }), esperado);
    EXPECT_EQ(falha([&] { recebe(61000, 0.01, kDia2, true); }), esperado);
    EXPECT_EQ(falha([&] { recebe(61000, 0, kDia2); }), esperado);
    EXPECT_EQ(recebimentos(61000), 1);
    EXPECT_EQ(baixa(61000), kDia1);

    titulo(61001, 100.00);
    const qint64 outro = recebe(61001, 40.00, kDia1);
    EXPECT_EQ(falha([&] {
                  c->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.RECEBIMENTO_TITULO SET SEQUENCIAL_TITULO_RECEBER = 61000 "
                                            "WHERE ID_RECEBIMENTO_TITULO = :1"),
                             {outro});
              }),
              esperado);
    EXPECT_EQ(recebimentos(61000), 1);
    EXPECT_EQ(recebimentos(61001), 1);

    // Written off by hand, with no receipt; and a title without a number.
    c->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR, DATA_BAIXA) VALUES (61002, 50, :1)"),
               {kel::text::MakeDateTime(kDia2)});
    EXPECT_EQ(falha([&] { recebe(61002, 50.00, kDia2); }),
              QStringLiteral("O título de Chave Tít 61002 já foi liquidado em 18/12/2026 e não pode receber outro recebimento."));
    EXPECT_EQ(recebimentos(61002), 0);
    // Inside a transaction, the refused statement leaves the transaction's
    // earlier work and the transaction itself.
    c->StartTransaction();
    recebe(61001, 10.00, kDia1);
    EXPECT_FALSE(falha([&] { recebe(61000, 1.00, kDia2); }).isEmpty());
    EXPECT_TRUE(c->InTransaction());
    c->Commit();
    EXPECT_EQ(recebimentos(61001), 2);
}

// What the refusal lets through: every receipt of a title still open, of any
// amount (0 and negative included), on any day, as many as it takes; receipts
// of other titles beside a settled one; a receipt that belongs to no title.
TEST_F(BaixaTitulo, AnOpenTitleTakesEveryReceipt)
{
    titulo(62000, 100.00);
    recebe(62000, 100.00, kDia1);
    titulo(62001, 100.00);
    for (double bruto : {0.0, 0.01, -5.00, 30.00, 24.99, 0.0}) {
        SCOPED_TRACE(bruto);
        EXPECT_TRUE(falha([&] { recebe(62001, bruto, kDia1, bruto < 0); }).isEmpty());
        EXPECT_FALSE(baixa(62001).isValid());
    }
    EXPECT_DOUBLE_EQ(aberto(62001), 50.00);
    EXPECT_TRUE(falha([&] { recebe(62001, 50.00, kDia2, true); }).isEmpty());
    EXPECT_EQ(baixa(62001), kDia2);
    EXPECT_EQ(recebimentos(62001), 7);
    EXPECT_TRUE(falha([&] {
                    c->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, VALOR_BRUTO) "
                                              "VALUES (1, 10)"));
                }).isEmpty());
    // A receipt of the settled title changed in place (its amount) is no new receipt.
    EXPECT_TRUE(falha([&] {
                    c->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.RECEBIMENTO_TITULO SET VALOR_LIQUIDO = 99 "
                                              "WHERE SEQUENCIAL_TITULO_RECEBER = 62000"));
                }).isEmpty());
    EXPECT_EQ(baixa(62000), kDia1);
}

// Taking a receipt away reopens the title when it leaves something open, and
// only then; a receipt that lowers its amount the same way. The title then
// settles again on the receipt that covers it.
TEST_F(BaixaTitulo, TakingAReceiptAwayReopensWhatItLeavesOpen)
{
    titulo(63000, 150.00);
    const qint64 primeiro = recebe(63000, 100.00, kDia1);
    const qint64 segundo = recebe(63000, 50.00, kDia1, true);
    ASSERT_EQ(baixa(63000), kDia1);
    c->ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_RECEBIMENTO_FATURA = :1"), {segundo});
    EXPECT_FALSE(baixa(63000).isValid());
    EXPECT_DOUBLE_EQ(aberto(63000), 50.00);
    recebe(63000, 50.00, kDia2);
    EXPECT_EQ(baixa(63000), kDia2);
    c->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.RECEBIMENTO_TITULO SET VALOR_BRUTO = 99.99 WHERE ID_RECEBIMENTO_TITULO = :1"), {primeiro});
    EXPECT_FALSE(baixa(63000).isValid());
    c->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.RECEBIMENTO_TITULO SET VALOR_BRUTO = 100 WHERE ID_RECEBIMENTO_TITULO = :1"), {primeiro});
    EXPECT_EQ(baixa(63000), kDia1);

    // Paid beyond its value (a receipt raised after the title settled): a
    // receipt taken away that still leaves nothing open keeps the date.
    titulo(63001, 100.00);
    const qint64 maior = recebe(63001, 60.00, kDia1);
    const qint64 menor = recebe(63001, 40.00, kDia2);
    ASSERT_EQ(baixa(63001), kDia2);
    c->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.RECEBIMENTO_TITULO SET VALOR_BRUTO = 100 WHERE ID_RECEBIMENTO_TITULO = :1"), {maior});
    c->ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE ID_RECEBIMENTO_TITULO = :1"), {menor});
    EXPECT_EQ(baixa(63001), kDia2);
    c->ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE ID_RECEBIMENTO_TITULO = :1"), {maior});
    EXPECT_FALSE(baixa(63001).isValid());
    // Taking away receipts of other titles, or of none, changes nothing here.
    titulo(63002, 10.00);
    recebe(63002, 10.00, kDia1);
    c->ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER <> 63002 OR "
                              "SEQUENCIAL_TITULO_RECEBER IS NULL"));
    EXPECT_EQ(baixa(63002), kDia1);
}

// A liquidation whose discount became an abatement instruction: the
// abatement linked to the receipt counts in the open value and settles the
// title on the receipt's date, whichever table the receipt went to. An
// abatement linked to no receipt of the title (none, a receipt taken away,
// another title's) counts for nothing; taking the link or its instruction
// away reopens the title.
TEST_F(BaixaTitulo, TheAbatementLinkedToAReceiptSettlesTheRest)
{
    titulo(64000, 150.00);
    const qint64 recibo = recebe(64000, 140.00, kDia1);
    EXPECT_FALSE(baixa(64000).isValid());
    const qint64 link = abate(64000, QStringLiteral("10"), recibo);
    EXPECT_EQ(aberto(64000), 0.0);
    EXPECT_EQ(baixa(64000), kDia1);
    EXPECT_FALSE(falha([&] { recebe(64000, 10.00, kDia2); }).isEmpty());
    c->ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.RELAC_ABATIMENTO_COBRANCA WHERE ID_RELAC_ABATIMENTO_COBRANCA = :1"), {link});
    EXPECT_FALSE(baixa(64000).isValid());
    EXPECT_DOUBLE_EQ(aberto(64000), 10.00);

    // The discount as the processing writes it ("37,8"), on an invoice receipt.
    titulo(64001, 1890.00);
    const qint64 fatura = recebe(64001, 1852.20, kDia2, true);
    abate(64001, QStringLiteral("37,8"), fatura, true);
    EXPECT_EQ(aberto(64001), 0.0);
    EXPECT_EQ(baixa(64001), kDia2);
    // The receipt taken away takes its abatement with it.
    c->ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_RECEBIMENTO_FATURA = :1"), {fatura});
    EXPECT_DOUBLE_EQ(aberto(64001), 1890.00);
    EXPECT_FALSE(baixa(64001).isValid());

    // Linked to nothing, or to another title's receipt.
    titulo(64002, 100.00);
    titulo(64003, 100.00);
    const qint64 alheio = recebe(64003, 10.00, kDia1);
    recebe(64002, 90.00, kDia1);
    abate(64002, QStringLiteral("10"), QVariant());
    abate(64002, QStringLiteral("10"), alheio);
    EXPECT_DOUBLE_EQ(aberto(64002), 10.00);
    EXPECT_FALSE(baixa(64002).isValid());

    // The abatement instruction taken away, or its amount lowered.
    titulo(64004, 50.00);
    const qint64 r = recebe(64004, 45.00, kDia1);
    abate(64004, QStringLiteral("5"), r);
    ASSERT_EQ(baixa(64004), kDia1);
    c->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET COMPLEMENTO = '4,99' WHERE SEQUENCIAL_TITULO_RECEBER = 64004"));
    EXPECT_FALSE(baixa(64004).isValid());
    EXPECT_DOUBLE_EQ(aberto(64004), 0.01);
    c->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET COMPLEMENTO = '5' WHERE SEQUENCIAL_TITULO_RECEBER = 64004"));
    EXPECT_EQ(baixa(64004), kDia1);
    c->ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 64004"));
    EXPECT_FALSE(baixa(64004).isValid());
    EXPECT_DOUBLE_EQ(aberto(64004), 5.00);

    // An abatement that is no amount is never linked: the open value could
    // not be told.
    titulo(64005, 50.00);
    const qint64 r5 = recebe(64005, 45.00, kDia1);
    EXPECT_TRUE(falha([&] { abate(64005, QStringLiteral("cinco"), r5); }).contains(QStringLiteral("ORA-01722")));
    EXPECT_EQ(c->ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.RELAC_ABATIMENTO_COBRANCA")).toInt(), 4);
    EXPECT_DOUBLE_EQ(aberto(64005), 5.00);
}

namespace {

// Statements as any program may write them straight to the engine, one case
// a title of its own: after each, the title's open value and write-off date
// (or the refusal the statement meets). {T} is the case's title, {U} a
// second title of the same value; a receipt's key is written {T} followed by
// a digit, so that the keys of two cases never meet; {D1} to {D3} are days.
struct Passo {
    const char* sql;
    double aberto;
    const char* baixa;            // "" for none, "hoje" for the day of the statement, else yyyy-mm-dd
    const char* recusa = nullptr;  // a text of the statement's failure
};
struct Caso {
    const char* nome;
    double valor;
    std::vector<Passo> passos;
};

#define RT "INSERT INTO TORVA_FIN__RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, DATA, VALOR_BRUTO) VALUES "
#define RF "INSERT INTO TORVA_FIN__RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, DATA, VALOR_BRUTO) VALUES "
#define IT "INSERT INTO TORVA_FIN__INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, CODIGO_INSTRUCAO_COBRANCA, SEQUENCIAL_TITULO_RECEBER, COMPLEMENTO) VALUES "
#define LK "INSERT INTO TORVA_FIN__RELAC_ABATIMENTO_COBRANCA (ID_RELAC_ABATIMENTO_COBRANCA, SEQUENCIAL_INSTRUCAO_RECEBER, "

const char* const kLiquidado = "já foi liquidado";

const Caso kCasos[] = {
    {"insert", 150, {{RT "({T}1, {T}, {D1}, 150)", 0, "2026-12-16"}}},
    {"two receipts, one of each table", 150,
     {{RT "({T}1, {T}, {D1}, 100)", 50, ""}, {RF "({T}2, {T}, {D2}, 50)", 0, "2026-12-18"}}},
    {"a receipt on a settled title", 150,
     {{RT "({T}1, {T}, {D1}, 150)", 0, "2026-12-16"},
      {RT "({T}2, {T}, {D2}, 10)", 0, "2026-12-16", kLiquidado},
      {RF "({T}2, {T}, {D2}, 10)", 0, "2026-12-16", kLiquidado}}},
    {"update of the value", 150,
     {{RT "({T}1, {T}, {D1}, 150)", 0, "2026-12-16"},
      {"UPDATE TORVA_FIN__RECEBIMENTO_TITULO SET VALOR_BRUTO = 100 WHERE ID_RECEBIMENTO_TITULO = {T}1", 50, ""},
      {"UPDATE TORVA_FIN__RECEBIMENTO_TITULO SET VALOR_BRUTO = 150 WHERE ID_RECEBIMENTO_TITULO = {T}1", 0, "2026-12-16"}}},
    {"update of the title", 150,
     {{RT "({T}1, {T}, {D1}, 150)", 0, "2026-12-16"},
      {"UPDATE TORVA_FIN__RECEBIMENTO_TITULO SET SEQUENCIAL_TITULO_RECEBER = {U} WHERE ID_RECEBIMENTO_TITULO = {T}1", 150, ""},
      {"UPDATE TORVA_FIN__RECEBIMENTO_TITULO SET SEQUENCIAL_TITULO_RECEBER = {T} WHERE ID_RECEBIMENTO_TITULO = {T}1", 0, "2026-12-16"}}},
    {"update of the settling receipt's date", 150,
     {{RF "({T}1, {T}, {D1}, 150)", 0, "2026-12-16"},
      {"UPDATE TORVA_FIN__RECEBIMENTO_FATURA SET DATA = {D2} WHERE SEQUENCIAL_RECEBIMENTO_FATURA = {T}1", 0, "2026-12-18"},
      {"UPDATE TORVA_FIN__RECEBIMENTO_FATURA SET DATA = NULL WHERE SEQUENCIAL_RECEBIMENTO_FATURA = {T}1", 0, "hoje"},
      {"UPDATE TORVA_FIN__RECEBIMENTO_FATURA SET DATA = {D3} WHERE SEQUENCIAL_RECEBIMENTO_FATURA = {T}1", 0, "2026-12-20"}}},
    {"update of the date of a receipt that did not settle it", 150,
     {{RT "({T}1, {T}, {D1}, 100)", 50, ""},
      {RT "({T}2, {T}, {D2}, 50)", 0, "2026-12-18"},
      {"UPDATE TORVA_FIN__RECEBIMENTO_TITULO SET DATA = {D3} WHERE ID_RECEBIMENTO_TITULO = {T}1", 0, "2026-12-18"},
      {"UPDATE TORVA_FIN__RECEBIMENTO_TITULO SET DATA = {D1} WHERE ID_RECEBIMENTO_TITULO = {T}2", 0, "2026-12-16"}}},
    {"delete", 150,
     {{RT "({T}1, {T}, {D1}, 150)", 0, "2026-12-16"},
      {"DELETE FROM TORVA_FIN__RECEBIMENTO_TITULO WHERE ID_RECEBIMENTO_TITULO = {T}1", 150, ""},
      {RT "({T}2, {T}, {D2}, 150)", 0, "2026-12-18"}}},
    {"REPLACE of the settling receipt by its key", 150,
     {{RT "({T}1, {T}, {D1}, 150)", 0, "2026-12-16"},
      {"REPLACE INTO TORVA_FIN__RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, DATA, VALOR_BRUTO) "
       "VALUES ({T}1, {T}, {D2}, 150)", 0, "2026-12-18"},
      {"INSERT OR REPLACE INTO TORVA_FIN__RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, DATA, VALOR_BRUTO) "
       "VALUES ({T}1, {T}, {D2}, 100)", 50, ""},
      {RT "({T}2, {T}, {D3}, 50)", 0, "2026-12-20"}}},
    {"REPLACE of an invoice receipt onto another title", 150,
     {{RF "({T}1, {T}, {D1}, 150)", 0, "2026-12-16"},
      {"INSERT OR REPLACE INTO TORVA_FIN__RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, DATA, "
       "VALOR_BRUTO) VALUES ({T}1, {U}, {D1}, 150)", 150, ""},
      {RF "({T}2, {T}, {D2}, 150)", 0, "2026-12-18"}}},
    {"REPLACE onto a settled title", 150,
     {{RT "({T}1, {T}, {D1}, 150)", 0, "2026-12-16"},
      {RT "({T}2, {U}, {D1}, 10)", 0, "2026-12-16"},
      {"REPLACE INTO TORVA_FIN__RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, DATA, VALOR_BRUTO) "
       "VALUES ({T}2, {T}, {D2}, 10)", 0, "2026-12-16", kLiquidado}}},
    {"upsert of a receipt by its key", 150,
     {{RT "({T}1, {T}, {D1}, 150)", 0, "2026-12-16"},
      {RT "({T}1, {T}, {D1}, 100) ON CONFLICT (ID_RECEBIMENTO_TITULO) DO UPDATE SET VALOR_BRUTO = excluded.VALOR_BRUTO", 50, ""},
      {RT "({T}1, {T}, {D2}, 150) ON CONFLICT (ID_RECEBIMENTO_TITULO) DO UPDATE SET VALOR_BRUTO = excluded.VALOR_BRUTO, "
          "DATA = excluded.DATA", 0, "2026-12-18"},
      {RT "({T}1, {T}, {D3}, 150) ON CONFLICT (ID_RECEBIMENTO_TITULO) DO UPDATE SET DATA = excluded.DATA", 0, "2026-12-20"}}},
    {"a key already there, ignored or refused", 150,
     {{RT "({T}1, {T}, {D1}, 150)", 0, "2026-12-16"},
      {"INSERT OR IGNORE INTO TORVA_FIN__RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, DATA, VALOR_BRUTO) "
       "VALUES ({T}1, {T}, {D2}, 10)", 0, "2026-12-16"},
      {RT "({T}1, {T}, {D2}, 10)", 0, "2026-12-16", "UNIQUE"}}},
    {"instruction, then its link", 150,
     {{RT "({T}1, {T}, {D1}, 140)", 10, ""},
      {IT "({T}5, 4, {T}, '10')", 10, ""},
      {LK "ID_RECEBIMENTO_TITULO) VALUES ({T}6, {T}5, {T}1)", 0, "2026-12-16"},
      {"DELETE FROM TORVA_FIN__RELAC_ABATIMENTO_COBRANCA WHERE ID_RELAC_ABATIMENTO_COBRANCA = {T}6", 10, ""}}},
    {"link, then its instruction", 732,
     {{RT "({T}1, {T}, {D1}, 700)", 32, ""},
      {LK "ID_RECEBIMENTO_TITULO) VALUES ({T}6, {T}5, {T}1)", 32, ""},
      {IT "({T}5, 4, {T}, '32')", 0, "2026-12-16"},
      {RT "({T}2, {T}, {D2}, 732)", 0, "2026-12-16", kLiquidado},
      {"UPDATE TORVA_FIN__INSTRUCAO_TITULO SET COMPLEMENTO = '31,99' WHERE SEQUENCIAL_INSTRUCAO_RECEBER = {T}5", 0.01, ""},
      {"UPDATE TORVA_FIN__INSTRUCAO_TITULO SET COMPLEMENTO = '32' WHERE SEQUENCIAL_INSTRUCAO_RECEBER = {T}5", 0, "2026-12-16"},
      {"DELETE FROM TORVA_FIN__INSTRUCAO_TITULO WHERE SEQUENCIAL_INSTRUCAO_RECEBER = {T}5", 32, ""}}},
    {"an instruction's key changed to the one its link names", 150,
     {{RT "({T}1, {T}, {D1}, 140)", 10, ""},
      {IT "({T}4, 4, {T}, '10')", 10, ""},
      {LK "ID_RECEBIMENTO_TITULO) VALUES ({T}6, {T}5, {T}1)", 10, ""},
      {"UPDATE TORVA_FIN__INSTRUCAO_TITULO SET SEQUENCIAL_INSTRUCAO_RECEBER = {T}5 WHERE SEQUENCIAL_INSTRUCAO_RECEBER = {T}4", 0,
       "2026-12-16"},
      {"UPDATE TORVA_FIN__INSTRUCAO_TITULO SET SEQUENCIAL_INSTRUCAO_RECEBER = {T}4 WHERE SEQUENCIAL_INSTRUCAO_RECEBER = {T}5", 10,
       ""}}},
    {"the linked receipt's key changed", 150,
     {{RT "({T}1, {T}, {D1}, 140)", 10, ""},
      {IT "({T}5, 4, {T}, '10')", 10, ""},
      {LK "ID_RECEBIMENTO_TITULO) VALUES ({T}6, {T}5, {T}1)", 0, "2026-12-16"},
      {"UPDATE TORVA_FIN__RECEBIMENTO_TITULO SET ID_RECEBIMENTO_TITULO = {T}2 WHERE ID_RECEBIMENTO_TITULO = {T}1", 10, ""},
      {"UPDATE TORVA_FIN__RECEBIMENTO_TITULO SET ID_RECEBIMENTO_TITULO = {T}1 WHERE ID_RECEBIMENTO_TITULO = {T}2", 0, "2026-12-16"}}},
    {"REPLACE of a link and of an instruction", 150,
     {{RT "({T}1, {T}, {D1}, 140)", 10, ""},
      {IT "({T}5, 4, {T}, '10')", 10, ""},
      {LK "ID_RECEBIMENTO_TITULO) VALUES ({T}6, {T}5, {T}1)", 0, "2026-12-16"},
      {"REPLACE INTO TORVA_FIN__RELAC_ABATIMENTO_COBRANCA (ID_RELAC_ABATIMENTO_COBRANCA, SEQUENCIAL_INSTRUCAO_RECEBER) "
       "VALUES ({T}6, {T}5)", 10, ""},
      {"REPLACE INTO TORVA_FIN__RELAC_ABATIMENTO_COBRANCA (ID_RELAC_ABATIMENTO_COBRANCA, SEQUENCIAL_INSTRUCAO_RECEBER, "
       "ID_RECEBIMENTO_TITULO) VALUES ({T}6, {T}5, {T}1)", 0, "2026-12-16"},
      {"REPLACE INTO TORVA_FIN__INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, CODIGO_INSTRUCAO_COBRANCA, "
       "SEQUENCIAL_TITULO_RECEBER, COMPLEMENTO) VALUES ({T}5, 4, {T}, '9')", 1, ""}}},
    {"an invoice receipt's link, its key a title receipt's too", 100,
     {{RF "({T}1, {T}, {D1}, 70)", 30, ""},
      {IT "({T}5, 4, {T}, '20')", 30, ""},
      {LK "SEQUENCIAL_RECEBIMENTO_FATURA) VALUES ({T}6, {T}5, {T}1)", 10, ""},
      {RT "({T}1, {T}, {D2}, 10)", 0, "2026-12-18"},
      {"DELETE FROM TORVA_FIN__RECEBIMENTO_FATURA WHERE SEQUENCIAL_RECEBIMENTO_FATURA = {T}1", 90, ""}}},
    {"a title receipt's link, its key an invoice receipt's too", 100,
     {{RT "({T}1, {T}, {D1}, 70)", 30, ""},
      {RF "({T}1, {T}, {D2}, 10)", 20, ""},
      {IT "({T}5, 4, {T}, '20')", 20, ""},
      {LK "ID_RECEBIMENTO_TITULO) VALUES ({T}6, {T}5, {T}1)", 0, "2026-12-16"},
      {"DELETE FROM TORVA_FIN__RECEBIMENTO_TITULO WHERE ID_RECEBIMENTO_TITULO = {T}1", 90, ""}}},
};

#undef RT
#undef RF
#undef IT
#undef LK

} // namespace

// Every statement that changes what covers a title, in each form the engine
// takes it, keeps the title settled exactly while nothing stays open, on the
// date of the receipt that settled it.
TEST_F(BaixaTitulo, EveryStatementKeepsTheTitleSettledExactlyWhileItsReceiptsCoverIt)
{
    qint64 chave = 70;
    for (const Caso& caso : kCasos) {
        SCOPED_TRACE(caso.nome);
        ++chave;
        titulo(chave, caso.valor);
        titulo(chave + 500, caso.valor);
        int n = 0;
        for (const Passo& passo : caso.passos) {
            SCOPED_TRACE(testing::Message() << "statement " << ++n << ": " << passo.sql);
            QString sql = QString::fromUtf8(passo.sql);
            sql.replace(QLatin1String("{T}"), QString::number(chave))
                .replace(QLatin1String("{U}"), QString::number(chave + 500))
                .replace(QLatin1String("{D1}"), QLatin1String("julianday('2026-12-16')"))
                .replace(QLatin1String("{D2}"), QLatin1String("julianday('2026-12-18')"))
                .replace(QLatin1String("{D3}"), QLatin1String("julianday('2026-12-20')"));
            char* erro = nullptr;
            const int rc = sqlite3_exec(c->handle(), sql.toUtf8().constData(), nullptr, nullptr, &erro);
            const QString texto = QString::fromUtf8(erro ? erro : "");
            sqlite3_free(erro);
            if (passo.recusa)
                EXPECT_TRUE(rc != SQLITE_OK && texto.contains(QString::fromUtf8(passo.recusa))) << texto.toStdString();
            else
                EXPECT_EQ(rc, SQLITE_OK) << texto.toStdString();
            EXPECT_DOUBLE_EQ(aberto(chave), passo.aberto);
            const QDate dia = baixa(chave);
            const QString esperada = qstrcmp(passo.baixa, "hoje") == 0 ? c->sysdate().date().toString(Qt::ISODate)
                                                                         : QString::fromLatin1(passo.baixa);
            EXPECT_EQ((dia.isValid() ? dia.toString(Qt::ISODate) : QString()).toStdString(), esperada.toStdString());
        }
    }
}

namespace {

// Runs statements straight on a handle of the engine (no host function on
// it: what an earlier build's file holds, as that build left it).
void direto(sqlite3* db, const QString& sql)
{
    char* erro = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &erro);
    EXPECT_EQ(rc, SQLITE_OK) << (erro ? erro : "") << " in " << sql.toStdString();
    sqlite3_free(erro);
}

std::vector<std::string> linhas(sqlite3* db, const char* sql)
{
    std::vector<std::string> r;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList colunas;
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            colunas << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
        r.push_back(colunas.join(QLatin1Char('|')).toStdString());
    }
    sqlite3_finalize(st);
    return r;
}

// The rule's objects of a database: its triggers and indexes as written, and
// the link's columns.
std::vector<std::string> regras(sqlite3* db)
{
    std::vector<std::string> r = linhas(db, "SELECT type, name, sql FROM sqlite_master WHERE type IN ('trigger', 'index') "
                                            "AND sql IS NOT NULL ORDER BY type, name");
    for (const std::string& coluna :
         linhas(db, "SELECT name, type FROM pragma_table_info('TORVA_FIN__RELAC_ABATIMENTO_COBRANCA') ORDER BY cid"))
        r.push_back(coluna);
    return r;
}

std::unique_ptr<Connection> abre(const QString& caminho)
{
    auto c = std::make_unique<Connection>();
    c->Database = caminho;
    c->UserName = QString::fromLatin1(hostdb::kDemoUser);
    c->Password = QString::fromLatin1(hostdb::kDemoPassword);
    c->Open();
    return c;
}

QByteArray conteudo(const QString& caminho)
{
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

// A database an earlier build made, with neither the settlement's triggers
// nor the link's column for an invoice receipt, and receipts that then
// settled nothing: opened, it holds the rule as a new database does, the
// titles its receipts cover are settled (on the latest of their dates), its
// links to invoice receipts name them in their own column, and it settles
// and refuses from then on. Opened again, nothing is done twice.
TEST(BaixaTituloBancoAnterior, ADatabaseAnEarlierBuildMadeGetsTheRuleAndItsCoveredTitlesSettledWhenOpened)
{
    QTemporaryDir pasta;
    const QString novo = pasta.filePath(QStringLiteral("novo.db"));
    const QString antigo = pasta.filePath(QStringLiteral("antigo.db"));
    hostdb::createDemoDatabase(novo);
    hostdb::createDemoDatabase(antigo);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(antigo.toUtf8().constData(), &db), SQLITE_OK);
        for (const std::string& gatilho : linhas(db, "SELECT name FROM sqlite_master WHERE type = 'trigger'"))
            direto(db, QStringLiteral("DROP TRIGGER \"%1\"").arg(QString::fromStdString(gatilho)));
        direto(db, QStringLiteral("DROP INDEX TORVA_FIN__IX_RELAC_ABATIMENTO_INSTRUCAO"));
        direto(db, QStringLiteral("ALTER TABLE TORVA_FIN__RELAC_ABATIMENTO_COBRANCA DROP COLUMN SEQUENCIAL_RECEBIMENTO_FATURA"));
        direto(db, QStringLiteral("PRAGMA user_version = 0"));
        const QString titulo = QStringLiteral("INSERT INTO TORVA_FIN__TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, VALOR, "
                                              "DATA_BAIXA) VALUES (%1, 'NF%1', %2, %3);");
        const QString rt = QStringLiteral("INSERT INTO TORVA_FIN__RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, "
                                          "DATA, VALOR_BRUTO) VALUES (%1, %2, %3, %4);");
        const QString rf = QStringLiteral("INSERT INTO TORVA_FIN__RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, "
                                          "DATA, VALOR_BRUTO) VALUES (%1, %2, %3, %4);");
        const QString abatimento = QStringLiteral("INSERT INTO TORVA_FIN__INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, CODIGO_INSTRUCAO_COBRANCA, "
                                                  "SEQUENCIAL_TITULO_RECEBER, COMPLEMENTO) VALUES (%1, 4, %2, '10');"
                                                  "INSERT INTO TORVA_FIN__RELAC_ABATIMENTO_COBRANCA (ID_RELAC_ABATIMENTO_COBRANCA, "
                                                  "SEQUENCIAL_INSTRUCAO_RECEBER, ID_RECEBIMENTO_TITULO) VALUES (%1, %1, %3);");
        const QString d1 = QStringLiteral("julianday('2026-12-16')"), d2 = QStringLiteral("julianday('2026-12-18')"),
                      d3 = QStringLiteral("julianday('2026-12-20')"), nulo = QStringLiteral("NULL");
        // Paid in both tables; paid with a linked abatement; paid on an
        // invoice receipt whose abatement's link holds its key; paid in part;
        // of no value and never paid; written off by hand; paid with no date.
        direto(db, titulo.arg(81001).arg(100).arg(nulo) + rt.arg(810011).arg(81001).arg(d1).arg(60)
                       + rf.arg(810012).arg(81001).arg(d2).arg(40));
        direto(db, titulo.arg(81002).arg(150).arg(nulo) + rt.arg(810021).arg(81002).arg(d1).arg(140)
                       + abatimento.arg(810025).arg(81002).arg(810021));
        direto(db, titulo.arg(81003).arg(100).arg(nulo) + rf.arg(810031).arg(81003).arg(d2).arg(90)
                       + abatimento.arg(810035).arg(81003).arg(810031));
        direto(db, titulo.arg(81004).arg(100).arg(nulo) + rt.arg(810041).arg(81004).arg(d1).arg(50));
        direto(db, titulo.arg(81005).arg(0).arg(nulo));
        direto(db, titulo.arg(81006).arg(100).arg(d3));
        direto(db, titulo.arg(81007).arg(100).arg(nulo) + rt.arg(810071).arg(81007).arg(nulo).arg(100));
        sqlite3_close(db);
    }

    auto c = abre(antigo);
    const auto baixa = [&](qint64 titulo) {
        const QDate d = c->ExecSQLScalar(QStringLiteral("SELECT DATA_BAIXA FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :1"),
                                         {titulo})
                            .toDateTime()
                            .date();
        return d.isValid() ? d.toString(Qt::ISODate).toStdString() : std::string();
    };
    EXPECT_EQ(baixa(81001), "2026-12-18");
    EXPECT_EQ(baixa(81002), "2026-12-16");
    EXPECT_EQ(baixa(81003), "2026-12-18");
    EXPECT_EQ(baixa(81004), "");
    EXPECT_EQ(baixa(81005), "");
    EXPECT_EQ(baixa(81006), "2026-12-20");
    EXPECT_EQ(baixa(81007), c->sysdate().date().toString(Qt::ISODate).toStdString());
    EXPECT_EQ(linhas(c->handle(), "SELECT ID_RELAC_ABATIMENTO_COBRANCA, ID_RECEBIMENTO_TITULO, SEQUENCIAL_RECEBIMENTO_FATURA "
                                  "FROM TORVA_FIN__RELAC_ABATIMENTO_COBRANCA WHERE ID_RELAC_ABATIMENTO_COBRANCA > 810000 ORDER BY 1"),
              (std::vector<std::string>{"810025|810021|", "810035||810031"}));
    {
        auto n = abre(novo);
        const std::vector<std::string> feitas = regras(n->handle());
        EXPECT_GT(feitas.size(), 20u);
        EXPECT_EQ(regras(c->handle()), feitas);
        EXPECT_EQ(hostdb::databaseRevision(*c), hostdb::newestRevision());
        EXPECT_GT(hostdb::newestRevision(), 0);
    }
    // The rule at work: a settled title refuses, a receipt taken away reopens.
    try {
        c->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, VALOR_BRUTO) "
                                  "VALUES (810013, 81001, 100)"));
        ADD_FAILURE() << "a settled title took a receipt";
    } catch (const kel::db::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("já foi liquidado"))) << e.what();
    }
    c->ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_RECEBIMENTO_FATURA = 810031"));
    EXPECT_EQ(baixa(81003), "");
    c->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, DATA, VALOR_BRUTO) "
                              "VALUES (810042, 81004, TO_DATE('19/12/2026', 'DD/MM/YYYY'), 50)"));
    EXPECT_EQ(baixa(81004), "2026-12-19");
    c->Close();

    // Brought up to date once: opening it again writes nothing.
    const QByteArray antes = conteudo(antigo);
    c->Open();
    EXPECT_EQ(baixa(81004), "2026-12-19");
    c->Close();
    EXPECT_TRUE(conteudo(antigo) == antes);
}
