#pragma once
// Driving the remittance windows: the list shown modally through the
// scripted dialog service, the detail window, the add-instructions and the
// file-name dialogs, each answered by a driver that works the window.
#include "WorkbenchFixture.h"
#include "workbench/remessa/TF_ArquivoRemessa.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalheAdiciona.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalheArquivo.h"
#include <functional>

namespace workbenchtest {

class RemessaWindowsTest : public WorkbenchTest {
protected:
    // Gives the account a remittance directory of its own (a fresh one under
    // the test's directory) and returns it.
    QString contaComDiretorio(int conta);
    // Creates the list window and shows it modally (ExibeJanela); work runs
    // while it is shown.
    void listaModal(const std::function<void(TF_ArquivoRemessa&)>& work);
    // Types the account number and leaves the edit.
    void escolheConta(TF_ArquivoRemessa& lista, const QString& numero);
    // Queues the answer of the detail window's modal show.
    void detalheModal(const std::function<void(TF_ArquivoRemessaDetalhe&)>& work);
    // Queues the add-instructions dialog: the criterion chosen, then OK
    // (setup runs before OK, when given).
    void adicionaModal(int criterio, TF_ArquivoRemessaDetalhe* detalhe,
                       const std::function<void(TF_ArquivoRemessaDetalheAdiciona&)>& setup = {});
    void nomeArquivoModal(const std::function<void(TF_ArquivoRemessaDetalheArquivo&)>& work);
    // Opens the existing remittance `chave` of the Bradesco account (12345)
    // in the detail window; work runs while it is shown.
    void abre(int chave, const std::function<void(TF_ArquivoRemessa&, TF_ArquivoRemessaDetalhe&)>& work);
    // Ticks the "Excluir" box of an instruction's row of the detail window.
    static void marca(TF_ArquivoRemessaDetalhe& d, int instrucao);
    // A new remittance with the pending instructions of the account by
    // criterion 1, posted; leaves the list open for work (inside its show).
    void novaRemessa(TF_ArquivoRemessa& lista, const std::function<void(TF_ArquivoRemessaDetalhe&)>& work);
};

} // namespace workbenchtest
