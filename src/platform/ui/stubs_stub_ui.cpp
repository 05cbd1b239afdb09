// Temporary stand-ins until the text and host database helpers land.
#include "hostdb/HostDb.h"
#include "platform/text/Cp1252.h"

namespace kel::text {
QString decodeCp1252(const QByteArray& bytes) { return QString::fromLatin1(bytes); }
}
namespace hostdb {
void installServer() {}
}
