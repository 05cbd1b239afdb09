#include "ui/controls/TztFiltro.h"
#include "core/Rotinas.h"
#include "platform/ui/DialogService.h"
#include "ui/controls/TztPesquisa.h"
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

void TztFiltro::Clear()
{
    if (KelmoranOptions->MainTable)
        KelmoranOptions->MainTable->Close();
    // Only the inputs standing on this panel, and only of these exact classes
    // (their descendants keep their values).
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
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
}
