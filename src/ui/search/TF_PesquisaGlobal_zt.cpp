/*
 * Offers a search dialog over the caller's query in two modes, told apart by emMemoria. In memory,
 * the loaded rows are narrowed by a client-side filter made from the search text and the
 * per-column filters; otherwise the search condition goes into the SQL and the query runs again.
 * Open prepares the lines, captions and panel before the modal run. Changes to the text or to a
 * column filter in memory go through filtraMemoria, which builds the filter anew from the panel
 * and m_filtrosColuna. The custom header asks for column filters, and the footer strip follows its
 * sections.
 */
#include "ui/search/TF_PesquisaGlobal_zt.h"
#include "platform/data/ValueCompare.h"
#include "platform/text/Format.h"
#include "platform/ui/DialogService.h"
#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace kel::ui::pesquisa;
using kel::db::FieldType;

namespace {

bool ehNumero(FieldType t)
{
    return t == FieldType::Int8 || t == FieldType::Int16 || t == FieldType::Int32 || t == FieldType::Int64
           || t == FieldType::Float;
}

// The result of a comparison c (<0, 0, >0) under a comparison operator.
bool satisfaz(Operador op, int c)
{
    switch (op) {
    case Igual: return c == 0;
    case Menor: return c < 0;
    case MenorIgual: return c <= 0;
    case Maior: return c > 0;
    case MaiorIgual: return c >= 0;
    case Diferente: return c != 0;
    // The LIKE operators have no meaning for a three-way result; filtro handles or replaces them
    // before it calls this.
    default: return false;
    }
}

// The in-memory filter of one field: numbers compare as numbers (the LIKE
// operators as equality), dates as dates for the comparison operators, the
// rest as texts with the case option applied to both sides.
kel::data::ClientDataSet::FilterFn filtro(int campo, FieldType tipo, Operador op, Caso caso, const QString& valor)
{
    if (ehNumero(tipo)) {
        double numero = 0;
        // The text is parsed once, outside the predicate. When it is not a number the predicate
        // rejects each row, so "abc" on a numeric column gives an empty list rather than an
        // unfiltered one.
        const bool ok = kel::text::TryStrToFloat(valor, numero);
        // Relies on the order of the enum, where Iniciado, Finalizado and Contendo come first.
        // "Contains 12" on a numeric column thus keeps 12 but not 312.
        const Operador efetivo = op <= Contendo ? Igual : op;
        // Captures by copy, because the dataset still runs the predicate long after filtro has
        // returned.
        return [=](kel::data::ClientDataSet& ds) {
            const kel::db::Field& f = ds.Fields(campo);
            if (!ok || f.IsNull())
                return false;
            return satisfaz(efetivo, kel::data::compareValues(f.Value(), numero));
        };
    }
    // A date under a LIKE operator goes on to the text branch below and is matched by its text
    // form.
    if (tipo == FieldType::DateTime && op > Contendo) {
        QDateTime data;
        const bool ok = kel::text::TryStrToDateTime(valor, data);
        return [=](kel::data::ClientDataSet& ds) {
            const kel::db::Field& f = ds.Fields(campo);
            if (!ok || f.IsNull())
                return false;
            const QDateTime v = f.AsDateTime();
            // QDateTime compares date and time together, so Igual holds only when both agree.
            return satisfaz(op, v < data ? -1 : (v > data ? 1 : 0));
        };
    }
    return [=](kel::data::ClientDataSet& ds) {
        const kel::db::Field& f = ds.Fields(campo);
        if (f.IsNull())
            return false;
        // Only the field's text is converted here: valor already comes in the chosen case from
        // valorPorCaso.
        const QString texto = caso == Caso::Maiusculas ? f.AsString().toUpper()
                              : caso == Caso::Minusculas ? f.AsString().toLower()
                                                         : f.AsString();
        switch (op) {
        case Iniciado: return texto.startsWith(valor);
        case Finalizado: return texto.endsWith(valor);
        case Contendo: return texto.contains(valor);
        // QString::compare goes by character code, not by number: in a text column "10" counts as
        // less than "9".
        default: return satisfaz(op, texto.compare(valor));
        }
    };
}

// The menu entry that stands for no filter; defineFiltroColuna reads it as a request to remove the
// column's filter.
const QString kTodos = QStringLiteral("(Todos)");

// The grid's header with a filter button at the right end of each section
// while column filtering is on; a click on the button asks for the column's
// filter instead of sorting.
class CabecalhoFiltro : public QHeaderView {
public:
    explicit CabecalhoFiltro(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

    // Receives the section and the global point of the click, where the menu opens. While it is
    // empty, presses on the button act as ordinary title clicks.
    std::function<void(int logical, const QPoint& global)> aoPedirFiltro;
    bool comFiltro = false;
    QSet<int> filtradas;   // logical sections with a filter set

    static constexpr int kLarguraBotao = 14;

    // The clickable strip in viewport coordinates, so it moves with horizontal scrolling. A
    // section that starts at 100 and is 80 wide gives x 166 to 179 over the full header height.
    QRect areaBotao(int logical) const
    {
        return QRect(sectionViewportPosition(logical) + sectionSize(logical) - kLarguraBotao, 0, kLarguraBotao, height());
    }

protected:
    // A section sized to its contents keeps its caption clear of the filter
    // button drawn at its right end.
    QSize sectionSizeFromContents(int logical) const override
    {
        QSize tamanho = QHeaderView::sectionSizeFromContents(logical);
        if (comFiltro)
            tamanho.rwidth() += kLarguraBotao;
        return tamanho;
    }

    void paintSection(QPainter* painter, const QRect& rect, int logical) const override
    {
        // The save and restore keep the base class's painter settings from reaching the arrow
        // drawn below.
        painter->save();
        QHeaderView::paintSection(painter, rect, logical);
        painter->restore();
        if (!comFiltro || rect.width() < 20)
            return;
        // An arrow pointing down inside the button strip: with the section's right edge at 179 it
        // spans x 167 to 174. Its colour tells a filtered column from an unfiltered one.
        const QRect r(rect.right() - 12, rect.center().y() - 3, 8, 6);
        QPainterPath seta;
        seta.moveTo(r.topLeft());
        seta.lineTo(r.topRight());
        seta.lineTo(r.center().x(), r.bottom());
        seta.closeSubpath();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(seta, filtradas.contains(logical) ? QColor(10, 36, 106) : QColor(128, 128, 128));
        painter->restore();
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        if (comFiltro && aoPedirFiltro && e->button() == Qt::LeftButton) {
            const int logical = logicalIndexAt(e->position().toPoint());
            if (logical >= 0 && areaBotao(logical).contains(e->position().toPoint())) {
                // The press stops here: the base class turns a press and release into
                // sectionClicked, so passing it on would sort the column as well as open its menu.
                e->accept();
                aoPedirFiltro(logical, e->globalPosition().toPoint());
                return;
            }
        }
        QHeaderView::mousePressEvent(e);
    }
};

} // namespace

TF_PesquisaGlobal_zt::TF_PesquisaGlobal_zt(QWidget* parent, kel::db::Connection* connection)
    : TF_PesquisaBase(parent, connection, true), cxGrid1(m_grid), cxGrid1DBTableView1(m_grid), qryPesquisa(m_query),
      dsp(m_provider), cdsPesquisa(m_cds), dtsPesquisa(m_source), Rodape(new QHeaderView(Qt::Horizontal, this))
{
    setObjectName(QStringLiteral("F_PesquisaGlobal_zt"));
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    m_query.Name = QStringLiteral("qryPesquisa");
    m_cds.Name = QStringLiteral("cdsPesquisa");
    cxGrid1->setAlternatingRowColors(true);
    cxGrid1->setStyleSheet(QStringLiteral("QTableView { alternate-background-color: rgb(244, 244, 236);"
                                          " selection-background-color: rgb(207, 207, 158); selection-color: black; }"
                                          "QHeaderView::section:vertical:checked { background-color: rgb(207, 207, 158); }"));

    // The header with the filter buttons takes the place of the plain one.
    auto* cabecalho = new CabecalhoFiltro(cxGrid1);
    cxGrid1->setHorizontalHeader(cabecalho);
    // A header created by hand does not react to clicks by default; without this sectionClicked is
    // not emitted and the titles do not sort.
    cabecalho->setSectionsClickable(true);
    cabecalho->setSortIndicatorShown(false);
    cabecalho->setHighlightSections(false);
    cabecalho->setStretchLastSection(true);
    connect(cabecalho, &QHeaderView::sectionClicked, this,
            [this](int c) { kel::ui::guarded([this, c] { tituloClicado(c); }); });
    cabecalho->aoPedirFiltro = [this](int coluna, const QPoint& onde) {
        kel::ui::guarded([&] {
            QMenu* menu = menuFiltroColuna(coluna);
            menu->exec(onde);
            // The menu is a child of the dialog and a new one is built for each click, so without
            // this they would pile up until the dialog dies.
            menu->deleteLater();
        });
    };

    // The footer: a strip under the grid whose sections follow its columns.
    Rodape->setObjectName(QStringLiteral("Rodape"));
    // A header takes its sections from its model, so a model without rows is enough; ajustaRodape
    // gives it the columns.
    Rodape->setModel(new QStandardItemModel(0, 0, Rodape));
    Rodape->setSectionsClickable(false);
    Rodape->setSectionResizeMode(QHeaderView::Fixed);
    Rodape->setStretchLastSection(false);
    // One row high, right under the grid: the grid keeps the rest of the room.
    Rodape->setFixedHeight(cxGrid1->verticalHeader()->defaultSectionSize());
    auto* faixa = new QWidget(this);
    faixa->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* linha = new QHBoxLayout(faixa);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->setSpacing(0);
    auto* recuo = new QWidget(faixa);
    // ajustaRodape finds the spacer by this name, so the two strings must stay equal.
    recuo->setObjectName(QStringLiteral("RodapeRecuo"));
    linha->addWidget(recuo);
    linha->addWidget(Rodape, 1);
    if (auto* raiz = qobject_cast<QVBoxLayout*>(layout()))
        raiz->insertWidget(raiz->indexOf(cxGrid1) + 1, faixa);
    connect(cabecalho, &QHeaderView::sectionCountChanged, this, [this] { ajustaRodape(); });
    connect(cabecalho, &QHeaderView::sectionResized, this,
            [this](int logical, int, int size) {
                // A resize can name a section the footer does not have yet. It is skipped here,
                // and ajustaRodape copies the widths when the column count changes.
                if (logical < Rodape->count())
                    Rodape->resizeSection(logical, size);
            });
    connect(cxGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, Rodape, &QHeaderView::setOffset);
}

// Brings the footer in line with the grid: one empty section per column, with the same width, left
// edge and scroll offset. It runs when the column count changes and again in Open once the panel
// is ready.
void TF_PesquisaGlobal_zt::ajustaRodape()
{
    auto* modelo = static_cast<QStandardItemModel*>(Rodape->model());
    const int colunas = cxGrid1->model()->columnCount();
    modelo->setColumnCount(colunas);
    for (int c = 0; c < colunas; ++c) {
        modelo->setHorizontalHeaderItem(c, new QStandardItem(QString()));
        Rodape->resizeSection(c, cxGrid1->columnWidth(c));
    }
    // The strip starts where the columns start, after the row indicator.
    if (QWidget* recuo = findChild<QWidget*>(QStringLiteral("RodapeRecuo")))
        recuo->setFixedWidth(cxGrid1->verticalHeader()->sizeHint().width() + cxGrid1->frameWidth());
    Rodape->setOffset(cxGrid1->horizontalScrollBar()->value());
}

// Goes through the model because grid columns and fields need not share positions. A column
// without a field gives "", which the callers treat as having no filter.
QString TF_PesquisaGlobal_zt::campoDaColuna(int coluna) const
{
    const int f = m_model->fieldIndex(coluna);
    return f < 0 ? QString() : m_cds.fieldDefs().at(f).name;
}

// Filters are kept by field name, not by column position; "" means that none is set.
QString TF_PesquisaGlobal_zt::filtroColuna(int coluna) const
{
    return m_filtrosColuna.value(campoDaColuna(coluna));
}

// Lists the distinct texts of a column for its filter menu, nulls left out. With "A" chosen in
// this column the list still offers "B", so the operator can switch directly from one value to the
// other.
QStringList TF_PesquisaGlobal_zt::valoresFiltroColuna(int coluna)
{
    const QString campo = campoDaColuna(coluna);
    if (!emMemoria() || campo.isEmpty() || !cdsPesquisa.Active())
        return {};
    // The rows the other filters keep: this column's filter is left out
    // while the values are read.
    const QString proprio = m_filtrosColuna.take(campo);
    // The filter changes twice below; with the controls disabled the grid does not follow the view
    // in between. Reativa enables them again on every way out, exceptions included.
    cdsPesquisa.DisableControls();
    struct Reativa {
        kel::data::ClientDataSet& ds;
        ~Reativa() { ds.EnableControls(); }
    } reativa{cdsPesquisa};
    QStringList valores;
    try {
        filtraMemoria();
        const int f = cdsPesquisa.FieldByName(campo).Index();
        for (int r = 0; r < cdsPesquisa.viewRowCount(); ++r) {
            const QVariant v = cdsPesquisa.valueAt(r, f);
            if (!v.isNull())
                valores << kel::db::variantAsString(v);
        }
    } catch (...) {
        // Put back only when there was one: an empty text in the map would count as a filter and
        // keep only rows whose text is empty.
        if (!proprio.isEmpty())
            m_filtrosColuna.insert(campo, proprio);
        filtraMemoria();
        throw;
    }
    if (!proprio.isEmpty())
        m_filtrosColuna.insert(campo, proprio);
    filtraMemoria();
    // Duplicates are told apart by case but the sort ignores it, so "ana" and "Ana" both stay. The
    // entry for no filter is added after the sort to remain first.
    valores.removeDuplicates();
    valores.sort(Qt::CaseInsensitive);
    valores.prepend(kTodos);
    return valores;
}

// Sets, replaces or removes the filter of one column, then filters the rows and repaints the
// header so that both show the same state.
void TF_PesquisaGlobal_zt::defineFiltroColuna(int coluna, const QString& valor)
{
    const QString campo = campoDaColuna(coluna);
    if (!emMemoria() || campo.isEmpty())
        return;
    if (valor.isEmpty() || valor == kTodos)
        m_filtrosColuna.remove(campo);
    else
        m_filtrosColuna.insert(campo, valor);
    filtraMemoria();
    marcaFiltros();
}

// Builds the menu with the column's current choice ticked. The values are read anew on each call,
// so they follow the other filters; running and deleting the menu is left to the caller.
QMenu* TF_PesquisaGlobal_zt::menuFiltroColuna(int coluna)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("MenuFiltroColuna"));
    auto* grupo = new QActionGroup(menu);
    const QString atual = filtroColuna(coluna);
    for (const QString& valor : valoresFiltroColuna(coluna)) {
        QAction* a = menu->addAction(valor);
        a->setCheckable(true);
        a->setChecked(valor == (atual.isEmpty() ? kTodos : atual));
        grupo->addAction(a);
        // valor is captured by copy, since the loop's reference is gone by the time the operator
        // picks an entry.
        connect(a, &QAction::triggered, this,
                [this, coluna, valor] { kel::ui::guarded([&] { defineFiltroColuna(coluna, valor); }); });
    }
    return menu;
}

