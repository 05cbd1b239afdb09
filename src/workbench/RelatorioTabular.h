#pragma once
#include "ui/preview/Report.h"
#include <QImage>
#include <QList>
#include <QPair>
#include <QStringList>

// A one-table report of the workbenches: logo and title on top, a block of
// "label value" lines, column titles on every page, one line per row (texts
// wrap inside their column), an optional totals line, and a footer with the
// user, the printing time and the page number.
namespace kel::workbench {

class RelatorioTabular : public kel::report::Report {
public:
    struct Coluna {
        QString titulo;
        double largura = 1;                      // share of the width
        Qt::Alignment alinhamento = Qt::AlignLeft;
    };

    QString documento;                           // print job name
    QString titulo;
    QImage logo;
    QPageLayout layout;
    QList<QPair<QString, QString>> cabecalho;    // label, value
    QList<Coluna> colunas;
    QList<QStringList> linhas;
    QStringList totais;                          // empty: no totals line
    QString usuario;
    QString emissao;                             // already formatted

    RelatorioTabular();
    QString title() const override { return documento; }
    QPageLayout pageLayout() const override { return layout; }
    int generate(QPaintDevice& device, const QRectF& paintRect) override;
    void paintPage(int index, QPainter& painter, const QRectF& paintRect) override;

    int paginas() const { return int(m_paginas.size()); }
    // Where column i's texts go in a line of the page's area: its share of
    // the width less a gutter on each side, so that a right-aligned amount
    // never runs into the text of the column after it. gutter: the blank
    // between two columns.
    QRectF celula(int i, const QRectF& area, double gutter) const;
    // The blank between two columns for the report's text font on device.
    static double gutterFor(QPaintDevice* device);

private:
    double alturaLinha(QPainter* p, const QStringList& linha, const QRectF& area) const;
    QList<QList<int>> m_paginas;   // rows of each page
    double m_linha = 0;
    double m_topo = 0;
};

} // namespace kel::workbench
