#include "platform/ui/DialogService.h"
#include "platform/ui/Idioma.h"
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace kel::ui {

namespace {

QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonSpec {
    QMessageBox::StandardButton button;
    const char* text;
    int result;
};

// The buttons of each set, in the order the operator reads them; the first
// one is the default, as in the original's boxes.
QList<ButtonSpec> buttonsOf(MsgButtons buttons)
{
    // Each with the access key an operator expects: Alt and the letter, or
    // the letter alone while the box has the focus.
    const ButtonSpec ok{QMessageBox::Ok, "&OK", mrOK};
    const ButtonSpec cancel{QMessageBox::Cancel, "&Cancelar", mrCancel};
    const ButtonSpec yes{QMessageBox::Yes, "&Sim", mrYes};
    const ButtonSpec no{QMessageBox::No, "&Não", mrNo};
    switch (buttons) {
    case MsgButtons::OK: return {ok};
    case MsgButtons::OKCancel: return {ok, cancel};
    case MsgButtons::YesNo: return {yes, no};
    case MsgButtons::YesNoCancel: return {yes, no, cancel};
    }
    return {ok};
}

// The width a title bar needs for a caption: window managers draw titles in
// a bold face (often a larger one), beside the window's icon and its
// minimize, maximize and close buttons.
int captionWidth(const QString& caption)
{
    QFont titulo = QApplication::font();
    titulo.setBold(true);
    const int botoes = 130;
    return QFontMetrics(titulo).horizontalAdvance(caption) * 11 / 10 + botoes;
}

// A message box sizes itself for its text; a short text under a long caption
// would cut the caption in the title bar (".:: Confirmar Proces... ::."). An
// invisible strut across the box's layout keeps it wide enough.
void reserveCaptionWidth(QMessageBox& box, const QString& caption)
{
    auto* grade = qobject_cast<QGridLayout*>(box.layout());
    if (!grade)
        return;
    grade->addItem(new QSpacerItem(captionWidth(caption), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                   grade->rowCount(), 0, 1, grade->columnCount());
}

// The window the operator was working in when a modal window or box opened,
// and the control that had its focus: when the modal one closes, they get
// the keyboard back, whatever the window system would pick on its own (the
// window manager may hand it to another window of the library or of the
// host, behind the one the operator sees).
class DevolveFoco {
public:
    DevolveFoco() : m_janela(abridora()), m_foco(m_janela ? m_janela->focusWidget() : nullptr) {}
    ~DevolveFoco()
    {
        // A window that closed meanwhile (the box's question closed it) gives
        // nothing back: its own opener gets the keys when its run ends.
        if (!m_janela || !m_janela->isVisible() || m_janela->isMinimized())
            return;
        // A modal window still up (another run the closed one was started
        // under) keeps the keys until it closes in its turn.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != m_janela)
            return;
        m_janela->raise();
        m_janela->activateWindow();
        if (m_foco && m_foco->window() == m_janela && m_foco->isVisible() && m_foco->isEnabled()
            && m_janela->focusWidget() != m_foco)
            m_foco->setFocus(Qt::ActiveWindowFocusReason);
    }

private:
    // The active window; while none is (the window system has not yet given
    // the activation back after a box that just closed), the modal window
    // the operator is working in, the only one that takes keys.
    static QWidget* abridora()
    {
        if (QWidget* ativa = QApplication::activeWindow())
            return ativa;
        return QApplication::activeModalWidget();
    }

    QPointer<QWidget> m_janela;
    QPointer<QWidget> m_foco;
};

class QtDialogService : public DialogService {
public:
    int messageBox(const QString& caption, const QString& text, MsgIcon icon, MsgButtons buttons) override
    {
        QMessageBox box(qtIcon(icon), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
        // Messages carry data (names, file paths); never read them as markup.
        box.setTextFormat(Qt::PlainText);
        aplicaLocale(&box);
        const QList<ButtonSpec> specs = buttonsOf(buttons);
        for (const ButtonSpec& s : specs) {
            QPushButton* b = box.addButton(s.button);
            b->setText(QString::fromUtf8(s.text));
        }
        box.setDefaultButton(specs.first().button);
        reserveCaptionWidth(box, caption);
        const int chosen = exec(box);
        for (const ButtonSpec& s : specs)
            if (chosen == s.button)
                return s.result;
        // Closed without a button: an OK-only box counts as OK, anything
        // else as cancelled.
        return buttons == MsgButtons::OK ? mrOK : mrCancel;
    }

    QString openFile(const FileDialogOptions& o) override { return runFileDialog(o, false); }
    QString saveFile(const FileDialogOptions& o) override { return runFileDialog(o, true); }

    QString chooseDirectory(const QString& title, const QString& initialDir) override
    {
        QFileDialog d(QApplication::activeWindow(), title, initialDir);
        aplicaLocale(&d);
        d.setFileMode(QFileDialog::Directory);
        d.setOption(QFileDialog::ShowDirsOnly, true);
        if (exec(d) != QDialog::Accepted || d.selectedFiles().isEmpty())
            return {};
        return d.selectedFiles().constFirst();
    }

    int execModal(QDialog& dialog) override { return exec(dialog); }

    void beep() override { QApplication::beep(); }

private:
    // Every modal run of the service goes through here, boxes included.
    static int exec(QDialog& dialog)
    {
        const DevolveFoco devolve;
        return dialog.exec();
    }

    static QString runFileDialog(const FileDialogOptions& o, bool save)
    {
        QFileDialog d(QApplication::activeWindow(), o.title, o.initialDir);
        aplicaLocale(&d);
        d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // Whether to replace an existing file is the caller's question.
        d.setOption(QFileDialog::DontConfirmOverwrite, true);
        const QString filter = toQtFilter(o.filter);
        if (!filter.isEmpty())
            d.setNameFilter(filter);
        if (!o.fileName.isEmpty())
            d.selectFile(o.fileName);
        if (exec(d) != QDialog::Accepted || d.selectedFiles().isEmpty())
            return {};
        const QString path = d.selectedFiles().constFirst();
        return save ? withDefaultExt(path, o.defaultExt) : path;
    }
};

} // namespace

std::shared_ptr<DialogService> makeQtDialogService()
{
    return std::make_shared<QtDialogService>();
}

} // namespace kel::ui
