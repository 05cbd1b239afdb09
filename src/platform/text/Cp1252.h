#pragma once
#include <QByteArray>
#include <QString>

namespace kel::text {

// Windows-1252, the code page of the bank files.
QString decodeCp1252(const QByteArray& bytes);

enum class Unmappable { Refuse, Replace };
// Encodes to Windows-1252. A character outside the code page is refused
// (EncodeError naming the character and its position) or replaced by '?',
// as the caller chooses; never dropped.
QByteArray encodeCp1252(QStringView text, Unmappable mode = Unmappable::Refuse);
// The same appended to `out` (nothing appended when it throws).
void appendCp1252(QByteArray& out, QStringView text, Unmappable mode = Unmappable::Refuse);
bool isCp1252(QChar c);

// What a Windows-1252 file holds of a text is one byte per character as the
// encoder writes it: a character outside the basic plane (a surrogate pair,
// two UTF-16 units) and a lone surrogate take one byte each, every other
// unit one byte. Widths of fixed-width records are counted this way.
qsizetype cp1252Length(QStringView text);
// The text with one unit per byte it will take: each character outside the
// basic plane and each lone surrogate becomes the '?' the encoder writes for
// it under Unmappable::Replace; everything else stays (the code page's
// other gaps too, one unit each). A text without surrogates comes back as it
// is. Values cut and padded to a field's width are taken through it first,
// so the field has its width in the file.
QString cp1252Chars(const QString& text);

class EncodeError : public std::exception {
public:
    EncodeError(QString msg) : m_msg(std::move(msg)), m_std(m_msg.toStdString()) {}
    const QString& message() const { return m_msg; }
    const char* what() const noexcept override { return m_std.c_str(); }

private:
    QString m_msg;
    std::string m_std;
};

} // namespace kel::text
