#pragma once

// Finding one of the library's own C exports by its exact, case-sensitive
// name, as the host's dynamic lookup does. Only symbols defined in this
// library count: a name that only a library it depends on defines is not found.
namespace kel::module {

enum class ExportLookup { Found, EmptyName, NotFound };

struct ExportResult {
    ExportLookup status = ExportLookup::NotFound;
    void* function = nullptr;   // set when Found
};

// A null or empty name gives EmptyName; a name the library does not export
// gives NotFound.
ExportResult findExport(const char* name);

} // namespace kel::module

// An export that exists for checking the lookup itself; returns 0x4B454C.
extern "C" __attribute__((visibility("default"))) int kelmoran_module_self_test(void);
