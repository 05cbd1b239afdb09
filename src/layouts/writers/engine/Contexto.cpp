/*
 * Turns the cells of a dataset's current row into texts, doubles and integers for the values of a
 * record, and stops the run when a value cannot be used. A Coluna carries a number shared by the
 * whole process; campo turns that number, or a name, into a field and remembers where its cell
 * sits. The inline reads of the header use that place while fixa holds a row and otherwise come to
 * the general reads here. fixa must be followed by solta before the cursor moves, or reads would
 * still answer from the old row.
 */
#include "layouts/writers/engine/Contexto.h"
#include "layouts/writers/engine/Registro.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include <cmath>
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"
#include "platform/ui/DialogService.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include <QMutex>
#include <stdexcept>

namespace kel::remessa {

using kel::db::FieldType;

namespace {
bool ehTexto(FieldType t)
{
    return t == FieldType::String || t == FieldType::Memo;
}

// QStringView::trimmed, without its call where there is nothing to trim: a
// text that begins and ends with a printable ASCII character (no space of any kind).
inline QStringView aparado(QStringView t)
{
    // A no-break space at either end fails the ASCII test and so still reaches trimmed, which
    // removes it.
    if (!t.isEmpty()) {
        const char16_t a = t.front().unicode();
        const char16_t z = t.back().unicode();
        if (a > u' ' && a < 0x7F && z > u' ' && z < 0x7F)
            return t;
    }
    return t.trimmed();
}
} // namespace

// "007" gives 7; "", "-5", "1,50" and " 7" give nothing and are left to the caller's general
// conversion.
std::optional<qint64> soDigitos(QStringView t)
{
    // up to 15 digits: every such number is exactly a double as well
    if (t.isEmpty() || t.size() > 15)
        return std::nullopt;
    // Fifteen digits reach at most 999999999999999, so the accumulation cannot overflow a qint64.
    qint64 v = 0;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        v = v * 10 + (u - u'0');
    }
    return v;
}

Coluna::Coluna(const QString& nome) : m_nome(nome)
{
    // the same number for every spelling of a name, so that a run looks each
    // field up once
    static QMutex trava;
    // Shared by all runs and threads, hence the lock. Numbers are handed out densely from 0 and
    // never withdrawn, which is what lets LinhaDados use them as vector indexes.
    static QHash<QString, int> numeros;
    const QMutexLocker travado(&trava);
    const QString chave = nome.toUpper();
    auto it = numeros.constFind(chave);
    if (it == numeros.constEnd())
        it = numeros.insert(chave, int(numeros.size()));
    m_numero = *it;
}

// m_query stays null for a dataset that is not a Query; celula then returns nullptr and the reads
// go through the field's own accessors.
LinhaDados::LinhaDados(kel::db::DataSet& ds) : m_ds(ds), m_query(dynamic_cast<const kel::db::Query*>(&ds)) {}

const QVariant* LinhaDados::celula(const kel::db::Field& f) const
{
    if (m_linhaFixa)
        return &(*m_linhaFixa)[f.Index()];
    if (!m_query)
        return nullptr;
    // RecNo counts from 1 and the rows from 0. Callers test temLinha first, since without a row
    // this index would point at nothing.
    return &m_query->rows()[m_query->RecNo() - 1][f.Index()];
}

void LinhaDados::fixa()
{
    // Cleared first because temLinha answers from the stored flag while m_fixa is set; a second
    // fixa without solta would otherwise repeat the previous row's answer.
    m_fixa = false;
    m_temLinhaFixa = temLinha();
    // A borrowed pointer into the query's own rows. For other datasets it stays null, yet the
    // answer of temLinha is still kept for the record.
    m_linhaFixa = m_temLinhaFixa && m_query ? &m_query->rows()[m_query->RecNo() - 1] : nullptr;
    m_fixa = true;
}

void LinhaDados::solta()
{
    m_fixa = false;
    m_linhaFixa = nullptr;
}

// The result refers either to the cell or to convertido, so convertido must live as long as the
// result is used.
const QString& LinhaDados::textoDe(const kel::db::Field& f, QString& convertido) const
{
    if (const QVariant* v = celula(f)) {
        // a text cell as it is (null reads as "" either way)
        if (leitura::tipoE<QString>(*v))
            return *static_cast<const QString*>(v->constData());
        convertido = kel::db::variantAsString(*v);
    } else {
        convertido = f.AsString();
    }
    return convertido;
}

