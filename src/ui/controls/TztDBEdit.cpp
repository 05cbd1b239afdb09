/*
 * Keeps a line edit and one dataset field in step. Typing sets a modified flag and puts the
 * dataset in edit; while that flag is set, changes reported by the data source do not overwrite
 * the text. UpdateRecord moves the text to the field and is reached two ways: on losing focus,
 * after the optional CPF or CNPJ check, and through a dataset observer. State signals of the
 * source re-point that observer and, once editing has ended, drop the flag and reload the field.
 */
#include "ui/controls/TztDBEdit.h"
#include "platform/data/DataSource.h"
#include "platform/text/Format.h"
#include "platform/ui/DialogService.h"
#include "ui/controls/FocusBack.h"
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <array>
#include <optional>
#include <vector>

using kel::data::DataSetState;

namespace {

// The digits of a taxpayer number written with the separators its mask allows;
// nothing when any other character stands in the text.
std::optional<std::vector<int>> maskedDigits(const QString& text, const QString& separators)
{
    std::vector<int> digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits.push_back(c.unicode() - u'0');
        else if (!separators.contains(c))
            return std::nullopt;
    }
    // Empty but present for a blank text, which the callers accept, unlike the nullopt of a stray
    // character.
    return digits;
}

// Mod-11 check digit as the tax authority defines it: the weighted sum's
// remainder, with 10 becoming 0.
template <size_t N>
int checkDigit(const std::vector<int>& d, const std::array<int, N>& weights)
{
    int sum = 0;
    // Reads d[0] to d[N-1] unchecked, so callers test the digit count first.
    for (size_t i = 0; i < N; ++i)
        sum += d[i] * weights[i];
    return (sum % 11) % 10;
}

} // namespace

bool TKelmoranDBEdit::ValidaCNPJ(const QString& text)
{
    const auto digits = maskedDigits(text, QStringLiteral(" -./"));
    if (!digits)
        return false;
    const std::vector<int>& d = *digits;
    if (d.empty())
        return true;
    if (d.size() != 14)
        return false;
    static constexpr std::array<int, 12> w1{6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9};
    static constexpr std::array<int, 13> w2{5, 6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9};
    // The second sum includes the typed first check digit, already confirmed by the left side of
    // the &&. For 11.222.333/0001-81 the sums are 96 (96 % 11 = 8) and 166 (166 % 11 = 1).
    return d[12] == checkDigit(d, w1) && d[13] == checkDigit(d, w2);
}

bool TKelmoranDBEdit::ValidaCPF(const QString& text)
{
    const auto digits = maskedDigits(text, QStringLiteral(" -."));
    if (!digits)
        return false;
    std::vector<int> d = *digits;
    if (d.empty())
        return true;
    if (d.size() != 11)
        return false;
    static constexpr std::array<int, 9> w1{1, 2, 3, 4, 5, 6, 7, 8, 9};
    // For 123.456.789-09 the sum is 285, remainder 10, so the digit is 0; the shifted pass gives
    // 240, remainder 9.
    const int cd1 = checkDigit(d, w1);
    // The second digit weighs d2..d9 by 1..8 and the first check digit by 9.
    const std::vector<int> shifted{d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], cd1};
    const int cd2 = checkDigit(shifted, w1);
    return d[9] == cd1 && d[10] == cd2;
}

// Registered with at most one dataset at a time. The edit owns it, so m_edit outlives it.
class TztDBEdit::RecordWriter : public kel::data::DataSetObserver {
public:
    explicit RecordWriter(TztDBEdit* edit) : m_edit(edit) {}
    ~RecordWriter() override { attach(nullptr); }

    void attach(kel::data::ClientDataSet* ds)
    {
        if (ds == m_dataSet)
            return;
        if (m_dataSet)
            m_dataSet->removeObserver(this);
        m_dataSet = ds;
        if (m_dataSet)
            m_dataSet->addObserver(this);
    }

private:
    void updateRecord(kel::data::ClientDataSet&) override { m_edit->UpdateRecord(); }
    // Forgets the pointer so that a later attach does not call removeObserver on a dead dataset.
    void dataSetDestroyed(kel::data::ClientDataSet&) override { m_dataSet = nullptr; }

    TztDBEdit* m_edit;
    kel::data::ClientDataSet* m_dataSet = nullptr;
};

TztDBEdit::TztDBEdit(QWidget* parent)
    : kel::ui::GuardedEvents<QLineEdit>(parent), m_writer(std::make_unique<RecordWriter>(this))
{
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (m_loading)
            return;
        // Set before Edit(): if that changes the state, the stateChanged handler reloads the field
        // unless the flag is up, and the keystroke would be lost.
        m_modified = true;
        if (m_source)
            m_source->Edit();
    });
}

// Defined here, where RecordWriter is complete, as the unique_ptr needs to delete it.
TztDBEdit::~TztDBEdit() = default;

