#include "ui/base/AjusteColunas.h"
#include "platform/data/DataSetTableModel.h"
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>
#include <array>

namespace kel::ui {

namespace {

// Widest a text column grows for its values (its caption may make it wider).
constexpr int kLarguraMaximaTexto = 260;
// Rows whose values are measured.
constexpr int kLinhasMedidas = 200;

bool textoLivre(const QAbstractItemModel* model, int column)
{
    auto* m = qobject_cast<const kel::data::DataSetTableModel*>(model);
    if (!m || !m->dataSet())
        return true;
    const int f = m->fieldIndex(column);
    if (f < 0)
        return true;
    switch (m->dataSet()->fieldDefs()[f].type) {
    case kel::db::FieldType::String:
    case kel::db::FieldType::Memo:
    case kel::db::FieldType::Unknown:
        return true;
    default:
        return false;
    }
}

// The grid's stock delegate, with one thing more: while the columns are being
// fitted, a cell that shows what another cell of its column already showed
// (the same text, tick and alignment) takes that cell's measure instead of
// being laid out again, so that a column of two hundred equal dates or
// amounts is measured once. A cell with its own font, icon or size is
// measured as always, and outside a fit nothing is kept.
class DelegateMedida : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The measures live from one begin to its end: between fits the grid's
    // values, fonts and style may change.
    void comecaMedida()
    {
        m_medidas.clear();
        m_medindo = true;
    }
    void terminaMedida()
    {
        m_medindo = false;
        m_medidas.clear();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!m_medindo || !index.isValid())
            return QStyledItemDelegate::sizeHint(option, index);
        std::array<QModelRoleData, 6> papeis = {QModelRoleData(Qt::DisplayRole), QModelRoleData(Qt::CheckStateRole),
                                                QModelRoleData(Qt::TextAlignmentRole), QModelRoleData(Qt::FontRole),
                                                QModelRoleData(Qt::DecorationRole), QModelRoleData(Qt::SizeHintRole)};
        index.multiData(papeis);
        const QVariant& texto = papeis[0].data();
        const QVariant& marca = papeis[1].data();
        const QVariant& alinhamento = papeis[2].data();
        const bool comum = (!texto.isValid() || texto.typeId() == QMetaType::QString) &&
                           (!marca.isValid() || marca.canConvert<int>()) && !papeis[3].data().isValid() &&
                           !papeis[4].data().isValid() && !papeis[5].data().isValid();
        int alinha = -1;
        if (alinhamento.metaType() == QMetaType::fromType<Qt::Alignment>())
            alinha = int(alinhamento.value<Qt::Alignment>());
        else if (alinhamento.metaType() == QMetaType::fromType<Qt::AlignmentFlag>())
            alinha = int(alinhamento.value<Qt::AlignmentFlag>());
        else if (alinhamento.isValid() && alinhamento.canConvert<int>())
            alinha = alinhamento.toInt();
        if (!comum || (alinhamento.isValid() && alinha < 0))
            return QStyledItemDelegate::sizeHint(option, index);
        const Chave chave{index.column(), texto.isValid(), texto.toString(), marca.isValid() ? marca.toInt() : -1, alinha};
        if (const auto it = m_medidas.constFind(chave); it != m_medidas.constEnd())
            return it.value();
        const QSize medida = QStyledItemDelegate::sizeHint(option, index);
        m_medidas.insert(chave, medida);
        return medida;
    }

private:
    struct Chave {
        int coluna;
        bool temTexto;
        QString texto;
        int marca;
        int alinhamento;
        bool operator==(const Chave& o) const
        {
            return coluna == o.coluna && temTexto == o.temTexto && marca == o.marca && alinhamento == o.alinhamento &&
                   texto == o.texto;
        }
        friend size_t qHash(const Chave& c, size_t semente = 0)
        {
            return qHashMulti(semente, c.coluna, c.temTexto, c.texto, c.marca, c.alinhamento);
        }
    };

    bool m_medindo = false;
    mutable QHash<Chave, QSize> m_medidas;
};

class Ajuste : public QObject {
public:
    static constexpr const char* kNome = "kel_ajusteColunas";

    Ajuste(QTableView* grid, bool fillWidth) : QObject(grid), m_grid(grid), m_fill(fillWidth)
    {
        setObjectName(QLatin1String(kNome));
        grid->installEventFilter(this);
        m_viewport = grid->viewport();
        m_viewport->installEventFilter(this);
    }

    void setFill(bool fill) { m_fill = fill; }
    void inteira(int column) { m_inteiras.insert(column); }

