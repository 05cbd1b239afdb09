#pragma once
// Windows run in real modal loops: the Qt dialog service runs their exec(),
// and a script of steps acts on them from the event loop, each on the window
// that is then the active modal one, as an operator would.
#include "support/LacosModais.h"
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace workbenchtest {

// The steps run in the order given. A step waits until the program waits on
// a visible window of its type and on nothing else (see LacosModais: a window
// closed in its run is not left until the code that opened it has returned),
// and no step is still acting on that window: a step whose action opens
// another modal window stays on the stack until that window's run ends, and
// a page shown again meanwhile is the next step's only once the action that
// left it has returned. A step that does not find its window in a while
// (counted from the last step that began or ended) fails the test and ends
// every modal window still open, so that a broken road fails instead of
// hanging.
class RoteiroModal : public QObject {
public:
    RoteiroModal() : m_lacos(testsupport::LacosModais::instala()) {}

    template <class W>
    void passo(const char* nome, std::function<void(W&)> acao)
    {
        m_passos.push_back({QString::fromUtf8(nome), [](QWidget* w) { return qobject_cast<W*>(w) != nullptr; },
                            [acao](QWidget& w) { acao(static_cast<W&>(w)); }});
    }

    // Arms the script; the steps run once a modal loop turns.
    void inicia()
    {
        m_prazo = QDeadlineTimer(kPrazoMs);
        agenda();
    }

    // Steps that never ran (empty when the whole road was walked).
    QStringList pendentes() const
    {
        QStringList r;
        for (const Passo& p : m_passos)
            r << p.nome;
        return r;
    }

private:
    static constexpr int kPrazoMs = 15000;

    struct Passo {
        QString nome;
        std::function<bool(QWidget*)> tipo;
        std::function<void(QWidget&)> acao;
    };

    void agenda() { QTimer::singleShot(10, this, [this] { tenta(); }); }

    void tenta()
    {
        if (m_desistiu) {
            // Ends the modal windows one by one, innermost first.
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                d->reject();
                agenda();
            }
            return;
        }
        if (m_passos.empty())
            return;
        Passo& p = m_passos.front();
        QWidget* ativa = m_lacos->emRepouso();
        if (ativa && p.tipo(ativa) && !m_agindo.contains(ativa)) {
            const Passo passo = p;
            m_passos.pop_front();
            m_prazo = QDeadlineTimer(kPrazoMs);
            agenda();
            const QPointer<QWidget> janela = ativa;
            m_agindo.append(janela);
            passo.acao(*ativa);
            m_agindo.removeAll(janela);
            m_agindo.removeAll(nullptr);
            m_prazo = QDeadlineTimer(kPrazoMs);
            return;
        }
        if (m_prazo.hasExpired()) {
            QWidget* modal = QApplication::activeModalWidget();
            ADD_FAILURE() << "step \"" << p.nome.toStdString() << "\" never found its window; the active modal window is "
                          << (modal ? modal->metaObject()->className() : "none")
                          << (modal && !ativa ? ", not waiting on the operator alone" : "");
            m_desistiu = true;
        }
        agenda();
    }

    std::shared_ptr<testsupport::LacosModais> m_lacos;
    std::deque<Passo> m_passos;
    QList<QPointer<QWidget>> m_agindo;
    QDeadlineTimer m_prazo;
    bool m_desistiu = false;
};

} // namespace workbenchtest
