#pragma once
struct sqlite3;

namespace bench {

// Writes the Bradesco remittance file of `remessa` (bank `banco`) into
// `arquivo` with plain C over the SQLite API; the number of lines written.
long long pisoRemessaBradesco(sqlite3* db, long long banco, long long remessa, const char* arquivo);

} // namespace bench
