// The Kobold and TrendBank factoring readers, Sicredi with its account
// question, Votorantim's two reason passes and HSBC.
#include "layouts/readers/LeitoresII.h"
#include "layouts/readers/factoring/Factoring.h"
#include "layouts/readers/hsbc/HSBC.h"
#include "layouts/readers/sicredi/Sicredi.h"
#include "layouts/readers/votorantim/Votorantim.h"

using namespace readertest;
using namespace kel::retorno::leitor;

namespace {

// Adds to the shared fixture the database rows of Sicredi and builders for its trailer and detail
// lines. The rows are not there by default: a test that needs them calls sicredi() first.
class OutrosLeitoresTest : public LeitoresIITest {
protected:
    // Bank 748 with an agency and the accounts 30 (number 12345) and 31 (54321).
    void sicredi()
    {
        // The rows go in from bank to agency to accounts because each one names the key of the row
        // before it: agency 9 belongs to bank 748, and accounts 30 and 31 belong to agency 9.
        executa(QStringLiteral("INSERT INTO TORVA_FIN.BANCO (CODIGO_BANCO, NOME, RETORNO_COBRANCA_ELETRONICA) "
                               "VALUES (748, 'Sicredi', 'ex_importa_retorno_cobranca_sicredi')"));
        executa(QStringLiteral("INSERT INTO TORVA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, NOME) "
                               "VALUES (9, 748, 100, 'Sicredi Agência')"));
        // An account has two numbers that must not be mixed up: the key (30), which the tests put
        // in SeqConta, and the account number (12345), which the file's trailer carries.
        executa(QStringLiteral("INSERT INTO TORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, CODIGO_EMPRESA, "
                               "NUMERO_CONTA, NOME, ATIVA) VALUES (30, 9, 1, 12345, 'Sicredi A', 'S')"));
        executa(QStringLiteral("INSERT INTO TORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, CODIGO_EMPRESA, "
                               "NUMERO_CONTA, NOME, ATIVA) VALUES (31, 9, 1, 54321, 'Sicredi B', 'S')"));
    }
    // The trailer is the record of type 9, with the account number from position 6 on.
    static QByteArray trailer(const QByteArray& conta) { return linha({{6, conta}}, "9"); }
    static QByteArray detalheSicredi(const QByteArray& ocorrencia = "06", const QByteArray& motivos = "")
    {
        // Amounts are in cents: 176 holds 2.50, 241 holds 1.00 and 254 holds 100.00. The date at
        // 111 is day, month and two-digit year, while the one at 329 starts with a four-digit
        // year. The title key 1000 stands at 117, and the digits at 48 differ from it so that the
        // two lookups can be told apart.
        return linha({{48, "000000001000123"}, {109, ocorrencia}, {111, "150324"}, {117, "0000001000"}, {176, "0000000000250"},
                      {241, "0000000000100"}, {254, "0000000010000"}, {319, motivos}, {329, "20240318"}, {395, "000002"}});
    }
};

} // namespace

TEST_F(OutrosLeitoresTest, ReasonTablesHoldTheTextsExactly)
{
    // The totals catch an entry lost or added anywhere in a table; the texts below are samples of
    // entries that are easy to damage.
    EXPECT_EQ(motivosKobold().total(), 53);
    EXPECT_EQ(motivosTrendBank().total(), 52);
    EXPECT_EQ(motivosSicredi().total(), 157);
    EXPECT_EQ(motivosVotorantim2().total(), 89);
    EXPECT_EQ(motivosVotorantim4().total(), 64);
    EXPECT_EQ(motivosHSBC().total(), 99);
    // The leading blank and tab belong to the stored text, as does the trailing blank of the next
    // one. Trimming the tables would change what is written to MOTIVO_REJEICAO.
    EXPECT_EQ(textoMotivo(motivosKobold(), 1, "0039"), QStringLiteral(" \tPedido de protesto não permitido para o título"));
    EXPECT_EQ(textoMotivo(motivosKobold(), 1, "9011"), QStringLiteral("\tRegistro inválido * "));
    EXPECT_EQ(textoMotivo(motivosTrendBank(), 1, "0109"), QStringLiteral("Códido do registro de detalhe inválido"));
    // Two codes of the same group share one text, so a text does not lead back to a single code.
    EXPECT_EQ(textoMotivo(motivosHSBC(), 6, "16"), textoMotivo(motivosHSBC(), 6, "56"));
    // The curly quotes and the long dash lie outside Latin-1, so this text survives only if the
    // table is kept as Unicode.
    EXPECT_EQ(textoMotivo(motivosSicredi(), 3, "C3"), QStringLiteral("Campo alterado na instrução “31 – alteração de outros dados” inválido"));
}

