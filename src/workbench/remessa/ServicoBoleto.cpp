#include "workbench/remessa/ServicoBoleto.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Mensagem.h"

void ServicoBoletoNaoConfigurado()
{
    ExibeMensagem(QStringLiteral("O serviço de registro de boletos (PlugBoleto) não está configurado nesta instalação.\r"
                                 "Contas do tipo \"PlugBoleto\" (PM e PA) não podem gerar nem enviar remessas por aqui."),
                  alerta);
    kel::ui::Abort();
}
