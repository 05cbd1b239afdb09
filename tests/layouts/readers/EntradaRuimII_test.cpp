// Bad input for every reader of Fibra, Daycoval, Sofisa, the Industrial do
// Brasil and ABC Brasil families, Kobold, TrendBank, Sicredi, Votorantim and
// HSBC: an empty file, lines too short, letters where amounts, dates and keys
// stand, unknown occurrence and reason codes, and a line that fails. No reader
// fails, no detail record goes missing without an error row, and the counts
// tell what happened.
#include "layouts/readers/LeitoresII.h"
#include "layouts/readers/abcbrasil/AbcBrasil.h"
#include "layouts/readers/daycoval/Daycoval.h"
#include "layouts/readers/factoring/Factoring.h"
#include "layouts/readers/fibra/Fibra.h"
#include "layouts/readers/hsbc/HSBC.h"
#include "layouts/readers/industrial/Industrial.h"
#include "layouts/readers/sicredi/Sicredi.h"
#include "layouts/readers/sofisa/Sofisa.h"
#include "layouts/readers/votorantim/Votorantim.h"
#include "host/LayoutExports.h"

using namespace readertest;
using namespace kel::retorno::leitor;

namespace {

using CartaoFn = const Cartao& (*)();

const CartaoFn kLeitores[] = {
    U_ImportaRetornoCobrancaFibra::cartao,
    U_ImportaRetornoCobrancaFibraV3::cartao,
    U_ImportaRetornoCobrancaFibraV4::cartao,
    U_ImportaRetornoCobrancaDaycoval::cartao,
    U_ImportaRetornoCobrancaDaycovalv102018::cartao,
    U_ImportaRetornoCobrancaSofisa::cartao,
    U_ImportaRetornoCobrancaSofisaV2::cartao,
    U_ImportaRetornoCobrancaIndustrialBrasil::cartao,
    U_ImportaRetornoCobrancaBanestes::cartao,
    U_ImportaRetornoCobrancaPaulista::cartao,
    U_ImportaRetornoCobrancaRendimento::cartao,
    U_ImportaRetornoCobrancaAbcBrasil::cartao,
    U_ImportaRetornoCobrancaCorrespondenteAutBank::cartao,
    U_ImportaRetornoCobrancaIndusval::cartao,
    U_ImportaRetornoCobrancaKobold::cartao,
    U_ImportaRetornoCobrancaTrendBank::cartao,
    U_ImportaRetornoCobrancaSicredi::cartao,
    U_ImportaRetornoCobrancaVotorantim::cartao,
    U_ImportaRetornoCobrancaHSBC::cartao,
};

class EntradaRuimIITest : public LeitoresIITest {};

} // namespace

TEST_F(EntradaRuimIITest, EveryReaderIsExportedAndReadsOnlyCnab400)
{
    const QStringList exportacoes = kel::host::exportsRetorno();
    QSet<QString> vistas;
    for (CartaoFn cartao : kLeitores) {
        EXPECT_TRUE(exportacoes.contains(cartao().exportacao)) << cartao().exportacao.toStdString();
        EXPECT_EQ(cartao().itens, QList<int>{cnab400});
        vistas.insert(cartao().exportacao);
    }
    EXPECT_EQ(vistas.size(), 19);
}

TEST_F(EntradaRuimIITest, AnEmptyFileReadsNothing)
{
    for (CartaoFn cartao : kLeitores) {
        SCOPED_TRACE(cartao().exportacao.toStdString());
        EXPECT_NO_THROW(leArquivo(cartao(), {}));
        EXPECT_TRUE(gravadas().isEmpty());
        EXPECT_EQ(m_contrato->ProgressaoImportacao.Max, 0);
        EXPECT_EQ(m_contrato->LinhasArquivo, 0);
        EXPECT_EQ(m_contrato->LinhasGravadas, 0);
        EXPECT_EQ(m_contrato->LinhasIgnoradas, 0);
        EXPECT_TRUE(c().mensagens.isEmpty());
    }
}

