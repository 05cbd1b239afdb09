#include "platform/module/Exports.h"

#include <dlfcn.h>
#include <link.h>
#include <stdexcept>

namespace kel::module {

namespace {

// The loaded object (the shared library, or the program the code is linked
// into) that holds an address.
const link_map* objetoDe(const void* endereco)
{
    Dl_info info{};
    link_map* mapa = nullptr;
    if (!dladdr1(endereco, &info, reinterpret_cast<void**>(&mapa), RTLD_DL_LINKMAP))
        return nullptr;
    return mapa;
}

} // namespace

ExportResult findExport(const char* name)
{
    if (!name || !*name)
        return {ExportLookup::EmptyName, nullptr};
    // The object this code lives in: the library the host loaded, or, when
    // the code is linked into a program of its own (the tests), that program.
    const link_map* proprio = objetoDe(reinterpret_cast<const void*>(&findExport));
    if (!proprio)
        throw std::runtime_error("cannot locate the library's own file");
    const bool programa = proprio->l_name == nullptr || proprio->l_name[0] == '\0';
    void* handle = programa ? dlopen(nullptr, RTLD_LAZY) : dlopen(proprio->l_name, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        throw std::runtime_error(std::string("cannot open the library's own handle: ") + proprio->l_name);
    dlerror();
    void* sym = dlsym(handle, name);
    dlclose(handle);
    // dlsym also searches the objects this one depends on (and, from a
    // program, every object loaded with it); keep only symbols of this one.
    if (!sym || objetoDe(sym) != proprio)
        return {ExportLookup::NotFound, nullptr};
    return {ExportLookup::Found, sym};
}

} // namespace kel::module
