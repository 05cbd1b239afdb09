#pragma once
#include "platform/db/Connection.h"

namespace hostdb {

// The remittance package functions the writer datasets call (bank title
// numbers of TORVA_FIN.PKG_REMESSA, the bank's forms of the assignor code and
// of the remittance date, partial reversals) that no other part of the host
// database defines. A function already registered on the connection is left
// as it is.
void registerRemessaFunctions(kel::db::Connection& c);

// Indexes for the joins of the remittance datasets (run with the schema).
void createRemessaIndexes(kel::db::Connection& c);

} // namespace hostdb
