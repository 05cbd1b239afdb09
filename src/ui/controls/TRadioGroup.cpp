/*
 * Keeps a column of radio buttons whose ids are their positions in the item list, so the checked
 * id is the item index and -1 means none. A separate helper groups buttons that already exist.
 */
#include "ui/controls/TRadioGroup.h"
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(QWidget* parent)
    : QGroupBox(parent), m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
    new QVBoxLayout(this);
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // Moving from item 0 to 2 toggles both buttons; only the checked one is passed on, so a
        // single signal carries 2, and clearing the selection sends none.
        if (checked)
            emit itemIndexChanged(id);
    });
}

void TRadioGroup::setItems(const QStringList& items)
{
    // buttons() returns a copy of the list, so the loop can remove from the group. The old
    // selection goes with its button, leaving ItemIndex at -1.
    for (QAbstractButton* b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    m_items = items;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        m_group->addButton(b, i);
        layout()->addWidget(b);
    }
}

int TRadioGroup::ItemIndex() const
{
    return m_group->checkedId();
}

void TRadioGroup::setItemIndex(int index)
{
    if (index < 0 || index >= m_items.size()) {
        // No selection: an exclusive group cannot uncheck directly.
        m_group->setExclusive(false);
        for (QAbstractButton* b : m_group->buttons())
            b->setChecked(false);
        m_group->setExclusive(true);
        return;
    }
    m_group->button(index)->setChecked(true);
}

QButtonGroup* kel::ui::grupoExclusivo(QObject* dono, std::initializer_list<QAbstractButton*> opcoes)
{
    auto* grupo = new QButtonGroup(dono);
    grupo->setExclusive(true);
    int id = 0;
    for (QAbstractButton* b : opcoes)
        grupo->addButton(b, id++);
    // A button that came in checked stays so; otherwise the first, id 0, is chosen. The size test
    // keeps begin() from being read on an empty list.
    if (!grupo->checkedButton() && opcoes.size() > 0)
        (*opcoes.begin())->setChecked(true);
    return grupo;
}
