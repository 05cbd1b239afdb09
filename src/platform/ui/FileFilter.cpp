/*
 * Prepares what a file dialog needs: filters in the form Qt reads, and a default extension for a
 * chosen name that has none.
 */
#include "platform/ui/DialogService.h"
#include <QFileInfo>
#include <QRegularExpression>

namespace kel::ui {

QString toQtFilter(const QString& filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QString patterns = i + 1 < parts.size() ? parts[i + 1].trimmed() : QString();
        if (description.isEmpty() && patterns.isEmpty())
            continue;
        if (patterns.isEmpty())
            patterns = QStringLiteral("*");
        // Qt reads the patterns from the trailing parentheses, so a description
        // that already shows them ("Excel (*.xls)") must not show them twice.
        static const QRegularExpression trailing(QStringLiteral("\\s*\\([^()]*\\)$"));
        description.remove(trailing);
        // Also reached when the description was nothing but parentheses; the patterns then serve
        // as the label.
        if (description.isEmpty())
            description = patterns;
        QStringList list = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : list)
            p = p.trimmed();
        entries << QStringLiteral("%1 (%2)").arg(description, list.join(QLatin1Char(' ')));
    }
    return entries.join(QStringLiteral(";;"));
}

QString withDefaultExt(const QString& path, const QString& ext)
{
    QString e = ext.trimmed();
    while (e.startsWith(QLatin1Char('.')))
        e.remove(0, 1);
    if (path.isEmpty() || e.isEmpty())
        return path;
    // Whatever follows the last dot counts as an extension, so "lista.v2" stays as it is, while
    // "lista." becomes "lista.xls" without a second dot.
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    if (path.endsWith(QLatin1Char('.')))
        return path + e;
    return path + QLatin1Char('.') + e;
}

} // namespace kel::ui
