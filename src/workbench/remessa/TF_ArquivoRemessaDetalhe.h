#pragma once
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSetProvider.h"
#include "platform/data/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "ui/base/TCF_DetailGrid7.h"
#include "ui/controls/TRadioGroup.h"
#include <QLabel>
#include <functional>
#include <memory>
#include <stdexcept>

class QDateEdit;
class QGroupBox;
class QTabWidget;
class QTableView;
class QToolButton;
class TztDBEdit;
class TztPesquisa;
class TF_ArquivoRemessa;

namespace kel::remessa {
class ContaCorrenteCobreBemX;
}
namespace kel::plugboleto {
struct GeracaoArquivo;
}

// Layout of the remittance file: the item index of rgLayout, as stored in
// CONTA_CORRENTE.LAYOUT_REMESSA.
enum TLayoutArquivo { cnab240Febraban = 0, cnab400 = 1, cnab444 = 2, cnab240Autbank = 3 };

// Raised by the dispatch when a layout export name is empty or not exported.
class ErroCarregandoDll : public std::runtime_error {
public:
    ErroCarregandoDll() : std::runtime_error("erro tratado") {}
};

// The remittance detail window: one remittance of the list window (its
// current row), the instructions it carries, their summary, and the buttons
// that add and remove instructions, generate the file and undo a generation.
//
// It is also the object every remittance writer receives: the output path
// nome_arquivo, the layout choice rgLayout, the open datasets and the
// field-filling helpers below.
class TF_ArquivoRemessaDetalhe : public TCF_DetailGrid7 {
    Q_OBJECT
public:
    // connection: the database of every dataset (the library's connection when null).
    explicit TF_ArquivoRemessaDetalhe(kel::db::Connection* connection = nullptr, QWidget* parent = nullptr);
    ~TF_ArquivoRemessaDetalhe() override;

    // --- The writers' contract -----------------------------------------------
    QString nome_arquivo;
    TRadioGroup* rgLayout;
    QLabel* LBL_AvisoRemessa;   // "Gerando o Arquivo de Remessa. Por Favor, Aguarde..."
    QLabel* lbGerando;          // the same label

    kel::db::Query qryRemessaCNAB400;
    kel::db::Query Q_ArquivoReal;
    kel::db::Query Q_ArquivoItau;
    kel::db::Query Q_BradescoRegistro7;
    kel::db::Query Q_Banco;
    kel::db::Query Q_Parametros;
    kel::db::Query Q_Remessa;

    // Pads on the right with blanks to quant characters; never trims or cuts.
    static QString RetSpace(const QString& space, int quant);
    // Pads on the left with "0" to quant characters; never trims or cuts.
    static QString RetZero(const QString& zeros, int quant);
    // Trims; "A" pads right with blanks, "N" left with zeros; cuts to the width when cortar.
    static QString FormataCampo(const QString& dado, QChar tipoDado, int qtdPosicoes, bool cortar);
    // The same three on the end of `texto` from position `desde`, in place
    // (the writers shape a field where it lies in the record being built).
    static void RetSpaceEm(QString& texto, qsizetype desde, int quant);
    static void RetZeroEm(QString& texto, qsizetype desde, int quant);
    static void FormataCampoEm(QString& texto, qsizetype desde, QChar tipoDado, int qtdPosicoes, bool cortar);
    int ExibeMensagem(const QString& msg, int tipoMensagem);

    // --- The window ------------------------------------------------------------
    QToolButton* b_Enviar;
    QToolButton* b_cancela;
    QDateEdit* cxDBDateEditDATA;   // the list row's DATA, date only, read-only
    TztDBEdit* DBEditNUMERO_CONTA;
    TztPesquisa* ztPesquisa1;
    QLabel* DBTextNOME_CONTA_CORRENTE;
    TztDBEdit* DBEdit1;
    TztDBEdit* DBEditNUMERO_REMESSA;
    QLabel* LBL_TipoRemessa;
    QLabel* LBL_Situacao;
    QLabel* DBT_Arquivo;
    QLabel* LBL_Msgs;
    QTabWidget* Paginas;
    QTableView* cxGrid1;
    QTableView* cxGrid2;
    QToolButton* b_Adiciona;
    QToolButton* b_Exclui;
    QToolButton* b_remove;
    QToolButton* B_SelecionarTodos;
    QToolButton* B_DesmarcarTodos;
    QToolButton* B_InverterSelecao;