TEST_F(OutrosLeitoresTest, KoboldAndTrendBankReasonsAndLiquidation)
{
    // Each case gives the occurrence at 109, the four-character code at 302, the reason text
    // expected and whether the line settles the title. The same occurrence can differ between the
    // readers: 10 settles for Kobold and not for TrendBank, 15 the other way round. TrendBank
    // describes 0000 under "03" but not under " 3", though both are read as occurrences.
    struct Caso {
        const char* nome;
        const Cartao& (*cartao)();
        QByteArray ocorrencia, codigo;
        QString motivo;
        int liquida;
    } casos[] = {
        {"kobold 0002 occ 6", U_ImportaRetornoCobrancaKobold::cartao, "06", "0002", QStringLiteral("Código do registro de detalhe inválido"), 1},
        {"kobold 0003", U_ImportaRetornoCobrancaKobold::cartao, "03", "0003", QStringLiteral("\tCódigo de ocorrência inválido"), 0},
        {"kobold 0000", U_ImportaRetornoCobrancaKobold::cartao, "10", "0000", QString(), 1},
        {"kobold 9014", U_ImportaRetornoCobrancaKobold::cartao, "66", "9014", QStringLiteral("\tEmpregado Não Cadastrado *"), 1},
        {"kobold 15", U_ImportaRetornoCobrancaKobold::cartao, "15", "    ", QString(), 0},
        {"trend 03 0000", U_ImportaRetornoCobrancaTrendBank::cartao, "03", "0000", QStringLiteral("Instrução Aprovada"), 0},
        {"trend 02 0003", U_ImportaRetornoCobrancaTrendBank::cartao, "02", "0003", QString(), 0},
        {"trend 27 9014", U_ImportaRetornoCobrancaTrendBank::cartao, "27", "9014", QString(), 0},
        {"trend 32 0106", U_ImportaRetornoCobrancaTrendBank::cartao, "32", "0106", QStringLiteral("Data de vencimento inválida"), 0},
        {"trend ' 3'", U_ImportaRetornoCobrancaTrendBank::cartao, " 3", "0000", QString(), 0},
        {"trend 15", U_ImportaRetornoCobrancaTrendBank::cartao, "15", "0000", QString(), 1},
        {"trend 17", U_ImportaRetornoCobrancaTrendBank::cartao, "17", "0000", QString(), 1},
        {"trend 10", U_ImportaRetornoCobrancaTrendBank::cartao, "10", "0000", QString(), 0},
        {"trend 6", U_ImportaRetornoCobrancaTrendBank::cartao, "06", "0000", QString(), 1},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        // Each case is a file of its own with one detail, so no reason or flag can carry over from
        // the case before.
        const QVariantMap g = umaLinha(k.cartao(), linha({{109, k.ocorrencia}, {302, k.codigo}}));
        EXPECT_EQ(g["MOTIVO_REJEICAO"].toString(), k.motivo);
        EXPECT_EQ(g["EXECUTA_MOV_BANCARIO"].toInt(), k.liquida);
    }
    // A blank after the digit is no occurrence code: the line is damaged.
    EXPECT_TRUE(leArquivo(U_ImportaRetornoCobrancaTrendBank::cartao(), {linha({{109, "3 "}, {302, "0000"}})}).isEmpty());
    EXPECT_EQ(linhasDanificadas(), QSet<int>{1});
}

