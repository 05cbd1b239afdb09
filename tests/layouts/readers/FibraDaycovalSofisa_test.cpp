// The Fibra, Daycoval and Sofisa readers: fields by position, lookups, the
// reason step of each and its exact texts.
#include "layouts/readers/LeitoresII.h"
#include "layouts/readers/daycoval/Daycoval.h"
#include "layouts/readers/fibra/Fibra.h"
#include "layouts/readers/sofisa/Sofisa.h"

using namespace readertest;
using namespace kel::retorno::leitor;

namespace {

// Feeds hand-built record lines through the Fibra, Daycoval and Sofisa cards and compares the
// resulting rows, by column name, with values worked out from the line. The fixture's c() keeps
// what the cards passed to the title and account lookups and the messages they raised, so a test
// checks both the stored row and the search that led to it. Most tests loop over a table of cases,
// one card function per case, because versions of one bank's layout differ in a few positions
// only. The same input line then gives different expected values from card to card.
class FibraDaycovalSofisaTest : public LeitoresIITest {};

} // namespace

// The totals catch an entry added or lost anywhere in a table, while the sampled texts pin
// spelling, trailing blanks and capitals. A text is found by occurrence and reason code together,
// so the same code can read differently under 3, 16 or 17.
TEST_F(FibraDaycovalSofisaTest, ReasonTablesHoldTheBanksTextsExactly)
{
    EXPECT_EQ(motivosFibra().total(), 125);
    EXPECT_EQ(motivosFibraV3().total(), 114);
    EXPECT_EQ(motivosDaycoval().total(), 52);
    EXPECT_EQ(motivosSofisa().total(), 66);
    EXPECT_EQ(textoMotivo(motivosFibraV3(), 3, "05"), QStringLiteral("Data de Vencimento inválida ou fora do prazo mínimo"));
    // The blank before the closing quote belongs to the text. Trimming the table would change what
    // is stored.
    EXPECT_EQ(textoMotivo(motivosFibraV3(), 3, "06"), QStringLiteral("Código do Banco inválido "));
    EXPECT_EQ(textoMotivo(motivosFibraV3(), 3, "AB"), QStringLiteral("Serviço de \"0\" ou \"5\" e banco cobrador <> zeros"));
    // Two codes sharing one text are expected here, so 23 and 26 must not be merged or dropped as
    // duplicates.
    EXPECT_EQ(textoMotivo(motivosFibra(), 16, "23"), textoMotivo(motivosFibra(), 16, "26"));
    // The two blanks between the last words are part of the expected text.
    EXPECT_EQ(textoMotivo(motivosFibra(), 3, "58"), QStringLiteral("ACEITE INVALIDO PARA ESPECIE  DOCUMENTO"));
    EXPECT_EQ(textoMotivo(motivosSofisa(), 3, "36"), QStringLiteral("Valor de permanência não numérico "));
    EXPECT_EQ(textoMotivo(motivosDaycoval(), 16, "99"), QStringLiteral("Ocorrência desconhecida na remessa"));
}

