/*
 * Checks the data-aware edit TztDBEdit and the two taxpayer number checks of TKelmoranDBEdit. The
 * number checks are static calls run over tables of texts. The bound tests link an edit through a
 * DataSource to a ClientDataSet held in memory and follow a text in both directions: from the
 * current record into the edit, and from the edit into the field on leaving or posting. On top of
 * that path lies the check on exit, which warns and takes the focus back but still stores the
 * text. The number filter works on single keys and needs no dataset.
 */
#include "EditsWindow.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "support/TestSupport.h"
#include "ui/controls/TztDBEdit.h"
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using kel::data::ClientDataSet;
using kel::data::DataSetState;
using kel::data::DataSource;

namespace {

struct NumberCase {
    const char* text;
    bool valid;
};

std::ostream& operator<<(std::ostream& os, const NumberCase& c) { return os << '"' << c.text << '"'; }

class CnpjCheck : public ::testing::TestWithParam<NumberCase> {};

// By the public CNPJ rule the twelve digits 112223330001 are weighted 5,4,3,2,9,8,7,6,5,4,3,2 and
// sum to 102; 1020 modulo 11 is 8, the first check digit. With that 8 included and the weights
// starting at 6, the sum is 120, and 1200 modulo 11 is 1. So "-81" is valid, "-82" fails on the
// second digit and "-91" on the first.
TEST_P(CnpjCheck, FollowsTheCheckDigits)
{
    EXPECT_EQ(TKelmoranDBEdit::ValidaCNPJ(QString::fromUtf8(GetParam().text)), GetParam().valid);
}

// A text of nothing but mask characters and blanks counts as no number and passes, so an empty
// field can be left. A character outside the mask, such as a letter or a comma, makes the number
// invalid instead of being skipped.
INSTANTIATE_TEST_SUITE_P(
    Table, CnpjCheck,
    ::testing::Values(NumberCase{"11.222.333/0001-81", true}, NumberCase{"11222333000181", true},
                      NumberCase{"11 222 333 0001 81", true},
                      NumberCase{"72.981.506/1622-02", true},    // first remainder 10 gives the digit 0
                      NumberCase{"89.880.423/5685-10", true},    // second remainder 10 gives the digit 0
                      NumberCase{"11.222.333/0001-82", false}, NumberCase{"11.222.333/0001-91", false},
                      NumberCase{"", true}, NumberCase{"  ../-  ", true},
                      NumberCase{"11.222.333/0001-8A", false}, NumberCase{"11,222,333/0001-81", false},
                      NumberCase{"11.222.333/0001-8", false},    // 13 digits
                      NumberCase{"112223330001810", false},      // 15 digits
                      NumberCase{"111.444.777-35", false}));     // a CPF is not a CNPJ

class CpfCheck : public ::testing::TestWithParam<NumberCase> {};

// The nine digits 111444777 weighted 10 down to 2 sum to 162, and 1620 modulo 11 is 3. With the 3
// added and weights 11 down to 2 the sum is 204, and 2040 modulo 11 is 5, hence "-35". For
// 262024529 the first sum is 166, and 1660 modulo 11 is 10, which is written as 0.
TEST_P(CpfCheck, FollowsTheCheckDigits)
{
    EXPECT_EQ(TKelmoranDBEdit::ValidaCPF(QString::fromUtf8(GetParam().text)), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CpfCheck,
    ::testing::Values(NumberCase{"111.444.777-35", true}, NumberCase{"11144477735", true},
                      NumberCase{" 111 444 777 35 ", true},
                      NumberCase{"262.024.529-00", true},        // remainder 10 gives the digit 0
                      NumberCase{"111.444.777-36", false}, NumberCase{"111.444.777-45", false},
                      NumberCase{"111.444.777/35", false},       // "/" belongs to the CNPJ mask only
                      NumberCase{"", true}, NumberCase{" .-. ", true},
                      NumberCase{"111.444.777-3x", false},
                      NumberCase{"111.444.777-3", false},         // 10 digits
                      NumberCase{"111.444.777-355", false},       // 12 digits
                      NumberCase{"11.222.333/0001-81", false}));

// A record with a taxpayer number, shown through a data source.
struct BoundEdit : ::testing::Test {
    testsupport::ScriptedDialogsGuard dialogs;
    ClientDataSet cds;
    // Holds the address of cds, so it must stay declared after it: members are destroyed in
    // reverse order and the source has to go first.
    DataSource source{&cds};
    TztDBEdit* edit = new TztDBEdit;
    editstest::EditsWindow w;

    void SetUp() override
    {
        kel::db::FieldDef id;
        id.name = QStringLiteral("ID");
        id.type = kel::db::FieldType::Int32;
        kel::db::FieldDef doc;
        doc.name = QStringLiteral("CNPJ_CPF");
        doc.type = kel::db::FieldType::String;
        // Room for a masked CNPJ: 14 digits and 4 mask characters. A masked CPF takes 14
        // characters in all.
        doc.size = 18;
        cds.setFields({id, doc});
        cds.CreateDataSet();
        cds.appendRow({1, QStringLiteral("11.222.333/0001-81")});
        cds.appendRow({2, QStringLiteral("111.444.777-35")});
        // The tests count on starting at the CNPJ record, with the CPF record one Next() away.
        cds.First();
        edit->setObjectName(QStringLiteral("edCnpjCpf"));
        edit->setDataSource(&source);
        edit->setDataField(QStringLiteral("CNPJ_CPF"));
        ASSERT_TRUE(w.show(edit));
    }

    // The operator replaces the edit's text and leaves it.
    void typeAndLeave(const QString& text)
    {
        edit->setFocus();
        editstest::settle();
        edit->selectAll();
        // Deletes the selected old text. Typing alone would replace it too, but the cases with an
        // empty text send no keys at all, and there this key is what empties the edit.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        w.next->setFocus();
        editstest::settle();
    }
    // Reads the dataset and not the edit, so it tells whether the text has really been handed
    // over.
    QString fieldText() { return cds.FieldByName(QStringLiteral("CNPJ_CPF")).AsString(); }
};

TEST_F(BoundEdit, ShowsTheFieldOfTheCurrentRecord)
{
    EXPECT_EQ(edit->text(), QStringLiteral("11.222.333/0001-81"));
    cds.Next();
    EXPECT_EQ(edit->text(), QStringLiteral("111.444.777-35"));
}

// Leaving hands the text to the field and stops there: the dataset stays in Edit until somebody
// posts or cancels.
TEST_F(BoundEdit, LeavingWritesTheTextToTheFieldInEditMode)
{
    typeAndLeave(QStringLiteral("Outro texto"));
    EXPECT_EQ(cds.State(), DataSetState::Edit);
    EXPECT_EQ(fieldText(), QStringLiteral("Outro texto"));
    EXPECT_EQ(QApplication::focusWidget(), w.next);
}

TEST_F(BoundEdit, CancellingTheRecordDropsWhatWasTyped)
{
    edit->setFocus();
    editstest::settle();
    QTest::keyClicks(edit, QStringLiteral("999"));
    // The first key already puts the dataset into Edit, before anything is written to the field.
    // Without that state Cancel() would have nothing to undo and the rest of the test would prove
    // nothing.
    ASSERT_EQ(cds.State(), DataSetState::Edit);
    cds.Cancel();
    EXPECT_EQ(edit->text(), QStringLiteral("11.222.333/0001-81"));
    w.next->setFocus();
    editstest::settle();
    // If the edit still took its text for changed, leaving would write it and put the dataset back
    // into Edit.
    EXPECT_EQ(cds.State(), DataSetState::Browse) << "nothing left to write on leaving";
}

TEST_F(BoundEdit, PostingWritesTheTextStillInTheEdit)
{
    edit->setFocus();
    editstest::settle();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("262.024.529-00"));
    // The edit keeps the focus, so the write on leaving has not happened. The post itself has to
    // fetch the pending text from the edit, or the old number would be stored.
    cds.Post();
    EXPECT_EQ(fieldText(), QStringLiteral("262.024.529-00"));
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

struct ExitCase {
    TTipo type;
    const char* typed;
    const char* warning;   // "" when none
};

std::ostream& operator<<(std::ostream& os, const ExitCase& c) { return os << '"' << c.typed << '"'; }

class ExitCheck : public BoundEdit, public ::testing::WithParamInterface<ExitCase> {};

// The exit check does not hold back the data. A refused text reaches the field just like a good
// one; the difference is one warning with an OK button and the focus returning with the text
// selected.
TEST_P(ExitCheck, WarnsKeepsTheFocusAndStoresTheText)
{
    const ExitCase& c = GetParam();
    edit->KelmoranOptions.Types = c.type;
    edit->KelmoranOptions.Validate = true;
    const QString warning = QString::fromUtf8(c.warning);
    // The answer is queued before leaving, because the warning appears while the focus is moving
    // and there is no later moment to answer it.
    if (!warning.isEmpty())
        dialogs->answerMessage(kel::ui::mrOK, warning);

    typeAndLeave(QString::fromUtf8(c.typed));

    if (warning.isEmpty()) {
        EXPECT_TRUE(dialogs->shown.isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), w.next);
    } else {
        ASSERT_EQ(dialogs->shown.size(), 1);
        EXPECT_EQ(dialogs->shown[0].text, warning);
        EXPECT_EQ(dialogs->shown[0].icon, kel::ui::MsgIcon::Warning);
        EXPECT_EQ(dialogs->shown[0].buttons, kel::ui::MsgButtons::OK);
        EXPECT_EQ(QApplication::focusWidget(), edit) << "the focus comes back to the edit";
        EXPECT_EQ(edit->selectedText(), edit->text());
    }
    // A refused number is a warning only: the field holds what was typed.
    EXPECT_EQ(fieldText(), QString::fromUtf8(c.typed));
}

// The refused rows fail for different reasons: "-82" has a wrong check digit, "1122233300018" is
// one digit short, the "/" is no CPF mask character, and "-53" has the right check digits in the
// wrong order. The Normal row shows that free text passes although Validate is on.
INSTANTIATE_TEST_SUITE_P(
    Table, ExitCheck,
    ::testing::Values(ExitCase{TTipo::Cnpj, "11.222.333/0001-82", "O CNPJ Informado é Inválido !"},
                      ExitCase{TTipo::Cnpj, "11.222.333/0001-81", ""},
                      ExitCase{TTipo::Cnpj, "1122233300018", "O CNPJ Informado é Inválido !"},
                      ExitCase{TTipo::Cnpj, "", ""},
                      ExitCase{TTipo::Cpf, "111.444.777-35", ""},
                      ExitCase{TTipo::Cpf, "111.444.777/35", "O CPF Informado é Inválido !"},
                      ExitCase{TTipo::Cpf, "111.444.777-53", "O CPF Informado é Inválido !"},
                      ExitCase{TTipo::Normal, "qualquer coisa", ""}));

// Setting the type is not enough: Validate is off by default, so even "123" leaves without a
// warning.
TEST_F(BoundEdit, WithoutValidateNothingIsChecked)
{
    edit->KelmoranOptions.Types = TTipo::Cnpj;
    typeAndLeave(QStringLiteral("123"));
    EXPECT_TRUE(dialogs->shown.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), w.next);
}

