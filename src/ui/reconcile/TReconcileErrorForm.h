#pragma once
#include "platform/data/ClientDataSet.h"
#include "platform/ui/GuardedEvents.h"
#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class TRadioGroup;

// The dialog that resolves one record the server refused during an apply:
// the record's fields with their new, conflicting (server) and original
// values, the error message, and the action to take (skip, cancel, correct,
// and with a conflict also refresh and merge). Closing it aborts the apply.
class TReconcileErrorForm : public kel::ui::GuardedEvents<QDialog> {
    Q_OBJECT
public:
    // Texts of the value cells.
    static const QString Unchanged;   // "<Inalterado>": no value
    static const QString Binary;      // "(Binary)": a value the grid cannot show
    static const QString NoRecords;   // "<Sem Registros>": no row left to show

    // Which value a column of UpdateData shows.
    enum ValueColumn { FieldNameColumn, NewValueColumn, CurValueColumn, OldValueColumn };

    struct FieldValues {
        int index = -1;          // the field's index in the dataset
        QString name;
        QString newValue;        // Unchanged for deletions
        QString curValue;
        QString oldValue;        // Unchanged for insertions
        QString edited;          // the operator's correction
        bool wasEdited = false;
    };

    TReconcileErrorForm(kel::data::ClientDataSet& DataSet, kel::data::UpdateKind UpdateKind,
                        const kel::data::ReconcileError& ReconcileError, QWidget* owner = nullptr);

    QTableWidget* UpdateData;
    QLabel* UpdateTypeLabel;   // "Tipo de Atualização:"
    QLabel* UpdateType;
    QLabel* ErrorMsgLabel;     // "Mensagem de Erro:"
    QPlainTextEdit* ErrorMsg;
    QCheckBox* ConflictsOnly;
    QCheckBox* ChangedOnly;
    TRadioGroup* ActionGroup;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // The columns of UpdateData in order.
    const QList<ValueColumn>& Columns() const { return m_columns; }
    int ColumnOf(ValueColumn c) const { return m_columns.indexOf(c); }
    const QList<FieldValues>& Fields() const { return m_fields; }
    // The action of the selected item.
    kel::data::ReconcileAction Action() const;
    void setAction(kel::data::ReconcileAction action);   // selects its item (ignored when not offered)

    // Handlers.
    virtual void FormShow();
    virtual void DisplayFieldValues();                    // refills the rows
    virtual void UpdateDataSetEditText(int row, const QString& text);
    virtual void OKBtnClick();

    // Display text of a value of field: Unchanged when there is none, Binary
    // for a blob, the conversion's message when it fails.
    static QString FieldValueText(const kel::db::Field& field, const QVariant& value);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void itemChanged(QTableWidgetItem* item);

    kel::data::ClientDataSet& m_dataSet;
    kel::data::UpdateKind m_kind;
    QList<FieldValues> m_fields;
    QList<ValueColumn> m_columns;
    QList<kel::data::ReconcileAction> m_actions;   // per item of ActionGroup
    QList<int> m_rowFields;                        // field of each shown row
    bool m_filling = false;
};

// Shows the dialog modally for a refused record and returns the action
// chosen; closing the dialog or Cancelar gives abort. For "Corrigir" the
// corrected texts have become the record's values when this returns.
kel::data::ReconcileAction ShowReconcileError(kel::data::ClientDataSet& DataSet, kel::data::UpdateKind UpdateKind,
                                              const kel::data::ReconcileError& ReconcileError,
                                              QWidget* owner = nullptr);
