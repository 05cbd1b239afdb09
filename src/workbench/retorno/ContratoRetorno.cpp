/*
 * Keeps the lines of a bank return, its errors and its log in three client datasets and stores a
 * posted line in TORVA_FIN.ARQUIVO_RETORNO at once. Appending a line fires the events set in the
 * constructor: a key from the sequence and default values on insert, the company and empty texts
 * settled before the post, then an insert or update by key after it. The Abre methods depend on
 * ListaRetorno, whose current row names the return, so it must stand on the right row before they
 * run. Statements that run line by line come from m_consultas, which keeps them prepared. After a
 * processing run, AtualizaLinhasProcessadas brings the open lines up to date without opening their
 * query again. The last methods check a file's name against the patterns of the bank and its
 * accounts.
 */
#include "workbench/retorno/ContratoRetorno.h"
#include "workbench/retorno/ConsultasRetorno.h"
#include "workbench/retorno/MensagensDaJanela.h"
#include "layouts/readers/frame/Verificacao.h"
#include "core/Error.h"
#include "core/GlobalLibrary.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include <QFileInfo>
#include <algorithm>
#include <array>

using kel::data::ClientDataSet;
using kel::db::DbError;
using kel::db::Query;

namespace kel::retorno {

// The new value is stored before aoMudar runs, so the callback sees the state after the change.
// The callback is optional, and Position is neither reset nor limited when Max changes.
void Progressao::setMax(int max)
{
    Max = max;
    if (aoMudar)
        aoMudar(Position, Max);
}

void Progressao::setPosition(int position)
{
    Position = position;
    if (aoMudar)
        aoMudar(Position, Max);
}

// Advances by one and notifies each time: with Position 4 and Max 10 the callback gets (5, 10).
// Nothing stops Position at Max.
void Progressao::passo()
{
    ++Position;
    if (aoMudar)
        aoMudar(Position, Max);
}

namespace {

// Fields of a line that come from its joins or that only the processing
// writes: never written through the dataset.
const QStringList kCamposSemGravacao = {
    QStringLiteral("NOME"), QStringLiteral("DESC_SITUACAO"), QStringLiteral("LAYOUT_REMESSA"),
    QStringLiteral("LAYOUT_RETORNO"), QStringLiteral("DATA_BAIXA"), QStringLiteral("VALOR_LIQUIDAR_RETORNO"),
    QStringLiteral("VALOR_ABERTO"), QStringLiteral("SITUACAO"), QStringLiteral("REJEITADO")};

bool zeroOuNulo(const QVariant& v)
{
    // (the kinds a number field holds, read in place: a line is posted for
    // every line of a file)
    namespace qi = kel::qtinterno;
    if (!qi::marcadoNulo(v)) {
        if (qi::tipoE<double>(v))
            return *static_cast<const double*>(v.constData()) == 0;
        if (qi::tipoE<qlonglong>(v))
            return *static_cast<const qlonglong*>(v.constData()) == 0;
    }
    return v.isNull() || !v.isValid() || v.toDouble() == 0;
}

} // namespace

// Without a connection of its own the object shares the one in Global_Library; when that is
// missing too, m_connection stays null, a case ProximoValor tests for. Queries, providers and
// datasets are tied together here, but nothing is opened.
ContratoRetorno::ContratoRetorno(kel::db::Connection* connection)
    : m_connection(connection ? connection : (Global_Library ? &Global_Library->DBXConnection : nullptr)),
      m_consultas(std::make_unique<Consultas>())
{
    qryRetorno.Name = QStringLiteral("qryRetorno");
    qryErros.Name = QStringLiteral("qryErros");
    qryLog.Name = QStringLiteral("qryLog");
    cdsRetorno.Name = QStringLiteral("cdsRetorno");
    cdsErros.Name = QStringLiteral("cdsErros");
    cdsLog.Name = QStringLiteral("cdsLog");
    for (Query* q : {&qryRetorno, &qryErros, &qryLog})
        q->setConnection(m_connection);

    // Both joins are outer joins, so a line whose account or title was not found still shows up,
    // with nulls in their columns and 'P' for VALOR_LIQUIDAR_RETORNO. AtualizaLinhasProcessadas
    // repeats these expressions and must be changed along with them.
    qryRetorno.setSQL(QStringLiteral(
        "SELECT AR.*, CC.NOME, CC.LAYOUT_REMESSA, CC.LAYOUT_RETORNO,\n"
        "  DECODE(AR.SITUACAO, 'O', 'OK', 'R', 'Rejeitado', NULL) DESC_SITUACAO,\n"
        "  NVL(CC.VALOR_LIQUIDAR_RETORNO, 'P') VALOR_LIQUIDAR_RETORNO, T.DATA_BAIXA,\n"
        "  CAST(TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(AR.SEQUENCIAL_TITULO_RECEBER) AS NUMBER(15,2)) VALOR_ABERTO\n"
        "FROM TORVA_FIN.ARQUIVO_RETORNO AR\n"
        "LEFT JOIN TORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = AR.SEQUENCIAL_CONTA_CORRENTE\n"
        "LEFT JOIN TORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = AR.SEQUENCIAL_TITULO_RECEBER\n"
        "WHERE AR.SEQUENCIAL_RETORNO = :sequencial_retorno\n"
        "ORDER BY AR.ID_ARQUIVO_RETORNO"));
    m_provRetorno.setDataSet(&qryRetorno);
    m_provRetorno.UpdateTable = QStringLiteral("TORVA_FIN.ARQUIVO_RETORNO");
    m_provRetorno.updateMode = kel::data::upWhereKeyOnly;
    cdsRetorno.setProvider(&m_provRetorno);
    // Runs after each opening, as the field positions belong to the definitions just opened.
    // m_textos gathers the positions of the text fields, which cdsRetornoBeforePost walks for each
    // posted line instead of asking each field its type. The flags of kCamposSemGravacao are
    // cleared last, for those names the dataset really has.
    cdsRetorno.AfterOpen = [this](ClientDataSet& ds) {
        kel::data::SetFlagKey(ds, {QStringLiteral("ID_ARQUIVO_RETORNO")});
        m_textos.clear();
        for (int i = 0; i < ds.FieldCount(); ++i)
            if (ds.Fields(i).DataType() == kel::db::FieldType::String)
                m_textos.push_back(i);
        for (const QString& f : kCamposSemGravacao)
            if (ds.FindField(f))
                kel::data::SetFlagField(ds, {f}, 0);
    };
    cdsRetorno.AfterInsert = [this](ClientDataSet& ds) { cdsRetornoAfterInsert(ds); };
    cdsRetorno.BeforePost = [this](ClientDataSet& ds) { cdsRetornoBeforePost(ds); };
    cdsRetorno.AfterPost = [this](ClientDataSet& ds) { cdsRetornoAfterPost(ds); };

    qryErros.setSQL(QStringLiteral(
        "SELECT E.ID_LOG_RETORNO_ERRO, E.ID_LOG_RETORNO, E.LINHA, E.MENSAGEM\n"
        "FROM TORVA_FIN.LOG_RETORNO_ERRO E\n"
        "JOIN TORVA_FIN.LOG_RETORNO L ON L.ID_LOG_RETORNO = E.ID_LOG_RETORNO\n"
        "WHERE L.SEQUENCIAL_RETORNO = :SEQUENCIAL_RETORNO\n"
        "ORDER BY E.LINHA, E.ID_LOG_RETORNO_ERRO"));
    m_provErros.setDataSet(&qryErros);
    m_provErros.UpdateTable = QStringLiteral("TORVA_FIN.LOG_RETORNO_ERRO");
    m_provErros.updateMode = kel::data::upWhereKeyOnly;
    cdsErros.setProvider(&m_provErros);
    cdsErros.AfterOpen = [](ClientDataSet& ds) { kel::data::SetFlagKey(ds, {QStringLiteral("ID_LOG_RETORNO_ERRO")}); };

    qryLog.setSQL(QStringLiteral(
        "SELECT L.* FROM TORVA_FIN.LOG_RETORNO L WHERE L.SEQUENCIAL_RETORNO = :SEQUENCIAL_RETORNO ORDER BY L.ID_LOG_RETORNO"));
    m_provLog.setDataSet(&qryLog);
    m_provLog.UpdateTable = QStringLiteral("TORVA_FIN.LOG_RETORNO");
    m_provLog.updateMode = kel::data::upWhereKeyOnly;
    cdsLog.setProvider(&m_provLog);
    cdsLog.AfterOpen = [](ClientDataSet& ds) { kel::data::SetFlagKey(ds, {QStringLiteral("ID_LOG_RETORNO")}); };
}

ContratoRetorno::~ContratoRetorno() = default;

// Gives null instead of raising when there is no list, the list is closed, it has no row or the
// field does not exist. An empty list is still read while it is in Insert or Edit, because the row
// being typed may be the only one.
QVariant ContratoRetorno::CampoRetorno(const QString& campo) const
{
    if (!ListaRetorno || !ListaRetorno->Active())
        return {};
    // A return being inserted is the current row too.
    auto* cds = dynamic_cast<kel::data::ClientDataSet*>(ListaRetorno);
    const bool editando = cds && (cds->State() == kel::data::DataSetState::Insert || cds->State() == kel::data::DataSetState::Edit);
    if (!editando && ListaRetorno->IsEmpty())
        return {};
    kel::db::Field* f = m_consultas->campoOpcional(*ListaRetorno, campo);
    return f ? f->Value() : QVariant();
}

// The null of CampoRetorno becomes 0 here, so without a current return AbreLinhas, AbreErros and
// AbreLog ask for the rows of return 0.
double ContratoRetorno::SequencialRetorno() const
{
    return CampoRetorno(QStringLiteral("SEQUENCIAL_RETORNO")).toDouble();
}

// The dataset is closed first so that opening it runs the query again with the new parameter.
// AbreErros and AbreLog follow the same steps.
void ContratoRetorno::AbreLinhas()
{
    cdsRetorno.Close();
    qryRetorno.ParamByName(QStringLiteral("sequencial_retorno")).setAsFloat(SequencialRetorno());
    cdsRetorno.Open();
}

QByteArray ContratoRetorno::ConteudoDoArquivo() const
{
    // The test is for null, not for empty: content given as an empty but non-null array is
    // returned as it is, and the file on disk is not read.
    if (!ConteudoImportado.isNull())
        return ConteudoImportado;
    return kel::retorno::leitor::leArquivoRetorno(ArquivoImportado, TamanhoMaximoArquivo);
}

// Reads the outcome of all the return's lines with one query, keeps it by line key and hands it to
// RefreshFields, which replaces nine fields in the open dataset. It returns false when the dataset
// is closed, lacks one of the fields or does not hold the same lines as the table; the caller then
// still has the old values.
bool ContratoRetorno::AtualizaLinhasProcessadas()
{
    if (!cdsRetorno.Active())
        return false;
    // What the run knew of its titles holds while nothing was written since
    // its commit.
    const std::optional<AbertosDaExecucao> execucao = std::move(abertosDaExecucao);
    // Moving from an optional leaves it engaged with an emptied value, so it is reset explicitly.
    // What the run knew is thereby used for one refresh at most.
    abertosDaExecucao.reset();
    // When the connection's mark has changed since the run, its list of titles is ignored and the
    // full expression is evaluated for each line.
    const bool daExecucao = execucao && m_connection->contentMark() == execucao->marca;
    // What the lines' query gives for the fields never written through the
    // dataset (the run's outcome, the title's state, the account's columns),
    // with the same expressions: the line's own values per line, the
    // account's once per account. With what the run knew, the open value of
    // a settled title is asked only for one settled before the run.
    const QString valorAberto =
        QStringLiteral("CAST(TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(AR.SEQUENCIAL_TITULO_RECEBER) AS NUMBER(15,2))");
    Query q(m_connection);
    q.setSQL(QStringLiteral(
                 "SELECT AR.ID_ARQUIVO_RETORNO, AR.SITUACAO, AR.REJEITADO, AR.SEQUENCIAL_CONTA_CORRENTE, T.DATA_BAIXA,\n"
                 "  %1 VALOR_ABERTO, AR.SEQUENCIAL_TITULO_RECEBER\n"
                 "FROM TORVA_FIN.ARQUIVO_RETORNO AR\n"
                 "LEFT JOIN TORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = AR.SEQUENCIAL_TITULO_RECEBER\n"
                 "WHERE AR.SEQUENCIAL_RETORNO = :sequencial_retorno")
                 .arg(daExecucao ? QStringLiteral("CASE WHEN T.DATA_BAIXA IS NULL THEN %1 END").arg(valorAberto) : valorAberto));
    q.ParamByName(QStringLiteral("sequencial_retorno")).setAsFloat(SequencialRetorno());
    // The open value of one line's title, by the same expression.
    Query qv(m_connection);
    qv.setSQL(QStringLiteral("SELECT %1 VALOR_ABERTO FROM TORVA_FIN.ARQUIVO_RETORNO AR WHERE AR.ID_ARQUIVO_RETORNO = :id")
                  .arg(valorAberto));
    // Called only when daExecucao holds, which is what makes reading execucao valid. A title in
    // the run's list has 0 open without a query; for another settled title the value is asked by
    // the line's key.
    const auto valorAbertoDe = [&](const QVariant& linha, const QVariant& titulo) -> QVariant {
        if (!titulo.isNull() && execucao->titulos.contains(qint64(titulo.toDouble())))
            return 0.0;
        qv.Close();
        qv.ParamByName(QStringLiteral("id")).setValue(linha);
        qv.Open();
        return qv.Fields(0).Value();
    };
    Query qc(m_connection);
    qc.setSQL(QStringLiteral("SELECT CC.NOME, CC.LAYOUT_REMESSA, CC.LAYOUT_RETORNO, NVL(CC.VALOR_LIQUIDAR_RETORNO, 'P') "
                             "VALOR_LIQUIDAR_RETORNO FROM TORVA_FIN.CONTA_CORRENTE CC WHERE CC.SEQUENCIAL_CONTA_CORRENTE = :conta"));
    QList<int> campos;
    for (const char* nome : {"SITUACAO", "DESC_SITUACAO", "REJEITADO", "DATA_BAIXA", "VALOR_ABERTO", "NOME", "LAYOUT_REMESSA",
                             "LAYOUT_RETORNO", "VALOR_LIQUIDAR_RETORNO"}) {
        const kel::db::Field* f = cdsRetorno.FindField(QString::fromLatin1(nome));
        if (!f)
            return false;
        campos.append(f->Index());
    }
    const kel::db::Field* id = cdsRetorno.FindField(QStringLiteral("ID_ARQUIVO_RETORNO"));
    if (!id)
        return false;

    struct Linha {
        QVariant situacao, rejeitado, dataBaixa, valorAberto;
        int conta;   // index into contas
    };
    QHash<qint64, Linha> linhas;
    linhas.reserve(cdsRetorno.RecordCount());
    QList<QVariantList> contas;   // NOME, LAYOUT_REMESSA, LAYOUT_RETORNO, VALOR_LIQUIDAR_RETORNO
    QHash<qint64, int> indiceConta;
    q.Open();
    unsigned lidas = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        // Lets pending messages through once in 1024 rows, at row 1024, 2048 and so on, so a long
        // return does not pay for it on each row.
        if ((++lidas & 1023) == 0)
            processaMensagens(ProgressaoImportacao);
        // With the run's knowledge the query leaves VALOR_ABERTO null for settled titles (the CASE
        // has no ELSE), so a line with a DATA_BAIXA gets its value from valorAbertoDe. The -1 is a
        // placeholder until the account's index is known below.
        Linha l{q.Fields(1).Value(), q.Fields(2).Value(), q.Fields(4).Value(),
                daExecucao && !q.Fields(4).IsNull() ? valorAbertoDe(q.Fields(0).Value(), q.Fields(6).Value()) : q.Fields(5).Value(),
                -1};
        const kel::db::Field& conta = q.Fields(3);
        const auto daConta = [&]() -> QVariantList {
            if (!conta.IsNull()) {
                qc.Close();
                qc.ParamByName(QStringLiteral("conta")).setAsFloat(conta.AsFloat());
                qc.Open();
                if (!qc.Eof())
                    return {qc.Fields(0).Value(), qc.Fields(1).Value(), qc.Fields(2).Value(), qc.Fields(3).Value()};
            }
            // The outer join's row without an account.
            return {QVariant(), QVariant(), QVariant(), QStringLiteral("P")};
        };
        // Account keys are positive: -1 stands for the lines without one.
        const qint64 chaveConta = conta.IsNull() ? -1 : conta.AsLargeInt();
        auto it = indiceConta.constFind(chaveConta);
        // An account is looked up on its first line only. If 5000 lines belong to two accounts, qc
        // runs twice and contas has two entries that the lines refer to by index.
        if (it == indiceConta.constEnd()) {
            contas.append(daConta());
            it = indiceConta.insert(chaveConta, int(contas.size()) - 1);
        }
        l.conta = it.value();
        linhas.insert(q.Fields(0).AsLargeInt(), std::move(l));
    }
    q.Close();
    qc.Close();
    qv.Close();
    // Lines added to or removed from the table since the dataset was opened show up as a different
    // count. An equal count does not prove equal keys, so tem checks the dataset's lines by key as
    // well.
    if (linhas.size() != cdsRetorno.RecordCount())
        return false;
    // (The texts the lines wrote are as stored already: an empty text is kept
    // as null when the line is posted.)
    const int chave = id->Index();
    static const QVariant ok(QStringLiteral("OK")), rejeitado(QStringLiteral("Rejeitado"));
    const auto tem = [&](const QVariantList& valores) { return linhas.contains(valores.value(chave).toLongLong()); };
    return cdsRetorno.RefreshFields(
        campos,
        [&](const QVariantList& valores, QVariantList& novos) {
            const auto it = linhas.constFind(valores.value(chave).toLongLong());
            if (it == linhas.constEnd())
                return false;
            const Linha& l = it.value();
            const QString situacao = l.situacao.toString();
            // The order must be that of the names put in campos above: five values of the line,
            // then the account's list, which is appended as its four separate values.
            novos << l.situacao
                  << (l.situacao.isNull() ? QVariant()
                      : situacao == QStringLiteral("O") ? ok
                      : situacao == QStringLiteral("R") ? rejeitado
                                                        : QVariant())
                  << l.rejeitado << l.dataBaixa << l.valorAberto << contas[l.conta];
            return true;
        },
        tem);
}

