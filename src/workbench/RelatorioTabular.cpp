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

double RelatorioTabular::alturaLinha(QPainter* p, const QStringList& linha, const QRectF& area) const
{
    double total = 0;
    for (const Coluna& c : colunas)
        total += c.largura;
    double altura = m_linha;
    double x = area.left();
    for (int i = 0; i < colunas.size(); ++i) {
        const double w = area.width() * colunas[i].largura / total;
        const QRectF r = p->boundingRect(QRectF(x, 0, w - 4, 10000), int(colunas[i].alinhamento) | Qt::TextWordWrap,
                                         i < linha.size() ? linha[i] : QString());
        altura = std::max(altura, r.height());
        x += w;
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
    const double util = paintRect.height() - m_topo - rodape;
    m_paginas.clear();
    QList<int> atual;
    double usado = 0;
    for (int i = 0; i < linhas.size(); ++i) {
        const double h = alturaLinha(&p, linhas[i], paintRect);
        if (!atual.isEmpty() && usado + h > util) {
            m_paginas.append(atual);
            atual.clear();
            usado = 0;
        }
        atual.append(i);
        usado += h;
    }
    m_paginas.append(atual);
    p.end();
    return int(m_paginas.size());
}

void RelatorioTabular::paintPage(int index, QPainter& p, const QRectF& area)
{
    QPaintDevice* device = p.device();
    double total = 0;
    for (const Coluna& c : colunas)
        total += c.largura;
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
    double x = area.left();
    for (const Coluna& c : colunas) {
        const double w = area.width() * c.largura / total;
        p.drawText(QRectF(x, y, w - 4, m_linha), int(c.alinhamento) | Qt::AlignVCenter, c.titulo);
        x += w;
    }
    y += m_linha * 1.2;
    p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    y += m_linha * 0.3;
    // Rows.
    p.setFont(fonte(device, 8));
    const QList<int> linhasDaPagina = index < m_paginas.size() ? m_paginas[index] : QList<int>();
    for (int i : linhasDaPagina) {
        const QStringList& linha = linhas[i];
        const double h = alturaLinha(&p, linha, area);
        x = area.left();
        for (int c = 0; c < colunas.size(); ++c) {
            const double w = area.width() * colunas[c].largura / total;
            p.drawText(QRectF(x, y, w - 4, h), int(colunas[c].alinhamento) | Qt::TextWordWrap,
                       c < linha.size() ? linha[c] : QString());
            x += w;
        }
        y += h;
    }
    // Totals on the last page.
    if (index == m_paginas.size() - 1 && !totais.isEmpty()) {
        p.drawLine(QPointF(area.left(), y + 2), QPointF(area.right(), y + 2));
        y += m_linha * 0.3;
        p.setFont(fonte(device, 8, true));
        x = area.left();
        for (int c = 0; c < colunas.size(); ++c) {
            const double w = area.width() * colunas[c].largura / total;
            p.drawText(QRectF(x, y, w - 4, m_linha), int(colunas[c].alinhamento) | Qt::AlignVCenter,
                       c < totais.size() ? totais[c] : QString());
            x += w;
        }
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
