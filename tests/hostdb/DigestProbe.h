#pragma once
#include <QList>

namespace digestprobe {

// The iteration count of every PBKDF2 derivation made since last cleared.
QList<int>& iterations();

} // namespace digestprobe