kel::db::Field& LinhaDados::campo(const QString& coluna) const
{
    // A text shared with the entry's key (same memory, same length) is the same name.
    auto pe = m_porEndereco.constFind(coluna.constData());
    if (pe != m_porEndereco.constEnd() && pe->coluna.size() == coluna.size())
        return *pe->campo;
    auto it = m_cache.constFind(coluna);
    if (it != m_cache.constEnd()) {
        // The first read of a name fills m_cache; a later one from the same memory adds the
        // address entry. The limit keeps names built anew for each read from piling up here, as
        // each entry holds its text; beyond it the lookup by name still serves.
        if (m_porEndereco.size() < 512)
            m_porEndereco.insert(coluna.constData(), PorEndereco{coluna, *it});
        return **it;
    }
    // Tested only when a spelling is first looked up, since cached names return above. declara
    // therefore belongs before the first read.
    if (m_restrito && !m_declaradas.contains(coluna.toUpper()))
        throw std::logic_error(QStringLiteral("O gerador de remessa lê a coluna %1 sem tê-la declarado "
                                              "(Valor com colunas, campos::calcula ou Gerador::colunas).")
                                   .arg(coluna)
                                   .toStdString());
    kel::db::Field& f = m_ds.FieldByName(coluna);   // DbError naming the column when missing
    m_cache.insert(coluna, &f);
    return f;
}

kel::db::Field& LinhaDados::campo(const Coluna& coluna) const
{
    const auto i = size_t(coluna.numero());
    if (i < m_porNumero.size() && m_porNumero[i])
        return *m_porNumero[i];
    // Going through the name keeps the declared-column check and the missing-column error for
    // numbered columns too.
    kel::db::Field& f = campo(coluna.nome());
    if (i >= m_porNumero.size()) {
        // Both vectors grow together, and a skipped slot keeps indice -1, which sends celulaFixa's
        // callers to the general reads. A dataset that is not a query gets -1 for the same reason.
        m_porNumero.resize(i + 1, nullptr);
        m_lugares.resize(i + 1);
    }
    m_porNumero[i] = &f;
    m_lugares[i] = Lugar{m_query ? f.Index() : -1, ehTexto(f.DataType())};
    return f;
}

void LinhaDados::declara(const QStringList& colunas)
{
    // Repeated calls add to the set, and even an empty list switches the restriction on.
    m_restrito = true;
    for (const QString& c : colunas)
        m_declaradas.insert(c.toUpper());
}

bool LinhaDados::temLinha() const
{
    if (m_fixa)
        return m_temLinhaFixa;
    return m_ds.Active() && m_ds.RecordCount() > 0 && !m_ds.Eof();
}

QString LinhaDados::texto(kel::db::Field& f) const
{
    if (!temLinha())
        return QString();
    // A text is cut and padded to its field as the file will hold it: a
    // character outside the basic plane (an emoji in a name) is one "?".
    QString convertido;
    const QString& t = textoDe(f, convertido);
    return temSubstituto(t) ? kel::text::cp1252Chars(t) : t;
}

QString LinhaDados::texto(const QString& coluna) const
{
    return texto(campo(coluna));
}

QString LinhaDados::texto(const Coluna& coluna) const
{
    return texto(campo(coluna));
}

QStringView LinhaDados::vistaGeral(const Coluna& coluna, QString& convertido) const
{
    // Looked up before the row test, so a missing or undeclared column raises its error on an
    // empty dataset as well.
    kel::db::Field& f = campo(coluna);
    if (!temLinha())
        return {};
    const QString& t = textoDe(f, convertido);
    if (!temSubstituto(t))
        return t;
    // t may be convertido itself, so it is not used after this assignment. The returned view then
    // depends on convertido staying alive.
    convertido = kel::text::cp1252Chars(t);
    return convertido;
}

void LinhaDados::escreveTexto(const Coluna& coluna, QString& destino) const
{
    QString convertido;
    const QStringView t = vista(coluna, convertido);
    if (!t.isEmpty())
        anexa(destino, t);
}

void LinhaDados::erroConversao(const QString& coluna, const QString& texto, const char* tipo) const
{
    const QString tit = titulo();
    // For "abc" in VALOR_MULTA read as a double, the message begins: O valor 'abc' da coluna
    // VALOR_MULTA não é um número válido.
    QString msg = texto.isEmpty()
        ? QStringLiteral("A coluna %1 está vazia e deveria conter um %2").arg(coluna, QString::fromUtf8(tipo))
        : QStringLiteral("O valor '%1' da coluna %2 não é um %3 válido").arg(texto, coluna, QString::fromUtf8(tipo));
    if (!tit.isEmpty())
        msg += QStringLiteral(" (título %1)").arg(tit);
    msg += u'.';
    throw kel::db::ConversionError(msg);
}

// A numeric column gives its value (0 for null); a text column is converted,
// and an empty text or one that is no number is a conversion error.
template <class T, class DoCampo, class DoTexto>
T LinhaDados::leNumero(kel::db::Field& f, const QString& coluna, DoCampo doCampo, DoTexto doTexto,
                       const char* tipo) const
{
    // Without a row a numeric column gives 0, while a text column is left with the empty
    // convertido and ends in the conversion error.
    const bool linha = temLinha();
    if (!ehTexto(f.DataType()))
        return linha ? doCampo(f) : T(0);
    QString convertido;
    const QString& t = linha ? textoDe(f, convertido) : convertido;
    const QStringView semBrancos = aparado(t);
    T v = 0;
    // " 0150 " is trimmed and read here as 150. Signs, separators and texts of more than 15 digits
    // go on to doTexto.
    if (const std::optional<qint64> digitos = soDigitos(semBrancos))
        return T(*digitos);
    if (semBrancos.isEmpty() || !doTexto(semBrancos.toString(), v))
        erroConversao(coluna, t, tipo);
    return v;
}

