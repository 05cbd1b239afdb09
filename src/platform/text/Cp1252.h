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
QByteArray encodeCp1252(const QString& text, Unmappable mode = Unmappable::Refuse);
bool isCp1252(QChar c);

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