void ContratoRetorno::AbreErros()
{
    cdsErros.Close();
    qryErros.ParamByName(QStringLiteral("SEQUENCIAL_RETORNO")).setAsFloat(SequencialRetorno());
    cdsErros.Open();
}

void ContratoRetorno::AbreLog()
{
    cdsLog.Close();
    qryLog.ParamByName(QStringLiteral("SEQUENCIAL_RETORNO")).setAsFloat(SequencialRetorno());
    cdsLog.Open();
}

double ContratoRetorno::ProximoValor(const QString& sequencia)
{
    const auto naoExiste = [&] { return QStringLiteral("Sequence ") + sequencia.trimmed() + QStringLiteral(" não existe!"); };
    if (!m_connection)
        throw kel::core::Error(naoExiste());
    try {
        return double(m_connection->nextVal(sequencia));
    } catch (const DbError& e) {
        // Only a missing sequence is told as such; any other failure (another
        // user's lock, a file that cannot be written) is its own cause.
        if (e.message().contains(QStringLiteral("ORA-02289")))
            throw kel::core::Error(naoExiste());
        throw;
    }
}

// Fills a new line with its key, its return and the defaults. The field positions and value
// pointers are kept in m_novaLinha, so a later line costs one sequence value, one read of the
// return and one setFieldValues over 18 fields.
void ContratoRetorno::cdsRetornoAfterInsert(ClientDataSet& ds)
{
    using C = Consultas;
    Consultas& k = *m_consultas;
    const QVariant chave(ProximoValor(QStringLiteral("TORVA_FIN.SQ_ARQUIVO_RETORNO")));
    const QVariant retorno = CampoRetorno(QStringLiteral("SEQUENCIAL_RETORNO"));
    // The defaults' fields and values are found once per list of definitions
    // (a line is appended for every line of a file): the list is kept here,
    // shared with the dataset's, so that a change of any definition gives the
    // dataset a list of its own and the fields are found again.
    NovaLinha& p = m_novaLinha;
    const QList<kel::db::FieldDef>& defs = ds.fieldDefs();
    if (p.n == 0 || defs.constData() != p.defs.constData() || defs.size() != p.defs.size()) {
        static constexpr C::CampoLinha zerados[] = {C::EXECUTA_MOV_BANCARIO, C::EXECUTA_RET_INSTRUCAO, C::ATUALIZA_NOSSO_NUMERO,
                                                    C::REJEITADO, C::PROCESSADO, C::VALOR_PAGO, C::VALOR_DESPESA,
                                                    C::VALOR_ENCARGOS, C::VALOR_ACRESCIMO, C::VALOR_DESCONTO,
                                                    C::VALOR_BRUTO, C::SELECIONA, C::EXCLUIDO};
        static_assert(std::size(zerados) == std::tuple_size_v<decltype(p.zeros)>);
        static const QVariant conciliado(QStringLiteral("S")), nulo;   // the empty text is null
        // n is 0 while the list is being rebuilt and set only at the end. If a field is missing
        // and the search raises halfway, the next insert starts over instead of using a
        // half-filled list.
        p.n = 0;
        p.defs = {};
        int n = 0;
        const auto campoComValor = [&](C::CampoLinha c, const QVariant* v) {
            p.campos[n] = k.indice(ds, c);
            p.valores[n++] = v;
        };
        campoComValor(C::ID_ARQUIVO_RETORNO, nullptr);   // this line's key and return, set below
        campoComValor(C::SEQUENCIAL_RETORNO, nullptr);
        for (std::size_t i = 0; i < std::size(zerados); ++i) {
            // The zeros are copied into m_novaLinha because valores keeps pointers to them from
            // one line to the next; a pointer to a temporary would not last.
            p.zeros[i] = k.zero(ds, zerados[i]);
            campoComValor(zerados[i], &p.zeros[i]);
        }
        campoComValor(C::CONCILIADO, &conciliado);
        campoComValor(C::COMPLEMENTO, &nulo);
        campoComValor(C::DATA_OPERACAO, &nulo);
        p.n = n;
        p.defs = defs;
    }
    // These two point at locals of this call and are stale once it returns, so they must be set
    // again on each insert before setFieldValues reads them.
    p.valores[0] = &chave;
    p.valores[1] = &retorno;
    ds.setFieldValues(p.campos.data(), p.valores.data(), p.n);
}

