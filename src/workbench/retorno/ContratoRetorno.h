#pragma once
#include <array>
#include <vector>
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSetProvider.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include <QByteArray>
#include <QDate>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace kel::db { class Connection; }

// Raised by the dispatch when a layout export name is empty or not exported
// (the same class as the remittance window's, declared there).
class ErroCarregandoDll;

namespace kel::retorno {

// The import's progress as a reader sets it; the window mirrors it on its bar.
struct Progressao {
    int Position = 0;
    int Max = 0;
    std::function<void(int position, int max)> aoMudar;   // the window's bar (optional)

    void setMax(int max);
    void setPosition(int position);
    void passo();   // Position + 1
};

// What a return reader receives: the members of the return detail window that
// the readers read and call, without the window. TF_ArquivoRetornoDetalhe is
// one; tests and benchmarks build one without any widget.
//
//  - ArquivoImportado, codigo_banco, SeqConta, the layout item (rgLayout) and
//    ProgressaoImportacao;
//  - cdsRetorno: the return's lines. Append fills the defaults of a new line
//    (key from SQ_ARQUIVO_RETORNO, the return's key, flags and values 0,
//    CONCILIADO "S", COMPLEMENTO empty, DATA_OPERACAO null); Post fills a
//    missing company from the return and stores the line at once
//    (TORVA_FIN.ARQUIVO_RETORNO, by key); a line whose store fails is dropped
//    from the dataset and the failure is raised;
//  - cdsErros (error rows, stored by the import, never by a Post) and cdsLog
//    (the return's log row, read-only for readers);
//  - ExibeMensagem, NomeArquivoPadraoBanco and the lookups of the return lines.
//
// The return being worked on is the current row of ListaRetorno (the return
// list's Main_CDS): SEQUENCIAL_RETORNO, CODIGO_BANCO, CODIGO_EMPRESA,
// SEQUENCIAL_CONTA_CORRENTE.
class ContratoRetorno {
public:
    // connection: the database of every dataset and lookup (the library's when null).
    explicit ContratoRetorno(kel::db::Connection* connection = nullptr);
    virtual ~ContratoRetorno();
    ContratoRetorno(const ContratoRetorno&) = delete;
    ContratoRetorno& operator=(const ContratoRetorno&) = delete;

    kel::db::Connection* conexao() const { return m_connection; }

    // --- Members the readers read ---------------------------------------------
    QString ArquivoImportado;
    // The file's bytes as the import read them to store them with the return:
    // the reader parses these very bytes instead of reading the file again
    // (a file changed in between cannot give lines other than the bytes
    // stored). Null outside an import, where the reader reads the file.
    QByteArray ConteudoImportado;
    // The largest file the import reads: a larger one is refused unread
    // (a return of 100,000 titles has about 40 MB).
    qint64 TamanhoMaximoArquivo = 256LL * 1024 * 1024;
    // The bytes the import read, or (outside an import) the file read now,
    // its size checked first.
    QByteArray ConteudoDoArquivo() const;
    double codigo_banco = 0;
    double SeqConta = 0;
    Progressao ProgressaoImportacao;
    // The item of the layout group "Layout do Arquivo" (0 "CNAB240 Febraban",
    // 1 "CNAB 400", 2 "CNAB 444", 3 "CNAB240 Autbank"). The window answers with
    // its rgLayout; without a window, LayoutArquivo.
    virtual int rgLayoutItemIndex() const { return LayoutArquivo; }
    int LayoutArquivo = 1;

    kel::data::ClientDataSet cdsRetorno;
    kel::data::ClientDataSet cdsErros;
    kel::data::ClientDataSet cdsLog;

    // The return list's current row (not owned).
    kel::db::DataSet* ListaRetorno = nullptr;
    // A field of the current return (null when there is no list or no such field).
    QVariant CampoRetorno(const QString& campo) const;

