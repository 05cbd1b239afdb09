#include "platform/text/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kel::text {

RecordWidthError::RecordWidthError(int lineNumber, int expected, int actual)
    : TextFileError(QStringLiteral("A linha %1 do arquivo tem %2 caracteres; o registro deve ter %3.")
                        .arg(lineNumber)
                        .arg(actual)
                        .arg(expected)),
      m_line(lineNumber), m_expected(expected), m_actual(actual)
{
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
    : m_target(targetPath), m_unmappable(unmappable), m_file(std::make_unique<QSaveFile>(targetPath))
{
    // Never write into the target itself, even where a temporary file cannot
    // be made beside it.
    m_file->setDirectWriteFallback(false);
    if (!m_file->open(QIODevice::WriteOnly)) {
        m_failed = true;
        throw TextFileError(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2")
                                .arg(QDir::toNativeSeparators(targetPath), m_file->errorString()));
    }
}

LineFileWriter::~LineFileWriter()
{
    if (!m_committed && m_file)
        m_file->cancelWriting();   // the temporary file goes with the QSaveFile
}

void LineFileWriter::ensureWritable() const
{
    if (m_committed)
        throw TextFileError(QStringLiteral("O arquivo \"%1\" já foi gravado.").arg(QDir::toNativeSeparators(m_target)));
    if (m_failed)
        throw TextFileError(QStringLiteral("A gravação do arquivo \"%1\" foi interrompida por um erro anterior.")
                                .arg(QDir::toNativeSeparators(m_target)));
}

void LineFileWriter::fail(const std::exception_ptr& e)
{
    discard();
    std::rethrow_exception(e);
}

void LineFileWriter::writeLine(const QString& line)
{
    ensureWritable();
    try {
        QByteArray bytes;
        try {
            bytes = encodeCp1252(line, m_unmappable);
        } catch (const EncodeError& e) {
            throw EncodeError(QStringLiteral("Linha %1 do arquivo: %2").arg(m_lines + 1).arg(e.message()));
        }
        bytes.append("\r\n", 2);
        if (m_file->write(bytes) != bytes.size())
            throw TextFileError(QStringLiteral("Erro ao gravar o arquivo \"%1\": %2")
                                    .arg(QDir::toNativeSeparators(m_target), m_file->errorString()));
        ++m_lines;
    } catch (...) {
        fail(std::current_exception());
    }
}

void LineFileWriter::writeLine(const QString& line, int expectedWidth)
{
    ensureWritable();
    if (line.size() != expectedWidth)
        fail(std::make_exception_ptr(RecordWidthError(m_lines + 1, expectedWidth, int(line.size()))));
    writeLine(line);
}

void LineFileWriter::commit()
{
    ensureWritable();
    if (!m_file->commit()) {
        const QString why = m_file->errorString();
        m_failed = true;
        throw TextFileError(QStringLiteral("Erro ao gravar o arquivo \"%1\": %2")
                                .arg(QDir::toNativeSeparators(m_target), why));
    }
    m_committed = true;
}

void LineFileWriter::discard()
{
    if (m_committed)
        return;
    m_failed = true;
    if (m_file)
        m_file->cancelWriting();
    m_file.reset();
}

} // namespace kel::text
