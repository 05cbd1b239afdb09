#pragma once
#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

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
