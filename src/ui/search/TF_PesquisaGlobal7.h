#pragma once
#include "ui/search/PesquisaBase.h"

// The generic search dialog of the windows: the operator narrows the caller's
// query with a column, an operator and a text, sorts it by a title click, and
// takes one row; Open gives back one column of it (Null when cancelled).
class TF_PesquisaGlobal7 : public kel::ui::pesquisa::TF_PesquisaBase {
    Q_OBJECT
public:
    // connection: the connection of the query; by default the library's.
    explicit TF_PesquisaGlobal7(QWidget* parent = nullptr, kel::db::Connection* connection = nullptr);

    // SQL: the caller's query; ResultField: 1-based column returned;
    // DefaultField: 1-based column preselected; DefaultOperator: 1-based
    // operator preselected; OrderField: column to sort by, or "".
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, TpgStyle Style,
                  const QString& OrderField = {});

    QTableView* const DBGrid1;
    kel::db::Query& query;
    kel::data::DataSetProvider& dspMain;
    kel::data::ClientDataSet& cdsMain;
    kel::data::DataSource& DataSource1;

protected:
    void localiza() override;
    void aplicaOrdenacao() override;
};

// The one instance, created at the library's start and freed by LibExit.
extern TF_PesquisaGlobal7* F_PesquisaGlobal7;
