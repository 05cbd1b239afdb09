// The Industrial do Brasil and ABC Brasil families: banks per use, fields by
// position, the two-step title lookup, reasons and their joining.
#include "layouts/readers/LeitoresII.h"
#include "layouts/readers/abcbrasil/AbcBrasil.h"
#include "layouts/readers/industrial/Industrial.h"

using namespace readertest;
using namespace kel::retorno::leitor;

namespace {

// The Banestes case with reason 03 and the Paulista cases with occurrences 53 and 3 expect this
// same text.
const QString kCep = QStringLiteral("CEP inválido - Não temos cobrador - Cobrador não Localizado");

// c() is the fixture's contract. A test sets the answers it gives, which last from one line to the
// next, and reads back the title and account lookups it recorded; each umaLinha() call starts
// those records afresh, so index 0 is the first lookup of the latest line.
class IndustrialAbcTest : public LeitoresIITest {};

} // namespace

TEST_F(IndustrialAbcTest, ReasonTablesHoldTheBanksTextsExactly)
{
    // The totals catch an entry lost or added anywhere in a table; the texts below are samples of
    // the wording.
    EXPECT_EQ(motivosIndustrial().total(), 80);
    EXPECT_EQ(motivosRendimento().total(), 87);
    EXPECT_EQ(motivosPaulista().total(), 60);
    EXPECT_EQ(motivosAbcBrasil().total(), 66);
    EXPECT_EQ(motivosIndusval().total(), 33);
    // The blank at the end belongs to the Industrial text and is absent from the Rendimento one,
    // so trimming the tables or sharing this entry would break one of the two lines.
    EXPECT_EQ(textoMotivo(motivosIndustrial(), 3, "42"), QStringLiteral("Título já existente em nossos registros. Nosso número não aceito "));
    EXPECT_EQ(textoMotivo(motivosRendimento(), 3, "42"), QStringLiteral("Título já existente em nossos registros. Nosso número não aceito"));
    EXPECT_EQ(textoMotivo(motivosRendimento(), 3, "46"),
              QStringLiteral("Título enviado fora da faixa de Nosso Número, estipulada para o cliente."));
    EXPECT_EQ(textoMotivo(motivosRendimento(), 3, "EB"), QStringLiteral("HSBC não aceita endereço de sacado com mais de 38 caracteres"));
    // "<sem texto>" is the marker textoMotivo() gives for a code the table doesn't hold. EB is in
    // the Rendimento table and not in this one.
    EXPECT_EQ(textoMotivo(motivosIndustrial(), 3, "EB"), QStringLiteral("<sem texto>"));
    EXPECT_EQ(textoMotivo(motivosAbcBrasil(), 3, "36"), QStringLiteral("Valor de permanência não numérico "));
    EXPECT_EQ(textoMotivo(motivosIndusval(), 7, "63"), QStringLiteral("Data de Emiss?o Invalida"));
}

