// The readers of the Bradesco layout for other banks, funds and factoring
// companies: each member's banks per use, items, messages, layout differences,
// liquidation rule and reason texts.
#include "layouts/readers/ReaderFixture.h"
#include "layouts/readers/bradesco/MotivosBradesco.h"
#include "layouts/readers/bradesco/U_ImportaRetornoCobrancaBradesco.h"
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaAthena.h"
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaBocomBBM.h"
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaFinaxis.h"
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaOuribank.h"
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaQIQuata.h"
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaRedFactoring.h"
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaSifraOpiniao.h"
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaSulInvest.h"
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaUY3.h"
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaValeCred.h"
#include "host/LayoutExports.h"

using namespace readertest;
using namespace kel::retorno::leitor;

namespace {

// One row per reader, walked by all the tests below. bancoNome is the bank the card checks file
// names against, bancoTitulo the one its titles are sought under, and bancoLiquidacao the one
// whose instruction table decides liquidation. A zero in bancoLiquidacao means that no table is
// asked and a fixed set of occurrences decides instead. The account bank has no field here,
// because it can differ from all three; it is listed in its own test.
struct Membro {
    const char* nome;
    // A function pointer rather than a card, so the static table does not build the cards while it
    // is itself being initialised.
    const Cartao& (*cartao)();
    int bancoNome, bancoTitulo, bancoLiquidacao;
    bool le444;
    // The reader adds a second line about prefixes and extensions, which the test appends itself.
    const char* mensagemNome;   // first line
    const char* mensagemCnab240;
};

// The order matters: two tests walk this table by index beside an expected table of their own,
// with a fixed bound of 10. A new member needs a row at the same place in both and a higher bound.
const Membro kMembros[] = {
    {"Athena", U_ImportaRetornoCobrancaAthena::cartao, 237, 237, 0, true, "Nome do arquivo fora do padrão para o Banco Athena.",
     "Layout \"CNAB240\" não disponível para o Athena."},
    {"BocomBBM", U_ImportaRetornoCobrancaBocomBBM::cartao, 107, 33, 107, true, "Nome do arquivo fora do padrão para o Banco Bocom BBM.",
     "Layout \"CNAB240\" não disponível para o Bocom BBM."},
    {"SulInvest", U_ImportaRetornoCobrancaSulInvest::cartao, 237, 237, 0, false, "Nome do arquivo fora do padrão para o Banco Bradesco.",
     "Layout \"CNAB240\" não disponível para o Bradesco."},
    {"ValeCred", U_ImportaRetornoCobrancaValeCred::cartao, 237, 237, 0, false,
     "Nome do arquivo fora do padrão para o Factoring ValeCred.", "Layout \"CNAB240\" não disponível para a ValeCred."},
    {"SifraOpiniao", U_ImportaRetornoCobrancaSifraOpiniao::cartao, 348, 348, 348, false,
     "Nome do arquivo fora do padrão para o Banco Sifra/Opinião.", "Layout \"CNAB240\" não disponível para o Sifra/Opinião."},
    {"RedFactoring", U_ImportaRetornoCobrancaRedFactoring::cartao, 237, 237, 0, false,
     "Nome do arquivo fora do padrão para o Banco Bradesco.", "Layout \"CNAB240\" não disponível para o Bradesco."},
    {"QIQuata", U_ImportaRetornoCobrancaQIQuata::cartao, 329, 237, 329, true, "Nome do arquivo fora do padrão para o Banco QI SCD.",
     "Layout \"CNAB240\" não disponível para o QI SCD."},
    {"UY3", U_ImportaRetornoCobrancaUY3::cartao, 457, 457, 457, true, "Nome do arquivo fora do padrão para o Banco UY3.",
     "Layout \"CNAB240\" não disponível para o UY3."},
    {"Finaxis", U_ImportaRetornoCobrancaFinaxis::cartao, 94, 94, 94, true, "Nome do arquivo fora do padrão para o Banco Finaxis.",
     "Layout \"CNAB240\" não disponível para o Finaxis."},
    {"Ouribank", U_ImportaRetornoCobrancaOuribank::cartao, 712, 712, 712, true, "Nome do arquivo fora do padrão para o Banco Ouribank.",
     "Layout \"CNAB240\" não disponível para o Ouribank."},
};

// Builds a 400-character header with a ddmmyy date at the 1-based position p, so 380 writes
// offsets 379 to 384. The position is a parameter because the members read the header date from
// different places.
QByteArray header(int p, const QByteArray& data)
{
    QByteArray h(400, ' ');
    h.replace(0, 2, "02");
    h.replace(p - 1, 6, data);
    return h;
}

// A Bradesco detail with a twelfth nosso-número character at 82 and Sifra's
// nosso número at 127.
QByteArray detalhe(DetalheBradesco d = {})
{
    QByteArray l = d.linha();
    // Both replacements put in as many characters as they take out, so no later field shifts. Only
    // BocomBBM is expected to take this twelfth character: "00000001000" becomes "000000010009".
    l.replace(81, 1, "9");
    l.replace(126, 15, "SIFRA0000001000");
    return l;
}

class BradescoFormatoTest : public LeitorTest {};

} // namespace

