#pragma once
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSetProvider.h"
#include "platform/data/DataSetTableModel.h"
#include "platform/data/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/GuardedEvents.h"
#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>
#include <functional>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolButton;

// Style of a search dialog: only the list, or the list with the search panel.
enum TpgStyle { pgSingle, pgWordSearch };

namespace kel::ui::pesquisa {

// Operators of the operator list, in its order; callers pass the position + 1.
enum Operador { Iniciado, Finalizado, Contendo, Igual, Menor, MenorIgual, Maior, MaiorIgual, Diferente };
const QStringList& operadores();

// How the search text and the column are compared.
enum class Caso { Maiusculas, Minusculas, Identico };

// Values bound to named parameters of a search query (name without ":").
using Parametros = QList<QPair<QString, QVariant>>;

// The marker lines that delimit the search condition and the sort clause.
inline constexpr const char* kMarcaWhere = "/* Clausula WHERE */";
inline constexpr const char* kMarcaOrderBy = "/* Clausula ORDER BY */";
// Name of the bound parameter that carries the search value.
inline constexpr const char* kParametroPesquisa = "VALOR_PESQUISA";

// Whether a result column is the row id (hidden in the grid and the column list).
bool ehRowid(const QString& nome);
// Binds the values to the query's parameters of those names (others ignored).
void ligaValores(kel::db::Query& query, const Parametros& parametros);

// A column name as it enters SQL: in double quotes, inner quotes doubled.
QString nomeColuna(const QString& nome);

// The caller's query wrapped as a sub-query with the two marker lines; the
// sort line follows the ORDER BY marker when given.
QStringList envolveConsulta(const QString& sql, const QString& linhaOrdem);
// Replaces the lines from the WHERE marker up to the ORDER BY marker by the
// marker and the condition (none when the condition is empty).
void trocaCondicao(QStringList& linhas, const QString& condicao);
// Replaces the lines from the ORDER BY marker to the end by the marker and
// the sort line (none when the line is empty).
void trocaOrdem(QStringList& linhas, const QString& linhaOrdem);

// One sorted column of a grid.
struct Ordenacao {
    QString campo;
    bool descendente = false;
};
// "ORDER BY "A" ASC, "B" DESC", or "" for no sorted column.
QString linhaOrdem(const QList<Ordenacao>& ordem);

// The comparison part of the search condition for a column expression and the
// text typed: the SQL with the bound parameter, and the parameter's value
// (percent signs of the LIKE operators added to it, never to the SQL).
struct Comparacao {
    QString sql;
    QString valor;
};
Comparacao Predicado(Operador operador, const QString& valor);

// The column expression and the value as the case option asks: UPPER/LOWER of
// the quoted column and the value upper-/lower-cased, or both as they are.
// The value is trimmed.
QString expressaoColuna(const QString& campo, Caso caso);
QString valorPorCaso(const QString& texto, Caso caso);

// The full search condition "WHERE <column expression> <comparison>".
Comparacao condicaoPesquisa(const QString& campo, Operador operador, Caso caso, const QString& texto);

// The frame both search dialogs share: search panel, grid, tool bar, menus,
// and the query -> provider -> client dataset -> data source chain whose SQL
// is kept as marker lines.
class TF_PesquisaBase : public kel::ui::GuardedEvents<QDialog> {
    Q_OBJECT
public:
    explicit TF_PesquisaBase(QWidget* parent, kel::db::Connection* connection, bool comRotulos);
    ~TF_PesquisaBase() override;

    // Search panel.
    QFrame* Panel1 = nullptr;
    QComboBox* ComboBox1 = nullptr;   // column list
    QComboBox* ComboBox2 = nullptr;   // operator list
    QLineEdit* Word_Search = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    // Tool bar.
    QFrame* ToolBar2 = nullptr;
    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    QToolButton* B_Localiza = nullptr;
    QToolButton* B_Tabela = nullptr;
    // Context menus: of the window and the grid, and of the search text.
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* Localizar1 = nullptr;   // "&Localizar" (F3)
    QAction* OK1 = nullptr;          // "OK" (Enter)
    QAction* Cancela1 = nullptr;     // "Cancela" (Esc)
    QAction* Localizar2 = nullptr;   // "Localizar" (Enter in the search text)

    QTableView* grade() const { return m_grid; }
    TpgStyle estilo() const { return m_style; }
    Caso caso() const;
    Operador operador() const;
    // The field behind the column list's selected entry ("" when none).
    QString campoSelecionado() const;
    // The working query's lines (markers included).
    const QStringList& linhas() const { return m_linhas; }
    // The grid's sort, in its order.
    const QList<Ordenacao>& ordenacao() const { return m_ordem; }
    // Sets the grid's sort as the operator would by clicking titles (an empty
    // list removes every sort) and applies it.
    void defineOrdenacao(const QList<Ordenacao>& ordem);

    // The search (B_Localiza, F3, Enter in the search text).
    void B_LocalizaClick();
    void B_OKClick();
    void B_CancelaClick();

protected:
    // The dialog's own search; runs with the hourglass.
    virtual void localiza() = 0;
    // A title click: the dialog applies the new sort.
    virtual void aplicaOrdenacao() = 0;
    // The search text changed.
    virtual void textoAlterado() {}
    // Caption of the grid column of a field (default: the field name).
    virtual QString legenda(int campo) const;

    // Runs the working lines with the bound values and reopens the dataset.
    void reabre();
    // Changes the working state and reopens; when the reopen fails the
    // previous state comes back (and is shown again) before the error leaves.
    void reabreCom(const std::function<void()>& muda);
    // Binds the caller's values plus the search value, when there is one.
    void ligaParametros();
    // Prepares the panel for a style: column list filled with the given
    // entries (text, field name), ROWID left out.
    void preparaEstilo(TpgStyle style, const QList<QPair<QString, QString>>& colunas, int defaultField,
                       int defaultOperator);
    // Value of the 1-based column of the current row; Null on an empty result.
    QVariant valorColuna(int coluna);
    // Shows the grid's columns (ROWID hidden) with their captions.
    void mostraColunas();
    // Title click on a grid column with the keyboard's modifiers.
    void tituloClicado(int coluna);
    // Whether a title click keeps only one sorted column, always ascending.
    bool m_ordemSempreAscendente = false;

    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    kel::db::Query m_query;
    kel::data::DataSetProvider m_provider;
    kel::data::ClientDataSet m_cds;
    kel::data::DataSource m_source;
    kel::data::DataSetTableModel* m_model = nullptr;
    QTableView* m_grid = nullptr;

    QStringList m_linhas;
    Parametros m_parametros;        // the caller's bound values
    bool m_temPesquisa = false;     // a search value is part of the condition
    QString m_valorPesquisa;
    QList<Ordenacao> m_ordem;
    TpgStyle m_style = pgWordSearch;
};

} // namespace kel::ui::pesquisa
