/*
 * Exercises the base windows directly or through small subclasses: captions, hints and shortcuts,
 * how Enter moves the focus, how field flags are set, how dialogs end and how the filter menu
 * items reach a filter panel. A test builds a window, shows or activates it where focus or
 * shortcuts matter, then drives it with simulated keys and clicks. Subclasses record the senders
 * their handlers receive, so both the sender and the order can be checked. A scripted dialogs
 * guard or a database is declared before the window that goes with it, so it is destroyed after
 * that window.
 */
#include "WindowTest.h"
#include "platform/data/ClientDataSet.h"
#include "ui/base/TCF_DetailGrid7.h"
#include "ui/base/TCF_EntryGrid7.h"
#include "ui/base/TCF_Dialog_Form7.h"
#include "ui/base/TCF_Single_Form7.h"
#include "ui/base/TFilter.h"
#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace windowtest;
using kel::db::FieldDef;

namespace {

// The button belongs to the window under test and is only pointed to here. The texts are UTF-8
// literals, decoded before comparing because hints hold accented letters, as in "Confirma a
// operação".
struct ButtonCase {
    QToolButton* button;
    const char* caption;
    const char* hint;
};

// Uses EXPECT rather than ASSERT, so one wrong button does not hide the others; the caption
// printed with a failure tells which case it was.
void expectButtons(std::initializer_list<ButtonCase> cases)
{
    for (const ButtonCase& c : cases) {
        EXPECT_EQ(c.button->text(), QString::fromUtf8(c.caption)) << c.caption;
        EXPECT_EQ(c.button->toolTip(), QString::fromUtf8(c.hint)) << c.caption;
    }
}

struct MenuCase {
    QAction* action;
    const char* caption;
    QKeySequence shortcut;
};

// Compares the whole caption, "&" mnemonic marker included, so a lost or moved accelerator letter
// fails as well as a wrong word.
void expectMenu(std::initializer_list<MenuCase> cases)
{
    for (const MenuCase& c : cases) {
        EXPECT_EQ(c.action->text(), QString::fromUtf8(c.caption)) << c.caption;
        EXPECT_EQ(c.action->shortcut(), c.shortcut) << c.caption;
    }
}

// Two edits, as a derived window lays them out.
template <class W>
void addEdits(W& w, QLineEdit*& a, QLineEdit*& b)
{
    // The order matters: Qt's focus chain follows creation order, so b comes right after a when
    // Enter moves on. Both edits are children of the client area and are freed with the window.
    a = new QLineEdit(w.clientArea());
    b = new QLineEdit(w.clientArea());
    w.clientLayout()->addWidget(a);
    w.clientLayout()->addWidget(b);
}

TEST(TCF_Global_Form7, CaptionStripAndEnterInEdits)
{
    TCF_Global_Form7 w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("<Inserir um Título>"));
    EXPECT_EQ(w.Panel_TopToolBar->maximumHeight(), 5);
    EXPECT_EQ(w.Template_Separator1->maximumWidth(), 4);
    EXPECT_EQ(w.Panel_Separator_1->maximumWidth(), 1);
    QLineEdit *a, *b;
    addEdits(w, a, b);
    // QApplication::focusWidget() reports a widget only while its window is active, so activation
    // comes before setFocus(). Without it the focus checks below would mean nothing, hence ASSERT.
    ASSERT_TRUE(activate(w));
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), b);
    // Enter never closes the window, other keys reach the edit unchanged.
    QTest::keyClick(b, Qt::Key_Enter);
    EXPECT_TRUE(w.isVisible());
    QTest::keyClicks(b, QStringLiteral("x"));
    EXPECT_EQ(b->text(), QStringLiteral("x"));
    saveScreenshot(w, QStringLiteral("TCF_Global_Form7"));
}

// A window whose key handler keeps Enter for one of its edits.
class KeyWindow : public TCF_Global_Form7 {
public:
    // Records the sender before deciding, so the list also holds the keys this handler leaves
    // alone. Returning false for the kept edit lets the control process Enter itself; for the
    // others the base handler decides.
    bool FormKeyPress(QObject* Sender, QKeyEvent* Key) override
    {
        senders.append(Sender);
        if (Sender == keeps)
            return false;
        return TCF_Global_Form7::FormKeyPress(Sender, Key);
    }
    QObject* keeps = nullptr;
    QList<QObject*> senders;
};

