#include "platform/module/Exports.h"

#include <dlfcn.h>
#include <stdexcept>
#include <string>

extern "C" int kelmoran_module_self_test(void) { return 0x4B454C; }

namespace kel::module {

ExportResult findExport(const char* name)
{
    if (!name || !*name)
        return {ExportLookup::EmptyName, nullptr};
    // The library's own file, from the address of one of its functions.
    Dl_info self{};
    if (!dladdr(reinterpret_cast<void*>(&kelmoran_module_self_test), &self) || !self.dli_fname)
        throw std::runtime_error("cannot locate the library's own file");
    void* handle = dlopen(self.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        throw std::runtime_error(std::string("cannot open the library's own handle: ") + self.dli_fname);
    dlerror();
    void* sym = dlsym(handle, name);
    // dlsym also searches the libraries this one depends on; keep only
    // symbols that live in this library.
    Dl_info where{};
    const bool own = sym && dladdr(sym, &where) && where.dli_fbase == self.dli_fbase;
    dlclose(handle);
    if (!own)
        return {ExportLookup::NotFound, nullptr};
    return {ExportLookup::Found, sym};
}

} // namespace kel::module
