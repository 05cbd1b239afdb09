#include "platform/text/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kel::text {

RecordWidthError::RecordWidthError(int lineNumber, int expected, int actual)
    : TextFileError(QStringLiteral("A linha %1 do arquivo tem %2 caracteres; o registro deve ter %3.")
                        .arg(lineNumber)
                        .arg(actual)
                        .arg(expected)),
      m_line(lineNumber), m_expected(expected), m_actual(actual)
{
}

namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// The system's own words for an error number ("No space left on device").
QString reason(int err) { return qt_error_string(err); }

// Encoded lines are handed to the system in pieces of about this size.
constexpr qsizetype kBufferSize = 64 * 1024;

// The target may be absent or a plain file this process may replace; a
// symbolic link planted at its name, a read-only file or anything else is
// refused. A file without any write permission counts as read-only even for
// an account the system would let write it.
void checkTarget(const QString& target)
{
    const QByteArray path = QFile::encodeName(target);
    struct stat st;
    if (::lstat(path.constData(), &st) != 0) {
        if (errno == ENOENT)
            return;
        throw TextFileError(QStringLiteral("Não foi possível verificar o arquivo \"%1\": %2")
                                .arg(native(target), reason(errno)));
    }
    if (S_ISLNK(st.st_mode))
        throw TextFileError(QStringLiteral("O arquivo \"%1\" é um link simbólico: a gravação foi recusada.")
                                .arg(native(target)));
    if (S_ISDIR(st.st_mode))
        throw TextFileError(QStringLiteral("Não foi possível criar o arquivo \"%1\": é uma pasta").arg(native(target)));
    if (!S_ISREG(st.st_mode))
        throw TextFileError(QStringLiteral("O arquivo \"%1\" não é um arquivo comum: a gravação foi recusada.")
                                .arg(native(target)));
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.constData(), W_OK) != 0)
        throw TextFileError(QStringLiteral("O arquivo \"%1\" é somente leitura: a gravação foi recusada.")
                                .arg(native(target)));
}

// Writes all of data to fd; the error number on failure, 0 otherwise.
int writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        size -= n;
    }
    return 0;
}

// A writer's temporary beside its target: "." + the target's name + "." and
// this many letters or digits.
constexpr int kTemporarySuffix = 8;

QString temporaryPrefix(const QFileInfo& target)
{
    return QLatin1Char('.') + target.fileName() + QLatin1Char('.');
}

// Creates a new, empty temporary file beside target (never following a
// link); its name goes to tempPath.
int createTemporary(const QString& target, QString& tempPath)
{
    const QFileInfo info(target);
    const QString prefix = info.absolutePath() + QLatin1Char('/') + temporaryPrefix(info);
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = prefix;
        for (int i = 0; i < kTemporarySuffix; ++i)
            name += QLatin1Char(digits[QRandomGenerator::global()->bounded(int(sizeof digits - 1))]);
        const int fd = ::open(QFile::encodeName(name).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            tempPath = name;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

// Makes a rename in dir durable. A file system that cannot sync a directory
// (EINVAL) keeps its renames as it does.
void syncDirectory(const QString& dir, const QString& target)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int err = 0;
    if (fd < 0)
        err = errno;
    else if (::fsync(fd) != 0 && errno != EINVAL)
        err = errno;
    if (fd >= 0)
        ::close(fd);
    if (err)
        throw TextFileError(QStringLiteral("O arquivo \"%1\" foi gravado, mas a pasta não pôde ser gravada no disco: %2")
                                .arg(native(target), reason(err)));
}

} // namespace

