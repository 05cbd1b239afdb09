#pragma once
#include "ui/preview/Report.h"
#include <QFontMetricsF>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVector>
#include <optional>

class QTableView;
class QWidget;
class TCF_Preview7;

namespace kel::report {

// A grid printed as a list: the title on top of the first page, the column
// captions on top of every page, one line per row, the page number at the
// bottom. The texts are read from the grid's model when the report is laid
// out, so the pages show the rows as they are at that moment. Each column is
// as wide on paper as its caption and its longest value need, when the page
// has room for all of them; only when it has not is the widest cut.
class GridReport : public Report {
public:
    explicit GridReport(QTableView* grid, const QString& title = {});

    QString title() const override { return m_title; }
    QPageLayout pageLayout() const override;
    int generate(QPaintDevice& device, const QRectF& paintRect) override;
    void paintPage(int index, QPainter& painter, const QRectF& paintRect) override;

    int rowsPerPage() const { return m_rowsPerPage; }
    // The text printed in a cell of the list as last laid out (columns
    // counted among those printed); "" out of range.
    QString cellText(int row, int column) const { return m_rows.value(row).value(column); }
    // The same text as the page shows it: cut with "..." where its column is
    // too narrow for it.
    QString shownText(int row, int column) const;

private:
    // The share of the printable width of each column printed.
    QVector<double> larguras(const QVector<double>& naTela, double disponivel) const;
    QString cabe(const QFontMetricsF& medida, const QString& texto, int column) const;

    QPointer<QTableView> m_grid;
    QString m_title;
    QStringList m_captions;
    QVector<QStringList> m_rows;
    QVector<double> m_widths;   // share of the printable width per column
    // The fonts' measures on the device laid out for (values, captions).
    std::optional<QFontMetricsF> m_medida, m_medidaTitulo;
    QVector<bool> m_flags;      // yes/no columns, printed centred
    int m_rowsPerPage = 1;
    int m_pages = 1;
    double m_lineHeight = 0;
    double m_largura = 0;   // the printable width laid out for
};

} // namespace kel::report

// The grid printer of a list window: previews its current report link (a grid)
// in a maximized preview window that is not modal.
class TGridPrinter : public QObject {
    Q_OBJECT
public:
    explicit TGridPrinter(QWidget* owner);

    // The grid to print and the title of its pages (the window's caption when empty).
    void setCurrentLink(QTableView* grid, const QString& title = {});
    QTableView* CurrentLink() const;

    // Opens the preview of the current link; nothing without a link.
    void Preview();
    // The preview opened last (null once it is closed).
    TCF_Preview7* PreviewWindow() const;

private:
    QWidget* m_owner;
    QPointer<QTableView> m_link;
    QString m_title;
    QPointer<TCF_Preview7> m_preview;
};
