#pragma once
#include <QPageLayout>
#include <QRectF>
#include <QString>

class QPainter;
class QPaintDevice;
class QPrinter;

namespace kel::report {

// A report as the preview, the printer and the PDF output see it: a layout
// pass that decides the pages (run once per preview show or per print) and a
// painter of one page at a time. Coordinates are the device's own, with the
// origin at the top left of the page's printable area.
class Report {
public:
    virtual ~Report() = default;

    // Name of the document (print job, PDF title).
    virtual QString title() const { return {}; }
    // Paper, orientation and margins the report is laid out for.
    virtual QPageLayout pageLayout() const;

    // Lays the report out for pages of printable area paintRect on device and
    // returns the number of pages (at least 1).
    virtual int generate(QPaintDevice& device, const QRectF& paintRect) = 0;
    // Paints page index (0-based, below what generate returned).
    virtual void paintPage(int index, QPainter& painter, const QRectF& paintRect) = 0;
};

// The printable area of the printer's page in device pixels, origin at its top left.
QRectF printableRect(const QPrinter& printer);

// Lays the report out on the printer and paints every page; returns the page
// count. A printer that cannot begin painting raises std::runtime_error.
int printReport(Report& report, QPrinter& printer);
// Paints the pages of a report already laid out for this printer.
void paintPages(Report& report, QPrinter& printer, int pageCount);

// Writes the report as a PDF file (the file is replaced); returns the page count.
// Failure to write raises std::runtime_error naming the file.
int saveReportPdf(Report& report, const QString& path);

} // namespace kel::report
