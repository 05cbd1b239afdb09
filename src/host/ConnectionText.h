#pragma once
#include <QList>
#include <QPair>
#include <QString>

namespace kel::host {

// The host's connection text: name=value lines. A line ends at CR LF, a lone
// CR or a lone LF; the name is everything before the first "=", the value
// everything after it (so a password may hold "="). Names are compared without
// regard to letter case; an absent name gives "".
class ConnectionText {
public:
    explicit ConnectionText(const QString& text);
    // The value of the first line with that name, or "" when none has it.
    QString value(const QString& name) const;

private:
    QList<QPair<QString, QString>> m_lines;
};

} // namespace kel::host