    void bind()
    {
        QAbstractItemModel* model = m_grid->model();
        if (model == m_model)
            return;
        if (m_model)
            disconnect(m_model, nullptr, this, nullptr);
        m_model = model;
        if (!model)
            return;
        connect(model, &QAbstractItemModel::modelReset, this, &Ajuste::ajusta);
        connect(model, &QAbstractItemModel::layoutChanged, this, &Ajuste::ajusta);
        // The first rows of an empty grid size it; later packets do not move
        // the columns under the operator's eyes.
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int) {
            if (first == 0)
                ajusta();
        });
    }

    void ajusta()
    {
        QTableView* g = m_grid;
        QAbstractItemModel* model = g->model();
        if (!model)
            return;
        g->ensurePolished();
        QHeaderView* header = g->horizontalHeader();
        header->ensurePolished();
        const int n = model->columnCount();
        // The measures taken for this fit only (see DelegateMedida).
        auto* medida = dynamic_cast<DelegateMedida*>(g->itemDelegate());
        struct Medicao {
            DelegateMedida* d;
            explicit Medicao(DelegateMedida* delegado) : d(delegado)
            {
                if (d)
                    d->comecaMedida();
            }
            ~Medicao()
            {
                if (d)
                    d->terminaMedida();
            }
        } medicao(medida);
        QList<int> larguras(n, 0);
        int total = 0;
        for (int c = 0; c < n; ++c) {
            if (g->isColumnHidden(c))
                continue;
            int conteudo = model->rowCount() > 0 ? static_cast<QAbstractItemView*>(g)->sizeHintForColumn(c) : 0;
            if (textoLivre(model, c) && !m_inteiras.contains(c))
                conteudo = std::min(conteudo, kLarguraMaximaTexto);
            larguras[c] = std::max(larguraTitulo(g, c), conteudo);
            total += larguras[c];
        }
        const int disponivel = g->viewport()->width();
        if (m_fill && total > 0 && total < disponivel) {
            // The spare width shared in proportion to each column's own.
            int resto = disponivel - total;
            for (int c = 0; c < n && resto > 0; ++c) {
                if (larguras[c] == 0)
                    continue;
                const int extra = int(qint64(disponivel - total) * larguras[c] / total);
                larguras[c] += std::min(extra, resto);
                resto -= std::min(extra, resto);
            }
        }
        const bool estica = header->stretchLastSection();
        header->setStretchLastSection(false);
        for (int c = 0; c < n; ++c)
            if (larguras[c] > 0)
                header->resizeSection(c, larguras[c]);
        header->setStretchLastSection(estica);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // At the first show the grid's style sheet and fonts are in force.
        if (o == m_grid && e->type() == QEvent::Show && !m_shown) {
            m_shown = true;
            ajusta();
        } else if (o == m_grid && (e->type() == QEvent::StyleChange || e->type() == QEvent::FontChange) && m_shown) {
            ajusta();
        } else if (o == m_viewport && e->type() == QEvent::Resize && m_fill && m_shown) {
            // (The viewport kept from the start: while the grid is being
            // destroyed its events still come, and it is no grid any more.)
            ajusta();
        }
        return false;
    }

private:
    QTableView* m_grid;
    QWidget* m_viewport = nullptr;
    QPointer<QAbstractItemModel> m_model;
    bool m_fill;
    bool m_shown = false;
    QSet<int> m_inteiras;
};

} // namespace

void colunaInteira(QTableView* grid, int column)
{
    auto* ajuste = grid ? static_cast<Ajuste*>(grid->findChild<QObject*>(QLatin1String(Ajuste::kNome), Qt::FindDirectChildrenOnly))
                        : nullptr;
    if (!ajuste)
        return;
    ajuste->inteira(column);
    ajuste->ajusta();
}

int larguraTitulo(const QTableView* grid, int column)
{
    const QHeaderView* header = grid->horizontalHeader();
    // The header's own measure of the caption (font, padding, sort mark);
    // never less than the caption's text with a few pixels either side.
    const QString caption = grid->model() ? grid->model()->headerData(column, Qt::Horizontal).toString() : QString();
    const int texto = header->fontMetrics().horizontalAdvance(caption) + 12;
    return std::max(header->sectionSizeHint(column), texto);
}

void ajustaColunas(QTableView* grid, bool fillWidth)
{
    if (!grid)
        return;
    // Long texts are cut at the right with "...", on one line.
    grid->setWordWrap(false);
    grid->setTextElideMode(Qt::ElideRight);
    // The values of the first rows size a column: enough to see what it
    // holds, without reading every row of a long file at each reload.
    grid->horizontalHeader()->setResizeContentsPrecision(kLinhasMedidas);
    // The stock delegate gives way to the same one that measures a repeated
    // value once; a delegate of the window's own stays as it is.
    if (QAbstractItemDelegate* atual = grid->itemDelegate();
        atual && atual->metaObject() == &QStyledItemDelegate::staticMetaObject && !dynamic_cast<DelegateMedida*>(atual)) {
        grid->setItemDelegate(new DelegateMedida(grid));
        if (atual->parent() == grid)
            delete atual;
    }
    // Found by name: the class has no meta-object of its own to cast by.
    auto* ajuste = static_cast<Ajuste*>(grid->findChild<QObject*>(QLatin1String(Ajuste::kNome), Qt::FindDirectChildrenOnly));
    if (!ajuste)
        ajuste = new Ajuste(grid, fillWidth);
    ajuste->setFill(fillWidth);
    ajuste->bind();
    ajuste->ajusta();
}

} // namespace kel::ui
