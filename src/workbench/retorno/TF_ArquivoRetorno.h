#pragma once
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSetProvider.h"
#include "platform/db/Query.h"
#include "ui/base/TCF_EntryGrid7.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;
class TNumEdit;
class TztDataControl;
class TztPesquisa;
class TF_ArquivoRetornoDetalhe;

// The return list window: the returns of a company and a bank in a period,
// with their status and counters from the import logs; new returns, the
// detail window of the current return, ignoring or deleting returns, the
// company's import directory and the warning about returns still waiting for
// processing. The detail window works on the current row of Main_CDS through
// the global F_ArquivoRetorno.
class TF_ArquivoRetorno : public TCF_EntryGrid7 {
    Q_OBJECT
public:
    // The global F_ArquivoRetorno refers to the window from the start of its
    // construction until its destruction.
    explicit TF_ArquivoRetorno(QWidget* owner = nullptr, kel::db::Connection* connection = nullptr);
    ~TF_ArquivoRetorno() override;

    // --- Data ------------------------------------------------------------------
    kel::db::Query* Q_Empresa;
    kel::data::DataSetProvider* DSP_Empresa;
    kel::data::ClientDataSet* qryEmpresa;   // the companies; its current row is the selected company
    QString DiretorioRetorno;

    // --- Controls --------------------------------------------------------------
    QComboBox* comboEmpresas;
    TNumEdit* nedtCodBanco;
    TztPesquisa* ztPesquisa1;
    QLabel* lblBanco;
    QDateEdit* cxDataInicial;
    QDateEdit* cxDataFinal;
    QGroupBox* grpAtencao;
    QPushButton* btnVerAtencao;
    QTableView* grdRetornoPrincipal;
    QToolButton* btnExportaExcel;
    TztDataControl* Main_ztDataControl;

    // The selected company (0: "< Todas >").
    double EmpresaSelecionada() const;
    bool SelecionaEmpresa(double codigo);
    TF_ArquivoRetornoDetalhe* FormDetalhe() const;

    // --- Members -----------------------------------------------------------------
    QString PegarDiretorioRetorno(double Empresa);
    void SetarDiretorioRetorno(const QString& Diretorio, double Empresa);
    void SetarParametroMainQuery();
    bool ValidacaoRetornoExcluir();
    bool VisualizaAtencao();
    void ExibeAtencao(bool Value);

    // --- Handlers ------------------------------------------------------------------
    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void B_LocalizaClick(QObject* Sender) override;
    void B_NovoClick(QObject* Sender) override;
    void btnIgnoradoClick(QObject* Sender) override;
    void Main_CDSAfterOpen(kel::data::ClientDataSet& DataSet) override;
    virtual void Main_CDSBeforeInsert(kel::data::ClientDataSet& DataSet);
    virtual void Main_CDSAfterInsert(kel::data::ClientDataSet& DataSet);
    virtual void Main_CDSBeforePost(kel::data::ClientDataSet& DataSet);
    virtual void Main_CDSBeforeDelete(kel::data::ClientDataSet& DataSet);
    virtual void comboEmpresasExit();
    virtual void nedtCodBancoExit();
    virtual void btnVerAtencaoClick();
    virtual void btnExportaExcelClick();

private:
    void carregaEmpresas();
};

extern TF_ArquivoRetorno* F_ArquivoRetorno;

// The returns of the selected company still waiting for processing.
class TF_ArquivoRetornoAtencao : public TCF_EntryGrid7 {
    Q_OBJECT
public:
    explicit TF_ArquivoRetornoAtencao(QWidget* owner = nullptr, kel::db::Connection* connection = nullptr);

    QTableView* grdAtencao;
    QLabel* lblTotal;   // the footer count of the rows

    void FormShow(QObject* Sender) override;
    virtual void Main_QRYBeforeOpen();
    // Lists the row's bank and day on the return list and closes.
    virtual void grdAtencaoTVDblClick();
};
