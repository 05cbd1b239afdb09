/*
 * Tests a lookup button that turns a client code into a description, with the code either picked
 * in a search dialog or typed into an edit. On both paths OnParam supplies the parameters of the
 * options' SQL, and the result goes to the edit and label set as return and description. A typed
 * code is validated once the focus has left the edit and events are processed, so the window must
 * be active. Dialog answers are queued before the action that needs them, except in one test that
 * runs a real modal loop.
 */
#include "SearchFixture.h"
#include "support/LacosModais.h"
#include "platform/data/DataSource.h"
#include "ui/controls/TztDBEdit.h"
#include "ui/controls/TztPesquisa.h"
#include "ui/search/TF_PesquisaGlobal_zt.h"
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace searchtest;

namespace {

const char* const kPorUf =
    "SELECT CODIGO_CLIENTE \"Código\", RAZAO_SOCIAL \"Razão Social\"\nFROM TORVA_FIN.CLIENTE\nWHERE UF = :UF";

// A form's dataset with one record of a client code, for the edits a pick
// writes into.
void oneCodeRecord(kel::data::ClientDataSet& cds)
{
    kel::db::FieldDef def;
    def.name = QStringLiteral("CODIGO_CLIENTE");
    def.type = kel::db::FieldType::Int32;
    cds.setFields({def});
    cds.CreateDataSet();
    // The starting code 5 differs from the 200 the picks write, so an unchanged record cannot pass
    // for a written one.
    cds.appendRow({5});
}

} // namespace

// A window with the code edit, another edit, the description label and the
// button, over the clients of one state (OnParam gives the state).
class Lookup : public SearchTest {
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        window = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(window.get());
        edit = new QLineEdit(window.get());
        button = new TztPesquisa(window.get());
        label = new QLabel(window.get());
        other = new QLineEdit(window.get());
        row->addWidget(edit);
        row->addWidget(button);
        row->addWidget(label, 1);
        row->addWidget(other);
        TKelmoranPesquisa& o = *button->KelmoranOptions;
        o.Connection = db.get();
        o.setSQL(QString::fromUtf8(kPorUf));
        // Result columns count from one: 1 is the code that goes to the edit, 2 the company name
        // that goes to the label.
        o.Result = 1;
        o.ResultDesc = 2;
        o.MsgNotFound = QStringLiteral("Cliente não encontrado");
        o.setReturn(edit);
        o.setDescription(label);
        button->OnParam = [this](TztPesquisa* b) {
            ++paramCalls;
            b->KelmoranOptions->ParamByName(QStringLiteral("UF")).setAsString(uf);
        };
        window->resize(640, 40);
        window->show();
        QApplication::setActiveWindow(window.get());
        // Focus events reach the edits only in an active window, and leaving the edit is what
        // starts a validation. If the window stays inactive, this failure in SetUp keeps the test
        // body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        edit->setFocus();
    }

    // The operator types a code and tabs to the next control.
    // The operator takes the dialog's last row.
    void pickLastRow()
    {
        // This only queues the answer, so it must come before the click that opens the dialog. It
        // moves the dialog's own dataset and accepts without pressing B_OK. With the state RJ the
        // last row is client 200.
        dialogs->answerModal([](QDialog& d) {
            static_cast<TF_PesquisaGlobal_zt&>(d).cdsPesquisa.Last();
            return int(QDialog::Accepted);
        });
    }

    void typeAndLeave(const QString& code)
    {
        edit->setFocus();
        edit->setText(code);
        other->setFocus(Qt::TabFocusReason);
        // The validation waits in the event queue after the focus change; without this call the
        // expectations would see the label as it was before.
        QCoreApplication::processEvents();
    }

    // Owns the widgets below through their Qt parent. As a member of the derived fixture it is
    // destroyed before the connection and the scripted dialogs of the base.
    std::unique_ptr<QWidget> window;
    QLineEdit* edit = nullptr;
    QLineEdit* other = nullptr;
    QLabel* label = nullptr;
    TztPesquisa* button = nullptr;
    // Read at each OnParam call. RJ holds clients 101 and 200.
    QString uf = QStringLiteral("RJ");
    int paramCalls = 0;
};

