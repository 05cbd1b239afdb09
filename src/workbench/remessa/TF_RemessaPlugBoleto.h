#pragma once
#include "ui/base/TCF_Global_Form7.h"
#include "ui/base/TCF_Single_Form7.h"
#include <QHash>
#include <QPair>
#include <QVariant>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class QCheckBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;
class TztPesquisa;

namespace kel::db {
class Query;
}
namespace kel::data {
class ClientDataSet;
class DataSetProvider;
class DataSource;
} // namespace kel::data

// The service-remittance wizard of accounts of type "PM" and "PA": for every
// instruction code the boleto service handles it creates one remittance
// through the remittance list window (so its numbering and checks apply) and
// links to it the pending instructions of that code that the chosen option
// selects; remittances left empty are deleted at once. The operator adds,
// removes, selects and goes on to the result page, or cancels, which
// discards everything the run made. The run's remittance ids stand under
// IN-list key 99 and their numbers under key 77 while it lasts.
class TF_RemessaPlugBoleto : public TCF_Global_Form7 {
    Q_OBJECT
public:
    explicit TF_RemessaPlugBoleto(QWidget* owner = nullptr, kel::db::Connection* connection = nullptr);
    ~TF_RemessaPlugBoleto() override;

    bool ConcluiuWizard() const { return FConcluiuWizard; }
    void setConcluiuWizard(bool v) { FConcluiuWizard = v; }
    // Ids of the remittances the latest Adiciona created (deleted ones included).
    QStringList ListaRemessas() const { return FListaRemessas; }
    QString IDRemessas;

    // Options.
    enum Opcao { Nenhuma = 0, Todas, Bordero, GeradasEm, TituloAvulso, PastaFechada };
    // The statement that links the instructions of one option to a remittance.
    static QString SqlOpcao(Opcao opcao, bool especie);
    // The account check of the single-title option: one row when the title
    // and the remittance's instructions hold more than one account.
    static QString SqlRB3();

    // --- Data -----------------------------------------------------------------
    kel::db::Query* Q_InstrucaoTitulo;
    kel::data::DataSetProvider* DSP_InstrucaoTitulo;
    kel::data::ClientDataSet* CDS_InstrucaoTitulo;
    kel::data::DataSource* DS_Conteudo;

    // --- Controls -------------------------------------------------------------
    QToolButton* B_Sair;
    QLabel* LBL_DataRemessa;
    QDateTimeEdit* CXD_DataRemessa;
    QLabel* LBL_ContaCorrente;
    QLabel* LBL_Conta;
    QGroupBox* GBX_Filtros;
    QRadioButton* RB_Todas;
    QRadioButton* RB_GeradasEm;
    QDateTimeEdit* CXD_DataInicial;
    QDateTimeEdit* CXD_DataFinal;
    QRadioButton* RB_TituloAvuslo;
    QLineEdit* EDT_Avulso;
    TztPesquisa* ztP_Avulsos;
    QRadioButton* RB_Bordero;
    QLineEdit* EDT_Bordero;
    TztPesquisa* ztP_Bordero;
    QCheckBox* CHK_Especie;
    QLineEdit* EDT_Especie;
    TztPesquisa* ztP_Especie;
    QRadioButton* RB_PastaFechada;
    QLabel* LBL_Aviso;
    QPushButton* B_Adiciona;
    QPushButton* B_Remove;
    QTableView* CXG_Titulos;
    QLabel* LBL_Rodape;   // count of titles and sum of their values
    QPushButton* B_SelecionarTodos;
    QPushButton* B_DesmarcarTodos;
    QPushButton* B_InverterSelecao;
    QPushButton* B_Proximo;

    // --- Handlers and methods --------------------------------------------------
    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormClose(QObject* Sender, TCloseAction& Action) override;
    void RB_TodasClick();
    void RB_GeradasEmClick();
    void RB_TituloAvusloClick();
    void RB_BorderoClick();
    void RB_PastaFechadaClick();
    void CHK_EspecieClick();
    void B_AdicionaClick();
    void B_RemoveClick();
    void B_SelecionarTodosClick() { TrocaSelecao(0, 1); }
    void B_DesmarcarTodosClick() { TrocaSelecao(1, 0); }
    void B_InverterSelecaoClick() { InverteSelecao(); }
    void B_ProximoClick();
    void B_SairClick();

