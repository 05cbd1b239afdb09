#pragma once
#include "ui/base/TCF_DetailGrid7.h"
#include "ui/controls/TRadioGroup.h"
#include "workbench/retorno/ContratoRetorno.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;
class QWidget;
class TztPesquisa;

// The return detail window "Importação do Arquivo Retorno": one return of the
// list's current row with its account and layout, its lines (or, for an
// account served by the boleto web service, that service's panel), the
// errors of the last run and the buttons of the import and the processing.
// It is also what every return reader receives (ContratoRetorno): the window
// mirrors the reader's progress on its bar and answers the layout item with
// rgLayout.
//
// The list window creates it once and shows it for each return; every
// showing starts its own state afresh (file, account, counters, datasets).
class TF_ArquivoRetornoDetalhe : public TCF_DetailGrid7, public kel::retorno::ContratoRetorno {
    Q_OBJECT
public:
    explicit TF_ArquivoRetornoDetalhe(QWidget* owner = nullptr, kel::db::Connection* connection = nullptr);
    ~TF_ArquivoRetornoDetalhe() override;

    // --- Controls --------------------------------------------------------------
    QToolButton* B_ImportarArquivo;     // "&Importar Arquivo"
    QToolButton* B_ProcessarRetorno;    // "&Processar Retorno"
    QWidget* pnlTopo;
    QLabel* lblData;
    QLabel* lblBanco;
    QLabel* lblArquivo;
    QLabel* Label4;                     // "Conta Corrente"
    QLineEdit* DBEContaCorrente;
    TztPesquisa* ztPesquisa1;
    QLabel* Label6;                     // the account's name
    TRadioGroup* rgLayout;
    QWidget* PNL_Grids;
    QStackedWidget* paineis;
    QWidget* pnlTitulos;
    QWidget* PNL_RetornoPlugBoleto;
    QLabel* LBL_SituacaoPB;
    QTableView* grdTitulos;
    QWidget* pnlMenuBotoes;
    QPushButton* B_Corrige;
    QPushButton* btnDetalhes;
    QPushButton* btnExcluir;
    QPushButton* btnSelecionarTodos;
    QPushButton* btnDesmarcarTodos;
    QPushButton* btnInverterSelecao;
    QPushButton* btnExportar;
    QProgressBar* barraProgressao;      // the bar of ProgressaoImportacao
    QTableView* grdErros;               // "Erros do Retorno"

    kel::db::Query qryBanco;
    kel::db::Query qryContaCorrente;

    // The key of the account resolved from the entered number.
    double SequencialContaCorrente() const { return FSequencialContaCorrente; }
    void SetSequencialContaCorrente(double valor) { FSequencialContaCorrente = valor; }
    bool processou = false;
    int utiliza_cobrebemx = 0;

    int rgLayoutItemIndex() const override;

    // --- Members ------------------------------------------------------------------
    QString TipoRemessaConta();
    QString ConfiguraPainelTipoRemessa(double conta);
    void ExibeBotoesSelecao(bool exibe);
    double BuscaContaPorNumero(int empresa, int banco, double numeroConta);
    // Whether the web-service panel is the one in front.
    bool PainelServicoNaFrente() const;

    // --- Handlers -------------------------------------------------------------------
    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormClose(QObject* Sender, TCloseAction& Action) override;
    virtual void DBEContaCorrenteExit();
    virtual void ztPesquisa1Param();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The return list's current row (F_ArquivoRetorno.Main_CDS).
    kel::data::ClientDataSet* lista() const;
    double empresaSelecionada() const;
    void mostraLinhaLista();
    double FSequencialContaCorrente = 0;
};