TEST(TKelmoranPesquisaParams, OneParameterPerNameBoundWhereverItIsWritten)
{
    TztPesquisa button;
    TKelmoranPesquisa& o = *button.KelmoranOptions;
    o.setSQL(QStringList{QStringLiteral("SELECT * FROM T WHERE A = ':NAO' AND B = :Nome AND E = :SEM"),
                         QStringLiteral("AND (C > :MINIMO OR D = :minimo OR F = :MINIMO)")});
    // The quoted ':NAO' is text and not a parameter, and the three spellings of MINIMO count as
    // one, which keeps the spelling met first.
    ASSERT_EQ(o.ParamCount(), 3);
    EXPECT_EQ(o.Params(0).Name(), QStringLiteral("Nome"));
    EXPECT_EQ(o.Params(1).Name(), QStringLiteral("SEM"));
    EXPECT_EQ(o.Params(2).Name(), QStringLiteral("MINIMO"));

    o.ParamByName(QStringLiteral("NOME")).setAsString(QStringLiteral("D'Ávila"));
    o.ParamByName(QStringLiteral("minimo")).setAsFloat(12.75);
    // Every MINIMO takes the one value; SEM has none and stays as written.
    const TKelmoranPesquisa::Consulta c = o.PreparaConsulta(o.SQL().join(QStringLiteral("\r\n")));
    // The number in ZTP_n is the parameter's position counted from one: Nome is 1, SEM 2, MINIMO
    // 3. SEM has no value, so it keeps its own name and ZTP_2 does not appear.
    EXPECT_EQ(c.sql, QStringLiteral("SELECT * FROM T WHERE A = ':NAO' AND B = :ZTP_1 AND E = :SEM\r\n"
                                    "AND (C > :ZTP_3 OR D = :ZTP_3 OR F = :ZTP_3)"));
    // One entry per name with a value, though four places in the text are bound: one for Nome and
    // three for MINIMO.
    ASSERT_EQ(c.parametros.size(), 2);
    EXPECT_EQ(c.parametros[0].first, QStringLiteral("ZTP_1"));
    EXPECT_EQ(c.parametros[0].second.toString(), QStringLiteral("D'Ávila"));
    EXPECT_EQ(c.parametros[1].first, QStringLiteral("ZTP_3"));
    EXPECT_DOUBLE_EQ(c.parametros[1].second.toDouble(), 12.75);
}

TEST_F(Lookup, PickFromTheDialogWritesCodeAndDescription)
{
    dialogs->answerModal([&](QDialog& d) {
        auto& f = static_cast<TF_PesquisaGlobal_zt&>(d);
        EXPECT_EQ(f.width(), 468);
        EXPECT_EQ(f.ComboBox2->currentText(), QStringLiteral("Contendo"));
        f.ComboBox1->setCurrentIndex(1);
        f.Word_Search->setText(QStringLiteral("maria"));
        // Typing alone narrows the two clients of RJ to 101, and the lower case still matches
        // "Maria".
        EXPECT_EQ(f.cdsPesquisa.RecordCount(), 1);
        f.B_OK->click();
        return f.result();
    });
    button->click();
    EXPECT_EQ(paramCalls, 1);
    EXPECT_EQ(edit->text(), QStringLiteral("101"));
    EXPECT_EQ(label->text(), QStringLiteral("Maria da Conceição Araújo"));
    EXPECT_TRUE(button->KelmoranOptions->PesquisaBanco);
    EXPECT_EQ(button->KelmoranOptions->Codigo.toInt(), 101);
    // The click was on the button, yet the focus ends on the edit that received the code.
    EXPECT_EQ(QApplication::focusWidget(), edit);
    // The dialog object outlives the pick and can still be asked, but its rows are released.
    EXPECT_FALSE(button->Dialogo()->cdsPesquisa.Active());
}