QStringList temporariesOf(const QString& targetPath)
{
    if (targetPath.isEmpty())
        return {};
    const QFileInfo target(QDir::fromNativeSeparators(targetPath));
    const QDir dir = target.absoluteDir();
    const QString prefix = temporaryPrefix(target);
    static const QRegularExpression suffix(QStringLiteral("^[A-Za-z0-9]{%1}$").arg(kTemporarySuffix));
    QStringList found;
    const QStringList names =
        dir.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        if (suffix.match(name.mid(prefix.size())).hasMatch())
            found << dir.filePath(name);
    return found;
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QStringList readTextFileLines(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw TextFileError(QStringLiteral("Arquivo \"%1\" não encontrado.").arg(QDir::toNativeSeparators(path)));
    QFile f(path);
    if (info.isDir() || !f.open(QIODevice::ReadOnly))
        throw TextFileError(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                                .arg(QDir::toNativeSeparators(path),
                                     info.isDir() ? QStringLiteral("é uma pasta") : f.errorString()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw TextFileError(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                                .arg(QDir::toNativeSeparators(path), f.errorString()));
    return splitLines(decodeCp1252(bytes));
}

LineFileWriter::LineFileWriter(const QString& targetPath, Unmappable unmappable)
    : m_target(targetPath), m_unmappable(unmappable)
{
    try {
        checkTarget(m_target);
        m_fd = createTemporary(m_target, m_temp);
        if (m_fd < 0)
            throw TextFileError(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2")
                                    .arg(native(targetPath), reason(errno)));
    } catch (...) {
        m_failed = true;
        throw;
    }
}

LineFileWriter::~LineFileWriter()
{
    discard();
}

void LineFileWriter::ensureWritable() const
{
    if (m_committed)
        throw TextFileError(QStringLiteral("O arquivo \"%1\" já foi gravado.").arg(native(m_target)));
    if (m_failed)
        throw TextFileError(QStringLiteral("A gravação do arquivo \"%1\" foi interrompida por um erro anterior.")
                                .arg(native(m_target)));
}

void LineFileWriter::fail(const std::exception_ptr& e)
{
    discard();
    std::rethrow_exception(e);
}

void LineFileWriter::flushBuffer()
{
    if (const int err = writeAll(m_fd, m_buffer.constData(), m_buffer.size()))
        throw TextFileError(QStringLiteral("Erro ao gravar o arquivo \"%1\": %2").arg(native(m_target), reason(err)));
    // emptied but kept: a buffer freed and grown again for every block costs
    // more than the lines themselves in a large file
    m_buffer.resize(0);
}

void LineFileWriter::writeLine(const QString& line)
{
    ensureWritable();
    try {
        try {
            appendCp1252(m_buffer, line, m_unmappable);
        } catch (const EncodeError& e) {
            throw EncodeError(QStringLiteral("Linha %1 do arquivo: %2").arg(m_lines + 1).arg(e.message()));
        }
        m_buffer.append("\r\n", 2);
        if (m_buffer.size() >= kBufferSize)
            flushBuffer();
        ++m_lines;
    } catch (...) {
        fail(std::current_exception());
    }
}

void LineFileWriter::writeBytes(const QByteArray& bytes)
{
    ensureWritable();
    try {
        m_buffer.append(bytes);
        if (m_buffer.size() >= kBufferSize)
            flushBuffer();
    } catch (...) {
        fail(std::current_exception());
    }
}

void LineFileWriter::writeLine(const QString& line, int expectedWidth)
{
    ensureWritable();
    // the width the line takes in the file, where a character outside the
    // basic plane is one byte
    const qsizetype width = cp1252Length(line);
    if (width != expectedWidth)
        fail(std::make_exception_ptr(RecordWidthError(m_lines + 1, expectedWidth, int(width))));
    writeLine(line);
}

void LineFileWriter::commit()
{
    ensureWritable();
    try {
        flushBuffer();
        auto ioError = [&](int err) {
            return TextFileError(QStringLiteral("Erro ao gravar o arquivo \"%1\": %2").arg(native(m_target), reason(err)));
        };
        if (::fsync(m_fd) != 0)
            throw ioError(errno);
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            throw ioError(errno);
        // A link or a protected file may have appeared at the name meanwhile.
        checkTarget(m_target);
        if (::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_target).constData()) != 0)
            throw ioError(errno);
        m_temp.clear();
        m_committed = true;
    } catch (...) {
        fail(std::current_exception());
    }
    syncDirectory(QFileInfo(m_target).absolutePath(), m_target);
}

void LineFileWriter::discard()
{
    if (m_committed)
        return;
    m_failed = true;
    m_buffer.clear();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        ::unlink(QFile::encodeName(m_temp).constData());
        m_temp.clear();
    }
}

} // namespace kel::text