TEST_F(EntradaRuimIITest, ShortLinesLettersAndUnknownCodesAreStoredOrTold)
{
    QByteArray letras(440, 'X');
    QByteArray noves(440, '9');         // unknown occurrence 99, reasons 99, dates 99/99/99
    QByteArray acentos(440, '\xC7');    // "Ç" in every position
    QByteArray misto(440, ' ');
    for (int i = 0; i < misto.size(); i += 7)
        misto.replace(i, 3, "1A-");
    struct Caso {
        QByteArray corpo;
        int largura;
    } casos[] = {{letras, 400}, {noves, 444}, {acentos, 400}, {misto, 400}, {noves, 60}, {letras, 15}, {letras, 1}};
    QList<QByteArray> linhas;
    for (const Caso& k : casos)
        linhas << ("1" + k.corpo).left(k.largura);
    linhas << "" << "9" << QByteArray(400, ' ') << "0XXXX";
    for (CartaoFn cartao : kLeitores) {
        SCOPED_TRACE(cartao().exportacao.toStdString());
        QList<QVariantMap> g;
        ASSERT_NO_THROW(g = leArquivo(cartao(), linhas));
        EXPECT_EQ(m_contrato->LinhasArquivo, linhas.size());
        EXPECT_EQ(m_contrato->ProgressaoImportacao.Position, linhas.size());
        // Every detail record is a stored line or an error row.
        EXPECT_EQ(m_contrato->LinhasGravadas, g.size());
        EXPECT_EQ(m_contrato->LinhasGravadas + m_contrato->LinhasIgnoradas, 7);
        const QList<QVariantMap> e = erros();
        EXPECT_EQ(e.size(), m_contrato->LinhasIgnoradas);
        for (const QVariantMap& r : e) {
            EXPECT_GE(r["LINHA"].toInt(), 1);
            EXPECT_LE(r["LINHA"].toInt(), 7);
            EXPECT_TRUE(r["MENSAGEM"].toString().startsWith(QStringLiteral("Linha não importada: ")));
        }
        // The three lines cut short (60, 15 and 1 characters) end before the
        // fields read as numbers: each is told; so are the lines of letters,
        // accents and the mixed one, whose amounts are no numbers. TrendBank
        // stores its 32 characters of 31/32 as SEU_NUMERO (the column holds
        // them all) and the key 41/15 as the title: fifteen nines (the whole
        // line of nines) do not fit a title key.
        const bool trend = cartao == U_ImportaRetornoCobrancaTrendBank::cartao;
        EXPECT_EQ(linhasIncompletas(), (QSet<int>{5, 6, 7}));
        EXPECT_EQ(linhasDanificadas(), (QSet<int>{1, 3, 4}));
        EXPECT_EQ(m_contrato->LinhasIgnoradas, trend ? 7 : 6);
        for (const QVariantMap& l : g) {
            EXPECT_EQ(l["EXECUTA_RET_INSTRUCAO"].toInt(), 1);
            EXPECT_TRUE(l["DATA_MOVIMENTO"].isNull());
        }
        // The line of nines: its amounts of nines are read as they stand (the
        // amount paid, with the charges where the layout adds them).
        ASSERT_EQ(g.size(), trend ? 0 : 1);
        if (!trend)
            EXPECT_GE(g.last()["VALOR_PAGO"].toDouble(), 99999999999.99);
        EXPECT_TRUE(c().mensagens.isEmpty());
    }
}

TEST_F(EntradaRuimIITest, ALineThatFailsIsLeftOutWithAnErrorRowAndTheOthersStay)
{
    const QByteArray detalhe = linha({{109, "06"}, {111, "150125"}, {395, "000002"}});
    for (CartaoFn cartao : kLeitores) {
        SCOPED_TRACE(cartao().exportacao.toStdString());
        c().chamadasDados = 0;
        c().falhaDados = 2;
        const QList<QVariantMap> g = leArquivo(cartao(), {linha({}, "0"), detalhe, detalhe, detalhe, linha({}, "9")});
        c().falhaDados = 0;
        EXPECT_EQ(g.size(), 2);
        EXPECT_EQ(m_contrato->LinhasGravadas, 2);
        EXPECT_EQ(m_contrato->LinhasIgnoradas, 1);
        const QList<QVariantMap> e = erros();
        ASSERT_EQ(e.size(), 1);
        EXPECT_EQ(e[0]["LINHA"].toInt(), 3);   // the file's third line
        EXPECT_TRUE(e[0]["MENSAGEM"].toString().contains(QStringLiteral("ORA-01013")));
        EXPECT_TRUE(c().mensagens.isEmpty());
    }
}

