#pragma once
#include "ui/base/TCF_DetailGrid7.h"
#include "ui/controls/TRadioGroup.h"
#include "workbench/retorno/ContratoRetorno.h"
#include <QColor>
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSetProvider.h"
#include "platform/db/Query.h"
#include <QSet>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;
class QWidget;
class TztPesquisa;

namespace kel::retorno {
struct ErroLogRetorno;
class BlocoProcessaRetorno;
struct ParametrosCobranca;
struct ResultadoLinhas;
}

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
    QLabel* lblBandaTitulos;            // the lines grid's band caption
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
    // The click's import committed its lines.
    bool importacaoGravada = false;
    // The last processing run committed its postings (whatever the screen
    // could show of them afterwards).
    bool processamentoGravado = false;
    int utiliza_cobrebemx = 0;

    int rgLayoutItemIndex() const override;

    // --- Members ------------------------------------------------------------------
    QString TipoRemessaConta();
    QString ConfiguraPainelTipoRemessa(double conta);
    void ExibeBotoesSelecao(bool exibe);
    double BuscaContaPorNumero(int empresa, int banco, double numeroConta);
    // Whether the web-service panel is the one in front.
    bool PainelServicoNaFrente() const;

    // --- Import and processing ---------------------------------------------------
    // The file road of the import: the reader (or the outside component) fills
    // the return's lines in one transaction with the log row and error rows.
    virtual void B_ImportarArquivoClick();
    void ImportaRetornoDll();
    void ImportaRetornoCobreBemX();
    // The web road of the import and the web branch of the processing
    // (accounts of type "PM" and "PA").
    virtual void ImportaRetornoServico();
    virtual void ProcessaRetornoServico();
    // Posts the reviewed lines to the receivables in one transaction.
    virtual void B_ProcessarRetornoClick();
    // Whether a line is still active (not ignored); liquidado tells whether
    // such a line's title is already settled.
    bool ExisteTituloLiquidado(bool& liquidado);
    // Copies the titles' settlement dates into the active lines that lack one.
    void AtualizaDataBaixaLinhas();
    // The lines' buttons after an import or a processing; the second form
    // for a caller that knows whether the return is processed.
    void AtualizaBotoesLinhas();
    void AtualizaBotoesLinhas(bool processado);
    // The return's log row has PROCESSADO 1.
    bool RetornoProcessado();
    // --- Review of the lines -------------------------------------------------------
    // One audit row in TORVA.LOG_TORVA when the configuration asks for it;
    // false when nothing was written (a failure never stops the edit).
    bool GravaLogAuditoria(const QString& form, const QString& action, const QString& observacao);
    void MarcaLinhas(int valor);
    virtual void DtvRetornoSEQUENCIAL_TITULO_RECEBERPropertiesButtonClick();
    virtual void btnExcluirClick();
    virtual void b_SelecionarTodosClick();
    virtual void b_DesmarcarTodosClick();
    virtual void b_InverterSelecaoClick();
    virtual void btnDetalhesClick();
    virtual void B_CorrigeClick();
    virtual void btnExportaExcelClick();
    // The text colour of a grid row (0-based), as the grid draws it.
    QColor CorTextoLinha(int linha) const;
    // A title key or account number typed into a line: checked against the
    // return's bank and audited; false (with a message) when refused. A title
    // key accepted is put in the line, completed from its title as the pick
    // completes it.
    bool ValidaDigitacaoLinha(const QString& campo, const QVariant& valor);

    // When set, a processing run calls it after each line (line number,
    // lines done): the bar's mirror for tests and the host stand-in.
    std::function<void(int linha, int feitas)> AoProcessarLinha;
    // When set, a processing run calls it as each of its phases begins, with
    // the text the bar shows for it (the checks before the lines, the lines,
    // the recording of the outcome, the screen brought up to date).
    std::function<void(const QString& fase)> AoMudarFase;

    // --- Handlers -------------------------------------------------------------------
    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormClose(QObject* Sender, TCloseAction& Action) override;
    virtual void DBEContaCorrenteExit();
    // On the way out: an account number typed that no account answers yet
    // (not left, or refused when it was left) is checked as leaving the edit
    // checks it; a number that names no account, or several, ends in its
    // box and the silent abort, and the window stays open to mend it.
    void ConfereContaAoFechar();
    virtual void ztPesquisa1Param();

    // --- The boleto web service's panel (RetornoServico.cpp) --------------------------
    QToolButton* B_ConsultaRetornoPlugBoleto;   // "Consultar"
    QToolButton* B_MarcarTodosPlugBoleto;
    QToolButton* B_DesmarcarTodosPlugBoleto;
    QToolButton* B_InverterSelecaoPlugBoleto;
    QToolButton* B_ExcluiTituloPlugBoleto;
    QLabel* LBL_SituacaoProcessamento;
    QProgressBar* PGB_RetornoPlugBoleto;
    kel::retorno::Progressao ProgressaoServico;   // the processing's progress on PGB_RetornoPlugBoleto
    QTableView* CXG_RetornoPlugBoleto;
    kel::db::Query* Q_RetornoPlugBoleto;
    kel::data::DataSetProvider* DSP_RetornoPlugBoleto;
    kel::data::ClientDataSet* CDS_RetornoPlugBoleto;
    kel::db::Query* qryInserirConciliado;
    kel::db::Query* qryInserirNaoConciliado;
    // The import's road for accounts of type "PM" and "PA": the chosen file
    // uploaded to the service (B_ImportarArquivoClick calls it for them).
    void ImportaRetornoPlugBoleto();
    virtual void B_ConsultaRetornoPlugBoletoClick();
    virtual void B_ExcluiTituloPlugBoletoClick();
    virtual void B_MarcarTodosPlugBoletoClick();
    virtual void B_DesmarcarTodosPlugBoletoClick();
    virtual void B_InverterSelecaoPlugBoletoClick();
    void AbreRetornoPlugBoleto();
    void AtualizaBotoesPlugBoleto(bool VerificaToken);
    void GravaLogRetornoPlugBoleto();
    void MarcaLinhasPlugBoleto(double Valor, double ValorAnterior);
    void ExcluiLinhasPlugBoleto();
    void MarcaRetornoProcessadoPlugBoleto(double SequencialRetorno);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void configuraGradeRetorno();
    // The current line takes the title key (picked or typed) and is completed
    // from that title as the import completes a line whose title it found, so
    // that the processing pays it with the title's own amounts. It stays in
    // edit until posted; a failure (a refused company setting, the database)
    // leaves the line as it was and passes on.
    void AtribuiTituloLinha(const QVariant& chave);
    void cdsRetornoAfterDelete(kel::data::ClientDataSet& ds);
    void cdsLogAfterInsert(kel::data::ClientDataSet& ds);
    void cdsLogAfterPost(kel::data::ClientDataSet& ds);
    void copiaLogParaLista();
    // The list row's file name, stored by the import with the file.
    void mostraNomeNaLista(const QString& nome);
    void importaNaTransacao(const std::function<void()>& leitor);
    void processaArquivo();
    // The processing's steps (see processaArquivo and ProcessaRetornoServico).
    struct ArquivoProcessado;
    struct ProcessaLinhas;
    struct ProcessaLinhasServico;
    class TelaDoProcessamento;
    // The warning that the return has no lines to process, and the silent abort.
    [[noreturn]] void recusaRetornoSemTitulos();
    // A processed return is never posted twice: asked before a run, and again
    // once its transaction holds the lock (another user's run may have ended
    // meanwhile). `peloServicoTambem`: the web service's mark counts too;
    // `desfazTransacao`: an open transaction is rolled back before the refusal.
    void recusaRetornoJaProcessado(double retorno, bool peloServicoTambem, bool desfazTransacao);
    ArquivoProcessado confereArquivoDoRetorno(double retorno);
    void gravaPendenciasAntesDoProcessamento(const QString& arquivo);
    // The active lines checked and the operator asked about the settled
    // titles: the titles settled when the question was asked.
    QSet<qint64> confereTitulosDoRetorno(double retorno);
    kel::retorno::ParametrosCobranca leParametrosCobranca();
    // An instruction returned must carry a complement its type converts:
    // else the run stops at the line.
    void confereComplemento(int instrucao, const QString& complemento);
    // Under the lock: the return not processed meanwhile, no copy of its file
    // processed by another return of the account. (That every title stands
    // as its line was completed against is checked line by line as the run
    // goes through them: see ProcessaLinhas.)
    void reconfereSobATrava(double retorno, const ArquivoProcessado& arquivo);
    // A run stopped because titles changed since their lines were completed:
    // after the rollback, the lines of `titulos` completed again from the
    // titles as they now stand, in a transaction of their own.
    void completaDeNovo(const QSet<qint64>& titulos);
    // Records the run's result and commits; the database's mark at the commit.
    kel::db::Connection::ContentMark gravaResultadoProcessamento(kel::retorno::BlocoProcessaRetorno& bloco, double retorno,
                                     kel::retorno::ResultadoLinhas& resultado, int total, const ArquivoProcessado& arquivo);
    void encerraProcessamentoArquivo(const kel::retorno::ResultadoLinhas& resultado, const ArquivoProcessado& arquivo,
                                     const std::function<void()>& fechaTela);
    // The web service's road: the pending posts of its rows and of the
    // list's row, with the return's log row (written when there is none);
    // the log's file name.
    QString gravaPendenciasDoServico();
    // The return's rows as stored, and the query of each row's title.
    void abreLinhasServico(double retorno, kel::db::Query& linhas, kel::db::Query& dadosDoTitulo);
    void gravaResultadoServico(double retorno, const QString& arquivo, kel::retorno::ResultadoLinhas& resultado);
    // What one run of the web service's return posts from: the return, its
    // log's file and the company's collection parameters.
    struct ExecucaoServico {
        double retorno;
        QString arquivo;
        const kel::retorno::ParametrosCobranca& cobranca;
    };
    void mostraBarraDoServico();
    void lancaLinhasServico(const ExecucaoServico& execucao, kel::db::Query& linhas, kel::db::Query& dadosDoTitulo,
                            kel::retorno::ResultadoLinhas& resultado);
    void encerraProcessamentoServico(const kel::retorno::ResultadoLinhas& resultado, const QString& arquivo,
                                     const std::function<void()>& fechaTela);
    // A phase of the processing begins: the bar says which, and the window
    // processes its pending events (the file's run: its bar and progress; the
    // web service's: theirs).
    void faseDoProcessamento(const QString& texto);
    void faseDoProcessamento(const QString& texto, QProgressBar& barra, const kel::retorno::Progressao& progresso);
    // After a run's commit: `tela` brings the screen up to date; when it
    // fails the operator reads that `gravado` is recorded and why the screen
    // is not, and the window shows what the database holds (its lines, log
    // and errors opened again, or the window closed when they cannot be).
    // `reabre`, when given, opens what the window shows instead of the lines,
    // log and errors. False when `tela` failed.
    bool atualizaTelaGravada(const QString& gravado, const std::function<void()>& tela,
                             const std::function<void()>& reabre = {});
    // The end of a run that committed: the log's counters on the list's row,
    // the run's screen closed (`fechaTela`), the list's row written, then
    // "Processamento concluído!" (or, through atualizaTelaGravada, what was
    // kept and why the screen is not up to date).
    void encerraExecucaoGravada(int processadas, const std::function<void()>& fechaTela,
                                const std::function<void()>& reabre = {});
    // The same after a rejected run's own commit (its marks and error rows),
    // then its closing messages.
    void encerraExecucaoRejeitada(int complementoInvalido, std::size_t rejeitadas, const std::function<void()>& fechaTela,
                                  const std::function<void()>& reabre = {});
    // Ends a processing run that failed before its end; called while the
    // failure is being handled. The run is rolled back, the log read again
    // and the run's screen closed (`fechaTela`); the operator's abort passes
    // on as it is, any other failure as "Problemas ao executar processo.".
    [[noreturn]] void encerraExecucaoFalha(const std::function<void()>& fechaTela);
    // After a rejected run's rollback: its counters (the lines left out too,
    // when given), its error rows and the marks `marcaRejeitadas` puts on the
    // rejected lines, in a transaction of their own so that they stay. A
    // failure rolls them back, closes the run's screen and passes on.
    void gravaExecucaoRejeitada(const std::vector<kel::retorno::ErroLogRetorno>& erros, int rejeitadas,
                                std::optional<int> excluidos, const std::function<void()>& fechaTela,
                                const std::function<void()>& marcaRejeitadas);
    // The return list's current row (F_ArquivoRetorno.Main_CDS).
    kel::data::ClientDataSet* lista() const;
    double empresaSelecionada() const;
    void mostraLinhaLista();
    // The "Arquivo" label: the file of the return's log.
    void mostraArquivoImportado();
    void montaPainelServico(QWidget* painel, class QVBoxLayout* layout);
    double FSequencialContaCorrente = 0;
};
