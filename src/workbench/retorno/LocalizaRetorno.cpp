// The lookups of the return lines: title, account, factoring identifier, the
// completion of a line from its title and account, the bank's instructions,
// and the helpers of the processing and the review.
#include "workbench/retorno/ConsultasRetorno.h"
#include "workbench/retorno/MensagensDaJanela.h"
#include "workbench/retorno/DivisaoRecebimento.h"
#include "workbench/retorno/RecusaConfiguracao.h"
#include "core/TextUtils.h"
#include "platform/db/DbError.h"
#include "platform/text/Format.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <algorithm>
#include <cmath>

using kel::data::ClientDataSet;
using kel::db::Query;

namespace kel::retorno {

namespace {

double cents(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// A number as the remarks write it: no thousands separator, no decimals for a whole number.
QString numeroTexto(double v)
{
    return kel::text::FloatToStr(v);
}

// The digits of a text read as a number; false when it has none.
bool numeroDe(const QString& texto, double& valor)
{
    bool ok = false;
    valor = texto.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

// Lets the interface paint during a long step, without paying for it on
// every line: at most every 50 ms and, while a file is read or lines are
// posted (the progress has a length), at most once per hundredth of it, so
// that a slower run (a busy machine, a profiler) does not process the
// window's events more often for the same work. A run's first call (its
// position not past the last one that processed them) is let through as
// before, and so is a call that opens a phase of a step (`agora`).
void processaMensagens(const Progressao& progresso, bool agora)
{
    static QElapsedTimer relogio;
    static const Progressao* leitura = nullptr;
    static int total = 0, ultima = 0;
    if (!QCoreApplication::instance())
        return;
    if (!agora) {
        if (progresso.Max > 0 && &progresso == leitura && progresso.Max == total && progresso.Position > ultima &&
            progresso.Position - ultima < std::max(1, progresso.Max / 100))
            return;
        if (relogio.isValid() && relogio.elapsed() < 50)
            return;
    }
    relogio.start();
    leitura = &progresso;
    total = progresso.Max;
    ultima = progresso.Position;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

std::function<void(int posicao, int maximo)> moveBarra(QProgressBar* barra)
{
    return [barra, pintura = QElapsedTimer()](int posicao, int maximo) mutable {
        if (barra->maximum() != maximo)
            barra->setMaximum(maximo);
        // Each move repaints the bar at once (a step may run without the
        // event loop), and the style paints a bar as wide as the window with
        // rounded, shaded shapes that cost as much as importing a score of
        // lines: a file of many thousand lines repaints it some twenty-five
        // times, not for every line nor a hundred times.
        const int passo = std::max(1, maximo / 25);
        const bool extremo = posicao == 0 || posicao >= maximo || posicao < barra->value();
        if (extremo || (posicao - barra->value() >= passo && (!pintura.isValid() || pintura.hasExpired(100)))) {
            barra->setValue(posicao);
            pintura.start();
        }
    };
}

const QString& ContratoRetorno::Consultas::nomeCampo(CampoLinha c)
{
    static const QString nomes[TotalCamposLinha] = {
        QStringLiteral("ID_ARQUIVO_RETORNO"), QStringLiteral("SEQUENCIAL_RETORNO"), QStringLiteral("EXECUTA_MOV_BANCARIO"),
        QStringLiteral("EXECUTA_RET_INSTRUCAO"), QStringLiteral("ATUALIZA_NOSSO_NUMERO"), QStringLiteral("REJEITADO"),
        QStringLiteral("PROCESSADO"), QStringLiteral("VALOR_PAGO"), QStringLiteral("VALOR_DESPESA"),
        QStringLiteral("VALOR_ENCARGOS"), QStringLiteral("VALOR_ACRESCIMO"), QStringLiteral("VALOR_DESCONTO"),
        QStringLiteral("VALOR_BRUTO"), QStringLiteral("SELECIONA"), QStringLiteral("EXCLUIDO"), QStringLiteral("CONCILIADO"),
        QStringLiteral("COMPLEMENTO"), QStringLiteral("DATA_OPERACAO"), QStringLiteral("CODIGO_EMPRESA"),
        QStringLiteral("CARTEIRA_BANCO"), QStringLiteral("DATA_MOVIMENTO"), QStringLiteral("DATA_CREDITO"),
        QStringLiteral("VENCIDO"), QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("CARTEIRA_TITULO"),
        QStringLiteral("CODIGO_OCORRENCIA"), QStringLiteral("DESCRICAO_OCORRENCIA"), QStringLiteral("OBS_IMPORTACAO"),
        QStringLiteral("CONTA_ACRESCIMO1"), QStringLiteral("CONTA_DESCONTO1"), QStringLiteral("CODIGO_TIPO_BAIXA"),
        QStringLiteral("CODIGO_HISTORICO"), QStringLiteral("CODIGO_ESPECIE_MOVIMENTO"), QStringLiteral("NUMERO_TITULO"),
        QStringLiteral("VALOR_LIQUIDAR_RETORNO"), QStringLiteral("VALOR_TITULO"), QStringLiteral("VALOR_ABERTO"),
        QStringLiteral("NUMERO_CONTA_CORRENTE"), QStringLiteral("DIGITO_CONTA_CORRENTE"), QStringLiteral("NUMERO_AGENCIA"),
        QStringLiteral("DIGITO_AGENCIA")};
    return nomes[c];
}

kel::db::Field& ContratoRetorno::Consultas::achaCampo(kel::db::DataSet& ds, CampoLinha c)
{
    Posicao& p = m_linha[c];
    p = {};
    kel::db::Field& f = ds.FieldByName(nomeCampo(c));   // raises when there is no such field
    const QList<kel::db::FieldDef>& defs = ds.fieldDefs();
    const int i = f.Index();
    if (i < 0 || i >= defs.size() || defs[i].name.isEmpty())
        return f;
    const auto* cds = dynamic_cast<const ClientDataSet*>(&ds);
    p.zero = cds ? cds->coerce(i, QVariant(qint64(0))) : QVariant(qint64(0));
    p.indice = i;
    p.texto = defs[i].name.constData();
    p.dataSet = &ds;
    return f;
}

Query& ContratoRetorno::Consultas::gravacao(kel::db::Connection* c, ClientDataSet& ds, bool inclusao)
{
    // The statements stand while the written fields are those they were built
    // for (compared in place: a store runs for every line of an import). The
    // definitions seen last time, unchanged, answer at once.
    const QList<kel::db::FieldDef>& defs = ds.fieldDefs();
    // The very list of definitions seen last time, held here: a change of any
    // of them would have given the dataset a list of its own.
    if (m_insert && defs.constData() == m_defsVistas.constData() && defs.size() == m_defsVistas.size())
        return inclusao ? *m_insert : *m_update;
    if (!(m_insert && vistasIguais(defs))) {
        m_vistas.clear();
        m_defsVistas = {};
        if (!gravadosIguais(defs))
            preparaGravacao(c, defs);
        for (const kel::db::FieldDef& d : defs)
            m_vistas.push_back({d.name.constData(), bool(d.providerFlags & kel::db::pfInUpdate)});
    }
    m_defsVistas = defs;
    return inclusao ? *m_insert : *m_update;
}

// Whether the definitions are, one by one, those seen last time: the same
// name's text and whether it is written.
bool ContratoRetorno::Consultas::vistasIguais(const QList<kel::db::FieldDef>& defs) const
{
    if (size_t(defs.size()) != m_vistas.size())
        return false;
    bool iguais = true;
    for (qsizetype i = 0; iguais && i < defs.size(); ++i)
        iguais = defs[i].name.constData() == m_vistas[size_t(i)].nome &&
                 bool(defs[i].providerFlags & kel::db::pfInUpdate) == m_vistas[size_t(i)].gravado;
    return iguais;
}

// Whether the written fields are those the statements were built for, at
// the same positions.
bool ContratoRetorno::Consultas::gravadosIguais(const QList<kel::db::FieldDef>& defs) const
{
    bool mesmos = !m_assinatura.isEmpty() || defs.isEmpty();
    qsizetype n = 0;
    for (qsizetype i = 0; mesmos && i < defs.size(); ++i) {
        if (!(defs[i].providerFlags & kel::db::pfInUpdate))
            continue;
        // The names were copied from these definitions: the same text, shared, unless they changed.
        const QString& nome = defs[i].name;
        mesmos = n < m_assinatura.size() && camposGravados[size_t(n)] == int(i)
                 && (nome.constData() == m_assinatura[n].constData() || nome == m_assinatura[n]);
        ++n;
    }
    return mesmos && n == m_assinatura.size();
}

// The insert and the update over the written fields of these definitions.
void ContratoRetorno::Consultas::preparaGravacao(kel::db::Connection* c, const QList<kel::db::FieldDef>& defs)
{
    QStringList nomes;
    std::vector<int> campos;
    for (int i = 0; i < int(defs.size()); ++i)
        if (defs[i].providerFlags & kel::db::pfInUpdate) {
            nomes << defs[i].name;
            campos.push_back(i);
        }
    QStringList parametros, atribuicoes;
    for (int i = 0; i < nomes.size(); ++i) {
        parametros << QStringLiteral(":P%1").arg(i);
        atribuicoes << QStringLiteral("%1 = :P%2").arg(nomes[i]).arg(i);
    }
    // Both statements are built before any of them is kept: a failure
    // leaves the earlier pair (or none) standing whole.
    auto insert = std::make_unique<Query>(c);
    insert->setSQL(QStringLiteral("INSERT INTO TORVA_FIN.ARQUIVO_RETORNO (") + nomes.join(QStringLiteral(", ")) +
                   QStringLiteral(") VALUES (") + parametros.join(QStringLiteral(", ")) + QStringLiteral(")"));
    insert->Prepare();
    auto update = std::make_unique<Query>(c);
    update->setSQL(QStringLiteral("UPDATE TORVA_FIN.ARQUIVO_RETORNO SET ") + atribuicoes.join(QStringLiteral(", ")) +
                   QStringLiteral(" WHERE ID_ARQUIVO_RETORNO = :P%1").arg(nomes.size()));
    update->Prepare();
    m_insert = std::move(insert);
    m_update = std::move(update);
    m_assinatura = nomes;
    camposGravados = std::move(campos);
}

// --- Registers read by the lookups ----------------------------------------------------

// A key of numbers as bound (null apart): their bytes.
ContratoRetorno::Consultas::ChaveNumeros ContratoRetorno::Consultas::chaveValor(double primeiro, const QVariant& v)
{
    ChaveNumeros chave;
    chave.primeiro = primeiro;
    if (numero(v, chave.valor))
        return chave;
    chave.nulo = v.isNull() || !v.isValid();
    chave.valor = chave.nulo ? 0.0 : v.toDouble();
    return chave;
}

namespace {

// The row under the key: kept from an earlier line while the run's cache is
// active, else read now (and, without the cache, only the last row is kept).
// A read that fails keeps nothing.
// The last row asked for answers a key equal to its own (the hash's own
// equality) without hashing.
template <typename Guardados, typename Key, typename Le>
const auto& guardadaOuLida(Guardados& guardados, const Key& chave, bool ativo, Le leitura)
{
    if (ativo) {
        if (guardados.ultimo && guardados.ultimaChave == chave)
            return *guardados.ultimo;
        if (auto it = guardados.porChave.constFind(chave); it != guardados.porChave.constEnd()) {
            guardados.ultimaChave = chave;
            guardados.ultimo = &*it;
            return *it;
        }
    }
    auto r = leitura();
    if (!ativo)
        guardados.clear();
    // (an insert may move the rows: the last one is the new row)
    const auto& novo = *guardados.porChave.insert(chave, std::move(r));
    guardados.ultimaChave = chave;
    guardados.ultimo = &novo;
    return novo;
}

} // namespace

const ContratoRetorno::Consultas::ContaLida& ContratoRetorno::Consultas::conta(kel::db::Connection* c, double chave)
{
    return guardadaOuLida(m_contas, chave, cadastrosAtivo, [&] {
        ContaLida r;
        Query& q = consulta(c, "conta.chave",
                            QStringLiteral("SELECT SEQUENCIAL_CONTA_CORRENTE, SEQ_CONTA_CREDITO, COBRANCA_CAUCIONADA "
                                           "FROM TORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = :CHAVE"));
        q.ParamByName(QStringLiteral("CHAVE")).setAsFloat(chave);
        q.Open();
        if (!q.Eof())
            r = {true, q.Fields(0).AsFloat(), q.Fields(1).Value(), q.Fields(2).Value()};
        return r;
    });
}

const std::vector<ContratoRetorno::Consultas::ContaAtiva>& ContratoRetorno::Consultas::contasAtivas(kel::db::Connection* c,
                                                                                                    double banco)
{
    return guardadaOuLida(m_ativas, banco, cadastrosAtivo, [&] {
        std::vector<ContaAtiva> r;
        Query& q = consulta(c, "conta.ativas",
                            QStringLiteral("SELECT CC.SEQUENCIAL_CONTA_CORRENTE, CC.SEQ_CONTA_CREDITO, CC.COBRANCA_CAUCIONADA, "
                                           "CC.NUMERO_CONTA, CC.DIGITO, CC.CODIGO_EMPRESA_BANCO, "
                                           "TORVA.SO_NUMERO(CC.IDENTIFICACAO_EMPRESA_COBRANCA) IDENTIFICACAO, CC.CODIGO_CEDENTE "
                                           "FROM TORVA_FIN.CONTA_CORRENTE CC "
                                           "JOIN TORVA_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA "
                                           "WHERE AG.CODIGO_BANCO = :BANCO AND CC.ATIVA = 'S' "
                                           "ORDER BY CC.SEQUENCIAL_CONTA_CORRENTE"));
        q.ParamByName(QStringLiteral("BANCO")).setAsFloat(banco);
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            r.push_back({q.Fields(0).AsFloat(), q.Fields(1).Value(), q.Fields(2).Value(), q.Fields(3).AsFloat(), q.Fields(4).AsString(),
                         q.Fields(5).AsString(), q.Fields(6).AsString(), q.Fields(7).AsString()});
        return r;
    });
}

const ContratoRetorno::Consultas::Ajustes& ContratoRetorno::Consultas::ajustes(kel::db::Connection* c, double conta, double titulo,
                                                                                const QVariant& carteira)
{
    return guardadaOuLida(m_ajustes, chaveValor(conta, carteira), cadastrosAtivo, [&] {
        Ajustes r;
        Query& q = consulta(c, "conta.ajustes",
                            QStringLiteral("SELECT P.SEQUENCIAL_CONTA_LIQUIDACAO, P.CODIGO_TIPO_BAIXA, P.CODIGO_HISTORICO_BANCARIO FROM "
                                           "TORVA_FIN.PKG_CONTA_CORRENTE.PPL_CONTA_CORRENTE_RETORNO(:CONTA, :TITULO, :CARTEIRA) P"));
        q.ParamByName(QStringLiteral("CONTA")).setAsFloat(conta);
        q.ParamByName(QStringLiteral("TITULO")).setAsFloat(titulo);
        q.ParamByName(QStringLiteral("CARTEIRA")).setValue(carteira);
        q.Open();
        if (!q.Eof())
            r = {true, q.Fields(0).Value(), q.Fields(1).Value(), q.Fields(2).Value()};
        return r;
    });
}

const ContratoRetorno::Consultas::Empresa& ContratoRetorno::Consultas::empresa(kel::db::Connection* c, const QVariant& codigo)
{
    return guardadaOuLida(m_empresas, chaveValor(0.0, codigo), cadastrosAtivo, [&] {
        Empresa r;
        Query& q = consulta(c, "dados.empresa",
                            QStringLiteral("SELECT HB.CODIGO_ESPECIE_MOVIMENTO, P.CODIGO_HISTORICO, P.CODIGO_TIPO_BAIXA, "
                                           "P.REC_ACRESCIMO1 CONTA_ACRESCIMO1, P.REC_DESCONTO1 CONTA_DESCONTO1, "
                                           "P.TIPO_DESCONTO_COBRANCA, P.INSTRUCAO_ABATIMENTO_COBRANCA\n"
                                           "FROM TORVA_FIN.PARAMETROS P\n"
                                           "LEFT JOIN TORVA_FIN.HISTORICO_BANCARIO HB ON HB.CODIGO_HISTORICO = P.CODIGO_HISTORICO\n"
                                           "WHERE P.CODIGO_EMPRESA = :EMPRESA"));
        q.ParamByName(QStringLiteral("EMPRESA")).setValue(codigo);
        q.Open();
        if (!q.Eof())
            r = {true, q.Fields(0).Value(), q.Fields(1).Value(), q.Fields(2).Value(), q.Fields(3).Value(),
                 q.Fields(4).Value(), q.Fields(5).Value(), q.Fields(6).Value()};
        return r;
    });
}

const ContratoRetorno::Consultas::DadosConta& ContratoRetorno::Consultas::dadosConta(kel::db::Connection* c, double conta)
{
    return guardadaOuLida(m_dadosContas, conta, cadastrosAtivo, [&] {
        DadosConta r;
        Query& q = consulta(c, "dados.contaAgencia",
                            QStringLiteral("SELECT CC.SEQUENCIAL_CONTA_CORRENTE, CC.NUMERO_CONTA, CC.DIGITO DIGITO_CONTA, "
                                           "AG.CODIGO_AGENCIA, AG.DIGITO DIGITO_AGENCIA, "
                                           "NVL(CC.VALOR_LIQUIDAR_RETORNO, 'P') VALOR_LIQUIDAR_RETORNO "
                                           "FROM TORVA_FIN.CONTA_CORRENTE CC "
                                           "LEFT JOIN TORVA_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA "
                                           "WHERE CC.SEQUENCIAL_CONTA_CORRENTE = :CONTA"));
        q.ParamByName(QStringLiteral("CONTA")).setAsFloat(conta);
        q.Open();
        if (!q.Eof())
            r = {true, q.Fields(0).Value(), q.Fields(1).Value(), q.Fields(2).Value(), q.Fields(3).Value(),
                 q.Fields(4).Value(), q.Fields(5).Value()};
        else
            r.valorLiquidar = QStringLiteral("P");   // NVL over an account that is not there
        return r;
    });
}

const ContratoRetorno::Consultas::Especie& ContratoRetorno::Consultas::especie(kel::db::Connection* c, const QVariant& chave)
{
    const ChaveNumeros chaveNumeros = chaveValor(0.0, chave);
    return guardadaOuLida(m_especies, chaveNumeros, cadastrosAtivo, [&] {
        Especie r;
        if (chaveNumeros.nulo)
            return r;   // (a join on a null finds no species)
        Query& q = consulta(c, "titulo.especie",
                            QStringLiteral("SELECT EC.CODIGO_CARTEIRA FROM TORVA_FIN.ESPECIE_COBRANCA EC "
                                           "WHERE EC.ID_ESPECIE_COBRANCA = :ESPECIE"));
        q.Params(0).setValue(chave);
        q.Open();
        if (!q.Eof())
            r = {true, q.Fields(0).Value()};
        return r;
    });
}

ContratoRetorno::CacheCadastros::CacheCadastros(ContratoRetorno& c) : m_c(c)
{
    m_c.m_consultas->limpaCadastros();
    m_c.m_consultas->cadastrosAtivo = true;
}

ContratoRetorno::CacheCadastros::~CacheCadastros()
{
    m_c.m_consultas->cadastrosAtivo = false;
    m_c.m_consultas->limpaCadastros();
}

// --- Title ---------------------------------------------------------------------

// The column of the species' key in the row read with the title by its key.
constexpr int kEspecieAdiantada = 9;

double ContratoRetorno::LocalizaSequencialTitulo(double codigoBanco, double chaveTitulo, const QString& nossoNumero,
                                                 double SeqConta)
{
    // The ways in order, the first that finds a title answering.
    m_adiantado.valido = false;
    double titulo = chaveTitulo > 0 ? tituloPelaChave(codigoBanco, chaveTitulo) : 0;
    if (titulo == 0)
        titulo = tituloPelosDigitosNaConta(codigoBanco, nossoNumero, SeqConta);
    if (titulo == 0)
        titulo = tituloPeloNumeroImpresso(codigoBanco, nossoNumero);
    if (titulo == 0)
        titulo = tituloPelosDigitos(codigoBanco, nossoNumero);
    processaMensagens(ProgressaoImportacao);
    return titulo;
}

// The key read from the file, when it names a title of this bank (a key of
// another bank's title is some other number that happens to exist). The
// title's row for the line's data comes with it (the columns of
// BuscaDadosTitulo's statement, the species' key in place of its portfolio:
// the species, a register, is read apart, kept through a reader's run).
double ContratoRetorno::tituloPelaChave(double codigoBanco, double chaveTitulo)
{
    double titulo = 0;
    Query& q = consulta("titulo.chave",
                        QStringLiteral("SELECT T.SEQUENCIAL_TITULO_RECEBER, T.CODIGO_EMPRESA, T.CODIGO_EMPRESA_LOCAL, T.NUMERO_TITULO,\n"
                                       "  NVL(T.NUMERO_TITULO_BANCO, '.') NOSSO_NUMERO,\n"
                                       "  TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) VALOR,\n"
                                       "  T.DATA_DESCONTO, T.DESCONTO, T.DATA_VENCIMENTO, T.ID_ESPECIE_COBRANCA\n"
                                       "FROM TORVA_FIN.TITULO_RECEBER T\n"
                                       "WHERE T.SEQUENCIAL_TITULO_RECEBER = :CHAVE "
                                       "AND (T.CODIGO_BANCO = :BANCO OR T.BANCO_CORRESPONDENTE = :BANCO)"));
    // (bound by position: CHAVE, then BANCO; run for every line)
    const QVariant chave(chaveTitulo), banco(codigoBanco);
    const QVariant* valores[] = {&chave, &banco};
    q.Open(valores, 2);
    if (!q.Eof()) {
        const QVariantList& linha = q.rows().first();
        if (!Consultas::numero(linha[0], titulo))
            titulo = q.Fields(0).AsFloat();
        // A species' key of another kind (a text where a number belongs)
        // is left to BuscaDadosTitulo's own statement and its join.
        const int tipo = linha[kEspecieAdiantada].typeId();
        if (tipo == QMetaType::Int || tipo == QMetaType::LongLong || tipo == QMetaType::Double ||
            linha[kEspecieAdiantada].isNull()) {
            m_adiantado.valido = true;
            m_adiantado.titulo = titulo;
            m_adiantado.comEspecie = m_consultas->especie(m_connection, linha[kEspecieAdiantada]).existe;
            m_adiantado.valores = linha;   // shared, not copied
        }
    }
    return titulo;
}

// The digits of the bank's number, under the bank and the account (any
// account when none is given).
double ContratoRetorno::tituloPelosDigitosNaConta(double codigoBanco, const QString& nossoNumero, double seqConta)
{
    Query& q = consulta(
        "titulo.digitosConta",
        QStringLiteral(
            "SELECT T.SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.TITULO_RECEBER T\n"
            "WHERE TO_NUMBER(REPLACE(TRANSLATE(T.NUMERO_TITULO_BANCO,TRANSLATE(T.NUMERO_TITULO_BANCO,'1234567890',' '),' '),' ',''))\n"
            "    = TO_NUMBER(REPLACE(TRANSLATE(:NOSSO_NUMERO,TRANSLATE(:NOSSO_NUMERO,'1234567890',' '),' '),' ',''))\n"
            "  AND (T.CODIGO_BANCO = :BANCO OR T.BANCO_CORRESPONDENTE = :BANCO)\n"
            "  AND (NVL(:CONTA, 0) = 0 OR T.SEQUENCIAL_CONTA_CORRENTE = :CONTA OR T.SEQ_CONTA_CORRESPONDENTE = :CONTA)\n"
            "ORDER BY T.SEQUENCIAL_TITULO_RECEBER"));
    q.ParamByName(QStringLiteral("NOSSO_NUMERO")).setAsString(nossoNumero);
    q.ParamByName(QStringLiteral("BANCO")).setAsFloat(codigoBanco);
    q.ParamByName(QStringLiteral("CONTA")).setAsFloat(seqConta);
    q.Open();
    return q.Eof() ? 0 : q.Fields(0).AsFloat();
}

// The number as printed on the boleto, among the open titles of the bank.
double ContratoRetorno::tituloPeloNumeroImpresso(double codigoBanco, const QString& nossoNumero)
{
    Query& q = consulta(
        "titulo.impresso",
        QStringLiteral(
            "SELECT T.SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.TITULO_RECEBER T\n"
            "JOIN TORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE\n"
            "JOIN TORVA_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA\n"
            "JOIN TORVA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA\n"
            "JOIN TORVA_FIN.CARTEIRA CA ON CA.CODIGO_CARTEIRA = EC.CODIGO_CARTEIRA\n"
            "WHERE T.CODIGO_BANCO = :BANCO AND T.DATA_BAIXA IS NULL\n"
            "  AND T.NUMERO_TITULO_BANCO IS NOT NULL AND T.NUMERO_TITULO_BANCO <> '.'\n"
            "  AND TRIM(CASE WHEN CA.IMPRIME_BOLETO = 0 THEN T.NUMERO_TITULO_BANCO\n"
            "    WHEN CA.IMPRIME_BOLETO = 1 THEN CASE\n"
            "      WHEN :BANCO = 1 THEN TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_BRASIL(T.NUMERO_TITULO_BANCO, LENGTH(TRIM(CC.CODIGO_EMPRESA_BANCO)))\n"
            "      WHEN :BANCO = 104 THEN TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_BANCO_CEF(NVL(TRIM(CA.CARTEIRA_REMESSA), CA.CARTEIRA_IMPRESSAO), T.NUMERO_TITULO_BANCO, CC.UTILIZA_COBREBEMX)\n"
            "      WHEN :BANCO IN (237, 633, 229) THEN TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_BRADESCO(NVL(TRIM(CA.CARTEIRA_REMESSA), CA.CARTEIRA_IMPRESSAO), T.NUMERO_TITULO_BANCO)\n"
            "      WHEN :BANCO = 653 THEN LPAD(NVL(TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_BRADESCO(NVL(TRIM(CA.CARTEIRA_REMESSA), CA.CARTEIRA_IMPRESSAO), T.NUMERO_TITULO_BANCO), ' '), 12, ' ')\n"
            "      WHEN :BANCO = 246 THEN CASE WHEN T.CODIGO_BANCO = 237 THEN TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_BRADESCO(CA.CARTEIRA_IMPRESSAO, T.NUMERO_TITULO_BANCO) END\n"
            "      WHEN :BANCO = 348 THEN TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_BRADESCO(CA.CARTEIRA_IMPRESSAO, T.NUMERO_TITULO_BANCO)\n"
            "      WHEN :BANCO = 224 THEN CASE WHEN T.CODIGO_BANCO = 237 THEN TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_BRADESCO(NVL(TRIM(CA.CARTEIRA_REMESSA), CA.CARTEIRA_IMPRESSAO), T.NUMERO_TITULO_BANCO) ELSE T.NUMERO_TITULO_BANCO END\n"
            "      WHEN :BANCO = 399 THEN TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_HSBC(T.NUMERO_TITULO_BANCO)\n"
            "      WHEN :BANCO = 637 THEN TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_HSBC(T.NUMERO_TITULO_BANCO)\n"
            "      WHEN :BANCO = 320 THEN '0' || TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_BICBANCO(AG.CODIGO_AGENCIA, T.NUMERO_TITULO_BANCO)\n"
            "      WHEN :BANCO = 707 THEN TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_BRADESCO(CA.VARIACAO, T.NUMERO_TITULO_BANCO)\n"
            "      WHEN :BANCO = 409 THEN TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_UNIBANCO(T.NUMERO_TITULO_BANCO)\n"
            "      WHEN :BANCO = 422 THEN TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_SAFRA(T.NUMERO_TITULO_BANCO)\n"
            "      WHEN :BANCO = 453 THEN TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_RURAL(CC.IDENTIFICACAO_EMPRESA_COBRANCA, SUBSTR(T.NUMERO_TITULO_BANCO, -7))\n"
            "      WHEN :BANCO = 745 THEN TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_CITIBANK(T.NUMERO_TITULO_BANCO)\n"
            "      WHEN :BANCO IN (353, 33, 4) THEN TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_SANTANDER(T.NUMERO_TITULO_BANCO)\n"
            "      WHEN :BANCO = 748 THEN TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_SICREDI(AG.CODIGO_AGENCIA, CC.POSTO_AGENCIA, NVL(CC.CODIGO_CEDENTE, CC.NUMERO_CONTA), T.NUMERO_TITULO_BANCO)\n"
            "      ELSE T.NUMERO_TITULO_BANCO END\n"
            "    END) = :NOSSO_NUMERO\n"
            "ORDER BY T.SEQUENCIAL_TITULO_RECEBER"));
    q.ParamByName(QStringLiteral("BANCO")).setAsFloat(codigoBanco);
    q.ParamByName(QStringLiteral("NOSSO_NUMERO")).setAsString(nossoNumero);
    q.Open();
    return q.Eof() ? 0 : q.Fields(0).AsFloat();
}

// The digits of the bank's number under the bank, any account.
double ContratoRetorno::tituloPelosDigitos(double codigoBanco, const QString& nossoNumero)
{
    Query& q = consulta(
        "titulo.digitos",
        QStringLiteral(
            "SELECT T.SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.TITULO_RECEBER T\n"
            "WHERE TO_NUMBER(REPLACE(TRANSLATE(T.NUMERO_TITULO_BANCO,TRANSLATE(T.NUMERO_TITULO_BANCO,'0123456789',' '),' '),' ',''))\n"
            "    = TO_NUMBER(REPLACE(TRANSLATE(:NOSSO_NUMERO,TRANSLATE(:NOSSO_NUMERO,'0123456789',' '),' '),' ',''))\n"
            "  AND (T.CODIGO_BANCO = :BANCO OR T.BANCO_CORRESPONDENTE = :BANCO)\n"
            "ORDER BY T.SEQUENCIAL_TITULO_RECEBER"));
    q.ParamByName(QStringLiteral("NOSSO_NUMERO")).setAsString(nossoNumero);
    q.ParamByName(QStringLiteral("BANCO")).setAsFloat(codigoBanco);
    q.Open();
    return q.Eof() ? 0 : q.Fields(0).AsFloat();
}

// --- Account -------------------------------------------------------------------

void ContratoRetorno::LocalizaChaveConta(double codigoBanco, double numeroConta, const QString& identificacaoEmpresaBanco,
                                         double chaveTitulo, double& chaveConta, double& chaveContaOriginal,
                                         double& cobrancaCaucionada, double carteirabanco)
{
    chaveContaOriginal = 0;
    const double candidata = chaveConta;
    chaveConta = 0;
    auto achou = [&](double propria, const QVariant& credito, const QVariant& caucionada) {
        chaveConta = (credito.isNull() || !credito.isValid()) ? propria : credito.toDouble();
        chaveContaOriginal = propria;
        cobrancaCaucionada = caucionada.toDouble();
    };

    // A. The key read from the file (active or not).
    Consultas& consultas = *m_consultas;
    if (const Consultas::ContaLida& lida = consultas.conta(m_connection, candidata); lida.existe)
        achou(lida.chave, lida.credito, lida.caucionada);

    // The other stages look among the bank's active accounts, first in key order.
    using Conta = Consultas::ContaAtiva;
    const std::vector<Conta>* contas = nullptr;
    auto ativas = [&]() -> const std::vector<Conta>& {
        if (!contas)
            contas = &consultas.contasAtivas(m_connection, codigoBanco);
        return *contas;
    };
    auto procura = [&](const std::function<bool(const Conta&)>& condicao) {
        if (chaveConta != 0)
            return;
        for (const Conta& c : ativas())
            if (condicao(c)) {
                achou(c.chave, c.credito, c.caucionada);
                return;
            }
    };
    // Numbers held as text compare as numbers; a text that is no number matches nothing.
    auto igualNumero = [](const QString& texto, double valor) {
        double v;
        return numeroDe(texto, v) && v == valor;
    };

    // B. The account number.
    procura([&](const Conta& c) { return c.numero == numeroConta; });
    // C. The company's code at the bank, as a number.
    // (the text read as a number only when the stage looks)
    if (chaveConta == 0) {
        const double v = kel::core::TextoParaValor(identificacaoEmpresaBanco, 0);
        procura([&](const Conta& c) { return igualNumero(c.codigoEmpresaBanco, v) || igualNumero(c.identificacao, v); });
    }
    // D. The same, as texts (an empty text matches nothing).
    if (!identificacaoEmpresaBanco.isEmpty())
        procura([&](const Conta& c) {
            return c.codigoEmpresaBanco == identificacaoEmpresaBanco || c.identificacao == identificacaoEmpresaBanco;
        });
    // E. The account that liquidates this title's payments.
    if (chaveContaOriginal > 0) {
        const Consultas::Ajustes& ajustes = consultas.ajustes(m_connection, chaveContaOriginal, chaveTitulo, carteirabanco);
        if (ajustes.existe && !(ajustes.liquidacao.isNull() || !ajustes.liquidacao.isValid()))
            chaveConta = ajustes.liquidacao.toDouble();
    }
    // F. The account number followed by its check digit.
    procura([&](const Conta& c) {
        return igualNumero(kel::text::FloatToStr(c.numero) + c.digito, numeroConta);
    });
    // G. Sicredi: the assignor code.
    if (codigoBanco == 748)
        procura([&](const Conta& c) { return igualNumero(c.cedente, numeroConta); });
    if (chaveConta == 0)
        chaveContaOriginal = 0;
}

double ContratoRetorno::LocalizaTituloFactoring(double /*codigoBanco*/, double identificadorTitulo)
{
    if (identificadorTitulo <= 0)
        return 0;
    Query& q = consulta("titulo.factoring",
                        QStringLiteral("SELECT /*PRG #7885*/ SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.TITULO_RECEBER "
                                       "WHERE IDENTIFICADOR_TITULO_BANCO = :IDENTIFICADOR ORDER BY SEQUENCIAL_TITULO_RECEBER"));
    q.ParamByName(QStringLiteral("IDENTIFICADOR")).setAsFloat(identificadorTitulo);
    q.Open();
    return q.Eof() ? 0 : q.Fields(0).AsFloat();
}

// --- Instructions ----------------------------------------------------------------

ContratoRetorno::CacheInstrucoes::CacheInstrucoes(ContratoRetorno& c) : m_c(c)
{
    m_c.m_consultas->cacheAtivo = true;
}

ContratoRetorno::CacheInstrucoes::~CacheInstrucoes()
{
    m_c.m_consultas->cacheAtivo = false;
    m_c.m_consultas->instrucao.clear();
    m_c.m_consultas->liquida.clear();
    m_c.m_consultas->descricao.clear();
    m_c.m_consultas->complemento.clear();
}

int ContratoRetorno::BuscaInstrucaoBanco(int InstrucaoRecebida, int Banco)
{
    Consultas& consultas = *m_consultas;
    const qint64 chave = Consultas::chave(InstrucaoRecebida, Banco);
    if (consultas.cacheAtivo)
        if (auto it = consultas.instrucao.constFind(chave); it != consultas.instrucao.constEnd())
            return *it;
    Query& q = consulta("instrucao.troca",
                        QStringLiteral("SELECT TORVA_FIN.PKG_INSTRUCAO_COBRANCA.TROCA_INSTRUCAO_COBRANCA(:BANCO, :CODIGO, 'RET') "
                                       "INSTRUCAO FROM DUAL"));
    q.ParamByName(QStringLiteral("BANCO")).setAsInteger(Banco);
    q.ParamByName(QStringLiteral("CODIGO")).setAsInteger(InstrucaoRecebida);
    q.Open();
    const int r = q.Eof() ? -1 : (q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger());
    if (consultas.cacheAtivo)
        consultas.instrucao.insert(chave, r);
    return r;
}

int ContratoRetorno::BuscaInstrucaoBancoLiquida(int InstrucaoRecebida, int Banco)
{
    if (InstrucaoRecebida <= 0 || Banco <= 0)
        return 0;
    Consultas& consultas = *m_consultas;
    const qint64 chave = Consultas::chave(InstrucaoRecebida, Banco);
    if (consultas.cacheAtivo)
        if (auto it = consultas.liquida.constFind(chave); it != consultas.liquida.constEnd())
            return *it;
    Query& q = consulta("instrucao.liquida",
                        QStringLiteral("SELECT NVL(IB.LIQUIDA_TITULO, 0) LIQUIDA FROM TORVA_FIN.INSTRUCAO_BANCO IB "
                                       "JOIN TORVA_FIN.INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = IB.CODIGO_INSTRUCAO_COBRANCA "
                                       "WHERE IB.CODIGO_BANCO = :BANCO AND IB.CODIGO_INSTRUCAO = :CODIGO "
                                       "AND NVL(IC.GERA_REMESSA, 0) = 0 ORDER BY IB.CODIGO_INSTRUCAO_COBRANCA"));
    q.ParamByName(QStringLiteral("BANCO")).setAsInteger(Banco);
    q.ParamByName(QStringLiteral("CODIGO")).setAsInteger(InstrucaoRecebida);
    q.Open();
    const int r = q.Eof() ? 0 : q.Fields(0).AsInteger();
    if (consultas.cacheAtivo)
        consultas.liquida.insert(chave, r);
    return r;
}

QString ContratoRetorno::BuscaRetornoCobrancaConta(double codigo_banco, double conta, double& seqConta)
{
    Query& q = consulta("conta.leitor",
                        QStringLiteral("SELECT CC.SEQUENCIAL_CONTA_CORRENTE, CC.RETORNO_COBRANCA_ELETRONICA LEITOR_CONTA, "
                                       "B.RETORNO_COBRANCA_ELETRONICA LEITOR_BANCO FROM TORVA_FIN.BANCO B "
                                       "JOIN TORVA_FIN.AGENCIA AG ON AG.CODIGO_BANCO = B.CODIGO_BANCO "
                                       "JOIN TORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_AGENCIA = AG.SEQUENCIAL_AGENCIA "
                                       "WHERE B.CODIGO_BANCO = :BANCO AND (:CONTA = 0 OR CC.NUMERO_CONTA = :CONTA) "
                                       "ORDER BY CC.SEQUENCIAL_CONTA_CORRENTE"));
    q.ParamByName(QStringLiteral("BANCO")).setAsFloat(codigo_banco);
    q.ParamByName(QStringLiteral("CONTA")).setAsFloat(conta);
    q.Open();
    if (q.Eof()) {
        seqConta = 0;
        return {};
    }
    seqConta = q.Fields(0).AsFloat();
    QString leitor = q.Fields(1).AsString().trimmed();
    if (leitor.isEmpty())
        leitor = q.Fields(2).AsString();
    return leitor.trimmed();
}

// --- Completing a line --------------------------------------------------------------

namespace {

// The writes of a line's completion, made in one go (in the order given) where
// the line's data is complete, before anything else reads the line.
class Escritas {
public:
    explicit Escritas(ClientDataSet& ds) : m_ds(ds) {}
    ~Escritas()
    {
        for (int i = 0; i < m_p; ++i)
            proprio(i)->~QVariant();
    }
    Escritas(const Escritas&) = delete;
    Escritas& operator=(const Escritas&) = delete;
    // A value held elsewhere (a row read, a constant), written as it is.
    void escreve(int campo, const QVariant& v)
    {
        m_campos[m_n] = campo;
        m_valores[m_n++] = &v;
    }
    // A value made here, kept until the writes are made (made in place: a
    // line makes only a few of them).
    void escreveValor(int campo, QVariant v)
    {
        Q_ASSERT(m_p < kProprios);
        QVariant* p = new (proprio(m_p)) QVariant(std::move(v));
        ++m_p;
        escreve(campo, *p);
    }
    // As Field::setAsString writes a text: the empty text as null.
    void escreveTexto(int campo, const QString& t) { escreveValor(campo, t.isEmpty() ? QVariant() : QVariant(t)); }
    void grava()
    {
        const int n = m_n;
        m_n = 0;
        if (n > 0)
            m_ds.setFieldValues(m_campos, m_valores, n);
    }

private:
    ClientDataSet& m_ds;
    int m_campos[32];
    const QVariant* m_valores[32];
    static constexpr int kProprios = 16;
    QVariant* proprio(int i) { return reinterpret_cast<QVariant*>(m_proprios) + i; }
    alignas(QVariant) unsigned char m_proprios[kProprios * sizeof(QVariant)];
    int m_n = 0, m_p = 0;
};

const QVariant nenhum, ponto(QStringLiteral(".")), sim(qint64(1)), nao(qint64(0)), carteiraZero(0);

// What a line's completion takes from its title, its company's parameters
// and its account: the values of the rows read (not copied), null where
// there is none.
struct DadosTitulo {
    const QVariant *titulo = &nenhum, *empresa = &nenhum, *numeroTitulo = &nenhum, *nossoNumero = &nenhum,
                   *valor = &nenhum, *dataDesconto = &nenhum, *desconto = &nenhum, *vencimento = &nenhum,
                   *carteiraEspecie = &nenhum, *conta = &nenhum, *numeroConta = &nenhum, *digitoConta = &nenhum,
                   *agencia = &nenhum, *digitoAgencia = &nenhum, *valorLiquidar = &nenhum,
                   *especieMovimento = &nenhum, *historico = &nenhum, *tipoBaixa = &nenhum,
                   *contaAcrescimo = &nenhum, *contaDesconto = &nenhum, *tipoDesconto = &nenhum,
                   *instrucaoAbatimento = &nenhum;
};

// Null or without a value (the kinds read from the database answered
// without a call).
bool nulo(const QVariant& v)
{
    namespace qi = kel::qtinterno;
    const qi::TipoInterno t = qi::tipo(v);
    if (qi::marcadoNulo(v) || !t)
        return true;
    if (t == qi::tipoDe<double>() || t == qi::tipoDe<qlonglong>() || t == qi::tipoDe<QString>() ||
        t == qi::tipoDe<QDateTime>())
        return false;
    return v.isNull();
}

} // namespace

// A line's completion by its title, in its stages: the title's data read,
// the due date and portfolio written, the occurrence's description, the
// remarks of what was not found, the company's discount rule, then the
// parameters, the receipt's split, the account and the agency. The writes
// wait in `escritas` and are made at once where the line is complete.
struct ContratoRetorno::CompletaLinha {
    using C = Consultas;

    CompletaLinha(ContratoRetorno& contratoRetorno, double contaCorrente, double contaOriginal, double tituloReceber)
        : contrato(contratoRetorno), ds(contratoRetorno.cdsRetorno), consultas(*contratoRetorno.m_consultas),
          contaCorrente(contaCorrente), contaOriginal(contaOriginal), tituloReceber(tituloReceber), escritas(ds)
    {
    }

    ContratoRetorno& contrato;
    ClientDataSet& ds;
    Consultas& consultas;
    const double contaCorrente, contaOriginal, tituloReceber;
    QVariantList linhaTitulo;   // the title's row the data points into
    DadosTitulo dados;
    bool temLinha = false;   // a title with its parameters, or no title and an account
    Escritas escritas;

    kel::db::Field& campo(C::CampoLinha f) { return consultas.campo(ds, f); }
    int indice(C::CampoLinha f) { return consultas.indice(ds, f); }
    bool encontrado() const { return temLinha && !nulo(*dados.titulo) && !nulo(*dados.conta); }

    // The account's data (from the run's cache when there is one); whether
    // the account exists.
    bool leConta()
    {
        const Consultas::DadosConta& conta = consultas.dadosConta(contrato.m_connection, contaCorrente);
        dados.conta = &conta.conta;
        dados.numeroConta = &conta.numero;
        dados.digitoConta = &conta.digito;
        dados.agencia = &conta.agencia;
        dados.digitoAgencia = &conta.digitoAgencia;
        dados.valorLiquidar = &conta.valorLiquidar;
        return conta.existe;
    }

    // The title's row: the one read with the title by its key just before,
    // else read now (shared with the query's row, not copied). The species'
    // portfolio: that of the species of the row's key when the row came with
    // the key, else the row's own (null when it did not come with the key).
    bool leTitulo(const QVariant*& carteiraEspecie)
    {
        bool temTitulo;
        if (contrato.m_adiantado.valido && contrato.m_adiantado.titulo == tituloReceber) {
            temTitulo = contrato.m_adiantado.comEspecie;
            linhaTitulo = std::move(contrato.m_adiantado.valores);
            if (temTitulo)
                carteiraEspecie = &consultas.especie(contrato.m_connection, linhaTitulo[kEspecieAdiantada]).carteira;
        } else {
            Query& qt = contrato.consulta(
                "dados.titulo",
                QStringLiteral(
                    "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.CODIGO_EMPRESA, T.CODIGO_EMPRESA_LOCAL, T.NUMERO_TITULO,\n"
                    "  NVL(T.NUMERO_TITULO_BANCO, '.') NOSSO_NUMERO,\n"
                    "  TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) VALOR,\n"
                    "  T.DATA_DESCONTO, T.DESCONTO, T.DATA_VENCIMENTO,\n"
                    "  EC.CODIGO_CARTEIRA CARTEIRA_ESP_COBRANCA\n"
                    "FROM TORVA_FIN.TITULO_RECEBER T\n"
                    "JOIN TORVA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA\n"
                    "WHERE T.SEQUENCIAL_TITULO_RECEBER = :TITULO"));
            qt.Params(0).setAsFloat(tituloReceber);
            qt.Open();
            temTitulo = !qt.Eof();
            if (temTitulo)
                linhaTitulo = qt.rows().first();
        }
        contrato.m_adiantado.valido = false;
        return temTitulo;
    }

    // The title with its company's parameters and its account's settings for
    // the original account and the line's portfolio (both from the run's
    // cache when there is one); without either, no row at all. The account's
    // own settings overrule the company's history and kind of settlement.
    void tomaTitulo(const QVariant* carteiraEspecie, const QVariant& carteira)
    {
        const Consultas::Empresa& empresa = consultas.empresa(contrato.m_connection, linhaTitulo[2]);
        const Consultas::Ajustes* ajustes =
            empresa.existe ? &consultas.ajustes(contrato.m_connection, contaOriginal, tituloReceber, carteira) : nullptr;
        if (!ajustes || !ajustes->existe)
            return;
        temLinha = true;
        const QVariant* valores = linhaTitulo.constData();
        dados.titulo = &valores[0];
        dados.empresa = &valores[1];
        dados.numeroTitulo = &valores[3];
        dados.nossoNumero = &valores[4];
        dados.valor = &valores[5];
        dados.dataDesconto = &valores[6];
        dados.desconto = &valores[7];
        dados.vencimento = &valores[8];
        dados.carteiraEspecie = carteiraEspecie ? carteiraEspecie : &valores[9];
        leConta();
        dados.especieMovimento = &empresa.especieMovimento;
        dados.historico = nulo(ajustes->historico) ? &empresa.historico : &ajustes->historico;
        dados.tipoBaixa = nulo(ajustes->tipoBaixa) ? &empresa.tipoBaixa : &ajustes->tipoBaixa;
        dados.contaAcrescimo = &empresa.contaAcrescimo;
        dados.contaDesconto = &empresa.contaDesconto;
        dados.tipoDesconto = &empresa.tipoDesconto;
        dados.instrucaoAbatimento = &empresa.instrucaoAbatimento;
    }

    // No title's row (or one without its collection species): the account
    // alone when no title has the key at all, else nothing.
    void semTitulo()
    {
        Query& existe = contrato.consulta("dados.existe",
                                          QStringLiteral("SELECT 1 FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO"));
        existe.Params(0).setAsFloat(tituloReceber);
        existe.Open();
        if (existe.Eof() && leConta()) {
            temLinha = true;
            dados.nossoNumero = &ponto;
        } else {
            dados = {};
        }
    }

    void leDados()
    {
        const QVariant carteira = campo(C::CARTEIRA_BANCO).Value();
        const QVariant* carteiraEspecie = nullptr;
        if (leTitulo(carteiraEspecie))
            tomaTitulo(carteiraEspecie, carteira);
        else
            semTitulo();
    }

    // Whether the title is overdue on the day the line refers to (operation,
    // else movement, else credit date), its due date and its portfolio.
    void gravaVencimento()
    {
        QDateTime referencia = campo(C::DATA_OPERACAO).AsDateTime();
        if (!referencia.isValid())
            referencia = campo(C::DATA_MOVIMENTO).AsDateTime();
        if (!referencia.isValid())
            referencia = campo(C::DATA_CREDITO).AsDateTime();
        const QVariant& vencimento = *dados.vencimento;
        // A title without due date (or no title) is not overdue.
        const bool vencido = !nulo(vencimento) && referencia.isValid() && vencimento.toDateTime() < referencia;
        escritas.escreve(indice(C::VENCIDO), vencido ? sim : nao);
        escritas.escreve(indice(C::DATA_VENCIMENTO), nulo(vencimento) ? nenhum : vencimento);
        escritas.escreve(indice(C::CARTEIRA_TITULO), nulo(*dados.carteiraEspecie) ? carteiraZero : *dados.carteiraEspecie);
    }

    // The description of the instruction the occurrence maps to (kept per
    // instruction while the run's cache lives).
    void gravaDescricaoOcorrencia(int instrucao)
    {
        QString descricao;
        if (instrucao > 0 && consultas.cacheAtivo && consultas.descricao.contains(instrucao)) {
            descricao = consultas.descricao.value(instrucao);
        } else if (instrucao > 0) {
            Query& qd = contrato.consulta("dados.descricao",
                                          QStringLiteral("SELECT DESCRICAO FROM TORVA_FIN.INSTRUCAO_COBRANCA WHERE CODIGO_INSTRUCAO_COBRANCA = :CODIGO"));
            qd.ParamByName(QStringLiteral("CODIGO")).setAsInteger(instrucao);
            qd.Open();
            if (!qd.Eof())
                descricao = qd.Fields(0).AsString();
            if (consultas.cacheAtivo)
                consultas.descricao.insert(instrucao, descricao);
        }
        escritas.escreveTexto(indice(C::DESCRICAO_OCORRENCIA), descricao);
    }

    // The remarks of what the line's keys did not find (the keys' texts are
    // made only for a remark).
    QString textoTitulo() const { return numeroTexto(tituloReceber); }
    QString textoConta() const { return numeroTexto(contaCorrente); }
    void anotaSemLinha()
    {
        escritas.escreveTexto(indice(C::OBS_IMPORTACAO), QStringLiteral("Chave Tít(") + textoTitulo() +
                                                              QStringLiteral(") Chave Conta Corrente(") + textoConta() +
                                                              QStringLiteral(") não encontrados!"));
    }
    void anotaInstrucaoNaoCadastrada()
    {
        escritas.escreveTexto(
            indice(C::OBS_IMPORTACAO),
            QStringLiteral("Chave Tít(") + textoTitulo() + QStringLiteral(") - Código Instrução (") +
                numeroTexto(campo(C::CODIGO_OCORRENCIA).AsFloat()) +
                QStringLiteral(") Não Cadastrado para esse Banco. Por favor Verifique no cadasro de Instrução Cobrança, Grade Instrução Banco !"));
    }
    void anotaNaoEncontrado()
    {
        const int obs = indice(C::OBS_IMPORTACAO);
        if (nulo(*dados.titulo))
            escritas.escreveTexto(obs, QStringLiteral("Chave Tít(") + textoTitulo() + QStringLiteral(") não encontrado!"));
        else if (nulo(*dados.conta))
            escritas.escreveTexto(obs, QStringLiteral("Chave Conta Corrente(") + textoConta() + QStringLiteral(") não encontrados!"));
    }

    // A company that gives its discounts as an abatement instruction must
    // name that instruction: the processing stops here (the line's writes
    // made) when it does not.
    void exigeInstrucaoAbatimento()
    {
        const QVariant& abatimento = *dados.instrucaoAbatimento;
        if (dados.tipoDesconto->toString() != QStringLiteral("I") || (!nulo(abatimento) && abatimento.toDouble() > 0))
            return;
        escritas.grava();
        contrato.ExibeMensagem(QStringLiteral("Nos parametros financeiros foi informado que quando houver desconto terá que gerar uma "
                                       "instrução de abatimento porém a mesma não foi configurada, por favor, informe-a na aba "
                                       "\"Cobrança, quadro Arquivos Remessa/Retorno, campo Forma de Desconto"),
                        alerta);
        throw RecusaConfiguracao();
    }

    // The company's parameters and the title's numbers; the bank's number is
    // to be recorded when the title has none.
    void gravaParametros()
    {
        const std::pair<C::CampoLinha, const QVariant*> parametros[] = {
            {C::CODIGO_EMPRESA, dados.empresa}, {C::CONTA_ACRESCIMO1, dados.contaAcrescimo},
            {C::CONTA_DESCONTO1, dados.contaDesconto}, {C::CODIGO_TIPO_BAIXA, dados.tipoBaixa},
            {C::CODIGO_HISTORICO, dados.historico},
            {C::CODIGO_ESPECIE_MOVIMENTO, dados.especieMovimento},
            {C::NUMERO_TITULO, dados.numeroTitulo}, {C::VALOR_LIQUIDAR_RETORNO, dados.valorLiquidar}};
        for (const auto& [f, v] : parametros)
            escritas.escreve(indice(f), *v);
        escritas.escreve(indice(C::ATUALIZA_NOSSO_NUMERO), dados.nossoNumero->toString() == QStringLiteral(".") ? sim : nao);
    }

    // Whether the title has no receipt yet: counted only where the rule asks.
    bool semRecebimento()
    {
        Query& qr = contrato.consulta("dados.recebimentos",
                                      QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO R "
                                                     "WHERE R.SEQUENCIAL_TITULO_RECEBER = :TITULO"));
        qr.ParamByName(QStringLiteral("TITULO")).setAsFloat(tituloReceber);
        qr.Open();
        return qr.Fields(0).AsFloat() == 0;
    }

    // The amount paid split into gross, additions and discount against the
    // title's open value; the title's discount taken only by a payment within
    // its value, made by the discount's date, on a title without receipts.
    void gravaRecebimento()
    {
        const double t = cents(dados.valor->toDouble());
        const double p = cents(campo(C::VALOR_PAGO).AsFloat());
        const double desconto = dados.desconto->toDouble();
        const bool tomaDesconto =
            pagoNoPrazoDoDesconto(t, p, campo(C::DATA_MOVIMENTO).Value(), *dados.dataDesconto, desconto) && semRecebimento();
        const DivisaoRecebimento divisao = divideRecebimento(t, p, tomaDesconto ? desconto : 0);
        escritas.escreveValor(indice(C::VALOR_BRUTO), divisao.bruto);
        escritas.escreveValor(indice(C::VALOR_ACRESCIMO), divisao.acrescimo);
        escritas.escreveValor(indice(C::VALOR_DESCONTO), divisao.desconto);
        escritas.escreveValor(indice(C::VALOR_TITULO), t);
        escritas.escreveValor(indice(C::VALOR_PAGO), p);
        escritas.escreve(indice(C::VALOR_ABERTO), *dados.valor);
    }

    void gravaConta()
    {
        escritas.escreve(indice(C::NUMERO_CONTA_CORRENTE), *dados.numeroConta);
        escritas.escreve(indice(C::DIGITO_CONTA_CORRENTE), *dados.digitoConta);
    }

    void gravaAgencia()
    {
        escritas.escreve(indice(C::NUMERO_AGENCIA), *dados.agencia);
        escritas.escreve(indice(C::DIGITO_AGENCIA), *dados.digitoAgencia);
    }
};

bool ContratoRetorno::BuscaDadosTitulo(double ContaCorrente, double ContaCorrenteOriginal, double TituloReceber,
                                       bool SetarDadosOcorrencia, bool SetarDadosParametros, bool SetarValorRecebimento,
                                       bool SetarDadosConta, bool SetarDadosAgencia)
{
    CompletaLinha linha(*this, ContaCorrente, ContaCorrenteOriginal, TituloReceber);
    linha.leDados();
    const bool encontrado = linha.encontrado();

    ClientDataSet& ds = cdsRetorno;
    if (ds.State() != kel::data::DataSetState::Edit && ds.State() != kel::data::DataSetState::Insert)
        ds.Edit();
    linha.gravaVencimento();

    const int bancoRetorno = CampoRetorno(QStringLiteral("CODIGO_BANCO")).toInt();
    const int instrucao = BuscaInstrucaoBanco(linha.campo(Consultas::CODIGO_OCORRENCIA).AsInteger(), bancoRetorno);
    if (SetarDadosOcorrencia)
        linha.gravaDescricaoOcorrencia(instrucao);

    if (!linha.temLinha) {
        linha.anotaSemLinha();
        linha.escritas.grava();
        return false;
    }
    if (instrucao == 0) {
        linha.anotaInstrucaoNaoCadastrada();
        linha.escritas.grava();
        return encontrado;
    }
    if (!encontrado)
        linha.anotaNaoEncontrado();
    linha.exigeInstrucaoAbatimento();

    if (SetarDadosParametros)
        linha.gravaParametros();
    if (SetarValorRecebimento && !nulo(*linha.dados.titulo))
        linha.gravaRecebimento();
    if (SetarDadosConta)
        linha.gravaConta();
    if (SetarDadosAgencia)
        linha.gravaAgencia();
    linha.escritas.grava();
    return encontrado;
}

// --- Helpers of the processing and the review -----------------------------------------

int ContratoRetorno::RetornadoCartCobranca(double ASequencial)
{
    Query& q = consulta("ajuda.retornado",
                        QStringLiteral("SELECT NVL(RETORNADO_CARTEIRA_COBRANCA, 0) FROM TORVA_FIN.TITULO_RECEBER "
                                       "WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO"));
    q.ParamByName(QStringLiteral("TITULO")).setAsFloat(ASequencial);
    q.Open();
    return q.Eof() ? 0 : q.Fields(0).AsInteger();
}

int ContratoRetorno::RetornaTitCartCobranca(double ACod, double ATipoCobranca1, double ATipoCobranca2)
{
    Query& q = consulta("ajuda.retornaCarteira",
                        QStringLiteral("SELECT NVL(RETORNA_TIT_CARTEIRA_COBRANCA, 0), TIPO_COBRANCA1, TIPO_COBRANCA2 "
                                       "FROM TORVA_FIN.INSTRUCAO_BANCO WHERE CODIGO_INSTRUCAO_COBRANCA = :CODIGO "
                                       "ORDER BY CODIGO_BANCO, CODIGO_INSTRUCAO"));
    q.ParamByName(QStringLiteral("CODIGO")).setAsFloat(ACod);
    q.Open();
    if (q.Eof())
        return 0;
    const int r = q.Fields(0).AsInteger();
    if (r == 1 && ((!q.Fields(1).IsNull() && q.Fields(1).AsFloat() != ATipoCobranca1) ||
                   (!q.Fields(2).IsNull() && q.Fields(2).AsFloat() != ATipoCobranca2)))
        return 0;
    return r;
}

double ContratoRetorno::BuscaTipoBaixaContaRetorno(double titulo, double conta, double carteira)
{
    Query& q = consulta("ajuda.tipoBaixaConta",
                        QStringLiteral("SELECT P.CODIGO_TIPO_BAIXA FROM "
                                       "TORVA_FIN.PKG_CONTA_CORRENTE.PPL_CONTA_CORRENTE_RETORNO(:CONTA, :TITULO, :CARTEIRA) P"));
    q.ParamByName(QStringLiteral("CONTA")).setAsFloat(conta);
    q.ParamByName(QStringLiteral("TITULO")).setAsFloat(titulo);
    q.ParamByName(QStringLiteral("CARTEIRA")).setAsFloat(carteira);
    q.Open();
    if (q.Eof() || q.Fields(0).AsString().trimmed().isEmpty())
        return 0;
    return q.Fields(0).AsFloat();
}

double ContratoRetorno::BuscaBorderoTitulo(double titulo)
{
    Query& q = consulta("ajuda.bordero",
                        QStringLiteral("SELECT NVL(SEQUENCIAL_BORDERO, 0) FROM TORVA_FIN.TITULO_RECEBER "
                                       "WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO"));
    q.ParamByName(QStringLiteral("TITULO")).setAsFloat(titulo);
    q.Open();
    return q.Eof() ? 0 : q.Fields(0).AsFloat();
}

double ContratoRetorno::BuscaTipoBaixaFactoring(double empresa, double factoring)
{
    Query& q = consulta("ajuda.tipoBaixaFactoring",
                        QStringLiteral("SELECT D.TIPO_BAIXA, P.TIPO_BAIXA_DESCONTO_DUPLICATA, D.CODIGO_FACTORING "
                                       "FROM TORVA_FIN.PARAMETROS P "
                                       "LEFT JOIN TORVA_FIN.DESCONTO_DUPLICATA_FACTORING D ON D.ID_PARAMETRO = P.ID_PARAMETRO "
                                       "AND D.CODIGO_FACTORING = :FACTORING "
                                       "WHERE P.CODIGO_EMPRESA = :EMPRESA ORDER BY P.ID_PARAMETRO"));
    q.ParamByName(QStringLiteral("EMPRESA")).setAsFloat(empresa);
    q.ParamByName(QStringLiteral("FACTORING")).setAsFloat(factoring);
    q.Open();
    if (q.Eof())
        return 0;
    return q.Fields(2).IsNull() ? q.Fields(1).AsFloat() : q.Fields(0).AsFloat();
}

int ContratoRetorno::ValidaTipoBaixaNormal(double tipoBaixa)
{
    Query& q = consulta("ajuda.tipoNormal",
                        QStringLiteral("SELECT 1 FROM TORVA_FIN.TIPO_BAIXA WHERE CODIGO_TIPO_BAIXA = :TIPO AND TIPO = 'N'"));
    q.ParamByName(QStringLiteral("TIPO")).setAsFloat(tipoBaixa);
    q.Open();
    return q.Eof() ? 0 : 1;
}

bool ContratoRetorno::ExisteInstrucaoTitulo(double titulo, double instrucao)
{
    Query& q = consulta("ajuda.existeInstrucao",
                        QStringLiteral("SELECT 1 FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO "
                                       "AND CODIGO_INSTRUCAO_COBRANCA = :CODIGO"));
    q.ParamByName(QStringLiteral("TITULO")).setAsFloat(titulo);
    q.ParamByName(QStringLiteral("CODIGO")).setAsFloat(instrucao);
    q.Open();
    return !q.Eof();
}

void ContratoRetorno::AtualizaDataInstrucaoTitulo(double instrucao, double titulo)
{
    Query& q = consulta("ajuda.instrucaoTitulo",
                        QStringLiteral("SELECT SEQUENCIAL_INSTRUCAO_RECEBER FROM TORVA_FIN.INSTRUCAO_TITULO "
                                       "WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO AND CODIGO_INSTRUCAO_COBRANCA = :CODIGO "
                                       "ORDER BY SEQUENCIAL_INSTRUCAO_RECEBER"));
    q.ParamByName(QStringLiteral("TITULO")).setAsFloat(titulo);
    q.ParamByName(QStringLiteral("CODIGO")).setAsFloat(instrucao);
    q.Open();
    if (q.Eof())
        return;
    const double chave = q.Fields(0).AsFloat();
    Query& u = consulta("ajuda.atualizaData",
                        QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET DATA = SYSDATE WHERE SEQUENCIAL_INSTRUCAO_RECEBER = :CHAVE"));
    u.ParamByName(QStringLiteral("CHAVE")).setAsFloat(chave);
    u.ExecSQL();
}

QString ContratoRetorno::TipoComplemento(double ACod)
{
    Consultas& consultas = *m_consultas;
    if (consultas.cacheAtivo)
        if (auto it = consultas.complemento.constFind(ACod); it != consultas.complemento.constEnd())
            return *it;
    Query& q = consulta("ajuda.tipoComplemento",
                        QStringLiteral("SELECT TIPO_COMPLEMENTO FROM TORVA_FIN.INSTRUCAO_COBRANCA WHERE CODIGO_INSTRUCAO_COBRANCA = :CODIGO"));
    q.ParamByName(QStringLiteral("CODIGO")).setAsFloat(ACod);
    q.Open();
    const QString r = q.Eof() ? QString() : q.Fields(0).AsString();
    if (consultas.cacheAtivo)
        consultas.complemento.insert(ACod, r);
    return r;
}

} // namespace kel::retorno
