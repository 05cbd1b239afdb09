// The Bradesco writer on the window's real generic dataset of the demo
// database: what the dataset delivers lands where the file format says.
#include "core/TextUtils.h"
#include "hostdb/HostDb.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaAthena.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaBradesco.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaBradescoSacador.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaBocomBBM.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaBradescoFactoring.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaBradescoSacadorRegistro7.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaFinaxis.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaOuribank.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaQIQuata.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaSifraBradesco.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaSifraOpiniao.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaSulInvest.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaUY3.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaValeCred.h"
#include "layouts/writers/engine/GeradorRemessa.h"
#include "platform/ui/DialogService.h"
#include "support/TestSupport.h"
#include "workbench/remessa/RemessaVolume.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::field;

namespace {

// Gives an empty array when the file cannot be opened. Two failed reads would therefore compare
// equal, so a caller that compares files must also check that there is content.
QByteArray arquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Remittance 900 of the Bradesco account with `titulos` registrations, and a
// window whose generic dataset is opened on it as the generation opens it.
class BradescoOnDemoDatabase : public ::testing::Test {
protected:
    // The ASSERT at the end only returns from this method, so tests call it inside
    // ASSERT_NO_FATAL_FAILURE to stop there too. ajuste is SQL that runs after the titles exist
    // and before the query opens, so the opened rows already carry the change.
    void prepara(int titulos, const QString& ajuste = {})
    {
        db = hostdb::openDemoInMemory();
        remessavolume::remessaDemo(*db, titulos);
        if (!ajuste.isEmpty())
            db->ExecSQL(ajuste);
        form = std::make_unique<TF_ArquivoRemessaDetalhe>(db.get());
        // The file goes to the temporary directory, where a test can list everything that a run
        // has left behind.
        form->nome_arquivo = dir.filePath(QStringLiteral("CB0101.REM"));
        form->rgLayout->setItemIndex(cnab400);
        kel::db::Query& q = form->qryRemessaCNAB400;
        // Both parameters must be set before Open, since they select the account's bank and the
        // remittance just created.
        q.ParamByName(QStringLiteral("CODIGO_BANCO")).setAsFloat(237);
        q.ParamByName(QStringLiteral("SEQUENCIAL_REMESSA")).setAsFloat(900);
        q.Open();
        ASSERT_EQ(q.RecordCount(), titulos);
    }
    void gera()
    {
        // The writers take the pointer by non-const reference, so it needs a named variable; the
        // result of form.get() cannot bind to it.
        TF_ArquivoRemessaDetalhe* janela = form.get();
        U_GeraRemessaCobrancaBradesco::GeraRemessaCobranca(janela);
    }

    testsupport::ScriptedDialogsGuard dialogs;
    QTemporaryDir dir;
    // Declared before the window on purpose or not, the order matters: members are destroyed in
    // reverse, so the window, which holds a plain pointer to this connection, goes first.
    std::unique_ptr<kel::db::Connection> db;
    std::unique_ptr<TF_ArquivoRemessaDetalhe> form;
};

} // namespace

TEST_F(BradescoOnDemoDatabase, DetailsCarryTheDatasetsValues)
{
    ASSERT_NO_FATAL_FAILURE(prepara(3));
    kel::db::Query& q = form->qryRemessaCNAB400;
    gera();

    // the run leaves the dataset on its first row
    EXPECT_EQ(q.RecNo(), 1);

    const QStringList l = testsupport::readLines(form->nome_arquivo);
    // One header, three details and one trailer.
    ASSERT_EQ(l.size(), 5);
    // Reads whatever row q is on, so every comparison below depends on the position of the
    // dataset.
    auto col = [&](const char* nome) { return q.FieldByName(QLatin1String(nome)).AsString(); };
    q.First();
    // The expected name is built in the order upper case, accents removed, then cut or padded to
    // 30 columns.
    EXPECT_EQ(field(l[0], 47, 30), kel::core::RemoveAcentos(col("NOME_EMPRESA").toUpper()).leftJustified(30, u' ', true));
    EXPECT_EQ(field(l[0], 111, 7), QStringLiteral("0000007"));
    for (int i = 1; i <= 3; ++i, q.Next()) {
        const QString& d = l[i];
        EXPECT_EQ(d.size(), 400);
        EXPECT_EQ(field(d, 38, 25), col("SEU_NUMERO"));
        EXPECT_EQ(field(d, 71, 12), col("NOSSO_NUMERO").leftJustified(12, u' ', true));
        EXPECT_EQ(field(d, 127, 13), col("VALOR"));
        EXPECT_EQ(field(d, 121, 6), col("DATA_VENCIMENTO"));
        // Column 66 is "2" only for a fine percentage above zero, so this line also needs the demo
        // titles to have a fine.
        EXPECT_EQ(field(d, 66, 5), QStringLiteral("2") + col("PORCENTAGEM_MULTA_CHAR"));
        // The dataset already numbers its rows as file lines, with the header counted; the trailer
        // has no row and must come out as 1 + 3 + 1 = 5.
        EXPECT_EQ(field(d, 395, 6), col("SEQUENCIAL_LINHA"));
    }
    EXPECT_EQ(field(l[4], 395, 6), QStringLiteral("000005"));
}

