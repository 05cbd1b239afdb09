#pragma once
#include <QComboBox>
#include <QStringList>
#include <functional>

class QTableView;
class TCF_EntryGrid7;
class TztDataControl;

namespace kel::data {
class ClientDataSet;
}

// What the list windows of both workbenches do alike: the company picker
// (a combo box over the companies' client dataset, whose current row is the
// selected company), the provider flags of a freshly opened list, and the
// data control that opens the detail window from the tool bar or a double
// click on the grid.
namespace kel::workbench {

// The company picker: a lookup over the companies' dataset rather than a
// plain combo box, so a filter panel's clear leaves the chosen company.
class ComboEmpresas : public QComboBox {
public:
    using QComboBox::QComboBox;
};

// Reopens the companies and fills the combo with their names (the company
// code as the item's data), without signalling a choice; the first company
// stays current.
void CarregaEmpresas(kel::data::ClientDataSet& empresas, QComboBox& combo);

// CODIGO_EMPRESA of the current company; 0 while the list is closed or empty.
double EmpresaSelecionada(kel::data::ClientDataSet& empresas);

// Makes the company with that code current and shows it in the combo, without
// signalling a choice; false when it is not listed.
bool SelecionaEmpresa(kel::data::ClientDataSet& empresas, QComboBox& combo, double codigo);

// The key field of a freshly opened list, and its computed columns (those of
// `calculadas` the query returns) never written back.
void MarcaChaveECalculadas(kel::data::ClientDataSet& lista, const QString& chave, const QStringList& calculadas);

// The window's data control over its list: new, edit and delete on the tool
// bar's buttons (`aoNovo` replaces the plain insert when given), and a double
// click on the grid edits when editing is allowed.
TztDataControl* CriaControleDados(TCF_EntryGrid7& janela, QTableView* grade, std::function<void()> aoNovo = {});

} // namespace kel::workbench