TEST_F(IndustrialAbcTest, ReasonsOfEachMember)
{
    // The expected texts come from the tables themselves, so the cases with several codes test
    // only how the texts are joined, and the wording is left to the test above.
    const QString r03 = textoMotivo(motivosRendimento(), 3, "03"), r04 = textoMotivo(motivosRendimento(), 3, "04");
    const QString a03 = textoMotivo(motivosAbcBrasil(), 3, "03"), a04 = textoMotivo(motivosAbcBrasil(), 3, "04");
    struct Caso {
        const char* nome;
        const Cartao& (*cartao)();
        QByteArray ocorrencia;
        // Where the reason code is put: 87 for the Industrial, Banestes and Paulista cards, 378
        // for Rendimento, ABC and the correspondent, 334 for Indusval. The Rendimento card gives
        // an unknown ZZ an empty place, so "03ZZ" ends in a separator, while the ABC and
        // correspondent cards leave it out.
        int posicao;
        QByteArray trecho;
        QString esperado;
    } casos[] = {
        {"industrial 15 06", U_ImportaRetornoCobrancaIndustrialBrasil::cartao, "15", 87, "06",
         QStringLiteral("Solicitação de baixa para título não registrado no sistema")},
        {"industrial 6 06", U_ImportaRetornoCobrancaIndustrialBrasil::cartao, "06", 87, "06", QString()},
        // Banestes describes the bank's reason code, not its own occurrence.
        {"banestes 3 03", U_ImportaRetornoCobrancaBanestes::cartao, "03", 87, "03", kCep},
        {"banestes 3 04", U_ImportaRetornoCobrancaBanestes::cartao, "03", 87, "04", QStringLiteral("Sigla do Estado inválida")},
        {"banestes 3 no code", U_ImportaRetornoCobrancaBanestes::cartao, "03", 87, "  ", QString()},
        {"banestes 16 21", U_ImportaRetornoCobrancaBanestes::cartao, "16", 87, "21", QStringLiteral("Título não registrado no sistema")},
        // Paulista describes its occurrence itself; a code at 87/2 is no part of it.
        {"paulista 53", U_ImportaRetornoCobrancaPaulista::cartao, "53", 87, "40", kCep},
        {"paulista 3", U_ImportaRetornoCobrancaPaulista::cartao, "03", 87, "04", kCep},
        {"paulista 90", U_ImportaRetornoCobrancaPaulista::cartao, "90", 87, "03", QStringLiteral("Abatimento Maior que Valor do Título")},
        {"paulista 50", U_ImportaRetornoCobrancaPaulista::cartao, "50", 87, "40", QString()},
        {"paulista 81", U_ImportaRetornoCobrancaPaulista::cartao, "81", 87, "03", QString()},
        {"paulista 2", U_ImportaRetornoCobrancaPaulista::cartao, "02", 87, "03", QString()},
        {"rendimento 0304", U_ImportaRetornoCobrancaRendimento::cartao, "03", 378, "0304", r03 + ", " + r04},
        {"rendimento 03ZZ04", U_ImportaRetornoCobrancaRendimento::cartao, "03", 378, "03ZZ04", r03 + ", , " + r04},
        {"rendimento 03ZZ", U_ImportaRetornoCobrancaRendimento::cartao, "03", 378, "03ZZ", r03 + ", "},
        {"abc 03ZZ04", U_ImportaRetornoCobrancaAbcBrasil::cartao, "03", 378, "03ZZ04", a03 + ", " + a04},
        {"abc occurrence 6", U_ImportaRetornoCobrancaAbcBrasil::cartao, "06", 378, "0304", QString()},
        {"autbank 03ZZ04", U_ImportaRetornoCobrancaCorrespondenteAutBank::cartao, "03", 378, "03ZZ04", a03 + ", " + a04},
        {"indusval 51", U_ImportaRetornoCobrancaIndusval::cartao, "09", 334, "51", QStringLiteral("Ocorrencia Aceita")},
        {"indusval 50", U_ImportaRetornoCobrancaIndusval::cartao, "03", 334, "50", QString()},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        const QVariantMap l = umaLinha(k.cartao(), linha({{109, k.ocorrencia}, {k.posicao, k.trecho}}));
        // toString() turns a null field into an empty text, so the empty cases pass whether the
        // field was left unset or set to nothing.
        EXPECT_EQ(l["MOTIVO_REJEICAO"].toString(), k.esperado);
    }
}

