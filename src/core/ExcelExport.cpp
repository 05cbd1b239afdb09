/*
 * Turns a Qt item model into a complete workbook text held in memory, then saves it in one write.
 * exportaPlanilha works out which grid columns to export, makes the model load its remaining rows
 * and hands over to escrevePlanilha, which can also be called directly with any model and column
 * list. Each value passes through cell, which picks the cell type from the variant's type, and
 * text is escaped by xmlText. The style ids that cells refer to must stay in step with those
 * declared at the head of the workbook.
 */
#include "core/ExcelExport.h"
#include "core/Rotinas.h"
#include "platform/text/TextFile.h"
#include <QAbstractItemModel>
#include <QDateTime>
#include <QHeaderView>
#include <QTableView>

namespace kel::core {

namespace {

// Text as XML character data; characters XML 1.0 cannot carry become U+FFFD
// so that the cell keeps its place and length.
QString xmlText(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\n': out += QLatin1String("&#10;"); break;
        // An XML parser turns a literal carriage return into a line feed; the character reference
        // survives parsing.
        case '\r': out += QLatin1String("&#13;"); break;
        case '\t': out += c; break;
        default:
            // The loop goes by UTF-16 unit, so a character beyond U+FFFF passes here as two
            // surrogates, both copied unchanged.
            out += (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) ? QChar(0xFFFD) : c;
        }
    }
    return out;
}

// A bool or a string of digits is not a number here, so it goes out as the text the model
// displays.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Float: case QMetaType::Double: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

QString cell(const QAbstractItemModel& model, int row, int column)
{
    const QModelIndex index = model.index(row, column);
    // The edit role comes first because it usually keeps the typed value, while the display role
    // is often already formatted text.
    QVariant value = model.data(index, Qt::EditRole);
    if (!value.isValid())
        value = model.data(index, Qt::DisplayRole);
    // An empty cell is still written, otherwise the row's later values would shift one column
    // left.
    if (!value.isValid() || value.isNull())
        return QStringLiteral("<Cell/>");
    if (isNumber(value)) {
        const double d = value.toDouble();
        // NaN and infinity have no number form in the sheet, so they fall through to the text cell
        // at the end.
        if (qIsFinite(d)) {
            // Integers skip the double: 9007199254740993 would become 9007199254740992 there.
            const QString number = (value.typeId() == QMetaType::Float || value.typeId() == QMetaType::Double)
                ? QString::number(d, 'g', QLocale::FloatingPointShortest)
                : value.toString();
            return QStringLiteral("<Cell><Data ss:Type=\"Number\">") + number + QStringLiteral("</Data></Cell>");
        }
    }
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        if (dt.isValid()) {
            // A timestamp at exactly midnight counts as a plain date: 5 March 00:00 shows as
            // 05/03, while 14:30 that day also shows its time.
            const bool withTime = dt.time() != QTime(0, 0);
            return QStringLiteral("<Cell ss:StyleID=\"%1\"><Data ss:Type=\"DateTime\">%2</Data></Cell>")
                .arg(withTime ? QStringLiteral("DataHora") : QStringLiteral("Data"),
                     dt.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz")));
        }
        // A variant can hold an invalid date without being null, so this case is not caught by the
        // earlier check.
        return QStringLiteral("<Cell/>");
    }
    const QString text = model.data(index, Qt::DisplayRole).toString();
    return QStringLiteral("<Cell><Data ss:Type=\"String\">") + xmlText(text) + QStringLiteral("</Data></Cell>");
}

} // namespace

void escrevePlanilha(const QAbstractItemModel& model, const QList<int>& columns, const QString& path)
{
    QString xml;
    xml += QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<?mso-application progid=\"Excel.Sheet\"?>\n"
        "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
        " xmlns:o=\"urn:schemas-microsoft-com:office:office\"\n"
        " xmlns:x=\"urn:schemas-microsoft-com:office:excel\"\n"
        " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
        " <Styles>\n"
        "  <Style ss:ID=\"Default\" ss:Name=\"Normal\"><Font ss:FontName=\"Verdana\" ss:Size=\"8\"/></Style>\n"
        "  <Style ss:ID=\"Cabecalho\"><Font ss:FontName=\"Verdana\" ss:Size=\"8\" ss:Bold=\"1\"/>"
        "<Interior ss:Color=\"#DEDEBC\" ss:Pattern=\"Solid\"/></Style>\n"
        "  <Style ss:ID=\"Data\"><NumberFormat ss:Format=\"dd/mm/yyyy\"/></Style>\n"
        "  <Style ss:ID=\"DataHora\"><NumberFormat ss:Format=\"dd/mm/yyyy hh:mm:ss\"/></Style>\n"
        " </Styles>\n"
        " <Worksheet ss:Name=\"Planilha1\">\n"
        "  <Table>\n");
    xml += QStringLiteral("   <Row>");
    for (int column : columns)
        xml += QStringLiteral("<Cell ss:StyleID=\"Cabecalho\"><Data ss:Type=\"String\">")
             + xmlText(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString())
             + QStringLiteral("</Data></Cell>");
    xml += QStringLiteral("</Row>\n");
    // A model that loads in steps counts only the rows fetched so far, so the caller must fetch
    // the rest beforehand.
    const int rows = model.rowCount();
    for (int row = 0; row < rows; ++row) {
        xml += QStringLiteral("   <Row>");
        for (int column : columns)
            xml += cell(model, row, column);
        xml += QStringLiteral("</Row>\n");
    }
    xml += QStringLiteral("  </Table>\n </Worksheet>\n</Workbook>\n");

    // Written as the line files are: never through a symbolic link planted
    // at the name nor over a read-only file, and the system's reason on a
    // failure.
    try {
        kel::text::LineFileWriter file(path);
        file.writeBytes(xml.toUtf8());
        file.commit();
    } catch (const kel::text::TextFileError& e) {
        throw Error(e.message());
    }
}

void exportaPlanilha(QTableView* grid, const QString& path)
{
    if (!grid || !grid->model())
        throw Error(QStringLiteral("Não há grid para exportar."));
    QAbstractItemModel& model = *grid->model();
    // One fetchMore may bring only a batch, hence the loop until the model reports nothing left.
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    QList<int> columns;
    const QHeaderView* header = grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        // Dragging a header changes only the visual order. With columns 0, 1, 2, the last moved to
        // the front and 1 hidden, the list becomes 2, 0.
        const int logical = header->logicalIndex(visual);
        if (!grid->isColumnHidden(logical))
            columns << logical;
    }
    escrevePlanilha(model, columns, path);
}

} // namespace kel::core
