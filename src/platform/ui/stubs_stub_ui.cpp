// Temporary stand-in until the host database lands.
#include "hostdb/HostDb.h"

namespace hostdb {
void installServer() {}
}
