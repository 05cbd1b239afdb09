#pragma once

// Finding one of the library's own C exports by its exact, case-sensitive
// name, as the host's dynamic lookup does. Only symbols defined in this
// library count: a name that only a library it depends on defines is not found.
// Where the code is linked into a program instead (the tests and tools), that
// program is the library: it must export the contract's functions (-rdynamic).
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