// Completes the line before it is stored: a company that is null or 0 is taken from the current
// return, and empty texts become null.
void ContratoRetorno::cdsRetornoBeforePost(ClientDataSet& ds)
{
    kel::db::Field& empresa = m_consultas->campo(ds, Consultas::CODIGO_EMPRESA);
    const QVariant* v = ds.fieldValueRef(empresa.Index());
    if (zeroOuNulo(v ? *v : empresa.Value()))
        empresa.setValue(CampoRetorno(QStringLiteral("CODIGO_EMPRESA")));
    // The database keeps an empty text as null: the row in memory holds what
    // a fetch of the stored line gives (the empty texts cleared at once).
    const QVariantList& valores = ds.currentValues();
    const QVariant* const v0 = valores.constData();
    const qsizetype n = valores.size();
    static const QVariant nulo;
    // Positions are gathered first and cleared afterwards, so the row behind v0 is not read once
    // writing has begun. The vector is a member to keep its memory between lines.
    std::vector<int>& vazios = m_textosVazios;
    vazios.clear();
    for (int i : m_textos) {
        if (i >= n)
            continue;
        if (kel::qtinterno::tipoE<QString>(v0[i]) && static_cast<const QString*>(v0[i].constData())->isEmpty())
            vazios.push_back(i);
    }
    constexpr std::size_t bloco = 16;
    static const std::array<const QVariant*, bloco> nulos = [] {
        std::array<const QVariant*, bloco> a;
        a.fill(&nulo);
        return a;
    }();
    // Clears in groups of at most 16, the number of null pointers in nulos: 20 empty texts take
    // two calls, one of 16 fields and one of 4.
    for (std::size_t k = 0; k < vazios.size(); k += bloco)
        ds.setFieldValues(vazios.data() + k, nulos.data(), int(std::min(bloco, vazios.size() - k)));
}

