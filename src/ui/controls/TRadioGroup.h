#pragma once
#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>
#include <initializer_list>

class QAbstractButton;

// A captioned group of radio buttons addressed by item index (-1: none).
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget* parent = nullptr);
    void setItems(const QStringList& items);
    QStringList Items() const { return m_items; }
    int ItemIndex() const;
    void setItemIndex(int index);

signals:
    void itemIndexChanged(int index);

private:
    QStringList m_items;
    QButtonGroup* m_group;
};

namespace kel::ui {

// Puts the options into one exclusive group owned by dono: exactly one of
// them is checked from the moment one is (the checked one cannot be
// unchecked), whatever other buttons share their parent. The first given is
// checked when none is.
QButtonGroup* grupoExclusivo(QObject* dono, std::initializer_list<QAbstractButton*> opcoes);

} // namespace kel::ui
