#pragma once
#include <QString>
#include <functional>

namespace openprobe {

// Called with the path and the permission bits of every file created
// through open() (O_CREAT) while set.
std::function<void(const QString& path, unsigned mode)>& onCreate();

} // namespace openprobe
