/*
 * Tests the dialog that settles updates the server refuses, mostly over a small rights table held
 * in a demo database. A test makes one pending change in a client dataset, sets the server against
 * it, queues an answer for the modal dialog and calls ApplyUpdates. The refusal reaches the
 * dataset's reconcile handler, which opens the dialog; the queued answer checks the grid, picks an
 * action or closes it. The pending change count, the list and the server row then show what the
 * choice did. The answer must be queued before ApplyUpdates, since the dialog opens inside that
 * call.
 */
#include "WindowTest.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSetProvider.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "ui/base/TCF_EntryGrid7.h"
#include "ui/controls/TRadioGroup.h"
#include "ui/reconcile/TReconcileErrorForm.h"
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace windowtest;
using namespace kel::data;
using kel::db::Connection;

namespace {

// The rights table as an editable list: USUARIO is its key; every column is
// compared in the WHERE clause, so a row changed on the server meanwhile
// refuses the update.
struct RightsList {
    // These four are declared in order of use: the query takes the connection's pointer, the
    // provider the query's, and the dataset is given the provider. Destruction runs the other way,
    // so none outlives what it points to.
    std::unique_ptr<Connection> c = demoDatabase();
    kel::db::Query q{c.get()};
    DataSetProvider p{&q};
    ClientDataSet cds;

    RightsList()
    {
        // Starts from exactly two rows with every right at 0, so the values expected later do not
        // depend on what the demo database holds.
        c->ExecSQL(QStringLiteral("DELETE FROM TORVA.DIREITO_USUARIO"));
        for (const char* user : {"A", "B"})
            c->ExecSQL(QStringLiteral("INSERT INTO TORVA.DIREITO_USUARIO (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE) "
                                      "VALUES (:1, 0, 0, 0)"),
                       {QString::fromLatin1(user)});
        q.setSQL(QStringLiteral("SELECT USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE FROM TORVA.DIREITO_USUARIO "
                                "ORDER BY USUARIO"));
        p.updateMode = upWhereAll;
        cds.Name = QStringLiteral("cdsDireitos");
        cds.setProvider(&p);
        cds.Open();
        // The key also when null, so that an insert without it reaches the server.
        cds.FieldByName(QStringLiteral("USUARIO")).setProviderFlags(kel::db::pfInUpdate | kel::db::pfInWhere | kel::db::pfInKey);
        // Lets Post accept a row whose key is null; insertWithoutKey needs the refusal to come
        // from the server, not from the list.
        cds.FieldByName(QStringLiteral("USUARIO")).setRequired(false);
        // The dialog's answer goes back through the action reference, and that is what
        // ApplyUpdates acts on.
        cds.OnReconcileError = [](ClientDataSet& ds, const ReconcileError& e, UpdateKind kind, ReconcileAction& action) {
            action = ShowReconcileError(ds, kind, e);
        };
    }

    QVariant server(const char* user, const char* column)
    {
        // A column name cannot be a bound parameter, so it is put into the SQL text, while the
        // user's name is bound.
        return c->ExecSQLScalar(QStringLiteral("SELECT %1 FROM TORVA.DIREITO_USUARIO WHERE USUARIO = :1")
                                    .arg(QLatin1String(column)),
                                {QString::fromLatin1(user)});
    }

