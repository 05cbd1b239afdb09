/*
 * Works the remittance windows from inside their modal runs. Each helper queues an answer with the
 * dialog service first and only then triggers the action that opens the window, because the click
 * or show does not return until the window closes. Answers nest: abre shows the list, and the
 * list's answer queues the detail window's answer before it clicks Edit.
 */
#include "RemessaWindows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "workbench/ExibeJanela.h"
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

namespace workbenchtest {

QString RemessaWindowsTest::contaComDiretorio(int conta)
{
    const QString saida = dir.filePath(QStringLiteral("remessas_%1").arg(conta));
    QDir().mkpath(saida);
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET DIRETORIO_REMESSA_CONTA = :1"
                                " WHERE SEQUENCIAL_CONTA_CORRENTE = :2"),
                 {saida, conta});
    return saida;
}

void RemessaWindowsTest::listaModal(const std::function<void(TF_ArquivoRemessa&)>& work)
{
    // The cast is unchecked, so answers must be queued in the order the windows open; the list has
    // to be the next modal window shown.
    dialogs->answerModal([work](QDialog& d) {
        work(static_cast<TF_ArquivoRemessa&>(d));
        return int(QDialog::Rejected);
    });
    new TF_ArquivoRemessa();
    kel::workbench::ExibeJanela(F_ArquivoRemessa, true);
}

void RemessaWindowsTest::escolheConta(TF_ArquivoRemessa& lista, const QString& numero)
{
    lista.EDT_ContaCorrente->setText(numero);
    // Setting the text does not move the focus, so the exit handler is called directly to make the
    // list take up the account.
    lista.EDT_ContaCorrenteExit();
}

void RemessaWindowsTest::detalheModal(const std::function<void(TF_ArquivoRemessaDetalhe&)>& work)
{
    dialogs->answerModal([work](QDialog& d) {
        work(static_cast<TF_ArquivoRemessaDetalhe&>(d));
        return int(QDialog::Rejected);
    });
}

void RemessaWindowsTest::adicionaModal(int criterio, TF_ArquivoRemessaDetalhe* detalhe,
                                       const std::function<void(TF_ArquivoRemessaDetalheAdiciona&)>& setup)
{
    dialogs->answerModal([criterio, detalhe, setup](QDialog& d) {
        auto& a = static_cast<TF_ArquivoRemessaDetalheAdiciona&>(d);
        EXPECT_EQ(a.Detalhe.data(), detalhe);
        QRadioButton* botoes[] = {a.cxRadioButton1, a.cxRadioButton2, a.cxRadioButton3, a.cxRadioButton4, a.cxRadioButton5};
        // criterio counts from 1 and must lie between 1 and 5: criterion 1 clicks botoes[0], which
        // is cxRadioButton1.
        botoes[criterio - 1]->click();
        if (setup)
            setup(a);
        a.B_OK->click();
        // Returns the result the dialog itself set on OK, where the list and detail answers return
        // a fixed Rejected.
        return a.result();
    });
}

void RemessaWindowsTest::nomeArquivoModal(const std::function<void(TF_ArquivoRemessaDetalheArquivo&)>& work)
{
    dialogs->answerModal([work](QDialog& d) {
        auto& a = static_cast<TF_ArquivoRemessaDetalheArquivo&>(d);
        work(a);
        return a.result();
    });
}

void RemessaWindowsTest::abre(int chave, const std::function<void(TF_ArquivoRemessa&, TF_ArquivoRemessaDetalhe&)>& work)
{
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("12345"));
        // A failed assertion leaves only this lambda: the detail window is not opened, the list
        // still closes, and the test that called abre goes on.
        ASSERT_TRUE(lista.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_REMESSA"), chave));
        detalheModal([&](TF_ArquivoRemessaDetalhe& d) { work(lista, d); });
        lista.B_Altera->click();
    });
}

void RemessaWindowsTest::marca(TF_ArquivoRemessaDetalhe& d, int instrucao)
{
    ASSERT_TRUE(d.CDS_InstrucaoTitulo->Locate(QStringLiteral("SEQUENCIAL_INSTRUCAO_RECEBER"), instrucao));
    d.CDS_InstrucaoTitulo->Edit();
    d.CDS_InstrucaoTitulo->FieldByName(QStringLiteral("SELECIONA")).setAsInteger(1);
    d.CDS_InstrucaoTitulo->Post();
}

void RemessaWindowsTest::novaRemessa(TF_ArquivoRemessa& lista, const std::function<void(TF_ArquivoRemessaDetalhe&)>& work)
{
    detalheModal([this, work](TF_ArquivoRemessaDetalhe& detalhe) {
        // Queued before the click on b_Adiciona; the address passed is the one adicionaModal
        // compares with the dialog's Detalhe.
        adicionaModal(1, &detalhe);
        detalhe.b_Adiciona->click();
        work(detalhe);
    });
    lista.B_Novo->click();
}

} // namespace workbenchtest