TEST_F(Lookup, PickFromADatabaseSearchReadsTheDescriptionAgain)
{
    button->KelmoranOptions->PacketRecords = 20;
    dialogs->answerModal([&](QDialog& d) {
        auto& f = static_cast<TF_PesquisaGlobal_zt&>(d);
        f.ComboBox1->setCurrentIndex(1);
        f.Word_Search->setText(QStringLiteral("brien"));
        // With PacketRecords set, the search is run by this button before the pick, where the test
        // above relied on typing alone.
        f.B_Localiza->click();
        f.B_OK->click();
        return f.result();
    });
    button->click();
    EXPECT_EQ(edit->text(), QStringLiteral("200"));
    EXPECT_EQ(label->text(), QStringLiteral("O'Brien Tecidos Ltda"));
}

TEST_F(Lookup, PickIntoADataAwareEditWritesTheField)
{
    kel::data::ClientDataSet cds;
    oneCodeRecord(cds);
    kel::data::DataSource source(&cds);
    // A plain QLineEdit has no dataset link of its own, so the source and the field name travel as
    // dynamic properties.
    edit->setProperty("DataSource", QVariant::fromValue<QObject*>(&source));
    edit->setProperty("DataField", QStringLiteral("CODIGO_CLIENTE"));
    pickLastRow();
    button->click();
    // The pick leaves the record in edit state: the value is in the field, and posting it remains
    // a separate step.
    EXPECT_EQ(cds.State(), kel::data::DataSetState::Edit);
    EXPECT_EQ(cds.FieldByName(QStringLiteral("CODIGO_CLIENTE")).AsInteger(), 200);
    EXPECT_EQ(label->text(), QStringLiteral("O'Brien Tecidos Ltda"));
}

TEST_F(Lookup, PickIntoTheValidatingEditWritesItsField)
{
    kel::data::ClientDataSet cds;
    oneCodeRecord(cds);
    kel::data::DataSource source(&cds);
    auto* dbEdit = new TztDBEdit(window.get());
    dbEdit->setDataSource(&source);
    dbEdit->setDataField(QStringLiteral("CODIGO_CLIENTE"));
    // Replaces the plain edit set in SetUp as the target of the pick.
    button->KelmoranOptions->setReturn(dbEdit);
    pickLastRow();
    button->click();
    EXPECT_EQ(cds.FieldByName(QStringLiteral("CODIGO_CLIENTE")).AsInteger(), 200);
}

TEST_F(Lookup, TypedCodeFoundShowsItsDescription)
{
    typeAndLeave(QStringLiteral("200"));
    EXPECT_EQ(label->text(), QStringLiteral("O'Brien Tecidos Ltda"));
    saveScreenshot(*window, QStringLiteral("TztPesquisa"));
    EXPECT_EQ(paramCalls, 1);
    // A code that is found does not hold the operator back: the focus stays on the next control.
    EXPECT_EQ(QApplication::focusWidget(), other);
}

TEST_F(Lookup, ProgramTextEndingInACommentStillFindsTheCode)
{
    // Anything added on the same line after the "--" would become part of the comment, so a
    // condition on the typed code placed there would be lost.
    button->KelmoranOptions->setSQL(QString::fromUtf8(kPorUf) + QStringLiteral(" -- clientes do estado"));
    typeAndLeave(QStringLiteral("200"));
    EXPECT_EQ(label->text(), QStringLiteral("O'Brien Tecidos Ltda"));
    EXPECT_EQ(QApplication::focusWidget(), other);
}

