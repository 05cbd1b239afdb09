#include "platform/ui/GuardedEvents.h"
#include "platform/ui/DialogService.h"
#include <QEvent>
#include <QObject>

namespace kel::ui {

namespace {

// Stands between the watched objects and a filter: one per filter, its child.
class GuardaDeFiltro : public QObject {
public:
    explicit GuardaDeFiltro(QObject* filtro) : QObject(filtro), m_filtro(filtro)
    {
        setObjectName(QStringLiteral("kel_guardedFilter"));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return guardedEvent(event, [&] { return m_filtro->eventFilter(watched, event); });
    }

private:
    QObject* const m_filtro;   // the parent: outlives the guard
};

GuardaDeFiltro* guardaDe(QObject* filtro, bool cria)
{
    // Only a guard carries this name among a filter's children.
    auto* guarda = static_cast<GuardaDeFiltro*>(
        filtro->findChild<QObject*>(QStringLiteral("kel_guardedFilter"), Qt::FindDirectChildrenOnly));
    if (!guarda && cria)
        guarda = new GuardaDeFiltro(filtro);
    return guarda;
}

} // namespace

bool guardedEvent(QEvent* event, const std::function<bool()>& handler)
{
    bool resposta = false;
    if (guarded([&] { resposta = handler(); }))
        return resposta;
    if (event)
        event->setAccepted(event->type() != QEvent::Close);
    return true;
}

void installGuardedEventFilter(QObject* watched, QObject* filter)
{
    if (watched && filter)
        watched->installEventFilter(guardaDe(filter, true));
}

void removeGuardedEventFilter(QObject* watched, QObject* filter)
{
    if (!watched || !filter)
        return;
    if (GuardaDeFiltro* guarda = guardaDe(filter, false))
        watched->removeEventFilter(guarda);
}

} // namespace kel::ui
