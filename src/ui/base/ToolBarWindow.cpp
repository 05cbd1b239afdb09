/*
 * Lays out a window as a strip above a stretching client area, and replaces QDialog's defaults for
 * Enter, Esc, closing and the opening size. An Enter goes from the key preview to FormKeyPress,
 * whose base version hands it back to the preview's handleEnter, so an override can act first and
 * still call the base. The preview is given SelectNext as its way to move on.
 */
#include "ui/base/ToolBarWindow.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Idioma.h"
#include "ui/base/EnterKeyPreview.h"
#include "ui/controls/WindowShortcut.h"
#include <QAction>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kel::ui {

ToolBarWindow::ToolBarWindow(QWidget* owner, int buttonWidth, int buttonHeight, bool memoTakesEnter)
    : GuardedEvents<QDialog>(owner)
{
    setSizeGripEnabled(false);
    aplicaLocale(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_strip = ToolBarStrip::create(this, buttonWidth, buttonHeight);
    Panel_ToolBar = m_strip.Panel_ToolBar;
    Panel_TopToolBar = m_strip.Panel_TopToolBar;
    ToolBar1 = m_strip.ToolBar1;
    Bevel_Panel = m_strip.Bevel_Panel;
    layout->addWidget(Panel_ToolBar);

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    m_clientLayout = new QVBoxLayout(m_client);
    m_clientLayout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_client, 1);

    m_keyPreview = new EnterKeyPreview(this, memoTakesEnter, [this] { SelectNext(); });
    m_keyPreview->setHandler([this](QWidget* target, QKeyEvent* key) {
        bool swallowed = false;
        guarded([&] { swallowed = FormKeyPress(target, key); });
        return swallowed;
    });
    kel::ui::mnemonicsLeaveEditsFirst(this);
}

ToolBarWindow::~ToolBarWindow() = default;

void ToolBarWindow::showEvent(QShowEvent* event)
{
    // Spontaneous shows come from the window system, such as a restore, and leave the current size
    // alone.
    if (!event->spontaneous()) {
        QSize limite = maiorTamanho();
        if (const QScreen* tela = screen()) {
            // The frame (title bar, borders) comes on top of the window's own size.
            const QSize moldura = frameGeometry().size() - geometry().size();
            // Each side takes the smaller limit: with 1280 x 984 available and a 16 x 39 frame,
            // 1264 x 945 against 1366 x 720 gives 1264 x 720.
            limite = limite.boundedTo(tela->availableGeometry().size() - moldura);
        }
        if (width() > limite.width() || height() > limite.height())
            resize(size().boundedTo(limite));
    }
    QDialog::showEvent(event);
}

void fechaComEsc(QAction* sair)
{
    // setShortcuts replaces the whole list, so the present shortcut is put back, and first, which
    // keeps it the one the menu shows.
    sair->setShortcuts({sair->shortcut(), QKeySequence(Qt::Key_Escape)});
}

void ToolBarWindow::SelectNext()
{
    focusNextPrevChild(true);
}

bool ToolBarWindow::FormKeyPress(QObject* Sender, QKeyEvent* Key)
{
    return m_keyPreview->handleEnter(qobject_cast<QWidget*>(Sender), Key);
}

// QDialog's close event on a visible window calls reject, so close() ends here too.
void ToolBarWindow::reject()
{
    done(mrCancel);
}

void ToolBarWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc and Enter do not close the program's windows on their own: a window
    // that wants them binds them to its buttons.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->ignore();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace kel::ui
