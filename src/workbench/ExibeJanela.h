#pragma once
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QDialog>
#include <QPointer>
#include <functional>

// Showing a workbench's list window as the host's window exports do: modally
// after checking that the database server's clock and the computer's clock
// agree within three hours, or modelessly at once.
namespace kel::workbench {

// The computer's clock as the check reads it; tests replace it.
std::function<QDateTime()>& RelogioLocal();

// Whether the two clocks are more than 3 hours (0.125 day) apart in either
// direction; exactly 3 hours is accepted.
bool RelogiosDivergem(const QDateTime& servidor, const QDateTime& local);

// The steps of ExibeJanela without the freeing: reads the server's and then
// the local clock; modal: warns and returns false when they diverge, else runs
// the window modally (through the dialog service) and returns true; modeless:
// shows the window, brings it to the front and returns true.
bool MostraJanela(QDialog& janela, bool modal);

// ExibeJanela (window, modal flag). janela is the global variable of the
// window. Modal: after the check and the show (or the warning) the window is
// freed and the variable emptied, also when a failure leaves here. Modeless:
// the window stays and frees itself when closed; the variable empties when it
// is destroyed. Failures (the server clock query included) reach the caller.
template <class Janela>
void ExibeJanela(Janela*& janela, bool modal)
{
    if (!modal) {
        // The variable follows the window's life: a closed modeless window
        // leaves it empty.
        janela->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(janela, &QObject::destroyed, janela, [&janela, w = static_cast<QObject*>(janela)] {
            if (static_cast<QObject*>(janela) == w)
                janela = nullptr;
        });
        MostraJanela(*janela, false);
        return;
    }
    struct Libera {
        Janela*& j;
        ~Libera()
        {
            Janela* w = j;
            j = nullptr;
            // Freed at once the framework's way, so that the window's own
            // FormDestroy runs (a plain delete reaches only the base's).
            if (w) {
                w->deleteLater();
                QCoreApplication::sendPostedEvents(w, QEvent::DeferredDelete);
            }
        }
    } libera{janela};
    MostraJanela(*janela, true);
}

// A second modeless call while a modeless window of that kind is open: the
// open one comes to the front (true); false when there is none.
bool TrazParaFrente(QDialog* aberta);

} // namespace kel::workbench
