/*
 * Drives the TF_PesquisaGlobal7 search dialog through its widgets against the demo database and
 * checks the rows, the SQL text and the value Open returns. Open is modal, so a test first hands
 * answerModal a callback and then calls Open; the callback works the dialog while it is up and
 * returns the result code. What is needed afterwards is copied into locals captured by reference.
 * The numbers given to Open count from 1: the column whose value comes back, the column
 * preselected for searching, and the operator, 3 being Contendo.
 */
#include "SearchFixture.h"
#include "ui/search/TF_PesquisaGlobal7.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace searchtest;
using namespace kel::ui::pesquisa;

namespace {

// Fills the search panel without starting the search. The column is found by the item's data, but
// the operator's number is used directly as the position in ComboBox2, so the order of Operador
// must match the list checked in CaptionsMenusAndShortcuts.
void choose(kel::ui::pesquisa::TF_PesquisaBase& f, const QString& field, Operador op, Caso caso, const QString& text)
{
    const int i = f.ComboBox1->findData(field);
    // A fatal check returns from this function only. The calling test goes on, with the panel left
    // as it was.
    ASSERT_GE(i, 0) << field.toStdString();
    f.ComboBox1->setCurrentIndex(i);
    f.ComboBox2->setCurrentIndex(int(op));
    (caso == Caso::Maiusculas ? f.RadioMaiuscula : caso == Caso::Minusculas ? f.RadioMinuscula : f.RadioIdentico)
        ->setChecked(true);
    // B_Localiza is disabled while the text is empty, and click() does nothing on a disabled
    // button, so callers click after this line has run.
    f.Word_Search->setText(text);
}

struct Caso7 {
    const char* field;
    Operador op;
    Caso caso;
    const char* text;
    QStringList codes;   // rows found
};

} // namespace

class PesquisaGlobal7 : public SearchTest {
protected:
    void SetUp() override
    {
        // The base SetUp has to come first, because the dialog's constructor takes db.
        SearchTest::SetUp();
        dlg = std::make_unique<TF_PesquisaGlobal7>(nullptr, db.get());
    }
    std::unique_ptr<TF_PesquisaGlobal7> dlg;
};

