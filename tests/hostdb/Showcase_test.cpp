// The host stand-in's demo database: the showcase over the demo data set, so
// that every window of the workbenches has rows to show, and the accounts'
// folders inside the demo's own folder.
#include "hostdb/HostDb.h"
#include "platform/db/Connection.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class HostDbShowcase : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        hostdb::installServer();
        hostdb::createShowcaseDatabase(dir.filePath(QStringLiteral("kelmoran_demo.db")), hostdb::demoRolePassword());
        c.Database = dir.filePath(QStringLiteral("kelmoran_demo.db"));
        c.UserName = QString::fromLatin1(hostdb::kDemoUser);
        c.Password = QString::fromLatin1(hostdb::kDemoPassword);
        c.Open();
    }
    qint64 n(const QString& sql, const QVariantList& values = {}) { return c.ExecSQLScalar(sql, values).toLongLong(); }

    QTemporaryDir dir;
    kel::db::Connection c;
};

// A few dozen titles across every demo account, each account with pending
// instructions, and every kind of instruction pending somewhere.
TEST_F(HostDbShowcase, EveryAccountHasTitlesAndPendingInstructions)
{
    EXPECT_GE(n(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.TITULO_RECEBER")), 36);
    for (int conta : {10, 11, 12, 13, 20}) {
        SCOPED_TRACE(conta);
        EXPECT_GE(n(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_CONTA_CORRENTE = :1"), {conta}), 4);
        EXPECT_GE(n(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO I JOIN TORVA_FIN.TITULO_RECEBER T"
                                   " ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER"
                                   " WHERE I.SEQUENCIAL_REMESSA IS NULL AND T.SEQUENCIAL_CONTA_CORRENTE = :1"),
                    {conta}),
                  3);
    }
    const QString pendentes = QStringLiteral(
        "SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO I JOIN TORVA_FIN.TITULO_RECEBER T"
        " ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER WHERE I.SEQUENCIAL_REMESSA IS NULL");
    // registrations with fines and with discounts, abatements, due-date changes, write-offs
    EXPECT_GE(n(pendentes + QStringLiteral(" AND I.CODIGO_INSTRUCAO_COBRANCA = 1 AND T.MULTA > 0")), 10);
    EXPECT_GE(n(pendentes + QStringLiteral(" AND I.CODIGO_INSTRUCAO_COBRANCA = 1 AND T.DESCONTO > 0"
                                           " AND T.DATA_DESCONTO IS NOT NULL")), 5);
    EXPECT_GE(n(pendentes + QStringLiteral(" AND I.CODIGO_INSTRUCAO_COBRANCA = 4 AND I.COMPLEMENTO IS NOT NULL")), 3);
    EXPECT_GE(n(pendentes + QStringLiteral(" AND I.CODIGO_INSTRUCAO_COBRANCA = 6 AND I.COMPLEMENTO IS NOT NULL")), 4);
    EXPECT_GE(n(pendentes + QStringLiteral(" AND I.CODIGO_INSTRUCAO_COBRANCA = 2")), 4);
    // the web-service account's wizard has entries, a write-off and both alterations
    for (int codigo : {1, 2, 4, 6})
        EXPECT_GE(n(pendentes + QStringLiteral(" AND T.SEQUENCIAL_CONTA_CORRENTE = 13 AND I.CODIGO_INSTRUCAO_COBRANCA = :1"),
                    {codigo}),
                  1)
            << codigo;
    // abatements and due-date changes go to titles an earlier remittance registered
    EXPECT_EQ(n(pendentes + QStringLiteral(" AND I.CODIGO_INSTRUCAO_COBRANCA IN (2, 4, 6) AND NOT EXISTS (SELECT 1 FROM"
                                           " TORVA_FIN.INSTRUCAO_TITULO E WHERE E.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER"
                                           " AND E.CODIGO_INSTRUCAO_COBRANCA = 1 AND E.SEQUENCIAL_REMESSA IS NOT NULL)"
                                           " AND T.ID_INTEGRACAO_PLUGBOLETO IS NULL")),
              0);
    EXPECT_GE(n(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.REMESSA WHERE DATA_ENVIO IS NOT NULL")), 4);
}

// The accounts' and parameters' folders are the demo folder's own, and exist.
TEST_F(HostDbShowcase, FoldersLieInsideTheDemoFolder)
{
    const QString remessas = QDir::toNativeSeparators(dir.filePath(QStringLiteral("remessas")));
    const QString retornos = QDir::toNativeSeparators(dir.filePath(QStringLiteral("retornos")));
    EXPECT_TRUE(QFileInfo(remessas).isDir());
    EXPECT_TRUE(QFileInfo(retornos).isDir());
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.CONTA_CORRENTE WHERE DIRETORIO_REMESSA_CONTA IS NOT NULL"
                               " AND DIRETORIO_REMESSA_CONTA <> :1"),
                {remessas}),
              0);
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.PARAMETROS WHERE DIRETORIO_REMESSA = :1 AND DIRETORIO_RETORNO = :2"),
                {remessas, retornos}),
              n(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.PARAMETROS")));
}

} // namespace