TEST_F(OutrosLeitoresTest, KoboldAndTrendBankFields)
{
    c().contaAchada = 10;
    // One line serves both readers, which take different fields from it. The amounts at 176, 227
    // and 240 differ so that a value taken from the wrong field shows.
    const QByteArray l = linha({{23, "IDENT023"}, {31, "0000000010"}, {41, "000000000012345"}, {63, "NOSSO00063"}, {109, "06"},
                                {111, "150324"}, {139, "SEU0000139"}, {176, "0000000009999"}, {227, "0000000000100"},
                                {240, "0000000000050"}, {253, "0000000012345"}, {279, "180324"}, {395, "000009"}});
    QVariantMap g = umaLinha(U_ImportaRetornoCobrancaKobold::cartao(), l);
    EXPECT_EQ(g["SEU_NUMERO"].toString(), QStringLiteral("SEU0000139"));
    EXPECT_EQ(g["NOSSO_NUMERO"].toString(), QStringLiteral("NOSSO00063"));
    EXPECT_EQ(c().titulos[0].banco, 341);
    EXPECT_EQ(c().titulos[0].chave, 12345);
    // The lookup got key 12345 but found no title, so the line is stored with title 0 and not with
    // the key it was asked for.
    EXPECT_EQ(g["SEQUENCIAL_TITULO_RECEBER"].toDouble(), 0);
    EXPECT_EQ(c().contas[0].banco, 341);
    EXPECT_EQ(c().contas[0].identificacao, QStringLiteral("IDENT023"));
    EXPECT_EQ(c().contas[0].chaveConta, 10);
    EXPECT_EQ(c().contas[0].titulo, 0);
    // The 99.99 at 176 is not taken as an expense by this reader, and TrendBank leaves it out too.
    EXPECT_DOUBLE_EQ(g["VALOR_DESPESA"].toDouble(), 0);
    // The discount is the sum of two fields: 1.00 at 227 plus 0.50 at 240.
    EXPECT_DOUBLE_EQ(g["VALOR_DESCONTO"].toDouble(), 1.50);
    EXPECT_EQ(g["DATA_CREDITO"].toDateTime(), dia(2024, 3, 18));
    EXPECT_TRUE(g["CODIGO_EMPRESA_BANCO"].isNull());
    EXPECT_EQ(g["LINHA"].toInt(), 9);

    // TrendBank: the title key as read, no title lookup, an account lookup without bank.
    for (const auto& [caucionada, credito] : {std::pair{1.0, dia(2024, 3, 15)}, std::pair{0.0, dia(2024, 3, 18)}}) {
        // With the flag at 1 the credit date is the movement date at 111 (15 March); with 0 it is
        // the file's own credit date at 279 (18 March).
        c().caucionada = caucionada;
        g = umaLinha(U_ImportaRetornoCobrancaTrendBank::cartao(), l);
        EXPECT_TRUE(c().titulos.isEmpty());
        EXPECT_EQ(g["SEQUENCIAL_TITULO_RECEBER"].toDouble(), 12345);
        // SEU_NUMERO joins the ten digits at 31 with the fifteen at 41. The seven positions up to
        // 62 are blank in this line and do not appear in the stored value.
        EXPECT_EQ(g["SEU_NUMERO"].toString(), QStringLiteral("0000000010000000000012345"));
        ASSERT_EQ(c().contas.size(), 1);
        EXPECT_EQ(c().contas[0].banco, 0);
        EXPECT_EQ(c().contas[0].numeroConta, 0);
        EXPECT_EQ(c().contas[0].identificacao, QStringLiteral("0"));
        EXPECT_EQ(c().contas[0].titulo, 12345);
        EXPECT_EQ(c().contas[0].chaveConta, 10);
        EXPECT_DOUBLE_EQ(g["VALOR_DESPESA"].toDouble(), 0);
        // The 1.00 and 0.50 that Kobold adds up as a discount are not read as one here.
        EXPECT_DOUBLE_EQ(g["VALOR_DESCONTO"].toDouble(), 0);
        EXPECT_DOUBLE_EQ(g["VALOR_PAGO"].toDouble(), 123.45);
        EXPECT_EQ(g["DATA_CREDITO"].toDateTime(), credito);
    }
    // The whole stretch 31/32 filled: the line is stored with its 32 characters.
    QByteArray cheia = l;
    // replace() counts from 0, so index 55 is position 56, the first after the key at 41/15. Seven
    // characters fill the stretch up to position 62, and the key itself stays 12345.
    cheia.replace(55, 7, "ABCDEFG");
    g = umaLinha(U_ImportaRetornoCobrancaTrendBank::cartao(), cheia);
    EXPECT_EQ(g["SEU_NUMERO"].toString(), QStringLiteral("0000000010000000000012345ABCDEFG"));
    EXPECT_EQ(m_contrato->LinhasIgnoradas, 0);
    EXPECT_EQ(m_contrato->LinhasGravadas, 1);
    EXPECT_EQ(U_ImportaRetornoCobrancaKobold::cartao().mensagemNome,
              QStringLiteral("Nome do arquivo fora do padrão para o Banco Itaú .\rVerifique os prefixos e extensões de retorno, "
                             "cadastrados no Banco ou na Conta."));
    EXPECT_EQ(U_ImportaRetornoCobrancaTrendBank::cartao().bancos.nome, 237);
}

