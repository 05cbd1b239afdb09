/*
 * Checks TF_PesquisaGlobal_zt, a search dialog that works in one of two ways, chosen by the packet
 * number given to Open. With -1 all rows are in memory: the quoted captions are taken off the
 * query, as LeLegendas does, the fields keep their own names, and typing or a column header's menu
 * filters the rows. With a packet size the rows come from the database in portions, the captions
 * stay as field names, and B_Localiza searches. Tests register a callback with answerModal before
 * calling Open and work the dialog from inside it.
 */
#include "SearchFixture.h"
#include "ui/search/TF_PesquisaGlobal_zt.h"
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include "platform/db/Query.h"
#include <QRadioButton>
#include <QLayout>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace searchtest;
using namespace kel::ui::pesquisa;

namespace {

const char* const kComLegendas =
    "SELECT CODIGO_CLIENTE \"Código\", RAZAO_SOCIAL \"Razão Social\", UF \"UF\" FROM TORVA_FIN.CLIENTE";

} // namespace

class PesquisaGlobalZt : public SearchTest {
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        dlg = std::make_unique<TF_PesquisaGlobal_zt>(nullptr, db.get());
    }
    // Sorts the values so that checks do not depend on the order of the rows. The default name
    // fits the in-memory way of working; with packets the field is called by its caption, so
    // "Código" has to be passed.
    QStringList codes(const QString& field = QStringLiteral("CODIGO_CLIENTE"))
    {
        QStringList c = values(dlg->cdsPesquisa, field);
        c.sort();
        return c;
    }
    std::unique_ptr<TF_PesquisaGlobal_zt> dlg;
};

// LeLegendas is static and works on text alone, so no fixture is needed. Taking out a caption
// leaves the blank in front of it, which is why the expected text has two blanks between UF and
// FROM.
TEST(PesquisaGlobalZtLegendas, CaptionsAreTheQuotedAliasesComparedWhole)
{
    QStringList campos;
    QString select;
    TF_PesquisaGlobal_zt::LeLegendas(
        QStringLiteral("SELECT NOME_FANTAZIA \"Nome Fantasia\", RAZAO_SOCIAL \"Nome\", UF \"UF\" FROM TORVA_FIN.CLIENTE"),
        campos, select);
    // "Nome" lies inside "Nome Fantasia" and still is a caption of its own.
    EXPECT_EQ(campos, (QStringList{"Nome Fantasia", "Nome", "UF"}));
    EXPECT_EQ(select, QStringLiteral("SELECT NOME_FANTAZIA , RAZAO_SOCIAL , UF  FROM TORVA_FIN.CLIENTE"));
}

