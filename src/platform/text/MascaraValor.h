#pragma once
#include <QString>

namespace kel::text {

// The mask the windows show amounts with (FormatFloat): grouped thousands,
// two decimals.
inline const QString kMascaraValor = QStringLiteral("###,###,##0.00");

} // namespace kel::text
