// The Rural, Voiter, Paulista, Cruzeiro do Sul, BIC, correspondent-bank and
// Credit Partners writers on the window's real generic dataset of the demo
// database: every column they read is there, in the kind they read it.
#include "core/TextUtils.h"
#include "hostdb/HostDb.h"
#include "layouts/writers/bic/Bic.h"
#include "layouts/writers/correspondente/CorrespondenteAutBank.h"
#include "layouts/writers/creditpartners/CreditPartners.h"
#include "layouts/writers/cruzeirodosul/CruzeiroDoSul.h"
#include "layouts/writers/engine/GeradorRemessa.h"
#include "layouts/writers/paulista/Paulista.h"
#include "layouts/writers/rural/Rural.h"
#include "layouts/writers/voiter/Voiter.h"
#include "platform/ui/DialogService.h"
#include "support/TestSupport.h"
#include "workbench/remessa/RemessaVolume.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::field;

namespace {

using Entrada = void (*)(TF_ArquivoRemessaDetalhe*&);

// Remittance 900 of the demo database's account 10 (bank 237) with three titles.
class UltimosOnDemoDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = hostdb::openDemoInMemory();
        remessavolume::remessaDemo(*db, 3);
        // a company code at the bank that fits the ten positions of the narrowest of these layouts
        db->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET IDENTIFICACAO_EMPRESA_COBRANCA = '4567890'"
                                   " WHERE SEQUENCIAL_CONTA_CORRENTE = 10"));
        // and a one-character portfolio, as the correspondent bank's layout writes it
        db->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CARTEIRA SET CARTEIRA_REMESSA = '6', CARTEIRA_IMPRESSAO = '6' WHERE CODIGO_CARTEIRA = 900"));
        form = std::make_unique<TF_ArquivoRemessaDetalhe>(db.get());
        form->nome_arquivo = dir.filePath(QStringLiteral("CB0101.REM"));
        // the company's parameters and the bank, as the generation opens them
        form->Q_Parametros.ParamByName(QStringLiteral("EMPRESA")).setAsFloat(1);
        form->Q_Parametros.Open();
        form->Q_Banco.ParamByName(QStringLiteral("CODIGO_BANCO")).setAsFloat(237);
        form->Q_Banco.ParamByName(QStringLiteral("SEQUENCIAL_CONTA")).setAsFloat(10);
        form->Q_Banco.Open();
    }

    // The file of the writer on the dataset opened with every column or with
    // the columns the writer reads only.
    QStringList roda(Entrada entrada, bool soAsLidas)
    {
        form->rgLayout->setItemIndex(cnab400);
        AbreRemessaCNAB400(*form, 237, 900, soAsLidas ? kel::remessa::colunasLidasPor(*form, entrada) : QStringList());
        QFile::remove(form->nome_arquivo);
        TF_ArquivoRemessaDetalhe* janela = form.get();
        entrada(janela);
        return testsupport::readLines(form->nome_arquivo);
    }

    testsupport::ScriptedDialogsGuard dialogs;
    QTemporaryDir dir;
    std::unique_ptr<kel::db::Connection> db;
    std::unique_ptr<TF_ArquivoRemessaDetalhe> form;
};

} // namespace

TEST_F(UltimosOnDemoDatabase, EveryWriterGivesTheSameFileFromItsColumnsOnly)
{
    const struct {
        const char* nome;
        Entrada entrada;
        int linhas;
    } casos[] = {
        {"Rural", U_GeraRemessaCobrancaRural::GeraRemessaCobranca, 5},
        {"Voiter", U_GeraRemessaCobrancaVoiter::GeraRemessaCobranca, 5},
        {"Paulista", U_GeraRemessaCobrancaPaulista::GeraRemessaCobranca, 5},
        {"CruzeiroDoSul", U_GeraRemessaCobrancaCruzeiroDoSul::GeraRemessaCobranca, 5},
        {"Bic", U_GeraRemessaCobrancaBic::GeraRemessaCobranca, 8},
        {"CorrespondenteAutBank", U_GeraRemessaCobrancaCorrespondenteAutBank::GeraRemessaCobranca, 5},
        // each title has a fine: detail and fine record
        {"CreditPartners", U_GeraRemessaCobrancaCreditPartners::GeraRemessaCobranca, 8},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QStringList todas = roda(c.entrada, false);
        const QStringList lidas = roda(c.entrada, true);
        ASSERT_EQ(todas.size(), c.linhas) << c.nome;
        EXPECT_EQ(lidas, todas) << c.nome;
        for (int i = 0; i < todas.size(); ++i) {
            EXPECT_EQ(todas[i].size(), 400) << c.nome << " " << i;
            EXPECT_EQ(field(todas[i], 395, 6), QStringLiteral("%1").arg(i + 1, 6, 10, QChar(u'0'))) << c.nome << " " << i;
        }
    }
}

TEST_F(UltimosOnDemoDatabase, RuralTakesTheCompanyAndTheBankOfTheWindow)
{
    const QStringList l = roda(U_GeraRemessaCobrancaRural::GeraRemessaCobranca, true);
    ASSERT_EQ(l.size(), 5);
    const QString razao = form->Q_Parametros.FieldByName(QStringLiteral("RAZAO_SOCIAL")).AsString();
    ASSERT_FALSE(razao.isEmpty());
    using kel::remessa::campos::maiusculas;
    EXPECT_EQ(field(l[0], 47, 30), maiusculas(kel::core::RemoveAcentos(maiusculas(razao.left(30)))).leftJustified(30));
    EXPECT_EQ(field(l[0], 77, 3), "237");
    EXPECT_EQ(field(l[1], 140, 3), "237");
}

TEST_F(UltimosOnDemoDatabase, PaulistaWritesTheStoredMessageOfATitle)
{
    db->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.TITULO_RECEBER_BOLETO (SEQUENCIAL_TITULO_RECEBER, DATA_CRIACAO,"
                               " MENSAGEM_COMPLETA) VALUES (100001, SYSDATE, 'Juros de 1% ao mês')"));
    const QStringList l = roda(U_GeraRemessaCobrancaPaulista::GeraRemessaCobranca, true);
    ASSERT_EQ(l.size(), 6);
    const QStringList tipos{"0", "1", "1", "2", "1", "9"};
    for (int i = 0; i < l.size(); ++i)
        EXPECT_EQ(field(l[i], 1, 1), tipos[i]) << i;
    EXPECT_EQ(field(l[3], 38, 69), QStringLiteral("Juros de 1% ao mes").leftJustified(69));
}