// A caption written after AS leaves with its AS: the column stays bare and
// the text stays a valid query.
TEST(PesquisaGlobalZtLegendas, ACaptionAfterAsTakesItsAsAlong)
{
    struct Caso {
        const char* sql;
        QStringList campos;
        const char* select;
    };
    // The cases cover AS in capitals and small letters, AS written against the quote, a line break
    // after the caption, and single-quoted literals, which are not captions. In the first case the
    // blank before AS stays and the one after it goes, so NUMERO_CONTA is followed by one blank
    // and the comma.
    const QList<Caso> casos{
        {"SELECT C.NUMERO_CONTA AS \"Conta\", C.NOME as \"Nome\" FROM T C", {"Conta", "Nome"},
         "SELECT C.NUMERO_CONTA , C.NOME  FROM T C"},
        {"SELECT DISTINCT BO.DATA AS\"Data Borderô\"\r\nFROM B BO", {"Data Borderô"}, "SELECT DISTINCT BO.DATA \r\nFROM B BO"},
        // AS ending another word is no keyword.
        {"SELECT CLASS \"Classe\", BAS \"Base\" FROM T", {"Classe", "Base"}, "SELECT CLASS , BAS  FROM T"},
        {"SELECT DECODE(A, 'QK', 'Manual') AS \"Tipo Remessa\" FROM T", {"Tipo Remessa"},
         "SELECT DECODE(A, 'QK', 'Manual')  FROM T"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        QStringList campos;
        QString select;
        TF_PesquisaGlobal_zt::LeLegendas(QString::fromUtf8(c.sql), campos, select);
        EXPECT_EQ(campos, c.campos);
        EXPECT_EQ(select, QString::fromUtf8(c.select));
    }
}

TEST_F(PesquisaGlobalZt, SearchPanelLabelsAndDoubleClickTakesTheRow)
{
    QStringList labels;
    for (const QLabel* l : dlg->Panel1->findChildren<QLabel*>())
        labels << l->text();
    EXPECT_EQ(labels, (QStringList{"Campo", "Operador", "Procurar por"}));
    // A double click takes the row, so it must not open a cell for editing.
    EXPECT_EQ(dlg->cxGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(dlg->cxGrid1->selectionBehavior(), QAbstractItemView::SelectRows);
    dialogs->answerModal([&](QDialog& d) {
        dlg->cdsPesquisa.setRecNo(2);
        emit dlg->cxGrid1->doubleClicked(dlg->cxGrid1->model()->index(1, 0));
        return d.result();
    });
    const QVariant v = dlg->Open(QString::fromUtf8(kComLegendas), 1, 2, 3, pgWordSearch, -1);
    EXPECT_FALSE(v.isNull());
    EXPECT_FALSE(dlg->cdsPesquisa.Active());
}

// Walks one open dialog through a chain of texts, columns and operators and checks the rows after
// each step. The steps build on each other: the text, the option and the column set by one are
// still in force in the next.
TEST_F(PesquisaGlobalZt, InMemoryFilterFollowsEveryKeystroke)
{
    dialogs->answerModal([&](QDialog& d) {
        EXPECT_EQ(dlg->cdsPesquisa.RecordCount(), 6);
        EXPECT_EQ(dlg->ComboBox1->currentText(), QStringLiteral("Razão Social"));
        EXPECT_EQ(dlg->cxGrid1->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Razão Social"));
        QTest::keyClicks(dlg->Word_Search, QStringLiteral("a"));
        EXPECT_EQ(codes().size(), 6);
        QTest::keyClicks(dlg->Word_Search, QStringLiteral("lg"));
        // Upper-cased text against the upper-cased names: both spellings.
        EXPECT_EQ(codes(), (QStringList{"201", "202"}));
        saveScreenshot(d, QStringLiteral("TF_PesquisaGlobal_zt"));
        // The next key makes the text "algo", now compared as typed. That keeps 202, "algodão 100
        // fios", and drops 201, which does not hold it in small letters.
        dlg->RadioIdentico->setChecked(true);
        QTest::keyClicks(dlg->Word_Search, QStringLiteral("o"));
        EXPECT_EQ(codes(), (QStringList{"202"}));
        dlg->Word_Search->clear();
        EXPECT_EQ(codes().size(), 6);
        // "Contendo" on a number is equality.
        dlg->ComboBox1->setCurrentIndex(0);
        dlg->Word_Search->setText(QStringLiteral("20"));
        EXPECT_TRUE(codes().isEmpty());
        dlg->Word_Search->setText(QStringLiteral("201"));
        EXPECT_EQ(codes(), (QStringList{"201"}));
        // Comparison operators.
        dlg->ComboBox2->setCurrentIndex(int(Maior));
        // The text is still 201, so Maior keeps the codes above it, which is 202 alone.
        QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
        EXPECT_EQ(codes(), (QStringList{"202"}));
        // Position 2 is UF. Minusculas folds both sides, so "Rj" equals the stored RJ and keeps
        // 101 and 200. Last then stands on 200, and with 2 as the result column the accepted
        // dialog gives its name.
        dlg->ComboBox1->setCurrentIndex(2);
        dlg->ComboBox2->setCurrentIndex(int(Igual));
        dlg->RadioMinuscula->setChecked(true);
        dlg->Word_Search->setText(QStringLiteral("Rj"));
        EXPECT_EQ(codes(), (QStringList{"101", "200"}));
        dlg->cdsPesquisa.Last();
        return QDialog::Accepted;
    });
    const QVariant v = dlg->Open(QString::fromUtf8(kComLegendas), 2, 2, 3, pgWordSearch, -1);
    EXPECT_EQ(v.toString(), QStringLiteral("O'Brien Tecidos Ltda"));
    // OK clears the filter and closes the rows; the captions are dropped.
    EXPECT_FALSE(dlg->cdsPesquisa.Active());
    EXPECT_FALSE(dlg->cdsPesquisa.Filtered());
    EXPECT_TRUE(dlg->Campos.isEmpty());
}

// With a packet size, typing alone changes nothing and the search runs on the click. A single hit
// is listed and the dialog stays open, unlike in TF_PesquisaGlobal7, where it is taken at once.
TEST_F(PesquisaGlobalZt, DatabaseSearchByCaptionWithoutTakingASingleHit)
{
    QStringList sql;
    dialogs->answerModal([&](QDialog& d) {
        EXPECT_EQ(dlg->ComboBox1->currentText(), QStringLiteral("Razão Social"));
        dlg->Word_Search->setText(QStringLiteral("o'brien"));
        EXPECT_EQ(dlg->cdsPesquisa.RecordCount(), 6);   // nothing filtered while typing
        dlg->B_Localiza->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(codes(QStringLiteral("Código")), (QStringList{"200"}));
        sql = dlg->qryPesquisa.SQL();
        return QDialog::Rejected;
    });
    const QVariant v = dlg->Open(QString::fromUtf8(kComLegendas), 1, 2, 3, pgWordSearch, 50);
    EXPECT_TRUE(v.isNull());
    // Cancel leaves the rows open.
    EXPECT_TRUE(dlg->cdsPesquisa.Active());
    // Index 4 is the line of the condition. The alias is still in the query in this way of
    // working, so the quoted caption serves as the column name.
    EXPECT_EQ(sql.value(4), QStringLiteral("WHERE UPPER(\"Razão Social\") LIKE :VALOR_PESQUISA"));
}

TEST_F(PesquisaGlobalZt, GridSortFollowsItsDirectionAndAnEmptySortHasNoOrderBy)
{
    // Ends up with six entries, because each << adds one list: rows and last SQL line for the sort
    // by two columns, the same pair for the empty sort, then the rows after each title click.
    QList<QStringList> seen;
    dialogs->answerModal([&](QDialog&) {
        // The flag true means descending. SP comes first with 100, 201 and 202, then RJ with 101
        // and 200, then 102; within one UF the codes ascend.
        dlg->defineOrdenacao({{QStringLiteral("UF"), true}, {QStringLiteral("Código"), false}});
        seen << values(dlg->cdsPesquisa, QStringLiteral("Código")) << QStringList{dlg->qryPesquisa.SQL().last()};
        dlg->defineOrdenacao({});
        seen << values(dlg->cdsPesquisa, QStringLiteral("Código")) << QStringList{dlg->qryPesquisa.SQL().last()};
        // A title click sorts by that column; a second one turns it.
        emit dlg->cxGrid1->horizontalHeader()->sectionClicked(0);
        seen << values(dlg->cdsPesquisa, QStringLiteral("Código"));
        emit dlg->cxGrid1->horizontalHeader()->sectionClicked(0);
        seen << values(dlg->cdsPesquisa, QStringLiteral("Código"));
        return QDialog::Rejected;
    });
    dlg->Open(QString::fromUtf8(kComLegendas), 1, 2, 3, pgWordSearch, 50, QStringLiteral("Razão Social"));
    ASSERT_EQ(seen.size(), 6);
    EXPECT_EQ(seen[0], (QStringList{"100", "201", "202", "101", "200", "102"}));
    EXPECT_EQ(seen[1].first(), QStringLiteral("ORDER BY \"UF\" DESC, \"Código\" ASC"));
    // Without ORDER BY the database is free to choose the order, so just the number of rows is
    // checked. The marker line stays in the statement and becomes its last line.
    EXPECT_EQ(seen[2].size(), 6);
    EXPECT_EQ(seen[3].first(), QStringLiteral("/* Clausula ORDER BY */"));
    EXPECT_EQ(seen[4], (QStringList{"100", "101", "102", "200", "201", "202"}));
    EXPECT_EQ(seen[5], (QStringList{"202", "201", "200", "102", "101", "100"}));
}

// In grid mode the rows come in packets of PacketRecord as the grid scrolls;
// a database search or a sort starts again with the first packet.
TEST_F(PesquisaGlobalZt, GridModeFetchesAPacketAtATimeAsTheGridScrolls)
{
    // Sixty rows on top of the six in the demo data make 66, which takes seven packets of 10.
    // Their names hold "Cliente", the text searched for at the end.
    for (int i = 0; i < 60; ++i)
        db->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, TIPO_PESSOA, UF) "
                                   "VALUES (:1, :2, 'J', 'MG')"),
                    {1000 + i, QStringLiteral("Cliente %1").arg(1000 + i)});
    QList<int> counts;
    dialogs->answerModal([&](QDialog&) {
        counts << dlg->cdsPesquisa.RecordCount();
        QScrollBar* bar = dlg->cxGrid1->verticalScrollBar();
        // Six more packets bring the remaining rows; the limit of 20 ends the loop should
        // scrolling stop bringing them. Events are processed before each jump so that the scroll
        // range can take in the rows just fetched.
        for (int i = 0; i < 20 && dlg->cdsPesquisa.HasMoreRows(); ++i) {
            QCoreApplication::processEvents();
            bar->setValue(bar->maximum());
        }
        counts << dlg->cdsPesquisa.RecordCount();
        // The sort drops the count from 66 to 10. The search after it gives 10 again, although the
        // 60 inserted names match.
        dlg->defineOrdenacao({{QStringLiteral("Código"), true}});
        counts << dlg->cdsPesquisa.RecordCount();
        dlg->Word_Search->setText(QStringLiteral("cliente"));
        dlg->B_Localiza->click();
        counts << dlg->cdsPesquisa.RecordCount();
        return QDialog::Rejected;
    });
    dlg->Open(QString::fromUtf8(kComLegendas), 1, 2, 3, pgWordSearch, 10);
    EXPECT_EQ(counts, (QList<int>{10, 66, 10, 10}));
}