TEST_F(IndustrialAbcTest, IndustrialLooksTitlesUpInTwoSteps)
{
    // The two numbers differ, so the one found in the row tells which step gave it. The title key
    // at 38/25 is filled as well, to show that the second step does without it.
    const QByteArray l = linha({{38, "0000000010000000000001000"}, {63, "NN63000010"}, {127, "NN127008"}});
    // Found by 127/8: that nosso número stays and 63/10 is not read.
    c().tituloPorNossoNumero = {{QStringLiteral("NN127008"), 1000}};
    QVariantMap g = umaLinha(U_ImportaRetornoCobrancaIndustrialBrasil::cartao(), l);
    EXPECT_EQ(g["NOSSO_NUMERO"].toString(), QStringLiteral("NN127008"));
    EXPECT_EQ(g["SEQUENCIAL_TITULO_RECEBER"].toDouble(), 1000);
    // A single recorded lookup proves that the second step is not tried once the first has found a
    // title. The title found is then handed to the account lookup.
    ASSERT_EQ(c().titulos.size(), 1);
    EXPECT_EQ(c().contas[0].titulo, 1000);
    // Found by 63/10 alone, without the key.
    c().tituloPorNossoNumero = {{QStringLiteral("NN63000010"), 1001}};
    g = umaLinha(U_ImportaRetornoCobrancaIndustrialBrasil::cartao(), l);
    ASSERT_EQ(c().titulos.size(), 2);
    // Key 0 leaves the nosso número as the only thing the second lookup can match.
    EXPECT_EQ(c().titulos[1].chave, 0);
    EXPECT_EQ(c().titulos[1].banco, 604);
    EXPECT_EQ(g["NOSSO_NUMERO"].toString(), QStringLiteral("NN63000010"));
    EXPECT_EQ(g["SEQUENCIAL_TITULO_RECEBER"].toDouble(), 1001);
    // Neither: title 0, the nosso número of 63/10.
    c().tituloPorNossoNumero.clear();
    g = umaLinha(U_ImportaRetornoCobrancaIndustrialBrasil::cartao(), l);
    EXPECT_EQ(g["SEQUENCIAL_TITULO_RECEBER"].toDouble(), 0);
    EXPECT_EQ(g["NOSSO_NUMERO"].toString(), QStringLiteral("NN63000010"));
    // The other members look up once.
    umaLinha(U_ImportaRetornoCobrancaBanestes::cartao(), l);
    // The contract still finds nothing, which is what led the Industrial card to a second lookup.
    // Banestes stops after the first.
    EXPECT_EQ(c().titulos.size(), 1);
}

