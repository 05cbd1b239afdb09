// The frame's features that the other cards use: record kinds that edit the
// line of the record before them, fixed liquidation sets, the header pass
// and the after-store hook.
#include "layouts/readers/ReaderFixture.h"
#include "platform/ui/DialogService.h"

using namespace readertest;
using namespace kel::retorno::leitor;

namespace {

// A two-record layout: "T" records make lines (title key at 2/4, occurrence
// at 6/2, record number counted), "U" records complete the line of the "T"
// before them (paid amount at 8/6, movement date DDMMYYYY at 14/8) and
// liquidate occurrences 6 and 9. The header pass keeps the last "H" line's
// text at 2/5.
const Cartao& cartaoTU()
{
    static const Cartao c = [] {
        Cartao c;
        c.exportacao = QStringLiteral("teste");
        c.mensagemNome = mensagemNome(QStringLiteral("Teste"));
        c.mensagemCnab240 = mensagemCnab240(QStringLiteral("Teste"));
        c.bancos = Bancos::todos(BancoDaJanela);
        c.itens = {cnab240, cnab400};
        c.preLeitura = [](Execucao& exec, Servicos&, const QList<QByteArrayView>& linhas) {
            for (QByteArrayView l : linhas)
                if (l.startsWith("H"))
                    exec.valores.insert(QStringLiteral("cabecalho"), QString::fromLatin1(l.sliced(1, 5)));
            if (exec.valores.value(QStringLiteral("cabecalho")).toString() == QStringLiteral("PARAR"))
                throw kel::ui::SilentAbort();
        };
        TipoRegistro t;
        t.filtro = tipos({QStringLiteral("T")});
        t.campos = {
            passo([](Linha& l) { l.grava(LINHA, ++l.exec.contador); }),
            chaveTitulo(2, 4),
            texto(NOSSO_NUMERO, 2, 4),
            localizaTitulo(),
            passo([](Linha& l) { l.chaveConta = 10; }),
            localizaConta(),
            numero(CODIGO_OCORRENCIA, 6, 2),
            passo([](Linha& l) { l.grava(IDENTIFICACAO_EMPRESA, l.exec.valores.value(QStringLiteral("cabecalho"))); }),
        };
        t.liquidacao = Liquidacao::conjunto({6});
        TipoRegistro u;
        u.acao = TipoRegistro::AlteraAnterior;
        u.filtro = tipos({QStringLiteral("U")});
        u.campos = {valor(VALOR_PAGO, 8, 6), data8(DATA_MOVIMENTO, 14)};
        u.chavesDados = [](const Linha& l, double& conta, double& original, double& titulo) {
            conta = l.exec.contaAnterior;
            original = l.exec.originalAnterior;
            titulo = l.exec.tituloAnterior;
        };
        u.liquidacao = Liquidacao::conjunto({6, 9});
        c.registros = {t, u};
        c.depoisGravar = [](Linha& l) { l.exec.valores[QStringLiteral("gravadas")] = l.exec.valores.value(QStringLiteral("gravadas")).toInt() + 1; };
        return c;
    }();
    return c;
}

class FrameCardTest : public LeitorTest {};

} // namespace

TEST_F(FrameCardTest, ASecondRecordCompletesTheLineOfTheFirstAndNeverAnother)
{
    // T 1000 (occ 9) + U; T 1001 whose store fails is followed by its U; T 1002 (occ 6) + U.
    const double proximo = m_conn->ExecSQLScalar(QStringLiteral("SELECT TORVA_FIN.SQ_ARQUIVO_RETORNO.NEXTVAL FROM DUAL")).toDouble();
    m_conn->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.ARQUIVO_RETORNO (ID_ARQUIVO_RETORNO, SEQUENCIAL_RETORNO) VALUES (%1, 499)")
                        .arg(proximo + 2));
    const QString caminho = arquivo({"HABCDE", "T100009", "U      01500015012025", "T100106", "U      00999916012025",
                                     "T100206", "U      02000017012025", "Z"});
    importa(cartaoTU(), caminho, 0);
    const auto g = gravadas();
    ASSERT_EQ(g.size(), 2);
    EXPECT_EQ(g[0]["SEQUENCIAL_TITULO_RECEBER"].toInt(), 1000);
    EXPECT_EQ(g[0]["LINHA"].toInt(), 1);
    EXPECT_EQ(g[0]["VALOR_PAGO"].toDouble(), 150.0);
    EXPECT_EQ(g[0]["DATA_MOVIMENTO"].toDate(), QDate(2025, 1, 15));
    EXPECT_EQ(g[0]["EXECUTA_MOV_BANCARIO"].toInt(), 1);   // 9 liquidates only in the second record
    EXPECT_EQ(g[0]["IDENTIFICACAO_EMPRESA"].toString(), QStringLiteral("ABCDE"));
    EXPECT_EQ(g[1]["SEQUENCIAL_TITULO_RECEBER"].toInt(), 1002);
    EXPECT_EQ(g[1]["LINHA"].toInt(), 3);   // the failed record was counted
    EXPECT_EQ(g[1]["VALOR_PAGO"].toDouble(), 200.0);
    EXPECT_EQ(g[1]["EXECUTA_MOV_BANCARIO"].toInt(), 1);
    const auto e = erros();
    ASSERT_EQ(e.size(), 2);
    EXPECT_EQ(e[0]["LINHA"].toInt(), 4);
    EXPECT_EQ(e[1]["LINHA"].toInt(), 5);
    EXPECT_EQ(e[1]["MENSAGEM"].toString(), TipoRegistro().semAnterior);
    EXPECT_EQ(m_contrato->LinhasIgnoradas, 2);
    EXPECT_EQ(m_contrato->LinhasGravadas, 2);
}

TEST_F(FrameCardTest, TheHeaderPassCanEndTheImportBeforeAnyLine)
{
    const QString caminho = arquivo({"HPARAR", "T100009"});
    EXPECT_THROW(importa(cartaoTU(), caminho, 1), kel::ui::SilentAbort);
    EXPECT_TRUE(gravadas().isEmpty());
    EXPECT_EQ(m_contrato->ProgressaoImportacao.Position, 0);
}

TEST_F(FrameCardTest, TheWindowsBankServesTheUsesThatNameIt)
{
    // The file-name check with the window's bank: 341 has the prefix CI.
    m_conn->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET VALIDA_PREFIXO_EXT_RETORNO = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 10"));
    m_contrato->codigo_banco = 341;
    (*m_dialogs)->answerMessage(1);
    EXPECT_THROW(importa(cartaoTU(), arquivo({"T100009"}, QStringLiteral("CB0101.RET")), 1), kel::ui::SilentAbort);
    importa(cartaoTU(), arquivo({"T100009"}, QStringLiteral("CI0101.RET")), 1);
    EXPECT_EQ(gravadas().size(), 1);
}