// Checks how the string of two-character codes is cut and how the found texts are joined, which
// differs by bank. Fibra and Daycoval leave out a code without text: "019904" gives the texts of
// 01 and 04 with one separator. Sofisa adds the separator whenever something is already written,
// so "039904" gives "s03, , s04" and "0399" ends in a separator, yet "9904" gives s04 alone.
TEST_F(FibraDaycovalSofisaTest, ReasonsAreCutAndJoinedAsEachBankDoes)
{
    // Expected values are taken from the tables themselves, so these cases fail on cutting or
    // joining and not on the wording.
    const QString f01 = textoMotivo(motivosFibra(), 3, "01"), f04 = textoMotivo(motivosFibra(), 3, "04");
    const QString s03 = textoMotivo(motivosSofisa(), 3, "03"), s04 = textoMotivo(motivosSofisa(), 3, "04");
    const QString d03 = textoMotivo(motivosDaycoval(), 3, "03"), d07 = textoMotivo(motivosDaycoval(), 3, "07");
    struct Caso {
        const char* nome;
        const Cartao& (*cartao)();
        // Where the codes start: 302 for the first Fibra layout, 378 for the other cards in this
        // table.
        int posicao;
        // Blanks matter to the cutting. In "01  04" the middle pair is blank and is skipped; "
        // 0104" still gives both texts, so the leading blank does not shift the pairs; in "01 04"
        // the single blank does, and after 01 no valid pair is left.
        QByteArray ocorrencia, trecho;
        // An empty QString is expected where the occurrence has no reason table, such as 06, even
        // though the codes are filled in. Occurrence 17 has one in the first Fibra layout but not
        // in V3.
        QString esperado;
    } casos[] = {
        {"fibra 01 04", U_ImportaRetornoCobrancaFibra::cartao, 302, "03", "0104", f01 + ", " + f04},
        {"fibra unknown 99", U_ImportaRetornoCobrancaFibra::cartao, 302, "03", "019904", f01 + ", " + f04},
        {"fibra blank pair", U_ImportaRetornoCobrancaFibra::cartao, 302, "03", "01  04", f01 + ", " + f04},
        {"fibra leading blank", U_ImportaRetornoCobrancaFibra::cartao, 302, "03", " 0104", f01 + ", " + f04},
        {"fibra single blank shifts", U_ImportaRetornoCobrancaFibra::cartao, 302, "03", "01 04", f01},
        {"fibra no table", U_ImportaRetornoCobrancaFibra::cartao, 302, "06", "0104", QString()},
        {"fibra occurrence 17", U_ImportaRetornoCobrancaFibra::cartao, 302, "17", "81",
         QStringLiteral("ALTERAÇÃO BLOQUEADA - TÍTULO COM PROTESTO")},
        {"fibrav3 occurrence 17", U_ImportaRetornoCobrancaFibraV3::cartao, 378, "17", "81", QString()},
        {"fibrav3 letters", U_ImportaRetornoCobrancaFibraV3::cartao, 378, "16", "DOCT",
         QStringLiteral("Título em Prejuízo , Título já baixado ")},
        {"fibrav4 letters", U_ImportaRetornoCobrancaFibraV4::cartao, 378, "03", "AB",
         QStringLiteral("Serviço de \"0\" ou \"5\" e banco cobrador <> zeros")},
        {"daycoval 03 01 07", U_ImportaRetornoCobrancaDaycoval::cartao, 378, "03", "030107", d03 + ", " + d07},
        {"daycoval 16 99", U_ImportaRetornoCobrancaDaycovalv102018::cartao, 378, "16", "99",
         QStringLiteral("Ocorrência desconhecida na remessa")},
        {"daycoval no table", U_ImportaRetornoCobrancaDaycoval::cartao, 378, "06", "0307", QString()},
        {"sofisa 03 04", U_ImportaRetornoCobrancaSofisa::cartao, 378, "03", "0304", s03 + ", " + s04},
        {"sofisa empty item", U_ImportaRetornoCobrancaSofisa::cartao, 378, "03", "039904", s03 + ", , " + s04},
        {"sofisa trailing separator", U_ImportaRetornoCobrancaSofisaV2::cartao, 378, "03", "0399", s03 + ", "},
        {"sofisa first unknown", U_ImportaRetornoCobrancaSofisa::cartao, 378, "03", "9904", s04},
        {"sofisa no table", U_ImportaRetornoCobrancaSofisa::cartao, 378, "06", "0304", QString()},
        {"sofisa 16 99", U_ImportaRetornoCobrancaSofisa::cartao, 378, "16", "99", QStringLiteral("Ocorrência desconhecida na remessa")},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        const QVariantMap l = umaLinha(k.cartao(), linha({{109, k.ocorrencia}, {k.posicao, k.trecho}, {395, "000002"}}));
        EXPECT_EQ(l["MOTIVO_REJEICAO"].toString(), k.esperado);
        // The file holds one line, yet 2 is expected: the number comes from 395 and is not a count
        // of lines read.
        EXPECT_EQ(l["LINHA"].toInt(), 2);
    }
}