TEST_F(OutrosLeitoresTest, SicrediAsksBeforeAnythingWhenTheFilesAccountIsAnother)
{
    sicredi();
    // The trailer with the account number comes last, yet the question has to come before any line
    // is stored, so the reader must look at the end of the file first.
    const QList<QByteArray> linhas = {linha({}, "0"), detalheSicredi(), detalheSicredi("02"), trailer("12345")};
    const QString pergunta =
        QStringLiteral("Conta Corrente Selecionada na Tela diferente de Conta Corrente do Arquivo que esta: 12345! Deseja Continuar?");
    const Cartao& cartao = U_ImportaRetornoCobrancaSicredi::cartao();

    // The file leads to the return's account: no question.
    m_contrato->SeqConta = 30;
    // The trailer's 12345 is the number of account 30, the account chosen here. Both details are
    // stored and the progress ends at 4, as header and trailer count as lines too.
    EXPECT_EQ(leArquivo(cartao, linhas).size(), 2);
    EXPECT_TRUE(c().mensagens.isEmpty());
    EXPECT_EQ(m_contrato->ProgressaoImportacao.Position, 4);

    // Another account: the check asks; No ends it as a cancel, nothing read.
    m_contrato->SeqConta = 10;
    // Clears what the first run stored and its progress. Otherwise the checks for no stored line
    // and for a maximum of 0 would see that run's values.
    executa(QStringLiteral("DELETE FROM TORVA_FIN.ARQUIVO_RETORNO"));
    m_contrato->AbreLinhas();
    m_contrato->ProgressaoImportacao.setPosition(0);
    m_contrato->ProgressaoImportacao.setMax(0);
    c().resposta = 7;
    c().contas.clear();
    c().contaAchada = 31;   // the second try finds the file's account
    // In a check-only run the question is asked but no line is read; the answer is kept in
    // PerguntaConfirmada for the run that follows.
    m_contrato->ApenasVerificacao = true;
    EXPECT_THROW(importa(cartao, arquivo(linhas)), kel::ui::SilentAbort);
    ASSERT_EQ(c().mensagens.size(), 1);
    EXPECT_EQ(c().mensagens[0], pergunta);
    EXPECT_EQ(c().tipos[0], int(confirmacao));
    // A No must not leave the flag set, or the next run would go ahead without asking.
    EXPECT_FALSE(m_contrato->PerguntaConfirmada);
    EXPECT_TRUE(gravadas().isEmpty());
    EXPECT_EQ(m_contrato->ProgressaoImportacao.Max, 0);
    // The account lookup tried the number as the account's own.
    ASSERT_EQ(c().contas.size(), 1);
    EXPECT_EQ(c().contas[0].banco, 748);
    EXPECT_EQ(c().contas[0].numeroConta, 12345);
    EXPECT_EQ(c().contas[0].identificacao, QStringLiteral("12345"));

    // Yes in the check: the run that follows does not ask again and reads within the file's account.
    c().mensagens.clear();
    // The same check again, now answered with Yes. It ends without an exception and still stores
    // nothing that would count as the run itself.
    c().resposta = 6;
    EXPECT_NO_THROW(importa(cartao, arquivo(linhas)));
    EXPECT_TRUE(m_contrato->PerguntaConfirmada);
    EXPECT_EQ(c().mensagens.size(), 1);
    m_contrato->ApenasVerificacao = false;
    // Drops the lookups recorded so far, so that the first entry read below belongs to the real
    // run.
    c().titulos.clear();
    importa(cartao, arquivo(linhas));
    EXPECT_EQ(c().mensagens.size(), 1);
    // The run uses the confirmation up: one Yes is good for one run, and the next file is asked
    // about again.
    EXPECT_FALSE(m_contrato->PerguntaConfirmada);
    EXPECT_EQ(gravadas().size(), 2);
    ASSERT_FALSE(c().titulos.isEmpty());
    // After the Yes the titles are looked up within account 31, which the file names, not within
    // account 10, which was selected.
    EXPECT_EQ(c().titulos[0].seqConta, 31);

    // A run without a check asks before its first line; No reads nothing.
    executa(QStringLiteral("DELETE FROM TORVA_FIN.ARQUIVO_RETORNO"));
    m_contrato->AbreLinhas();
    c().resposta = 7;
    EXPECT_THROW(importa(cartao, arquivo(linhas)), kel::ui::SilentAbort);
    // One question from the confirmed check and one from this run, since the list was last cleared
    // before that check.
    EXPECT_EQ(c().mensagens.size(), 2);
    EXPECT_TRUE(gravadas().isEmpty());

    // Two trailers: the last one counts (54321 leads to account 31).
    c().mensagens.clear();
    // Account 31 goes with the second trailer. If the first one counted, 12345 would lead to
    // account 30 and the question would appear.
    m_contrato->SeqConta = 31;
    c().contaAchada = 0;
    EXPECT_EQ(leArquivo(cartao, {detalheSicredi(), trailer("12345"), trailer("54321")}).size(), 1);
    EXPECT_TRUE(c().mensagens.isEmpty());
}

