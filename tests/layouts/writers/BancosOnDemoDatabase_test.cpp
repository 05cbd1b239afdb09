// The CNAB 240, Banco do Brasil, Sicoob, Sicredi and Caixa writers (and the
// Bradesco writer's 400 and 444 records) on the window's real generic
// dataset of the demo database.
#include "hostdb/HostDb.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaBradesco.h"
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
    QByteArray roda(Entrada entrada, int item, bool soAsLidas, int banco = 237)
    {
        form->rgLayout->setItemIndex(item);
        AbreRemessaCNAB400(*form, banco, 900, soAsLidas ? kel::remessa::colunasLidasPor(*form, entrada) : QStringList());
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

// A company-printed title of Banco do Brasil (agreement of 7 digits) and of
// Caixa reaches the file with its own bank number (100000 to 100002), not
// with the agreement's length or the account's settings.
TEST_F(BancosOnDemoDatabase, BrasilAndCaixaWriteTheTitlesOwnNumber)
{
    db->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.BANCO (CODIGO_BANCO, NOME) VALUES (104, 'Caixa Econômica Federal')"));
    db->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.INSTRUCAO_BANCO (CODIGO_BANCO, CODIGO_INSTRUCAO, CODIGO_INSTRUCAO_COBRANCA,"
                               " NAO_ENVIAR) SELECT 104, CODIGO_INSTRUCAO, CODIGO_INSTRUCAO_COBRANCA, NAO_ENVIAR"
                               " FROM TORVA_FIN.INSTRUCAO_BANCO WHERE CODIGO_BANCO = 237"));
    // protest days Banco do Brasil accepts
    db->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CARTEIRA SET DIAS_PROTESTO = 10 WHERE CODIGO_CARTEIRA = 900"));
    const struct {
        const char* nome;
        Entrada entrada;
        int banco;
        const char* convenio;   // the account's code at the bank
        const char* tipoDetalhe;
        int inicio;
        const char* prefixo;    // what the layout writes before the number
    } casos[] = {
        {"Brasil", U_GeraRemessaCobrancaBrasil::GeraRemessaCobranca, 1, "4567890", "7", 64, "0000000"},
        {"Caixa", U_GeraRemessaCobrancaCaixa::GeraRemessaCobranca, 104, "456789", "1", 57, "14"},
        {"CaixaV2", U_GeraRemessaCobrancaCaixaV2::GeraRemessaCobranca, 104, "456789", "1", 57, "14"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        db->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET CODIGO_EMPRESA_BANCO = :1, UTILIZA_COBREBEMX = 1"
                                   " WHERE SEQUENCIAL_CONTA_CORRENTE = 10"), {QString::fromLatin1(c.convenio)});
        const QByteArray arquivo = roda(c.entrada, cnab400, false, c.banco);
        QStringList numeros;
        for (const QString& l : QString::fromLatin1(arquivo).split(QStringLiteral("\r\n")))
            if (l.startsWith(QLatin1String(c.tipoDetalhe)))
                numeros << field(l, c.inicio, 17);
        const QString p = QLatin1String(c.prefixo);
        const int largura = 17 - p.size();
        EXPECT_EQ(numeros, QStringList({p + QStringLiteral("100000").rightJustified(largura, u'0'),
                                        p + QStringLiteral("100001").rightJustified(largura, u'0'),
                                        p + QStringLiteral("100002").rightJustified(largura, u'0')}))
            << arquivo.toStdString();
    }
    if (dialogs->pending())
        dialogs->messageBox(QString(), QString(), kel::ui::MsgIcon::None, kel::ui::MsgButtons::OK);
}