TEST(TCF_Global_Form7, FormKeyPressSeesEnterFirstAndMayLeaveItToTheControl)
{
    KeyWindow w;
    QLineEdit *a, *b;
    addEdits(w, a, b);
    w.keeps = b;
    // QLineEdit emits returnPressed only if Enter really reaches it, so this counter tells a key
    // left to the control from one swallowed by the window.
    int returns = 0;
    QObject::connect(b, &QLineEdit::returnPressed, [&] { ++returns; });
    ASSERT_TRUE(activate(w));
    a->setFocus();
    // The letter is typed first to show that ordinary keys do not reach the handler: after "x",
    // Enter in a and Enter in b, the list must be exactly a, b.
    QTest::keyClicks(a, QStringLiteral("x"));
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), b);
    // The edit the handler leaves it to gets the key itself, once.
    QTest::keyClick(b, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), b);
    EXPECT_EQ(returns, 1);
    // Only Enter reaches the handler, and only once per key.
    EXPECT_EQ(w.senders, (QList<QObject*>{a, b}));
}

TEST(TCF_Global_Form7, SetFlagKeyAndSetFlagField)
{
    kel::data::ClientDataSet ds;
    QList<FieldDef> defs;
    for (const char* name : {"SEQUENCIAL", "EMPRESA", "NOME", "OBS"}) {
        FieldDef d{QString::fromLatin1(name)};
        d.type = kel::db::FieldType::String;
        // The fields start with more flags than a key should have, so the test can see flags being
        // removed as well as set.
        d.providerFlags = kel::db::pfInUpdate | kel::db::pfInWhere | kel::db::pfHidden;
        d.required = true;
        defs << d;
    }
    ds.setFields(defs);
    ds.CreateDataSet();
    TCF_Global_Form7 w;
    // Exact, case-sensitive names: "nome" is not NOME.
    w.SetFlagKey(ds, {QStringLiteral("SEQUENCIAL"), QStringLiteral("EMPRESA"), QStringLiteral("nome")});
    // The named fields swap pfHidden for pfInKey, while the fields not named lose just pfInWhere
    // and keep pfHidden. NOME falls in the second group because the list spells it in lower case.
    const int key = kel::db::pfInUpdate | kel::db::pfInWhere | kel::db::pfInKey;
    EXPECT_EQ(ds.FieldByName(QStringLiteral("SEQUENCIAL")).ProviderFlags(), key);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("EMPRESA")).ProviderFlags(), key);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME")).ProviderFlags(), kel::db::pfInUpdate | kel::db::pfHidden);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("OBS")).ProviderFlags(), kel::db::pfInUpdate | kel::db::pfHidden);

    // Flags of 0 also clear Required on the named field. NOME, which is not in the list, must
    // still be required afterwards.
    w.SetFlagField(ds, {QStringLiteral("OBS")}, 0);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("OBS")).ProviderFlags(), 0);
    EXPECT_FALSE(ds.FieldByName(QStringLiteral("OBS")).Required());
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("NOME")).Required());
}

class DetailWindow : public TCF_DetailGrid7 {
public:
    // Replaces the base handler without calling it, so the test sees just the calls and their
    // senders.
    void FormShow(QObject* Sender) override { senders.append(Sender); }
    QList<QObject*> senders;
};