// Sends the posted line to the database and only then merges it, so that the dataset counts it as
// unmodified and a later edit becomes an update instead of a second insert. A post that changed
// nothing is skipped.
void ContratoRetorno::cdsRetornoAfterPost(ClientDataSet& ds)
{
    if (ds.updateStatus() == kel::data::usUnmodified)
        return;
    try {
        gravaLinha();
    } catch (...) {
        // The line is not in the database: it leaves the dataset too.
        ds.CancelUpdates();
        throw;
    }
    ds.MergeCurrentRecord();
}

// Stores the posted line at once: an insert of a new line, an update by key of
// an edited one, with the fields the dataset writes.
void ContratoRetorno::gravaLinha()
{
    // Whatever m_adiantado holds is dropped before the table changes, even if the store then
    // fails; RetiraLinhaGravada does the same.
    m_adiantado.valido = false;
    ClientDataSet& ds = cdsRetorno;
    const bool inclusao = ds.updateStatus() == kel::data::usInserted;
    Consultas& k = *m_consultas;
    Query& q = k.gravacao(m_connection, ds, inclusao);
    // The written fields' values in place, the update's old key last.
    const QVariantList& atuais = ds.currentValues();
    static const QVariant nulo;
    std::vector<const QVariant*>& valores = k.valoresGravados;
    const std::size_t n = k.camposGravados.size();
    // Drops the old key's pointer that an earlier update left at the end, as it pointed at a local
    // of that call. With 30 written fields an insert passes 30 values and an update 31.
    valores.resize(n);
    const QVariant* const a = atuais.constData();
    const qsizetype na = atuais.size();
    const int* const c = k.camposGravados.data();
    for (std::size_t i = 0; i < n; ++i)
        valores[i] = c[i] < na ? a + c[i] : &nulo;
    QVariant chaveAntiga;
    if (!inclusao) {
        // The old value is used so that the row is found by the key it was stored with.
        // chaveAntiga is declared outside this block because its address must stay valid until
        // ExecSQL.
        chaveAntiga = ds.FieldByName(QStringLiteral("ID_ARQUIVO_RETORNO")).OldValue();
        valores.push_back(&chaveAntiga);
    }
    q.ExecSQL(valores.data(), int(valores.size()));
    // An update whose key no longer exists affects no row and raises nothing by itself. The
    // exception makes cdsRetornoAfterPost undo the change in the dataset.
    if (q.RowsAffected() != 1)
        throw DbError(QStringLiteral("Registro não encontrado ou alterado por outro usuário"));
}