TEST_F(OutrosLeitoresTest, SicrediLines)
{
    sicredi();
    m_contrato->SeqConta = 30;
    // The first lookup (key and 48/15) finds nothing, the second (48/8 alone) finds title 1000.
    c().tituloPorNossoNumero = {{QStringLiteral("00000000"), 1000}};
    // The digits at 48 are 000000001000123, so their first eight are all zeros. That is the text
    // the second lookup is set up to find.
    QVariantMap g = umaLinha(U_ImportaRetornoCobrancaSicredi::cartao(), detalheSicredi());
    ASSERT_EQ(c().titulos.size(), 2);
    EXPECT_EQ(c().titulos[0].chave, 1000);
    EXPECT_EQ(c().titulos[0].nossoNumero, QStringLiteral("000000001000123"));
    // The second lookup goes without the key: 0 stands for none, and the title has to be found by
    // the short number alone.
    EXPECT_EQ(c().titulos[1].chave, 0);
    EXPECT_EQ(c().titulos[1].nossoNumero, QStringLiteral("00000000"));
    EXPECT_EQ(g["SEQUENCIAL_TITULO_RECEBER"].toDouble(), 1000);
    // The stored number is the full fifteen digits, even though the title was found with eight of
    // them.
    EXPECT_EQ(g["NOSSO_NUMERO"].toString(), QStringLiteral("000000001000123"));
    EXPECT_EQ(g["SEU_NUMERO"].toString(), QStringLiteral("0000001000"));
    EXPECT_EQ(c().contas[0].identificacao, QStringLiteral("0"));
    EXPECT_EQ(c().contas[0].chaveConta, 0);
    // The paid amount is the 100.00 at 254 plus the 2.50 at 176; the discount of 1.00 is stored on
    // its own and not taken off.
    EXPECT_DOUBLE_EQ(g["VALOR_PAGO"].toDouble(), 102.50);
    EXPECT_DOUBLE_EQ(g["VALOR_DESCONTO"].toDouble(), 1.00);
    EXPECT_EQ(g["DATA_CREDITO"].toDateTime(), dia(2024, 3, 18));
    EXPECT_EQ(g["DATA_MOVIMENTO"].toDateTime(), dia(2024, 3, 15));
    // Zeros and blanks both mean that there is no credit date. The field stays null and does not
    // fall back to the movement date.
    for (const QByteArray& semData : {QByteArray("00000000"), QByteArray("        ")}) {
        QByteArray l = detalheSicredi();
        poe(l, 329, semData);
        EXPECT_TRUE(umaLinha(U_ImportaRetornoCobrancaSicredi::cartao(), l)["DATA_CREDITO"].isNull());
    }
    // The reasons at 319 are read in pairs of characters, and the occurrence picks the group: 03
    // means one thing under 28 and another under 03. "XBD 0199" splits into XB, "D ", 01 and 99;
    // the unknown 99 has no text but still gets its separator, hence the trailing comma. Blank
    // pairs add nothing, as "X6A " shows.
    struct Caso {
        QByteArray ocorrencia, motivos;
        QString esperado;
    } casos[] = {
        {"28", "03", QStringLiteral("Tarifa de protesto")},
        {"03", "03", QStringLiteral("Código da ocorrência inválido")},
        {"28", "01", QString()},
        {"06", "X6A ", QStringLiteral("Pago com cheque – bloqueado 24 horas, Aceito")},
        {"06", "XBD 0199", QStringLiteral("Pago com cheque – bloqueado 144 horas, Desprezado, Código do banco inválido, ")},
    };
    for (const Caso& k : casos)
        EXPECT_EQ(umaLinha(U_ImportaRetornoCobrancaSicredi::cartao(), detalheSicredi(k.ocorrencia, k.motivos))["MOTIVO_REJEICAO"].toString(),
                  k.esperado)
            << k.motivos.constData();
}

