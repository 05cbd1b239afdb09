#include "workbench/ListaEmpresas.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/GravadoSemTela.h"
#include "ui/base/TCF_EntryGrid7.h"
#include "ui/controls/TztDataControl.h"
#include <QComboBox>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>

namespace kel::workbench {

void CarregaEmpresas(kel::data::ClientDataSet& empresas, QComboBox& combo)
{
    empresas.Close();
    empresas.Open();
    const QSignalBlocker bloqueio(&combo);
    combo.clear();
    for (empresas.First(); !empresas.Eof(); empresas.Next())
        combo.addItem(empresas.FieldByName(QStringLiteral("RAZAO_SOCIAL")).AsString(),
                      empresas.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsFloat());
    empresas.First();
}

double EmpresaSelecionada(kel::data::ClientDataSet& empresas)
{
    if (!empresas.Active() || empresas.IsEmpty())
        return 0;
    return empresas.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsFloat();
}

bool SelecionaEmpresa(kel::data::ClientDataSet& empresas, QComboBox& combo, double codigo)
{
    if (!empresas.Active() || !empresas.Locate(QStringLiteral("CODIGO_EMPRESA"), codigo))
        return false;
    const QSignalBlocker bloqueio(&combo);
    combo.setCurrentIndex(combo.findData(codigo));
    return true;
}

void MarcaChaveECalculadas(kel::data::ClientDataSet& lista, const QString& chave, const QStringList& calculadas)
{
    kel::data::SetFlagKey(lista, {chave});
    QStringList presentes;
    for (const QString& c : calculadas)
        if (lista.FindField(c))
            presentes << c;
    kel::data::SetFlagField(lista, presentes, 0);
}

TztDataControl* CriaControleDados(TCF_EntryGrid7& janela, QTableView* grade, std::function<void()> aoNovo)
{
    auto* controle = new TztDataControl(&janela, janela.connection());
    controle->setObjectName(QStringLiteral("Main_ztDataControl"));
    controle->setMainTable(janela.Main_CDS);
    controle->setButtonInsert(janela.B_Novo, std::move(aoNovo));
    controle->setButtonEdit(janela.B_Altera);
    controle->setButtonDelete(janela.B_Exclui);
    QObject::connect(grade, &QTableView::doubleClicked, &janela, [&janela] {
        if (janela.B_Altera->isEnabled())
            janela.B_Altera->click();
    });
    // The list's computed columns (type, counts, status) are worked out by
    // its query: a row inserted through the detail window, or one whose
    // lines it changed, shows them once the list is read again.
    // What the detail window committed is kept whatever this reading meets:
    // a failure is told as the list not brought up to date, and the list is
    // opened again, or closed when it cannot be.
    kel::data::ClientDataSet* lista = janela.Main_CDS;
    controle->AfterFormDetail = [lista, &janela] {
        if (!lista->Active() || lista->IsEmpty() || lista->State() != kel::data::DataSetState::Browse
            || lista->ChangeCount() != 0)
            return;
        try {
            lista->Refresh();
        } catch (...) {
            const std::exception_ptr falha = std::current_exception();
            bool reaberta = true;
            try {
                lista->Close();
                lista->Open();
            } catch (...) {
                reaberta = false;
            }
            kel::ui::avisaGravadoSemTela(QStringLiteral("O que a janela de detalhe gravou está no banco de dados"), falha,
                                         !reaberta);
            if (!reaberta)
                janela.close();
        }
    };
    return controle;
}

} // namespace kel::workbench