    void AdicionaInstrucoes();
    bool ValidaOpcoes();
    // The refusal of the removal for the first of the instructions gathered
    // under the removal's key (in the grid's order) that a sent remittance
    // holds; empty when none is. Read inside the removal's transaction.
    QString VerificaInstrucaoEnviada(const QList<qint64>& instrucoes);
    void TrocaSelecao(int de, int para);
    void InverteSelecao();
    void ExcluiRemessa(double remessa);
    bool RemessaPossuiInstrucoes(double remessa);
    void DescartaRemessas();
    // Ends the run: unless Concluir kept it, what Cancela undoes is undone
    // (the run's remittances and their links discarded, the borderôs given
    // back) and the run's keys are cleared. Runs once, however the wizard
    // is left: Cancela, Esc, the title bar's close button, or its modal run
    // ending some other way.
    void EncerraExecucao();

protected:
    // Esc cancels the run, as Cancela does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    Opcao opcao() const;
    void reabreGrade();
    void atualizaRodape();
    void limpaChavesDaExecucao();
    void restauraBorderos();
    void liga(QWidget* w, bool on);
    // Enables the filters of the chosen option: the date range (today when
    // on, blank when off), the single title, the borderô; the species check
    // follows.
    void mostraFiltros(bool datas, bool avulso, bool bordero);
    // Rewrites the "Excluir" mark of every row for which novaMarca gives a
    // new one (rows it leaves out are not touched).
    void remarcaSelecao(const std::function<std::optional<int>(int)>& novaMarca);
    // Ticks or clears the "Excluir" mark of the grid's current row.
    void trocaMarcaAtual();

    bool FConcluiuWizard = false;
    bool m_chavesLimpas = false;
    bool m_execucaoEncerrada = false;
    QStringList FListaRemessas;
    // The borderô each instruction that the Borderô option linked held
    // before and the one the run wrote, so that discarding the run gives the
    // first back.
    QHash<qint64, QPair<QVariant, QVariant>> m_borderoAnterior;
};

// The wizard's result page: the remittances the run created, with their
// instruction kind, title count and total; Voltar goes back to the first
// page, Concluir ends the run keeping them.
class TF_RemessaPlugBoleto_Detalhe : public TCF_Global_Form7 {
    Q_OBJECT
public:
    explicit TF_RemessaPlugBoleto_Detalhe(QWidget* owner = nullptr, kel::db::Connection* connection = nullptr);
    ~TF_RemessaPlugBoleto_Detalhe() override;

    QWidget* FormularioAnterior() const { return FFormularioAnterior; }
    void setFormularioAnterior(QWidget* w) { FFormularioAnterior = w; }

    kel::db::Query* Q_Geradas;
    kel::data::DataSetProvider* DSP_Geradas;
    kel::data::ClientDataSet* CDS_Geradas;
    kel::data::DataSource* DS_Geradas;

    QLabel* LBL_DataRemessa;
    QDateTimeEdit* CXD_DataRemessa;
    QLabel* LBL_ContaCorrente;
    QLabel* LBL_Conta;
    QGroupBox* GBX_Remessas;
    QTableView* CXG_Remessas;
    QPushButton* B_Voltar;
    QPushButton* B_Concluir;

    void FormShow(QObject* Sender) override;
    void FormClose(QObject* Sender, TCloseAction& Action) override;
    void Q_GeradasBeforeOpen();
    void B_VoltarClick();
    void B_ConcluirClick();

protected:
    // Esc leaves the page as its title bar's close button does: back to the
    // first page.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QWidget> FFormularioAnterior;
    bool m_voltando = false;
};

// The failure messages the boleto service returned for one remittance.
class TF_RelacaoFalhas : public TCF_Single_Form7 {
    Q_OBJECT
public:
    explicit TF_RelacaoFalhas(QWidget* owner = nullptr, kel::db::Connection* connection = nullptr);
    ~TF_RelacaoFalhas() override;

    kel::db::Query* SDS_RelacaoFalhas;
    kel::data::DataSetProvider* DSP_RelacaoFalhas;
    kel::data::ClientDataSet* CDS_RelacaoFalhas;
    QTableView* cxGrid_RelacaoFalhas;

    // Shows the failures of the remittance ASQRemessa, modally.
    void MostraErros(int ASQRemessa);
    void FormClose(QObject* Sender, TCloseAction& Action) override;
};

extern TF_RemessaPlugBoleto* F_RemessaPlugBoleto;
extern TF_RelacaoFalhas* F_RelacaoFalhas;

// Runs the wizard for the list window (owner: the window that asks), keeping
// the global set around the modal run; the list is read again afterwards.
void ExecutaRemessaPlugBoleto(QWidget* owner);

// The failure list of the list window's current remittance, owned by owner
// for the one call (the remittance detail window's messages label).
void EvMostraErrosRemessa(QWidget* owner);
// Runs handler when the label is clicked.
void AoClicarNoRotulo(QLabel* label, std::function<void()> handler);