TEST_F(BradescoFormatoTest, EveryMemberHasItsExportAndItsMessages)
{
    const QStringList exportacoes = kel::host::exportsRetorno();
    // Pins one export name literally, since the loop below only compares the list with the name
    // each card gives itself.
    EXPECT_TRUE(exportacoes.contains(QStringLiteral("ex_importa_retorno_RedFactoring")));
    // Turns on the check of the file name for account 10; the name XX0101A.RET is then refused by
    // every member.
    executa(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET VALIDA_PREFIXO_EXT_RETORNO = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 10"));
    const QString recusado = arquivo({detalhe()}, QStringLiteral("XX0101A.RET"));
    for (const Membro& m : kMembros) {
        SCOPED_TRACE(m.nome);
        EXPECT_TRUE(exportacoes.contains(m.cartao().exportacao));
        (*m_dialogs)->shown.clear();
        (*m_dialogs)->answerMessage(1);
        // The answer has to be queued before this call, because the message appears during the
        // import. The refusal is a message followed by a silent abort, so nothing further is
        // shown.
        EXPECT_THROW(importa(m.cartao(), recusado), kel::ui::SilentAbort);
        ASSERT_EQ((*m_dialogs)->shown.size(), 1);
        EXPECT_EQ((*m_dialogs)->shown[0].text, QString::fromUtf8(m.mensagemNome) +
                                                  QStringLiteral("\rVerifique os prefixos e extensões de retorno, cadastrados no Banco."));
        EXPECT_EQ(m.cartao().bancos.nome, m.bancoNome);
        EXPECT_EQ(m.cartao().mensagemCnab240, QString::fromUtf8(m.mensagemCnab240));
    }
    // Checked once after the loop: none of the ten refused imports may have stored a line.
    EXPECT_TRUE(gravadas().isEmpty());
}

TEST_F(BradescoFormatoTest, Cnab444IsReadOnlyByTheMembersThatReadIt)
{
    for (const Membro& m : kMembros) {
        // The messages are cleared for each member, otherwise the one shown for a refused member
        // would fail the isEmpty check of the next member that reads the layout.
        SCOPED_TRACE(m.nome);
        (*m_dialogs)->shown.clear();
        if (m.le444) {
            EXPECT_EQ(leArquivo(m.cartao(), {detalhe()}, cnab444).size(), 1);
            EXPECT_TRUE((*m_dialogs)->shown.isEmpty());
        } else {
            (*m_dialogs)->answerMessage(1);
            EXPECT_THROW(leArquivo(m.cartao(), {detalhe()}, cnab444), kel::ui::SilentAbort);
            // Athena and BocomBBM have each stored a line before SulInvest is refused, so this
            // also relies on leArquivo starting from an empty table.
            EXPECT_TRUE(gravadas().isEmpty());
        }
    }
}

TEST_F(BradescoFormatoTest, TitlesAreSoughtUnderTheTitleBankOfEachMember)
{
    // The demo titles are Bradesco's: only the members that seek titles under
    // 237 find them by their key.
    for (const Membro& m : kMembros) {
        SCOPED_TRACE(m.nome);
        const auto g = leArquivo(m.cartao(), {detalhe()});
        ASSERT_EQ(g.size(), 1);
        // A title that is not found does not reject the line: it is stored with title 0. QIQuata
        // finds title 1000 although its own bank is 329, because it seeks titles under 237, while
        // BocomBBM seeks under 33 and gets 0.
        EXPECT_EQ(g[0]["SEQUENCIAL_TITULO_RECEBER"].toDouble(), m.bancoTitulo == 237 ? 1000.0 : 0.0);
        // The account is found for every member, whatever bank it is sought under.
        EXPECT_EQ(g[0]["SEQUENCIAL_CONTA_CORRENTE"].toDouble(), 10.0);
    }
}

TEST_F(BradescoFormatoTest, EachMemberGivesEachLookupItsBank)
{
    // The account bank follows neither of the other columns in every row: BocomBBM uses 33 for
    // title and account though its name bank is 107, and QIQuata seeks titles under 237 but
    // accounts under 329.
    struct Bancos {
        const char* nome;
        double titulo, conta;
    } esperados[] = {
        {"Athena", 237, 237}, {"BocomBBM", 33, 33}, {"SulInvest", 237, 237}, {"ValeCred", 237, 237}, {"SifraOpiniao", 348, 348},
        {"RedFactoring", 237, 237}, {"QIQuata", 237, 329}, {"UY3", 457, 457}, {"Finaxis", 94, 94}, {"Ouribank", 712, 712},
    };
    // This contract records the arguments of each title and account search, so the test sees the
    // bank that was asked for and not just whether something was found.
    ContratoRegistraBuscas* buscas = registraBuscas(237);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(kMembros[i].nome);
        ASSERT_STREQ(kMembros[i].nome, esperados[i].nome);
        // The recorder is shared by all members, so it is emptied before each import; the size
        // checks then prove one title search and one account search per line.
        buscas->bancosTitulo.clear();
        buscas->contas.clear();
        leArquivo(kMembros[i].cartao(), {detalhe()});
        ASSERT_EQ(buscas->bancosTitulo.size(), 1);
        ASSERT_EQ(buscas->contas.size(), 1);
        EXPECT_EQ(buscas->bancosTitulo[0], esperados[i].titulo);
        EXPECT_EQ(buscas->contas[0].banco, esperados[i].conta);
        EXPECT_EQ(buscas->contas[0].numero, 12345.0);
        // SifraOpiniao passes only the first eight characters of the 17-character identification.
        EXPECT_EQ(buscas->contas[0].identificacao,
                  QByteArrayView(kMembros[i].nome) == "SifraOpiniao" ? QStringLiteral("00090123") : QStringLiteral("00090123400123456"));
    }
}

