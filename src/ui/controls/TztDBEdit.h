#pragma once
#include "platform/ui/GuardedEvents.h"
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <memory>

namespace kel::data {
class DataSource;
}

// What a TztDBEdit's text is, for the check made when the focus leaves it.
enum class TTipo { Normal, Cpf, Cnpj };

// The options of a TztDBEdit, set one by one.
class TKelmoranDBEdit {
public:
    // Only digits, one decimal separator, backspace and Enter can be typed.
    bool Number = false;
    // Which taxpayer number the text is.
    TTipo Types = TTipo::Normal;
    // Check the CPF or CNPJ when the focus leaves the edit.
    bool Validate = false;

    // The check digits of a CNPJ (14 digits). Blanks, "-", "." and "/" may
    // stand between the digits; any other character makes the text invalid.
    // A text without digits is valid (an empty field passes).
    static bool ValidaCNPJ(const QString& text);
    // The check digits of a CPF (11 digits). Blanks, "-" and "." may stand
    // between the digits ("/" may not). A text without digits is valid.
    static bool ValidaCPF(const QString& text);
};

// A data-aware edit: shows a field of the data source's current record, puts
// the dataset in edit when the operator changes the text, and writes the text
// to the field when the focus leaves it or the record is posted. With its options it can restrict
// typing to numbers and check a CPF or CNPJ on leaving: an invalid number is a
// warning, the focus comes back to the edit, and the text is still written to
// the field (the operator may be typing a number the checks do not know).
class TztDBEdit : public kel::ui::GuardedEvents<QLineEdit> {
    Q_OBJECT
    // Published so that a lookup button returning into this edit writes the
    // field rather than the text.
    Q_PROPERTY(QObject* DataSource READ dataSourceObject)
    Q_PROPERTY(QString DataField READ DataField)
public:
    explicit TztDBEdit(QWidget* parent = nullptr);
    ~TztDBEdit() override;

    TKelmoranDBEdit KelmoranOptions;

    void setDataSource(kel::data::DataSource* source);
    kel::data::DataSource* DataSource() const { return m_source; }
    QObject* dataSourceObject() const;
    void setDataField(const QString& fieldName);
    QString DataField() const { return m_fieldName; }

    // Writes the text to the field when it was changed (puts the dataset in
    // edit first); what leaving the edit does after the check.
    void UpdateRecord();

signals:
    // The focus left the edit (after the check and the write).
    void exited();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    class RecordWriter;
    void loadFromField();
    void followDataSet();
    bool checkNumber();
    void takeFocusBack();

    QPointer<kel::data::DataSource> m_source;
    QString m_fieldName;
    bool m_modified = false;
    bool m_loading = false;
    // Writes the typed text when the dataset posts while the edit still has
    // the focus (a tool button that posts does not take the focus).
    std::unique_ptr<RecordWriter> m_writer;
};
