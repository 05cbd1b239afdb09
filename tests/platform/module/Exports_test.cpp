#include "platform/module/Exports.h"

#include <gtest/gtest.h>

using namespace kel::module;

namespace {

TEST(FindExport, FindsTheLibrarysOwnExportByExactName)
{
    const ExportResult r = findExport("kelmoran_module_self_test");
    ASSERT_EQ(r.status, ExportLookup::Found);
    ASSERT_NE(r.function, nullptr);
    EXPECT_EQ(reinterpret_cast<int (*)()>(r.function)(), 0x4B454C);
}

TEST(FindExport, EmptyAndUnknownNamesAreToldApart)
{
    EXPECT_EQ(findExport("").status, ExportLookup::EmptyName);
    EXPECT_EQ(findExport(nullptr).status, ExportLookup::EmptyName);
    const char* unknown[] = {
        "KELMORAN_MODULE_SELF_TEST",    // case matters
        "kelmoran_module_self_tes",     // exact, not a prefix
        "kelmoran_module_self_test ",
        "no_such_export",
        "malloc",                       // defined by a library it depends on, not by it
        "findExport",                   // C++ names are not exports by their plain name
    };
    for (const char* n : unknown) {
        const ExportResult r = findExport(n);
        EXPECT_EQ(r.status, ExportLookup::NotFound) << n;
        EXPECT_EQ(r.function, nullptr) << n;
    }
}

} // namespace
