#pragma once
// The headless remittance road (KelmoranDemoRoadRemessa) on the library's
// connection: the main remittance job driven through the real windows with
// the operator's answers scripted. Each step is checked before the next
// one: a step that fails stops the road, which then throws HostError; a
// remittance recorded as sent ends it normally, with any warning printed.
#include <QString>
#include <functional>

namespace kel::host {

void RoteiroRemessa(const QString& pastaSaida, const std::function<void(const QString&)>& diz);

} // namespace kel::host