void TF_PesquisaGlobal_zt::marcaFiltros()
{
    // The cast holds because the constructor installed a CabecalhoFiltro as this grid's header;
    // another header class there would break it.
    auto* cabecalho = static_cast<CabecalhoFiltro*>(cxGrid1->horizontalHeader());
    cabecalho->comFiltro = emMemoria();
    cabecalho->filtradas.clear();
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (m_filtrosColuna.contains(campoDaColuna(c)))
            cabecalho->filtradas.insert(c);
    cabecalho->viewport()->update();
}

// Splits the caller's SQL into its quoted captions and the SQL without them. From SELECT A.NOME AS
// "Nome", A.COD "Codigo" FROM A, campos gets Nome and Codigo in that order, and select keeps
// A.NOME and A.COD bare.
void TF_PesquisaGlobal_zt::LeLegendas(const QString& sql, QStringList& campos, QString& select)
{
    campos.clear();
    select = sql;
    int de = 0;
    for (;;) {
        // The scan walks sql, which does not change, so its positions hold while select shrinks.
        // An opening quote without a closing one ends the scan and stays in select.
        const int abre = int(sql.indexOf(u'"', de));
        if (abre < 0)
            break;
        const int fecha = int(sql.indexOf(u'"', abre + 1));
        if (fecha < 0)
            break;
        const QString legenda = sql.mid(abre + 1, fecha - abre - 1);
        // Captions are compared whole, so one contained in another is kept.
        // A caption goes with the AS that introduces it: the column is left
        // bare, never followed by a dangling AS.
        if (!campos.contains(legenda)) {
            campos << legenda;
            // The escape makes a caption such as "Valor (R$)" match literally instead of acting as
            // a pattern.
            const QRegularExpression comAs(QStringLiteral("(?:\\bAS\\s*)?\"") + QRegularExpression::escape(legenda)
                                               + QStringLiteral("\""),
                                           QRegularExpression::CaseInsensitiveOption);
            select.remove(comAs);
        }
        de = fecha + 1;
    }
}