TEST_F(IndustrialAbcTest, IndustrialMembersFields)
{
    // Writes the columns that all four members share. The line is taken by value, so the caller's
    // copy stays as it was. The "123" at 401 lies past the 400 columns: a sequence number read to
    // the end of the line would be 5123 instead of 5.
    const auto comum = [](QByteArray l) {
        for (const auto& [p, v] : {std::pair<int, QByteArray>{109, "06"}, {111, "150125"}, {176, "0000000000150"},
                                   {189, "0000000000050"}, {254, "0000000010000"}, {296, "160125"}, {386, "170125"},
                                   {395, "000005"}, {401, "123"}})
            poe(l, p, v);
        return l;
    };
    const QByteArray padrao = comum(linha({{18, "00000000012345678901"}, {38, "0000000010000000000001000"}, {95, "RENDIMENTO095"},
                                          {127, "NN127008"}}));
    // Paulista has its own columns: identification in 14 characters, a key of 21 digits that still
    // holds account 10 and title 1000, and the nosso número at 59.
    const QByteArray paulista = comum(linha({{18, "00000000012345"}, {38, "000000100000000001000"}, {59, "PAULISTA059"}}));
    // With this answer the Industrial card stops at its first step. Otherwise it would go on to
    // 63/10, which is blank in this line, and lose NN127008.
    c().tituloPorNossoNumero = {{QStringLiteral("NN127008"), 1000}};
    struct Caso {
        const Cartao& (*cartao)();
        QByteArray linha;
        int bancoTitulo;
        QString nossoNumero, seuNumero, identificacao;
        // The amounts at 176 and 189 are 150 and 50 cents. Rendimento adds them to 2.00, and the
        // others take 1.50 alone. Its account number 567890 is digits 14 to 19 of the 20-digit
        // identification, without the last one.
        double chaveConta, numeroConta, despesa;
        // The three dates in the line differ so that the source shows: 17 January is column 386,
        // 16 January is 296 and 15 January is the movement date at 111. Banestes copies the
        // movement date to the credit date, and Paulista copies it to the operation date.
        QVariant credito, operacao;
    } casos[] = {
        {U_ImportaRetornoCobrancaIndustrialBrasil::cartao, padrao, 604, QStringLiteral("NN127008"),
         QStringLiteral("0000000010000000000001000"), QStringLiteral("00000000012345678901"), 10, 0, 1.50, dia(2025, 1, 17), QVariant()},
        {U_ImportaRetornoCobrancaBanestes::cartao, padrao, 604, QStringLiteral("NN127008"), QStringLiteral("0000000010000000000001000"),
         QStringLiteral("00000000012345678901"), 10, 0, 1.50, dia(2025, 1, 15), QVariant()},
        {U_ImportaRetornoCobrancaPaulista::cartao, paulista, 604, QStringLiteral("PAULISTA059"), QStringLiteral("000000100000000001000"),
         QStringLiteral("00000000012345"), 10, 0, 1.50, dia(2025, 1, 16), dia(2025, 1, 15)},
        {U_ImportaRetornoCobrancaRendimento::cartao, padrao, 633, QStringLiteral("RENDIMENTO095"),
         QStringLiteral("0000000010000000000001000"), QStringLiteral("00000000012345678901"), 10, 567890, 2.00, dia(2025, 1, 17),
         QVariant()},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.cartao().exportacao.toStdString());
        const QVariantMap g = umaLinha(k.cartao(), k.linha);
        EXPECT_EQ(g["NOSSO_NUMERO"].toString(), k.nossoNumero);
        EXPECT_EQ(g["SEU_NUMERO"].toString(), k.seuNumero);
        EXPECT_EQ(c().titulos[0].banco, k.bancoTitulo);
        EXPECT_EQ(c().titulos[0].chave, 1000);
        EXPECT_EQ(c().contas[0].banco, k.bancoTitulo);
        EXPECT_EQ(c().contas[0].identificacao, k.identificacao);
        EXPECT_EQ(c().contas[0].chaveConta, k.chaveConta);
        EXPECT_EQ(c().contas[0].numeroConta, k.numeroConta);
        EXPECT_DOUBLE_EQ(g["VALOR_DESPESA"].toDouble(), k.despesa);
        EXPECT_EQ(g["DATA_CREDITO"], k.credito);
        EXPECT_EQ(g["DATA_OPERACAO"], k.operacao);
        EXPECT_TRUE(g["CODIGO_EMPRESA_BANCO"].isNull());
        // The sequence number is 395/6, whatever follows on a longer line.
        EXPECT_EQ(g["LINHA"].toInt(), 5);
    }
    // No movement date: the dates copied from it stay empty, never 30/12/1899.
    using CartaoFn = const Cartao& (*)();
    for (const auto& [cartao, l] : {std::pair<CartaoFn, QByteArray>{U_ImportaRetornoCobrancaBanestes::cartao, padrao},
                                    std::pair<CartaoFn, QByteArray>{U_ImportaRetornoCobrancaPaulista::cartao, paulista}}) {
        // l belongs to the list being walked and is const, so the date is blanked in a copy.
        QByteArray semData = l;
        poe(semData, 111, "000000");
        const QVariantMap g = umaLinha(cartao(), semData);
        EXPECT_TRUE(g["DATA_MOVIMENTO"].isNull());
        EXPECT_TRUE(g["DATA_OPERACAO"].isNull());
        // Only Banestes loses its credit date, because it copies the movement date. Paulista reads
        // its own at 296 and keeps 16 January.
        EXPECT_EQ(g["DATA_CREDITO"].isNull(), cartao == U_ImportaRetornoCobrancaBanestes::cartao);
    }
}

