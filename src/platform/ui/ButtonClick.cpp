#include "platform/ui/ButtonClick.h"
#include "platform/ui/DialogService.h"
#include <QAbstractButton>

namespace kel::ui {

namespace {

// Holds a button's own handler as a child of the button, so that it lives and
// dies with it.
class OnClickBinding : public QObject {
public:
    OnClickBinding(QAbstractButton* button, ClickHandler handler)
        : QObject(button), m_handler(std::move(handler))
    {
        setObjectName(QStringLiteral("kel_onClick"));
        connect(button, &QAbstractButton::clicked, this, [this] {
            // A copy: the handler may bind the button again while it runs.
            const ClickHandler h = m_handler;
            guarded(h);
        });
    }
    ClickHandler m_handler;
};

OnClickBinding* bindingOf(const QAbstractButton* button)
{
    // Only an OnClickBinding carries this name among a button's children.
    return button ? static_cast<OnClickBinding*>(
               button->findChild<QObject*>(QStringLiteral("kel_onClick"), Qt::FindDirectChildrenOnly))
                  : nullptr;
}

} // namespace

void setOnClick(QAbstractButton* button, ClickHandler handler)
{
    if (!button)
        return;
    delete bindingOf(button);
    if (handler)
        new OnClickBinding(button, std::move(handler));
}

ClickHandler onClick(const QAbstractButton* button)
{
    const OnClickBinding* b = bindingOf(button);
    return b ? b->m_handler : ClickHandler();
}

ClickHandler takeOnClick(QAbstractButton* button)
{
    OnClickBinding* b = bindingOf(button);
    if (!b)
        return {};
    ClickHandler h = std::move(b->m_handler);
    delete b;
    return h;
}

} // namespace kel::ui