// A title value too large for the 13 digits of the dataset comes as the
// database's overflow mark; the writer stops naming that title and leaves no file.
TEST_F(BradescoOnDemoDatabase, AmountTooLargeStopsNamingTheTitle)
{
    // In cents, 123456789012.34 is 12345678901234, which has 14 digits, one more than the field
    // holds.
    ASSERT_NO_FATAL_FAILURE(prepara(2, QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET VALOR = 123456789012.34"
                                                      " WHERE SEQUENCIAL_TITULO_RECEBER = 100001")));
    // The answer has to be queued before the run, because the box comes up while the writer is
    // still working.
    dialogs->answerMessage(1);
    EXPECT_THROW(gera(), kel::ui::SilentAbort);
    ASSERT_EQ(dialogs->shown.size(), 1);
    const QString msg = dialogs->shown[0].text;
    EXPECT_TRUE(msg.contains(QStringLiteral("campo 127 a 139"))) << msg.toStdString();
    // The title is named by its 25-character number, which ends in 100001, the title changed
    // above.
    EXPECT_TRUE(msg.contains(QStringLiteral("título 0000000010000000000100001"))) << msg.toStdString();
    // Hidden files are listed as well, so a temporary file left by the stopped run would also fail
    // the test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

// The generation opens the generic dataset with the columns the writer reads
// only: the file is the same as from the dataset with every column.
TEST_F(BradescoOnDemoDatabase, DatasetWithTheWritersColumnsOnlyGivesTheSameFile)
{
    // Discount, fine and discount date get values so that a column left out of a writer's list can
    // change the bytes of the file instead of passing as one more empty field.
    ASSERT_NO_FATAL_FAILURE(prepara(4, QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET DESCONTO = 5, MULTA = 12.5,"
                                                      " DATA_DESCONTO = SYSDATE WHERE SEQUENCIAL_TITULO_RECEBER = 100001")));
    // an abatement of title 100002 in the same remittance, and a client CEP with punctuation
    db->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_REMESSA,"
                               " CODIGO_INSTRUCAO_COBRANCA, SEQUENCIAL_TITULO_RECEBER, DATA, COMPLEMENTO, SITUACAO_APROVACAO)"
                               " VALUES (300000, 900, 4, 100002, SYSDATE, '1,25', 'A')"));
    db->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CLIENTE SET CEP_COBRANCA = '01.042-001' WHERE CODIGO_CLIENTE = 101"));
    using Entrada = void (*)(TF_ArquivoRemessaDetalhe*&);
    const Entrada entradas[] = {U_GeraRemessaCobrancaBradesco::GeraRemessaCobranca,
                                U_GeraRemessaCobrancaBradescoSacador::GeraRemessaCobranca,
                                U_GeraRemessaCobrancaAthena::GeraRemessaCobranca,
                                U_GeraRemessaCobrancaBradescoSacadorRegistro7::GeraRemessaCobranca,
                                U_GeraRemessaCobrancaFinaxis::GeraRemessaCobranca,
                                U_GeraRemessaCobrancaQIQuata::GeraRemessaCobranca,
                                U_GeraRemessaCobrancaUY3::GeraRemessaCobranca,
                                U_GeraRemessaCobrancaSulInvest::GeraRemessaCobranca,
                                U_GeraRemessaCobrancaBradescoFactoring::GeraRemessaCobranca,
                                U_GeraRemessaCobrancaSifraBradesco::GeraRemessaCobranca,
                                U_GeraRemessaCobrancaOuribank::GeraRemessaCobranca,
                                U_GeraRemessaCobrancaBocomBBM::GeraRemessaCobranca,
                                U_GeraRemessaCobrancaValeCred::GeraRemessaCobranca,
                                U_GeraRemessaCobrancaSifraOpiniao::GeraRemessaCobranca};
    // Each writer runs twice on the same data: first with every column to get the reference, then
    // with only the columns it says it reads.
    for (const Entrada entrada : entradas) {
        TF_ArquivoRemessaDetalhe* janela = form.get();
        AbreRemessaCNAB400(*form, 237, 900);
        // Four registrations and the abatement row make 5. The window's dataset was opened before
        // the abatement was inserted, so it has to be reopened to see it.
        ASSERT_EQ(form->qryRemessaCNAB400.RecordCount(), 5);
        ASSERT_EQ(form->qryRemessaCNAB400.FieldCount(), ColunasRemessaCNAB400().size());
        entrada(janela);
        // The reference must be read now, because the second run writes to the same file name.
        const QByteArray todas = arquivo(form->nome_arquivo);

        // The list is asked for per entry point, so each writer is tested against its own columns
        // and not against a common set.
        const QStringList colunas = kel::remessa::colunasLidasPor(*form, entrada);
        AbreRemessaCNAB400(*form, 237, 900, colunas);
        // Shows that the second dataset really is the reduced one; without this the two runs could
        // be equal because nothing had changed.
        EXPECT_EQ(form->qryRemessaCNAB400.FieldCount(), colunas.size());
        entrada(janela);
        EXPECT_EQ(arquivo(form->nome_arquivo), todas);
        // 1 header + 5 rows + 1 trailer = 7 line ends, which also rules out two empty reads
        // comparing equal. The writers that know record 7 give 7 as well here, where no ENTIDADE
        // row is added.
        EXPECT_EQ(todas.count("\r\n"), 7);
    }
}

