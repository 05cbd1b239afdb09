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

// A value that cannot be converted to the type asked for
// (a text read as a number that is not one, ...).
class ConversionError : public DbError {
public:
    using DbError::DbError;
};

} // namespace kel::db