TEST_F(FibraDaycovalSofisaTest, FibraFieldsAndLookups)
{
    // The account the lookup will answer with; it must come back in the row and in the recorded
    // call below.
    c().contaAchada = 10;
    // Positions that only some cards read carry different values, so a card reading the wrong one
    // shows up: 296 and 386 hold the 16th and the 17th, and the eleven digits at 63 tell a cut of
    // eight from a full read.
    const QByteArray l = linha({{18, "00001234567890123456"}, {38, "0000000010000000000001000"}, {63, "12345678901"},
                                {108, "4"}, {109, "06"}, {111, "150125"}, {176, "0000000000250"}, {254, "0000000015000"},
                                {296, "160125"}, {386, "170125"}, {395, "000007"}});
    struct Caso {
        const Cartao& (*cartao)();
        // The first card takes twelve characters from 18, "000012345678", and the later two take
        // all twenty. For the bank's number at 63, V4 alone takes eleven digits instead of eight.
        QString identificacao, nossoNumero;
        QDateTime credito;
        // A QVariant, so that an empty one can stand for a card that leaves DATA_OPERACAO unset.
        QVariant operacao;
        double carteira;
    } casos[] = {
        {U_ImportaRetornoCobrancaFibra::cartao, QStringLiteral("000012345678"), QStringLiteral("12345678"), dia(2025, 1, 16), QVariant(), 0},
        {U_ImportaRetornoCobrancaFibraV3::cartao, QStringLiteral("00001234567890123456"), QStringLiteral("12345678"), dia(2025, 1, 17),
         dia(2025, 1, 15), 4},
        {U_ImportaRetornoCobrancaFibraV4::cartao, QStringLiteral("00001234567890123456"), QStringLiteral("12345678901"),
         dia(2025, 1, 17), dia(2025, 1, 15), 4},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.cartao().exportacao.toStdString());
        const QVariantMap g = umaLinha(k.cartao(), l);
        EXPECT_TRUE(g["CODIGO_EMPRESA_BANCO"].isNull());
        EXPECT_EQ(g["IDENTIFICACAO_EMPRESA"].toString(), k.identificacao);
        EXPECT_EQ(g["SEU_NUMERO"].toString(), QStringLiteral("0000000010000000000001000"));
        EXPECT_EQ(g["NOSSO_NUMERO"].toString(), k.nossoNumero);
        EXPECT_EQ(g["CODIGO_OCORRENCIA"].toInt(), 6);
        EXPECT_EQ(g["DATA_MOVIMENTO"].toDateTime(), dia(2025, 1, 15));
        EXPECT_EQ(g["DATA_CREDITO"].toDateTime(), k.credito);
        EXPECT_EQ(g["DATA_OPERACAO"], k.operacao.isNull() ? QVariant() : QVariant(k.operacao.toDateTime()));
        // The last two digits are decimals: "0000000000250" is 2.50.
        EXPECT_DOUBLE_EQ(g["VALOR_DESPESA"].toDouble(), 2.50);
        EXPECT_EQ(g["LINHA"].toInt(), 7);
        EXPECT_EQ(g["SEQUENCIAL_CONTA_CORRENTE"].toDouble(), 10);
        // Still one call on the second and third pass, so calls recorded for one card do not mix
        // with the next. It also guards the index used below.
        ASSERT_EQ(c().titulos.size(), 1);
        EXPECT_EQ(c().titulos[0].banco, 224);
        // The key comes from the tail of the 25 digits at 38. Read whole, they would be
        // 10000000000001000, while SEU_NUMERO keeps them all.
        EXPECT_EQ(c().titulos[0].chave, 1000);
        EXPECT_EQ(c().titulos[0].nossoNumero, k.nossoNumero);
        ASSERT_EQ(c().contas.size(), 1);
        EXPECT_EQ(c().contas[0].banco, 224);
        // No account number reaches the lookup; the company identification cut from 18 is passed
        // instead.
        EXPECT_EQ(c().contas[0].numeroConta, 0);
        EXPECT_EQ(c().contas[0].identificacao, k.identificacao);
        EXPECT_EQ(c().contas[0].chaveConta, 10);
        // The first card passes 0 although 108 holds 4.
        EXPECT_EQ(c().contas[0].carteira, k.carteira);
    }
    // No movement date: none of the dates copied from it.
    QByteArray semData = l;
    // Six zeros count as no date. V3 is used next because it copies the movement date into
    // DATA_OPERACAO.
    poe(semData, 111, "000000");
    const QVariantMap g = umaLinha(U_ImportaRetornoCobrancaFibraV3::cartao(), semData);
    EXPECT_TRUE(g["DATA_MOVIMENTO"].isNull());
    EXPECT_TRUE(g["DATA_OPERACAO"].isNull());
}