namespace {

// The remittance's titles moved to `banco`, with the bank row and the demo's
// instruction codes for it, as the titles of an account of that bank are.
void titulosDoBanco(kel::db::Connection& db, int banco)
{
    if (banco == 237)
        return;
    if (db.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.BANCO WHERE CODIGO_BANCO = :1"), {banco}).toInt() == 0)
        db.ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.BANCO (CODIGO_BANCO, NOME) VALUES (:1, 'Banco ' || :1)"), {banco});
    db.ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.INSTRUCAO_BANCO WHERE CODIGO_BANCO = :1"), {banco});
    db.ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.INSTRUCAO_BANCO (CODIGO_BANCO, CODIGO_INSTRUCAO, CODIGO_INSTRUCAO_COBRANCA,"
                              " NAO_ENVIAR) SELECT :1, CODIGO_INSTRUCAO, CODIGO_INSTRUCAO_COBRANCA, NAO_ENVIAR"
                              " FROM TORVA_FIN.INSTRUCAO_BANCO WHERE CODIGO_BANCO = 237"),
               {banco});
    db.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET CODIGO_BANCO = :1 WHERE SEQUENCIAL_TITULO_RECEBER IN"
                              " (SELECT SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_REMESSA = 900)"),
               {banco});
}

QStringList linhasDe(const QByteArray& arquivo)
{
    QStringList l = QString::fromLatin1(arquivo).split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

} // namespace

// The header's date comes from the host's date form of the titles' bank:
// Sicredi's eight positions (95-102) read YYYYMMDD, the six of the other
// banks DDMMYY; never a six-digit date padded with zeros.
TEST_F(BancosOnDemoDatabase, EachHeaderCarriesTheRemittanceDateInItsBanksForm)
{
    const QDate data =
        db->ExecSQLScalar(QStringLiteral("SELECT DATA FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 900")).toDateTime().date();
    ASSERT_TRUE(data.isValid());
    const struct {
        const char* nome;
        Entrada entrada;
        int banco;
        int largura;
        const char* forma;
        const char* especie;   // the portfolio's boleto species and the account's codes,
        const char* cedente;   // of the widths the bank takes
        const char* convenio;
    } casos[] = {
        {"Sicredi", U_GeraRemessaCobrancaSicredi::GeraRemessaCobranca, 748, 8, "yyyyMMdd", "A", "12345", "4567890"},
        {"Sicrediv1", U_GeraRemessaCobrancaSicrediv1::GeraRemessaCobranca, 748, 8, "yyyyMMdd", "A", "12345", "4567890"},
        {"Caixa", U_GeraRemessaCobrancaCaixa::GeraRemessaCobranca, 104, 6, "ddMMyy", "01", "1234567", "456789"},
        {"CaixaV2", U_GeraRemessaCobrancaCaixaV2::GeraRemessaCobranca, 104, 6, "ddMMyy", "01", "1234567", "456789"},
        {"Brasil", U_GeraRemessaCobrancaBrasil::GeraRemessaCobranca, 1, 6, "ddMMyy", "01", "1234567", "4567890"},
        {"Sicoob 400", U_GeraRemessaCobrancaSicoob::GeraRemessaCobranca, 756, 6, "ddMMyy", "01", "1234567", "4567890"},
        {"Bradesco", U_GeraRemessaCobrancaBradesco::GeraRemessaCobranca, 237, 6, "ddMMyy", "01", "1234567", "4567890"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        titulosDoBanco(*db, c.banco);
        db->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CARTEIRA SET ESPECIE_BOLETO = :1, DIAS_PROTESTO = 10 WHERE CODIGO_CARTEIRA = 900"),
                    {QString::fromLatin1(c.especie)});
        db->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET CODIGO_CEDENTE = :1, CODIGO_EMPRESA_BANCO = :2"
                                   " WHERE SEQUENCIAL_CONTA_CORRENTE = 10"),
                    {QString::fromLatin1(c.cedente), QString::fromLatin1(c.convenio)});
        const QStringList l = linhasDe(roda(c.entrada, cnab400, false, c.banco));
        ASSERT_GE(l.size(), 2) << l.join(u'\n').toStdString();
        ASSERT_TRUE(l[0].startsWith(QStringLiteral("01REMESSA"))) << l[0].toStdString();
        EXPECT_EQ(field(l[0], 95, c.largura), data.toString(QString::fromLatin1(c.forma))) << l[0].toStdString();
    }
    if (dialogs->pending())
        dialogs->messageBox(QString(), QString(), kel::ui::MsgIcon::None, kel::ui::MsgButtons::OK);
}