TEST_F(BradescoFormatoTest, TheLiquidationRuleOfEachMember)
{
    // Occurrence 7 liquidates in the instruction table of every lookup bank;
    // 8 only under 33, a title and account bank, never a liquidation bank.
    for (int banco : {107, 348, 329, 457, 94, 712})
        liquidaNoBanco(banco, 7);
    // Tells a mixed-up bank apart: if BocomBBM asked its title bank 33 instead of 107, occurrence
    // 8 would liquidate and 7 would not.
    liquidaNoBanco(33, 8);
    for (const Membro& m : kMembros) {
        for (int ocorrencia : {6, 7, 8, 9, 15, 17, 90, 92}) {
            SCOPED_TRACE(std::string(m.nome) + " " + std::to_string(ocorrencia));
            DetalheBradesco d;
            // The record holds the occurrence as two digits, so 6 is written as "06".
            d.ocorrencia = QByteArray::number(ocorrencia).rightJustified(2, '0');
            const auto g = leArquivo(m.cartao(), {detalhe(d)});
            ASSERT_EQ(g.size(), 1);
            bool esperado;
            if (m.bancoLiquidacao == 0) {
                // Members without a liquidation bank use this fixed set, so occurrence 7 must give
                // 0 for them.
                QSet<int> conjunto{6, 15, 17};
                if (QByteArrayView(m.nome) == "SulInvest")
                    conjunto += {90, 92};
                esperado = conjunto.contains(ocorrencia);
            } else {
                // For members with a liquidation bank the table alone decides: even occurrence 6,
                // which the fixed set accepts, must give 0 here, since only 7 was entered for
                // their banks.
                esperado = ocorrencia == 7;
            }
            EXPECT_EQ(g[0]["EXECUTA_MOV_BANCARIO"].toInt(), esperado ? 1 : 0);
        }
    }
}

