#include "ui/base/FundoEdicao.h"
#include <QWidget>

namespace kel::ui {

void fundoEdicao(QWidget* entry, bool editable)
{
    if (!entry)
        return;
    // A rule without a selector would apply to every widget inside the
    // entry too; the property marks the entry alone.
    entry->setProperty("kelFundoEdicao", true);
    entry->setStyleSheet(editable ? QStringLiteral("*[kelFundoEdicao=\"true\"] { background-color: white; }")
                                  : QStringLiteral("*[kelFundoEdicao=\"true\"] { background-color: rgb(212, 208, 200); }"));
}

} // namespace kel::ui
