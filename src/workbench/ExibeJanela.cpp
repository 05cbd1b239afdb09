/*
 * Shows a dialog modelessly at once, or modally only after the server's clock and the local one
 * are found to agree. Both clocks are read before the mode is looked at, so a failing server query
 * stops either kind of show.
 */
#include "workbench/ExibeJanela.h"
#include "core/Rotinas.h"
#include "platform/ui/DialogService.h"

namespace kel::workbench {

std::function<QDateTime()>& RelogioLocal()
{
    static std::function<QDateTime()> relogio = [] { return QDateTime::currentDateTime(); };
    return relogio;
}

bool RelogiosDivergem(const QDateTime& servidor, const QDateTime& local)
{
    // 0.125 day in milliseconds, compared exactly.
    constexpr qint64 tolerancia = 3LL * 60 * 60 * 1000;
    // Positive when the server is ahead. Local 10:00 against server 13:00 gives 10,800,000, equal
    // to the tolerance, so it passes; one millisecond more diverges.
    const qint64 diferenca = local.msecsTo(servidor);
    return diferenca > tolerancia || diferenca < -tolerancia;
}

bool MostraJanela(QDialog& janela, bool modal)
{
    // Both clocks are read in either mode; only the modal show uses them.
    const QDateTime servidor = DataHoraServidor();
    const QDateTime local = RelogioLocal()();
    if (!modal) {
        janela.show();
        janela.raise();
        janela.activateWindow();
        return true;
    }
    if (RelogiosDivergem(servidor, local)) {
        kel::ui::dialogs().messageBox(QString::fromUtf8(kel::ui::kApplicationTitle),
                                      QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                                      kel::ui::MsgIcon::Warning, kel::ui::MsgButtons::OK);
        return false;
    }
    kel::ui::dialogs().execModal(janela);
    return true;
}

bool TrazParaFrente(QDialog* aberta)
{
    if (!aberta || !aberta->isVisible() || aberta->isModal())
        return false;
    // raise alone does not restore a minimized window.
    if (aberta->isMinimized())
        aberta->showNormal();
    aberta->raise();
    aberta->activateWindow();
    return true;
}

} // namespace kel::workbench
