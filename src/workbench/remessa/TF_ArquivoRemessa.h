#pragma once
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSetProvider.h"
#include "platform/data/DataSource.h"
#include "platform/db/Query.h"
#include "ui/base/TCF_EntryGrid7.h"
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;
class TztDataControl;
class TztFiltro;
class TF_ArquivoRemessaDetalhe;

// The remittance list window: the operator picks a company and one current
// account, sees that account's remittances, creates, opens, deletes and
// prints them. The detail window, the add-instructions dialog and the
// generation work on this window's current remittance row through the global
// F_ArquivoRemessa.
class TF_ArquivoRemessa : public TCF_EntryGrid7 {
    Q_OBJECT
public:
    // The global F_ArquivoRemessa refers to the window from the start of its
    // construction until its destruction.
    explicit TF_ArquivoRemessa(QWidget* owner = nullptr, kel::db::Connection* connection = nullptr);
    ~TF_ArquivoRemessa() override;

    // --- State read by the other windows ------------------------------------
    double Sequencial_CT_Corrente() const { return FSequencial_CT_Corrente; }
    double Codigo_Banco() const { return FCodigo_Banco; }
    QString DescricaoContaBanco() const { return FDescricaoContaBanco; }
    double Numero_Remessa = 0;
    bool FContaDuplicada = false;
    bool V_PesquisarConta = false;
    QString FNomeConta;

    // The selected company (CODIGO_EMPRESA of the company list's current row; 0 when none).
    double EmpresaSelecionada() const;
    // Selects a company of the list by its code; false when it is not listed.
    bool SelecionaEmpresa(double codigo);

    // --- Data ----------------------------------------------------------------
    kel::db::Query* Q_Empresa;
    kel::data::DataSetProvider* DSP_Empresa;
    kel::data::ClientDataSet* CDS_Empresa;
    kel::data::DataSource* DTS_Empresa;
    kel::db::Query* Q_Conta;
    kel::db::Query* Q_Relatorio;

    // --- Controls --------------------------------------------------------------
    TztFiltro* ztFiltro1;
    QComboBox* DBKLP_Empresa;
    QLineEdit* EDT_ContaCorrente;
    QToolButton* B_Conta;
    QToolButton* B_XML;   // "&XML": the invoice XMLs of the remittance by e-mail
    QLabel* LBL_NomeBanco;
    QLabel* LBL_DescBanco;
    QLabel* LBL_DescAgencia;
    QTableView* cxGrid1;
    TztDataControl* Main_ztDataControl;

    // --- Operations other windows call -----------------------------------------
    // TIPO_REMESSA of the account whose number stands in the account edit ("" when null).
    QString TipoParametrizacaoBoleto();
    // The id of the active account of the selected company with that number.
    double PesquisaSequencialCC(double ANumeroConta);
    // Deletes today's empty remittances of the list.
    void VerificaEDeletaRemessasZeradas();
    // Posts the list's current row (when editing or inserting) and applies it
    // at once; a new row's number is taken again inside the same transaction
    // as its insert, so two sessions never store the same number.
    void GravaRemessa();
    // The detail window, once the data control has created it.
    TF_ArquivoRemessaDetalhe* FormDetalhe() const;

    // --- Handlers ------------------------------------------------------------------
    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void B_NovoClick(QObject* Sender) override;
    void B_LocalizaClick(QObject* Sender) override;
    void B_PrintClick(QObject* Sender) override;
    void Main_CDSAfterOpen(kel::data::ClientDataSet& DataSet) override;
    virtual void Main_CDSAfterInsert(kel::data::ClientDataSet& DataSet);
    virtual void Main_CDSBeforePost(kel::data::ClientDataSet& DataSet);
    virtual void Main_CDSBeforeDelete(kel::data::ClientDataSet& DataSet);
    virtual void ztFiltro1Param();
    virtual void B_ContaClick();
    virtual void B_XMLClick();
    virtual void EDT_ContaCorrenteExit();
    virtual void EDT_ContaCorrenteChange();
    virtual void EDT_ContaCorrenteClick();
    virtual void DBKLP_EmpresaCloseUp();

    void LimpaContaCorrente();
    bool MarcaRemessasVazias();
    // Deletes the marked remittances that are still empty and free; true
    // when it deleted any.
    bool ExcluiRemessasMarcadas();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A blank account edit: the list closes, the warning says to type an
    // account, and the search stops (silent abort) before anything is read.
    void exigeConta();
    void preencheConta(double sequencial, bool nomeDoBanco);
    void carregaEmpresas();
    double proximoNumero(double conta);
    // The number a new row gets by its account's rule (yearly or running).
    double numeroPorRegra();

    double FSequencial_CT_Corrente = 0;
    double FCodigo_Banco = 0;
    QString FDescricaoContaBanco;
    QVariant m_numeroAtribuido;   // the number this window gave the row being inserted
};

extern TF_ArquivoRemessa* F_ArquivoRemessa;