// Adds an error row, opening the errors if needed. Without a log row ID_LOG_RETORNO is left unset,
// and the message is cut to 4000 characters. If a step fails the new row is cancelled and the
// exception goes on, so LinhasIgnoradas counts only lines whose error was posted.
void ContratoRetorno::RegistraErroLinha(int linha, const QString& mensagem, bool ignorada)
{
    if (!cdsErros.Active())
        AbreErros();
    const double log = (cdsLog.Active() && !cdsLog.IsEmpty()) ? cdsLog.FieldByName(QStringLiteral("ID_LOG_RETORNO")).AsFloat() : 0;
    cdsErros.Append();
    try {
        cdsErros.FieldByName(QStringLiteral("ID_LOG_RETORNO_ERRO"))
            .setAsFloat(ProximoValor(QStringLiteral("TORVA_FIN.SQ_LOG_RETORNO_ERRO")));
        if (log > 0)
            cdsErros.FieldByName(QStringLiteral("ID_LOG_RETORNO")).setAsFloat(log);
        cdsErros.FieldByName(QStringLiteral("LINHA")).setAsInteger(linha);
        cdsErros.FieldByName(QStringLiteral("MENSAGEM")).setAsString(mensagem.left(4000));
        cdsErros.Post();
    } catch (...) {
        cdsErros.Cancel();
        throw;
    }
    if (ignorada)
        ++LinhasIgnoradas;
}

