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

// A failure of the database itself rather than of a statement or a value:
// another's lock, a full disk, a damaged file, a file this user cannot write,
// a disk that fails a read or a write, a file that cannot be opened, memory
// run out.
// The statement, or the start or commit of the transaction, did nothing; the
// step that met it stops there (no line is at fault: no per-line error rows),
// undoes what it did and shows the text as it stands. The engine's result
// code decides which one it is (throwEngineError), never its English text.
class EngineFailure : public DbError {
public:
    using DbError::DbError;
};

// Another connection held the data past the busy wait (Connection::setBusyTimeout).
// The step may be tried again; the operator reads the text below.
class LockError : public EngineFailure {
public:
    LockError() : EngineFailure(text()) {}
    static QString text()
    {
        return QStringLiteral("Outro usuário está trabalhando com os mesmos dados neste momento.\r"
                              "Aguarde alguns instantes e tente novamente.");
    }
};

// The disk that holds the database file has no room for what the step wrote.
class DiskFullError : public EngineFailure {
public:
    explicit DiskFullError(const QString& file) : EngineFailure(text(file)) {}
    static QString text(const QString& file)
    {
        return QStringLiteral("O disco do banco de dados %1 está cheio: nada foi gravado.\r"
                              "Libere espaço no disco e execute a operação novamente.")
            .arg(file);
    }
};

// The database file (or a page of it) is damaged, or the file is no database.
// The text names the file, never the damaged bytes the engine may quote.
class DamagedDatabaseError : public EngineFailure {
public:
    explicit DamagedDatabaseError(const QString& file) : EngineFailure(text(file)) {}
    static QString text(const QString& file)
    {
        return QStringLiteral("O arquivo do banco de dados %1 está danificado: nada foi gravado.\r"
                              "Restaure uma cópia de segurança do banco de dados ou chame o administrador do sistema.")
            .arg(file);
    }
};

// The database file, or its folder, cannot be written by this user.
class ReadOnlyDatabaseError : public EngineFailure {
public:
    explicit ReadOnlyDatabaseError(const QString& file) : EngineFailure(text(file)) {}
    static QString text(const QString& file)
    {
        return QStringLiteral("O banco de dados %1 não pode ser gravado: o arquivo (ou a sua pasta) é somente "
                              "leitura para este usuário. Nada foi gravado.")
            .arg(file);
    }
};

// The disk (or the network) under the database file failed a read, a write,
// a flush or a lock of it.
class DiskIoError : public EngineFailure {
public:
    explicit DiskIoError(const QString& file) : EngineFailure(text(file)) {}
    static QString text(const QString& file)
    {
        return QStringLiteral("Houve um erro de leitura ou gravação no disco do banco de dados %1: nada foi gravado.\r"
                              "Verifique o disco (ou a rede, se o arquivo estiver em outro computador) e execute a "
                              "operação novamente.")
            .arg(file);
    }
};

// The database file, or the journal the engine keeps beside it while a step
// writes, could not be opened.
class CannotOpenDatabaseError : public EngineFailure {
public:
    explicit CannotOpenDatabaseError(const QString& file) : EngineFailure(text(file)) {}
    static QString text(const QString& file)
    {
        return QStringLiteral("O banco de dados %1 (ou o arquivo auxiliar que ele cria na mesma pasta) não pôde ser "
                              "aberto: nada foi gravado.\rVerifique se o arquivo existe e se este usuário pode abri-lo, "
                              "e execute a operação novamente.")
            .arg(file);
    }
};

// The engine ran out of memory working on the database file.
class OutOfMemoryError : public EngineFailure {
public:
    explicit OutOfMemoryError(const QString& file) : EngineFailure(text(file)) {}
    static QString text(const QString& file)
    {
        return QStringLiteral("Faltou memória ao trabalhar com o banco de dados %1: nada foi gravado.\r"
                              "Feche outros programas e execute a operação novamente.")
            .arg(file);
    }
};

// A value that cannot be converted to the type asked for
// (a text read as a number that is not one, ...).
class ConversionError : public DbError {
public:
    using DbError::DbError;
};

} // namespace kel::db
