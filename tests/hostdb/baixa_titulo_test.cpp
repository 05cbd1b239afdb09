// The embedded host database settles a title as the host's does: the
// receipt that covers what is open gives the title its write-off date, a
// settled title refuses another receipt with a message naming it, and a
// receipt (or a linked abatement) taken away reopens what it leaves open.
#include "hostdb/HostDb.h"
#include "platform/db/DbError.h"
#include "platform/text/Format.h"
#include <gtest/gtest.h>
#include <functional>
#include <optional>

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
    // processing writes it) linked to the receipt `recebimento`; the link's key.
    qint64 abate(qint64 titulo, const QString& complemento, const QVariant& recebimento)
    {
        const qint64 instrucao = ++ultimo;
        c->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, CODIGO_INSTRUCAO_COBRANCA, "
                                  "SEQUENCIAL_TITULO_RECEBER, COMPLEMENTO) VALUES (:1, 4, :2, :3)"),
                   {instrucao, titulo, complemento});
        const qint64 link = ++ultimo;
        c->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RELAC_ABATIMENTO_COBRANCA (ID_RELAC_ABATIMENTO_COBRANCA, "
                                  "SEQUENCIAL_INSTRUCAO_RECEBER, ID_RECEBIMENTO_TITULO) VALUES (:1, :2, :3)"),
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
    abate(64001, QStringLiteral("37,8"), fatura);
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
