/*
 * Lays out a table report in two passes over the same rows. generate measures each row, splits the
 * row indexes into pages and stores them with the line height; paintPage then draws one of those
 * pages, measuring its rows again. So generate has to run first, and again after a change of rows,
 * columns or header lines, and both need the same area size and an equivalent device, or rows may
 * overrun the space reserved for them.
 */
#include "workbench/RelatorioTabular.h"
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>

namespace kel::workbench {

namespace {

QFont fonte(QPaintDevice* device, double pontos, bool negrito = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    Q_UNUSED(device);
    return f;
}

} // namespace

RelatorioTabular::RelatorioTabular()
    : layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter)
{
}

// Widths are shares of their sum, so they need not add up to 1. With shares 1 and 3, an area 400
// wide from 0 and a gutter of 10, column 1 has a slot from 100, 300 wide, and its cell starts at
// 105 and is 290 wide.
QRectF RelatorioTabular::celula(int i, const QRectF& area, double gutter) const
{
    double total = 0, antes = 0;
    for (int c = 0; c < colunas.size(); ++c) {
        total += colunas[c].largura;
        if (c < i)
            antes += colunas[c].largura;
    }
    // Also keeps the divisions below from a zero total.
    if (total <= 0 || i < 0 || i >= colunas.size())
        return {};
    const double x = area.left() + area.width() * antes / total;
    const double w = area.width() * colunas[i].largura / total;
    return QRectF(x + gutter / 2, area.top(), std::max(0.0, w - gutter), area.height());
}

double RelatorioTabular::gutterFor(QPaintDevice* device)
{
    // Two average characters of the 8-point text.
    return QFontMetricsF(fonte(device, 8), device).averageCharWidth() * 2;
}

// The tallest wrapped cell decides, with one line as the minimum, so a row of empty or missing
// cells still takes up space. Measures with the painter's current font, which both callers set to
// the 8-point text first.
double RelatorioTabular::alturaLinha(QPainter* p, const QStringList& linha, const QRectF& area) const
{
    const double gutter = gutterFor(p->device());
    double altura = m_linha;
    for (int i = 0; i < colunas.size(); ++i) {
        QRectF r = celula(i, area, gutter);
        r.setTop(0);
        r.setHeight(10000);
        r = p->boundingRect(r, int(colunas[i].alinhamento) | Qt::TextWordWrap, i < linha.size() ? linha[i] : QString());
        altura = std::max(altura, r.height());
    }
    return altura;
}

int RelatorioTabular::generate(QPaintDevice& device, const QRectF& paintRect)
{
    QPainter p(&device);
    p.setFont(fonte(&device, 8));
    m_linha = QFontMetricsF(p.font(), &device).height() * 1.2;
    // Header: title and logo band, the label lines, the column titles.
    m_topo = m_linha * 4 + m_linha * cabecalho.size() + m_linha * 1.5;
    const double rodape = m_linha * 2.5;
    // With a line of 10, two header lines and a page 800 high, the top takes 75 and the foot 25,
    // which leaves 700 for rows.
    const double util = paintRect.height() - m_topo - rodape;
    m_paginas.clear();
    QList<int> atual;
    double usado = 0;
    for (int i = 0; i < linhas.size(); ++i) {
        const double h = alturaLinha(&p, linhas[i], paintRect);
        // A row is never split. The empty check lets one taller than the page have a page to
        // itself instead of leaving a blank one before it.
        if (!atual.isEmpty() && usado + h > util) {
            m_paginas.append(atual);
            atual.clear();
            usado = 0;
        }
        atual.append(i);
        usado += h;
    }
    // Also runs without rows, so there is at least one page to carry the header and totals.
    m_paginas.append(atual);
    p.end();
    return int(m_paginas.size());
}

void RelatorioTabular::paintPage(int index, QPainter& p, const QRectF& area)
{
    QPaintDevice* device = p.device();
    const double gutter = gutterFor(device);
    // Column i's cell on the band from y, h high.
    const auto faixa = [&](int i, double y, double h) {
        QRectF r = celula(i, area, gutter);
        r.setTop(y);
        r.setHeight(h);
        return r;
    };
    double y = area.top();
    // Logo and title.
    if (!logo.isNull())
        p.drawImage(QRectF(area.left(), y, m_linha * 3.5, m_linha * 3.5), logo);
    p.setFont(fonte(device, 14, true));
    p.drawText(QRectF(area.left(), y, area.width(), m_linha * 3.5), Qt::AlignRight | Qt::AlignVCenter, titulo);
    y += m_linha * 4;
    p.setFont(fonte(device, 8));
    for (const auto& c : cabecalho) {
        p.setFont(fonte(device, 8, true));
        p.drawText(QRectF(area.left(), y, area.width() * 0.2, m_linha), Qt::AlignLeft | Qt::AlignVCenter, c.first);
        p.setFont(fonte(device, 8));
        p.drawText(QRectF(area.left() + area.width() * 0.2, y, area.width() * 0.8, m_linha), Qt::AlignLeft | Qt::AlignVCenter,
                   c.second);
        y += m_linha;
    }
    // Column titles.
    p.setFont(fonte(device, 8, true));
    for (int c = 0; c < colunas.size(); ++c)
        p.drawText(faixa(c, y, m_linha), int(colunas[c].alinhamento) | Qt::AlignVCenter, colunas[c].titulo);
    y += m_linha * 1.2;
    p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    // These 1.2 and 0.3 lines are the 1.5 that generate reserves for the column titles; change
    // them together.
    y += m_linha * 0.3;
    // Rows.
    p.setFont(fonte(device, 8));
    const QList<int> linhasDaPagina = index < m_paginas.size() ? m_paginas[index] : QList<int>();
    for (int i : linhasDaPagina) {
        const QStringList& linha = linhas[i];
        const double h = alturaLinha(&p, linha, area);
        for (int c = 0; c < colunas.size(); ++c)
            p.drawText(faixa(c, y, h), int(colunas[c].alinhamento) | Qt::TextWordWrap, c < linha.size() ? linha[c] : QString());
        y += h;
    }
    // Totals on the last page.
    if (index == m_paginas.size() - 1 && !totais.isEmpty()) {
        // Totals take 1.3 of the 2.5 lines kept free at the foot and the footer 1, so both fit
        // below a full page.
        p.drawLine(QPointF(area.left(), y + 2), QPointF(area.right(), y + 2));
        y += m_linha * 0.3;
        p.setFont(fonte(device, 8, true));
        for (int c = 0; c < colunas.size(); ++c)
            p.drawText(faixa(c, y, m_linha), int(colunas[c].alinhamento) | Qt::AlignVCenter,
                       c < totais.size() ? totais[c] : QString());
    }
    // Footer.
    p.setFont(fonte(device, 7));
    const double fy = area.bottom() - m_linha;
    p.drawLine(QPointF(area.left(), fy - 2), QPointF(area.right(), fy - 2));
    p.drawText(QRectF(area.left(), fy, area.width() / 3, m_linha), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Usuário: ") + usuario);
    p.drawText(QRectF(area.left() + area.width() / 3, fy, area.width() / 3, m_linha), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("Emissão: ") + emissao);
    p.drawText(QRectF(area.left() + 2 * area.width() / 3, fy, area.width() / 3, m_linha), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Pag.: %1").arg(index + 1));
}

} // namespace kel::workbench