// Removes one stored line from the table and then from the dataset. A pending edit is cancelled
// first, and Locate is needed only when the current row is another one. Since the DELETE comes
// before DropCurrentRecord, a failed delete leaves the line in the dataset.
void ContratoRetorno::RetiraLinhaGravada(const QVariant& idArquivoRetorno)
{
    m_adiantado.valido = false;
    ClientDataSet& ds = cdsRetorno;
    if (ds.State() != kel::data::DataSetState::Browse)
        ds.Cancel();
    const QString chave = QStringLiteral("ID_ARQUIVO_RETORNO");
    if (ds.IsEmpty() || (ds.FieldByName(chave).Value() != idArquivoRetorno && !ds.Locate(chave, idArquivoRetorno)))
        throw DbError(QStringLiteral("Linha do retorno não encontrada para ser retirada."));
    if (m_connection->ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.ARQUIVO_RETORNO WHERE ID_ARQUIVO_RETORNO = :1"),
                              {idArquivoRetorno}) != 1)
        throw DbError(QStringLiteral("Registro não encontrado ou alterado por outro usuário"));
    ds.DropCurrentRecord();
}

int ContratoRetorno::ExibeMensagem(const QString& msg, TtipoMensagem tipoMensagem)
{
    // The leading :: selects the global function; without it the method would call itself without
    // end.
    return ::ExibeMensagem(msg, tipoMensagem);
}