    // --- What the import asks of a reader and learns from it -------------------
    // Set by the import for a first call of the reader that only checks the
    // file name, the layout item and that the file is plainly a return of the
    // reader (before the return's earlier lines are deleted): the reader
    // refuses as usual or returns without storing anything.
    bool ApenasVerificacao = false;
    // Set by a check whose reader asked the operator a question (Sicredi's
    // account) and got Yes: the reader's run that follows asks no more.
    bool PerguntaConfirmada = false;
    // Counters of the last run of a reader: lines of the file, lines stored,
    // lines left out with an error row (see RegistraErroLinha).
    int LinhasArquivo = 0;
    int LinhasGravadas = 0;
    int LinhasIgnoradas = 0;
    // The day the two-digit years of the file are placed around (the clock's
    // when invalid; tests fix it).
    QDate HojeDatas;

    // An error row of a line left out by the reader: appended to cdsErros
    // (key from SQ_LOG_RETORNO_ERRO, the log row's key when there is one,
    // LINHA, MENSAGEM) and counted in LinhasIgnoradas. The import stores the
    // error rows with its log row. With ignorada false the row is a note on a
    // line that was stored (a rejected instruction), not counted.
    void RegistraErroLinha(int linha, const QString& mensagem, bool ignorada = true);
    // Takes a line the reader stored back out of the return (a title whose
    // record that completes it came cut short): deleted from the database, in
    // the transaction the import runs in, and from cdsRetorno without the
    // change log or the review's deletion events. The line being edited, if
    // any, is cancelled first.
    void RetiraLinhaGravada(const QVariant& idArquivoRetorno);

    // --- Messages and the file-name check ---------------------------------------
    virtual int ExibeMensagem(const QString& msg, TtipoMensagem tipoMensagem);
    bool NomeArquivoPadraoBanco(double CodigoBanco, const QString& NomeArquivo);
    bool ValidarPadraoNomeArquivo(double SeqContaCorrente);

    // --- Lookups of the return lines (virtual so that a test can make one fail) ---
    virtual double LocalizaSequencialTitulo(double codigoBanco, double chaveTitulo, const QString& nossoNumero, double SeqConta);
    virtual void LocalizaChaveConta(double codigoBanco, double numeroConta, const QString& identificacaoEmpresaBanco,
                            double chaveTitulo, double& chaveConta, double& chaveContaOriginal,
                            double& cobrancaCaucionada, double carteirabanco);
    double LocalizaTituloFactoring(double codigoBanco, double identificadorTitulo);
    virtual bool BuscaDadosTitulo(double ContaCorrente, double ContaCorrenteOriginal, double TituloReceber,
                          bool SetarDadosOcorrencia, bool SetarDadosParametros, bool SetarValorRecebimento,
                          bool SetarDadosConta, bool SetarDadosAgencia);
    int BuscaInstrucaoBanco(int InstrucaoRecebida, int Banco);
    int BuscaInstrucaoBancoLiquida(int InstrucaoRecebida, int Banco);
    QString BuscaRetornoCobrancaConta(double codigo_banco, double conta, double& seqConta);

    // --- Helpers of the processing and the review ---------------------------------
    int RetornadoCartCobranca(double ASequencial);
    int RetornaTitCartCobranca(double ACod, double ATipoCobranca1, double ATipoCobranca2);
    double BuscaTipoBaixaContaRetorno(double titulo, double conta, double carteira);
    double BuscaBorderoTitulo(double titulo);
    double BuscaTipoBaixaFactoring(double empresa, double factoring);
    int ValidaTipoBaixaNormal(double tipoBaixa);
    bool ExisteInstrucaoTitulo(double titulo, double instrucao);
    void AtualizaDataInstrucaoTitulo(double instrucao, double titulo);
    QString TipoComplemento(double ACod);