// With all rows in memory each column header filters by one of the column's
// values; the filters join the search text's filter.
TEST_F(PesquisaGlobalZt, InMemoryColumnHeadersFilterByAValue)
{
    // The expected rows, as the database tells them.
    const auto column = [this](const QString& sql) {
        QStringList out;
        kel::db::Query q(db.get());
        q.setSQL(sql);
        q.Open();
        for (; !q.Eof(); q.Next())
            out << q.Fields(0).AsString();
        return out;
    };
    const QStringList ufs =
        column(QStringLiteral("SELECT DISTINCT UF FROM TORVA_FIN.CLIENTE WHERE UF IS NOT NULL ORDER BY UF"));
    // The codes have three digits, so the number order asked for here equals the text order in
    // which codes() sorts.
    const auto codesOf = [&](const char* uf) {
        return column(QStringLiteral("SELECT CODIGO_CLIENTE FROM TORVA_FIN.CLIENTE WHERE UF = '%1' ORDER BY 1")
                          .arg(QLatin1String(uf)));
    };
    const QStringList sp = codesOf("SP"), rj = codesOf("RJ");
    ASSERT_GT(ufs.size(), 1);
    ASSERT_GT(sp.size(), 1);
    ASSERT_FALSE(rj.isEmpty());
    dialogs->answerModal([&](QDialog&) -> int {
        const int uf = 2;   // the third column, "UF"
        EXPECT_EQ(dlg->valoresFiltroColuna(uf), QStringList{QStringLiteral("(Todos)")} + ufs);
        EXPECT_EQ(dlg->filtroColuna(uf), QString());

        // Through the header's menu: one entry per value, "(Todos)" checked.
        QMenu* menu = dlg->menuFiltroColuna(uf);
        QStringList entries;
        QAction* entrySp = nullptr;
        for (QAction* a : menu->actions()) {
            entries << a->text();
            if (a->text() == QStringLiteral("SP"))
                entrySp = a;
        }
        EXPECT_EQ(entries, QStringList{QStringLiteral("(Todos)")} + ufs);
        EXPECT_TRUE(menu->actions().first()->isChecked());
        // A fatal assertion returns without a value and does not compile in a lambda that returns
        // int, so a missing entry is reported and the callback left by hand.
        if (!entrySp) {
            ADD_FAILURE() << "no entry SP";
            return QDialog::Rejected;
        }
        entrySp->trigger();
        delete menu;
        EXPECT_EQ(dlg->filtroColuna(uf), QStringLiteral("SP"));
        EXPECT_EQ(codes(), sp);
        // The other columns offer what this filter keeps.
        EXPECT_EQ(dlg->valoresFiltroColuna(0), QStringList{QStringLiteral("(Todos)")} + sp);
        EXPECT_EQ(codes(), sp) << "reading the values keeps the filters";

        // With the search text: both filters hold ("ALG" names are in SP only).
        QTest::keyClicks(dlg->Word_Search, QStringLiteral("alg"));
        EXPECT_EQ(codes(), (QStringList{"201", "202"}));
        dlg->defineFiltroColuna(uf, QStringLiteral("RJ"));
        EXPECT_TRUE(codes().isEmpty());
        dlg->defineFiltroColuna(uf, QStringLiteral("(Todos)"));
        EXPECT_EQ(codes(), (QStringList{"201", "202"}));
        dlg->Word_Search->clear();
        EXPECT_EQ(codes().size(), 6);
        // This filter is still set when the dialog closes, which lets the next Open show that it
        // is not carried over.
        dlg->defineFiltroColuna(uf, QStringLiteral("RJ"));
        EXPECT_EQ(codes(), rj);
        return QDialog::Rejected;
    });
    dlg->Open(QString::fromUtf8(kComLegendas), 1, 2, 3, pgWordSearch, -1);

    // A new search starts without column filters; grid mode has none.
    dialogs->answerModal([&](QDialog&) {
        EXPECT_TRUE(dlg->valoresFiltroColuna(2).isEmpty());
        // With packets this call has no effect, and all six rows stay.
        dlg->defineFiltroColuna(2, QStringLiteral("SP"));
        EXPECT_EQ(dlg->cdsPesquisa.RecordCount(), 6);
        return QDialog::Rejected;
    });
    dlg->Open(QString::fromUtf8(kComLegendas), 1, 2, 3, pgWordSearch, 50);
}

