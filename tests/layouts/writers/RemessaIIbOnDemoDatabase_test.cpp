// The Industrial do Brasil, Banestes, ABC Brasil, Itaú, Rendimento and factoring
// writers on the window's real generic dataset of the demo database: every
// writer finds its columns (and Kobold its check-digit function), writes
// records of their widths, gives the same file from the dataset opened with the
// columns it reads only, and is reached through its export.
#include "host/LayoutExports.h"
#include "hostdb/HostDb.h"
#include "layouts/writers/abc/AbcBrasil.h"
#include "layouts/writers/banestes/Banestes.h"
#include "layouts/writers/engine/GeradorRemessa.h"
#include "RemessaNaBaseDemo.h"
#include "layouts/writers/factoring/Factoring.h"
#include "layouts/writers/industrial/IndustrialBrasil.h"
#include "layouts/writers/itau/Itau.h"
#include "layouts/writers/itau/ItauJan00.h"
#include "layouts/writers/real/Real.h"
#include "layouts/writers/rendimento/Rendimento.h"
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

// These writers read the generic dataset, the one roda opens. The itau and real writers read
// datasets of their own, so they are left out of this table and have a separate test.
const Escritor kEscritores[] = {
    {"industrial_brasil", U_GeraRemessaCobrancaIndustrialBrasil::GeraRemessaCobranca},
    {"industrial_brasilv2", U_GeraRemessaCobrancaIndustrialBrasilV2::GeraRemessaCobranca},
    {"industrial_brasilv3", U_GeraRemessaCobrancaIndustrialBrasilV3::GeraRemessaCobranca},
    {"banestes", U_GeraRemessaCobrancaBanestes::GeraRemessaCobranca},
    {"abc_brasil", U_GeraRemessaCobrancaAbcBrasil::GeraRemessaCobranca},
    {"abc_brasilv2", U_GeraRemessaCobrancaAbcBrasilV2::GeraRemessaCobranca},
    {"itau_jan00", U_GeraRemessaCobrancaItauVersaoJan00::GeraRemessaCobranca},
    {"itau_jan00Evolut", U_GeraRemessaCobrancaItauVersaoJan00Evolut::GeraRemessaCobranca},
    {"ubspactual", U_GeraRemessaCobrancaUbsPactual::GeraRemessaCobranca},
    {"rendimento", U_GeraRemessaCobrancaRendimento::GeraRemessaCobranca},
    {"intercap", U_GeraRemessaCobrancaINTERCAP::GeraRemessaCobranca},
    {"rendimento_v2", U_GeraRemessaCobrancaRendimentoV2::GeraRemessaCobranca},
    {"kobold", U_GeraRemessaCobrancaKobold::GeraRemessaCobranca},
    {"zfac", U_GeraRemessaCobrancaZFAC::GeraRemessaCobranca},
    {"trend_bank", U_GeraRemessaCobrancaTrendBank::GeraRemessaCobranca},
    {"factoring_na", U_GeraRemessaCobrancaFactoringNA::GeraRemessaCobranca},
};

// Gives these tests their own suite name over the shared fixture; each test gets a new database
// and window from its SetUp.
class RemessaIIbOnDemoDatabase : public remessademo::RemessaNaBaseDemo {};

} // namespace

TEST_F(RemessaIIbOnDemoDatabase, EveryWriterWritesItsFileFromTheColumnsItReads)
{
    for (const Escritor& e : kEscritores) {
        const QByteArray todas = roda(e.entrada, false);
        // The second run sees only the columns found for this writer, and must still produce the
        // same bytes as the run with all of them.
        const QByteArray lidas = roda(e.entrada, true);
        EXPECT_EQ(lidas, todas) << e.nome;
        // A refusal comes back from roda as text with this prefix. Both runs could refuse alike
        // and pass the comparison above, so it is excluded here before the text is split into
        // lines.
        ASSERT_FALSE(todas.startsWith("recusa")) << e.nome << ": " << todas.toStdString();
        const QList<QByteArray> linhas = todas.split('\n');
        // At least six pieces, not exactly six, because a writer may give a title more than one
        // record. Fewer would mean that a title, the header or the trailer is absent.
        ASSERT_GE(linhas.size(), 6) << e.nome;   // header, three details, trailer, and nothing after the last CR LF
        EXPECT_TRUE(linhas.last().isEmpty()) << e.nome;
        // The bound leaves out the last piece, which is the empty text after the final line end
        // and has no width to check.
        for (int i = 0; i + 1 < linhas.size(); ++i)
            EXPECT_EQ(linhas[i].size(), 401) << e.nome << " line " << i + 1;   // 400 and the CR
        EXPECT_TRUE(linhas.first().startsWith('0')) << e.nome;
        EXPECT_TRUE(linhas[linhas.size() - 2].startsWith('9')) << e.nome;
        // The pieces are one more than the records, so the trailer is the last but one and its
        // number is size - 1. With six pieces it stands at index 4 and must carry 000005. The CR
        // is cut off by left(6).
        EXPECT_EQ(linhas[linhas.size() - 2].right(7).left(6), QByteArray::number(linhas.size() - 1).rightJustified(6, '0')) << e.nome;
    }
    if (dialogs->pending())
        dialogs->messageBox(QString(), QString(), kel::ui::MsgIcon::None, kel::ui::MsgButtons::OK);
}