void TztDBEdit::setDataSource(kel::data::DataSource* source)
{
    if (m_source == source)
        return;
    // Drops the lambdas connected below, which have this edit as context; otherwise the old source
    // would go on triggering reloads.
    if (m_source)
        disconnect(m_source.data(), nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        connect(m_source.data(), &QObject::destroyed, this, [this] { m_writer->attach(nullptr); });
        connect(m_source.data(), qOverload<>(&kel::data::DataSource::dataChanged), this, [this] {
            if (!m_modified)
                loadFromField();
        });
        connect(m_source.data(), qOverload<>(&kel::data::DataSource::stateChanged), this, [this] {
            // The source may have been given another dataset; attach does nothing when it is the
            // same one.
            followDataSet();
            // A record whose editing ended (posted or cancelled) shows its
            // field again, whatever was typed.
            const DataSetState s = m_source->State();
            if (s != DataSetState::Edit && s != DataSetState::Insert)
                m_modified = false;
            if (!m_modified)
                loadFromField();
        });
    }
    followDataSet();
    loadFromField();
}

void TztDBEdit::followDataSet()
{
    m_writer->attach(m_source ? m_source->DataSet() : nullptr);
}

void TztDBEdit::setDataField(const QString& fieldName)
{
    // Text typed but not yet written is discarded, not stored in the previous field.
    m_fieldName = fieldName;
    m_modified = false;
    loadFromField();
}

void TztDBEdit::loadFromField()
{
    QString value;
    if (m_source && m_source->State() != DataSetState::Inactive && !m_fieldName.isEmpty()) {
        if (kel::db::Field* f = m_source->DataSet()->FindField(m_fieldName))
            value = f->AsString();
    }
    m_loading = true;
    // setText moves the cursor to the end and clears the undo history, so an equal value is left
    // alone.
    if (text() != value)
        setText(value);
    m_loading = false;
}

void TztDBEdit::UpdateRecord()
{
    if (!m_modified || !m_source || !m_source->DataSet() || m_fieldName.isEmpty())
        return;
    kel::db::Field& field = m_source->DataSet()->FieldByName(m_fieldName);
    m_source->Edit();
    m_loading = true;
    try {
        field.setAsString(text());
    } catch (...) {
        m_loading = false;
        throw;
    }
    m_loading = false;
    // Reached only when the write succeeded. After an exception the text stays marked as modified,
    // and the next focus loss or post tries again.
    m_modified = false;
}

void TztDBEdit::keyPressEvent(QKeyEvent* event)
{
    if (!KelmoranOptions.Number || isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Handled first because these keys carry a control character as text and would be swallowed
    // further down.
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        QLineEdit::keyPressEvent(event);
        return;
    default:
        break;
    }
    const QString typed = event->text();
    // Tested before the keys without text: shortcuts such as Shift+Insert type nothing and would
    // otherwise pass as navigation.
    const bool clipboard = event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)
                           || event->matches(QKeySequence::Paste);
    // Keys that type nothing (modifiers, arrows, Home, Delete, function keys)
    // are not typing and keep working.
    if (!clipboard && (typed.isEmpty() || event->key() == Qt::Key_Delete || event->key() == Qt::Key_Escape)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const bool control = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (clipboard || control || typed.size() != 1) {
        event->accept();   // copy, paste and every other control character
        return;
    }
    const QChar c = typed.at(0);
    if (c >= u'0' && c <= u'9') {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (c == u',' || c == u'.') {
        // Comma and point both give the configured separator: with a comma set, typing "." after
        // 12 shows "12,", and a second one is ignored.
        const QChar separator = kel::text::settings().decimalSeparator;
        if (!text().contains(separator)) {
            insert(QString(separator));
            // insert() does not emit textEdited, and without it the constructor's handler would
            // not mark the text as modified.
            emit textEdited(text());
        }
        event->accept();
        return;
    }
    // Everything else, a minus sign included, is dropped; accepting the event keeps it from
    // reaching the parent widget.
    event->accept();
}

bool TztDBEdit::checkNumber()
{
    if (!KelmoranOptions.Validate)
        return true;
    QString message;
    if (KelmoranOptions.Types == TTipo::Cnpj && !TKelmoranDBEdit::ValidaCNPJ(text()))
        message = QStringLiteral("O CNPJ Informado é Inválido !");
    else if (KelmoranOptions.Types == TTipo::Cpf && !TKelmoranDBEdit::ValidaCPF(text()))
        message = QStringLiteral("O CPF Informado é Inválido !");
    if (message.isEmpty())
        return true;
    kel::ui::dialogs().messageBox(QString::fromUtf8(kel::ui::kApplicationTitle), message, kel::ui::MsgIcon::Warning,
                                  kel::ui::MsgButtons::OK);
    return false;
}

void TztDBEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Another window or a menu taking the focus is not leaving the edit.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    bool keep = false;
    // While the focus is being returned the check is skipped, so no second warning opens, but the
    // write below still runs.
    if (!kel::ui::focusReturning())
        keep = !checkNumber();
    // The text reaches the field also when the check refused it: the check is
    // a warning to the operator.
    if (!kel::ui::guarded([this] { UpdateRecord(); }))
        keep = true;
    if (keep)
        takeFocusBack();
    // Emitted even when the focus was just asked back, so a listener cannot take it as proof that
    // the number was valid or the write succeeded.
    emit exited();
}

void TztDBEdit::takeFocusBack()
{
    kel::ui::takeFocusBack(this);
}

QObject* TztDBEdit::dataSourceObject() const
{
    // Null once the source is destroyed, through the QPointer. Converting to QObject* needs the
    // complete DataSource type, which the header only declares.
    return m_source.data();
}
