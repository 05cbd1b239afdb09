/*
 * Takes a report through a printer, on paper or into a PDF file: set the page layout, lay out,
 * then paint the pages in order. The layout has to be set first, because the printable area is
 * computed from it.
 */
#include "ui/preview/Report.h"
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <stdexcept>

namespace kel::report {

QPageLayout Report::pageLayout() const
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

QRectF printableRect(const QPrinter& printer)
{
    // A printer's painter normally starts at the corner of the printable area, so the margins'
    // offset is dropped and only the size is kept.
    const QRectF r = printer.pageLayout().paintRectPixels(printer.resolution());
    return QRectF(QPointF(0, 0), r.size());
}

void paintPages(Report& report, QPrinter& printer, int pageCount)
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("Não foi possível iniciar a impressão do relatório.");
    const QRectF area = printableRect(printer);
    for (int i = 0; i < pageCount; ++i) {
        // Asked for between pages only, so no blank page follows the last.
        if (i > 0)
            printer.newPage();
        // Keeps one page's pen and font from carrying over to the next.
        painter.save();
        report.paintPage(i, painter, area);
        painter.restore();
    }
    // The PDF engine writes the file's tail here; a failure means no usable file.
    if (!painter.end())
        throw std::runtime_error("Não foi possível concluir a impressão do relatório.");
}

int printReport(Report& report, QPrinter& printer)
{
    printer.setPageLayout(report.pageLayout());
    if (!report.title().isEmpty())
        printer.setDocName(report.title());
    const int pages = std::max(1, report.generate(printer, printableRect(printer)));
    paintPages(report, printer, pages);
    return pages;
}

int saveReportPdf(Report& report, const QString& path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    try {
        return printReport(report, printer);
    } catch (const std::runtime_error&) {
        // Replaces the general message with one that names the file by its full path.
        throw std::runtime_error(
            QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QFileInfo(path).absoluteFilePath()).toStdString());
    }
}

} // namespace kel::report