// The grid shows a footer under its columns, in both modes.
TEST_F(PesquisaGlobalZt, TheGridHasAFooterAlignedWithItsColumns)
{
    for (int packet : {-1, 50}) {
        SCOPED_TRACE(packet);
        dialogs->answerModal([&](QDialog& d) -> int {
            QCoreApplication::processEvents();
            EXPECT_TRUE(dlg->Rodape->isVisibleTo(&d));
            EXPECT_GT(dlg->Rodape->mapTo(&d, QPoint(0, 0)).y(), dlg->cxGrid1->mapTo(&d, QPoint(0, 0)).y());
            EXPECT_EQ(dlg->Rodape->count(), 3);
            EXPECT_EQ(dlg->Rodape->count(), dlg->cxGrid1->model()->columnCount());
            for (int c = 0; c < dlg->Rodape->count(); ++c)
                EXPECT_EQ(dlg->Rodape->sectionSize(c), dlg->cxGrid1->columnWidth(c)) << c;
            // The footer must follow a resized column at once: no events are processed between the
            // change and the check.
            dlg->cxGrid1->setColumnWidth(1, 77);
            EXPECT_EQ(dlg->Rodape->sectionSize(1), 77);
            return QDialog::Rejected;
        });
        dlg->Open(QString::fromUtf8(kComLegendas), 1, 2, 3, pgWordSearch, packet);
    }
}

