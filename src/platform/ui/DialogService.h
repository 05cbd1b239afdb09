#pragma once
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>

class QWidget;
class QDialog;

namespace kel::ui {

// The application's name: the caption of ShowMessage and of the error box of
// an exception that leaves a handler.
inline constexpr const char* kApplicationTitle = "Kelmoran";

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel };
// Results as the original's numbers.
enum MsgResult { mrNone = 0, mrOK = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

struct FileDialogOptions {
    QString title;
    QString filter;           // "Arquivos Excel (*.xls)|*.xls" or Qt form "Excel (*.xls)"
    QString defaultExt;       // added when the chosen name has none
    QString initialDir;
    QString fileName;         // proposed name
};

// Turns a file filter in the original's form "Descrição|*.xls|Outro|*.txt;*.csv"
// into Qt's form "Descrição (*.xls);;Outro (*.txt *.csv)". A filter without "|" is
// taken as already in Qt's form and comes back unchanged.
QString toQtFilter(const QString& filter);
// The chosen path with ".ext" added when its file name has no extension
// (ext given as "xls" or ".xls"; an empty ext or path adds nothing).
QString withDefaultExt(const QString& path, const QString& ext);

// Everything that waits for the operator goes through this service.
class DialogService {
public:
    virtual ~DialogService() = default;
    virtual int messageBox(const QString& caption, const QString& text, MsgIcon icon, MsgButtons buttons) = 0;
    // Returns the chosen path, or "" when cancelled.
    virtual QString openFile(const FileDialogOptions& o) = 0;
    virtual QString saveFile(const FileDialogOptions& o) = 0;
    virtual QString chooseDirectory(const QString& title, const QString& initialDir) = 0;
    // Runs a dialog modally; returns its result code (QDialog::Accepted = 1 / Rejected = 0
    // or what the window set with done()).
    virtual int execModal(QDialog& dialog) = 0;
    // The original's ShowMessage: a plain information box with OK.
    void showMessage(const QString& text);
    virtual void beep() {}
};

DialogService& dialogs();                                   // the current service (Qt by default)
void setDialogService(std::shared_ptr<DialogService> service);  // tests install the scripted one
std::shared_ptr<DialogService> makeQtDialogService();

// The silent abort: ends an action without a word.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};
[[noreturn]] void Abort();

// Guard for event handlers: an exception that leaves the handler is shown in an
// error box (as the framework did); the silent abort is swallowed.
// Returns false when the handler ended with an exception.
bool guarded(const std::function<void()>& handler);
QString exceptionText(const std::exception_ptr& e);  // the message of any exception we raise

} // namespace kel::ui
