/*
 * Maps each message kind to a fixed caption, icon and button set, has the dialog service show the
 * box, and returns the service's result unchanged.
 */
#include "platform/ui/Mensagem.h"
#include "platform/ui/DialogService.h"

using kel::ui::dialogs;
using kel::ui::MsgButtons;
using kel::ui::MsgIcon;

int ExibeMensagem(const QString& msg, TtipoMensagem tipoMensagem)
{
    switch (tipoMensagem) {
    case alerta:
        return dialogs().messageBox(QStringLiteral(".:: Advertência ::."), msg, MsgIcon::Warning, MsgButtons::OK);
    case erro:
        return dialogs().messageBox(QStringLiteral(".:: Erro ::."), msg, MsgIcon::Error, MsgButtons::OK);
    case confirmacao:
        return dialogs().messageBox(QStringLiteral(".:: Confirmação ::."), msg, MsgIcon::Question, MsgButtons::YesNo);
    case informacao:
        return dialogs().messageBox(QStringLiteral(".:: Informação ::."), msg, MsgIcon::Information, MsgButtons::OK);
    }
    // Reached only by a value outside the four kinds, such as 7 cast to the enum.
    return 0;
}
