#pragma once
#include "platform/data/ClientDataSet.h"
#include <QFrame>
#include <QPointer>
#include <functional>

class QHBoxLayout;
class QToolButton;
class TztFiltro;

// The settings of a filter panel.
class TKelmoranFiltro : public QObject {
    Q_OBJECT
public:
    explicit TKelmoranFiltro(TztFiltro* owner);

    // Hint of the search button; once set, the clear button's hint is
    // "Limpar Filtro".
    QString HintButton() const { return m_hint; }
    void setHintButton(const QString& hint);
    // The client dataset the search reopens.
    kel::data::ClientDataSet* MainTable = nullptr;
    bool SearchChace = false;   // kept; the panel does not use it
    QString MsgNotFound = QStringLiteral("<...>");
    // Report an empty result.
    bool ShowMessage = false;

private:
    TztFiltro* m_owner;
    QString m_hint;
};

// A filter strip across the top of a list window: the window places its
// filter inputs on it; the search button reopens the window's client dataset
// (whose query reads the inputs in OnParam) and the clear button empties the
// inputs.
class TztFiltro : public QFrame {
    Q_OBJECT
public:
    explicit TztFiltro(QWidget* parent = nullptr);

    TKelmoranFiltro* const KelmoranOptions;
    // Fills the parameters of MainTable's query from the inputs.
    std::function<void(TztFiltro*)> OnParam;

    QFrame* Panel = nullptr;          // the buttons' inner panel, on the right
    QToolButton* Button = nullptr;    // search
    QToolButton* BtnClear = nullptr;  // clear

    // Places an input on the panel, left of the buttons.
    void addInput(QWidget* input);

    // The search: OnParam, then MainTable reopened (errors reach the caller).
    void Param();
    // The clear: MainTable closed; the panel's plain edits, numeric edits and
    // date edits emptied, its plain combo boxes back to their first item,
    // wherever they stand on the panel (in the containers that group them
    // too). Derived classes keep their values.
    void Clear();

private:
    QHBoxLayout* m_inputs = nullptr;
};