// The footer is one row right under the grid, no empty band; the grid's
// columns fill it; each caption keeps clear of the sort marker and of the
// filter button of its column; amounts read as the windows show them.
TEST_F(PesquisaGlobalZt, TheGridFillsItsRoomItsCaptionsStayClearAndAmountsHaveTwoDecimals)
{
    for (int packet : {-1, 50}) {
        SCOPED_TRACE(packet);
        dialogs->answerModal([&](QDialog& d) -> int {
            QCoreApplication::processEvents();
            QTableView& grade = *dlg->cxGrid1;
            // The height of a grid row is the measure: the footer may be no higher, and the gap
            // between the end of the grid and ToolBar2 may hold one such row plus the layout
            // spacing above and below it. Positions are mapped to the dialog to make them
            // comparable.
            const int linha = grade.verticalHeader()->defaultSectionSize();
            EXPECT_LE(dlg->Rodape->height(), linha);
            const int fimGrade = grade.mapTo(&d, QPoint(0, grade.height())).y();
            const int inicioBarra = dlg->ToolBar2->mapTo(&d, QPoint(0, 0)).y();
            EXPECT_LE(inicioBarra - fimGrade, linha + 2 * d.layout()->spacing());
            expectReadableColumns(grade);
            QHeaderView* h = grade.horizontalHeader();
            EXPECT_TRUE(h->isSortIndicatorShown());
            // Column filters exist in memory only, so the wider room for the caption is demanded
            // for -1 alone. After 14 pixels are taken off, a section must still hold its caption
            // and a margin on both sides; the last column is left out.
            if (packet == -1) {
                const int margem = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
                for (int c = 0; c < h->count() - 1; ++c) {
                    const QString legenda = grade.model()->headerData(c, Qt::Horizontal).toString();
                    EXPECT_GE(h->sectionSize(c) - 14, h->fontMetrics().horizontalAdvance(legenda) + 2 * margem)
                        << legenda.toStdString();
                }
            }
            expectAmountsWithTwoDecimals(grade, dlg->cdsPesquisa);
            saveScreenshot(d, packet == -1 ? QStringLiteral("TF_PesquisaGlobal_zt_memoria") : QStringLiteral("TF_PesquisaGlobal_zt_grade"));
            return QDialog::Rejected;
        });
        // In memory the captions are taken off the query: its fields keep their names.
        dlg->Open(QString::fromUtf8(kTitulos), 1, 2, 1, pgWordSearch, packet,
                  packet == -1 ? QStringLiteral("SEQUENCIAL_TITULO_RECEBER") : QStringLiteral("Chave"));
    }
}

