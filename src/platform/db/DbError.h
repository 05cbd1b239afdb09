#pragma once
#include <QString>
#include <stdexcept>

namespace kel::db {

// Every failure of the database layer: connection, SQL text, translation,
// execution, conversion of a field value. The message names what was wrong.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Another connection held the data past the busy wait (Connection::setBusyTimeout):
// the statement, or the start or commit of the transaction, did nothing. The
// step that met it stops there, undoes what it did, and may be tried again;
// the operator reads the text below.
class LockError : public DbError {
public:
    LockError() : DbError(text()) {}
    static QString text()
    {
        return QStringLiteral("Outro usuário está trabalhando com os mesmos dados neste momento.\r"
                              "Aguarde alguns instantes e tente novamente.");
    }
};

// A value that cannot be converted to the type asked for
// (a text read as a number that is not one, ...).
class ConversionError : public DbError {
public:
    using DbError::DbError;
};

} // namespace kel::db
