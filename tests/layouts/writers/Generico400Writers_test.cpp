// The plain CNAB 400 writers (Fibra, Fibra v3, Nordeste, HSBC, Citibank,
// Prosper, Votorantim, Unibanco, Indusval): tables, refusals, numbering and the
// fields each member lays out its own way, against values of the fixture rows.
#include "RemessaIIFixture.h"
#include "layouts/writers/generic400/Generico400.h"
#include "platform/ui/DialogService.h"

using namespace remessaii;
using testsupport::field;
namespace g4 = kel::remessa::generico400;

namespace {

struct Membro {
    const char* nome;
    Entrada entrada;
    const kel::remessa::Gerador& (*gerador)();
    const char* banco;   // the party of the refusals
};

const Membro kMembros[] = {
    {"fibra", &U_GeraRemessaCobrancaFibra::GeraRemessaCobranca, &g4::fibra, "o Banco Fibra"},
    {"fibra_v3", &U_GeraRemessaCobrancaFibraV3::GeraRemessaCobranca, &g4::fibraV3, "o Banco Fibra"},
    {"banconordeste", &U_GeraRemessaCobrancaBancoNordeste::GeraRemessaCobranca, &g4::bancoNordeste, "o Banco do Nordeste"},
    {"hsbc", &U_GeraRemessaCobrancaHSBC::GeraRemessaCobranca, &g4::hsbc, "o Banco HSBC"},
    {"citibank", &U_GeraRemessaCobrancaCitiBank::GeraRemessaCobranca, &g4::citiBank, "o Banco CitiBank"},
    {"prosper", &U_GeraRemessaCobrancaProsper::GeraRemessaCobranca, &g4::prosper, "o Banco Prosper"},
    {"votorantim", &U_GeraRemessaCobrancaVotorantim::GeraRemessaCobranca, &g4::votorantim, "o Banco Votorantim"},
    {"unibanco", &U_GeraRemessaCobrancaUnibanco::GeraRemessaCobranca, &g4::unibanco, "o Banco Unibanco"},
    {"indusval", &U_GeraRemessaCobrancaIndusval::GeraRemessaCobranca, &g4::indusval, "o Banco Indusval"},
};

Entrada entrada(const char* nome)
{
    for (const Membro& m : kMembros)
        if (QLatin1String(m.nome) == QLatin1String(nome))
            return m.entrada;
    return nullptr;
}

class Generico400Test : public RemessaIITest {};

// ---- every member -----------------------------------------------------------

struct CasoMembro {
    std::string nome;
    Membro membro;
    int item;
};

class Generico400MembroTest : public RemessaIITest, public ::testing::WithParamInterface<CasoMembro> {};

std::vector<CasoMembro> casosMembros()
{
    std::vector<CasoMembro> r;
    for (const Membro& m : kMembros)
        for (int item : {cnab240Febraban, cnab400, cnab444, cnab240Autbank})
            r.push_back({std::string(m.nome) + "_item" + std::to_string(item), m, item});
    return r;
}

} // namespace

TEST(Generico400Tabelas, EveryRecordTiles400)
{
    for (const Membro& m : kMembros)
        EXPECT_EQ(tabelasInvalidas(m.gerador()), QString()) << m.nome;
}

TEST_P(Generico400MembroTest, OnlyItem1WritesThreeRecordsForOneRow)
{
    const CasoMembro& c = GetParam();
    adiciona();
    if (c.item == cnab400) {
        const QStringList l = arquivo(c.membro.entrada);
        ASSERT_EQ(l.size(), 3);
        EXPECT_EQ(field(l[0], 1, 1), "0");
        EXPECT_EQ(field(l[1], 1, 1), "1");
        EXPECT_EQ(field(l[2], 1, 1), "9");
        EXPECT_EQ(field(l[0], 395, 6) + field(l[1], 395, 6) + field(l[2], 395, 6), "000001000002000003");
        return;
    }
    const QString banco = QString::fromUtf8(c.membro.banco);
    esperaRecusa(c.membro.entrada, c.item,
                 c.item == cnab240Febraban ? QStringLiteral("Layout \"CNAB240\" não disponível para %1.").arg(banco)
                                           : QStringLiteral("Layout não disponível para %1.").arg(banco));
}