// Wraps the SQL without captions as a sub-query, so the sort names result columns and not the
// inner tables' columns. Without a sort linhaOrdem gives "" and the text ends at the parenthesis.
QString TF_PesquisaGlobal_zt::linhaMemoria() const
{
    // The program's text ends its own line: a trailing "-- comment" in it
    // must not swallow the closing parenthesis and the order.
    return QStringLiteral("SELECT * FROM (") + Select + QStringLiteral("\n)") + linhaOrdem(m_ordem);
}

// The order of the steps matters: LeLegendas must fill Select before linhaMemoria uses it, the
// query must be open before the column list is made from its fields, and the panel must be ready
// before the modal run. A dialog that is not accepted gives a null QVariant.
QVariant TF_PesquisaGlobal_zt::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                    TpgStyle Style, int PacketRecord, const QString& OrderField,
                                    const Parametros& parametros)
{
    cdsPesquisa.Close();
    // The old filter holds field positions of the previous result, so it is dropped before another
    // query opens.
    cdsPesquisa.setFiltered(false);
    cdsPesquisa.Filter = nullptr;
    m_packetRecord = PacketRecord;
    cdsPesquisa.PacketRecords = PacketRecord;
    m_filtrosColuna.clear();
    m_parametros = parametros;
    m_temPesquisa = false;
    m_ordem.clear();
    if (!OrderField.trimmed().isEmpty())
        m_ordem.append({OrderField.trimmed(), false});
    LeLegendas(SQL, Campos, Select);
    // In memory no condition enters the SQL, so one line without markers will do; the database
    // search needs the markers for trocaCondicao and trocaOrdem.
    if (emMemoria())
        m_linhas = QStringList{linhaMemoria()};
    else
        m_linhas = envolveConsulta(SQL, linhaOrdem(m_ordem));
    {
        // With its signals blocked Word_Search does not announce this clear, so the search button
        // is disabled by hand.
        const QSignalBlocker b(Word_Search);
        Word_Search->clear();
        B_Localiza->setEnabled(false);
    }
    // The header knows whether it draws filter buttons before the columns
    // are sized to it.
    marcaFiltros();
    reabre();

    // The column list offers the captions; in memory they name the fields in
    // their order, in the database search each caption is its column's alias.
    QList<QPair<QString, QString>> colunas;
    // legenda takes the position among all the fields and discounts the row ids itself, so i is
    // passed unchanged.
    for (int i = 0; i < cdsPesquisa.FieldCount(); ++i)
        if (!ehRowid(cdsPesquisa.Fields(i).FieldName()))
            colunas.append({legenda(i), cdsPesquisa.Fields(i).FieldName()});
    preparaEstilo(Style, colunas, DefaultField, DefaultOperator);
    marcaFiltros();
    ajustaRodape();

    setResult(QDialog::Rejected);
    QVariant resultado;
    const int r = kel::ui::dialogs().execModal(*this);
    Campos.clear();
    if (r == QDialog::Accepted) {
        // Filter and dataset stay in place until valorColuna has read the current row; both ways
        // out of the read then clear them.
        try {
            resultado = valorColuna(ResultField);
        } catch (...) {
            cdsPesquisa.setFiltered(false);
            cdsPesquisa.Close();
            throw;
        }
        cdsPesquisa.setFiltered(false);
        cdsPesquisa.Close();
    }
    return resultado;
}

