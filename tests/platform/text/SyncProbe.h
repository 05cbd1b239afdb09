#pragma once
#include <QString>
#include <functional>

namespace syncprobe {

// Called with the path of every file or folder synced (fsync) while set.
std::function<void(const QString&)>& onSync();

} // namespace syncprobe
