#include "platform/module/Exports.h"
#include "host/Exports.h"

#include <gtest/gtest.h>

using namespace kel::module;

namespace {

TEST(FindExport, FindsTheLibrarysOwnExportByExactName)
{
    const ExportResult r = findExport("DBSyncXE");
    ASSERT_EQ(r.status, ExportLookup::Found);
    EXPECT_EQ(r.function, reinterpret_cast<void*>(&DBSyncXE));
    EXPECT_EQ(findExport("ex_importa_retorno_cobranca_bradesco").status, ExportLookup::Found);
}

TEST(FindExport, EmptyAndUnknownNamesAreToldApart)
{
    EXPECT_EQ(findExport("").status, ExportLookup::EmptyName);
    EXPECT_EQ(findExport(nullptr).status, ExportLookup::EmptyName);
    const char* unknown[] = {
        "DBSYNCXE",                        // case matters
        "DBSyncX",                         // exact, not a prefix
        "DBSyncXE ",
        "no_such_export",
        "malloc",                          // defined by a library it depends on, not by it
        "findExport",                      // C++ names are not exports by their plain name
        "_ZN3kel6module10findExportEPKc",  // nor by their mangled name: only the contract is visible
    };
    for (const char* n : unknown) {
        const ExportResult r = findExport(n);
        EXPECT_EQ(r.status, ExportLookup::NotFound) << n;
        EXPECT_EQ(r.function, nullptr) << n;
    }
}

} // namespace
