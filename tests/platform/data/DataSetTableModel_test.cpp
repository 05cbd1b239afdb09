/*
 * Lays a table model over an in-memory client dataset and checks what the grid would show and do.
 * Most tests start from a fixture with three seeded rows and the cursor on the first, then build a
 * model on that dataset. Reads go through the model's roles, while edits and cursor moves are made
 * on either side and checked on the other. Dataset state carries from one step to the next within
 * a test, so the order of statements matters. A data source and a check box column are covered as
 * well.
 */
#include "platform/data/DataSetTableModel.h"
#include "platform/data/DataSource.h"
#include "support/TestSupport.h"
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kel::data;
using kel::db::FieldDef;
using kel::db::FieldType;

// googletest finds PrintTo by argument-dependent lookup, so this must stay in the global namespace
// beside QString; inside the unnamed namespace it would not be picked up.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// googletest builds a new fixture for each test, so rows edited in one never reach another.
struct Grid : ::testing::Test {
    ClientDataSet ds;
    void SetUp() override
    {
        FieldDef key{"ID", FieldType::Int32};
        // Or-ing keeps the flags a field has by default. The hidden ID leaves three of the four
        // fields as default columns.
        key.providerFlags |= kel::db::pfHidden;
        ds.setFields({key, {"NOME", FieldType::String, 30}, {"VALOR", FieldType::Float},
                      {"VENCIMENTO", FieldType::DateTime}});
        ds.appendRow({1, "Ana", 1234.5, QDateTime(QDate(2024, 3, 5), QTime(0, 0))});
        // Bruno has no date and Carla no value, which gives both column types a null to show.
        ds.appendRow({2, "Bruno", 3.0, QVariant()});
        ds.appendRow({3, "Carla", QVariant(), QDateTime(QDate(2024, 12, 1), QTime(14, 30, 5))});
        // Tests rely on starting at the first record, for example when a selection model is
        // attached.
        ds.First();
    }
};

TEST_F(Grid, InvalidDateShowsAsNull)
{
    // This variant does hold a QDateTime, but an invalid one, unlike Bruno's empty QVariant.
    ds.appendRow({4, "Davi", 1.0, QDateTime()});
    DataSetTableModel model(&ds);
    model.setColumns({{"NOME", "", ""}, {"VENCIMENTO", "", "dd mmm yyyy"}});
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.data(model.index(3, 1)).toString(), "");
    EXPECT_EQ(model.data(model.index(3, 1), Qt::EditRole).toString(), "");
    // A valid date in the same column shows the mask at work, so the blanks above come from the
    // value and not from the column.
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "05 mar 2024");
}

TEST_F(Grid, ShowsTheVisibleFieldsAsText)
{
    DataSetTableModel model(&ds);
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 3) << "hidden fields are not shown";
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "NOME");
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "Ana");
    // Without a mask the decimal sign is a comma, thousands are not grouped and trailing zeros go:
    // 3.0 reads "3".
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "1234,5");
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "3");
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), "");
    // A time of midnight is dropped from the text, while 14:30:05 below is kept.
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "05/03/2024");
    EXPECT_EQ(model.data(model.index(2, 2)).toString(), "01/12/2024 14:30:05");
    EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);

    // An explicit list replaces the default columns and may name a hidden field. Column 1 is now
    // ID, so row 2 reads "3", and the mask turns 1234.5 into "1.234,50".
    model.setColumns({{"VALOR", "Valor", "#,##0.00"}, {"ID", "Código", ""}});
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Valor");
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "1.234,50");
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), "3");
}

TEST_F(Grid, FollowsTheCursorBothWays)
{
    DataSetTableModel model(&ds);
    QItemSelectionModel selection(&model);
    model.attachSelectionModel(&selection);
    EXPECT_EQ(selection.currentIndex().row(), 0);
    ds.Last();
    EXPECT_EQ(selection.currentIndex().row(), 2);
    EXPECT_TRUE(selection.isRowSelected(2, {}));
    selection.setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // RecNo counts from 1 and model rows from 0, so grid row 1 is record 2.
    EXPECT_EQ(ds.RecNo(), 2);

    // Rows added and values changed reach the grid.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ds.Edit();
    ds.FieldByName("NOME").setValue("Bruna");
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), "Bruna");
    // Append posts the pending edit of record 2 before it opens the new row, so the Cancel below
    // discards the new row alone and "Bruna" stays.
    ds.Append();
    EXPECT_EQ(model.rowCount(), 4) << "the record being inserted is shown";
    EXPECT_EQ(selection.currentIndex().row(), 3);
    ds.Cancel();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), "Bruna") << "the edit was posted when the grid moved on";
}

// While controls are disabled (rows built in bulk) the grid's current row
// never moves the dataset: a record being inserted stays in insert, and at
// EnableControls the grid comes to the dataset's row.
TEST_F(Grid, ARowBeingBuiltWithControlsDisabledStaysWhenTheGridPicksARow)
{
    DataSetTableModel model(&ds);
    QItemSelectionModel selection(&model);
    model.attachSelectionModel(&selection);
    {
        // Controls are enabled again when this block closes, so the selection is compared with the
        // dataset only after it.
        const ScopedDisableControls bulk(ds);
        ds.Append();
        ds.FieldByName("ID").setValue(4);
        // What a grid does when it takes the focus without a current row.
        selection.clearCurrentIndex();
        // The grid's current row becomes 0 while the dataset stands on the new record. Following
        // it would take the dataset off the half-built row.
        selection.setCurrentIndex(model.index(0, 0), QItemSelectionModel::NoUpdate);
        EXPECT_EQ(ds.State(), DataSetState::Insert);
        ds.FieldByName("NOME").setValue("Davi");
        ds.Post();
    }
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Davi");
    EXPECT_EQ(selection.currentIndex().row(), ds.RecNo() - 1);
}