// Captions exist only for fields other than the row id, so row ids before the field are not
// counted: with fields ROWID, COD, NOME and captions Codigo, Nome, field 2 gets posicao 1 and thus
// Nome. When the captions run out, the field name serves.
QString TF_PesquisaGlobal_zt::legenda(int campo) const
{
    const QList<kel::db::FieldDef>& defs = m_cds.fieldDefs();
    const QString nome = defs.at(campo).name;
    if (!emMemoria())
        return nome;
    int posicao = 0;
    for (int i = 0; i < campo; ++i)
        if (!ehRowid(defs.at(i).name))
            ++posicao;
    return posicao < Campos.size() ? Campos[posicao] : nome;
}

// Joins the search text's condition and the column filters with AND into the dataset's one filter.
// It starts from nothing each time, so a removed condition leaves no trace, and with no condition
// at all filtering stays off.
void TF_PesquisaGlobal_zt::filtraMemoria()
{
    cdsPesquisa.setFiltered(false);
    if (!cdsPesquisa.Active())
        return;
    QList<kel::data::ClientDataSet::FilterFn> partes;
    const QString valor = valorPorCaso(Word_Search->text(), caso());
    const QString campo = campoSelecionado();
    // valorPorCaso trims the text, so spaces alone add no condition.
    if (!valor.isEmpty() && !campo.isEmpty()) {
        kel::db::Field& f = cdsPesquisa.FieldByName(campo);
        partes << filtro(f.Index(), f.DataType(), operador(), caso(), valor);
    }
    for (auto it = m_filtrosColuna.cbegin(); it != m_filtrosColuna.cend(); ++it) {
        // The field is looked up once here and then read by position for each row. The test uses
        // variantAsString, the same conversion that made the menu's entries, so a chosen entry
        // matches the rows it came from.
        const int indice = cdsPesquisa.FieldByName(it.key()).Index();
        const QString texto = it.value();
        partes << [indice, texto](kel::data::ClientDataSet& ds) {
            const kel::db::Field& f = ds.Fields(indice);
            return !f.IsNull() && kel::db::variantAsString(f.Value()) == texto;
        };
    }
    if (partes.isEmpty())
        return;
    cdsPesquisa.Filter = [partes](kel::data::ClientDataSet& ds) {
        for (const auto& p : partes)
            if (!p(ds))
                return false;
        return true;
    };
    cdsPesquisa.setFiltered(true);
}

