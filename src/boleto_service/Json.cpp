/*
 * Builds request JSON by appending bytes to a buffer, and reads answers through Qt's JSON classes
 * with a check at each step. An answer enters through objetoDaResposta; the typed readers then
 * fetch a member through membro, test its JSON kind and convert it. A failed check goes through
 * falha, which throws ErroResposta with the path of the member, so callers get either a converted
 * value or an exception. The readers keep no state between calls; the writer's only state is the
 * text ObjetoJson has gathered so far.
 */
#include "boleto_service/Json.h"
#include "platform/text/Format.h"
#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>

namespace kel::plugboleto {

// Works on UTF-8 bytes, not characters: the bytes of a multi-byte character are all 0x80 or above,
// so they match none of the escapes and are copied unchanged.
QByteArray jsonTexto(const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (char ch : utf8) {
        // Where char is signed, a byte such as 0xC3 is negative; without the cast it would pass
        // the test for control characters below and index hex out of range.
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20) {
                static const char hex[] = "0123456789ABCDEF";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

ObjetoJson& ObjetoJson::texto(const QString& nome, const QString& valor)
{
    return bruto(nome, jsonTexto(valor));
}

// The value goes in unchecked, so it must already be valid JSON. A name added twice is written
// twice.
ObjetoJson& ObjetoJson::bruto(const QString& nome, const QByteArray& jsonValor)
{
    // The buffer starts as "{", so a size above 1 means a member is already there and needs a
    // comma after it.
    if (m_corpo.size() > 1)
        m_corpo += ',';
    m_corpo += jsonTexto(nome);
    m_corpo += ':';
    m_corpo += jsonValor;
    return *this;
}

// An empty list gives "[]".
QByteArray arrayDeTextos(const QStringList& valores)
{
    QByteArray out = "[";
    for (qsizetype i = 0; i < valores.size(); ++i) {
        if (i)
            out += ',';
        out += jsonTexto(valores.at(i));
    }
    out += ']';
    return out;
}

namespace {

// The path shown in messages: "_dados" and "id" give "_dados.id"; at the top level, where onde is
// empty, the name stands alone.
QString lugar(const QString& onde, const QString& nome)
{
    return onde.isEmpty() ? nome : onde + u'.' + nome;
}

QString tipoDe(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("nulo");
    case QJsonValue::Bool: return QStringLiteral("lógico");
    case QJsonValue::Double: return QStringLiteral("número");
    case QJsonValue::String: return QStringLiteral("texto");
    case QJsonValue::Array: return QStringLiteral("lista");
    case QJsonValue::Object: return QStringLiteral("objeto");
    default: return QStringLiteral("indefinido");
    }
}

// Being noreturn, it lets the readers below end on a failed check without a return value.
[[noreturn]] void falha(const QString& texto)
{
    throw ErroResposta(QStringLiteral("Resposta inválida do PlugBoleto: ") + texto);
}

// 42.0 gives "42" and 12.5 gives "12.5". The bound of 1e15 keeps the cast well inside qint64;
// larger numbers and fractions are written with up to 15 significant digits.
QString numeroComoTexto(double d)
{
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

} // namespace

QJsonObject objetoDaResposta(const QByteArray& resposta)
{
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(resposta, &e);
    if (e.error != QJsonParseError::NoError)
        falha(QStringLiteral("não é JSON (%1 na posição %2).").arg(e.errorString()).arg(e.offset));
    // A valid document whose root is an array is refused too: the readers start from an object.
    if (!doc.isObject())
        falha(QStringLiteral("esperado um objeto JSON."));
    return doc.object();
}

// An exact name wins over one that differs only in case. A member that is present but null is
// returned as a null value; nullopt means it is absent.
std::optional<QJsonValue> membroOpcional(const QJsonObject& o, const QString& nome)
{
    const auto exact = o.constFind(nome);
    if (exact != o.constEnd())
        return exact.value();
    for (auto it = o.constBegin(); it != o.constEnd(); ++it)
        if (it.key().compare(nome, Qt::CaseInsensitive) == 0)
            return it.value();
    return std::nullopt;
}

// Only absence throws here. Null passes through, and each reader decides what null means for it.
QJsonValue membro(const QJsonObject& o, const QString& nome, const QString& onde)
{
    if (auto v = membroOpcional(o, nome))
        return *v;
    if (onde.isEmpty())
        falha(QStringLiteral("falta o membro \"%1\".").arg(nome));
    falha(QStringLiteral("falta o membro \"%1\" em \"%2\".").arg(nome, onde));
}

QJsonObject objeto(const QJsonObject& o, const QString& nome, const QString& onde)
{
    const QJsonValue v = membro(o, nome, onde);
    if (!v.isObject())
        falha(QStringLiteral("\"%1\" deveria ser um objeto e é %2.").arg(lugar(onde, nome), tipoDe(v)));
    return v.toObject();
}

QJsonArray array(const QJsonObject& o, const QString& nome, const QString& onde)
{
    const QJsonValue v = membro(o, nome, onde);
    if (!v.isArray())
        falha(QStringLiteral("\"%1\" deveria ser uma lista e é %2.").arg(lugar(onde, nome), tipoDe(v)));
    return v.toArray();
}

QJsonObject itemObjeto(const QJsonArray& a, qsizetype i, const QString& onde)
{
    // Tested apart from the kind, because at() gives an undefined value past the end and the
    // message would then blame the item's kind.
    if (i >= a.size())
        falha(QStringLiteral("\"%1\" não tem o item %2.").arg(onde).arg(i));
    const QJsonValue v = a.at(i);
    if (!v.isObject())
        falha(QStringLiteral("o item %1 de \"%2\" deveria ser um objeto e é %3.").arg(i).arg(onde, tipoDe(v)));
    return v.toObject();
}

QString texto(const QJsonObject& o, const QString& nome, const QString& onde)
{
    const QJsonValue v = membro(o, nome, onde);
    switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Double: return numeroComoTexto(v.toDouble());
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Null becomes an empty text; callers that must tell it from "" use ehNulo.
    case QJsonValue::Null: return QString();
    default:
        falha(QStringLiteral("\"%1\" deveria ser um valor simples e é %2.").arg(lugar(onde, nome), tipoDe(v)));
    }
}

bool ehNulo(const QJsonObject& o, const QString& nome, const QString& onde)
{
    return membro(o, nome, onde).isNull();
}

// Null, "" and blanks alone count as 0, but a missing member still throws in membro.
double valor(const QJsonObject& o, const QString& nome, const QString& onde)
{
    const QJsonValue v = membro(o, nome, onde);
    if (v.isDouble())
        return v.toDouble();
    if (v.isNull())
        return 0;
    if (!v.isString())
        falha(QStringLiteral("\"%1\" deveria ser um valor e é %2.").arg(lugar(onde, nome), tipoDe(v)));
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return 0;
    double d = 0;
    if (!kel::text::TryStrToFloat(s, d))
        falha(QStringLiteral("\"%1\" não é um valor válido: '%2'.").arg(lugar(onde, nome), s.left(60)));
    return d;
}

// Stricter than valor: 12.0 gives 12, while 12.5, null and an empty text are refused.
qint64 inteiro(const QJsonObject& o, const QString& nome, const QString& onde)
{
    const QJsonValue v = membro(o, nome, onde);
    if (v.isDouble() && v.toDouble() == std::floor(v.toDouble()) && std::fabs(v.toDouble()) < 1e15)
        return qint64(v.toDouble());
    qint64 n = 0;
    if (v.isString() && kel::text::TryStrToInt(v.toString().trimmed(), n))
        return n;
    falha(QStringLiteral("\"%1\" deveria ser um número inteiro e é %2.")
              .arg(lugar(onde, nome), v.isString() ? QStringLiteral("'%1'").arg(v.toString().left(60)) : tipoDe(v)));
}

std::optional<QDate> data(const QJsonObject& o, const QString& nome, const QString& onde)
{
    const QJsonValue v = membro(o, nome, onde);
    if (v.isNull())
        return std::nullopt;
    if (!v.isString())
        falha(QStringLiteral("\"%1\" deveria ser uma data e é %2.").arg(lugar(onde, nome), tipoDe(v)));
    const QString s = v.toString().trimmed();
    // The service's text "null", in any case, counts as no date, like a real null.
    if (s.isEmpty() || s.compare(QStringLiteral("null"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    QDateTime dt;
    if (!kel::text::TryStrToDateTime(s, dt))
        falha(QStringLiteral("\"%1\" não é uma data válida: '%2'.").arg(lugar(onde, nome), s.left(60)));
    return dt.date();
}

// Any other value, such as null, the number 1 or the text "1", is false without an error; only a
// missing member throws.
bool verdadeiro(const QJsonObject& o, const QString& nome, const QString& onde)
{
    const QJsonValue v = membro(o, nome, onde);
    if (v.isBool())
        return v.toBool();
    return v.isString() && v.toString().trimmed().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

} // namespace kel::plugboleto
