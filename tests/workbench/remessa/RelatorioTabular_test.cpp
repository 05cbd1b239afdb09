// The workbenches' one-table report: a right-aligned amount keeps a blank
// between itself and the text of the column after it.
#include "RemessaWindows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Query.h"
#include "workbench/RelatorioTabular.h"
#include "workbench/remessa/RelatorioRemessa.h"
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The columns of the printed remittance list.
kel::workbench::RelatorioTabular relatorioDaLista(const QString& valor, const QString& instrucao)
{
    kel::workbench::RelatorioTabular r;
    // The relative widths add up to 9.9, and the five columns through "Valor" to 6.9. The pixel
    // test derives its boundary from these two sums, so a changed width must be carried over
    // there.
    r.colunas = {{QStringLiteral("No. Título"), 1.2, Qt::AlignLeft},
                 {QStringLiteral("Sacado"), 2.6, Qt::AlignLeft},
                 {QStringLiteral("Emissão"), 1, Qt::AlignLeft},
                 {QStringLiteral("Vencimento"), 1, Qt::AlignLeft},
                 {QStringLiteral("Valor"), 1.1, Qt::AlignRight},
                 {QStringLiteral("Instrução"), 1.8, Qt::AlignLeft},
                 {QStringLiteral("Valor Abatimento"), 1.2, Qt::AlignRight}};
    r.linhas = {{QStringLiteral("NF1000-1"), QStringLiteral("Cliente"), QStringLiteral("01/12/2026"),
                 QStringLiteral("31/12/2026"), valor, instrucao, QStringLiteral("0,00")}};
    return r;
}

// Gray runs from 0 to 255; the cut at 160 counts mid-gray edge pixels of smoothed glyphs as ink,
// but not the faintest ones.
bool escuro(QRgb p) { return qGray(p) < 160; }

TEST(RelatorioTabular, AnAmountNeverRunsIntoTheNextColumnsText)
{
    for (const QString& valor : {QStringLiteral("150,00"), QStringLiteral("1.234.567,89")}) {
        SCOPED_TRACE(valor.toStdString());
        kel::workbench::RelatorioTabular r = relatorioDaLista(valor, QStringLiteral("Pedido de Baixa"));
        QImage pagina(794, 1123, QImage::Format_RGB32);
        // 3780 dots per metre is about 96 dpi, at which 794 x 1123 pixels make an A4 page. Point
        // sizes turn into pixels through this setting, so it has to come before anything is laid
        // out.
        pagina.setDotsPerMeterX(3780);
        pagina.setDotsPerMeterY(3780);
        // A new QImage holds undefined pixels; without the white fill the scan could take
        // leftovers for ink.
        pagina.fill(Qt::white);
        const QRectF area(24, 24, 746, 1075);
        ASSERT_EQ(r.generate(pagina, area), 1);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter p(&pagina);
            r.paintPage(0, p, area);
        }
        // Where the "Valor" share of the width ends and "Instrução" begins.
        const double limite = area.left() + area.width() * 6.9 / 9.9;
        // Both start at values no pixel can give, so the assertions after the scan can tell that
        // one side had no ink.
        int direitaValor = -1, esquerdaInstrucao = pagina.width();
        for (int y = 0; y < pagina.height() - 60; ++y) {
            int escuros = 0;
            for (int x = 0; x < pagina.width(); ++x)
                escuros += escuro(pagina.pixel(x, y));
            if (escuros > pagina.width() / 2)
                continue;   // a rule across the page
            // The boundary is 24 + 746 * 6.9 / 9.9 = 543.9, so the scan covers x from 483 to 602:
            // ink up to 543 belongs to the amount, from 544 on to the instruction.
            for (int x = int(limite) - 60; x < int(limite) + 60; ++x) {
                if (!escuro(pagina.pixel(x, y)))
                    continue;
                if (x < limite)
                    direitaValor = std::max(direitaValor, x);
                else
                    esquerdaInstrucao = std::min(esquerdaInstrucao, x);
            }
        }
        ASSERT_GE(direitaValor, 0);
        ASSERT_LT(esquerdaInstrucao, pagina.width());
        QFont fonte(QStringLiteral("Arial"));
        fonte.setPointSizeF(8);
        // Both extremes are taken over all scanned rows, so the gap holds even between texts on
        // different lines.
        EXPECT_GE(esquerdaInstrucao - direitaValor, QFontMetricsF(fonte, &pagina).averageCharWidth());
    }
}

class RelatorioDaLista : public workbenchtest::RemessaWindowsTest {};

// Every column title of the printed remittance list fits its column.
TEST_F(RelatorioDaLista, EveryColumnTitleFitsItsColumn)
{
    double remessa = 0;
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("12345"));
        novaRemessa(lista, [](TF_ArquivoRemessaDetalhe&) {});
        // The number is read while the window's dataset is still at hand; the report below is
        // built from it alone.
        remessa = lista.Main_CDS->FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat();
    });
    ASSERT_GT(remessa, 0);
    kel::db::Query q(&db());
    q.setSQL(RelatorioRemessa::sql());
    const auto r = RelatorioRemessa::monta(q, remessa);
    ASSERT_FALSE(r->linhas.isEmpty());
    QImage pagina(794, 1123, QImage::Format_RGB32);
    pagina.setDotsPerMeterX(3780);
    pagina.setDotsPerMeterY(3780);
    const QRectF area(24, 24, 746, 1075);
    QFont negrito(QStringLiteral("Arial"));
    negrito.setPointSizeF(8);
    negrito.setBold(true);
    // Measured against the page, so the title widths are in the same pixels as the cells.
    const QFontMetricsF medidas(negrito, &pagina);
    for (int i = 0; i < r->colunas.size(); ++i)
        EXPECT_GE(r->celula(i, area, kel::workbench::RelatorioTabular::gutterFor(&pagina)).width(),
                  medidas.horizontalAdvance(r->colunas[i].titulo))
            << r->colunas[i].titulo.toStdString();
}

} // namespace
