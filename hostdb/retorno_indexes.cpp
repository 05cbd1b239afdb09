// Indexes behind the return workbench: the processing updates the outcome of
// a return's lines by title once per line, and the windows read a return's
// lines, logs, items and error rows by their return; without them each of
// those statements scans the table, and a return of many lines costs the
// square of its size.
#include "hostdb/Registry.h"

namespace hostdb {
namespace {

const char* const kIndices = R"SQL(
CREATE INDEX TORVA_FIN.IX_ARQUIVO_RETORNO_RETORNO ON TORVA_FIN.ARQUIVO_RETORNO (SEQUENCIAL_RETORNO, SEQUENCIAL_TITULO_RECEBER);
CREATE INDEX TORVA_FIN.IX_LOG_RETORNO_RETORNO ON TORVA_FIN.LOG_RETORNO (SEQUENCIAL_RETORNO);
CREATE INDEX TORVA_FIN.IX_LOG_RETORNO_ITEM_LOG ON TORVA_FIN.LOG_RETORNO_ITEM (ID_LOG_RETORNO);
CREATE INDEX TORVA_FIN.IX_LOG_RETORNO_ERRO_LOG ON TORVA_FIN.LOG_RETORNO_ERRO (ID_LOG_RETORNO);
)SQL";

// After the TORVA_FIN tables (orders 20 to 22).
SchemaRegistration indices(91, "TORVA_FIN retorno indexes", [](kel::db::Connection& c) { execScript(c, kIndices); });

} // namespace
} // namespace hostdb
