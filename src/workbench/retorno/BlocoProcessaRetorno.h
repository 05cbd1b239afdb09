#pragma once
#include <QHash>
#include <QString>
#include <QVariant>

namespace kel::db { class Connection; }

namespace kel::retorno {

// The parameters of the processing block for one return line. A new value
// of this type is made for every line, so nothing a line does not give is
// carried over from the line before: what a line does not give is null
// (or 0 for the flags and amounts).
struct ParametrosProcessamento {
    int ATUALIZA_NOSSO_NUMERO = 0;
    QVariant NOSSO_NUMERO;
    double SEQUENCIAL_TITULO_RECEBER = 0;
    int BAIXADO = 0;
    QVariant NOSSO_NUMERO_BCOCORRESPONDENTE;
    QVariant CARTEIRA_RETORNO_BANCO;
    QVariant IDENTIFICADOR_TITULO_BANCO;
    QVariant RETORNA_TIT_CARTEIRA_COBRANCA;   // only for titles in a bordero
    QString SITUACAO = QStringLiteral("O");
    double SEQUENCIAL_RETORNO = 0;
    int INSERE_INSTRUCAO = 0;
    int INSTRUCAO_RETORNADA = 0;
    QVariant COMPLEMENTO;
    QVariant OBS_INSTRUCAO;
    QVariant DATA_OPERACAO;   // in and out
    QVariant DATA_CREDITO;    // in and out
    int INSERE_RECEBIMENTO_FATURA = 0;
    QVariant CODIGO_TIPO_BAIXA;
    int LIQUIDACAO_PARCIAL = 0;
    double VALOR_DESCONTO = 0, VALOR_PAGO = 0, VALOR_BRUTO = 0, VALOR_ACRESCIMO = 0;
    int INSERE_INSTRUCAO_ABATIMENTO = 0;
    QVariant CONTA_ACRESCIMO1, CONTA_DESCONTO1;
    int INSERE_RECEBIMENTO = 0;
    QVariant CODIGO_HISTORICO, SEQUENCIAL_CONTA_CORRENTE, NUMERO_TITULO, CODIGO_ESPECIE_MOVIMENTO, CODIGO_EMPRESA;
    QVariant INSTRUCAO_ABATIMENTO_COBRANCA;
};

// The processing block "/*PRG #7885*/" as a routine of the data layer: the
// statements of one line, run on the caller's open transaction. Its
// statements are prepared once (the connection's statement cache) and run
// with each line's values. A failure raises; the caller's transaction is then
// rolled back as a whole.
class BlocoProcessaRetorno {
public:
    explicit BlocoProcessaRetorno(kel::db::Connection& c);
    void executa(ParametrosProcessamento& p);

    // The lines' outcome (which every run of the block writes on the return's
    // lines of its title) written once for the whole run, by gravaSituacoes,
    // before the caller commits: the outcome of a title is the last one given.
    // The instructions the bank reported (one a line) wait for it too, each
    // with the key and the day its line took: nothing of the run reads them
    // again, and many rows to a statement spare each line what a statement on
    // that table costs by itself (the schema's rules on it are set up, and
    // the statement's undo kept, once a statement however many rows it
    // writes).
    void adiaSituacoes() { m_adiado = true; }
    // Writes the instructions and outcomes kept since adiaSituacoes.
    // `cobertura` says which lines of the return went through the block: with
    // every line not ignored (or every line) and one outcome for all, one
    // statement writes them all; otherwise title by title.
    enum class Cobertura { Algumas, TodasAsAtivas, TodasAsLinhas };
    void gravaSituacoes(double retorno, Cobertura cobertura);

    // Keys of what the last run inserted (0 when nothing).
    double instrucaoInserida = 0, movimentoInserido = 0, recebimentoInserido = 0, faturaInserida = 0,
           abatimentoInserido = 0;

private:
    QVariant hoje() const;
    void gravaInstrucoes();
    const QString& insereInstrucoes(int linhas);

    kel::db::Connection& m_c;
    QString m_usuario;
    QVariant m_uid;
    bool m_adiado = false;
    QHash<double, QString> m_situacoes;   // title -> its last outcome
    QVariantList m_instrucoes;             // the kept instructions' values, a row after another
    QHash<int, QString> m_insercoes;       // rows -> the statement that inserts that many
};

} // namespace kel::retorno
