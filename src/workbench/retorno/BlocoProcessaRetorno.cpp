#include "workbench/retorno/BlocoProcessaRetorno.h"
#include "platform/db/Connection.h"
#include "platform/text/Format.h"

namespace kel::retorno {

namespace {

bool nulo(const QVariant& v)
{
    return v.isNull() || !v.isValid();
}

// A date of 1900 or earlier counts as no date.
QVariant dataValida(const QVariant& v)
{
    if (nulo(v))
        return {};
    const QDateTime d = v.toDateTime();
    if (!d.isValid() || d.date().year() <= 1900)
        return {};
    return v;
}

QVariant ouNulo(double v, bool condicao)
{
    return condicao ? QVariant(v) : QVariant();
}

} // namespace

BlocoProcessaRetorno::BlocoProcessaRetorno(kel::db::Connection& c) : m_c(c)
{
    m_usuario = m_c.ExecSQLScalar(QStringLiteral("SELECT /*PRG #7885*/ USER FROM DUAL")).toString().trimmed();
    // The session's user id, which every instruction a line inserts records.
    m_uid = m_c.ExecSQLScalar(QStringLiteral("SELECT /*PRG #7885*/ UID FROM DUAL"));
}

QVariant BlocoProcessaRetorno::hoje() const
{
    // TRUNC(SYSDATE): the server's day, read when the statement runs.
    return kel::text::MakeDateTime(m_c.sysdate().date());
}

void BlocoProcessaRetorno::executa(ParametrosProcessamento& p)
{
    instrucaoInserida = movimentoInserido = recebimentoInserido = faturaInserida = abatimentoInserido = 0;
    const double titulo = p.SEQUENCIAL_TITULO_RECEBER;

    // 1. The bank's own number, only on a title without one and not settled.
    if (p.ATUALIZA_NOSSO_NUMERO == 1)
        m_c.ExecSQL(QStringLiteral("UPDATE /*PRG #7885*/ TORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = :1 "
                                   "WHERE SEQUENCIAL_TITULO_RECEBER = :2 AND NVL(NUMERO_TITULO_BANCO, '.') = '.' "
                                   "AND DATA_BAIXA IS NULL"),
                    {p.NOSSO_NUMERO, titulo});

    // 2. The title's data from the bank, while it is not settled.
    if (p.BAIXADO == 0) {
        // Only a title without the correspondent's number whose portfolio
        // differs from the line's matches (a null portfolio compares as
        // unknown and matches nothing): without the line's portfolio the
        // statement is left out.
        const bool semCarteira = nulo(p.CARTEIRA_RETORNO_BANCO) || (p.CARTEIRA_RETORNO_BANCO.typeId() == QMetaType::QString &&
                                                                    p.CARTEIRA_RETORNO_BANCO.toString().isEmpty());
        if (!semCarteira)
            m_c.ExecSQL(QStringLiteral("UPDATE /*PRG #7885*/ TORVA_FIN.TITULO_RECEBER SET NOSSO_NUMERO_BCOCORRESPONDENTE = :1, "
                                       "CARTEIRA_RETORNO_BANCO = :2 WHERE SEQUENCIAL_TITULO_RECEBER = :3 "
                                       "AND NOSSO_NUMERO_BCOCORRESPONDENTE IS NULL AND DATA_BAIXA IS NULL "
                                       "AND (NOSSO_NUMERO_BCOCORRESPONDENTE <> :1 OR CARTEIRA_RETORNO_BANCO <> :2)"),
                        {p.NOSSO_NUMERO_BCOCORRESPONDENTE, p.CARTEIRA_RETORNO_BANCO, titulo});
        if (!nulo(p.IDENTIFICADOR_TITULO_BANCO))
            m_c.ExecSQL(QStringLiteral("UPDATE /*PRG #7885*/ TORVA_FIN.TITULO_RECEBER SET IDENTIFICADOR_TITULO_BANCO = :1 "
                                       "WHERE SEQUENCIAL_TITULO_RECEBER = :2 AND IDENTIFICADOR_TITULO_BANCO IS NULL"),
                        {p.IDENTIFICADOR_TITULO_BANCO, titulo});
        // Written only when the line gives the value (a title in a bordero):
        // another line's value is never carried into this title.
        if (!nulo(p.RETORNA_TIT_CARTEIRA_COBRANCA))
            m_c.ExecSQL(QStringLiteral("UPDATE /*PRG #7885*/ TORVA_FIN.TITULO_RECEBER SET RETORNADO_CARTEIRA_COBRANCA = :1, "
                                       "USUARIO_RETORNO_CARTEIRA = :2, DATA_RETORNO_CARTEIRA = SYSDATE "
                                       "WHERE SEQUENCIAL_TITULO_RECEBER = :3"),
                        {p.RETORNA_TIT_CARTEIRA_COBRANCA, m_usuario, titulo});
    }

    // 3. The outcome of the return's lines of this title.
    if (m_adiado)
        m_situacoes.insert(titulo, p.SITUACAO);
    else
        m_c.ExecSQL(QStringLiteral("UPDATE /*PRG #7885*/ TORVA_FIN.ARQUIVO_RETORNO SET SITUACAO = :1 "
                                   "WHERE SEQUENCIAL_RETORNO = :2 AND SEQUENCIAL_TITULO_RECEBER = :3"),
                    {p.SITUACAO, p.SEQUENCIAL_RETORNO, titulo});

    // 4. The instruction the bank reported (kept for gravaSituacoes once the
    // caller has called adiaSituacoes).
    if (p.INSERE_INSTRUCAO == 1) {
        instrucaoInserida = double(m_c.nextVal(QStringLiteral("TORVA_FIN.SQ_INSTRUCAO_TITULO")));
        const QVariantList valores = {instrucaoInserida, p.INSTRUCAO_RETORNADA, titulo, p.SEQUENCIAL_RETORNO,
                                      hoje(), m_uid, p.COMPLEMENTO, p.OBS_INSTRUCAO};
        if (m_adiado)
            m_instrucoes.append(valores);
        else
            m_c.ExecSQL(insereInstrucoes(1), valores);
    }

    // 5. Dates of 1900 or earlier are missing; with none, the receipt is of today.
    p.DATA_OPERACAO = dataValida(p.DATA_OPERACAO);
    p.DATA_CREDITO = dataValida(p.DATA_CREDITO);
    if (nulo(p.DATA_OPERACAO) && nulo(p.DATA_CREDITO))
        p.DATA_CREDITO = kel::text::MakeDateTime(m_c.sysdate().date());

    // 6. Receipt, bank movement, abatement: never on a settled title.
    if (p.BAIXADO != 0)
        return;
    const bool parcialOuAbatimento = p.LIQUIDACAO_PARCIAL == 1 || p.INSERE_INSTRUCAO_ABATIMENTO == 1;
    const double bruto = (parcialOuAbatimento && p.VALOR_DESCONTO > 0) ? p.VALOR_PAGO : p.VALOR_BRUTO;
    const double desconto1 = parcialOuAbatimento ? 0 : p.VALOR_DESCONTO;
    const QVariant contaAcrescimo = p.VALOR_ACRESCIMO == 0 ? QVariant() : p.CONTA_ACRESCIMO1;
    const QVariant operacaoOuCredito = nulo(p.DATA_OPERACAO) ? p.DATA_CREDITO : p.DATA_OPERACAO;
    if (p.INSERE_RECEBIMENTO_FATURA == 1) {
        const QVariant contaDesconto = (parcialOuAbatimento || !(p.VALOR_DESCONTO > 0)) ? QVariant() : p.CONTA_DESCONTO1;
        faturaInserida = double(m_c.nextVal(QStringLiteral("TORVA_FIN.SQ_RECEBIMENTO_FATURA")));
        m_c.ExecSQL(QStringLiteral("INSERT /*PRG #7885*/ INTO TORVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, "
                                   "SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, DATA, DATA_BASE, VALOR_BRUTO, VALOR_LIQUIDO, "
                                   "ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, CONTA_ACRESCIMO1, CONTA_ACRESCIMO2, "
                                   "CONTA_DESCONTO1, CONTA_DESCONTO2) VALUES (:1, :2, :3, :4, :4, :5, :6, :7, 0, :8, 0, :9, NULL, "
                                   ":10, NULL)"),
                    {faturaInserida, titulo, p.CODIGO_TIPO_BAIXA, operacaoOuCredito, bruto, p.VALOR_PAGO, p.VALOR_ACRESCIMO,
                     desconto1, contaAcrescimo, contaDesconto});
    } else if (p.INSERE_RECEBIMENTO == 1) {
        const QVariant contaDesconto = (parcialOuAbatimento || p.VALOR_DESCONTO == 0) ? QVariant() : p.CONTA_DESCONTO1;
        const QVariant creditoOuOperacao = nulo(p.DATA_CREDITO) ? p.DATA_OPERACAO : p.DATA_CREDITO;
        movimentoInserido = double(m_c.nextVal(QStringLiteral("TORVA_FIN.SQ_MOVIMENTO_BANCARIO")));
        m_c.ExecSQL(QStringLiteral("INSERT /*PRG #7885*/ INTO TORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, "
                                   "ORIGEM, CODIGO_HISTORICO, VALOR, SEQUENCIAL_CONTA_CORRENTE, DATA, DOCUMENTO, "
                                   "CODIGO_ESPECIE_MOVIMENTO, CODIGO_EMPRESA) VALUES (:1, 'R', :2, :3, :4, :5, :6, :7, :8)"),
                    {movimentoInserido, p.CODIGO_HISTORICO, p.VALOR_PAGO, p.SEQUENCIAL_CONTA_CORRENTE, creditoOuOperacao,
                     p.NUMERO_TITULO, p.CODIGO_ESPECIE_MOVIMENTO, p.CODIGO_EMPRESA});
        recebimentoInserido = double(m_c.nextVal(QStringLiteral("TORVA_FIN.SQ_RECEB_TITULO")));
        m_c.ExecSQL(QStringLiteral("INSERT /*PRG #7885*/ INTO TORVA_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, "
                                   "SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_MOVIMENTO_BANCARIO, CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, "
                                   "VALOR_LIQUIDO, ACRESCIMO1, CONTA_ACRESCIMO1, DESCONTO1, CONTA_DESCONTO1, USUARIO) "
                                   "VALUES (:1, :2, :3, :4, :5, :6, :7, :8, :9, :10, :11, :12)"),
                    {recebimentoInserido, titulo, movimentoInserido, p.CODIGO_TIPO_BAIXA, operacaoOuCredito, bruto, p.VALOR_PAGO,
                     p.VALOR_ACRESCIMO, contaAcrescimo, desconto1, contaDesconto, m_usuario});
    }
    if (p.INSERE_INSTRUCAO_ABATIMENTO == 1 && p.VALOR_DESCONTO > 0) {
        abatimentoInserido = double(m_c.nextVal(QStringLiteral("TORVA_FIN.SQ_INSTRUCAO_TITULO")));
        m_c.ExecSQL(QStringLiteral("INSERT /*PRG #7885*/ INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, "
                                   "CODIGO_INSTRUCAO_COBRANCA, SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_RETORNO, DATA, USUARIO, "
                                   "COMPLEMENTO) VALUES (:1, :2, :3, :4, :5, :6, SUBSTR(ROUND(:7, 2), 1, 100))"),
                    {abatimentoInserido, p.INSTRUCAO_ABATIMENTO_COBRANCA, titulo, p.SEQUENCIAL_RETORNO, hoje(), m_uid,
                     p.VALOR_DESCONTO});
        // The link names the receipt this line inserted, in the column of
        // the table it went to (the two tables number their receipts apart).
        m_c.ExecSQL(QStringLiteral("INSERT /*PRG #7885*/ INTO TORVA_FIN.RELAC_ABATIMENTO_COBRANCA "
                                   "(ID_RELAC_ABATIMENTO_COBRANCA, SEQUENCIAL_INSTRUCAO_RECEBER, ID_RECEBIMENTO_TITULO, "
                                   "SEQUENCIAL_RECEBIMENTO_FATURA) "
                                   "VALUES (TORVA_FIN.SQ_RELAC_ABATIMENTO_COBRANCA.NEXTVAL, :1, :2, :3)"),
                    {abatimentoInserido, ouNulo(recebimentoInserido, recebimentoInserido > 0),
                     ouNulo(faturaInserida, faturaInserida > 0)});
    }
}

namespace {

// The values of one instruction the bank reported, in the columns' order below.
constexpr int kValoresDaInstrucao = 8;
// The most rows one statement inserts: the others go in statements of the
// powers of two below it, so that a run prepares few texts whatever its count.
constexpr int kInstrucoesPorComando = 16;

} // namespace

// The statement inserting `linhas` instructions, each row of the values of one.
const QString& BlocoProcessaRetorno::insereInstrucoes(int linhas)
{
    auto it = m_insercoes.constFind(linhas);
    if (it != m_insercoes.cend())
        return *it;
    QString sql = QStringLiteral("INSERT /*PRG #7885*/ INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, "
                                 "CODIGO_INSTRUCAO_COBRANCA, SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_RETORNO, DATA, USUARIO, "
                                 "COMPLEMENTO, OBSERVACAO) VALUES ");
    for (int linha = 0; linha < linhas; ++linha) {
        const auto p = [&](int coluna) { return QStringLiteral(":") + QString::number(linha * kValoresDaInstrucao + coluna); };
        if (linha > 0)
            sql += QStringLiteral(", ");
        sql += QStringLiteral("(") + p(1) + QStringLiteral(", ") + p(2) + QStringLiteral(", ") + p(3) + QStringLiteral(", ") +
               p(4) + QStringLiteral(", ") + p(5) + QStringLiteral(", ") + p(6) + QStringLiteral(", SUBSTR(NVL(") + p(7) +
               QStringLiteral(", '-'), 1, 100), SUBSTR(") + p(8) + QStringLiteral(", 1, 1024))");
    }
    return *m_insercoes.insert(linhas, sql);
}

void BlocoProcessaRetorno::gravaInstrucoes()
{
    const qsizetype total = m_instrucoes.size() / kValoresDaInstrucao;
    qsizetype feitas = 0;
    for (int linhas = kInstrucoesPorComando; linhas > 0; linhas /= 2)
        for (; total - feitas >= linhas; feitas += linhas)
            m_c.ExecSQL(insereInstrucoes(linhas),
                        m_instrucoes.mid(feitas * kValoresDaInstrucao, qsizetype(linhas) * kValoresDaInstrucao));
    m_instrucoes.clear();
}

void BlocoProcessaRetorno::gravaSituacoes(double retorno, Cobertura cobertura)
{
    gravaInstrucoes();
    if (m_situacoes.isEmpty())
        return;
    bool umaSo = true;
    const QString primeira = m_situacoes.cbegin().value();
    for (const QString& s : std::as_const(m_situacoes))
        umaSo = umaSo && s == primeira;
    // A line without a title ran the block for title 0, which is no title a
    // line without one carries: such a run is written title by title.
    const bool emBloco = umaSo && !m_situacoes.contains(0);
    if (emBloco && cobertura == Cobertura::TodasAsLinhas)
        // Every line gave its title: each line with a title takes the outcome.
        m_c.ExecSQL(QStringLiteral("UPDATE /*PRG #7885*/ TORVA_FIN.ARQUIVO_RETORNO SET SITUACAO = :1 "
                                   "WHERE SEQUENCIAL_RETORNO = :2 AND SEQUENCIAL_TITULO_RECEBER IS NOT NULL"),
                    {primeira, retorno});
    else if (emBloco && cobertura == Cobertura::TodasAsAtivas)
        // The titles are those of the lines not ignored.
        m_c.ExecSQL(QStringLiteral("UPDATE /*PRG #7885*/ TORVA_FIN.ARQUIVO_RETORNO SET SITUACAO = :1 "
                                   "WHERE SEQUENCIAL_RETORNO = :2 AND SEQUENCIAL_TITULO_RECEBER IN "
                                   "(SELECT A.SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.ARQUIVO_RETORNO A "
                                   "WHERE A.SEQUENCIAL_RETORNO = :2 AND NVL(A.EXCLUIDO, 0) = 0)"),
                    {primeira, retorno});
    else
        for (auto it = m_situacoes.cbegin(); it != m_situacoes.cend(); ++it)
            m_c.ExecSQL(QStringLiteral("UPDATE /*PRG #7885*/ TORVA_FIN.ARQUIVO_RETORNO SET SITUACAO = :1 "
                                       "WHERE SEQUENCIAL_RETORNO = :2 AND SEQUENCIAL_TITULO_RECEBER = :3"),
                        {it.value(), retorno, it.key()});
    m_situacoes.clear();
}

} // namespace kel::retorno
