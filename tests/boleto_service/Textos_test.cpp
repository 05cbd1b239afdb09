// Text helpers and the service's settings.
#include "PlugBoletoFixture.h"
#include "boleto_service/FMXUtils.h"
#include "core/CoreTestSupport.h"
#include "platform/text/Format.h"
#include <QFile>

namespace {

// obtido already holds the helper's result, computed while the list of cases is built and before
// the tests run. A call expected to throw therefore needs a test of its own, as below.
struct CasoTexto {
    const char* nome;
    QString obtido;
    QString esperado;
};

class TextosTest : public ::testing::TestWithParam<CasoTexto> {};

TEST_P(TextosTest, AsTheClientUsesThem)
{
    EXPECT_EQ(GetParam().obtido, GetParam().esperado);
}

INSTANTIATE_TEST_SUITE_P(
    FMXUtils, TextosTest,
    ::testing::Values(
        CasoTexto{"SemEscape", TFMXUtils::ReplaceHexToString(QStringLiteral("abc \\U00E9")), QStringLiteral("abc \\U00E9")},
        CasoTexto{"EscapeAcento", TFMXUtils::ReplaceHexToString(QStringLiteral("Jos\\u00E9")), QStringLiteral("José")},
        CasoTexto{"EscapeVirgulaRepetido", TFMXUtils::ReplaceHexToString(QStringLiteral("1\\u002C5\\u002C7")), QStringLiteral("1,5,7")},
        CasoTexto{"ByteBaixo", TFMXUtils::ReplaceHexToString(QStringLiteral("\\u20AC")), QString(QChar(0xAC))},
        CasoTexto{"HexUmCaractere", TFMXUtils::HexToString(QStringLiteral("41")), QString()},
        CasoTexto{"HexDois", TFMXUtils::HexToString(QStringLiteral("004142")), QStringLiteral("AB")},
        CasoTexto{"HexImpar", TFMXUtils::HexToString(QStringLiteral("0041424")), QStringLiteral("AB")},
        CasoTexto{"StringToHexAcento", TFMXUtils::StringToHex(QStringLiteral("é")), QStringLiteral("E9")},
        CasoTexto{"StringToHexAlto", TFMXUtils::StringToHex(QStringLiteral("€A")), QStringLiteral("20AC41")},
        CasoTexto{"Aspas", TFMXUtils::ReplaceCommaText(QStringLiteral("\"a\",\"b c\",d")), QStringLiteral("a,b c,d")},
        CasoTexto{"RemoveAcento", TFMXUtils::RemoveAcento(QStringLiteral("Liquidação Ñandú €")), QStringLiteral("Liquidacao Nandu ?")}),
    [](const ::testing::TestParamInfo<CasoTexto>& i) { return std::string(i.param.nome); });

TEST(FMXUtils, NonHexadecimalEscapeIsAConversionError)
{
    // The literal stands for two backslashes and "user". The second backslash and the u look like
    // an escape, and the letters after them are not hexadecimal, so the text is refused and not
    // passed through.
    EXPECT_THROW(TFMXUtils::ReplaceHexToString(QStringLiteral("\\\\user")), kel::text::ConvertError);
    EXPECT_THROW(TFMXUtils::HexToString(QStringLiteral("0G")), kel::text::ConvertError);
}

TEST(FMXUtils, FieldPairingKeepsWhatItIsGiven)
{
    TDeDadosParaJSON d(QStringLiteral("VALOR"), QStringLiteral("TituloValor"), tpMoney);
    EXPECT_EQ(d.NomeColunaDataSet(), QStringLiteral("VALOR"));
    EXPECT_EQ(d.NomeColunaAPI(), QStringLiteral("TituloValor"));
    EXPECT_EQ(d.TipoDoCampoJSON(), tpMoney);
    d.setTipoDoCampoJSON(tpDate);
    // Fixes the numeric value of tpDate, so reordering the enumeration would fail here.
    EXPECT_EQ(int(d.TipoDoCampoJSON()), 4);
}

using kel::plugboleto::ConfiguracaoServico;
using coretest::EnvGuard;
using coretest::failureOf;

// Directs the settings to a temporary directory, so the tests read the kelmoran.ini they write
// themselves. The guard covers both variables because a token in the environment would override
// the file and spoil the missing-token case.
class Configuracao : public ::testing::Test {
protected:
    Configuracao() : env({"KELMORAN_SETTINGS", "KELMORAN_PLUGBOLETO_TOKEN"}) { kel::core::setSettingsDir(dir.path()); }
    void escreve(const QByteArray& texto)
    {
        ASSERT_TRUE(coretest::writePrivateFile(dir.filePath(QStringLiteral("kelmoran.ini")), texto));
    }
    QTemporaryDir dir;
    EnvGuard env;
};

TEST_F(Configuracao, ReadFromTheInstallationSettings)
{
    escreve("[plugboleto]\nEnderecoServico=https://servico.exemplo/api/v1/\nCnpjSoftwareHouse=11222333000181\n"
            "TokenSoftwareHouse=0123456789abcdef0123456789abcdef\nCnpjCedente=99888777000166\nTempoLimiteSegundos=15\n");
    const ConfiguracaoServico c = ConfiguracaoServico::daInstalacao();
    EXPECT_EQ(c.EnderecoServico, QStringLiteral("https://servico.exemplo/api/v1/"));
    EXPECT_EQ(c.TokenSoftwareHouse, QStringLiteral("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(c.CnpjCedente, QStringLiteral("99888777000166"));
    // The file gives seconds and the structure holds milliseconds: 15 becomes 15000.
    EXPECT_EQ(c.TempoLimiteMs, 15000);
    EXPECT_FALSE(c.PermitirHttp);
    kel::plugboleto::ClienteServico cliente(c);
    EXPECT_EQ(cliente.url(QStringLiteral("remessas/lote")).toString(), QStringLiteral("https://servico.exemplo/api/v1/remessas/lote"));

    // The file still holds its own token, so this shows that the variable takes precedence.
    // daInstalacao() reads the settings afresh, hence the second call sees the change.
    EnvGuard token("KELMORAN_PLUGBOLETO_TOKEN", "fedcba9876543210fedcba9876543210");
    EXPECT_EQ(ConfiguracaoServico::daInstalacao().TokenSoftwareHouse, QStringLiteral("fedcba9876543210fedcba9876543210"));
}

TEST_F(Configuracao, MissingTokenIsNamedNeverShown)
{
    escreve("[plugboleto]\nEnderecoServico=https://servico.exemplo/api/v1/\nCnpjSoftwareHouse=11222333000181\n"
            "CnpjCedente=99888777000166\n");
    const QString erro = failureOf([] { ConfiguracaoServico::daInstalacao(); });
    EXPECT_TRUE(erro.contains(QStringLiteral("falta a configuração TokenSoftwareHouse no grupo [plugboleto]"))) << erro.toStdString();
    EXPECT_TRUE(erro.contains(QStringLiteral("KELMORAN_PLUGBOLETO_TOKEN")));

    // Settings filled in by hand do not pass through daInstalacao(), so the client's constructor
    // checks them too, with a message that names no group or variable.
    ConfiguracaoServico c;
    c.EnderecoServico = QStringLiteral("https://servico.exemplo/api/v1/");
    c.CnpjSoftwareHouse = c.CnpjCedente = QStringLiteral("11222333000181");
    EXPECT_EQ(failureOf([&] { kel::plugboleto::ClienteServico x(c); }),
              QStringLiteral("O PlugBoleto não está configurado: falta a configuração TokenSoftwareHouse."));
}

TEST_F(Configuracao, PlainHttpOnlyOnThisMachineUnlessAllowed)
{
    ConfiguracaoServico c;
    // The address has no final slash. The URL expected further down still keeps v1 before
    // "retornos", so the client must supply the separator.
    c.EnderecoServico = QStringLiteral("http://servico.exemplo/api/v1");
    c.CnpjSoftwareHouse = c.CnpjCedente = QStringLiteral("11222333000181");
    c.TokenSoftwareHouse = QStringLiteral("segredo-do-token");
    const QString erro = failureOf([&] { kel::plugboleto::ClienteServico x(c); });
    EXPECT_TRUE(erro.contains(QStringLiteral("usa http sem criptografia"))) << erro.toStdString();
    // The token is a recognisable word, so that its appearance in the error text would be noticed.
    EXPECT_FALSE(erro.contains(QStringLiteral("segredo")));
    c.PermitirHttp = true;
    EXPECT_EQ(kel::plugboleto::ClienteServico(c).url(QStringLiteral("retornos")).toString(),
              QStringLiteral("http://servico.exemplo/api/v1/retornos"));
    c.PermitirHttp = false;
    // The loopback address is accepted over http even though PermitirHttp is false again.
    c.EnderecoServico = QStringLiteral("http://127.0.0.1:8080/api/v1/");
    EXPECT_NO_THROW(kel::plugboleto::ClienteServico x(c));
    c.EnderecoServico = QStringLiteral("ftp://servico.exemplo/");
    EXPECT_TRUE(failureOf([&] { kel::plugboleto::ClienteServico x(c); }).contains(QStringLiteral("não é um endereço http ou https")));
}

} // namespace