// A client's name and address holding characters outside the basic plane
// (emoji typed into a web form): each is one "?" in the file, cut and padded
// as one character, so every record of a 400, a 444 and a 240 writer keeps
// its width, the emoji standing at the edge of a cut included.
TEST_F(BancosOnDemoDatabase, EmojiInANameOrAddressIsOneCharacterAndKeepsEveryRecordsWidth)
{
    const QString emoji = QStringLiteral("\U0001F600");
    const QString casa = QStringLiteral("\U0001F3E0");
    const struct {
        const char* caso;
        QString nome;
        QString endereco;
        QByteArray nomeNoArquivo;       // upper-cased, as it reads in the file
        QByteArray enderecoNoArquivo;
    } clientes[] = {
        {"short, padded", QStringLiteral("Maria ") + emoji + QStringLiteral(" Souza"), QStringLiteral("Rua ") + casa + QStringLiteral(" das Flores"),
         "MARIA ? SOUZA", "RUA ? DAS FLORES"},
        {"long, cut", emoji + emoji + emoji + QString(50, u'B'), casa + QString(50, u'C'), "???" + QByteArray(37, 'B'),
         "?" + QByteArray(20, 'C')},
        {"the emoji where the name is cut", QString(39, u'D') + emoji + QStringLiteral("EEEE"), QStringLiteral("Rua ") + casa,
         QByteArray(39, 'D') + "?", "RUA ? "},
    };
    const struct {
        const char* nome;
        Entrada entrada;
        int item;
        int layoutConta;
        QMap<QChar, int> larguras;   // record type (first character) -> width
    } escritores[] = {
        {"Bradesco 400", U_GeraRemessaCobrancaBradesco::GeraRemessaCobranca, cnab400, 1, {{u'0', 400}, {u'1', 400}, {u'2', 400}, {u'9', 400}}},
        {"Bradesco 444", U_GeraRemessaCobrancaBradesco::GeraRemessaCobranca, cnab444, 2, {{u'0', 400}, {u'1', 444}, {u'9', 400}}},
        {"CNAB 240", U_GeraRemessaCobrancaCNAB240::GeraRemessaCobranca, cnab240Febraban, 1, {}},
    };
    for (const auto& cl : clientes) {
        SCOPED_TRACE(cl.caso);
        db->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CLIENTE SET RAZAO_SOCIAL = :1, ENDERECO = :2, ENDERECO_COBRANCA = :2,"
                                   " NUMERO = NULL, NUMERO_COBRANCA = NULL WHERE CODIGO_CLIENTE = 101"),
                    {cl.nome, cl.endereco});
        for (const auto& e : escritores) {
            SCOPED_TRACE(e.nome);
            db->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET LAYOUT_REMESSA = :1 WHERE SEQUENCIAL_CONTA_CORRENTE = 10"),
                        {e.layoutConta});
            const QByteArray arquivo = roda(e.entrada, e.item, false);
            ASSERT_FALSE(arquivo.startsWith("recusa")) << arquivo.toStdString();
            ASSERT_TRUE(arquivo.endsWith("\r\n"));
            QList<QByteArray> linhas = arquivo.split('\n');
            linhas.removeLast();
            ASSERT_GE(linhas.size(), 5);
            for (const QByteArray& l : linhas) {
                ASSERT_TRUE(l.endsWith('\r')) << l.toStdString();
                const int esperada = e.larguras.isEmpty() ? 240 : e.larguras.value(QChar(l.at(0)), -1);
                EXPECT_EQ(l.size() - 1, esperada) << l.toStdString();
            }
            const QByteArray maiusculo = arquivo.toUpper();
            EXPECT_EQ(maiusculo.count(cl.nomeNoArquivo), 3) << arquivo.toStdString();
            EXPECT_EQ(maiusculo.count(cl.enderecoNoArquivo), 3) << arquivo.toStdString();
        }
    }
    if (dialogs->pending())
        dialogs->messageBox(QString(), QString(), kel::ui::MsgIcon::None, kel::ui::MsgButtons::OK);
}