// Tells whether file names are to be checked for the account. No account means no check; an
// account that is not found means check; otherwise the column must be 1, with null read as 0.
bool ContratoRetorno::ValidarPadraoNomeArquivo(double SeqContaCorrente)
{
    if (SeqContaCorrente <= 0)
        return false;
    Query& q = consulta("validaPadrao",
                        QStringLiteral("SELECT NVL(VALIDA_PREFIXO_EXT_RETORNO, 0) VALIDA FROM TORVA_FIN.CONTA_CORRENTE "
                                       "WHERE SEQUENCIAL_CONTA_CORRENTE = :CONTA"));
    q.ParamByName(QStringLiteral("CONTA")).setAsFloat(SeqContaCorrente);
    q.Open();
    return q.Eof() || q.Fields(0).AsFloat() == 1;
}

namespace {

// Oracle's LIKE of text against pattern ("%" any run, "_" one character).
bool like(QStringView text, QStringView pattern)
{
    if (pattern.isEmpty())
        return text.isEmpty();
    // Tries the rest of the pattern at each remaining position, the end included. For "RET01.TXT"
    // against "RET%" the three letters match one by one, then "%" leaves an empty pattern, which
    // matches once all of "01.TXT" is skipped.
    if (pattern[0] == u'%') {
        for (qsizetype i = 0; i <= text.size(); ++i)
            if (like(text.mid(i), pattern.mid(1)))
                return true;
        return false;
    }
    if (text.isEmpty())
        return false;
    if (pattern[0] != u'_' && pattern[0] != text[0])
        return false;
    return like(text.mid(1), pattern.mid(1));
}

// The extension of a file name as the check compares it: after the last dot of
// the name (not of its folders), without the dot, upper case, at most 10 characters.
QString extensaoDe(const QString& caminho)
{
    const QString nome = caminho.trimmed();
    qsizetype barra = std::max(nome.lastIndexOf(u'/'), nome.lastIndexOf(u'\\'));
    const qsizetype ponto = nome.lastIndexOf(u'.');
    // A dot before the last separator belongs to a folder: "ret.d/CB01" has no extension, while
    // "ret.d/CB01.ret" gives "RET".
    if (ponto < 0 || ponto < barra)
        return {};
    return nome.mid(ponto + 1).toUpper().left(10);
}

QString nomeSemPasta(const QString& caminho)
{
    qsizetype barra = std::max(caminho.lastIndexOf(u'/'), caminho.lastIndexOf(u'\\'));
    return caminho.mid(barra + 1).toUpper();
}

} // namespace

