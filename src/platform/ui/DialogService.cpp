/*
 * Routes message boxes to one replaceable dialog service and turns exceptions that leave a handler
 * into an error box. guarded() runs the handler, gets the text from exceptionText() and shows it
 * through dialogs(), so an installed service receives errors and plain messages alike.
 */
#include "platform/ui/DialogService.h"
#include "platform/db/DbError.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"

namespace kel::ui {

namespace {

// The service in use; the Qt one is created only when something first asks,
// so that programs and tests that install their own never build it.
std::shared_ptr<DialogService>& currentService()
{
    static std::shared_ptr<DialogService> service;
    return service;
}

} // namespace

void DialogService::showMessage(const QString& text)
{
    messageBox(QString::fromUtf8(kApplicationTitle), text, MsgIcon::None, MsgButtons::OK);
}

DialogService& dialogs()
{
    auto& service = currentService();
    if (!service)
        service = makeQtDialogService();
    return *service;
}

void setDialogService(std::shared_ptr<DialogService> service)
{
    // Null is accepted: the next dialogs() then builds the Qt service. A reference taken earlier
    // from dialogs() does not keep the replaced service alive.
    currentService() = std::move(service);
}

void Abort()
{
    throw SilentAbort();
}

QString exceptionText(const std::exception_ptr& e)
{
    if (!e)
        return {};
    try {
        std::rethrow_exception(e);
    } catch (const kel::db::DbError& x) {
        return x.message();
    } catch (const kel::text::ConvertError& x) {
        return x.message();
    } catch (const kel::text::EncodeError& x) {
        return x.message();
    } catch (const std::exception& x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}

bool guarded(const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (const SilentAbort&) {
        // Must stand before the catch-all, which would otherwise show "Operation aborted" in an
        // error box.
        return false;
    } catch (...) {
        const QString text = exceptionText(std::current_exception());
        dialogs().messageBox(QString::fromUtf8(kApplicationTitle), text, MsgIcon::Error, MsgButtons::OK);
        return false;
    }
}

} // namespace kel::ui
