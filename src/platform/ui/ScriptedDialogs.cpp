/*
 * Replays a queue of prepared answers in place of real dialogs. The answer methods append to one
 * queue shared by all the kinds, so they must be called in the order the requests will come. Each
 * request is first recorded in shown, then take() compares it with the front answer and removes
 * that answer only on a match. A request that does not match goes to unexpected() and gets the
 * cancelled result.
 */
#include "platform/ui/ScriptedDialogs.h"
#include <QDialog>
#include <QDebug>

namespace kel::ui {

namespace {

QString iconName(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None: return QStringLiteral("None");
    case MsgIcon::Information: return QStringLiteral("Information");
    case MsgIcon::Warning: return QStringLiteral("Warning");
    case MsgIcon::Error: return QStringLiteral("Error");
    case MsgIcon::Question: return QStringLiteral("Question");
    }
    return QStringLiteral("?");
}

QString buttonsName(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OK: return QStringLiteral("OK");
    case MsgButtons::OKCancel: return QStringLiteral("OKCancel");
    case MsgButtons::YesNo: return QStringLiteral("YesNo");
    case MsgButtons::YesNoCancel: return QStringLiteral("YesNoCancel");
    }
    return QStringLiteral("?");
}

} // namespace

void ScriptedDialogs::answerMessage(int result, const QString& textContains)
{
    m_queue.push_back(Answer{QStringLiteral("message"), result, textContains, {}});
}

void ScriptedDialogs::answerOpen(const QString& path)
{
    // The text field holds the path to return here, but the fragment to look for in a message
    // answer.
    m_queue.push_back(Answer{QStringLiteral("open"), 0, path, {}});
}

void ScriptedDialogs::answerSave(const QString& path)
{
    m_queue.push_back(Answer{QStringLiteral("save"), 0, path, {}});
}

void ScriptedDialogs::answerDirectory(const QString& path)
{
    m_queue.push_back(Answer{QStringLiteral("directory"), 0, path, {}});
}

void ScriptedDialogs::answerModal(std::function<int(QDialog&)> driver)
{
    m_queue.push_back(Answer{QStringLiteral("modal"), 0, {}, std::move(driver)});
}

void ScriptedDialogs::unexpected(const QString& description)
{
    if (onUnexpected)
        onUnexpected(description);
    else
        qWarning().noquote() << "Unexpected dialog:" << description;
}

// Failure is signalled by the empty kind of a default Answer, which callers must test before using
// the other fields.
ScriptedDialogs::Answer ScriptedDialogs::take(const QString& kind, const QString& describe, const QString& text)
{
    if (m_queue.empty()) {
        unexpected(QStringLiteral("%1 (no answer queued)").arg(describe));
        return {};
    }
    const Answer& next = m_queue.front();
    // With an open answer in front, a message box request is reported and the open answer stays,
    // ready for a later openFile().
    if (next.kind != kind) {
        unexpected(QStringLiteral("%1 (the script expects a %2 request next)").arg(describe, next.kind));
        return {};
    }
    if (kind == QLatin1String("message") && !next.text.isEmpty() && !text.contains(next.text)) {
        unexpected(QStringLiteral("%1 (the script expects a text containing \"%2\")").arg(describe, next.text));
        return {};
    }
    // Copied before the pop, because next refers to the element that pop_front() destroys.
    Answer a = next;
    m_queue.pop_front();
    return a;
}

int ScriptedDialogs::messageBox(const QString& caption, const QString& text, MsgIcon icon, MsgButtons buttons)
{
    shown.append(Shown{QStringLiteral("message"), caption, text, icon, buttons});
    // One arg() call fills all the places at once, so a "%2" inside a caption is left as it is.
    const QString describe = QStringLiteral("message box \"%1\": \"%2\" (icon %3, buttons %4)")
                                 .arg(caption, text, iconName(icon), buttonsName(buttons));
    const Answer a = take(QStringLiteral("message"), describe, text);
    // Without the kind test a failed take() would return the default result, 0, rather than
    // mrCancel.
    return a.kind.isEmpty() ? mrCancel : a.result;
}

QString ScriptedDialogs::openFile(const FileDialogOptions& o)
{
    shown.append(Shown{QStringLiteral("open"), o.title, o.fileName});
    fileRequests.append(o);
    const Answer a = take(QStringLiteral("open"), QStringLiteral("open file dialog \"%1\"").arg(o.title));
    return a.kind.isEmpty() ? QString() : a.text;
}

QString ScriptedDialogs::saveFile(const FileDialogOptions& o)
{
    shown.append(Shown{QStringLiteral("save"), o.title, o.fileName});
    fileRequests.append(o);
    const Answer a = take(QStringLiteral("save"), QStringLiteral("save file dialog \"%1\"").arg(o.title));
    return a.kind.isEmpty() ? QString() : withDefaultExt(a.text, o.defaultExt);
}

QString ScriptedDialogs::chooseDirectory(const QString& title, const QString& initialDir)
{
    shown.append(Shown{QStringLiteral("directory"), title, initialDir});
    const Answer a = take(QStringLiteral("directory"), QStringLiteral("directory picker \"%1\"").arg(title));
    return a.kind.isEmpty() ? QString() : a.text;
}

int ScriptedDialogs::execModal(QDialog& dialog)
{
    // A dialog class without Q_OBJECT gives the name of its nearest base that has it.
    const QString className = QString::fromLatin1(dialog.metaObject()->className());
    shown.append(Shown{QStringLiteral("modal"), dialog.windowTitle(), className});
    const Answer a = take(QStringLiteral("modal"),
                          QStringLiteral("modal window %1 \"%2\"").arg(className, dialog.windowTitle()));
    // An answer queued with an empty driver is used up here without a report, and the dialog is
    // never shown.
    if (a.kind.isEmpty() || !a.driver)
        return QDialog::Rejected;

    // The window is shown as exec() would show it, so that its show handlers
    // run, and hidden again whatever the driver does.
    struct Hide {
        // The destructor also runs when the driver throws, and skips a dialog the driver has
        // already closed.
        QDialog& d;
        ~Hide() { if (d.isVisible()) d.hide(); }
    } hide{dialog};
    dialog.show();
    // This answer has left the queue, so a request made while the driver runs takes the one after
    // it.
    const int result = a.driver(dialog);
    // As after exec(): the window's result is the one the call returns.
    dialog.setResult(result);
    return result;
}

} // namespace kel::ui