TEST_F(FibraDaycovalSofisaTest, DaycovalFieldsAndTheOctober2018Layout)
{
    // The numbers at 63 and 95 differ in length and value, so the swap between the two layouts is
    // visible.
    const QByteArray l = linha({{18, "12345678901234567890"}, {38, "0000000010000000000001000"}, {63, "87654321"},
                                {95, "0000000001000"}, {109, "02"}, {111, "150125"}, {296, "160125"}, {395, "000003"}});
    struct Caso {
        const Cartao& (*cartao)();
        QString nossoNumero;
        // The older layout takes NOSSO_NUMERO from 63 and leaves this empty. The newer one takes
        // it from 95 and moves the number at 63 here.
        QVariant correspondente;
        bool operacao;
    } casos[] = {
        {U_ImportaRetornoCobrancaDaycoval::cartao, QStringLiteral("87654321"), QVariant(), false},
        {U_ImportaRetornoCobrancaDaycovalv102018::cartao, QStringLiteral("0000000001000"), QStringLiteral("87654321"), true},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.cartao().exportacao.toStdString());
        const QVariantMap g = umaLinha(k.cartao(), l);
        // Twenty digits kept as written.
        EXPECT_EQ(g["CODIGO_EMPRESA_BANCO"].toString(), QStringLiteral("12345678901234567890"));
        EXPECT_TRUE(g["IDENTIFICACAO_EMPRESA"].isNull());
        EXPECT_EQ(g["NOSSO_NUMERO"].toString(), k.nossoNumero);
        EXPECT_EQ(g["NOSSO_NUMERO_CORRESPONDENTE"], k.correspondente);
        EXPECT_EQ(c().titulos[0].nossoNumero, k.nossoNumero);
        EXPECT_EQ(c().titulos[0].banco, 707);
        // The text at 18 is stored as CODIGO_EMPRESA_BANCO, with IDENTIFICACAO_EMPRESA left null,
        // but it is still what the account search receives.
        EXPECT_EQ(c().contas[0].identificacao, QStringLiteral("12345678901234567890"));
        // The credit date is the movement date; the file's 296 is not read.
        EXPECT_EQ(g["DATA_CREDITO"].toDateTime(), dia(2025, 1, 15));
        EXPECT_EQ(g["DATA_OPERACAO"], k.operacao ? QVariant(dia(2025, 1, 15)) : QVariant());
    }
    QByteArray semData = l;
    // Blanking 111 must empty all three dates, although 296 still holds a valid one.
    poe(semData, 111, "000000");
    const QVariantMap g = umaLinha(U_ImportaRetornoCobrancaDaycovalv102018::cartao(), semData);
    EXPECT_TRUE(g["DATA_MOVIMENTO"].isNull());
    EXPECT_TRUE(g["DATA_CREDITO"].isNull());
    EXPECT_TRUE(g["DATA_OPERACAO"].isNull());
}

