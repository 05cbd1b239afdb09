#pragma once
// Another operator's step put at a boundary of this operator's: it runs just
// before the first box whose text holds a given text is shown (a
// confirmation the window asks after it read the rows and before it writes).
#include "platform/ui/DialogService.h"
#include "platform/ui/ScriptedDialogs.h"
#include <functional>
#include <memory>
#include <utility>

namespace workbenchtest {

// The fixture's scripted answers, with the other operator's step run just
// before the first box whose text holds `texto` is shown.
class AntesDaCaixa : public kel::ui::DialogService {
public:
    AntesDaCaixa(kel::ui::ScriptedDialogs& roteiro, QString texto, std::function<void()> passo)
        : m_roteiro(roteiro), m_texto(std::move(texto)), m_passo(std::move(passo))
    {
    }
    int messageBox(const QString& caption, const QString& text, kel::ui::MsgIcon icon, kel::ui::MsgButtons buttons) override
    {
        if (m_passo && text.contains(m_texto))
            std::exchange(m_passo, {})();
        return m_roteiro.messageBox(caption, text, icon, buttons);
    }
    QString openFile(const kel::ui::FileDialogOptions& o) override { return m_roteiro.openFile(o); }
    QString saveFile(const kel::ui::FileDialogOptions& o) override { return m_roteiro.saveFile(o); }
    QString chooseDirectory(const QString& t, const QString& d) override { return m_roteiro.chooseDirectory(t, d); }
    int execModal(QDialog& dialog) override { return m_roteiro.execModal(dialog); }
    bool rodou() const { return !m_passo; }

private:
    kel::ui::ScriptedDialogs& m_roteiro;
    QString m_texto;
    std::function<void()> m_passo;
};

// The service `s` installed again, without taking it over.
inline std::shared_ptr<kel::ui::DialogService> semDono(kel::ui::DialogService& s)
{
    return std::shared_ptr<kel::ui::DialogService>(&s, [](kel::ui::DialogService*) {});
}

} // namespace workbenchtest