INSTANTIATE_TEST_SUITE_P(Generico400, Generico400MembroTest, ::testing::ValuesIn(casosMembros()), NomeDoCaso());

// ---- fields by position -----------------------------------------------------

namespace {

struct CasoCampo {
    std::string nome;
    const char* membro;
    QVariantMap mudancas;
    int linha;     // 0 header, 1 detail, 2 trailer
    int posicao;
    int tamanho;
    QString esperado;
};

class Generico400CampoTest : public RemessaIITest, public ::testing::WithParamInterface<CasoCampo> {};

const QString kNosso = QStringLiteral("2500001");   // NOSSO_NUMERO of row 1
const QString kTitulo = QStringLiteral("NF1-1");
const QString kValor = QStringLiteral("0000000100001");

} // namespace

TEST_P(Generico400CampoTest, Field)
{
    const CasoCampo& c = GetParam();
    adiciona(c.mudancas);
    const QStringList l = arquivo(entrada(c.membro));
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(field(l[c.linha], c.posicao, c.tamanho), c.esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Generico400, Generico400CampoTest,
    ::testing::Values(
        // Fibra
        CasoCampo{"FibraBanco", "fibra", {}, 0, 77, 18, "224BANCO FIBRA S/A"},
        CasoCampo{"FibraCodigoEmpresa", "fibra", {}, 0, 27, 20, esquerda("9988776", 12) + QString(8, u' ')},
        CasoCampo{"FibraNossoNumero", "fibra", {{"NOSSO_NUMERO", "ab12"}}, 1, 63, 21, esquerda("AB12", 12) + QString(9, u'0')},
        CasoCampo{"FibraBancoDetalhe", "fibra", {{"CODIGO_BANCO", 237}}, 1, 140, 3, "224"},
        CasoCampo{"FibraFim", "fibra", {}, 1, 392, 3, "000"},
        CasoCampo{"FibraAceiteMinusculo", "fibra", {{"ACEITE_COBRANCA", "s"}}, 1, 150, 1, "N"},
        CasoCampo{"FibraSacador", "fibra", {{"IMPRIME_SACADOR_AVALISTA", 1}}, 1, 352, 40, a("Fundo Garantidor", 40)},
        CasoCampo{"FibraSemSacador", "fibra", {}, 1, 352, 30, QString(30, u' ')},
        CasoCampo{"FibraNomeAcentuado", "fibra", {{"RAZAO_SOCIAL_CLIENTE", "João Ação"}}, 1, 235, 30, a("JOAO ACAO", 30)},
        CasoCampo{"FibraValores", "fibra", {{"VALOR_DESCONTO", "0000000000150"}, {"VALOR_ABATIMENTO", "0000000000250"}}, 1, 121, 98,
                  "300425" + kValor + "224" "00000" "DM" "A" "010325" "06" "07" "0000000000050" "000000" "0000000000150" +
                      QString(13, u'0') + "0000000000250"},
        // Fibra v3
        CasoCampo{"FibraV3Nosso", "fibra_v3", {}, 1, 63, 21, QString(8, u'0') + esquerda(kNosso, 13)},
        CasoCampo{"FibraV3BancoDoTitulo", "fibra_v3", {{"CODIGO_BANCO", 237}}, 1, 140, 3, "237"},
        // Nordeste
        CasoCampo{"NordesteHeader", "banconordeste", {{"IDENTIFICACAO_EMPRESA_COBRANCA", "123456789012345"}}, 0, 27, 68,
                  direita("12345678901234", 20) + a("Kelmoran Fomento Mercantil Ltda", 30) + direita("004B.DO NORDESTE", 18)},
        CasoCampo{"NordesteMulta25", "banconordeste", {{"PORCENTAGEM_MULTA", 2.5}}, 1, 32, 2, "02"},
        CasoCampo{"NordesteMulta0", "banconordeste", {}, 1, 32, 2, "00"},
        CasoCampo{"NordesteMulta99", "banconordeste", {{"PORCENTAGEM_MULTA", 99.99}}, 1, 32, 2, "99"},
        CasoCampo{"NordesteAceite", "banconordeste", {{"ACEITE_COBRANCA", "s"}}, 1, 150, 1, "B"},
        CasoCampo{"NordesteInicio", "banconordeste", {}, 1, 2, 36, QString(16, u' ') + direita("9988776", 14) + "00" + QString(4, u' ')},
        CasoCampo{"NordesteMoeda", "banconordeste", {{"MOEDA", 9}}, 1, 392, 3, "009"},
        // HSBC
        CasoCampo{"HsbcHeaderConta", "hsbc", {}, 0, 27, 20, "0" "3069" "55" "3069" "12345" "06" "  "},
        CasoCampo{"HsbcHeaderBanco", "hsbc", {}, 0, 77, 18, "399" + direita("HSBC", 15)},
        CasoCampo{"HsbcHeaderVersao", "hsbc", {}, 0, 101, 17, "01600" "BPI" "  " "LANCV08"},
        CasoCampo{"HsbcInscricao03", "hsbc", {{"TIPO_INSCRICAO_CLIENTE", "03"}}, 1, 219, 2, "99"},
        CasoCampo{"HsbcInscricao01", "hsbc", {{"TIPO_INSCRICAO_CLIENTE", "01"}}, 1, 219, 2, "01"},
        // the payer's name in 40 characters, a longer one cut there
        CasoCampo{"HsbcNome38", "hsbc", {{"RAZAO_SOCIAL_CLIENTE", "Distribuidora de Tecidos São João Ltda"}}, 1, 235, 40,
                  a("DISTRIBUIDORA DE TECIDOS SAO JOAO LTDA", 40)},
        CasoCampo{"HsbcNome41", "hsbc",
                  {{"RAZAO_SOCIAL_CLIENTE", "Distribuidora de Tecidos Sao Joao Ltda ME"}, {"ENDERECO_CLIENTE", "Rua X"}}, 1, 235, 41,
                  "DISTRIBUIDORA DE TECIDOS SAO JOAO LTDA MR"},
        CasoCampo{"HsbcProtestoZero", "hsbc", {}, 1, 391, 4, "   0"},
        CasoCampo{"HsbcProtesto", "hsbc", {{"DIAS_PROTESTO", 5}}, 1, 392, 2, "05"},
        CasoCampo{"HsbcNosso", "hsbc", {}, 1, 63, 45, esquerda(kNosso, 11) + QString(34, u'0')},
        CasoCampo{"HsbcAceite", "hsbc", {{"ACEITE_COBRANCA", "s"}}, 1, 150, 1, "N"},
        // Citibank
        CasoCampo{"CitiCodigo", "citibank", {}, 0, 27, 20, esquerda("9988776", 17) + "001"},
        CasoCampo{"CitiCodigoDetalhe", "citibank", {}, 1, 18, 20, esquerda("9988776", 17) + "001"},
        CasoCampo{"CitiDM", "citibank", {}, 1, 63, 14, "02" + esquerda(kNosso, 12)},
        CasoCampo{"CitiDMI", "citibank", {{"ESPECIE_BOLETO", "DMI"}}, 1, 63, 2, "00"},
        CasoCampo{"CitiImprime", "citibank", {}, 1, 148, 2, "07"},
        CasoCampo{"CitiBancoImprime", "citibank", {{"IMPRIME_BOLETO", 0}}, 1, 148, 2, "01"},
        CasoCampo{"CitiAceite", "citibank", {{"ACEITE_COBRANCA", "s"}}, 1, 150, 1, "S"},
        CasoCampo{"CitiInstrucaoProtesto", "citibank", {{"DIAS_PROTESTO", 15}}, 1, 157, 4, "0615"},
        CasoCampo{"CitiFim", "citibank", {}, 1, 352, 43, QString(42, u' ') + "0"},
        // Prosper
        CasoCampo{"ProsperHeader", "prosper", {}, 0, 1, 46, "0" + QString(25, u' ') + esquerda("1234567", 12) + QString(8, u' ')},
        CasoCampo{"ProsperHeaderUso", "prosper", {{"USO_BANCO_COBRANCA", "7"}}, 0, 77, 46,
                  QString(18, u' ') + "050225" + QString(8, u' ') + "07" + QString(12, u'0')},
        CasoCampo{"ProsperVencimento", "prosper", {}, 1, 386, 9, "300425" "00" " "},
        CasoCampo{"ProsperInicio", "prosper", {}, 1, 1, 29, "1  07526557000100" + esquerda("1234567", 12)},
        CasoCampo{"ProsperCarteira", "prosper", {}, 1, 107, 4, "0101"},
        // Votorantim
        CasoCampo{"VotorantimHeader", "votorantim", {}, 0, 77, 29, "655BANCO VOTORANTIM S/A" "050225"},
        CasoCampo{"VotorantimHeaderFim", "votorantim", {}, 0, 386, 15, "    CL001000001"},
        CasoCampo{"VotorantimProtesto", "votorantim", {{"DIAS_PROTESTO", 5}}, 1, 124, 4, "0581"},
        CasoCampo{"VotorantimSemProtesto", "votorantim", {}, 1, 124, 4, "0505"},
        CasoCampo{"VotorantimValor", "votorantim", {}, 1, 88, 19, "300425" + kValor},
        CasoCampo{"VotorantimFim", "votorantim", {{"DIAS_PROTESTO", 5}}, 1, 369, 9, "300425" "05" "0"},
        // Unibanco
        CasoCampo{"UnibancoHeader", "unibanco", {}, 0, 27, 20, "3069" "012345" "6" + QString(9, u'0')},
        CasoCampo{"UnibancoHeaderFim", "unibanco", {}, 0, 101, 294, "01600" "BPI" + QString(286, u'0')},
        CasoCampo{"UnibancoMoeda", "unibanco", {}, 1, 104, 4, "R$14"},
        CasoCampo{"UnibancoObservacao", "unibanco", {}, 1, 74, 30, direita("Entregar no balcao", 30)},
        CasoCampo{"UnibancoSemObservacao", "unibanco", {{"IMPRIME_BOLETO", 0}}, 1, 74, 30, QString(30, u' ')},
        CasoCampo{"UnibancoAceite", "unibanco", {{"ACEITE_COBRANCA", "s"}}, 1, 150, 1, "A"},
        CasoCampo{"UnibancoTrailer", "unibanco", {}, 2, 1, 400, "9" + QString(393, u'0') + "000003"},
        // Indusval
        CasoCampo{"IndusvalHeaderRemessa", "indusval", {}, 0, 390, 11, "00042" "000001"},
        CasoCampo{"IndusvalNomeAparado", "indusval", {{"NOME_EMPRESA", "  Kelmoran"}}, 0, 47, 30, direita("KELMORAN", 30)},
        CasoCampo{"IndusvalBanco", "indusval", {}, 0, 77, 18, direita("653BANCO INDUSVAL", 18)},
        CasoCampo{"IndusvalBancoDetalhe", "indusval", {}, 1, 140, 3, "037"},
        CasoCampo{"IndusvalSemAbatimento", "indusval", {}, 1, 157, 4, "0000"},
        CasoCampo{"IndusvalAbatimento", "indusval", {{"VALOR_ABATIMENTO", "0000000000100"}}, 1, 157, 4, "0700"},
        CasoCampo{"IndusvalMora", "indusval", {}, 1, 161, 13, "0000000000033"},
        CasoCampo{"IndusvalFim", "indusval", {}, 1, 392, 3, "001"}),
    [](const ::testing::TestParamInfo<CasoCampo>& i) { return i.param.nome; });

TEST_F(Generico400Test, EmptyRemittanceGivesHeaderAndTrailerZero)
{
    const QStringList l = arquivo(&U_GeraRemessaCobrancaHSBC::GeraRemessaCobranca);
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(field(l[1], 395, 6), "000000");
}

TEST_F(Generico400Test, NameWithLeadingBlanksKeepsThemOutsideIndusval)
{
    adiciona({{"NOME_EMPRESA", "  Kelmoran"}});
    const QStringList l = arquivo(&U_GeraRemessaCobrancaFibra::GeraRemessaCobranca);
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(field(l[0], 47, 30), direita("  KELMORAN", 30));
}

TEST_F(Generico400Test, AnInscriptionWiderThanItsFieldStopsTheRunAndLeavesTheEarlierFile)
{
    adiciona({{"INSCRICAO_EMPRESA", "075265570001001"}});
    ASSERT_NO_FATAL_FAILURE(arquivoAnterior("anterior"));
    (*m_dialogs)->answerMessage(1);
    EXPECT_THROW(gera(&U_GeraRemessaCobrancaFibra::GeraRemessaCobranca, cnab400), kel::ui::SilentAbort);
    ASSERT_EQ((*m_dialogs)->shown.size(), 1);
    EXPECT_TRUE((*m_dialogs)->shown[0].text.startsWith(
        QStringLiteral("O registro detalhe da linha 2 do arquivo ficou com 401 caracteres em vez de 400")));
    EXPECT_EQ(bytes(), QByteArray("anterior"));
    EXPECT_EQ(arquivosNoDiretorio(), 1);
}

TEST_F(Generico400Test, IndusvalRemittanceNumberWiderThanFiveDigitsIsNeverCut)
{
    adiciona({{"NUMERO_REMESSA", 123456}});
    (*m_dialogs)->answerMessage(1);
    EXPECT_THROW(gera(&U_GeraRemessaCobrancaIndusval::GeraRemessaCobranca, cnab400), kel::ui::SilentAbort);
    ASSERT_EQ((*m_dialogs)->shown.size(), 1);
    EXPECT_TRUE((*m_dialogs)->shown[0].text.startsWith(QStringLiteral("O valor '123456' não cabe nas 5 posições do campo 390 a 394")))
        << (*m_dialogs)->shown[0].text.toStdString();
    EXPECT_FALSE(arquivoExiste());
}

// Nordeste writes the fine's integer part in two positions: 100 % or more does
// not fit, and is never cut to another percentage.
TEST_F(Generico400Test, NordesteFineOfAHundredPercentOrMoreStopsTheRun)
{
    adiciona({{"PORCENTAGEM_MULTA", 100.0}});
    ASSERT_NO_FATAL_FAILURE(arquivoAnterior("anterior"));
    (*m_dialogs)->answerMessage(1);
    EXPECT_THROW(gera(&U_GeraRemessaCobrancaBancoNordeste::GeraRemessaCobranca, cnab400), kel::ui::SilentAbort);
    ASSERT_EQ((*m_dialogs)->shown.size(), 1);
    EXPECT_TRUE((*m_dialogs)->shown[0].text.startsWith(
        QStringLiteral("O valor '100' não cabe nas 2 posições do campo 32 a 33 do registro detalhe da linha 2 do arquivo (título ")))
        << (*m_dialogs)->shown[0].text.toStdString();
    EXPECT_EQ(bytes(), QByteArray("anterior"));
    EXPECT_EQ(arquivosNoDiretorio(), 1);
}

TEST_F(Generico400Test, TwoRowsAreNumberedFromTheDataset)
{
    adiciona();
    adiciona();
    const QStringList l = arquivo(&U_GeraRemessaCobrancaVotorantim::GeraRemessaCobranca);
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(field(l[2], 38, 25), direita(txt(m_linhas[1]["SEU_NUMERO"]), 25));
    EXPECT_EQ(field(l[2], 395, 6), "000003");
    EXPECT_EQ(field(l[3], 395, 6), "000004");
}

TEST_F(Generico400Test, ConversionErrorOfAnIntegerColumnLeavesNoFile)
{
    adiciona({{"TIPO_INSCRICAO_CLIENTE", "X"}});
    EXPECT_THROW(gera(&U_GeraRemessaCobrancaHSBC::GeraRemessaCobranca, cnab400), kel::db::ConversionError);
    EXPECT_FALSE(arquivoExiste());
    EXPECT_EQ(arquivosNoDiretorio(), 0);
}
