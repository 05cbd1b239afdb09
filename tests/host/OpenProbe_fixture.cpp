// Stands between the program and the C library's open, so that a test can see
// the permissions a file is created with, without changing what the call does.
#undef _FORTIFY_SOURCE
#include "OpenProbe.h"

#include <QFile>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>

namespace openprobe {

std::function<void(const QString&, unsigned)>& onCreate()
{
    static std::function<void(const QString&, unsigned)> f;
    return f;
}

} // namespace openprobe

namespace {

using OpenFn = int (*)(const char*, int, ...);

int forward(const char* symbol, const char* path, int flags, va_list args)
{
    unsigned mode = 0;
    const bool creates = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
    if (creates)
        mode = va_arg(args, unsigned);
    if (creates && path)
        if (auto& f = openprobe::onCreate())
            f(QFile::decodeName(path), mode);
    const auto real = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, symbol));
    return creates ? real(path, flags, mode) : real(path, flags);
}

} // namespace

extern "C" int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = forward("open", path, flags, args);
    va_end(args);
    return fd;
}

extern "C" int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = forward("open64", path, flags, args);
    va_end(args);
    return fd;
}