TEST_F(PesquisaGlobal7, OperatorsAndCaseOptionsFindTheRowsOfTheDemoDatabase)
{
    // Maiusculas and Minusculas fold both sides, so "ALGODÃO" finds 201 and 202, while "algodão"
    // with Identico finds 202 alone. In "100%" the percent sign works as a LIKE wildcard: 202 is
    // named "algodão 100 fios" and is still found. Menor "B" goes by character code, so 201, whose
    // name starts with a capital A, comes before B and 202, with a small a, does not. Contendo on
    // the code column matches part of the number: "20" finds 200, 201 and 202.
    const QList<Caso7> cases = {
        {"RAZAO_SOCIAL", Contendo, Caso::Maiusculas, "tecidos", {"100", "200"}},
        {"RAZAO_SOCIAL", Contendo, Caso::Identico, "tecidos", {}},
        {"RAZAO_SOCIAL", Contendo, Caso::Identico, "Tecidos", {"100", "200"}},
        {"RAZAO_SOCIAL", Iniciado, Caso::Minusculas, "ALGODÃO", {"201", "202"}},
        {"RAZAO_SOCIAL", Iniciado, Caso::Identico, "algodão", {"202"}},
        {"RAZAO_SOCIAL", Finalizado, Caso::Maiusculas, "  ltda ", {"100", "200"}},
        {"RAZAO_SOCIAL", Igual, Caso::Maiusculas, "maria da conceição araújo", {"101"}},
        {"RAZAO_SOCIAL", Igual, Caso::Identico, "O'Brien Tecidos Ltda", {"200"}},
        {"RAZAO_SOCIAL", Contendo, Caso::Maiusculas, "o'b", {"200"}},
        {"RAZAO_SOCIAL", Contendo, Caso::Identico, "100%", {"201", "202"}},
        {"RAZAO_SOCIAL", Contendo, Caso::Maiusculas, "x' OR '1'='1", {}},
        {"RAZAO_SOCIAL", Menor, Caso::Identico, "B", {"201"}},
        {"CODIGO_CLIENTE", Igual, Caso::Identico, "101", {"101"}},
        {"CODIGO_CLIENTE", Igual, Caso::Maiusculas, "101", {"101"}},
        {"CODIGO_CLIENTE", Menor, Caso::Identico, "102", {"100", "101"}},
        {"CODIGO_CLIENTE", MenorIgual, Caso::Identico, "102", {"100", "101", "102"}},
        {"CODIGO_CLIENTE", Maior, Caso::Identico, "200", {"201", "202"}},
        {"CODIGO_CLIENTE", MaiorIgual, Caso::Identico, "200", {"200", "201", "202"}},
        {"CODIGO_CLIENTE", Diferente, Caso::Identico, "101", {"100", "102", "200", "201", "202"}},
        {"CODIGO_CLIENTE", Contendo, Caso::Identico, "20", {"200", "201", "202"}},
    };
    for (const Caso7& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 \"%3\"").arg(QLatin1String(c.field), operadores()[c.op], QString::fromUtf8(c.text)).toStdString());
        QStringList found;
        QStringList sql;
        QVariant bound;
        dialogs->answerModal([&](QDialog&) {
            choose(*dlg, QString::fromLatin1(c.field), c.op, c.caso, QString::fromUtf8(c.text));
            dlg->B_Localiza->click();
            // The rows are read while the callback runs, because Open closes them before it
            // returns from an accepted search, as OneHitIsTakenAtOnce shows.
            found = values(dlg->cdsMain, QStringLiteral("CODIGO_CLIENTE"));
            sql = dlg->query.SQL();
            bound = dlg->query.ParamByName(QString::fromLatin1(kParametroPesquisa)).Value();
            return QDialog::Rejected;
        });
        dlg->Open(QString::fromLatin1(kClientes), 1, 1, 3, pgWordSearch);
        found.sort();
        EXPECT_EQ(found, c.codes);
        // The typed text travels only as the bound value, never in the statement.
        const QString text = QString::fromUtf8(c.text).trimmed();
        // The condition is the line right after the marker. A missing marker gives -1, and marker
        // + 1 would then pick the first line of the statement, hence the check before it is used.
        const int marker = int(sql.indexOf(QStringLiteral("/* Clausula WHERE */")));
        ASSERT_GE(marker, 0);
        const QString condition = sql.value(marker + 1);
        EXPECT_TRUE(condition.startsWith(QStringLiteral("WHERE ")));
        EXPECT_TRUE(condition.endsWith(QStringLiteral(" :VALOR_PESQUISA"))) << condition.toStdString();
        EXPECT_FALSE(condition.contains(u'\'')) << condition.toStdString();
        // Looks for a part and ignores case, since the bound value may be folded and may carry
        // LIKE wildcards around the trimmed text.
        EXPECT_TRUE(bound.toString().contains(text, Qt::CaseInsensitive));
    }
}

// Pins the whole statement line by line: the program's query inside a subselect, then the two
// marker lines with the condition and the order after them. The sort column is passed with blanks
// around it and comes out trimmed and quoted.
TEST_F(PesquisaGlobal7, SearchConditionSitsBetweenTheMarkerLines)
{
    QStringList sql;
    dialogs->answerModal([&](QDialog&) {
        choose(*dlg, QStringLiteral("RAZAO_SOCIAL"), Contendo, Caso::Maiusculas, QStringLiteral("tec"));
        dlg->B_Localiza->click();
        // A second search replaces the first condition.
        choose(*dlg, QStringLiteral("RAZAO_SOCIAL"), Iniciado, Caso::Minusculas, QStringLiteral("Ma"));
        dlg->B_Localiza->click();
        sql = dlg->query.SQL();
        return QDialog::Rejected;
    });
    dlg->Open(QString::fromLatin1(kClientes), 1, 1, 3, pgWordSearch, QStringLiteral(" RAZAO_SOCIAL "));
    EXPECT_EQ(sql, (QStringList{QStringLiteral("SELECT * FROM ("), QString::fromLatin1(kClientes), QStringLiteral(")"),
                                QStringLiteral("/* Clausula WHERE */"),
                                QStringLiteral("WHERE LOWER(\"RAZAO_SOCIAL\") LIKE :VALOR_PESQUISA"),
                                QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY \"RAZAO_SOCIAL\"")}));
}

