#include "WindowTest.h"
#include "platform/data/DataSetTableModel.h"
#include "ui/preview/GridReport.h"
#include "ui/preview/Report.h"
#include "ui/preview/TCF_Preview7.h"
#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace windowtest;

namespace {

// A report of a given number of pages, each with its number in large print.
class PagesReport : public kel::report::Report {
public:
    explicit PagesReport(int pages) : m_pages(pages) {}
    QString title() const override { return QStringLiteral("Relatório de teste"); }
    int generate(QPaintDevice&, const QRectF&) override
    {
        ++generated;
        return m_pages;
    }
    void paintPage(int index, QPainter& painter, const QRectF& area) override
    {
        painted.append(index);
        QFont f = painter.font();
        f.setPointSize(36);
        painter.setFont(f);
        painter.drawRect(area.adjusted(1, 1, -1, -1));
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("Página %1").arg(index + 1));
    }
    int generated = 0;
    QList<int> painted;

private:
    int m_pages;
};

// Page objects of a PDF ("/Type /Page", not "/Type /Pages").
int pdfPageCount(const QByteArray& pdf)
{
    int n = 0;
    auto it = QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]")).globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

TEST(Report, SavesEveryPageAsPdf)
{
    QTemporaryDir dir;
    PagesReport report(3);
    const QString path = dir.filePath(QStringLiteral("relatorio.pdf"));
    EXPECT_EQ(kel::report::saveReportPdf(report, path), 3);
    const QByteArray pdf = testsupport::readFile(path);
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(pdfPageCount(pdf), 3);
    EXPECT_EQ(report.generated, 1);
    EXPECT_EQ(report.painted, (QList<int>{0, 1, 2}));
}

TEST(Report, UnwritablePdfIsAnErrorNamingTheFile)
{
    PagesReport report(1);
    try {
        kel::report::saveReportPdf(report, QStringLiteral("/nonexistent-dir/x/relatorio.pdf"));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("relatorio.pdf"), std::string::npos);
    }
}