TEST_F(OutrosLeitoresTest, VotorantimReadsItsOccurrenceAt101AndReasonsInTwoPasses)
{
    // The text is taken from the table so that the first case is only about separators. "03000000"
    // gives the pairs 03, 00, 00, 00 and then the groups 0300 and 0000. Only 03 has a text; the
    // three other pairs and the two groups add one separator each, five in all.
    const QString v03 = textoMotivo(motivosVotorantim2(), 3, "03");
    struct Caso {
        QByteArray ocorrencia, motivos;
        QString esperado;
    } casos[] = {
        {"03", "03000000", v03 + ", , , , , "},
        {"25", "1339    ", QStringLiteral("NÃO RECEBEU A MERCADORIA")},
        {"24", "1313", QStringLiteral("SOLICITA A PRORROGAÇÃO DO VENCIMENTO PARA:")},
        {"25", "1313", QStringLiteral("SOLICITA A PRORROGAÇÃO DO VENCIMENTO PARA:")},
        {"57", "11562261", QStringLiteral("NÃO PROTESTAR, DISPENSAR JUROS/COMISSÃO DE PERMANÊNCIA")},
        // The second pass reads "16" as a code of its own too: one more separator.
        {"18", "16", QStringLiteral("ABATIMENTO/ALTERAÇÃO DO VALOR DO TÍTULO OU SOLICITAÇÃO DE BAIXA BLOQUEADOS, ")},
        {"17", "16", QStringLiteral("ABATIMENTO/ALTERAÇÃO DO VALOR DO TÍTULO OU SOLICITAÇÃO DE BAIXA BLOQUEADA, ")},
        {"18", "01", QString()},
        {"06", "0304", QString()},
        {"03", "        ", QString()},
    };
    for (const Caso& k : casos) {
        // Position 109, where the other readers here find the occurrence, is filled with 99, so a
        // reader that looks there fails on the stored occurrence.
        const QVariantMap g = umaLinha(U_ImportaRetornoCobrancaVotorantim::cartao(),
                                       linha({{101, k.ocorrencia}, {109, "99"}, {367, k.motivos}}));
        // Compared as std::string so that a failed case prints readable text.
        EXPECT_EQ(g["MOTIVO_REJEICAO"].toString().toStdString(), k.esperado.toStdString()) << k.ocorrencia.constData();
        EXPECT_EQ(g["CODIGO_OCORRENCIA"].toInt(), k.ocorrencia.toInt());
    }
    // The liquidation asks with the occurrence of 101 and bank 655.
    liquidaNoBanco(655, 2);
    c().contaAchada = 10;
    // The line holds 02 at 101 and 06 at 109. The settlement set up for bank 655 is for occurrence
    // 2, so the flag expected below can only come from position 101.
    const QByteArray l = linha({{63, "NOSSO00063"}, {101, "02"}, {109, "06"}, {111, "150125"}, {176, "0000000000150"},
                                {189, "0000000000050"}, {296, "200125"}});
    for (const auto& [caucionada, credito] : {std::pair{1.0, dia(2025, 1, 15)}, std::pair{0.0, dia(2025, 1, 20)}}) {
        c().caucionada = caucionada;
        const QVariantMap g = umaLinha(U_ImportaRetornoCobrancaVotorantim::cartao(), l);
        EXPECT_EQ(g["EXECUTA_MOV_BANCARIO"].toInt(), 1);
        // The expense is the sum of 1.50 at 176 and 0.50 at 189.
        EXPECT_DOUBLE_EQ(g["VALOR_DESPESA"].toDouble(), 2.00);
        // As with TrendBank, flag 1 gives the movement date (15 January) and flag 0 the credit
        // date of the file, here at 296 (20 January).
        EXPECT_EQ(g["DATA_CREDITO"].toDateTime(), credito);
        EXPECT_EQ(c().contas[0].banco, 655);
        EXPECT_EQ(c().contas[0].identificacao, QString());
        EXPECT_EQ(c().titulos[0].nossoNumero, QStringLiteral("NOSSO00063"));
    }
}