TEST_F(Lookup, LeavingTheEditTakesTheParametersOfThatMoment)
{
    // The window gives its parameters only while it is ready (a window that
    // hides or locks the lookup gives none); it moves on right after the
    // operator leaves the edit, before the validation has run.
    bool pronta = true;
    button->OnParam = [&](TztPesquisa* b) {
        ++paramCalls;
        if (pronta)
            b->KelmoranOptions->ParamByName(QStringLiteral("UF")).setAsString(uf);
    };
    edit->setFocus();
    edit->setText(QStringLiteral("200"));
    other->setFocus(Qt::TabFocusReason);
    // setFocus has already delivered the focus-out event, while the validation still waits for
    // processEvents. Parameters asked for only then would find pronta false and leave UF without a
    // value.
    pronta = false;
    QCoreApplication::processEvents();
    EXPECT_EQ(label->text(), QStringLiteral("O'Brien Tecidos Ltda"));
    EXPECT_EQ(paramCalls, 1);
    EXPECT_EQ(QApplication::focusWidget(), other);
}

TEST_F(Lookup, TypedCodeNotFoundSaysSoAndKeepsTheFocus)
{
    // 102 exists, but not among the clients of the state asked for; "abc" is
    // no number at all.
    for (const QString code : {QStringLiteral("102"), QStringLiteral("abc")}) {
        label->clear();
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Cliente não encontrado"));
        typeAndLeave(code);
        EXPECT_EQ(label->text(), QStringLiteral("Cliente não encontrado"));
        // The focus returns to the edit with the typed text kept, so the operator can correct it.
        EXPECT_EQ(QApplication::focusWidget(), edit);
        EXPECT_EQ(edit->text(), code);
        ASSERT_FALSE(dialogs->shown.isEmpty());
        // The list grows with each pass, one message and then two, so the newest entry is the one
        // to check.
        EXPECT_EQ(dialogs->shown.last().icon, kel::ui::MsgIcon::Error);
    }
}

TEST_F(Lookup, LeavingAnEmptyEditValidatesNothing)
{
    label->setText(QStringLiteral("antes"));
    typeAndLeave(QString());
    EXPECT_EQ(label->text(), QStringLiteral("antes"));
    // An empty code stops before the parameters are asked for, and the old description is not
    // wiped.
    EXPECT_EQ(paramCalls, 0);
    EXPECT_TRUE(dialogs->shown.isEmpty());
}

TEST_F(Lookup, TypedCodeIsBoundWithTheTypeOfASmallIntegerColumn)
{
    // The new query has no :UF, so the callback that sets it is taken away. Result columns 1 and 2
    // stay as SetUp chose them.
    button->OnParam = nullptr;
    button->KelmoranOptions->setSQL(QStringLiteral("SELECT ID_CONFIG \"Id\", CALCULO_MULTA \"Cálculo\" FROM TORVA.CONFIG_TORVA"));
    typeAndLeave(QStringLiteral("1"));
    EXPECT_EQ(label->text(), QStringLiteral("METODO_A"));
}

TEST_F(Lookup, F3InTheEditOpensTheDialog)
{
    dialogs->answerModal([](QDialog&) { return int(QDialog::Rejected); });
    edit->setText(QStringLiteral("7"));
    QTest::keyClick(edit, Qt::Key_F3);
    // Exactly one dialog: 7 is no client of the state, so a validation started by the dialog
    // taking the focus would have added a "not found" message.
    ASSERT_EQ(dialogs->shown.size(), 1);
    EXPECT_EQ(dialogs->shown[0].text, QStringLiteral("TF_PesquisaGlobal_zt"));
    // Cancelled: nothing written.
    EXPECT_EQ(edit->text(), QStringLiteral("7"));
    EXPECT_TRUE(label->text().isEmpty());
}

