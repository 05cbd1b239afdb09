/*
 * Turns a table view into a paged printed list and opens the preview that shows it. The layout
 * step copies captions and cell texts out of the model, measures them with the device's fonts and
 * fixes the column shares, the line height and the page count. Painting works from those stored
 * results and does not go back to the grid, so a layout must come before the first page and again
 * for paper of another size. The grid printer keeps the link to the grid and gives each preview a
 * report of its own.
 */
#include "ui/preview/GridReport.h"
#include "ui/preview/TCF_Preview7.h"
#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPageSize>
#include <QPainter>
#include <QTableView>
#include <algorithm>
#include <cmath>

namespace kel::report {

namespace {

// Measuring and painting both take their fonts from here, so a text fits on paper as it was
// measured. The size is in points and so follows the resolution of the device.
QFont reportFont(bool bold)
{
    QFont f(QStringLiteral("Verdana"));
    f.setPointSizeF(8);
    f.setBold(bold);
    return f;
}

// Widths the grid shows above which the list is printed across the paper.
constexpr int kLandscapeWidth = 760;

// A yes/no cell shows a check box and no text on screen; on paper a ticked
// one reads "X" and a clear one stays blank.
QString printedText(const QAbstractItemModel& model, const QModelIndex& index, bool& flag)
{
    const QString text = model.data(index, Qt::DisplayRole).toString();
    const QVariant check = model.data(index, Qt::CheckStateRole);
    // A cell with both a check state and a text prints its text and does not mark the column.
    if (!check.isValid() || !text.isEmpty())
        return text;
    // One such cell marks the whole column. The flag is only ever set here, so the caller has to
    // start it at false.
    flag = true;
    // A partially checked cell prints blank, like a clear one.
    return check.toInt() == Qt::Checked ? QStringLiteral("X") : QString();
}

} // namespace

GridReport::GridReport(QTableView* grid, const QString& title) : m_grid(grid), m_title(title) {}

QPageLayout GridReport::pageLayout() const
{
    // Hidden columns do not count. Visible columns of 300, 300 and 200 add up to 800 and turn the
    // paper to landscape; without the last one, 600 stays portrait, as does a grid that is gone
    // (0).
    int width = 0;
    if (m_grid && m_grid->model())
        for (int c = 0; c < m_grid->model()->columnCount(); ++c)
            if (!m_grid->isColumnHidden(c))
                width += m_grid->columnWidth(c);
    return QPageLayout(QPageSize(QPageSize::A4),
                       width > kLandscapeWidth ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

// Returns shares that add up to 1, not widths, so they can be applied to the painted area. The
// texts, both font measures and the line height must be set before the call.
QVector<double> GridReport::larguras(const QVector<double>& naTela, double disponivel) const
{
    // What each column needs on paper to print its caption and every value
    // whole, with the cell's margins and a pixel for rounding.
    const int n = int(naTela.size());
    // The 0.15 is the padding that cabe() and paintPage() take off each side. All three must
    // agree, or texts measured as fitting would be cut.
    const double margens = 2 * m_lineHeight * 0.15 + 2;
    QVector<double> precisa(n, 0);
    for (int i = 0; i < n; ++i) {
        precisa[i] = m_medidaTitulo->horizontalAdvance(m_captions.value(i));
        for (const QStringList& linha : m_rows)
            precisa[i] = std::max(precisa[i], m_medida->horizontalAdvance(linha.value(i)));
        precisa[i] += margens;
    }
    double totalPrecisa = 0, totalTela = 0;
    for (int i = 0; i < n; ++i) {
        totalPrecisa += precisa[i];
        totalTela += naTela[i];
    }
    QVector<double> w(n, 0);
    if (n == 0 || disponivel <= 0)
        return w;
    // Needs of 100 and 200 on 600 units leave 300 over; screen widths of 50 and 100 split that
    // into 100 and 200, giving 200 and 400, or shares of 1/3 and 2/3.
    if (totalPrecisa <= disponivel) {
        // Every column whole; the paper left over shared as the grid shares
        // its own width.
        for (int i = 0; i < n; ++i)
            w[i] = precisa[i] + (disponivel - totalPrecisa) * naTela[i] / totalTela;
    } else {
        // Too wide for the paper: the narrow columns stay whole, the widest
        // share what is left alike and are cut.
        QVector<int> ordem(n);
        for (int i = 0; i < n; ++i)
            ordem[i] = i;
        // Going from narrow to wide hands on what a narrow column does not use. Needs of 50, 300
        // and 400 on 450 units: the first may have 150 and takes 50, the second gets 400 / 2 =
        // 200, and the last gets the remaining 200.
        std::sort(ordem.begin(), ordem.end(), [&](int a, int b) { return precisa[a] < precisa[b]; });
        double resto = disponivel;
        for (int k = 0; k < n; ++k) {
            const double parte = resto / (n - k);
            w[ordem[k]] = std::min(precisa[ordem[k]], parte);
            resto -= w[ordem[k]];
        }
    }
    for (double& x : w)
        x /= disponivel;
    return w;
}

QString GridReport::shownText(int row, int column) const
{
    if (!m_medida || row < 0 || row >= m_rows.size() || column < 0 || column >= m_widths.size())
        return {};
    return cabe(*m_medida, m_rows[row].value(column), column);
}

QString GridReport::cabe(const QFontMetricsF& medida, const QString& texto, int column) const
{
    const double largura = m_widths.value(column) * m_largura - 2 * m_lineHeight * 0.15;
    return medida.elidedText(texto, Qt::ElideRight, largura);
}

int GridReport::generate(QPaintDevice& device, const QRectF& paintRect)
{
    m_largura = paintRect.width();
    // Emptied first because the loops below append, so a second layout replaces the first. If the
    // grid is gone, the list stays empty and still makes one page.
    m_captions.clear();
    m_rows.clear();
    m_widths.clear();
    m_flags.clear();
    QVector<int> columns;
    QVector<double> naTela;   // the widths the grid shows
    if (m_grid && m_grid->model()) {
        const QAbstractItemModel* model = m_grid->model();
        for (int c = 0; c < model->columnCount(); ++c) {
            if (m_grid->isColumnHidden(c))
                continue;
            columns.append(c);
            m_captions.append(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            // The floor of 20 also keeps the sum of the screen widths above zero, which larguras()
            // divides by.
            naTela.append(std::max(20, m_grid->columnWidth(c)));
        }
        // Flags, captions, widths and row texts are all indexed by position among the printed
        // columns, not by model column.
        m_flags.fill(false, columns.size());
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList line;
            for (int i = 0; i < columns.size(); ++i)
                line.append(printedText(*model, model->index(r, columns[i]), m_flags[i]));
            m_rows.append(line);
        }
    }
    // The measures and the line height have to be in place before larguras() is called, which
    // reads them all.
    m_medida.emplace(reportFont(false), &device);
    m_medidaTitulo.emplace(reportFont(true), &device);
    const QFontMetricsF& fm = *m_medida;
    m_lineHeight = fm.height() * 1.35;
    m_widths = larguras(naTela, paintRect.width());
    // Title, captions and the page footer take four lines of every page.
    const double body = paintRect.height() - 4 * m_lineHeight;
    // On a page 1000 high with lines of 40, 840 are left for 21 rows, and 45 rows make 3 pages.
    // The minimum of 1 keeps the next division defined on very low paper.
    m_rowsPerPage = std::max(1, int(std::floor(body / m_lineHeight)));
    m_pages = std::max(1, int(std::ceil(double(m_rows.size()) / m_rowsPerPage)));
    return m_pages;
}

void GridReport::paintPage(int index, QPainter& painter, const QRectF& area)
{
    if (!m_medida)
        return;   // never laid out
    const double pad = m_lineHeight * 0.15;
    double y = area.top();
    painter.setPen(Qt::black);
    QFont titleFont = reportFont(true);
    titleFont.setPointSizeF(10);
    painter.setFont(titleFont);
    painter.drawText(QRectF(area.left(), y, area.width(), m_lineHeight * 1.5), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    y += m_lineHeight * 1.5;

    // Elides with the measure passed in, so the painter's font must be the one that measure
    // belongs to when this is called.
    auto drawLine = [&](const QStringList& texts, double top, const QFontMetricsF& medida) {
        double x = area.left();
        for (int i = 0; i < m_widths.size(); ++i) {
            const double w = m_widths[i] * area.width();
            const QRectF cell(x + pad, top, w - 2 * pad, m_lineHeight);
            const QString text = cabe(medida, texts.value(i), i);
            // The caption of a yes/no column is centred as well, since captions pass through here
            // too.
            painter.drawText(cell, (m_flags.value(i) ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter, text);
            x += w;
        }
    };

    painter.setFont(reportFont(true));
    painter.fillRect(QRectF(area.left(), y, area.width(), m_lineHeight), QColor(222, 222, 188));
    drawLine(m_captions, y, *m_medidaTitulo);
    y += m_lineHeight;
    painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));

    painter.setFont(reportFont(false));
    const int first = index * m_rowsPerPage;
    // The last page may be partly filled: with 21 rows a page and 45 rows, index 2 prints rows 42
    // to 44.
    const int last = std::min<int>(m_rows.size(), first + m_rowsPerPage);
    for (int r = first; r < last; ++r) {
        drawLine(m_rows[r], y, *m_medida);
        y += m_lineHeight;
    }

    // Placed from the bottom of the area, so the footer stays put on a page with few rows.
    const double footer = area.bottom() - m_lineHeight;
    painter.drawLine(QPointF(area.left(), footer), QPointF(area.right(), footer));
    painter.drawText(QRectF(area.left(), footer, area.width(), m_lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Página %1 de %2").arg(index + 1).arg(m_pages));
}

} // namespace kel::report

TGridPrinter::TGridPrinter(QWidget* owner) : QObject(owner), m_owner(owner) {}

void TGridPrinter::setCurrentLink(QTableView* grid, const QString& title)
{
    m_link = grid;
    m_title = title;
}

QTableView* TGridPrinter::CurrentLink() const
{
    return m_link;
}

TCF_Preview7* TGridPrinter::PreviewWindow() const
{
    return m_preview;
}

void TGridPrinter::Preview()
{
    // The link is a QPointer, so it is also null after the grid has been destroyed.
    if (!m_link)
        return;
    const QString title = m_title.isEmpty() && m_owner ? m_owner->windowTitle() : m_title;
    auto* preview = new TCF_Preview7(m_owner);
    // Closing deletes the dialog, which in turn clears m_preview.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setReport(std::make_shared<kel::report::GridReport>(m_link, title));
    m_preview = preview;
    preview->setModal(false);
    preview->showMaximized();
}