TEST_F(Grid, EditsThroughTheModel)
{
    DataSetTableModel model(&ds);
    ASSERT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    // The cursor is on record 1; writing to row 2 first moves it to record 3, then opens an edit
    // that is left unposted. The text is read with a decimal comma, giving 7.25.
    EXPECT_TRUE(model.setData(model.index(2, 1), "7,25"));
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    EXPECT_EQ(ds.RecNo(), 3);
    ds.Post();
    EXPECT_DOUBLE_EQ(ds.FieldByName("VALOR").AsFloat(), 7.25);
    EXPECT_EQ(ds.ChangeCount(), 1);

    // A text that is not a number is refused in an error box and changes nothing.
    testsupport::ScriptedDialogsGuard dialogs;
    // The answer has to be queued before setData, which raises the box during the call.
    dialogs->answerMessage(kel::ui::mrOK, "abc");
    EXPECT_FALSE(model.setData(model.index(0, 1), "abc"));
    ASSERT_EQ(dialogs->shown.size(), 1);
    EXPECT_EQ(dialogs->shown[0].icon, kel::ui::MsgIcon::Error);
    ds.Cancel();
    ds.First();
    EXPECT_DOUBLE_EQ(ds.FieldByName("VALOR").AsFloat(), 1234.5);

    // The same model is asked again without a reset, so the flag must be read from the dataset at
    // each call.
    ds.ReadOnly = true;
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 1), "1"));
}

TEST_F(Grid, DataSourceSignalsAndEnabled)
{
    DataSource src(&ds);
    int states = 0, data = 0;
    src.OnStateChange = [&](DataSource&) { ++states; };
    src.OnDataChange = [&](DataSource&) { ++data; };
    ds.Next();
    EXPECT_EQ(data, 1);
    ds.Edit();
    EXPECT_EQ(states, 1);
    EXPECT_EQ(src.State(), DataSetState::Edit);
    ds.Cancel();
    // A disabled source reports Inactive although its dataset stays open, and passes on none of
    // the dataset's events.
    src.setEnabled(false);
    EXPECT_EQ(src.State(), DataSetState::Inactive);
    // The edit and cancel above have already raised the counters, so they restart from zero here.
    states = data = 0;
    ds.Next();
    ds.Edit();
    ds.Cancel();
    EXPECT_EQ(states + data, 0);
    src.setEnabled(true);
    EXPECT_EQ(src.State(), DataSetState::Browse);
    // Enabling raises one data change by itself, which lets listeners catch up with the move they
    // missed.
    EXPECT_EQ(data, 1);

    // With AutoEdit off, Edit on the source returns false and leaves the dataset browsing.
    src.AutoEdit = false;
    EXPECT_FALSE(src.Edit());
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    src.AutoEdit = true;
    EXPECT_TRUE(src.Edit());
    EXPECT_EQ(ds.State(), DataSetState::Edit);
}

} // namespace

namespace {

// A yes/no column shows a check box, never "0"/"1": ticked for any value but
// 0 or empty; a click ticks or clears it (posted at once) unless the grid's
// window toggles it itself, and a read-only dataset cannot be ticked.
TEST(GridFlags, AYesNoColumnIsACheckBox)
{
    ClientDataSet ds;
    ds.setFields({{"SELECIONA", FieldType::Int32}, {"NOME", FieldType::String, 30}});
    ds.appendRow({1, "Ana"});
    ds.appendRow({0, "Bruno"});
    ds.appendRow({QVariant(), "Carla"});
    ds.First();
    DataSetTableModel model(&ds);
    // The fourth value, true, makes the column a check box; NOME leaves it out and stays text.
    model.setColumns({{"SELECIONA", "Excluir", {}, true}, {"NOME", "Sacado", {}}});

    const Qt::CheckState esperado[] = {Qt::Checked, Qt::Unchecked, Qt::Unchecked};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(model.data(model.index(r, 0), Qt::DisplayRole), QVariant());
        EXPECT_EQ(model.data(model.index(r, 0), Qt::CheckStateRole).toInt(), esperado[r]);
        // A text column must return an invalid variant for this role, since Qt views draw a box
        // for a valid one.
        EXPECT_FALSE(model.data(model.index(r, 1), Qt::CheckStateRole).isValid());
    }
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), "Ana");
    const Qt::ItemFlags fl = model.flags(model.index(1, 0));
    EXPECT_TRUE(fl & Qt::ItemIsUserCheckable);
    // Not being editable keeps a text editor from opening over the box; changes come through
    // CheckStateRole instead.
    EXPECT_FALSE(fl & Qt::ItemIsEditable);

    EXPECT_TRUE(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    // Unlike a text edit, the tick is already posted here, with the dataset moved to the clicked
    // record.
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.FieldByName("SELECIONA").AsInteger(), 1);
    EXPECT_TRUE(model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    ds.First();
    EXPECT_EQ(ds.FieldByName("SELECIONA").AsInteger(), 0);

    model.setCheckBoxToggles(false);
    EXPECT_FALSE(model.flags(model.index(1, 0)) & Qt::ItemIsUserCheckable);
    // Record 2 was ticked above, so clearing it would be a real change, and the refusal is not
    // just a case of nothing to do.
    EXPECT_FALSE(model.setData(model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    model.setCheckBoxToggles(true);
    ds.ReadOnly = true;
    EXPECT_FALSE(model.flags(model.index(1, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.setData(model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
}

} // namespace
