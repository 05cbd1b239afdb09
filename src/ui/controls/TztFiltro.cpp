#include "ui/controls/TztFiltro.h"
#include "core/Rotinas.h"
#include "platform/ui/DialogService.h"
#include "ui/controls/TztPesquisa.h"
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <typeinfo>

TKelmoranFiltro::TKelmoranFiltro(TztFiltro* owner) : QObject(owner), m_owner(owner) {}

void TKelmoranFiltro::setHintButton(const QString& hint)
{
    m_hint = hint;
    if (m_owner->Button)
        m_owner->Button->setToolTip(hint);
    if (m_owner->BtnClear)
        m_owner->BtnClear->setToolTip(QStringLiteral("Limpar Filtro"));
}

TztFiltro::TztFiltro(QWidget* parent) : QFrame(parent), KelmoranOptions(new TKelmoranFiltro(this))
{
    setFixedHeight(50);
    setFrameShape(QFrame::StyledPanel);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 2, 2);
    m_inputs = new QHBoxLayout;
    m_inputs->setSpacing(6);
    layout->addLayout(m_inputs);
    layout->addStretch(1);

    // The buttons' panel: lowered inside, raised outside, buttons at its bottom.
    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFixedWidth(29);
    Panel->setFrameShape(QFrame::Panel);
    Panel->setFrameShadow(QFrame::Sunken);
    Panel->setLineWidth(1);
    auto* coluna = new QVBoxLayout(Panel);
    coluna->setContentsMargins(1, 1, 1, 1);
    coluna->setSpacing(0);
    coluna->addStretch(1);
    Button = new QToolButton(Panel);
    Button->setObjectName(QStringLiteral("Button"));
    Button->setAutoRaise(true);
    Button->setIcon(GlyphLupa());
    BtnClear = new QToolButton(Panel);
    BtnClear->setObjectName(QStringLiteral("BtnClear"));
    BtnClear->setAutoRaise(true);
    BtnClear->setIcon(GlyphLimpar());
    coluna->addWidget(Button);
    coluna->addWidget(BtnClear);
    layout->addWidget(Panel);

    connect(Button, &QToolButton::clicked, this, [this] { kel::ui::guarded([this] { Param(); }); });
    connect(BtnClear, &QToolButton::clicked, this, [this] { kel::ui::guarded([this] { Clear(); }); });
}

void TztFiltro::addInput(QWidget* input)
{
    input->setParent(this);
    m_inputs->addWidget(input);
}

void TztFiltro::Param()
{
    kel::data::ClientDataSet* tabela = KelmoranOptions->MainTable;
    if (!tabela)
        throw kel::core::Error(QStringLiteral("Propriedade MainTable não Informada"));
    if (OnParam)
        OnParam(this);
    tabela->Close();
    tabela->Open();
    if (tabela->IsEmpty() && KelmoranOptions->ShowMessage)
        throw kel::core::Error(KelmoranOptions->MsgNotFound);
}

namespace {

// Widgets that hold their own parts (an edit inside a spin box or an editable
// combo, a grid's editors): the clear treats them whole, never their insides.
bool ehEntrada(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
           || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

// Empties one input of the exact classes the clear knows; any other widget
// is left as it is.
void limpaEntrada(QWidget* w)
{
    const std::type_info& classe = typeid(*w);
    if (classe == typeid(QLineEdit)) {
        static_cast<QLineEdit*>(w)->clear();
    } else if (qstrcmp(w->metaObject()->className(), "TNumEdit") == 0) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
        else
            w->setProperty("text", QString());
    } else if (classe == typeid(QDateEdit)) {
        // A date edit shows empty at its minimum date (its special value).
        auto* d = static_cast<QDateEdit*>(w);
        if (d->specialValueText().isEmpty())
            d->setSpecialValueText(QStringLiteral(" "));
        d->setDate(d->minimumDate());
    } else if (classe == typeid(QComboBox)) {
        auto* c = static_cast<QComboBox*>(w);
        if (c->count() > 0)
            c->setCurrentIndex(0);
    }
}

// The panel's inputs wherever the window laid them out on it: inside the
// containers (frames, group boxes, plain widgets) that group them, but not
// inside another input nor inside the panel's own button column.
void limpaEntradas(QWidget* pai, const QWidget* excluido)
{
    for (QWidget* w : pai->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w == excluido)
            continue;
        limpaEntrada(w);
        if (!ehEntrada(w))
            limpaEntradas(w, excluido);
    }
}

} // namespace

void TztFiltro::Clear()
{
    if (KelmoranOptions->MainTable)
        KelmoranOptions->MainTable->Close();
    // Only inputs of these exact classes (their descendants keep their values).
    limpaEntradas(this, Panel);
}