    kel::db::Query* Q_InstrucaoTitulo;
    kel::data::DataSetProvider* DSP_InstrucaoTitulo;
    kel::data::ClientDataSet* CDS_InstrucaoTitulo;
    kel::data::DataSource* DTS_InstrucaoTitulo;
    kel::db::Query* Q_Resumo;
    kel::data::DataSetProvider* DSP_Resumo;
    kel::data::ClientDataSet* CDS_Resumo;
    kel::db::Query* Q_SituacaoRemessa;
    kel::db::Query* Q_CountErrors;

    // Set False before the homologation check and tested after it.
    bool V_DivergenciaChaveHomologacao = false;

    // The yearly number of a new remittance: the highest NUMERO_REMESSA + 1 of
    // the company, bank and account in data's calendar year, or 1.
    static double NumeroAnual(kel::db::Connection& db, double empresa, double banco, double conta, const QDateTime& data);

    // --- Handlers ----------------------------------------------------------------
    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void B_NovoClick(QObject* Sender) override;
    virtual void b_EnviarClick();
    virtual void b_cancelaClick();
    virtual void b_AdicionaClick();
    virtual void b_ExcluiClick();
    virtual void b_removeClick();
    virtual void B_SelecionarTodosClick();
    virtual void B_DesmarcarTodosClick();
    virtual void B_InverterSelecaoClick();
    virtual void DBEditNUMERO_CONTAExit();
    virtual void ztPesquisa1Click();
    virtual void ztPesquisa1Param();
    virtual void DBT_ArquivoClick();

    // Refuses (box and silent abort) the removal of an instruction of a sent remittance.
    void verificaDelecaoInstrucao(double sequencial_instrucao_receber, double sequencial_remessa);
    void MostraFalhas();

    // --- The generation's steps ------------------------------------------------
    bool VerificaInstrucoesDePara();
    bool VerificaEspecieHomologada();
    QString AplicaMascaraNome(const QString& padrao, double remessa, const QDateTime& data);
    static QString SubstituiTexto(const QString& texto, const QString& token, const QString& troca, bool semCaixa);
    int NumeradorDoDia(double remessa);
    QString DiretorioDaConta();
    static QString MontaCaminho(const QString& diretorio, const QString& nome);
    void ChamaGeradorRemessa();
    QString TipoRemessaConta();
    void AtualizaTipoRemessaTitulos();
    void AbreArquivoRemessa();
    // The boleto web service's road of "PM" and "PA" accounts (workbench/remessa/ServicoBoleto.cpp).
    void EnviaRemessaServico();
    void AbreRemessaAutomatica();
    // The default file name of the remittance (no directory).
    QString NomeArquivoPadrao();
    // `nome` when its file in `diretorio` is this remittance's own or nobody's;
    // otherwise (another remittance holds that path, or a file of that name
    // that is not this remittance's is in the folder) the next free number
    // of the day in the same form.
    QString NomeLivre(const QString& diretorio, const QString& nome);
    // The name with its number of the day one up: the digits at the end of
    // the name before its point (or, when none, at the end of the name) but
    // for the remittance's day `dia` among them, the same width unless the
    // number no longer fits (CB2512001.REM gives CB2512002.REM, CB070399.REM
    // on the 7th of March CB0703100.REM); a name without such a number gets
    // 002 before its point, or after the day.
    static QString ProximoNumeroDoDia(const QString& nome, const QDate& dia);
    // The outside component's road (writes the file through the component).
    bool GeraArquivoCobreBemX();
    void ConfiguraContaCobreBemX(kel::remessa::ContaCorrenteCobreBemX& conta);
    void AdicionaDocumentosCobreBemX(kel::remessa::ContaCorrenteCobreBemX& conta);

private:
    // Runs `remove` in one transaction once the remittance, read again there
    // under the write lock, is still open for its instructions; else nothing
    // runs and the operator reads why (another operator deleted or sent it,
    // or the boleto service may hold its batch), then the silent abort.
    void removeNaRemessaAberta(double remessa, const std::function<void()>& remove);
    kel::data::ClientDataSet& linha() const;
    void reabreInstrucoes();
    // The instructions read again after a step's commit; false (the operator
    // told what `gravado` kept, the window closed) when they cannot be.
    bool reabreDepoisDeGravar(const QString& gravado);
    void mostraLayoutDaConta(double conta);
    void travaCabecalho(bool travar);
    void atualizaBotoes();
    void passoFinal();
    // The directory of the path chosen in the save dialog, into the company's parameters and the account.
    void GravaDiretorioEscolhido();
    // The remittance other than this one whose file is `caminho` ("número N
    // de dd/mm/aaaa"), or an empty text.
    QString remessaDoArquivo(const QString& caminho);
    // Claims `caminho` as this remittance's file, under the write lock and
    // while the generation's claim `g` of the remittance still stands (it
    // then names the file): a name the generation proposed moves on to the
    // next free number when another remittance (or another file) took it
    // meanwhile, a name the operator typed that another remittance holds is
    // refused. Returns the path claimed; refusals show their message and abort.
    QString reservaArquivo(const QString& caminho, bool proposto, kel::plugboleto::GeracaoArquivo& g);
    // Gives the claimed name back when the generation did not record the
    // remittance (and still holds it: `g`).
    void liberaArquivo(const QString& anterior, const kel::plugboleto::GeracaoArquivo& g);