TEST_F(RemessaIIbOnDemoDatabase, EveryWriterHasItsExport)
{
    const QStringList nomes = kel::host::exportsRemessa();
    // The names are written out here instead of taken from the table, since itau and real have
    // exports as well but no entry there.
    for (const char* nome : {"industrial_brasil", "industrial_brasilv2", "industrial_brasilv3", "banestes", "abc_brasil",
                             "abc_brasilv2", "itau_jan00", "itau_jan00Evolut", "ubspactual", "itau", "real", "rendimento",
                             "intercap", "rendimento_v2", "kobold", "zfac", "trend_bank", "factoring_na"}) {
        const QByteArray n = QByteArray("ex_gera_remessa_cobranca_") + nome;
        EXPECT_TRUE(nomes.contains(QString::fromLatin1(n))) << nome;
        EXPECT_EQ(kel::module::findExport(n.constData()).status, kel::module::ExportLookup::Found) << nome;
    }
    // Only the capital E differs from an existing name, so finding it would mean that the lookup
    // ignores case.
    EXPECT_NE(kel::module::findExport("ex_gera_remessa_cobranca_itau_jan00evolut").status, kel::module::ExportLookup::Found);
}

// The writers on datasets of their own, on the window's real Q_ArquivoItau
// (whose masks keep the sign's blank before some numbers) and Q_ArquivoReal.
TEST_F(RemessaIIbOnDemoDatabase, ItauAndRealWriteTheirOwnDatasets)
{
    // Each case pairs a writer with the dataset it reads, the layout item it is run under and the
    // number of records its file must have for the same three titles.
    struct Caso {
        const char* nome;
        kel::db::Query* dataset;
        Entrada entrada;
        int item;
        int linhas;
    } casos[] = {
        {"itau", &form->Q_ArquivoItau, U_GeraRemessaCobrancaItau::GeraRemessaCobranca, cnab240Febraban, 5},
        {"real", &form->Q_ArquivoReal, U_GeraRemessaCobrancaReal::GeraRemessaCobranca, cnab400, 8},
    };
    for (const Caso& c : casos) {
        // Closed before the parameter changes, then opened again, so that the rows are those of
        // remittance 900 and not of an earlier opening.
        c.dataset->Close();
        c.dataset->ParamByName(QStringLiteral("SEQUENCIAL_REMESSA")).setAsFloat(900);
        c.dataset->Open();
        // The item has to be chosen before the run. The itau case uses cnab240Febraban, yet its
        // lines are held to 400 characters like those of the other case.
        form->rgLayout->setItemIndex(c.item);
        TF_ArquivoRemessaDetalhe* janela = form.get();
        // The writer is called directly, without roda: no answer is scripted and a refusal isn't
        // caught, so it would end the test with the exception.
        c.entrada(janela);
        QFile f(form->nome_arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.nome;
        const QList<QByteArray> linhas = f.readAll().split('\n');
        f.close();
        // Both cases write to the same path. With the file gone, the second can't pass by reading
        // the first one's output.
        QFile::remove(form->nome_arquivo);
        ASSERT_EQ(linhas.size(), c.linhas + 1) << c.nome;
        for (int i = 0; i < c.linhas; ++i) {
            EXPECT_EQ(linhas[i].size(), 401) << c.nome << " line " << i + 1;
            EXPECT_EQ(linhas[i].right(7).left(6), QByteArray::number(i + 1).rightJustified(6, '0')) << c.nome << " line " << i + 1;
        }
        // The run must also be silent: a message shown along the way fails the case even when the
        // file is right.
        EXPECT_TRUE(dialogs->shown.isEmpty()) << c.nome;
    }
}
