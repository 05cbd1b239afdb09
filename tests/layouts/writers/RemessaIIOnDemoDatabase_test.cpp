// The CNAB 400 bank writers (Fibra, HSBC, Santander, Safra, Daycoval, Sofisa
// ...) on the window's real generic dataset of the demo database: every writer
// finds its columns, writes records of their widths, and gives the same file
// from the dataset opened with the columns it reads only.
#include "host/LayoutExports.h"
#include "hostdb/HostDb.h"
#include "layouts/writers/daycoval/Daycoval.h"
#include "layouts/writers/engine/GeradorRemessa.h"
#include "RemessaNaBaseDemo.h"
#include "layouts/writers/fibra/FibraNota.h"
#include "layouts/writers/generic400/Generico400.h"
#include "layouts/writers/safra/Safra.h"
#include "layouts/writers/santander/Santander.h"
#include "layouts/writers/sofisa/Sofisa.h"
#include "platform/module/Exports.h"
#include "platform/ui/DialogService.h"
#include "support/TestSupport.h"
#include "workbench/remessa/RemessaVolume.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using remessademo::Entrada;
using remessademo::Escritor;

// The name has two uses: it labels the failures and, put after the common prefix, gives the name
// of the writer's export, so its capitals count. The special case for "banespa" below also goes by
// this spelling. A writer added here is run and looked up by both tests without further code.
const Escritor kEscritores[] = {
    {"fibra", U_GeraRemessaCobrancaFibra::GeraRemessaCobranca},
    {"fibra_v3", U_GeraRemessaCobrancaFibraV3::GeraRemessaCobranca},
    {"banconordeste", U_GeraRemessaCobrancaBancoNordeste::GeraRemessaCobranca},
    {"hsbc", U_GeraRemessaCobrancaHSBC::GeraRemessaCobranca},
    {"citibank", U_GeraRemessaCobrancaCitiBank::GeraRemessaCobranca},
    {"prosper", U_GeraRemessaCobrancaProsper::GeraRemessaCobranca},
    {"votorantim", U_GeraRemessaCobrancaVotorantim::GeraRemessaCobranca},
    {"unibanco", U_GeraRemessaCobrancaUnibanco::GeraRemessaCobranca},
    {"indusval", U_GeraRemessaCobrancaIndusval::GeraRemessaCobranca},
    {"fibra_v4", U_GeraRemessaCobrancaFibraV4::GeraRemessaCobranca},
    {"fibra_v5", U_GeraRemessaCobrancaFibraV5::GeraRemessaCobranca},
    {"pine", U_GeraRemessaCobrancaPine::GeraRemessaCobranca},
    {"santander", U_GeraRemessaCobrancaSantander::GeraRemessaCobranca},
    {"santanderV2_0", U_GeraRemessaCobrancaSantanderV2_0::GeraRemessaCobranca},
    {"banespa", U_GeraRemessaCobrancaBanespa::GeraRemessaCobranca},
    {"safra", U_GeraRemessaCobrancaSafra::GeraRemessaCobranca},
    {"safrav1", U_GeraRemessaCobrancaSafrav1::GeraRemessaCobranca},
    {"safrav2", U_GeraRemessaCobrancaSafrav2::GeraRemessaCobranca},
    {"safrav3", U_GeraRemessaCobrancaSafrav3::GeraRemessaCobranca},
    {"daycoval", U_GeraRemessaCobrancaDaycoval::GeraRemessaCobranca},
    {"daycovalv1", U_GeraRemessaCobrancaDaycovalv1::GeraRemessaCobranca},
    {"daycoval_102018", U_GeraRemessaCobrancaDaycovalv102018::GeraRemessaCobranca},
    {"daycovalv2", U_GeraRemessaCobrancaDaycovalV2::GeraRemessaCobranca},
    {"sofisa", U_GeraRemessaCobrancaSofisa::GeraRemessaCobranca},
    {"sofisav2_sacador", U_GeraRemessaCobrancaSofisaV2sacador::GeraRemessaCobranca},
    {"sofisav3_sacador", U_GeraRemessaCobrancaSofisaV3sacador::GeraRemessaCobranca},
    {"sofisav4_sacador", U_GeraRemessaCobrancaSofisaV4sacador::GeraRemessaCobranca},
    {"sofisav2", U_GeraRemessaCobrancaSofisaV2::GeraRemessaCobranca},
};

// The suite's own name for the shared fixture, whose SetUp runs before each test: either test
// starts from a new in-memory database holding remittance 900 and its three titles.
class RemessaIIOnDemoDatabase : public remessademo::RemessaNaBaseDemo {};

} // namespace

