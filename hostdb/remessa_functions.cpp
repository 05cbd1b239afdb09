// Indexes behind the remittance writer datasets: without them every open of the
// generic dataset scans the instruction table, and every host function that
// looks at a title's other instructions or receipts (the open value) scans them
// again per row, so the open would cost as much as the history. The receipts'
// indexes carry the gross amount, so that the open value's sums read the index
// alone. The remittance's instructions come in their order from the index, so
// that the generic dataset neither sorts them nor walks every instruction of
// the history to find them in order.
#include "hostdb/remessa_functions.h"
#include "hostdb/Registry.h"

namespace hostdb {
namespace {

const char* const kIndices = R"SQL(
CREATE INDEX TORVA_FIN.IX_INSTRUCAO_TITULO_REMESSA ON TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_REMESSA, SEQUENCIAL_INSTRUCAO_RECEBER);
CREATE INDEX TORVA_FIN.IX_INSTRUCAO_TITULO_TITULO ON TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_TITULO_RECEBER, CODIGO_INSTRUCAO_COBRANCA);
CREATE INDEX TORVA_FIN.IX_RELAC_TITULO_RECEBER ON TORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER);
CREATE INDEX TORVA_FIN.IX_AGENCIA_BANCO ON TORVA_FIN.AGENCIA (CODIGO_BANCO);
CREATE INDEX TORVA_FIN.IX_RECEBIMENTO_TITULO_TITULO ON TORVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_TITULO_RECEBER, VALOR_BRUTO);
CREATE INDEX TORVA_FIN.IX_RECEBIMENTO_FATURA_TITULO ON TORVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_TITULO_RECEBER, VALOR_BRUTO);
)SQL";

// After the TORVA_FIN tables (orders 20 to 22).
SchemaRegistration indices(90, "TORVA_FIN remessa indexes", [](kel::db::Connection& c) { createRemessaIndexes(c); });

} // namespace

void createRemessaIndexes(kel::db::Connection& c)
{
    execScript(c, kIndices);
}

} // namespace hostdb
