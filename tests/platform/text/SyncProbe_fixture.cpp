// Stands between the library and the C library's fsync, so that a test can
// see which files and folders were synced, and in what state, without
// changing what the call does.
#include "SyncProbe.h"

#include <QFile>
#include <dlfcn.h>
#include <unistd.h>

namespace syncprobe {

std::function<void(const QString&)>& onSync()
{
    static std::function<void(const QString&)> f;
    return f;
}

} // namespace syncprobe

extern "C" int fsync(int fd)
{
    using Fn = int (*)(int);
    static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "fsync"));
    if (auto& f = syncprobe::onSync()) {
        char buf[4096];
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        const ssize_t n = ::readlink(link.constData(), buf, sizeof buf);
        if (n > 0)
            f(QFile::decodeName(QByteArray(buf, int(n))));
    }
    return real(fd);
}
