// The CNAB 240, Banco do Brasil, Sicoob, Sicredi and Caixa writers on the
// window's real generic dataset of the demo database.
#include "hostdb/HostDb.h"
#include "layouts/writers/brasil/U_GeraRemessaCobrancaBrasil.h"
#include "layouts/writers/brasil/U_GeraRemessaCobrancaBrasil_CBR641_7POS.h"
#include "layouts/writers/brasil/U_GeraRemessaCobrancaFIDCSEXODUS.h"
#include "layouts/writers/cnab240/U_GeraRemessaCobrancaCNAB240.h"
#include "layouts/writers/engine/GeradorRemessa.h"
#include "layouts/writers/sicoob/U_GeraRemessaCobrancaSicoob.h"
#include "layouts/writers/sicredi_caixa/U_GeraRemessaCobrancaCaixa.h"
#include "layouts/writers/sicredi_caixa/U_GeraRemessaCobrancaCaixaV2.h"
#include "layouts/writers/sicredi_caixa/U_GeraRemessaCobrancaSicredi.h"
#include "layouts/writers/sicredi_caixa/U_GeraRemessaCobrancaSicrediv1.h"
#include "platform/ui/DialogService.h"
#include "support/TestSupport.h"
#include "workbench/remessa/RemessaVolume.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::field;

namespace {

using Entrada = void (*)(TF_ArquivoRemessaDetalhe*&);

QByteArray arquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Remittance 900 of the demo database's account 10 (bank 237) with three
// registrations.
class BancosOnDemoDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = hostdb::openDemoInMemory();
        remessavolume::remessaDemo(*db, 3);
        form = std::make_unique<TF_ArquivoRemessaDetalhe>(db.get());
        form->nome_arquivo = dir.filePath(QStringLiteral("CB0101.REM"));
    }

    // The file of the writer (or the text of its refusal) on the dataset opened
    // with every column or with the columns the writer reads only.
    QByteArray roda(Entrada entrada, int item, bool soAsLidas)
    {
        form->rgLayout->setItemIndex(item);
        AbreRemessaCNAB400(*form, 237, 900, soAsLidas ? kel::remessa::colunasLidasPor(*form, entrada) : QStringList());
        QFile::remove(form->nome_arquivo);
        TF_ArquivoRemessaDetalhe* janela = form.get();
        // one answer ready for a refusal
        if (!dialogs->pending())
            dialogs->answerMessage(1);
        try {
            entrada(janela);
        } catch (const kel::ui::SilentAbort&) {
            return "recusa: " + dialogs->shown.value(dialogs->shown.size() - 1).text.toUtf8();
        }
        return arquivo(form->nome_arquivo);
    }

    testsupport::ScriptedDialogsGuard dialogs;
    QTemporaryDir dir;
    std::unique_ptr<kel::db::Connection> db;
    std::unique_ptr<TF_ArquivoRemessaDetalhe> form;
};

} // namespace

TEST_F(BancosOnDemoDatabase, Cnab240CarriesTheDatasetsValues)
{
    form->rgLayout->setItemIndex(cnab240Febraban);
    AbreRemessaCNAB400(*form, 237, 900, kel::remessa::colunasLidasPor(*form, U_GeraRemessaCobrancaCNAB240::GeraRemessaCobranca));
    TF_ArquivoRemessaDetalhe* janela = form.get();
    U_GeraRemessaCobrancaCNAB240::GeraRemessaCobranca(janela);
    const QStringList l = testsupport::readLines(form->nome_arquivo);
    ASSERT_EQ(l.size(), 13);
    kel::db::Query& q = form->qryRemessaCNAB400;
    auto col = [&](const char* nome) { return q.FieldByName(QLatin1String(nome)).AsString(); };
    q.First();
    for (const QString& s : l) {
        EXPECT_EQ(s.size(), 240);
        EXPECT_EQ(field(s, 1, 3), "237");
    }
    EXPECT_EQ(field(l[0], 144, 14), col("DATA_HORA_REMESSA_240"));
    EXPECT_EQ(field(l[0], 158, 6), "000007");
    for (int i = 0; i < 3; ++i, q.Next()) {
        const QString& p = l[2 + 3 * i];
        EXPECT_EQ(field(p, 9, 6), QStringLiteral("%1P").arg(3 * i + 1, 5, 10, QChar(u'0')));
        EXPECT_EQ(field(p, 63, 15), col("NUMERO_TITULO").leftJustified(15, u' ', true));
        EXPECT_EQ(field(p, 78, 8), col("DATA_VENCIMENTO_240"));
        EXPECT_EQ(field(p, 86, 15), col("VALOR").rightJustified(15, u'0'));
        EXPECT_EQ(field(p, 196, 25), col("SEU_NUMERO"));
        const QString& r = l[4 + 3 * i];
        EXPECT_EQ(field(r, 75, 15), col("PORCENTAGEM_MULTA_2C"));
    }
    EXPECT_EQ(field(l[11], 18, 6), "000011");
    EXPECT_EQ(field(l[12], 24, 6), "000013");
}

// The generation opens the dataset with the columns the writer reads only:
// every writer gives the same file, or the same refusal, as from every column.
TEST_F(BancosOnDemoDatabase, DatasetWithTheWritersColumnsOnlyGivesTheSameResult)
{
    const struct {
        const char* nome;
        Entrada entrada;
        int item;
    } casos[] = {
        {"CNAB240 item 0", U_GeraRemessaCobrancaCNAB240::GeraRemessaCobranca, cnab240Febraban},
        {"CNAB240 item 1", U_GeraRemessaCobrancaCNAB240::GeraRemessaCobranca, cnab400},
        {"Brasil", U_GeraRemessaCobrancaBrasil::GeraRemessaCobranca, cnab400},
        {"CBR641", U_GeraRemessaCobrancaBrasil_CBR641_7POS::GeraRemessaCobranca, cnab400},
        {"FIDC", U_GeraRemessaCobrancaFIDCSEXODUS::GeraRemessaCobranca, cnab400},
        {"Sicoob 240", U_GeraRemessaCobrancaSicoob::GeraRemessaCobranca, cnab240Febraban},
        {"Sicoob 400", U_GeraRemessaCobrancaSicoob::GeraRemessaCobranca, cnab400},
        {"Sicredi", U_GeraRemessaCobrancaSicredi::GeraRemessaCobranca, cnab400},
        {"Sicrediv1", U_GeraRemessaCobrancaSicrediv1::GeraRemessaCobranca, cnab400},
        {"Caixa", U_GeraRemessaCobrancaCaixa::GeraRemessaCobranca, cnab400},
        {"CaixaV2", U_GeraRemessaCobrancaCaixaV2::GeraRemessaCobranca, cnab400},
    };
    for (const auto& c : casos) {
        const QByteArray todas = roda(c.entrada, c.item, false);
        const QByteArray lidas = roda(c.entrada, c.item, true);
        EXPECT_FALSE(todas.isEmpty()) << c.nome;
        EXPECT_EQ(lidas, todas) << c.nome;
    }
    // the answer left by the last run when it wrote its file
    if (dialogs->pending())
        dialogs->messageBox(QString(), QString(), kel::ui::MsgIcon::None, kel::ui::MsgButtons::OK);
}
