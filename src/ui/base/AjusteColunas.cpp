#include "ui/base/AjusteColunas.h"
#include "platform/data/DataSetTableModel.h"
#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>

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
        QList<int> larguras(n, 0);
        int total = 0;
        for (int c = 0; c < n; ++c) {
            if (g->isColumnHidden(c))
                continue;
            int conteudo = model->rowCount() > 0 ? static_cast<QAbstractItemView*>(g)->sizeHintForColumn(c) : 0;
            if (textoLivre(model, c))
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
};

} // namespace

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
    // Found by name: the class has no meta-object of its own to cast by.
    auto* ajuste = static_cast<Ajuste*>(grid->findChild<QObject*>(QLatin1String(Ajuste::kNome), Qt::FindDirectChildrenOnly));
    if (!ajuste)
        ajuste = new Ajuste(grid, fillWidth);
    ajuste->setFill(fillWidth);
    ajuste->bind();
    ajuste->ajusta();
}

} // namespace kel::ui