TEST_F(OutrosLeitoresTest, HsbcDescribesOccurrenceSixOnly)
{
    // Code 92 has a text under occurrence 06 and none under 03, so the occurrence decides first.
    // Under 06 an unknown, blank or half-filled code gives an empty reason, and the line is stored
    // all the same.
    struct Caso {
        QByteArray ocorrencia, codigo;
        QString esperado;
    } casos[] = {
        {"06", "92", QStringLiteral("Liquidação Auto Atendimento.")},
        {"06", "45", QStringLiteral(" Título não aceito para compor a carteira de garantias")},
        {"03", "92", QString()},
        {"02", "01", QString()},
        {"06", "00", QString()},
        {"06", "  ", QString()},
        {"06", "6 ", QString()},
    };
    for (const Caso& k : casos)
        EXPECT_EQ(umaLinha(U_ImportaRetornoCobrancaHSBC::cartao(), linha({{109, k.ocorrencia}, {302, k.codigo}}))["MOTIVO_REJEICAO"].toString(),
                  k.esperado)
            << k.ocorrencia.constData() << k.codigo.constData();
    // The eleven digits at 25 overlap the end of the text at 18, which takes up positions 18 to
    // 27; the account number is still expected whole.
    const QVariantMap g = umaLinha(U_ImportaRetornoCobrancaHSBC::cartao(),
                                   linha({{18, "IDENTIDADE"}, {25, "00000098765"}, {38, "0000000010"}, {63, "12345678901"},
                                          {109, "06"}, {111, "150125"}, {176, "0000000000150"}, {189, "0000000000050"},
                                          {296, "200125"}}));
    // The credit date equals the movement date at 111, although the line carries 20 January at
    // 296.
    EXPECT_EQ(g["DATA_CREDITO"].toDateTime(), dia(2025, 1, 15));
    EXPECT_EQ(g["DATA_MOVIMENTO"].toDateTime(), dia(2025, 1, 15));
    // Only the 1.50 at 176 counts; the 0.50 at 189 is not added, unlike in Votorantim.
    EXPECT_DOUBLE_EQ(g["VALOR_DESPESA"].toDouble(), 1.50);
    EXPECT_EQ(g["NOSSO_NUMERO"].toString(), QStringLiteral("12345678901"));
    EXPECT_EQ(c().contas[0].banco, 399);
    EXPECT_EQ(c().contas[0].numeroConta, 98765);
    // The text at 18 is not passed on: the account is asked for by its number from 25 and the key
    // from 38.
    EXPECT_EQ(c().contas[0].identificacao, QStringLiteral("0"));
    EXPECT_EQ(c().contas[0].chaveConta, 10);
}
