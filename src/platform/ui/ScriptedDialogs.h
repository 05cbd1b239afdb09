#pragma once
#include "platform/ui/DialogService.h"
#include <QList>
#include <deque>

namespace kel::ui {

// Dialog service for tests: answers from a queue and records every request.
// A request that the script did not expect is reported through onUnexpected
// (the test support makes it a test failure) and answered with Cancel / "".
class ScriptedDialogs : public DialogService {
public:
    struct Shown {
        QString kind;          // "message", "open", "save", "directory", "modal"
        QString caption;       // box caption, dialog title, or the modal window's title
        QString text;          // box text, proposed file name, initial directory,
                               // or the modal window's class name
        MsgIcon icon = MsgIcon::None;
        MsgButtons buttons = MsgButtons::OK;
    };

    // Queue answers, in the order the requests will come. A save answer without
    // an extension gets the request's default extension, as the real dialog adds it.
    // textContains: when not empty, the box's text must contain it.
    void answerMessage(int result, const QString& textContains = {});
    void answerOpen(const QString& path);
    void answerSave(const QString& path);
    void answerDirectory(const QString& path);
    // The driver gets the dialog (already shown offscreen) and returns the result code;
    // the dialog is hidden afterwards and holds that result, as after exec().
    void answerModal(std::function<int(QDialog&)> driver);

    int messageBox(const QString& caption, const QString& text, MsgIcon icon, MsgButtons buttons) override;
    QString openFile(const FileDialogOptions& o) override;
    QString saveFile(const FileDialogOptions& o) override;
    QString chooseDirectory(const QString& title, const QString& initialDir) override;
    int execModal(QDialog& dialog) override;

    QList<Shown> shown;                    // everything requested, in order
    QList<FileDialogOptions> fileRequests; // options of open/save requests
    bool pending() const { return !m_queue.empty(); }  // answers not used yet
    // Drops the answers not used yet (a script that stopped midway).
    void discardPending() { m_queue.clear(); }
    std::function<void(const QString&)> onUnexpected;
    int beeps = 0;
    void beep() override { ++beeps; }

private:
    struct Answer {
        QString kind;
        int result = 0;
        QString text;
        std::function<int(QDialog&)> driver;
    };
    std::deque<Answer> m_queue;
    // The next answer when it is of this kind (and, for a box, its text holds
    // the expected fragment); otherwise reports the request and returns an
    // answer of no kind. A mismatched answer stays queued for the next request.
    Answer take(const QString& kind, const QString& describe, const QString& text = {});
    void unexpected(const QString& description);
};

} // namespace kel::ui
