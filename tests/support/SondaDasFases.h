#pragma once
// Whether a window stays alive through the phases of a step: an event is
// posted as each phase begins, and a phase whose event arrived before the
// next one began let the window process its events within it.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QStringList>

namespace testsupport {

class SondaDasFases : public QObject {
public:
    // A phase begins (call it from the step's phase callback).
    void comeca(const QString& fase)
    {
        fases << fase;
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }
    QStringList fases;       // the phases begun, in order
    QStringList entregues;   // for each event delivered, the phase running then

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        entregues << fases.last();
        return true;
    }
};

} // namespace testsupport