// Options beside the lookup, of no group of their own (each excludes the
// others under its parent): after the search has been open and left, choosing
// one still unchoses the other, in both directions.
TEST_F(Lookup, OptionsBesideTheLookupStayExclusiveAfterItsSearch)
{
    auto* a = new QRadioButton(QStringLiteral("A"), window.get());
    auto* b = new QRadioButton(QStringLiteral("B"), window.get());
    window->layout()->addWidget(a);
    window->layout()->addWidget(b);
    a->setChecked(true);
    QCoreApplication::processEvents();

    // The search in its own modal loop, left by Esc as the window system
    // delivers it (to the focused control of the active window) once the
    // search waits on the operator.
    const auto lacos = testsupport::LacosModais::instala();
    QStringList abertas;
    QTimer esc;
    QObject::connect(&esc, &QTimer::timeout, [&abertas, &lacos] {
        if (QWidget* m = lacos->emRepouso()) {
            abertas << QString::fromLatin1(m->metaObject()->className());
            QTest::keyClick(m->windowHandle(), Qt::Key_Escape);
        }
    });
    // The click below does not return until the search is left, so the timer must already be
    // running. Every 5 ms it looks for a modal window at rest and sends Esc from inside that loop.
    esc.start(5);
    QTest::mouseClick(button, Qt::LeftButton);
    esc.stop();
    // A single entry means one Esc was enough and no other modal window came up.
    ASSERT_EQ(abertas, QStringList{QStringLiteral("TF_PesquisaGlobal_zt")});

    // A starts checked, so the steps choose B, then A, then B again, each starting from the state
    // the one before it left.
    const struct {
        QRadioButton* escolhe;
        QRadioButton* deixa;
    } passos[] = {{b, a}, {a, b}, {b, a}};
    for (const auto& p : passos) {
        // The layout may stretch a button well past its short text, and its centre may then take
        // no clicks; a point near the left edge hits the mark.
        QTest::mouseClick(p.escolhe, Qt::LeftButton, {}, QPoint(8, p.escolhe->height() / 2));
        EXPECT_TRUE(p.escolhe->isChecked()) << p.escolhe->text().toStdString();
        EXPECT_FALSE(p.deixa->isChecked()) << p.deixa->text().toStdString();
    }
}

TEST_F(Lookup, FailingLookupQueryShowsTheDatabaseError)
{
    button->OnParam = nullptr;
    button->KelmoranOptions->setSQL(QStringLiteral("SELECT CODIGO \"Código\" FROM TORVA_FIN.TABELA_INEXISTENTE"));
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("TABELA_INEXISTENTE"));
    button->click();
    // The dialog and the typed code each run the query on their own, so each raises its own
    // message and needs its own answer.
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("TABELA_INEXISTENTE"));
    typeAndLeave(QStringLiteral("10"));
    EXPECT_EQ(edit->text(), QStringLiteral("10"));
    // A database error is not treated as "not found": the label stays empty and the typed code is
    // kept.
    EXPECT_TRUE(label->text().isEmpty());
    ASSERT_EQ(dialogs->shown.size(), 2);
    EXPECT_EQ(dialogs->shown[0].icon, kel::ui::MsgIcon::Error);
}

TEST_F(Lookup, ParameterWithoutValueIsAClearError)
{
    // Without the callback UF never gets a value, and the message has to name the parameter as
    // well as say that it has none.
    button->OnParam = nullptr;
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("UF"));
    typeAndLeave(QStringLiteral("100"));
    ASSERT_EQ(dialogs->shown.size(), 1);
    EXPECT_TRUE(dialogs->shown[0].text.contains(QStringLiteral("sem valor"))) << dialogs->shown[0].text.toStdString();
}

TEST_F(Lookup, ActiveRunsTheQueryOnceAndFallsBack)
{
    // Called by hand so that UF has its value before the query is run through the options.
    button->OnParam(button);
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("SQL Executado com Sucesso !"));
    button->KelmoranOptions->setActive(true);
    // Setting it true works as a trigger and not as a lasting state: it reads false again once the
    // query has run.
    EXPECT_FALSE(button->KelmoranOptions->Active());
}
