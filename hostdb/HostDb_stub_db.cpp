// Temporary stand-in until the host database lands on main (removed before merge).
#include "hostdb/HostDb.h"

namespace hostdb {
void installServer() {}
} // namespace hostdb
