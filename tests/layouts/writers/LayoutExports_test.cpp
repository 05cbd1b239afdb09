/*
 * Finds remessa writers by name through findExport and runs one of them. The table test takes the
 * names from exportsRemessa and expects each to resolve as spelled but not in upper case. The
 * fixture test prepares a form, calls the athena export through the pointer procura returns and
 * reads the header line of the resulting file.
 */
#include "WriterFixture.h"
#include "host/LayoutExports.h"
#include "platform/module/Exports.h"

using namespace writertest;
using testsupport::field;

namespace {

using ExportRemessa = void (*)(TF_ArquivoRemessaDetalhe**);

// Found as the dispatch finds it: among the library's own exports, by exact name.
ExportRemessa procura(const QString& nome)
{
    const QByteArray n = nome.toLatin1();
    const kel::module::ExportResult r = kel::module::findExport(n.constData());
    // The cast checks nothing, so the export must really have the ExportRemessa signature. Any
    // status but Found becomes nullptr.
    return r.status == kel::module::ExportLookup::Found ? reinterpret_cast<ExportRemessa>(r.function) : nullptr;
}

class LayoutExportsTest : public WriterTest {};

} // namespace

TEST(LayoutExportsTable, EveryListedWriterIsExportedUnderItsExactName)
{
    const QStringList nomes = kel::host::exportsRemessa();
    EXPECT_TRUE(nomes.contains(QStringLiteral("ex_gera_remessa_cobranca_bradesco")));
    EXPECT_TRUE(nomes.contains(QStringLiteral("ex_gera_remessa_cobranca_bradesco_sacador")));
    EXPECT_TRUE(nomes.contains(QStringLiteral("ex_gera_remessa_cobranca_athena")));
    for (const QString& n : nomes) {
        EXPECT_NE(procura(n), nullptr) << n.toStdString();
        // names are case-sensitive
        EXPECT_EQ(procura(n.toUpper()), nullptr) << n.toStdString();
    }
    EXPECT_EQ(procura(QStringLiteral("Ex_gera_remessa_cobranca_bradesco")), nullptr);
    EXPECT_EQ(procura(QStringLiteral("ex_gera_remessa_cobranca_bradescoo")), nullptr);
}

TEST_F(LayoutExportsTest, ExportRunsItsWriterOnTheCallersWindow)
{
    adiciona();
    abre();
    ExportRemessa ex = procura(QStringLiteral("ex_gera_remessa_cobranca_athena"));
    ASSERT_NE(ex, nullptr);
    TF_ArquivoRemessaDetalhe* janela = m_form.get();
    // The export receives the address of the caller's pointer and could redirect it, hence the
    // comparison afterwards.
    ex(&janela);
    EXPECT_EQ(janela, m_form.get());
    const QStringList l = linhas();
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(field(l[0], 77, 18), "000ATHENABANCO    ");
}
