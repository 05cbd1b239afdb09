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
        QString caption;
        QString text;
        MsgIcon icon = MsgIcon::None;
        MsgButtons buttons = MsgButtons::OK;
    };

    // Queue answers, in the order the requests will come.
    // textContains: when not empty, the box's text must contain it.
    void answerMessage(int result, const QString& textContains = {});
    void answerOpen(const QString& path);
    void answerSave(const QString& path);
    void answerDirectory(const QString& path);
    // The driver gets the dialog (already shown offscreen) and returns the result code.
    void answerModal(std::function<int(QDialog&)> driver);

    int messageBox(const QString& caption, const QString& text, MsgIcon icon, MsgButtons buttons) override;
    QString openFile(const FileDialogOptions& o) override;
    QString saveFile(const FileDialogOptions& o) override;
    QString chooseDirectory(const QString& title, const QString& initialDir) override;
    int execModal(QDialog& dialog) override;

    QList<Shown> shown;                    // everything requested, in order
    QList<FileDialogOptions> fileRequests; // options of open/save requests
    bool pending() const { return !m_queue.empty(); }  // answers not used yet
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
    Answer take(const QString& kind, const QString& describe);
};

} // namespace kel::ui
