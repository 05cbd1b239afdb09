#pragma once
#include "platform/ui/DialogService.h"

namespace kel::retorno {

// A company setting that makes every line of an import fail (the operator was
// told once): the whole import stops, without a second message.
class RecusaConfiguracao : public kel::ui::SilentAbort {
};

} // namespace kel::retorno