// Accepts any name when the account asks for no check. Otherwise one row, of the bank or of the
// account, must match in both prefix and extension, ignoring case: prefix "cb" with extension
// "ret" accepts "/tmp/CB2301.RET". A name without an extension is refused.
bool ContratoRetorno::NomeArquivoPadraoBanco(double CodigoBanco, const QString& NomeArquivo)
{
    const double conta = CampoRetorno(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).toDouble();
    if (!ValidarPadraoNomeArquivo(conta))
        return true;
    // The bank's pattern and those of its accounts (the return's own when it
    // has one), compared with the database's rules for empty texts: no prefix
    // matches every name, no extension never matches.
    Query& q = consulta("padraoNome",
                        QStringLiteral("SELECT B.PREFIXO_RETORNO, B.EXTENSAO_RETORNO FROM TORVA_FIN.BANCO B "
                                       "WHERE B.CODIGO_BANCO = :BANCO\n"
                                       "UNION ALL\n"
                                       "SELECT CC.PREFIXO_RETORNO, CC.EXTENSAO_RETORNO FROM TORVA_FIN.CONTA_CORRENTE CC "
                                       "JOIN TORVA_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA "
                                       "WHERE AG.CODIGO_BANCO = :BANCO AND (:CONTA = 0 OR CC.SEQUENCIAL_CONTA_CORRENTE = :CONTA)"));
    q.ParamByName(QStringLiteral("BANCO")).setAsFloat(CodigoBanco);
    q.ParamByName(QStringLiteral("CONTA")).setAsFloat(conta);
    q.Open();
    const QString arquivo = nomeSemPasta(NomeArquivo);
    const QString extensao = extensaoDe(NomeArquivo);
    if (extensao.isEmpty())
        return false;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString prefixo = q.Fields(0).AsString().toUpper();
        const QString ext = q.Fields(1).AsString().toUpper();
        if (!ext.isEmpty() && ext == extensao && like(arquivo, QString(prefixo + u'%')))
            return true;
    }
    return false;
}

// The SQL text counts only on the first call for a key, so two different statements must not share
// one. The query comes back closed and is the same object each time: asking for the key again ends
// the reading of the earlier result.
Query& ContratoRetorno::consulta(const char* chave, const QString& sql)
{
    return m_consultas->consulta(m_connection, chave, sql);
}

} // namespace kel::retorno