    // --- Datasets -----------------------------------------------------------------
    // Opens (again) the lines, the error rows and the log row of the current return.
    void AbreLinhas();
    // After a processing run: what the run changed in the open lines (their
    // outcome, their titles' settlement date and open value) read again into
    // the rows in memory, instead of fetching every line again. False, with
    // nothing changed, when the rows in memory are not the return's lines as
    // stored (the caller then opens them again).
    bool AtualizaLinhasProcessadas();
    // What a run that committed knows of its titles' open values, for
    // AtualizaLinhasProcessadas (which takes it): the titles open when the
    // run took the lock and the database's mark at its commit. A title open
    // then and settled now was settled by the run, at the moment nothing of
    // it stayed open, and nothing a run writes opens a settled title again:
    // while the mark holds, its open value is 0.
    struct AbertosDaExecucao {
        kel::db::Connection::ContentMark marca;
        QSet<qint64> titulos;
    };
    std::optional<AbertosDaExecucao> abertosDaExecucao;
    void AbreErros();
    void AbreLog();
    // The return's key (SEQUENCIAL_RETORNO of the list row, 0 when none).
    double SequencialRetorno() const;

    // While one lives, the bank's instruction mappings (BuscaInstrucaoBanco,
    // BuscaInstrucaoBancoLiquida, the instructions' descriptions and their
    // complement kinds, TipoComplemento) are read once per code: a reader's
    // run and a processing hold one, since neither changes them.
    class CacheInstrucoes {
    public:
        explicit CacheInstrucoes(ContratoRetorno& c);
        ~CacheInstrucoes();
    private:
        ContratoRetorno& m_c;
    };

    // While one lives, the rows a reader's lines look up that the import
    // itself never changes are read once per key: the accounts (by key and
    // the bank's active ones), the account's return settings for a
    // portfolio, and the company's parameters. A reader's run holds one; each
    // run reads them afresh.
    class CacheCadastros {
    public:
        explicit CacheCadastros(ContratoRetorno& c);
        ~CacheCadastros();
    private:
        ContratoRetorno& m_c;
    };

    // The next value of a sequence of the program (prepared once per contract).
    double ProximoValor(const QString& sequencia);

    kel::db::Query qryRetorno;
    kel::db::Query qryErros;
    kel::db::Query qryLog;

private:
    void cdsRetornoAfterInsert(kel::data::ClientDataSet& ds);
    void cdsRetornoBeforePost(kel::data::ClientDataSet& ds);
    void cdsRetornoAfterPost(kel::data::ClientDataSet& ds);
    void gravaLinha();
    kel::db::Query& consulta(const char* chave, const QString& sql);
    // The ways LocalizaSequencialTitulo tries, in its order: each gives the
    // title's key, 0 when it finds none.
    double tituloPelaChave(double codigoBanco, double chaveTitulo);
    double tituloPelosDigitosNaConta(double codigoBanco, const QString& nossoNumero, double seqConta);
    double tituloPeloNumeroImpresso(double codigoBanco, const QString& nossoNumero);
    double tituloPelosDigitos(double codigoBanco, const QString& nossoNumero);

    kel::db::Connection* m_connection;
    kel::data::DataSetProvider m_provRetorno;
    kel::data::DataSetProvider m_provErros;
    kel::data::DataSetProvider m_provLog;
    struct Consultas;
    struct CompletaLinha;   // a line's completion by its title (BuscaDadosTitulo)
    std::unique_ptr<Consultas> m_consultas;
    std::vector<int> m_textos;   // the lines' text fields (found at each open)
    std::vector<int> m_textosVazios;   // those a post clears (kept to spare an allocation per line)
    // A new line's defaults (see cdsRetornoAfterInsert): the fields and the
    // values written, found for the definitions in defs.
    struct NovaLinha {
        static constexpr int kCampos = 18;
        int n = 0;
        QList<kel::db::FieldDef> defs;
        std::array<int, kCampos> campos{};
        std::array<const QVariant*, kCampos> valores{};
        std::array<QVariant, 13> zeros;
    } m_novaLinha;
    // The title's row for the line's data, read with the title when its key
    // found it, for the one BuscaDadosTitulo of that title that follows (the
    // same statement twice in a row on the same title). Used once; any store
    // or other search drops it.
    struct TituloAdiantado {
        bool valido = false;
        double titulo = 0;
        bool comEspecie = false;   // the title's collection species exists
        QVariantList valores;
    } m_adiantado;
};

} // namespace kel::retorno
