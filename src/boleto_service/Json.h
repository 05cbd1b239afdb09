#pragma once
#include "core/Error.h"
#include <QByteArray>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

// JSON of the boleto web service: texts we write (standard JSON, UTF-8, members
// in the order they are added) and the reading of its answers.
namespace kel::plugboleto {

// An answer that is not what the protocol says: not JSON, a missing member, a
// member of the wrong kind, a value that does not convert. The message names
// the member.
class ErroResposta : public kel::core::Error {
public:
    using Error::Error;
};

// A JSON string with its quotes; quote, backslash and control characters
// escaped, everything else written as itself (UTF-8).
QByteArray jsonTexto(const QString& s);

// An object written member by member, in the order of the calls.
class ObjetoJson {
public:
    ObjetoJson& texto(const QString& nome, const QString& valor);
    ObjetoJson& bruto(const QString& nome, const QByteArray& jsonValor);  // an already written value
    QByteArray json() const { return m_corpo + '}'; }

private:
    QByteArray m_corpo = "{";
};

// ["a","b"]: every id as a JSON string, exactly as given.
QByteArray arrayDeTextos(const QStringList& valores);

// Reading. Member names are matched without regard to case; "onde" names
// the object in messages ("_dados", "_dados._sucesso[2]").
QJsonObject objetoDaResposta(const QByteArray& resposta);
QJsonValue membro(const QJsonObject& o, const QString& nome, const QString& onde);
std::optional<QJsonValue> membroOpcional(const QJsonObject& o, const QString& nome);
QJsonObject objeto(const QJsonObject& o, const QString& nome, const QString& onde);
QJsonArray array(const QJsonObject& o, const QString& nome, const QString& onde);
QJsonObject itemObjeto(const QJsonArray& a, qsizetype i, const QString& onde);
// A member as text: a string as itself, a whole number in digits, a number
// with a fraction with "." (as JSON writes it), true/false, "" for null.
QString texto(const QJsonObject& o, const QString& nome, const QString& onde);
bool ehNulo(const QJsonObject& o, const QString& nome, const QString& onde);
// An amount: a JSON number, or a text in the library's number format
// ("1234,56"); null or "" is 0.
double valor(const QJsonObject& o, const QString& nome, const QString& onde);
// A whole number: a JSON number or a text of digits.
qint64 inteiro(const QJsonObject& o, const QString& nome, const QString& onde);
// A date in the library's format ("dd/mm/yyyy", optionally with a time, which
// is dropped); nothing for null or "".
std::optional<QDate> data(const QJsonObject& o, const QString& nome, const QString& onde);
// true, or the text "true" in any case.
bool verdadeiro(const QJsonObject& o, const QString& nome, const QString& onde);

} // namespace kel::plugboleto