TEST_F(PesquisaGlobalZt, InMemorySortHonoursItsDirection)
{
    QStringList descending, ascending;
    dialogs->answerModal([&](QDialog&) {
        // Only two of the six names hold "ALG": the filter must survive the
        // new query the sort makes.
        dlg->Word_Search->setText(QStringLiteral("alg"));
        // Each call replaces the whole sort: true gives 202 before 201, false the reverse. The
        // field goes by its own name here, since the caption is no longer in the query.
        dlg->defineOrdenacao({{QStringLiteral("CODIGO_CLIENTE"), true}});
        descending = values(dlg->cdsPesquisa, QStringLiteral("CODIGO_CLIENTE"));
        dlg->defineOrdenacao({{QStringLiteral("CODIGO_CLIENTE"), false}});
        ascending = values(dlg->cdsPesquisa, QStringLiteral("CODIGO_CLIENTE"));
        return QDialog::Rejected;
    });
    dlg->Open(QString::fromUtf8(kComLegendas), 1, 2, 3, pgWordSearch, -1);
    EXPECT_EQ(descending, (QStringList{"202", "201"}));
    EXPECT_EQ(ascending, (QStringList{"201", "202"}));
}

// Both parameters have to take effect: UF = SP alone would give 100, 201 and 202, and NOME then
// leaves out 100 by its name. They are passed by name, without the colon.
TEST_F(PesquisaGlobalZt, ParametersOfTheQueryAreBound)
{
    dialogs->answerModal([&](QDialog&) {
        EXPECT_EQ(codes(), (QStringList{"201", "202"}));
        return QDialog::Rejected;
    });
    dlg->Open(QStringLiteral("SELECT CODIGO_CLIENTE \"Código\" FROM TORVA_FIN.CLIENTE WHERE UF = :UF AND RAZAO_SOCIAL <> :NOME"),
              1, 1, 3, pgWordSearch, -1, {},
              {{QStringLiteral("UF"), QStringLiteral("SP")}, {QStringLiteral("NOME"), QStringLiteral("Comércio de Tecidos São João Ltda")}});
}

// A comment opened by two dashes runs to the end of its line, so whatever is added for the sort
// must start on a new line or it would be lost in the comment. The list holds both results in
// turn: 100, 201, 202 as opened, then 202, 201, 100 after the descending sort.
TEST_F(PesquisaGlobalZt, InMemoryProgramTextEndingInACommentKeepsItsOrder)
{
    QStringList ordered;
    dialogs->answerModal([&](QDialog&) {
        ordered = values(dlg->cdsPesquisa, QStringLiteral("CODIGO_CLIENTE"));
        dlg->defineOrdenacao({{QStringLiteral("CODIGO_CLIENTE"), true}});
        ordered += values(dlg->cdsPesquisa, QStringLiteral("CODIGO_CLIENTE"));
        return QDialog::Rejected;
    });
    dlg->Open(QString::fromUtf8(kComLegendas) + QStringLiteral(" WHERE UF = :UF -- clientes do estado"), 1, 2, 3,
              pgWordSearch, -1, QStringLiteral("CODIGO_CLIENTE"), {{QStringLiteral("UF"), QStringLiteral("SP")}});
    EXPECT_EQ(ordered, (QStringList{"100", "201", "202", "202", "201", "100"}));
}