TEST_F(EntradaRuimIITest, RefusedNamesAndLayoutItemsAreToldWithTheReadersTextsAndReadNothing)
{
    struct Caso {
        CartaoFn cartao;
        const char* nome;      // the file-name message
        const char* cnab240;   // the CNAB240 message
    } casos[] = {
        {U_ImportaRetornoCobrancaFibra::cartao, "Nome do arquivo fora do padrão para o Banco Fibra.", "para o Fibra."},
        {U_ImportaRetornoCobrancaFibraV3::cartao, "Nome do arquivo fora do padrão para o Banco Fibra.", "para o Fibra."},
        {U_ImportaRetornoCobrancaFibraV4::cartao, "Nome do arquivo fora do padrão para o Banco Fibra.", "para o Fibra."},
        {U_ImportaRetornoCobrancaDaycoval::cartao, "Nome do arquivo fora do padrão para o Banco Daycoval.", "para o Banco Daycoval."},
        {U_ImportaRetornoCobrancaDaycovalv102018::cartao, "Nome do arquivo fora do padrão para o Banco Daycoval.",
         "para o Banco Daycoval."},
        {U_ImportaRetornoCobrancaSofisa::cartao, "Nome do arquivo fora do padrão para o Banco Sofisa.", "para o Sofisa."},
        {U_ImportaRetornoCobrancaSofisaV2::cartao, "Nome do arquivo fora do padrão para o Banco Sofisa.", "para o Sofisa."},
        {U_ImportaRetornoCobrancaIndustrialBrasil::cartao, "Nome do arquivo fora do padrão para o Banco Industrial do Brasil.",
         "para o Banco Industrial do Brasil."},
        {U_ImportaRetornoCobrancaBanestes::cartao, "Nome do arquivo fora do padrão para o Banco Banestes.", "para o Banco Banestes."},
        {U_ImportaRetornoCobrancaPaulista::cartao, "Nome do arquivo fora do padrão para o Banco Paulista.", "para o Banco Paulista."},
        {U_ImportaRetornoCobrancaRendimento::cartao, "Nome do arquivo fora do padrão para o Banco Rendimento.", "para o Rendimento."},
        {U_ImportaRetornoCobrancaAbcBrasil::cartao, "Nome do arquivo fora do padrão para o Banco Abc Brasil.", "para o Abc Brasil."},
        {U_ImportaRetornoCobrancaIndusval::cartao, "Nome do arquivo fora do padrão para o Indusval.", "para o Indusval."},
        {U_ImportaRetornoCobrancaTrendBank::cartao, "Nome do arquivo fora do padrão para a Factoring TrendBank.",
         "para a Factoring TrendBank."},
        {U_ImportaRetornoCobrancaSicredi::cartao, "Nome do arquivo fora do padrão para o Banco Sicredi.", "para o Sicredi."},
        {U_ImportaRetornoCobrancaVotorantim::cartao, "Nome do arquivo fora do padrão para o Banco Votorantim.", "para o Votorantim."},
        {U_ImportaRetornoCobrancaHSBC::cartao, "Nome do arquivo fora do padrão para o Banco HSBC.", "para o HSBC."},
    };
    const QString fim = QStringLiteral("\rVerifique os prefixos e extensões de retorno, cadastrados no Banco.");
    // The return's account asks for the check; no bank of these readers has a pattern the name fits.
    executa(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET VALIDA_PREFIXO_EXT_RETORNO = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 10"));
    const QString errado = arquivo({linha({{109, "06"}})}, QStringLiteral("XYZ.TXT"));
    const QString certo = arquivo({linha({{109, "06"}})}, QStringLiteral("CB0101A.RET"));
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.cartao().exportacao.toStdString());
        c().mensagens.clear();
        EXPECT_THROW(importa(k.cartao(), errado), kel::ui::SilentAbort);
        ASSERT_EQ(c().mensagens.size(), 1);
        EXPECT_EQ(c().mensagens[0], QString::fromUtf8(k.nome) + fim);
        EXPECT_EQ(c().tipos[0], int(alerta));
        executa(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET VALIDA_PREFIXO_EXT_RETORNO = 0 WHERE SEQUENCIAL_CONTA_CORRENTE = 10"));
        const QString cnab240 = QStringLiteral("Layout \"CNAB240\" não disponível ") + QString::fromUtf8(k.cnab240);
        for (int item : {0, 2, 3}) {
            c().mensagens.clear();
            EXPECT_THROW(importa(k.cartao(), certo, item), kel::ui::SilentAbort);
            ASSERT_EQ(c().mensagens.size(), 1);
            if (item == 0)
                EXPECT_EQ(c().mensagens[0], cnab240);
            else
                EXPECT_TRUE(c().mensagens[0].endsWith(QString::fromUtf8(k.cnab240)));
        }
        executa(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET VALIDA_PREFIXO_EXT_RETORNO = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 10"));
        EXPECT_TRUE(gravadas().isEmpty());
        EXPECT_EQ(m_contrato->ProgressaoImportacao.Max, 0);
    }
    // Kobold's own text names the bank "Itaú " and the account.
    c().mensagens.clear();
    EXPECT_THROW(importa(U_ImportaRetornoCobrancaKobold::cartao(), errado), kel::ui::SilentAbort);
    ASSERT_EQ(c().mensagens.size(), 1);
    EXPECT_EQ(c().mensagens[0], QStringLiteral("Nome do arquivo fora do padrão para o Banco Itaú .\rVerifique os prefixos e "
                                               "extensões de retorno, cadastrados no Banco ou na Conta."));
    // The correspondent reader checks against the return's own bank: Bradesco's pattern fits.
    c().mensagens.clear();
    EXPECT_NO_THROW(importa(U_ImportaRetornoCobrancaCorrespondenteAutBank::cartao(), certo));
    EXPECT_EQ(gravadas().size(), 1);
    EXPECT_THROW(importa(U_ImportaRetornoCobrancaCorrespondenteAutBank::cartao(), errado), kel::ui::SilentAbort);
    ASSERT_EQ(c().mensagens.size(), 1);
    EXPECT_EQ(c().mensagens[0], QStringLiteral("Nome do arquivo fora do padrão para este Banco.") + fim);
}