    // A changes NO_INSERT to 1 while the server changes it to 2.
    void conflictingModify()
    {
        // A failed ASSERT leaves only this method, not the test that called it, and it needs the
        // method to return void.
        ASSERT_TRUE(cds.Locate(QStringLiteral("USUARIO"), QStringLiteral("A")));
        cds.Edit();
        cds.FieldByName(QStringLiteral("NO_INSERT")).setAsInteger(1);
        cds.Post();
        // Goes straight to the connection, past the dataset, which still holds 0 as the original
        // value. The update then looks for NO_INSERT = 0, finds 2 and matches no row.
        c->ExecSQL(QStringLiteral("UPDATE TORVA.DIREITO_USUARIO SET NO_INSERT = 2 WHERE USUARIO = 'A'"));
    }
    // A is deleted while the server changes its NO_UPDATE.
    void conflictingDelete()
    {
        ASSERT_TRUE(cds.Locate(QStringLiteral("USUARIO"), QStringLiteral("A")));
        cds.Delete();
        // The pending delete looks for the original NO_UPDATE of 0, which is now 1, so NO_UPDATE
        // is the one conflicting field.
        c->ExecSQL(QStringLiteral("UPDATE TORVA.DIREITO_USUARIO SET NO_UPDATE = 1 WHERE USUARIO = 'A'"));
    }
    // B inserted again, with other rights.
    void conflictingInsert()
    {
        // The server's B has 0 in all three rights, so only NO_INSERT, 1 against 0, differs
        // between the new row and the stored one.
        cds.Append();
        cds.FieldByName(QStringLiteral("USUARIO")).setAsString(QStringLiteral("B"));
        cds.FieldByName(QStringLiteral("NO_INSERT")).setAsInteger(1);
        cds.FieldByName(QStringLiteral("NO_UPDATE")).setAsInteger(0);
        cds.FieldByName(QStringLiteral("NO_DELETE")).setAsInteger(0);
        cds.Post();
    }
    // A row without its key: refused, with no server row to compare.
    void insertWithoutKey(bool withValues)
    {
        // With withValues false no field is given a value at all, which leaves the changed-only
        // filter nothing to list.
        cds.Append();
        if (withValues)
            cds.FieldByName(QStringLiteral("NO_INSERT")).setAsInteger(1);
        cds.Post();
    }
    // ColumnsCase stores a pointer to a method without parameters, so the argument is fixed here.
    void insertWithoutKeyWithValue() { insertWithoutKey(true); }
};

QStringList headers(const TReconcileErrorForm& f)
{
    QStringList h;
    for (int c = 0; c < f.UpdateData->columnCount(); ++c)
        h << f.UpdateData->horizontalHeaderItem(c)->text();
    return h;
}

// A cell without an item counts as an empty text. The list keeps one entry per grid row, so an
// index found in it is also a row number.
QStringList column(const TReconcileErrorForm& f, int c)
{
    QStringList v;
    for (int r = 0; r < f.UpdateData->rowCount(); ++r)
        v << (f.UpdateData->item(r, c) ? f.UpdateData->item(r, c)->text() : QString());
    return v;
}

TReconcileErrorForm& form(QDialog& d)
{
    auto* f = qobject_cast<TReconcileErrorForm*>(&d);
    EXPECT_NE(f, nullptr);
    return *f;
}

// One kind of refused update and how the dialog must look when it opens on it.
struct ColumnsCase {
    const char* name;
    // Called on a fresh RightsList to set up the refusal, so the cases share no data.
    void (RightsList::*make)();
    QStringList headers;
    const char* updateType;
    // True when there is a server row to compare with; it decides both the state of the conflicts
    // filter and the number of actions offered.
    bool conflicts;
    bool changedEnabled;
    const char* message;     // part of the error's message; "" any
    QStringList rowsShown;   // field names in the first column as the dialog opens
};

// Found by googletest through the argument's namespace, so it must stay beside the type; failures
// then name the case instead of dumping its bytes.
void PrintTo(const ColumnsCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReconcileColumns : public ::testing::TestWithParam<ColumnsCase> {};

TEST_P(ReconcileColumns, PerUpdateKind)
{
    const ColumnsCase& k = GetParam();
    testsupport::ScriptedDialogsGuard dialogs;
    RightsList list;
    (list.*k.make)();
    // Set inside the answer, so that the checks there cannot be skipped unnoticed if the dialog
    // never opens.
    bool seen = false;
    dialogs->answerModal([&](QDialog& d) {
        TReconcileErrorForm& f = form(d);
        seen = true;
        EXPECT_EQ(headers(f), k.headers);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Erro na Atualização - cdsDireitos"));
        EXPECT_EQ(f.UpdateType->text(), QString::fromUtf8(k.updateType));
        EXPECT_FALSE(f.ErrorMsg->toPlainText().isEmpty());
        // Every text contains the empty string, so a case with message "" passes here and only has
        // to meet the non-empty check before it.
        EXPECT_TRUE(f.ErrorMsg->toPlainText().contains(QString::fromUtf8(k.message)));
        EXPECT_EQ(f.ConflictsOnly->isEnabled(), k.conflicts);
        EXPECT_EQ(f.ConflictsOnly->isChecked(), k.conflicts);
        EXPECT_EQ(f.ChangedOnly->isEnabled(), k.changedEnabled);
        EXPECT_FALSE(f.ChangedOnly->isChecked());
        // Two of the five actions are offered only when a server row exists; without one, three
        // remain.
        EXPECT_EQ(f.ActionGroup->Items().size(), k.conflicts ? 5 : 3);
        EXPECT_EQ(f.ActionGroup->ItemIndex(), 0);
        EXPECT_EQ(column(f, 0), k.rowsShown);
        saveScreenshot(f, QStringLiteral("TReconcileErrorForm_%1").arg(QLatin1String(k.name)));
        return int(QDialog::Rejected);
    });
    // Closing the dialog aborts the whole apply; the change stays.
    EXPECT_THROW(list.cds.ApplyUpdates(-1), kel::ui::SilentAbort);
    EXPECT_TRUE(seen);
    EXPECT_EQ(list.cds.ChangeCount(), 1);
}

// With a server row the dialog opens on conflicts only, so one field is listed: for Modify,
// NO_INSERT with 1 new, 2 on the server and 0 original. Without a server row that filter is off
// and all four fields appear. The last argument makes the case names part of the test names, so
// they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ReconcileColumns,
    ::testing::Values(
        ColumnsCase{"Modify", &RightsList::conflictingModify,
                    {"Nome do Campo", "Alteração do Valor", "Valor Conflitante", "Valor Original"}, "Alteração", true,
                    true, "Registro não encontrado ou alterado por outro usuário", {"NO_INSERT"}},
        ColumnsCase{"Delete", &RightsList::conflictingDelete, {"Nome do Campo", "Valor Original", "Valor Conflitante"},
                    "Exclusão", true, false, "Registro não encontrado ou alterado por outro usuário", {"NO_UPDATE"}},
        ColumnsCase{"Insert", &RightsList::conflictingInsert,
                    {"Nome do Campo", "Inclusão do Valor", "Valor Conflitante"}, "Inclusão", true, true, "", {"NO_INSERT"}},
        ColumnsCase{"InsertWithoutServerRow", &RightsList::insertWithoutKeyWithValue,
                    {"Nome do Campo", "Inclusão do Valor"}, "Inclusão", false, true, "",
                    {"USUARIO", "NO_INSERT", "NO_UPDATE", "NO_DELETE"}}),
    [](const ::testing::TestParamInfo<ColumnsCase>& i) { return std::string(i.param.name); });

// One action taken on the same conflict, with the texts shown while it is selected and the state
// it must leave behind.
struct ActionCase {
    const char* name;
    ReconcileAction action;
    const char* newShown;   // NO_INSERT's cells while the action is selected
    const char* oldShown;
    int changesLeft;
    int clientValue;        // NO_INSERT of A in the list afterwards
    int serverValue;        // and on the server
};

void PrintTo(const ActionCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReconcileActions : public ::testing::TestWithParam<ActionCase> {};

// Each action meets the same clash: original 0, 1 in the list, 2 on the server. Only the texts of
// the new and old value columns depend on the action; the server's column stays at 2.
TEST_P(ReconcileActions, OnAConflictingModification)
{
    const ActionCase& k = GetParam();
    testsupport::ScriptedDialogsGuard dialogs;
    RightsList list;
    list.conflictingModify();
    dialogs->answerModal([&](QDialog& d) {
        TReconcileErrorForm& f = form(d);
        // Selected before the cells are read, because the selected action decides their texts.
        f.setAction(k.action);
        EXPECT_EQ(f.Action(), k.action);
        const int row = column(f, 0).indexOf(QStringLiteral("NO_INSERT"));
        EXPECT_EQ(f.UpdateData->item(row, f.ColumnOf(TReconcileErrorForm::NewValueColumn))->text(),
                  QString::fromUtf8(k.newShown));
        EXPECT_EQ(f.UpdateData->item(row, f.ColumnOf(TReconcileErrorForm::OldValueColumn))->text(),
                  QString::fromUtf8(k.oldShown));
        EXPECT_EQ(f.UpdateData->item(row, f.ColumnOf(TReconcileErrorForm::CurValueColumn))->text(), QStringLiteral("2"));
        f.OKBtn->click();
        return f.result();
    });
    list.cds.ApplyUpdates(-1);
    EXPECT_EQ(list.cds.ChangeCount(), k.changesLeft);
    ASSERT_TRUE(list.cds.Locate(QStringLiteral("USUARIO"), QStringLiteral("A")));
    EXPECT_EQ(list.cds.FieldByName(QStringLiteral("NO_INSERT")).AsInteger(), k.clientValue);
    EXPECT_EQ(list.server("A", "NO_INSERT").toInt(), k.serverValue);
}

// Skip leaves the change pending, so one is left and the list keeps 1. Cancel goes back to the
// original 0, and refresh takes the server's 2. Merge takes 2 as the old value and keeps 1 as the
// new one, so the update finds its row and the server ends with 1.
INSTANTIATE_TEST_SUITE_P(Actions, ReconcileActions,
                         ::testing::Values(ActionCase{"Pular", raSkip, "1", "0", 1, 1, 2},
                                           ActionCase{"Cancelar", raCancel, "<Inalterado>", "0", 0, 0, 2},
                                           ActionCase{"Atualizar", raRefresh, "<Inalterado>", "2", 0, 2, 2},
                                           ActionCase{"Juntar", raMerge, "1", "2", 0, 1, 1}),
                         [](const ::testing::TestParamInfo<ActionCase>& i) { return std::string(i.param.name); });

TEST(ReconcileErrorForm, CorrectWritesTheEditedValuesAndRetries)
{
    testsupport::ScriptedDialogsGuard dialogs;
    RightsList list;
    // NO_INSERT is given 1 and the key is left null, so the key is all that has to be corrected.
    list.insertWithoutKey(true);
    dialogs->answerModal([&](QDialog& d) {
        TReconcileErrorForm& f = form(d);
        const int newColumn = f.ColumnOf(TReconcileErrorForm::NewValueColumn);
        const int row = column(f, 0).indexOf(QStringLiteral("USUARIO"));
        // Editable only while "Corrigir" is selected.
        EXPECT_FALSE(f.UpdateData->item(row, newColumn)->flags() & Qt::ItemIsEditable);
        f.setAction(raCorrect);
        EXPECT_TRUE(f.UpdateData->item(row, newColumn)->flags() & Qt::ItemIsEditable);
        // The key was never given a value, so its cell shows the unchanged text rather than an
        // empty one.
        EXPECT_EQ(f.UpdateData->item(row, newColumn)->text(), TReconcileErrorForm::Unchanged);
        f.UpdateData->item(row, newColumn)->setText(QStringLiteral("C"));
        // The edit stays with its field while another action is shown.
        f.setAction(raSkip);
        EXPECT_EQ(f.UpdateData->item(row, newColumn)->text(), TReconcileErrorForm::Unchanged);
        f.setAction(raCorrect);
        EXPECT_EQ(f.UpdateData->item(row, newColumn)->text(), QStringLiteral("C"));
        f.OKBtn->click();
        return f.result();
    });
    // The result is 1 although the corrected row went in and no change is left, so it cannot be
    // read as the number of changes still pending.
    EXPECT_EQ(list.cds.ApplyUpdates(-1), 1);
    EXPECT_EQ(list.cds.ChangeCount(), 0);
    // The 1 posted with the keyless row arrives under the key typed in the dialog, so the retry
    // sent the other values along with it.
    EXPECT_EQ(list.server("C", "NO_INSERT").toInt(), 1);
}

TEST(ReconcileErrorForm, CancelButtonAbortsAndFiltersCanLeaveNoRow)
{
    testsupport::ScriptedDialogsGuard dialogs;
    RightsList list;
    list.insertWithoutKey(false);
    dialogs->answerModal([&](QDialog& d) {
        TReconcileErrorForm& f = form(d);
        EXPECT_EQ(f.UpdateData->rowCount(), 4);
        f.ChangedOnly->setChecked(true);   // nothing was given a value
        // An empty list still has one row, which holds a placeholder text; a row count of 1 alone
        // does not mean that a field is shown.
        EXPECT_EQ(f.UpdateData->rowCount(), 1);
        EXPECT_EQ(f.UpdateData->item(0, 0)->text(), TReconcileErrorForm::NoRecords);
        f.CancelBtn->click();
        return f.result();
    });
    EXPECT_THROW(list.cds.ApplyUpdates(-1), kel::ui::SilentAbort);
    // Aborting keeps the keyless row as a pending insert.
    EXPECT_EQ(list.cds.ChangeCount(), 1);
}

// Checks the cell texts directly, without opening the dialog. An invalid QVariant means that no
// value was given and reads as unchanged, while one holding nullptr is an explicit null and reads
// as empty. A blob shows a fixed text instead of its bytes, and 12.5 is written with a decimal
// comma.
TEST(ReconcileErrorForm, ValueTexts)
{
    ClientDataSet ds;
    kel::db::FieldDef blob{QStringLiteral("IMAGEM")};
    blob.type = kel::db::FieldType::Blob;
    kel::db::FieldDef amount{QStringLiteral("VALOR")};
    amount.type = kel::db::FieldType::Float;
    kel::db::FieldDef text{QStringLiteral("NOME")};
    text.type = kel::db::FieldType::String;
    ds.setFields({blob, amount, text});
    ds.CreateDataSet();
    ds.appendRow({QByteArray("\x01\x02"), 12.5, QStringLiteral("Ana")});
    struct Case {
        // Position in the setFields list: 0 the blob, 1 the number, 2 the text.
        int field;
        QVariant value;
        QString text;
    };
    for (const Case& c : {Case{0, QVariant(QByteArray("\x01")), QStringLiteral("(Binary)")},
                          Case{0, QVariant(), QStringLiteral("<Inalterado>")},
                          Case{1, QVariant(12.5), QStringLiteral("12,5")},
                          Case{1, QVariant(), QStringLiteral("<Inalterado>")},
                          Case{2, QVariant(QStringLiteral("Ana")), QStringLiteral("Ana")},
                          Case{2, QVariant::fromValue(nullptr), QString()}})
        EXPECT_EQ(TReconcileErrorForm::FieldValueText(ds.Fields(c.field), c.value), c.text) << c.field;
}

// No handler is set here, unlike in RightsList, so the dialog opening shows that the list window
// connects its own dataset to it.
TEST(ReconcileErrorForm, ListWindowsResolveTheirRefusedRecordsThroughIt)
{
    testsupport::ScriptedDialogsGuard dialogs;
    RightsList data;
    // The window works on the connection owned by data, so it is declared after it and destroyed
    // first.
    TCF_EntryGrid7 w(nullptr, data.c.get());
    w.Main_QRY->setSQL(QStringLiteral("SELECT USUARIO, NO_INSERT FROM TORVA.DIREITO_USUARIO ORDER BY USUARIO"));
    w.show();
    w.SetFlagKey(*w.Main_CDS, {QStringLiteral("USUARIO")});
    ASSERT_TRUE(w.Main_CDS->Locate(QStringLiteral("USUARIO"), QStringLiteral("A")));
    w.Main_CDS->Edit();
    w.Main_CDS->FieldByName(QStringLiteral("NO_INSERT")).setAsInteger(1);
    w.Main_CDS->Post();
    // With the row deleted, the update matches nothing and no server values can be fetched, so the
    // current value column is left out.
    data.c->ExecSQL(QStringLiteral("DELETE FROM TORVA.DIREITO_USUARIO WHERE USUARIO = 'A'"));
    dialogs->answerModal([&](QDialog& d) {
        TReconcileErrorForm& f = form(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Erro na Atualização - Main_CDS"));
        // The row is gone: nothing to compare with.
        EXPECT_EQ(f.ColumnOf(TReconcileErrorForm::CurValueColumn), -1);
        f.setAction(raCancel);
        f.OKBtn->click();
        return f.result();
    });
    w.Main_CDS->ApplyUpdates(-1);
    EXPECT_EQ(w.Main_CDS->ChangeCount(), 0);
    // Cancelling puts back the original 0 in the list, though the server no longer has the row.
    EXPECT_EQ(w.Main_CDS->FieldByName(QStringLiteral("NO_INSERT")).AsInteger(), 0);
}

} // namespace
