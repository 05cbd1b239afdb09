#include "ui/controls/FocusBack.h"
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace kel::ui {

namespace {
int g_returning = 0;
}

void takeFocusBack(QLineEdit* edit)
{
    ++g_returning;
    // No context object: the count must come down even when the edit is gone.
    QTimer::singleShot(0, [target = QPointer<QLineEdit>(edit)] {
        if (target) {
            target->setFocus(Qt::OtherFocusReason);
            target->selectAll();
        }
        --g_returning;
    });
}

bool focusReturning()
{
    return g_returning > 0;
}

} // namespace kel::ui