double LinhaDados::numero(kel::db::Field& f, const QString& coluna) const
{
    return leNumero<double>(
        f, coluna,
        [this](kel::db::Field& f) {
            // numbers as the field reads them, without building its description
            if (const QVariant* v = celula(f)) {
                if (leitura::tipoE<double>(*v))
                    return *static_cast<const double*>(v->constData());
                if (leitura::tipoE<qlonglong>(*v))
                    return double(*static_cast<const qlonglong*>(v->constData()));
                if (leitura::tipoE<int>(*v))
                    return double(*static_cast<const int*>(v->constData()));
                if (v->isNull())
                    return 0.0;
                const int t = v->typeId();
                if (t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int)
                    return v->toDouble();
            }
            // Reached for cells of other types and for datasets whose rows are not at hand.
            return f.AsFloat();
        },
        [](const QString& t, double& v) { return kel::text::TryStrToFloat(t, v); }, "número");
}

qint64 LinhaDados::inteiro(kel::db::Field& f, const QString& coluna) const
{
    return leNumero<qint64>(
        f, coluna,
        [this](kel::db::Field& f) -> qint64 {
            if (const QVariant* v = celula(f)) {
                // Rounded, not truncated: 2.7 gives 3 and, in the default rounding mode, 2.5 gives
                // 2 and 3.5 gives 4.
                if (leitura::tipoE<double>(*v))
                    return qint64(std::nearbyint(*static_cast<const double*>(v->constData())));
                if (leitura::tipoE<qlonglong>(*v))
                    return qint64(*static_cast<const qlonglong*>(v->constData()));
                if (leitura::tipoE<int>(*v))
                    return qint64(*static_cast<const int*>(v->constData()));
                if (v->isNull())
                    return 0;
                const int t = v->typeId();
                if (t == QMetaType::LongLong || t == QMetaType::Int)
                    return v->toLongLong();
                if (t == QMetaType::Double)
                    return qint64(std::nearbyint(v->toDouble()));   // ties to even, as the field reads it
            }
            return f.AsLargeInt();
        },
        [](const QString& t, qint64& v) { return kel::text::TryStrToInt(t, v); }, "número inteiro");
}

bool LinhaDados::nulo(kel::db::Field& f) const
{
    if (!temLinha())
        return true;
    if (const QVariant* v = celula(f))
        return v->isNull();
    return f.IsNull();
}

double LinhaDados::numero(const QString& coluna) const { return numero(campo(coluna), coluna); }
qint64 LinhaDados::inteiro(const QString& coluna) const { return inteiro(campo(coluna), coluna); }
bool LinhaDados::nulo(const QString& coluna) const { return nulo(campo(coluna)); }
// The campo call in these general reads also records the column's place, so the next read of the
// same column can take its cell directly from a fixed row.
double LinhaDados::numeroGeral(const Coluna& coluna) const { return numero(campo(coluna), coluna.nome()); }
qint64 LinhaDados::inteiroGeral(const Coluna& coluna) const { return inteiro(campo(coluna), coluna.nome()); }
bool LinhaDados::nulo(const Coluna& coluna) const { return nulo(campo(coluna)); }

QString LinhaDados::titulo() const
{
    if (!temLinha())
        return QString();
    // FindField goes straight to the dataset, past the declared-column check, so a message can
    // name the title even if the writer declared neither column. A text of blanks counts as empty
    // and moves on to the next name.
    for (const char* nome : {"SEU_NUMERO", "NUMERO_TITULO"}) {
        if (kel::db::Field* f = m_ds.FindField(QLatin1String(nome))) {
            const QString t = f->AsString().trimmed();
            if (!t.isEmpty())
                return t;
        }
    }
    return QString();
}

QString Contexto::valor(const QString& nome) const
{
    // An unknown name gives an empty text and adds no entry.
    return valores.value(nome);
}

void Contexto::recusa(const QString& mensagem)
{
    form.ExibeMensagem(mensagem, erro);
    // The exception carries no text because the box above has already shown it; throwing also
    // keeps the promise of [[noreturn]].
    throw kel::ui::SilentAbort();
}

void Contexto::recusaValor(const QString& valor)
{
    // The sentence grows by whatever is known at the time: a field of 13 at 161 adds "nas 13
    // posições do campo 161 a 173", and a null campo or registro just leaves its part out.
    QString msg = QStringLiteral("O valor '%1' não cabe").arg(valor);
    if (campo)
        msg += QStringLiteral(" nas %1 posições do campo %2 a %3").arg(campo->tamanho).arg(campo->inicio).arg(campo->fim());
    if (registro)
        msg += QStringLiteral(" do registro %1 da linha %2 do arquivo").arg(registro->nome).arg(numeroLinha);
    const QString tit = linha.titulo();
    if (!tit.isEmpty())
        msg += QStringLiteral(" (título %1)").arg(tit);
    msg += QStringLiteral(". O arquivo de remessa não foi gerado.");
    recusa(msg);
}

} // namespace kel::remessa
