// The remittance road through the real windows, on a fresh demo database,
// with the operator's answers scripted: company 1, the Bradesco account,
// New, instructions added by criterion 1, the file generated.
#include "RemessaWindows.h"
#include "core/GlobalLibrary.h"
#include "hostdb/HostDb.h"
#include "platform/data/ClientDataSet.h"
#include "ui/controls/TztDBEdit.h"
#include "workbench/ExibeJanela.h"
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QToolButton>

using namespace workbenchtest;

namespace {

// Walks one remittance from the New button to the file on disk, through four windows that open
// inside one another: list, detail, add dialog and file name dialog. Each inner window's work is
// queued as a callback before the click that opens it, so the code reads from the outside in while
// the windows run nested. Values needed after the windows close are carried out in local
// variables, and the end of the test compares them with the file and with the stored rows.
class MainRoad : public RemessaWindowsTest {};

TEST_F(MainRoad, NewRemittanceAddedAndGeneratedThroughTheWindows)
{
    // Gives account 10 an output folder, whose path is the base of the expected file name.
    const QString saida = contaComDiretorio(10);
    const QDate hoje = QDate::currentDate();
    // Day and month plus 001, as this is the first remittance of the day: 5 October gives 0510001
    // and the file CB0510001.REM.
    const QString identificador = hoje.toString(QStringLiteral("ddMM")) + QStringLiteral("001");
    const QString esperado = QDir(saida).filePath(QStringLiteral("CB") + identificador + QStringLiteral(".REM"));
    // Filled inside the file name dialog and compared after the windows have closed.
    QString mostradoNoDialogo;

    listaModal([&](TF_ArquivoRemessa& lista) {
        EXPECT_EQ(lista.EmpresaSelecionada(), 1);
        escolheConta(lista, QStringLiteral("12345"));
        EXPECT_EQ(lista.Sequencial_CT_Corrente(), 10);
        EXPECT_EQ(lista.Codigo_Banco(), 237);
        EXPECT_TRUE(lista.B_Novo->isEnabled());
        testsupport::saveScreenshot(lista, QStringLiteral("remessa_lista"));

        // Only queued here; it runs when B_Novo is clicked at the end of this block.
        detalheModal([&](TF_ArquivoRemessaDetalhe& detalhe) {
            kel::data::ClientDataSet& linha = *lista.Main_CDS;
            // The row is still being inserted while the detail is open, so number and bank can be
            // read before anything is stored.
            EXPECT_EQ(linha.State(), kel::data::DataSetState::Insert);
            EXPECT_EQ(linha.FieldByName(QStringLiteral("NUMERO_REMESSA")).AsInteger(), 1);
            EXPECT_EQ(linha.FieldByName(QStringLiteral("CODIGO_BANCO")).AsInteger(), 237);
            EXPECT_EQ(detalhe.rgLayout->ItemIndex(), cnab400);
            EXPECT_EQ(detalhe.windowTitle(), QStringLiteral("Arquivo de Remessa Detalhe"));

            // Criterion 1 is chosen in the add dialog, which opens on the click below.
            adicionaModal(1, &detalhe, [](TF_ArquivoRemessaDetalheAdiciona& a) {
                testsupport::saveScreenshot(a, QStringLiteral("remessa_adicionar_instrucoes"));
            });
            detalhe.b_Adiciona->click();
            // Checked after the add dialog has closed, when the row has its identifier and
            // account.
            EXPECT_EQ(linha.FieldByName(QStringLiteral("IDENTIFICADOR_REMESSA")).AsString(), identificador);
            EXPECT_EQ(linha.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).AsInteger(), 10);
            // One pending title is found for this account, so one record is expected in the file
            // too.
            ASSERT_EQ(detalhe.CDS_InstrucaoTitulo->RecordCount(), 1);
            EXPECT_EQ(detalhe.CDS_InstrucaoTitulo->FieldByName(QStringLiteral("NUMERO_TITULO")).AsString(),
                      QStringLiteral("NF1000-1"));
            EXPECT_TRUE(detalhe.b_Enviar->isEnabled());
            testsupport::saveScreenshot(detalhe, QStringLiteral("remessa_detalhe"));

            nomeArquivoModal([&](TF_ArquivoRemessaDetalheArquivo& d) {
                mostradoNoDialogo = d.edtArquivo->text();
                EXPECT_EQ(d.lblDiretorio->text(), saida);
                testsupport::saveScreenshot(d, QStringLiteral("remessa_nome_arquivo"));
                // Accepts the proposed name unchanged, which is why the file must be found at
                // esperado.
                d.B_OK->click();
            });
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Processo de Geração do Arquivo concluído!"));
            detalhe.b_Enviar->click();
        });
        lista.B_Novo->click();
    });

    EXPECT_EQ(mostradoNoDialogo, QStringLiteral("CB") + identificador + QStringLiteral(".REM"));
    const QStringList linhas = testsupport::readLines(esperado);
    // One record for the title between an opening and a closing one. The test stops here
    // otherwise, as the loop indexes three lines.
    ASSERT_EQ(linhas.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(linhas[i].size(), 400);
        // Columns 395 to 400 hold the record's own number with leading zeros: 000001, 000002,
        // 000003.
        EXPECT_EQ(testsupport::field(linhas[i], 395, 6), QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')));
    }
    // Three line ends for three records, so the last one is terminated as well.
    EXPECT_EQ(testsupport::readFile(esperado).count("\r\n"), 3);
    EXPECT_EQ(testsupport::field(linhas[1], 1, 1), QStringLiteral("1"));
    EXPECT_EQ(testsupport::field(linhas[1], 127, 13), QStringLiteral("0000000015000"));

    // The stored name is the full path, not just the file name shown in the dialog.
    EXPECT_EQ(valor("SELECT NOME_ARQUIVO FROM TORVA_FIN.REMESSA").toString(), esperado);
    EXPECT_EQ(valor("SELECT USUARIO FROM TORVA_FIN.REMESSA").toString(), QStringLiteral("KELMORAN"));
    EXPECT_EQ(valor("SELECT TO_CHAR(DATA_ENVIO, 'DD/MM/YYYY') FROM TORVA_FIN.REMESSA").toString(),
              hoje.toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(valor("SELECT TIPO_REMESSA FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toString(),
              QStringLiteral("QK"));
    EXPECT_EQ(valor("SELECT BANCO_PADRAO FROM TORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = 1").toInt(), 237);
    // The titles were typed inside the replication-mode calls, switched off again.
    EXPECT_FALSE(db().sessionValue(QString::fromLatin1(hostdb::kSessionReplication)).toBool());
    // The global pointer to the list window must be null again once the window has closed.
    EXPECT_EQ(F_ArquivoRemessa, nullptr);
}

} // namespace