TEST_F(BradescoFormatoTest, TheLayoutDifferencesOfEachMember)
{
    // Holds just the fields in which the members differ; what they share is checked directly in
    // the loop. The credit date is the 16th where the credit field is read and the 15th where the
    // movement date is used instead, as RedFactoring and SifraOpiniao do.
    struct Esperado {
        const char* nome;
        const char* nossoNumero;
        bool dataOperacao;
        double despesa;
        QDateTime credito;
    } esperados[] = {
        {"Athena", "00000001000", true, 3.75, dia(2025, 1, 16)},
        {"BocomBBM", "000000010009", true, 3.75, dia(2025, 1, 16)},
        {"SulInvest", "00000001000", false, 3.75, dia(2025, 1, 16)},
        {"ValeCred", "00000001000", false, 3.75, dia(2025, 1, 16)},
        {"SifraOpiniao", "SIFRA0000001000", false, 0, dia(2025, 1, 15)},
        {"RedFactoring", "00000001000", false, 3.75, dia(2025, 1, 15)},
        {"QIQuata", "00000001000", true, 3.75, dia(2025, 1, 16)},
        {"UY3", "00000001000", true, 3.75, dia(2025, 1, 16)},
        {"Finaxis", "00000001000", true, 3.75, dia(2025, 1, 16)},
        {"Ouribank", "00000001000", true, 3.75, dia(2025, 1, 16)},
    };
    DetalheBradesco d;
    // Amounts carry two implied decimals, and the two expenses are added: 1.50 + 2.25 = 3.75.
    // SifraOpiniao reports 0 even with both filled in.
    d.despesa1 = "0000000000150";
    d.despesa2 = "0000000000225";
    for (int i = 0; i < 10; ++i) {
        const Membro& m = kMembros[i];
        const Esperado& e = esperados[i];
        SCOPED_TRACE(m.nome);
        // Stops the test if the two tables get out of step, before one member is judged by
        // another's values.
        ASSERT_STREQ(m.nome, e.nome);
        const auto g = leArquivo(m.cartao(), {detalhe(d)});
        ASSERT_EQ(g.size(), 1);
        const QVariantMap& l = g[0];
        EXPECT_EQ(l["NOSSO_NUMERO"].toString(), QString::fromLatin1(e.nossoNumero));
        EXPECT_EQ(l["DATA_MOVIMENTO"].toDateTime(), dia(2025, 1, 15));
        if (e.dataOperacao)
            EXPECT_EQ(l["DATA_OPERACAO"].toDateTime(), dia(2025, 1, 15));
        else
            EXPECT_TRUE(l["DATA_OPERACAO"].isNull());
        EXPECT_EQ(l["VALOR_DESPESA"].toDouble(), e.despesa);
        EXPECT_EQ(l["VALOR_PAGO"].toDouble(), 150.0);
        EXPECT_EQ(l["DATA_CREDITO"].toDateTime(), e.credito);
        EXPECT_TRUE(l["CODIGO_EMPRESA_BANCO"].isNull());
        EXPECT_EQ(l["LINHA"].toInt(), 2);
    }
}

// Covers the two members that take the credit date from the movement date, and so need a
// substitute when that field is blank.
TEST_F(BradescoFormatoTest, ABlankMovementDateTakesTheHeaderDateOfTheMembersPosition)
{
    DetalheBradesco d;
    d.movimento = "      ";
    QByteArray h = header(380, "100125");
    // The header now carries two different dates, so the result shows which position was read: the
    // 10th comes from position 380 (RedFactoring), the 20th from position 126 (SifraOpiniao).
    h.replace(125, 6, "200125");
    const auto red = leArquivo(U_ImportaRetornoCobrancaRedFactoring::cartao(), {h, detalhe(d)});
    ASSERT_EQ(red.size(), 1);
    // The header date fills only the credit date; the movement date itself stays empty.
    EXPECT_TRUE(red[0]["DATA_MOVIMENTO"].isNull());
    EXPECT_EQ(red[0]["DATA_CREDITO"].toDateTime(), dia(2025, 1, 10));
    const auto sifra = leArquivo(U_ImportaRetornoCobrancaSifraOpiniao::cartao(), {h, detalhe(d)});
    ASSERT_EQ(sifra.size(), 1);
    EXPECT_EQ(sifra[0]["DATA_CREDITO"].toDateTime(), dia(2025, 1, 20));
    // "000000" is no blank: no header date.
    d.movimento = "000000";
    const auto zero = leArquivo(U_ImportaRetornoCobrancaRedFactoring::cartao(), {h, detalhe(d)});
    ASSERT_EQ(zero.size(), 1);
    EXPECT_TRUE(zero[0]["DATA_CREDITO"].isNull());
}

TEST_F(BradescoFormatoTest, EveryMemberReadsBradescosReasonsAndFinaxisNamesItsService)
{
    // The first two cases have a text in which Finaxis puts its own service name; the third is a
    // control whose text is the same for all.
    struct Caso {
        const char* ocorrencia;
        const char* codigo;
        QString bradesco, finaxis;
    } casos[] = {
        {"27", "42", QStringLiteral("Código para baixa/devolução via Telebradesco inválido"),
         QStringLiteral("Código para baixa/devolução via Telefinaxis inválido")},
        {"32", "28", QStringLiteral("Código de desconto via Telebradesco inválido"), QStringLiteral("Código de desconto via TeleFinaxis inválido")},
        {"03", "08", QStringLiteral("Nosso número inválido"), QStringLiteral("Nosso número inválido")},
    };
    for (const Membro& m : kMembros)
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(m.nome) + " " + c.ocorrencia);
            DetalheBradesco d;
            d.ocorrencia = c.ocorrencia;
            // The reason field is 20 characters wide, room for ten two-digit codes. The blank
            // pairs after the first code must add nothing to the text.
            d.motivos = QByteArray(c.codigo).leftJustified(20, ' ');
            const auto g = leArquivo(m.cartao(), {detalhe(d)});
            ASSERT_EQ(g.size(), 1);
            EXPECT_EQ(g[0]["MOTIVO_REJEICAO"].toString(), QByteArrayView(m.nome) == "Finaxis" ? c.finaxis : c.bradesco);
        }
}
