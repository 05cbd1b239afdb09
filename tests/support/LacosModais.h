#pragma once
// The Qt dialog service, keeping account of the modal runs it has under way,
// so that a test acting as the operator acts on a window only when the
// program waits on that window and on nothing else.
//
// A window closed in its modal run is out of sight at once, but its run ends
// only when its event loop turns again; the code that opened it then goes on
// (gives the focus back, reads a list again) and returns. Whatever a timer of
// the test does in between happens inside that unwinding run, where no
// operator could ever act: the window under the closed one is already the
// active modal widget, but its own code has not resumed yet.
#include "platform/ui/DialogService.h"
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <memory>
#include <vector>

namespace testsupport {

class LacosModais : public QObject, public kel::ui::DialogService, public std::enable_shared_from_this<LacosModais> {
public:
    LacosModais() : m_qt(kel::ui::makeQtDialogService()) { qApp->installEventFilter(this); }

    // Puts a new one in place as the dialog service and returns it.
    static std::shared_ptr<LacosModais> instala()
    {
        auto servico = std::make_shared<LacosModais>();
        kel::ui::setDialogService(servico);
        return servico;
    }

    // The active modal window, when the program waits on it alone: its run is
    // the innermost one under way and its own event loop is the one turning
    // (no other window's run unwinding, no local loop of the code waiting
    // inside it). Null otherwise.
    QWidget* emRepouso() const
    {
        QWidget* ativa = QApplication::activeModalWidget();
        if (!ativa || !ativa->isVisible() || m_corridas.empty())
            return nullptr;
        const Corrida& topo = m_corridas.back();
        if (topo.janela != ativa || QThread::currentThread()->loopLevel() != topo.nivel)
            return nullptr;
        return ativa;
    }

    int messageBox(const QString& caption, const QString& text, kel::ui::MsgIcon icon, kel::ui::MsgButtons buttons) override
    {
        const Corre corre(*this, nullptr);
        return m_qt->messageBox(caption, text, icon, buttons);
    }
    QString openFile(const kel::ui::FileDialogOptions& o) override
    {
        const Corre corre(*this, nullptr);
        return m_qt->openFile(o);
    }
    QString saveFile(const kel::ui::FileDialogOptions& o) override
    {
        const Corre corre(*this, nullptr);
        return m_qt->saveFile(o);
    }
    QString chooseDirectory(const QString& title, const QString& initialDir) override
    {
        const Corre corre(*this, nullptr);
        return m_qt->chooseDirectory(title, initialDir);
    }
    int execModal(QDialog& dialog) override
    {
        const Corre corre(*this, &dialog);
        return m_qt->execModal(dialog);
    }
    void beep() override { m_qt->beep(); }

protected:
    // A box or a file dialog is built inside the Qt service: its run learns
    // which window it is when that window shows itself modally, before its
    // event loop starts.
    bool eventFilter(QObject* alvo, QEvent* e) override
    {
        if (e->type() == QEvent::Show && !m_corridas.empty()) {
            Corrida& topo = m_corridas.back();
            auto* w = qobject_cast<QWidget*>(alvo);
            if (!topo.janela && !topo.conhecida && w && w->isWindow() && w->testAttribute(Qt::WA_ShowModal)
                && QThread::currentThread()->loopLevel() == topo.nivel - 1) {
                topo.janela = w;
                topo.conhecida = true;
            }
        }
        return QObject::eventFilter(alvo, e);
    }

private:
    struct Corrida {
        QPointer<QWidget> janela;
        // The level of the run's own event loop (the one its exec() starts).
        int nivel = 0;
        bool conhecida = false;
    };
    // One run, from the call that starts it to the call's return (the
    // service stays alive meanwhile, should a test put another in its place).
    struct Corre {
        Corre(LacosModais& s, QDialog* janela) : servico(s.shared_from_this())
        {
            servico->m_corridas.push_back({janela, QThread::currentThread()->loopLevel() + 1, janela != nullptr});
        }
        ~Corre() { servico->m_corridas.pop_back(); }
        std::shared_ptr<LacosModais> servico;
    };

    std::shared_ptr<kel::ui::DialogService> m_qt;
    std::vector<Corrida> m_corridas;
};

} // namespace testsupport