TEST(TCF_DetailGrid7, ButtonsMenusAndNewRunsTheShowHandler)
{
    testsupport::ScriptedDialogsGuard dialogs;
    DetailWindow w;
    expectButtons({{w.B_Novo, "&Novo", "Gravar e inserir um registro"},
                   {w.B_Grava, "&Grava", "Gravar e fechar a tela"},
                   {w.B_Sair, "&Sair", "Fechar a janela"}});
    expectMenu({{w.Novo1, "&Novo", QKeySequence(Qt::Key_Insert)},
                {w.Grava1, "&Grava", QKeySequence(Qt::CTRL | Qt::Key_S)},
                {w.Sair1, "&Sair", QKeySequence(Qt::CTRL | Qt::Key_F4)},
                {w.Adiciona1, "&Adiciona", QKeySequence(Qt::CTRL | Qt::Key_Insert)},
                {w.Modifica1, "&Modifica", QKeySequence(Qt::CTRL | Qt::Key_Return)},
                {w.Exclui1, "&Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete)}});
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    w.show();
    // Showing the window passes the window itself as sender. This is an ASSERT because the next
    // check builds on this one entry.
    ASSERT_EQ(w.senders, (QList<QObject*>{&w}));
    // The menu item is triggered, yet the recorded sender must be B_Novo: a handler can tell a new
    // record from a first show by comparing Sender with the button.
    w.Novo1->trigger();
    EXPECT_EQ(w.senders, (QList<QObject*>{&w, w.B_Novo}));
    saveScreenshot(w, QStringLiteral("TCF_DetailGrid7"));
    w.B_Sair->click();
    EXPECT_FALSE(w.isVisible());
}

// The darkest ink of a glyph as a usable button shows it (0 black, 255 white).
int tintaMaisEscura(const QIcon& icone, const QSize& tamanho)
{
    // Converting to ARGB32 gives pixels with plain, non-premultiplied colour, whatever format the
    // pixmap had.
    const QImage img = icone.pixmap(tamanho, QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
    // Starts at white, so an icon without any nearly opaque pixel returns 255 and fails the limit
    // instead of passing unseen.
    int escura = 255;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Faint, antialiased edge pixels are skipped, since their colour says little about the
            // ink that the eye sees.
            if (c.alpha() > 200)
                escura = qMin(escura, c.lightness());
        }
    return escura;
}

int tintaMaisEscura(const QToolButton& b)
{
    return tintaMaisEscura(b.icon(), b.iconSize());
}

// Every glyph of the tool bars, "Novo" included, is drawn with ink darker
// than mid-grey while its button works: a usable button never looks like a
// disabled one.
TEST(ToolBarGlyphs, EveryUsableButtonIsDrawnWithDarkInk)
{
    testsupport::ScriptedDialogsGuard dialogs;
    DetailWindow detalhe;
    TCF_EntryGrid7 lista;
    for (QToolButton* b : {lista.B_Novo, lista.B_Altera, lista.B_Exclui, lista.B_Localiza, lista.B_Print, lista.B_Sair,
                           detalhe.B_Novo, detalhe.B_Grava, detalhe.B_Sair}) {
        SCOPED_TRACE(b->objectName().toStdString() + " " + b->text().toStdString());
        ASSERT_FALSE(b->icon().isNull());
        // Lightness runs from 0 to 255 with mid-grey near 128, so a limit of 96 leaves a clear
        // margin below it.
        EXPECT_LE(tintaMaisEscura(*b), 96);
        // Its disabled look still differs from the usable one.
        EXPECT_NE(b->icon().pixmap(b->iconSize(), QIcon::Disabled).toImage(),
                  b->icon().pixmap(b->iconSize(), QIcon::Normal).toImage());
    }
}

TEST(TCF_Dialog_Form7, OkAndCancelEndTheDialog)
{
    testsupport::ScriptedDialogsGuard dialogs;
    TCF_Dialog_Form7 w;
    expectButtons({{w.B_OK, "&OK", "Confirma a operação"}, {w.B_Cancela, "&Cancela", "Cancelar a operação"}});
    struct Case {
        QToolButton* button;
        int result;
    };
    for (const Case& c : {Case{w.B_OK, kel::ui::mrOK}, Case{w.B_Cancela, kel::ui::mrCancel}}) {
        // The answer is scripted before execModal() is called, because that call is where it is
        // used. The lambda may capture c by reference since the dialog ends within the same loop
        // pass. The same window serves both cases, so the second also shows that it can be run
        // again.
        dialogs->answerModal([&](QDialog& d) {
            saveScreenshot(d, QStringLiteral("TCF_Dialog_Form7"));
            c.button->click();
            EXPECT_FALSE(d.isVisible());
            return d.result();
        });
        EXPECT_EQ(kel::ui::dialogs().execModal(w), c.result);
    }
}

TEST(TCF_Single_Form7, CaptionMenuAndExit)
{
    testsupport::ScriptedDialogsGuard dialogs;
    TCF_Single_Form7 w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("<coloque um título aqui>"));
    expectButtons({{w.B_Sair, "&Sair", "Fechar a janela"}});
    expectMenu({{w.Localizar, "Localizar", QKeySequence(Qt::Key_F9)},
                {w.LimparFiltro, "Limpar Filtro", QKeySequence(Qt::Key_F10)},
                {w.Sair1, "&Sair", QKeySequence(Qt::CTRL | Qt::Key_F4)}});
    ASSERT_TRUE(activate(w));
    // Without a filter panel neither filter item shows.
    EXPECT_FALSE(w.Localizar->isVisible());
    EXPECT_FALSE(w.LimparFiltro->isVisible());
    saveScreenshot(w, QStringLiteral("TCF_Single_Form7"));
    // The keys go to the window rather than to a control, so it is the menu shortcut that has to
    // close it.
    QTest::keySequence(&w, QKeySequence(Qt::CTRL | Qt::Key_F4));
    EXPECT_FALSE(w.isVisible());
}

TEST(TFilter, EnterMovesOnExceptInAMemoAndButtonsClose)
{
    testsupport::ScriptedDialogsGuard dialogs;
    TFilter w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Filter"));
    EXPECT_EQ(w.B_OK->text(), QStringLiteral("&OK"));
    EXPECT_EQ(w.B_Cancela->text(), QStringLiteral("&Cancela"));
    auto* edit = new QLineEdit(w.clientArea());
    auto* memo = new QPlainTextEdit(w.clientArea());
    auto* last = new QLineEdit(w.clientArea());
    w.clientLayout()->addWidget(edit);
    w.clientLayout()->addWidget(memo);
    w.clientLayout()->addWidget(last);
    ASSERT_TRUE(activate(w));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), memo);
    // A memo needs Enter for its own line breaks: typing a, Enter, b must give "a\nb" with the
    // focus still in the memo.
    QTest::keyClicks(memo, QStringLiteral("a"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("b"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("a\nb"));
    EXPECT_EQ(QApplication::focusWidget(), memo);
    saveScreenshot(w, QStringLiteral("TFilter"));
    for (QToolButton* b : {w.B_OK, w.B_Cancela}) {
        // The previous button closed the window, so it is shown again before the next one is
        // tried.
        w.show();
        b->click();
        EXPECT_FALSE(w.isVisible());
    }
}

} // namespace

namespace filtertest {

// A filter panel as the windows find it: its class name and its two buttons.
class TztFiltro : public QFrame {
    Q_OBJECT
public:
    explicit TztFiltro(QWidget* parent) : QFrame(parent)
    {
        Button = new QToolButton(this);
        // Object names are set because a C++ member name cannot be looked up at run time, while
        // findChild() can find a child by its object name.
        Button->setObjectName(QStringLiteral("Button"));
        BtnClear = new QToolButton(this);
        BtnClear->setObjectName(QStringLiteral("BtnClear"));
        connect(Button, &QToolButton::clicked, this, [this] { ++searches; });
        connect(BtnClear, &QToolButton::clicked, this, [this] { ++clears; });
    }
    QToolButton* Button;
    QToolButton* BtnClear;
    int searches = 0;
    int clears = 0;
};

// Runs the same check for both window types that carry the filter items, so their behaviour cannot
// drift apart unnoticed.
template <class W>
void filterMenuFollowsThePanel()
{
    testsupport::ScriptedDialogsGuard dialogs;
    auto c = windowtest::demoDatabase();
    W w(nullptr, c.get());
    // With if constexpr the statement is dropped for other window types, so W needs Main_QRY only
    // when it is TCF_EntryGrid7. The list window gets a query here, before it is shown.
    if constexpr (std::is_same_v<W, TCF_EntryGrid7>)
        w.Main_QRY->setSQL(QStringLiteral("SELECT CHAVE FROM TORVA.CLAUSULA_IN"));
    // The panel is added after the window's constructor has run, so the window has to find it
    // later than that, at the latest when it is activated.
    auto* panel = new TztFiltro(w.clientArea());
    w.clientLayout()->addWidget(panel);
    ASSERT_TRUE(activate(w));
    EXPECT_TRUE(w.Localizar->isVisible());
    EXPECT_TRUE(w.LimparFiltro->isVisible());
    // F9 is pressed once and F10 twice, so the counts 1 and 2 would also reveal swapped shortcuts.
    QTest::keyClick(&w, Qt::Key_F9);
    QTest::keyClick(&w, Qt::Key_F10);
    QTest::keyClick(&w, Qt::Key_F10);
    EXPECT_EQ(panel->searches, 1);
    EXPECT_EQ(panel->clears, 2);
}

TEST(LocalizaFiltro, ListWindowBindsItsFilterPanel)
{
    filterMenuFollowsThePanel<TCF_EntryGrid7>();
}

TEST(LocalizaFiltro, SingleWindowBindsItsFilterPanel)
{
    filterMenuFollowsThePanel<TCF_Single_Form7>();
}

} // namespace filtertest

#include "BaseWindows_test.moc"