TEST_F(RemessaIIOnDemoDatabase, EveryWriterWritesItsFileFromTheColumnsItReads)
{
    for (const Escritor& e : kEscritores) {
        // The run with every column is the reference. roda reopens the dataset and deletes the
        // earlier file on each call, so the second result can't be left over from the first.
        const QByteArray todas = roda(e.entrada, false);
        const QByteArray lidas = roda(e.entrada, true);
        // A column that the writer needs but that is absent from its column list would change the
        // second result or stop that run. Two equal refusals would pass here too, which is why the
        // content is checked afterwards.
        EXPECT_EQ(lidas, todas) << e.nome;
        if (QLatin1String(e.nome) == QLatin1String("banespa")) {
            // the nosso número of this Bradesco account has 12 digits: Banespa
            // writes it uncut in 8 positions, so the run stops at the first detail
            EXPECT_EQ(todas, QByteArray("recusa: O registro detalhe da linha 2 do arquivo ficou com 404 caracteres em vez de 400: "
                                        "o campo das posições 63 a 70 tem 12 caracteres em vez de 8 (título "
                                        "0000000010000000000100000). O arquivo de remessa não foi gerado."));
            continue;
        }
        // ASSERT leaves the whole test, not just this turn of the loop, so the writers after a
        // refused one aren't run. Going on would split the refusal text as if it were a file.
        ASSERT_FALSE(todas.startsWith("recusa")) << e.nome << ": " << todas.toStdString();
        const QList<QByteArray> linhas = todas.split('\n');
        ASSERT_EQ(linhas.size(), 6) << e.nome;   // header, three details, trailer, and nothing after the last CR LF
        EXPECT_TRUE(linhas.last().isEmpty()) << e.nome;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(linhas[i].size(), 401) << e.nome << " line " << i + 1;   // 400 and the CR
            // The last seven bytes are the record number and the CR; left(6) drops the CR. The
            // first line (i = 0) must therefore end in 000001 and the trailer (i = 4) in 000005.
            EXPECT_EQ(linhas[i].right(7).left(6), QByteArray::number(i + 1).rightJustified(6, '0')) << e.nome;
        }
    }
    // roda scripts an answer before a run when none is pending, and a writer that shows no message
    // leaves it unused. This call uses it up.
    if (dialogs->pending())
        dialogs->messageBox(QString(), QString(), kel::ui::MsgIcon::None, kel::ui::MsgButtons::OK);
}

// Each writer is exported under "ex_gera_remessa_cobranca_" and its layout
// name, exactly (santanderV2_0 with its capitals), and the export runs it.
TEST_F(RemessaIIOnDemoDatabase, EveryWriterHasItsExport)
{
    const QStringList nomes = kel::host::exportsRemessa();
    for (const Escritor& e : kEscritores) {
        const QString nome = QStringLiteral("ex_gera_remessa_cobranca_") + QLatin1String(e.nome);
        EXPECT_TRUE(nomes.contains(nome)) << e.nome;
        const QByteArray n = nome.toLatin1();
        // Being listed and being found are checked apart, because exportsRemessa only gives names
        // while the lookup has to resolve one to a function.
        EXPECT_EQ(kel::module::findExport(n.constData()).status, kel::module::ExportLookup::Found) << e.nome;
    }
    // The same name with a small v must not be found, which proves that the lookup tells capitals
    // apart.
    EXPECT_NE(kel::module::findExport("ex_gera_remessa_cobranca_santanderv2_0").status, kel::module::ExportLookup::Found);

    // One writer stands for the others: its direct run gives the bytes to compare with, and leaves
    // the dataset open for the run through the export.
    const QByteArray direto = roda(U_GeraRemessaCobrancaSafrav3::GeraRemessaCobranca, false);
    // The lookup gives an untyped function, so the signature in this cast is a contract the
    // compiler can't check. The export takes a pointer to the window pointer, where the writers
    // take a reference to it.
    auto ex = reinterpret_cast<void (*)(TF_ArquivoRemessaDetalhe**)>(
        kel::module::findExport("ex_gera_remessa_cobranca_safrav3").function);
    ASSERT_NE(ex, nullptr);
    // Without this the file of the direct run would still be there, and the comparison would pass
    // even if the export wrote nothing.
    QFile::remove(form->nome_arquivo);
    TF_ArquivoRemessaDetalhe* janela = form.get();
    ex(&janela);
    QFile f(form->nome_arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), direto);
    if (dialogs->pending())
        dialogs->messageBox(QString(), QString(), kel::ui::MsgIcon::None, kel::ui::MsgButtons::OK);
}