TEST_F(BoundEdit, Screenshot)
{
    edit->KelmoranOptions.Types = TTipo::Cnpj;
    edit->KelmoranOptions.Validate = true;
    // Nothing is compared with an earlier picture; the test fails only when saveScreenshot returns
    // an empty result.
    EXPECT_FALSE(editstest::saveScreenshot(w.window, QStringLiteral("TztDBEdit")).isEmpty());
}

// The number filter: (keys typed into an empty edit, text).
struct NumberKeys {
    const char* keys;
    const char* text;
};

std::ostream& operator<<(std::ostream& os, const NumberKeys& c) { return os << '"' << c.keys << '"'; }

class NumberFilter : public ::testing::TestWithParam<NumberKeys> {};

// A point is turned into a comma, and a separator is dropped when the text already has one:
// "1,2.3" becomes "1,23". A separator may stand first, so "." alone gives ",". Signs are dropped,
// so this filter cannot type a negative number.
TEST_P(NumberFilter, KeepsDigitsAndOneSeparator)
{
    TztDBEdit edit;
    edit.KelmoranOptions.Number = true;
    QTest::keyClicks(&edit, QString::fromUtf8(GetParam().keys));
    EXPECT_EQ(edit.text(), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Table, NumberFilter,
                         ::testing::Values(NumberKeys{".", ","}, NumberKeys{",,", ","}, NumberKeys{"12.5", "12,5"},
                                           NumberKeys{"1,2.3", "1,23"}, NumberKeys{"a1b-2 3", "123"},
                                           NumberKeys{"/-+", ""}));

TEST(NumberFilterKeys, BackspaceWorksAndClipboardKeysAreDropped)
{
    TztDBEdit edit;
    edit.KelmoranOptions.Number = true;
    edit.setText(QStringLiteral("123"));
    edit.setCursorPosition(3);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("12"));
    // Puts known letters on the clipboard, so a paste that got through would show as "12abc".
    // Unlike in TNumEdit, the paste key is dropped here.
    QApplication::clipboard()->setText(QStringLiteral("abc"));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QStringLiteral("12"));

    TztDBEdit plain;   // without the option every key types
    QTest::keyClicks(&plain, QStringLiteral("a.b"));
    EXPECT_EQ(plain.text(), QStringLiteral("a.b"));
}

} // namespace