TEST_F(FibraDaycovalSofisaTest, SofisaReadsThreeKindsOfDetailAndKeepsItsIdentification)
{
    QList<QByteArray> linhas;
    // Six record types with the same fields, of which three must give rows. The type character
    // alone decides.
    for (const char* tipo : {"0", "1", "7", "8", "2", "9"})
        linhas << linha({{18, "00000000000000000042"}, {63, "12345678901"}, {95, "0000000001000"}, {108, "1"}, {109, "06"},
                         {111, "150125"}, {386, "200125"}, {395, "000004"}},
                        tipo);
    const QList<QVariantMap> g = leArquivo(U_ImportaRetornoCobrancaSofisa::cartao(), linhas);
    ASSERT_EQ(g.size(), 3);
    // Progress counts skipped lines too: six read, three stored.
    EXPECT_EQ(m_contrato->ProgressaoImportacao.Position, 6);
    for (const QVariantMap& l : g) {
        EXPECT_EQ(l["IDENTIFICACAO_EMPRESA"].toString(), QStringLiteral("00000000000000000042"));
        // Eight of the eleven digits at 63; V2, checked below, keeps all eleven.
        EXPECT_EQ(l["NOSSO_NUMERO_CORRESPONDENTE"].toString(), QStringLiteral("12345678"));
        EXPECT_EQ(l["NOSSO_NUMERO"].toString(), QStringLiteral("0000000001000"));
        EXPECT_EQ(l["CARTEIRA_BANCO"].toInt(), 1);
        EXPECT_EQ(l["DATA_OPERACAO"].toDateTime(), dia(2025, 1, 15));
        EXPECT_EQ(l["DATA_CREDITO"].toDateTime(), dia(2025, 1, 20));
    }
    EXPECT_EQ(c().contas[0].carteira, 1);
    EXPECT_EQ(c().contas[0].banco, 637);
    const QVariantMap v2 = umaLinha(U_ImportaRetornoCobrancaSofisaV2::cartao(), linhas[1]);
    EXPECT_EQ(v2["NOSSO_NUMERO_CORRESPONDENTE"].toString(), QStringLiteral("12345678901"));
    // The title is searched with the number at 95, not with the corresponding one at 63.
    EXPECT_EQ(c().titulos[0].nossoNumero, QStringLiteral("0000000001000"));
}

TEST_F(FibraDaycovalSofisaTest, MessagesAndLiquidationByTheBanksInstructions)
{
    struct Caso {
        const Cartao& (*cartao)();
        int banco;
        const char* nome;
        const char* cnab240;
    } casos[] = {
        {U_ImportaRetornoCobrancaFibra::cartao, 224, "Nome do arquivo fora do padrão para o Banco Fibra.",
         "Layout \"CNAB240\" não disponível para o Fibra."},
        {U_ImportaRetornoCobrancaFibraV4::cartao, 224, "Nome do arquivo fora do padrão para o Banco Fibra.",
         "Layout \"CNAB240\" não disponível para o Fibra."},
        {U_ImportaRetornoCobrancaDaycoval::cartao, 707, "Nome do arquivo fora do padrão para o Banco Daycoval.",
         "Layout \"CNAB240\" não disponível para o Banco Daycoval."},
        {U_ImportaRetornoCobrancaDaycovalv102018::cartao, 707, "Nome do arquivo fora do padrão para o Banco Daycoval.",
         "Layout \"CNAB240\" não disponível para o Banco Daycoval."},
        {U_ImportaRetornoCobrancaSofisaV2::cartao, 637, "Nome do arquivo fora do padrão para o Banco Sofisa.",
         "Layout \"CNAB240\" não disponível para o Sofisa."},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.cartao().exportacao.toStdString());
        // The first sentence names the bank; the advice after the carriage return is the same for
        // every card here.
        EXPECT_EQ(k.cartao().mensagemNome,
                  QString::fromUtf8(k.nome) + QStringLiteral("\rVerifique os prefixos e extensões de retorno, cadastrados no Banco."));
        // Drops earlier messages, so the size check counts this card's alone.
        c().mensagens.clear();
        // The final 0 selects CNAB240, which these cards refuse with one message and a
        // SilentAbort.
        EXPECT_THROW(importa(k.cartao(), arquivo({linha({{109, "06"}})}), 0), kel::ui::SilentAbort);
        ASSERT_EQ(c().mensagens.size(), 1);
        EXPECT_EQ(c().mensagens[0], QString::fromUtf8(k.cnab240));
        // Makes instruction 6 a liquidating one for this bank, so 06 sets EXECUTA_MOV_BANCARIO and
        // 02 does not.
        liquidaNoBanco(k.banco, 6);
        EXPECT_EQ(umaLinha(k.cartao(), linha({{109, "06"}}))["EXECUTA_MOV_BANCARIO"].toInt(), 1);
        EXPECT_EQ(umaLinha(k.cartao(), linha({{109, "02"}}))["EXECUTA_MOV_BANCARIO"].toInt(), 0);
        // Banks 224 and 707 appear twice in the table. Without the delete, the second card would
        // start with the instruction left by the first.
        executa(QStringLiteral("DELETE FROM TORVA_FIN.INSTRUCAO_BANCO WHERE CODIGO_BANCO = %1 AND CODIGO_INSTRUCAO = 6").arg(k.banco));
    }
}