// In memory the list narrows as the operator types; in the database search typing runs nothing,
// and the query waits for localiza.
void TF_PesquisaGlobal_zt::textoAlterado()
{
    if (emMemoria())
        filtraMemoria();
}

void TF_PesquisaGlobal_zt::localiza()
{
    if (emMemoria()) {
        filtraMemoria();
        return;
    }
    const Comparacao c = condicaoPesquisa(campoSelecionado(), operador(), caso(), Word_Search->text());
    // The three changes sit inside the callback so that reabreCom can bring the former lines and
    // search value back when the reopen fails. The sort line is not touched.
    reabreCom([&] {
        trocaCondicao(m_linhas, c.sql);
        m_temPesquisa = true;
        m_valorPesquisa = c.valor;
    });
}

// Both modes sort in the SQL and reopen the dataset. In memory the single line is built anew from
// m_ordem; otherwise only the part from the sort marker on is swapped, so the search condition
// stays. Reativa enables the controls again even when the reopen throws.
void TF_PesquisaGlobal_zt::aplicaOrdenacao()
{
    cdsPesquisa.DisableControls();
    struct Reativa {
        kel::data::ClientDataSet& ds;
        ~Reativa() { ds.EnableControls(); }
    } reativa{cdsPesquisa};
    reabreCom([&] {
        if (emMemoria())
            m_linhas = QStringList{linhaMemoria()};
        else
            trocaOrdem(m_linhas, linhaOrdem(m_ordem));
    });
}