TEST(TCF_Preview7, MembersCaptionsAndZoomList)
{
    TCF_Preview7 p;
    EXPECT_EQ(p.windowTitle(), QStringLiteral("Visualização"));
    EXPECT_EQ(p.L_Status->text(), QStringLiteral("..."));
    EXPECT_EQ(p.B_Sair->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(p.B_Sair->toolTip(), QStringLiteral("Fechar a janela"));
    EXPECT_EQ(p.B_Imprime->text(), QStringLiteral("&Imprime"));
    EXPECT_EQ(p.B_Imprime->toolTip(), QStringLiteral("Imprimir o relatório"));
    EXPECT_EQ(p.SpeedButton3->toolTip(), QStringLiteral("Primeira página"));
    EXPECT_EQ(p.SpeedButton4->toolTip(), QStringLiteral("Página anterior"));
    EXPECT_EQ(p.SpeedButton5->toolTip(), QStringLiteral("Próxima página"));
    EXPECT_EQ(p.SpeedButton6->toolTip(), QStringLiteral("Última página"));
    EXPECT_EQ(p.NumEdit1->toolTip(), QStringLiteral("Ir para a página ..."));
    EXPECT_EQ(p.NumEdit1->text(), QStringLiteral("1"));
    // The page edit is the numeric edit: whole numbers, centred, thousands shown.
    EXPECT_EQ(p.NumEdit1->Decimals(), 0);
    EXPECT_TRUE(p.NumEdit1->ShowSeparator());
    EXPECT_EQ(p.NumEdit1->Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(p.NumEdit1->Value(), 1);
    QStringList zoom;
    for (int i = 0; i < p.AdrockComboBox1->count(); ++i)
        zoom << p.AdrockComboBox1->itemText(i);
    EXPECT_EQ(zoom, (QStringList{"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%", "50%", "75%",
                                 "100%", "150%"}));
    EXPECT_EQ(p.Label_Paginacao->text(), QStringLiteral("Paginação"));
    EXPECT_EQ(p.Label_Zoom->text(), QStringLiteral("Zoom"));
    QStringList menu;
    for (const QAction* a : p.PopupMenu1->actions())
        menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(menu, (QStringList{"Imprime", "-", "Ir para página ...", "Zoom", "-", "Sair"}));
    EXPECT_EQ(p.Imprime1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    EXPECT_EQ(p.IrParaPagina1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    EXPECT_EQ(p.Zoom1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(p.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
}

TEST(TCF_Preview7, GeneratesOncePerShowAndNavigatesByKeys)
{
    testsupport::ScriptedDialogsGuard dialogs;
    PagesReport report(4);
    TCF_Preview7 preview;
    auto drive = [&](bool full) {
        dialogs->answerModal([&, full](QDialog& d) {
            EXPECT_EQ(&d, &preview);
            EXPECT_TRUE(activate(preview));
            EXPECT_TRUE(preview.Generated());
            EXPECT_EQ(preview.PageCount(), 4);
            EXPECT_EQ(preview.CurrentPage(), 1);
            EXPECT_EQ(preview.L_Status->text(), QStringLiteral("Página 1 de 4"));
            if (full) {
                QLineEdit* e = preview.NumEdit1;
                QTest::keyClick(e, Qt::Key_End, Qt::ControlModifier);
                EXPECT_EQ(preview.CurrentPage(), 4);
                EXPECT_EQ(e->text(), QStringLiteral("4"));
                QTest::keyClick(e, Qt::Key_Home, Qt::ControlModifier);
                EXPECT_EQ(preview.CurrentPage(), 1);
                // A typed page number, then Enter; a decimal separator is refused.
                e->selectAll();
                const int beeps = dialogs->beeps;
                QTest::keyClicks(e, QStringLiteral("3,"));
                EXPECT_EQ(dialogs->beeps, beeps + 1);
                EXPECT_EQ(e->text(), QStringLiteral("3"));
                QTest::keyClick(e, Qt::Key_Return);
                EXPECT_EQ(preview.CurrentPage(), 3);
                // Whole pages: every page is at its top and its bottom at once.
                preview.AdrockComboBox1->setCurrentIndex(1);
                preview.AdrockComboBox1Change();
                QTest::keyClick(e, Qt::Key_PageDown);
                EXPECT_EQ(preview.CurrentPage(), 4);
                QTest::keyClick(e, Qt::Key_PageUp);
                EXPECT_EQ(preview.CurrentPage(), 3);
                // Page width: Page Down scrolls within the page before it turns it.
                preview.AdrockComboBox1->setCurrentIndex(0);
                preview.AdrockComboBox1Change();
                preview.GotoPage(1);
                QTest::keyClick(e, Qt::Key_PageDown);
                EXPECT_EQ(preview.CurrentPage(), 1);
                for (int i = 0; i < 40 && preview.CurrentPage() == 1; ++i)
                    QTest::keyClick(e, Qt::Key_PageDown);
                EXPECT_EQ(preview.CurrentPage(), 2);
                // The page buttons.
                preview.SpeedButton6->click();
                EXPECT_EQ(preview.CurrentPage(), 4);
                preview.SpeedButton4->click();
                EXPECT_EQ(preview.CurrentPage(), 3);
                preview.SpeedButton3->click();
                EXPECT_EQ(preview.CurrentPage(), 1);
                preview.SpeedButton5->click();
                EXPECT_EQ(preview.CurrentPage(), 2);
                saveScreenshot(preview, QStringLiteral("TCF_Preview7"));
                // Ctrl+Z goes to the zoom list; a zoom chosen there sends the
                // focus back to the page edit; Ctrl+G goes to the page edit.
                QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
                EXPECT_EQ(QApplication::focusWidget(), preview.AdrockComboBox1);
                preview.AdrockComboBox1->setCurrentIndex(5);   // "50%"
                preview.AdrockComboBox1Change();
                EXPECT_EQ(preview.ppViewer1->zoomMode(), QPrintPreviewWidget::CustomZoom);
                EXPECT_DOUBLE_EQ(preview.ppViewer1->zoomFactor(), 0.5);
                EXPECT_EQ(QApplication::focusWidget(), e);
                preview.AdrockComboBox1->setFocus();
                EXPECT_EQ(QApplication::focusWidget(), preview.AdrockComboBox1);
                QTest::keyClick(preview.AdrockComboBox1, Qt::Key_G, Qt::ControlModifier);
                EXPECT_EQ(QApplication::focusWidget(), e);
            }
            QTest::keyClick(preview.NumEdit1, Qt::Key_Escape);   // Sair
            EXPECT_FALSE(preview.isVisible());
            return preview.result();
        });
    };
    drive(true);
    preview.Execute(report);
    EXPECT_EQ(report.generated, 1);
    EXPECT_EQ(preview.GenerateCount(), 1);
    drive(false);
    preview.Execute(report);
    EXPECT_EQ(report.generated, 2);
    EXPECT_EQ(preview.GenerateCount(), 2);
}

TEST(TCF_Preview7, PrintGoesThroughThePrintDialog)
{
    testsupport::ScriptedDialogsGuard dialogs;
    PagesReport report(2);
    TCF_Preview7 preview;
    dialogs->answerModal([&](QDialog& d) {
        EXPECT_TRUE(activate(preview));
        // The operator cancels the print dialog: nothing is printed.
        dialogs->answerModal([](QDialog& print) { return int(QDialog::Rejected); });
        const int paintedBefore = report.painted.size();
        preview.Imprime1->trigger();
        EXPECT_EQ(report.painted.size(), paintedBefore);
        preview.B_Sair->click();
        return d.result();
    });
    preview.Execute(report);
    ASSERT_EQ(dialogs->shown.size(), 2);
    EXPECT_EQ(dialogs->shown[1].kind, QStringLiteral("modal"));
    EXPECT_EQ(dialogs->shown[1].text, QStringLiteral("QPrintDialog"));
}

// A yes/no column, a check box on screen with no text, is printed with "X"
// when ticked and blank when not; the other columns print their texts.
TEST(GridReport, AYesNoColumnPrintsAnXWhenTicked)
{
    using kel::db::FieldType;
    kel::data::ClientDataSet ds;
    ds.setFields({{"SELECIONA", FieldType::Int32}, {"NOME", FieldType::String, 30}});
    ds.appendRow({1, "Ana"});
    ds.appendRow({0, "Bruno"});
    ds.appendRow({QVariant(), "Carla"});
    ds.First();
    kel::data::DataSetTableModel model(&ds);
    model.setColumns({{"SELECIONA", "Excluir", {}, true}, {"NOME", "Sacado", {}}});
    QTableView grid;
    grid.setModel(&model);
    grid.setColumnWidth(0, 60);
    grid.setColumnWidth(1, 240);
    kel::report::GridReport report(&grid, QStringLiteral("Títulos"));
    QImage page(800, 1100, QImage::Format_RGB32);
    const QRectF area(0, 0, page.width(), page.height());
    // The ink in the flag column, its caption and cells, on the first page.
    const auto tintaNaMarca = [&] {
        report.generate(page, area);
        page.fill(Qt::white);
        QPainter painter(&page);
        report.paintPage(0, painter, area);
        painter.end();
        int n = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width() / 5; ++x)
                n += qGray(page.pixel(x, y)) < 128;
        return n;
    };

    const int comMarca = tintaNaMarca();
    const char* const esperado[][2] = {{"X", "Ana"}, {"", "Bruno"}, {"", "Carla"}};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(report.cellText(r, 0), QString::fromLatin1(esperado[r][0]));
        EXPECT_EQ(report.cellText(r, 1), QString::fromLatin1(esperado[r][1]));
    }
    // Cleared, the first row's flag prints nothing: less ink in its column.
    ds.First();
    ds.Edit();
    ds.FieldByName(QStringLiteral("SELECIONA")).setAsInteger(0);
    ds.Post();
    const int semMarca = tintaNaMarca();
    EXPECT_EQ(report.cellText(0, 0), QString());
    EXPECT_GT(comMarca, semMarca);
}

} // namespace

namespace {

// Every column of the list prints its caption and values whole when the
// paper has room for them, whatever share of the grid's width the screen
// gave it; on paper too narrow for all, the narrow columns stay whole and
// only the widest is cut, never a column that fits beside it.
TEST(GridReport, ColumnsPrintWholeWhenThePaperHasRoomAndOnlyTheWidestIsCutWhenNot)
{
    using kel::db::FieldType;
    kel::data::ClientDataSet ds;
    ds.setFields({{"CODIGO", FieldType::Int32}, {"DATA", FieldType::String, 20}, {"NOME", FieldType::String, 200}});
    const QString longo = QStringLiteral("\\\\servidor\\cobranca\\retornos\\Kelmoran Demonstração\\Bradesco\\CB2512001.RET");
    ds.appendRow({902, "25/12/2026 09:14:37", longo});
    ds.appendRow({903, "25/12/2026 09:15:02", "CB2512002.RET"});
    ds.First();
    kel::data::DataSetTableModel model(&ds);
    model.setColumns({{"CODIGO", "Nº Retorno", {}}, {"DATA", "Data", {}}, {"NOME", "Nome do Arquivo", {}}});
    QTableView grid;
    grid.setModel(&model);
    // The screen gives the name less than it needs and the others much more.
    grid.setColumnWidth(0, 300);
    grid.setColumnWidth(1, 300);
    grid.setColumnWidth(2, 120);
    kel::report::GridReport report(&grid, QStringLiteral("Retornos"));
    const auto textos = [&](bool mostrados) {
        QStringList r;
        for (int l = 0; l < 2; ++l)
            for (int c = 0; c < 3; ++c)
                r << (mostrados ? report.shownText(l, c) : report.cellText(l, c));
        return r;
    };

    QImage folha(1600, 1100, QImage::Format_RGB32);
    report.generate(folha, QRectF(0, 0, folha.width(), folha.height()));
    EXPECT_EQ(textos(true), textos(false));
    EXPECT_EQ(report.shownText(0, 2), longo);

    // Paper narrower than the three together: the key and the date whole,
    // the name cut at its right.
    QImage estreita(420, 1100, QImage::Format_RGB32);
    report.generate(estreita, QRectF(0, 0, estreita.width(), estreita.height()));
    for (int l = 0; l < 2; ++l) {
        SCOPED_TRACE(l);
        EXPECT_EQ(report.shownText(l, 0), report.cellText(l, 0));
        EXPECT_EQ(report.shownText(l, 1), report.cellText(l, 1));
    }
    EXPECT_NE(report.shownText(0, 2), longo);
    EXPECT_TRUE(report.shownText(0, 2).endsWith(QChar(0x2026))) << report.shownText(0, 2).toStdString();
    EXPECT_TRUE(longo.startsWith(report.shownText(0, 2).chopped(1)));
}

} // namespace