TEST_F(IndustrialAbcTest, IndustrialMembersLiquidateByTheirOwnBank)
{
    struct Caso {
        const Cartao& (*cartao)();
        int banco;
        // Null for Indusval, whose file name message does not follow the pattern mensagemNome()
        // builds; it is compared in full after the loop.
        const char* nome;
        const char* cnab240;
    } casos[] = {
        {U_ImportaRetornoCobrancaIndustrialBrasil::cartao, 604, "Industrial do Brasil", "Banco Industrial do Brasil"},
        {U_ImportaRetornoCobrancaBanestes::cartao, 21, "Banestes", "Banco Banestes"},
        {U_ImportaRetornoCobrancaPaulista::cartao, 611, "Paulista", "Banco Paulista"},
        {U_ImportaRetornoCobrancaRendimento::cartao, 633, "Rendimento", "Rendimento"},
        {U_ImportaRetornoCobrancaAbcBrasil::cartao, 246, "Abc Brasil", "Abc Brasil"},
        {U_ImportaRetornoCobrancaIndusval::cartao, 653, nullptr, "Indusval"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.cartao().exportacao.toStdString());
        EXPECT_EQ(k.cartao().bancos.nome, k.banco);
        EXPECT_EQ(k.cartao().bancos.liquidacao, k.banco);
        if (k.nome)
            EXPECT_EQ(k.cartao().mensagemNome, mensagemNome(QString::fromUtf8(k.nome)));
        EXPECT_EQ(k.cartao().mensagemCnab240,
                  QStringLiteral("Layout \"CNAB240\" não disponível para o ") + QString::fromUtf8(k.cnab240) + QStringLiteral("."));
        // Makes occurrence 9 a liquidating one for this bank alone. If a card asked under another
        // member's bank, the 09 line would give 0; the 02 line shows that other occurrences stay
        // out.
        liquidaNoBanco(k.banco, 9);
        EXPECT_EQ(umaLinha(k.cartao(), linha({{109, "09"}}))["EXECUTA_MOV_BANCARIO"].toInt(), 1);
        EXPECT_EQ(umaLinha(k.cartao(), linha({{109, "02"}}))["EXECUTA_MOV_BANCARIO"].toInt(), 0);
    }
    EXPECT_EQ(U_ImportaRetornoCobrancaIndusval::cartao().mensagemNome,
              QStringLiteral("Nome do arquivo fora do padrão para o Indusval.\rVerifique os prefixos e extensões de retorno, "
                             "cadastrados no Banco."));
}

