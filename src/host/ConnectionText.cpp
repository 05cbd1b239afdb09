/*
 * Splits the connection text into name and value pairs once, in the constructor, and answers each
 * later lookup by scanning those pairs in text order.
 */
#include "host/ConnectionText.h"

namespace kel::host {

ConnectionText::ConnectionText(const QString& text)
{
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QString line = text.mid(start, end - start);
        const qsizetype eq = line.indexOf(u'=');
        // A line without "=" is dropped, blank lines included; "=x" is kept under an empty name.
        if (eq >= 0)
            m_lines.append({line.left(eq), line.mid(eq + 1)});
        // CR LF is one line end; a lone CR or LF is one too.
        if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
}

QString ConnectionText::value(const QString& name) const
{
    for (const auto& line : m_lines)
        if (line.first.compare(name, Qt::CaseInsensitive) == 0)
            return line.second;
    return {};
}

} // namespace kel::host