// In upper case "brien" matches 200 alone, and a search with one hit accepts the dialog without a
// click on OK. Returning d.result() passes on the code that the search itself set.
TEST_F(PesquisaGlobal7, OneHitIsTakenAtOnce)
{
    dialogs->answerModal([&](QDialog& d) {
        choose(*dlg, QStringLiteral("RAZAO_SOCIAL"), Contendo, Caso::Maiusculas, QStringLiteral("brien"));
        dlg->B_Localiza->click();
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    const QVariant v = dlg->Open(QString::fromLatin1(kClientes), 1, 2, 3, pgWordSearch);
    EXPECT_EQ(v.toInt(), 200);
    EXPECT_FALSE(dlg->cdsMain.Active());
}

// The text "algod" finds 201 and 202, so the dialog waits for a choice. Next moves the dataset to
// the second row and Return in the grid takes the dataset's current row; with 2 as the result
// column, Open gives the name of 202.
TEST_F(PesquisaGlobal7, TwoHitsKeepTheDialogOpenOnTheFirstRowAndEnterTakesIt)
{
    dialogs->answerModal([&](QDialog& d) {
        choose(*dlg, QStringLiteral("RAZAO_SOCIAL"), Contendo, Caso::Maiusculas, QStringLiteral("algod"));
        // Enter in the search text searches and moves to the grid.
        QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(dlg->cdsMain.RecordCount(), 2);
        EXPECT_EQ(dlg->cdsMain.RecNo(), 1);
        saveScreenshot(d, QStringLiteral("TF_PesquisaGlobal7"));
        // Enter in the grid takes the current row.
        dlg->cdsMain.Next();
        QTest::keyClick(dlg->DBGrid1, Qt::Key_Return);
        return d.result();
    });
    const QVariant v = dlg->Open(QString::fromLatin1(kClientes), 2, 2, 3, pgWordSearch);
    EXPECT_EQ(v.toString(), QStringLiteral("algodão 100 fios"));
}

// Both ways out without a row give a null value: cancelling, and OK on an empty list. A search
// without hits leaves the dialog open, so the second callback can still click B_OK.
TEST_F(PesquisaGlobal7, CancelAndAnEmptyResultGiveNull)
{
    dialogs->answerModal([&](QDialog&) { return QDialog::Rejected; });
    EXPECT_TRUE(dlg->Open(QString::fromLatin1(kClientes), 1, 1, 3, pgWordSearch).isNull());

    dialogs->answerModal([&](QDialog& d) {
        choose(*dlg, QStringLiteral("RAZAO_SOCIAL"), Igual, Caso::Identico, QStringLiteral("Ninguém"));
        dlg->B_Localiza->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(dlg->cdsMain.IsEmpty());
        dlg->B_OK->click();
        return d.result();
    });
    EXPECT_TRUE(dlg->Open(QString::fromLatin1(kClientes), 1, 1, 3, pgWordSearch).isNull());
    EXPECT_FALSE(dlg->cdsMain.Active());
}

// The query has three columns, but the column list and the grid show two, as ROWID is left out. It
// still counts in the numbers given to Open: 3 preselects RAZAO_SOCIAL.
TEST_F(PesquisaGlobal7, DefaultsPreselectColumnAndOperatorAndRowidIsHidden)
{
    dialogs->answerModal([&](QDialog&) {
        EXPECT_TRUE(dlg->Panel1->isVisibleTo(dlg.get()));
        EXPECT_EQ(dlg->ComboBox1->count(), 2);
        EXPECT_EQ(dlg->ComboBox1->currentText(), QStringLiteral("RAZAO_SOCIAL"));
        EXPECT_EQ(dlg->ComboBox2->currentText(), QStringLiteral("Contendo"));
        EXPECT_EQ(dlg->DBGrid1->model()->columnCount(), 2);
        EXPECT_FALSE(dlg->B_Localiza->isEnabled());
        dlg->Word_Search->setText(QStringLiteral("x"));
        EXPECT_TRUE(dlg->B_Localiza->isEnabled());
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Pesquisa "));
        return QDialog::Rejected;
    });
    dlg->Open(QStringLiteral("SELECT ROWID, CODIGO_CLIENTE, RAZAO_SOCIAL FROM TORVA_FIN.CLIENTE"), 2, 3, 3, pgWordSearch);
}

TEST_F(PesquisaGlobal7, SingleStyleShowsOnlyTheList)
{
    dialogs->answerModal([&](QDialog&) {
        EXPECT_FALSE(dlg->Panel1->isVisible());
        EXPECT_FALSE(dlg->B_Localiza->isVisible());
        EXPECT_FALSE(dlg->Localizar1->isEnabled());
        EXPECT_EQ(dlg->cdsMain.RecordCount(), 6);
        // Emitting the signal by hand involves no mouse press that would move the current row, so
        // the dataset is moved first. Records count from 1 and model rows from 0: record 3 and row
        // 2 are both client 102.
        dlg->cdsMain.setRecNo(3);
        emit dlg->DBGrid1->doubleClicked(dlg->DBGrid1->model()->index(2, 0));
        return dlg->result();
    });
    EXPECT_EQ(dlg->Open(QString::fromLatin1(kClientes), 1, 1, 3, pgSingle).toInt(), 102);
}

// Header sections count from 0, so section 1 is RAZAO_SOCIAL. A second click must repeat the
// ascending order, whereas in TF_PesquisaGlobal_zt it turns the order round. Names are ordered by
// character code: 202 starts with a small a and so comes after 200, which starts with O.
TEST_F(PesquisaGlobal7, TitleClickSortsAscendingEveryTime)
{
    QList<QStringList> orders;
    dialogs->answerModal([&](QDialog&) {
        QHeaderView* h = dlg->DBGrid1->horizontalHeader();
        emit h->sectionClicked(1);
        orders << values(dlg->cdsMain, QStringLiteral("CODIGO_CLIENTE"));
        emit h->sectionClicked(1);
        orders << values(dlg->cdsMain, QStringLiteral("CODIGO_CLIENTE"));
        orders << QStringList{dlg->query.SQL().last()};
        return QDialog::Rejected;
    });
    dlg->Open(QString::fromLatin1(kClientes), 1, 1, 3, pgWordSearch);
    const QStringList ascending = {"201", "100", "102", "101", "200", "202"};   // by name, upper case first
    ASSERT_EQ(orders.size(), 3);
    EXPECT_EQ(orders[0], ascending);
    EXPECT_EQ(orders[1], ascending);
    EXPECT_EQ(orders[2].first(), QStringLiteral("ORDER BY \"RAZAO_SOCIAL\""));
}

TEST_F(PesquisaGlobal7, CaptionsMenusAndShortcuts)
{
    struct Text {
        QString actual;
        const char* expected;
    };
    for (const Text& t : {Text{dlg->B_OK->text(), "&OK"}, Text{dlg->B_Cancela->text(), "&Cancela"},
                          Text{dlg->B_Localiza->text(), "&Localizar"},
                          Text{dlg->B_Localiza->toolTip(), "Localiza um registro"},
                          Text{dlg->RadioMaiuscula->text(), "&Maiúsculas"},
                          Text{dlg->RadioMinuscula->text(), "Mi&núsculas"},
                          Text{dlg->RadioIdentico->text(), "&Idêntico"},
                          Text{dlg->Localizar1->text(), "&Localizar"}, Text{dlg->OK1->text(), "OK"},
                          Text{dlg->Cancela1->text(), "Cancela"}, Text{dlg->Localizar2->text(), "Localizar"}})
        EXPECT_EQ(t.actual, QString::fromUtf8(t.expected));
    EXPECT_EQ(dlg->Localizar1->shortcut(), QKeySequence(Qt::Key_F3));
    // OK1 and Localizar2 share Return. The focus decides what the key does: in the search text it
    // searches, in the grid it takes the row.
    EXPECT_EQ(dlg->OK1->shortcut(), QKeySequence(Qt::Key_Return));
    EXPECT_EQ(dlg->Cancela1->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(dlg->Localizar2->shortcut(), QKeySequence(Qt::Key_Return));
    QStringList ops;
    for (int i = 0; i < dlg->ComboBox2->count(); ++i)
        ops << dlg->ComboBox2->itemText(i);
    // The positions matter: choose uses Operador as an index into this list, and Open takes the
    // same position counted from 1.
    EXPECT_EQ(ops, (QStringList{"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}));
    EXPECT_FALSE(dlg->B_Tabela->isVisibleTo(dlg.get()));
    EXPECT_FALSE(dlg->ComboBox1->isEditable());
    EXPECT_FALSE(dlg->ComboBox2->isEditable());

    // F3 searches; the focus is in the search text, its text selected.
    dialogs->answerModal([&](QDialog& d) {
        // focusWidget() is null while no window of the application is active, so this wait must
        // come before the focus checks.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        EXPECT_EQ(QApplication::focusWidget(), dlg->Word_Search);
        EXPECT_EQ(dlg->Word_Search->selectedText(), dlg->Word_Search->text());
        choose(*dlg, QStringLiteral("RAZAO_SOCIAL"), Contendo, Caso::Maiusculas, QStringLiteral("algod"));
        QTest::keyClick(dlg->Word_Search, Qt::Key_F3);
        EXPECT_EQ(dlg->cdsMain.RecordCount(), 2);
        return QDialog::Rejected;
    });
    dlg->Open(QString::fromLatin1(kClientes), 1, 1, 3, pgWordSearch);
}

// The query runs before the dialog is shown, so the error leaves Open as an exception and no
// dialog appears. That is why no callback is registered.
TEST_F(PesquisaGlobal7, WrongQueryFailsTheOpen)
{
    EXPECT_THROW(dlg->Open(QStringLiteral("SELECT NADA FROM TORVA_FIN.NAO_EXISTE"), 1, 1, 3, pgWordSearch),
                 kel::db::DbError);
    EXPECT_TRUE(dialogs->shown.isEmpty());
}

namespace {

// A key as the operator types it: to whatever has the focus of the active window.
void teclaNoFoco(Qt::Key key)
{
    QWidget* alvo = QApplication::focusWidget();
    ASSERT_NE(alvo, nullptr) << "nothing has the focus";
    QTest::keyClick(alvo, key);
}

} // namespace

// Down from the search text goes into the list as Enter does after a
// search, on the row the list stands on; there Down moves on and Enter takes
// the row. The lists of the search panel keep their own Down.
TEST_F(PesquisaGlobal7, DownFromTheSearchTextGoesIntoTheList)
{
    dialogs->answerModal([&](QDialog& d) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        EXPECT_EQ(QApplication::focusWidget(), dlg->Word_Search);
        // In the operator list Down picks the next operator, focus kept.
        dlg->ComboBox2->setFocus();
        const int operador = dlg->ComboBox2->currentIndex();
        teclaNoFoco(Qt::Key_Down);
        EXPECT_EQ(dlg->ComboBox2->currentIndex(), operador + 1);
        EXPECT_EQ(QApplication::focusWidget(), dlg->ComboBox2);
        dlg->Word_Search->setFocus();
        // Entering the list must not skip a row: the first Down moves the focus and the record
        // stays 1, the second moves to record 2. With the rows ordered by code, that is client
        // 101.
        EXPECT_EQ(dlg->cdsMain.RecNo(), 1);
        teclaNoFoco(Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), dlg->DBGrid1);
        EXPECT_EQ(dlg->DBGrid1->currentIndex().row(), 0);
        EXPECT_EQ(dlg->cdsMain.RecNo(), 1);
        teclaNoFoco(Qt::Key_Down);
        EXPECT_EQ(dlg->cdsMain.RecNo(), 2);
        teclaNoFoco(Qt::Key_Return);
        return d.result();
    });
    const QVariant v = dlg->Open(QString::fromLatin1(kClientes), 1, 1, 3, pgWordSearch, QStringLiteral("CODIGO_CLIENTE"));
    EXPECT_EQ(v.toInt(), 101);
}

// An Alt+letter in the search text is a key for the dialog's buttons, never
// a letter of the text.
TEST_F(PesquisaGlobal7, AnAltLetterIsNeverTypedIntoTheSearchText)
{
    dialogs->answerModal([&](QDialog& d) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        dlg->Word_Search->setText(QStringLiteral("algod"));
        dlg->Word_Search->setFocus();
        // S and Q are mnemonics of none of the captions checked in CaptionsMenusAndShortcuts, so
        // these keys must neither change the text nor close the dialog.
        QTest::keyClick(dlg->Word_Search, Qt::Key_S, Qt::AltModifier);
        QTest::keyClick(dlg->Word_Search, Qt::Key_Q, Qt::AltModifier);
        EXPECT_EQ(dlg->Word_Search->text(), QStringLiteral("algod"));
        EXPECT_TRUE(d.isVisible());
        return QDialog::Rejected;
    });
    dlg->Open(QString::fromLatin1(kClientes), 1, 1, 3, pgWordSearch);
}

// The sorted column's caption keeps clear of the sort marker, the columns
// fill the grid, and amounts read as the windows show them.
TEST_F(PesquisaGlobal7, CaptionsClearOfTheSortMarkerColumnsFillingTheGridAndAmountsWithTwoDecimals)
{
    // Counts the runs of the callback. The other checks sit inside it, so without this count the
    // test would pass even if the dialog had not been shown.
    int vistas = 0;
    dialogs->answerModal([&](QDialog& d) {
        ++vistas;
        QCoreApplication::processEvents();
        EXPECT_TRUE(dlg->DBGrid1->horizontalHeader()->isSortIndicatorShown());
        expectReadableColumns(*dlg->DBGrid1);
        expectAmountsWithTwoDecimals(*dlg->DBGrid1, dlg->cdsMain);
        saveScreenshot(d, QStringLiteral("TF_PesquisaGlobal7_ordenada"));
        return QDialog::Rejected;
    });
    dlg->Open(QString::fromUtf8(kTitulos), 1, 2, 1, pgWordSearch, QStringLiteral("Número Título"));
    EXPECT_EQ(vistas, 1);
}