    // --- "Gerar Arquivo", step by step (GeracaoRemessa.cpp) ---
    // Where the file goes: the name proposed, the one the operator chose
    // (nome_arquivo holds the path), and whether the account's folder holds it.
    struct DestinoDoArquivo {
        QString proposto, escolhido;
        bool daConta = false;
        bool confirmado = false;
    };
    // A row in edit or not stored yet is stored first.
    void gravaLinhaPendente();
    // The de/para and homologation checks; a failure shows its box and aborts.
    void verificaInstrucoes();
    void abreParametrosEBanco();
    // The boleto service's road, its closing steps told as done after the send.
    void enviaPeloServico();
    // The file's road, once the remittance is claimed (`g`).
    void geraArquivoReivindicado(kel::plugboleto::GeracaoArquivo& g);
    // The writer's dataset, opened on the remittance's instructions.
    kel::db::Query& abreDatasetDoGerador();
    // The name and place, asked of the operator (no transaction is open).
    DestinoDoArquivo escolheDestino();
    // The homologation check, then the writer (or the outside component) on `dataset`.
    void escreveArquivo(kel::db::Query& dataset, bool cobreBemX);
    // Records the remittance as sent, under the lock, while `g` still holds
    // it with the instructions its file was built from; else RecusaDaGravacao.
    void gravaRemessaEnviada(kel::plugboleto::GeracaoArquivo& g, const QString& usuario);
    // After the recording: the folder chosen, the window closed, the titles' type.
    void concluiGeracao(bool daConta);
    void marca(int modo);
    void ligaCampos();
    void mostraData();
    bool m_ligado = false;
};

// Prepares the SQL texts and parameters of the writer datasets of the window
// (defined with the datasets themselves).
void PreparaDatasetsRemessa(TF_ArquivoRemessaDetalhe& form);

// The columns of qryRemessaCNAB400, in its order.
QStringList ColunasRemessaCNAB400();
// Sets the parameters of qryRemessaCNAB400 (the remittance's bank and key) and
// opens it. With columns named, the dataset computes those only (the others
// are left out, names it does not have are ignored): the generation opens it
// with the columns the resolved writer reads; with none, every column.
void AbreRemessaCNAB400(TF_ArquivoRemessaDetalhe& form, double banco, double remessa, const QStringList& colunas = {});
