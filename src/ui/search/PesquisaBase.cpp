/*
 * Builds search SQL as a list of lines and runs it behind a dialog with a result grid.
 * envolveConsulta wraps a query and adds two marker lines; trocaCondicao and trocaOrdem replace
 * what follows each marker, so condition and order change independently. The typed text stays out
 * of the SQL and travels as a parameter value. reabre hands lines and parameters to m_query, opens
 * m_cds on top of it and rebuilds the grid's columns. reabreCom and defineOrdenacao put the former
 * state back when a change fails.
 */
#include "ui/search/PesquisaBase.h"
#include "platform/ui/GuardedEvents.h"
#include "core/GlobalLibrary.h"
#include "platform/text/MascaraValor.h"
#include "platform/ui/DialogService.h"
#include "ui/controls/TRadioGroup.h"
#include "ui/controls/WindowShortcut.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace kel::ui::pesquisa {

// The position in this list is the operator's number: TF_PesquisaBase::operador casts the combo
// box index to Operador, and Predicado uses the text at that position as SQL. The order must
// therefore match the enumeration; "<=" is at index 5.
const QStringList& operadores()
{
    static const QStringList list = {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                                     QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
                                     QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
    return list;
}

bool ehRowid(const QString& nome)
{
    return nome.compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0;
}

void ligaValores(kel::db::Query& query, const Parametros& parametros)
{
    // A parameter the query does not have is skipped, so one list can serve queries that use only
    // some of its names.
    for (const auto& [nome, valor] : parametros)
        if (kel::db::Param* p = query.FindParam(nome))
            p->setValue(valor);
}

QString nomeColuna(const QString& nome)
{
    QString n = nome;
    // A quote inside the name is doubled, as SQL requires within a quoted name: A"B becomes
    // "A""B".
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

QStringList envolveConsulta(const QString& sql, const QString& linhaOrdem)
{
    // sql stays one entry even when it has several lines. The marker searches compare whole
    // entries, so they do not look inside it.
    QStringList linhas = {QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"),
                          QString::fromLatin1(kMarcaWhere), QString::fromLatin1(kMarcaOrderBy)};
    if (!linhaOrdem.isEmpty())
        linhas << linhaOrdem;
    return linhas;
}

void trocaCondicao(QStringList& linhas, const QString& condicao)
{
    const QString marcaWhere = QString::fromLatin1(kMarcaWhere);
    const QString marcaOrdem = QString::fromLatin1(kMarcaOrderBy);
    int inicio = int(linhas.indexOf(marcaWhere));
    int fim = int(linhas.indexOf(marcaOrdem));
    // A missing order marker gives fim = -1, so the second test covers that as well as markers in
    // the wrong order.
    if (inicio < 0 || fim < inicio)
        throw std::logic_error("search query without its marker lines");
    // Removes the where marker and the old condition up to the order marker, then puts the marker
    // back with the new condition. On a fresh list the markers are at 3 and 4, so one line goes;
    // once a condition stands at 4 the order marker is at 5 and two lines go. An empty condition
    // leaves the bare marker, ready for the next change.
    linhas.remove(inicio, fim - inicio);
    QStringList novas = {marcaWhere};
    if (!condicao.isEmpty())
        novas << condicao;
    for (int i = 0; i < novas.size(); ++i)
        linhas.insert(inicio + i, novas[i]);
}

void trocaOrdem(QStringList& linhas, const QString& linha)
{
    const QString marcaOrdem = QString::fromLatin1(kMarcaOrderBy);
    int inicio = int(linhas.indexOf(marcaOrdem));
    if (inicio < 0)
        throw std::logic_error("search query without its marker lines");
    // Cuts from the marker to the end of the list, so the order has to stay the last part of the
    // query.
    linhas.remove(inicio, linhas.size() - inicio);
    linhas << marcaOrdem;
    if (!linha.isEmpty())
        linhas << linha;
}

QString linhaOrdem(const QList<Ordenacao>& ordem)
{
    // An empty result is what trocaOrdem and envolveConsulta take as no ordering. NOME ascending
    // and DATA descending give ORDER BY "NOME" ASC, "DATA" DESC.
    if (ordem.isEmpty())
        return {};
    QStringList partes;
    for (const Ordenacao& o : ordem)
        partes << nomeColuna(o.campo) + (o.descendente ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    return QStringLiteral("ORDER BY ") + partes.join(QStringLiteral(", "));
}

Comparacao Predicado(Operador operador, const QString& valor)
{
    const QString p = u':' + QString::fromLatin1(kParametroPesquisa);
    // The wildcards go into the value and not into the SQL: SILVA becomes SILVA%, %SILVA or
    // %SILVA%. With an empty text the value is % or %%, which matches every value except null.
    switch (operador) {
    case Iniciado:
        return {QStringLiteral("LIKE ") + p, valor + u'%'};
    case Finalizado:
        return {QStringLiteral("LIKE ") + p, u'%' + valor};
    case Contendo:
        return {QStringLiteral("LIKE ") + p, u'%' + valor + u'%'};
    default:
        // For the comparisons the list's own text is the SQL operator and the value goes
        // unchanged. at() needs an operator within the list.
        return {operadores().at(operador) + u' ' + p, valor};
    }
}

QString expressaoColuna(const QString& campo, Caso caso)
{
    switch (caso) {
    case Caso::Maiusculas:
        return QStringLiteral("UPPER(%1)").arg(nomeColuna(campo));
    case Caso::Minusculas:
        return QStringLiteral("LOWER(%1)").arg(nomeColuna(campo));
    case Caso::Identico:
        break;
    }
    return nomeColuna(campo);
}

QString valorPorCaso(const QString& texto, Caso caso)
{
    // Outer blanks are dropped in all three cases, Identico included: " silva " becomes "SILVA",
    // "silva" or stays "silva".
    const QString v = texto.trimmed();
    switch (caso) {
    case Caso::Maiusculas:
        return v.toUpper();
    case Caso::Minusculas:
        return v.toLower();
    case Caso::Identico:
        break;
    }
    return v;
}

Comparacao condicaoPesquisa(const QString& campo, Operador operador, Caso caso, const QString& texto)
{
    // Column and value get the same case, which is what makes the search ignore case. NOME,
    // Iniciado, Maiusculas and "silva" give WHERE UPPER("NOME") LIKE with the value SILVA%.
    const Comparacao c = Predicado(operador, valorPorCaso(texto, caso));
    return {QStringLiteral("WHERE ") + expressaoColuna(campo, caso) + u' ' + c.sql, c.valor};
}

namespace {

// The hourglass while the database works.
struct Ampulheta {
    // Qt stacks override cursors, so nested instances are fine as long as each one restores once.
    // The destructor does that on an exception too.
    Ampulheta() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Ampulheta() { QApplication::restoreOverrideCursor(); }
};

QToolButton* botao(QWidget* parent, const QString& nome, const QString& texto)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(nome);
    b->setText(texto);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    // A click leaves the focus where it was, for example in the search text.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// Without a connection of its own the query uses the one of Global_Library, and none when that is
// missing too. comRotulos decides whether the search controls get labels above them.
TF_PesquisaBase::TF_PesquisaBase(QWidget* parent, kel::db::Connection* connection, bool comRotulos)
    : kel::ui::GuardedEvents<QDialog>(parent), m_query(connection ? connection : (Global_Library ? &Global_Library->DBXConnection : nullptr)),
      m_provider(&m_query), m_source(&m_cds)
{
    m_cds.setProvider(&m_provider);
    m_cds.ReadOnly = true;
    m_provider.AllowCommandText = true;
    setWindowTitle(QStringLiteral("Pesquisa "));
    // As in the workbench windows, an Alt+letter in the search text is never typed into it.
    kel::ui::mnemonicsLeaveEditsFirst(this);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);

    // Search panel.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* painel = new QHBoxLayout(Panel1);
    painel->setContentsMargins(2, 2, 2, 2);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setMinimumContentsLength(12);
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(false);
    ComboBox2->addItems(operadores());
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    // With labels, control and label share a column that takes the stretch the bare control would
    // have had, so the proportions 2, 1 and 3 below hold either way.
    auto comRotulo = [&](const QString& rotulo, QWidget* w, int estica) {
        if (!comRotulos) {
            painel->addWidget(w, estica);
            return;
        }
        auto* coluna = new QVBoxLayout;
        coluna->setSpacing(1);
        auto* l = new QLabel(rotulo, Panel1);
        l->setBuddy(w);
        coluna->addWidget(l);
        coluna->addWidget(w);
        painel->addLayout(coluna, estica);
    };
    comRotulo(QStringLiteral("Campo"), ComboBox1, 2);
    comRotulo(QStringLiteral("Operador"), ComboBox2, 1);
    comRotulo(QStringLiteral("Procurar por"), Word_Search, 3);
    auto* casos = new QVBoxLayout;
    casos->setSpacing(0);
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    RadioMaiuscula->setChecked(true);
    // The case options exclude only one another. Without a group of their own
    // an option excludes every option under its parent at any depth, and the
    // dialog is a child of the control that opened it: the options of the
    // window it was opened from would count this one as theirs (choosing one
    // of them would then uncheck this one instead of the one chosen before).
    kel::ui::grupoExclusivo(this, {RadioMaiuscula, RadioMinuscula, RadioIdentico});
    casos->addWidget(RadioMaiuscula);
    casos->addWidget(RadioMinuscula);
    casos->addWidget(RadioIdentico);
    painel->addLayout(casos);
    raiz->addWidget(Panel1);

    // Grid.
    m_grid = new QTableView(this);
    // The grid owns the model, so the destructor removes both by deleting the grid.
    m_model = new kel::data::DataSetTableModel(&m_cds, m_grid);
    m_grid->setModel(m_model);
    m_model->attachSelectionModel(m_grid->selectionModel());
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setSortIndicatorShown(false);
    // The columns fill the grid's width: the last one takes what is left.
    m_grid->horizontalHeader()->setStretchLastSection(true);
    raiz->addWidget(m_grid, 1);

    // Tool bar.
    ToolBar2 = new QFrame(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    auto* barra = new QHBoxLayout(ToolBar2);
    barra->setContentsMargins(0, 0, 0, 0);
    B_OK = botao(ToolBar2, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = botao(ToolBar2, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    B_Localiza = botao(ToolBar2, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"));
    B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
    // The text starts empty; the textChanged connection below enables the button once something is
    // typed.
    B_Localiza->setEnabled(false);
    B_Tabela = botao(ToolBar2, QStringLiteral("B_Tabela"), QStringLiteral("Tabela"));
    B_Tabela->setVisible(false);
    barra->addWidget(B_OK);
    barra->addWidget(B_Cancela);
    barra->addWidget(B_Localiza);
    barra->addWidget(B_Tabela);
    barra->addStretch(1);
    raiz->addWidget(ToolBar2);
    resize(560, 380);

    // Menus. The window's Enter is handled in eventFilter so that Enter in the
    // search text runs the search instead of taking the row.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Localizar1 = PopupMenu1->addAction(QStringLiteral("&Localizar"));
    Localizar1->setShortcut(QKeySequence(Qt::Key_F3));
    Localizar1->setShortcutContext(Qt::WindowShortcut);
    // Added to the dialog itself so that F3 works with the focus anywhere in the window, not just
    // while the menu is open.
    addAction(Localizar1);
    OK1 = PopupMenu1->addAction(QStringLiteral("OK"));
    OK1->setShortcut(QKeySequence(Qt::Key_Return));
    // The action is not added to the dialog, so Return is merely displayed beside the menu entry;
    // eventFilter triggers the action. The same holds for Localizar2, which is why both can carry
    // Return without a conflict. Escape is handled by QDialog, which rejects.
    OK1->setShortcutContext(Qt::WidgetShortcut);
    Cancela1 = PopupMenu1->addAction(QStringLiteral("Cancela"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    Cancela1->setShortcutContext(Qt::WidgetShortcut);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar2 = PopupMenu2->addAction(QStringLiteral("Localizar"));
    Localizar2->setShortcut(QKeySequence(Qt::Key_Return));
    Localizar2->setShortcutContext(Qt::WidgetShortcut);

    setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PopupMenu1->exec(mapToGlobal(p)); });
    // An item view reports the position in viewport coordinates, below the header, so it is mapped
    // from the viewport and not from the grid.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->exec(m_grid->viewport()->mapToGlobal(p)); });
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->exec(Word_Search->mapToGlobal(p)); });

    connect(B_OK, &QToolButton::clicked, this, [this] { guarded([this] { B_OKClick(); }); });
    connect(B_Cancela, &QToolButton::clicked, this, [this] { guarded([this] { B_CancelaClick(); }); });
    connect(B_Localiza, &QToolButton::clicked, this, [this] { guarded([this] { B_LocalizaClick(); }); });
    connect(Localizar1, &QAction::triggered, this, [this] { guarded([this] { B_LocalizaClick(); }); });
    connect(OK1, &QAction::triggered, this, [this] { guarded([this] { B_OKClick(); }); });
    connect(Cancela1, &QAction::triggered, this, [this] { guarded([this] { B_CancelaClick(); }); });
    // Reached by Enter in the search text as well as from its menu. It moves on to the list after
    // the search, unless the dialog is no longer visible; F3 and the button leave the focus alone.
    connect(Localizar2, &QAction::triggered, this, [this] {
        guarded([this] {
            B_LocalizaClick();
            if (isVisible())
                m_grid->setFocus();
        });
    });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { guarded([this] { B_OKClick(); }); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { guarded([this, c] { tituloClicado(c); }); });
    // textChanged also fires when the text is set by code, so the button follows that too.
    connect(Word_Search, &QLineEdit::textChanged, this, [this](const QString& t) {
        B_Localiza->setEnabled(!t.isEmpty());
        guarded([this] { textoAlterado(); });
    });
    kel::ui::installGuardedEventFilter(Word_Search, this);
    kel::ui::installGuardedEventFilter(m_grid, this);
}

// Child widgets are otherwise deleted in the base class destructor, which runs after this class's
// members, m_cds among them, are gone.
TF_PesquisaBase::~TF_PesquisaBase()
{
    // The model observes the dataset: it goes before the dataset does.
    delete m_grid;
    m_grid = nullptr;
}

Caso TF_PesquisaBase::caso() const
{
    if (RadioMinuscula->isChecked())
        return Caso::Minusculas;
    if (RadioIdentico->isChecked())
        return Caso::Identico;
    // Also the answer when no option is checked.
    return Caso::Maiusculas;
}

Operador TF_PesquisaBase::operador() const
{
    const int i = ComboBox2->currentIndex();
    // preparaEstilo can leave the box without a selection; the search then works as Contendo.
    return i < 0 ? Contendo : Operador(i);
}

QString TF_PesquisaBase::campoSelecionado() const
{
    // The item's data holds the column name for the SQL; its text is the caption.
    return ComboBox1->currentIndex() < 0 ? QString() : ComboBox1->currentData().toString();
}

void TF_PesquisaBase::B_LocalizaClick()
{
    Ampulheta a;
    localiza();
}

void TF_PesquisaBase::B_OKClick()
{
    accept();
}

void TF_PesquisaBase::B_CancelaClick()
{
    reject();
}

QString TF_PesquisaBase::legenda(int campo) const
{
    // campo is the field's index in the dataset, which counts ROWID although the grid leaves it
    // out.
    return m_cds.fieldDefs().at(campo).name;
}

void TF_PesquisaBase::ligaParametros()
{
    ligaValores(m_query, m_parametros);
    // Asked for by name only while m_temPesquisa is set, since the parameter exists in the SQL
    // only together with the search condition.
    if (m_temPesquisa)
        m_query.ParamByName(QString::fromLatin1(kParametroPesquisa)).setAsString(m_valorPesquisa);
}

void TF_PesquisaBase::reabre()
{
    // The order matters: the old result is closed first, the SQL is set before the parameters are
    // looked up in the query by name, and the columns come last because they are read from the
    // opened result.
    m_cds.Close();
    m_cds.CommandText.clear();
    m_query.Close();
    m_query.setSQL(m_linhas);
    ligaParametros();
    m_cds.Open();
    mostraColunas();
}

void TF_PesquisaBase::reabreCom(const std::function<void()>& muda)
{
    // Copies taken before muda changes the state. If the changed query fails, they are put back
    // and the old query is opened again, so the list keeps working with its previous result. A
    // failure of that second opening is swallowed, and the final throw passes on the first error,
    // the one that explains what went wrong. m_ordem is not among the copies; defineOrdenacao
    // looks after it.
    const QStringList linhas = m_linhas;
    const bool temPesquisa = m_temPesquisa;
    const QString valor = m_valorPesquisa;
    muda();
    try {
        reabre();
    } catch (...) {
        m_linhas = linhas;
        m_temPesquisa = temPesquisa;
        m_valorPesquisa = valor;
        try {
            reabre();
        } catch (...) {
        }
        throw;
    }
}

void TF_PesquisaBase::mostraColunas()
{
    QList<kel::data::DataSetTableModel::Column> colunas;
    for (int i = 0; i < m_cds.FieldCount(); ++i) {
        // From here on grid columns and fields can differ in number: with the fields ROWID, NOME,
        // DATA, grid column 0 is field 1.
        if (ehRowid(m_cds.Fields(i).FieldName()))
            continue;
        // An amount (a number of two decimal places) shows as the windows'
        // grids show amounts; other columns as their values read.
        const kel::db::FieldDef& def = m_cds.fieldDefs().at(i);
        const bool valor = def.type == kel::db::FieldType::Float && def.scale == 2;
        colunas.append({def.name, legenda(i), valor ? kel::text::kMascaraValor : QString()});
    }
    m_model->setColumns(colunas);
    // The sort indicator follows the first sorted column. It is shown before
    // the columns are sized, so that each caption gets room beside it.
    QHeaderView* h = m_grid->horizontalHeader();
    h->setSortIndicatorShown(!m_ordem.isEmpty());
    m_grid->resizeColumnsToContents();
    for (int c = 0; c < colunas.size(); ++c)
        m_grid->setColumnWidth(c, qMin(m_grid->columnWidth(c), 320));
    // This only draws the arrow, since the database does the sorting. The loop runs over the
    // grid's columns, so the arrow's position already allows for a hidden ROWID.
    if (!m_ordem.isEmpty()) {
        for (int c = 0; c < colunas.size(); ++c)
            if (colunas[c].field.compare(m_ordem.first().campo, Qt::CaseInsensitive) == 0)
                h->setSortIndicator(c, m_ordem.first().descendente ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
}

void TF_PesquisaBase::preparaEstilo(TpgStyle style, const QList<QPair<QString, QString>>& colunas, int defaultField,
                                    int defaultOperator)
{
    m_style = style;
    // Without word search the panel, the button and F3 are off and the combo boxes are left as
    // they are.
    const bool palavra = style == pgWordSearch;
    Panel1->setVisible(palavra);
    B_Localiza->setVisible(palavra);
    Localizar1->setEnabled(palavra);
    if (!palavra)
        return;
    ComboBox1->clear();
    for (const auto& [texto, campo] : colunas)
        ComboBox1->addItem(texto, campo);
    // The defaults count from 1, so 0 selects nothing, as does a number beyond the list: 3 with
    // two columns gives -1.
    ComboBox1->setCurrentIndex(defaultField - 1 < ComboBox1->count() ? defaultField - 1 : -1);
    // ROWID goes after the default is chosen because defaultField counts it. With ROWID, NOME,
    // DATA and default 2, NOME is chosen at index 1 and stays chosen at index 0. Running backwards
    // keeps a removal from shifting items still to be checked.
    for (int i = ComboBox1->count() - 1; i >= 0; --i)
        if (ehRowid(ComboBox1->itemData(i).toString()))
            ComboBox1->removeItem(i);
    ComboBox2->setCurrentIndex(defaultOperator - 1 < ComboBox2->count() ? defaultOperator - 1 : -1);
}

QVariant TF_PesquisaBase::valorColuna(int coluna)
{
    // Comes before the range check: without a current result even a wrong column number gives an
    // invalid QVariant and no error.
    if (!m_cds.Active() || m_cds.IsEmpty())
        return {};
    if (coluna < 1 || coluna > m_cds.FieldCount())
        throw kel::db::DbError(QStringLiteral("A pesquisa não tem a coluna %1 (o resultado tem %2 colunas)")
                                   .arg(coluna)
                                   .arg(m_cds.FieldCount()));
    const QVariant v = m_cds.Fields(coluna - 1).Value();
    // A null becomes an invalid QVariant, so callers have one test for no value.
    return v.isNull() ? QVariant() : v;
}

void TF_PesquisaBase::defineOrdenacao(const QList<Ordenacao>& ordem)
{
    const QList<Ordenacao> antes = m_ordem;
    // Set before the call because aplicaOrdenacao takes no argument. On failure the old order
    // returns and the columns are rebuilt, since a reopening in between may have drawn them with
    // the refused order.
    m_ordem = ordem;
    Ampulheta a;
    try {
        aplicaOrdenacao();
    } catch (...) {
        m_ordem = antes;
        mostraColunas();
        throw;
    }
}

void TF_PesquisaBase::tituloClicado(int coluna)
{
    // Translates the grid column into a field index, as a hidden ROWID makes the two differ.
    const int f = m_model->fieldIndex(coluna);
    if (f < 0)
        return;
    const QString campo = m_cds.Fields(f).FieldName();
    QList<Ordenacao> ordem = m_ordem;
    if (m_ordemSempreAscendente) {
        ordem = {Ordenacao{campo, false}};
    } else {
        // Click: sort by this column alone (a second click turns its
        // direction); Shift+click adds it to the sort or turns it there;
        // Ctrl+click removes it from the sort.
        const Qt::KeyboardModifiers m = QApplication::keyboardModifiers();
        int existe = -1;
        for (int i = 0; i < ordem.size(); ++i)
            if (ordem[i].campo == campo)
                existe = i;
        // Ctrl is tested first, so Ctrl+Shift removes as well. Ctrl on a column outside the sort
        // leaves the order as it is, which is then applied again.
        if (m & Qt::ControlModifier) {
            if (existe >= 0)
                ordem.removeAt(existe);
        } else if (m & Qt::ShiftModifier) {
            if (existe >= 0)
                ordem[existe].descendente = !ordem[existe].descendente;
            else
                ordem.append({campo, false});
        } else {
            // Descending needs this column to be the sole one and ascending now. Clicks on NOME
            // alone alternate ASC, DESC, ASC; with NOME and DATA sorted, a click on NOME first
            // reduces the sort to NOME ASC.
            const bool desc = existe >= 0 && ordem.size() == 1 && !ordem[0].descendente;
            ordem = {Ordenacao{campo, desc}};
        }
    }
    defineOrdenacao(ordem);
}

void TF_PesquisaBase::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_style == pgWordSearch) {
        Word_Search->setFocus();
        // Typing then replaces the text left from an earlier search.
        Word_Search->selectAll();
    } else {
        m_grid->setFocus();
    }
}

bool TF_PesquisaBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Enter with a modifier is not taken here. Going through the actions gives the key the
        // same path as the menu entries.
        if (enter && k->modifiers() == Qt::NoModifier) {
            if (watched == Word_Search)
                Localizar2->trigger();
            else
                OK1->trigger();
            // Consumed, so that neither the watched control nor the dialog acts on the same key
            // again.
            return true;
        }
        // Down from the search text goes into the list, on its current row,
        // as Enter does after a search: the text has nowhere below to go.
        if (watched == Word_Search && k->key() == Qt::Key_Down && k->modifiers() == Qt::NoModifier) {
            m_grid->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kel::ui::pesquisa