TEST_F(IndustrialAbcTest, AbcBrasilFields)
{
    c().contaAchada = 10;
    // Column 108 is left blank here and filled with 7 in the second line, so the wallet is seen
    // both as 0 and as a number. The 63 column goes to the correspondent's number and 95 to the
    // nosso número.
    const QByteArray l = linha({{18, "12345678901234567890"}, {38, "0000000010000000000001000"}, {63, "CORRESP8"},
                                {95, "0000000001000"}, {109, "06"}, {111, "150125"}, {176, "0000000000100"},
                                {254, "0000000015000"}, {267, "0000000000325"}, {386, "170125"}});
    QVariantMap g = umaLinha(U_ImportaRetornoCobrancaAbcBrasil::cartao(), l);
    EXPECT_TRUE(g["CODIGO_EMPRESA_BANCO"].isNull());
    EXPECT_EQ(g["IDENTIFICACAO_EMPRESA"].toString(), QStringLiteral("12345678901234567890"));
    EXPECT_EQ(g["NOSSO_NUMERO_CORRESPONDENTE"].toString(), QStringLiteral("CORRESP8"));
    EXPECT_EQ(g["NOSSO_NUMERO"].toString(), QStringLiteral("0000000001000"));
    EXPECT_EQ(g["CARTEIRA_BANCO"].toInt(), 0);   // blank at 108
    EXPECT_EQ(c().contas[0].carteira, 0);
    // The operation date is a copy of the movement date, so it is empty too in the line without
    // one below.
    EXPECT_EQ(g["DATA_OPERACAO"].toDateTime(), dia(2025, 1, 15));
    EXPECT_DOUBLE_EQ(g["VALOR_ENCARGOS"].toDouble(), 3.25);
    EXPECT_EQ(g["DATA_CREDITO"].toDateTime(), dia(2025, 1, 17));
    QByteArray semData = l;
    poe(semData, 111, "000000");
    poe(semData, 108, "7");
    g = umaLinha(U_ImportaRetornoCobrancaAbcBrasil::cartao(), semData);
    EXPECT_TRUE(g["DATA_MOVIMENTO"].isNull());
    EXPECT_TRUE(g["DATA_OPERACAO"].isNull());
    EXPECT_EQ(c().contas[0].carteira, 7);
    // Indusval: the key of 39/24, no account key, the nosso número as account number.
    const QByteArray ind = linha({{18, "IDENT"}, {39, "000000000000000000001000"}, {63, "00000000000000012345"}, {109, "06"},
                                  {315, "180125"}, {386, "170125"}});
    g = umaLinha(U_ImportaRetornoCobrancaIndusval::cartao(), ind);
    // Indusval looks the title up under 246, the bank of ABC Brasil, but the account under its own
    // 653. The two are not interchangeable.
    EXPECT_EQ(c().titulos[0].banco, 246);
    EXPECT_EQ(c().titulos[0].chave, 1000);
    EXPECT_EQ(c().titulos[0].nossoNumero, QStringLiteral("00000000000000012345"));
    EXPECT_EQ(c().contas[0].banco, 653);
    EXPECT_EQ(c().contas[0].chaveConta, 0);
    // Read as a number, the nosso número loses its leading zeros, 00000000000000012345 becoming
    // 12345. The title lookup above gets the text with all its zeros.
    EXPECT_EQ(c().contas[0].numeroConta, 12345);
    // Both 315 and 386 hold a date, the 18th and the 17th, so reading the wrong column would show.
    EXPECT_EQ(g["DATA_CREDITO"].toDateTime(), dia(2025, 1, 18));
    EXPECT_TRUE(g["VALOR_ENCARGOS"].toDouble() == 0);
}

TEST_F(IndustrialAbcTest, CorrespondentFollowsTheReturnsBankAndLiquidatesSixAndEight)
{
    // The field can be set only while the row is being edited, and Post() has to come before the
    // first line is read. The card has no bank of its own and takes the 341 from this row.
    m_lista.Edit();
    m_lista.FieldByName(QStringLiteral("CODIGO_BANCO")).setValue(341.0);
    m_lista.Post();
    const Cartao& autbank = U_ImportaRetornoCobrancaCorrespondenteAutBank::cartao();
    struct Caso {
        QByteArray ocorrencia;
        // No liquidating occurrence is set up for bank 341 here, unlike in the test of the other
        // members: 06 and 08 give 1, and 09 gives 0.
        int liquida;
    } casos[] = {{"06", 1}, {"08", 1}, {"09", 0}, {"02", 0}};
    for (const Caso& k : casos) {
        const QVariantMap g = umaLinha(autbank, linha({{63, "NOSSO008"}, {109, k.ocorrencia}}));
        EXPECT_EQ(g["EXECUTA_MOV_BANCARIO"].toInt(), k.liquida) << k.ocorrencia.constData();
        EXPECT_EQ(c().titulos[0].banco, 341);
        EXPECT_EQ(c().contas[0].banco, 341);
        // This card takes the nosso número from column 63 and leaves the correspondent's field
        // null. The ABC Brasil card, whose reasons it shares in the cases above, puts the same
        // column in the correspondent's field.
        EXPECT_EQ(g["NOSSO_NUMERO"].toString(), QStringLiteral("NOSSO008"));
        EXPECT_TRUE(g["NOSSO_NUMERO_CORRESPONDENTE"].isNull());
    }
    // The bank is known only from the return being read, so the card's fixed message can't name
    // one.
    EXPECT_EQ(autbank.mensagemCnab240, QStringLiteral("Layout \"CNAB240\" não disponível para este banco."));
}
