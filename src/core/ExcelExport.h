#pragma once
#include <QList>
#include <QString>

class QAbstractItemModel;
class QTableView;

namespace kel::core {

// Writes a spreadsheet file (XML Spreadsheet 2003, which spreadsheet programs
// open under the ".xls" name the grids' export uses): one header row with the
// columns' captions, then every row of the model. Numbers become number cells,
// dates and timestamps date cells ("dd/mm/yyyy", plus the time of day when it
// has one), anything else text cells as the model displays them. The file is
// replaced only when it was written whole; an Error otherwise.
void escrevePlanilha(const QAbstractItemModel& model, const QList<int>& columns, const QString& path);

// The grid's visible columns in the order shown and all rows of its model
// (fetching what the model has not fetched yet).
void exportaPlanilha(QTableView* grid, const QString& path);

} // namespace kel::core
