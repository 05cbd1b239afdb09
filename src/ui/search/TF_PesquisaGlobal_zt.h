#pragma once
#include "ui/search/PesquisaBase.h"
#include <QMap>

class QHeaderView;
class QMenu;

// The search dialog behind the lookup button: as the generic one, plus the
// column captions taken from the query's double-quoted aliases and, with a
// packet size of -1, all rows fetched and filtered in memory at each keystroke
// and a filter button in each column header. The grid shows a footer under
// its columns.
class TF_PesquisaGlobal_zt : public kel::ui::pesquisa::TF_PesquisaBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal_zt(QWidget* parent = nullptr, kel::db::Connection* connection = nullptr);

    // As TF_PesquisaGlobal7::Open, plus PacketRecord: -1 = fetch all rows and
    // filter in memory; any other value = the database filters and sorts.
    // Parametros: values bound to the query's ":name" parameters.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, TpgStyle Style,
                  int PacketRecord, const QString& OrderField = {},
                  const kel::ui::pesquisa::Parametros& parametros = {});

    // The captions of a query text (its double-quoted texts, each once, compared
    // whole) and the text without them.
    static void LeLegendas(const QString& sql, QStringList& campos, QString& select);

    QTableView* const cxGrid1;
    QTableView* const cxGrid1DBTableView1;
    kel::db::Query& qryPesquisa;
    kel::data::DataSetProvider& dsp;
    kel::data::ClientDataSet& cdsPesquisa;
    kel::data::DataSource& dtsPesquisa;
    // The footer under the grid's columns (sections aligned with them).
    QHeaderView* const Rodape;
    QStringList Campos;   // column captions taken from the query text
    QString Select;       // the query text without the captions

    // Whether the rows are all in memory (PacketRecord -1).
    bool emMemoria() const { return m_packetRecord == -1; }

    // Column filtering in the headers (rows in memory only). A column's
    // filter keeps the rows whose text in that column is the chosen one; it
    // joins the search text's filter and the other columns' filters.
    // The entries a column's filter offers: "(Todos)", then the distinct
    // texts of that column among the rows the other filters keep, sorted.
    QStringList valoresFiltroColuna(int coluna);
    // Sets (or with "" or "(Todos)" clears) a column's filter.
    void defineFiltroColuna(int coluna, const QString& valor);
    QString filtroColuna(int coluna) const;
    // The menu of a column's filter button: one entry per value, the
    // current one checked.
    QMenu* menuFiltroColuna(int coluna);

protected:
    void localiza() override;
    void aplicaOrdenacao() override;
    void textoAlterado() override;
    QString legenda(int campo) const override;

private:
    void filtraMemoria();
    void ajustaRodape();
    void marcaFiltros();
    QString campoDaColuna(int coluna) const;
    QString linhaMemoria() const;
    int m_packetRecord = -1;
    QMap<QString, QString> m_filtrosColuna;   // field name -> the text kept
};
