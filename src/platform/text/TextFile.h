#pragma once
#include "platform/text/Cp1252.h"

#include <QString>
#include <QStringList>

namespace kel::text {

// A file that cannot be read, created or written.
class TextFileError : public std::exception {
public:
    explicit TextFileError(QString msg) : m_msg(std::move(msg)), m_std(m_msg.toStdString()) {}
    const QString& message() const { return m_msg; }
    const char* what() const noexcept override { return m_std.c_str(); }

private:
    QString m_msg;
    std::string m_std;
};

// A line whose width is not the record width the caller expects. Carries the
// numbers so the caller can name the record in its own message.
class RecordWidthError : public TextFileError {
public:
    RecordWidthError(int lineNumber, int expected, int actual);
    int lineNumber() const { return m_line; }   // 1-based line of the file
    int expectedWidth() const { return m_expected; }
    int actualWidth() const { return m_actual; }

private:
    int m_line, m_expected, m_actual;
};

// Splits a text into lines at CR LF, LF or a lone CR. A last line without a
// terminator counts; an empty text has no lines.
QStringList splitLines(const QString& text);

// Reads a whole Windows-1252 file and splits it into lines (splitLines).
// TextFileError naming the file when it is missing or cannot be read.
QStringList readTextFileLines(const QString& path);

// The temporaries a LineFileWriter of targetPath left beside it (a writer
// whose run was killed before its commit or discard).
QStringList temporariesOf(const QString& targetPath);

// Writes a file of lines, each encoded to Windows-1252 and followed by CR LF.
// The lines go to a temporary file in the target's directory; commit() syncs
// it to disk, closes it, renames it over the target and syncs the directory,
// so that the new name survives a crash. Until then the target is untouched,
// and destruction without commit, an exception from any call (encoding,
// width, I/O) or discard() remove the temporary file and leave the old target
// as it was. After a failure the writer accepts nothing more.
//
// A target that is a symbolic link, a read-only file or anything but a plain
// file is refused (when the writer is made and again at commit): the writer
// never writes through a link nor replaces a file its owner protected. I/O
// errors carry the system's reason (a full disk says so).
class LineFileWriter {
public:
    explicit LineFileWriter(const QString& targetPath, Unmappable unmappable = Unmappable::Refuse);
    ~LineFileWriter();
    LineFileWriter(const LineFileWriter&) = delete;
    LineFileWriter& operator=(const LineFileWriter&) = delete;

    void writeLine(const QString& line);
    // Same, after checking that the line has exactly expectedWidth characters
    // as the file holds them (cp1252Length: a character outside the basic plane is one)
    // (RecordWidthError otherwise).
    void writeLine(const QString& line, int expectedWidth);
    // Appends bytes as they are (no encoding, no line end): for a file whose
    // format is not lines of Windows-1252 but that is written as safely.
    void writeBytes(const QByteArray& bytes);
    void commit();
    void discard();

    int lineCount() const { return m_lines; }
    const QString& targetPath() const { return m_target; }
    bool isCommitted() const { return m_committed; }

private:
    void ensureWritable() const;
    void flushBuffer();
    [[noreturn]] void fail(const std::exception_ptr& e);

    QString m_target;
    Unmappable m_unmappable;
    QString m_temp;      // the temporary file while it exists
    int m_fd = -1;       // open on m_temp until commit or discard
    QByteArray m_buffer; // encoded lines not yet handed to the system
    int m_lines = 0;
    bool m_committed = false;
    bool m_failed = false;
};

} // namespace kel::text
