#pragma once
#include "workbench/RelatorioTabular.h"
#include <memory>

class QWidget;
namespace kel::db {
class Query;
}

// The remittance report of the list window ("Remessa de Títulos Bancários"):
// one line per instruction of the remittance with the title's value (once per
// title) and the abatement value, totals at the end.
namespace RelatorioRemessa {

QString sql();
// Opens the query for the remittance and lays the report's texts out.
std::unique_ptr<kel::workbench::RelatorioTabular> monta(kel::db::Query& q, double remessa);
// Previews it modally in a preview window owned by dono (released afterwards).
void mostra(QWidget& dono, kel::db::Query& q, double remessa);

} // namespace RelatorioRemessa
