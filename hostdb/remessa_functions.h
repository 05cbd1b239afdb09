#pragma once
#include "platform/db/Connection.h"

namespace hostdb {

// Indexes for the joins and lookups of the remittance writer datasets
// (instructions by remittance, by title and instruction code; invoices and receipts by title;
// agencies by bank). Runs with the schema creation.
void createRemessaIndexes(kel::db::Connection& c);

} // namespace hostdb