// The writers with record 7 on the real datasets: the drawer-guarantor's
// address comes from Q_BradescoRegistro7 by the first row's document (the
// company's own here), after every detail, also from a generic dataset opened
// with the writer's columns only.
TEST_F(BradescoOnDemoDatabase, Record7CarriesTheDrawerGuarantorsAddress)
{
    ASSERT_NO_FATAL_FAILURE(prepara(3));
    // Street, number and district are stored apart and the CEP has a hyphen, so the test sees them
    // joined with commas and the CEP reduced to 01310100.
    db->ExecSQL(QStringLiteral("INSERT INTO TORVA_VEN.ENTIDADE (CODIGO_ENTIDADE, RAZAO_SOCIAL, CPF_CNPJ, ENDERECO, NUMERO,"
                               " BAIRRO, CEP) VALUES (900, 'Kelmoran', '12345678000195', 'Avenida Paulista', '900',"
                               " 'Bela Vista', '01310-100')"));
    using Entrada = void (*)(TF_ArquivoRemessaDetalhe*&);
    for (const Entrada entrada : {U_GeraRemessaCobrancaBradescoSacadorRegistro7::GeraRemessaCobranca,
                                  U_GeraRemessaCobrancaBocomBBM::GeraRemessaCobranca}) {
        AbreRemessaCNAB400(*form, 237, 900, kel::remessa::colunasLidasPor(*form, entrada));
        TF_ArquivoRemessaDetalhe* janela = form.get();
        entrada(janela);
        const QStringList l = testsupport::readLines(form->nome_arquivo);
        // 1 header + 3 pairs of detail and record 7 + 1 trailer = 8 lines, which puts the records
        // 7 at indexes 2, 4 and 6.
        ASSERT_EQ(l.size(), 8);
        for (int i : {2, 4, 6}) {
            EXPECT_EQ(field(l[i], 1, 1), "7");
            // The address block is 45 + 8 + 20 + 2 = 75 columns, so a part that is too short or
            // too long would move the ones after it.
            EXPECT_EQ(field(l[i], 2, 75), QStringLiteral("Avenida Paulista, 900, Bela Vista").leftJustified(45) +
                                              "01310100" + QStringLiteral("São Paulo").leftJustified(20) + "SP");
            EXPECT_EQ(field(l[i], 367, 16), "009" "01234" "0012345" "6");
            // The nosso número must be that of the detail just before, which ties each record 7 to
            // its own title.
            EXPECT_EQ(field(l[i], 383, 12), field(l[i - 1], 71, 12));
            EXPECT_EQ(field(l[i], 395, 6), QString::number(i + 1).rightJustified(6, u'0'));
        }
        EXPECT_EQ(field(l[7], 395, 6), "000008");
    }
}
