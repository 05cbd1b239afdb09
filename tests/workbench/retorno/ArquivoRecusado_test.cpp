// Files that are plainly not a return of the chosen reader, given to the
// import of a return that already holds a good file's lines: each is refused
// with a message naming it and why, before anything of the return is
// deleted; nothing is stored, nothing is said to be concluded.
#include "CaminhoRetorno.h"
#include "platform/db/Connection.h"
#include <QDir>
#include <QFile>
#include <QToolButton>
#include <random>

using namespace workbenchtest;

namespace {

class ArquivoRecusado : public CaminhoRetornoTest {
protected:
    QString grava(const QString& nome, const QByteArray& conteudo)
    {
        const QString caminho = dir.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
        return caminho;
    }
    static QByteArray linhas(const QList<QByteArray>& ls)
    {
        QByteArray r;
        for (const QByteArray& l : ls)
            r += l + "\r\n";
        return r;
    }
    static QByteArray registro(std::initializer_list<std::pair<int, QByteArray>> campos, int largura = 400)
    {
        QByteArray l(largura, ' ');
        for (const auto& [p, v] : campos)
            l.replace(p - 1, v.size(), v);
        return l;
    }
    // A Bradesco return header naming `banco` at 77-79.
    static QByteArray cabecalho(const QByteArray& banco, const QByteArray& nome)
    {
        return registro({{1, "02RETORNO01COBRANCA"}, {77, banco}, {80, nome}, {395, "000001"}});
    }
    // Bytes of no kind, the same on every run.
    static QByteArray aleatorios(int tamanho)
    {
        std::mt19937 gerador(4242);
        QByteArray b(tamanho, Qt::Uninitialized);
        for (char& c : b)
            c = char(gerador() & 0xFF);
        return b;
    }
    static QByteArray trailer(int linhas) { return registro({{1, "9201237"}, {395, QByteArray::number(linhas).rightJustified(6, '0')}}); }

    // The file given to the import over the return's one line: refused with
    // `motivo`, nothing concluded, the return as `antes` says it was.
    void recusado(TF_ArquivoRetornoDetalhe& d, const QString& caminho, const QString& motivo, const QVariantList& antes)
    {
        dialogs->shown.clear();
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente sobrepor"));
        dialogs->answerOpen(caminho);
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("O arquivo \"%1\" não foi importado: %2\rNada foi alterado no retorno.")
                                                  .arg(QDir::toNativeSeparators(caminho), motivo));
        d.B_ImportarArquivo->click();
        EXPECT_FALSE(dialogs->pending());
        for (const auto& m : dialogs->shown) {
            EXPECT_FALSE(m.text.contains(QStringLiteral("concluído"))) << m.text.toStdString();
            EXPECT_FALSE(m.text.contains(QStringLiteral("Deseja processar"))) << m.text.toStdString();
        }
        EXPECT_EQ(estado(), antes);
        EXPECT_EQ(d.cdsRetorno.RecordCount(), 1);
    }

    // What the earlier import left, to compare after a refusal.
    QVariantList estado()
    {
        return {valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO"),
                valor("SELECT MIN(ID_ARQUIVO_RETORNO) FROM TORVA_FIN.ARQUIVO_RETORNO"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO"),
                valor("SELECT ARQUIVO || '/' || REGISTROS || '/' || IMPORTADOS FROM TORVA_FIN.LOG_RETORNO"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ERRO"),
                valor("SELECT ARQUIVO_RETORNO FROM TORVA_FIN.RETORNO"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_RETORNO IS NOT NULL"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO")};
    }
};

TEST_F(ArquivoRecusado, FilesThatAreNoReturnOfTheReaderAreRefusedBeforeAnythingIsDeleted)
{
    const QByteArray detalhe = DetalheRetorno().linha();
    const QByteArray cnab240Remessa = registro({{1, "23700000"}, {18, "212345678000195"}, {143, "1"}}, 240);
    struct Caso {
        const char* nome;
        QByteArray conteudo;
        QString motivo;
        qint64 maximo = 0;   // an injected size limit (0: the usual one)
    } casos[] = {
        {"remessa CNAB 400",
         linhas({registro({{1, "01REMESSA01COBRANCA"}, {77, "237BRADESCO"}}), registro({{1, "1"}, {38, detalhe.mid(37, 25)}}),
                 trailer(3)}),
         QStringLiteral("é um arquivo de remessa (CNAB 400), não um arquivo de retorno.")},
        {"remessa CNAB 240",
         linhas({cnab240Remessa, registro({{1, "23700011R01"}}, 240), registro({{1, "2370001300001P 01"}}, 240),
                 registro({{1, "23799999"}}, 240)}),
         QStringLiteral("é um arquivo de remessa (CNAB 240), não um arquivo de retorno.")},
        {"retorno de outro banco", linhas({cabecalho("341", "BANCO ITAU SA"), detalhe, trailer(3)}),
         QStringLiteral("o cabeçalho (linha 1) é de um retorno do banco 341, e este leitor lê retornos do banco 237.")},
        {"só espaços", linhas({QByteArray(400, ' '), QByteArray(400, ' '), QByteArray(400, ' ')}) + QByteArray(5000, ' '),
         QStringLiteral("o arquivo está vazio ou só tem espaços em branco.")},
        {"vazio", QByteArray(), QStringLiteral("o arquivo está vazio ou só tem espaços em branco.")},
        {"lixo", linhas({"Relatório de vendas", "Cliente;Valor;Vencimento", "ACME;150,00;15/01/2025", "<html><body>"}),
         QStringLiteral("nenhuma linha é um registro de retorno que este leitor conheça (cabeçalho, detalhe ou trailer).")},
        {"detalhes sem cabeçalho", linhas({detalhe, detalhe, trailer(3)}),
         QStringLiteral("a primeira linha do arquivo (linha 1) não é o cabeçalho de um arquivo de retorno CNAB 400.")},
        {"bytes aleatórios", aleatorios(1 << 18),
         QStringLiteral("a primeira linha do arquivo (linha 1) não é o cabeçalho de um arquivo de retorno CNAB 400.")},
        {"grande demais", linhas({cabecalho("237", "BRADESCO"), detalhe, trailer(3)}),
         QStringLiteral("tem 1206 bytes, mais que os 1000 bytes que um arquivo de retorno pode ter."), 1000},
    };
    const QString bom = arquivoRetorno({DetalheRetorno()}, QStringLiteral("CB0101A.RET"));
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, bom);
            ASSERT_EQ(d.cdsRetorno.RecordCount(), 1);
            const QVariantList antes = estado();
            const qint64 maximoUsual = d.TamanhoMaximoArquivo;
            for (const Caso& c : casos) {
                SCOPED_TRACE(c.nome);
                const QString caminho = grava(QStringLiteral("CB0101B.RET"), c.conteudo);
                d.TamanhoMaximoArquivo = c.maximo > 0 ? c.maximo : maximoUsual;
                recusado(d, caminho, c.motivo, antes);
                EXPECT_TRUE(QFile::exists(caminho));
                EXPECT_FALSE(QFile::exists(caminho + QStringLiteral(".BAK")));
            }
            d.TamanhoMaximoArquivo = maximoUsual;

            // A real return naming its bank is still imported, over the earlier lines.
            DetalheRetorno segundo;
            segundo.sequencia = "000003";
            const QString real = grava(QStringLiteral("CB0101C.RET"),
                                       linhas({cabecalho("237", "BRADESCO"), DetalheRetorno().linha(), segundo.linha(), trailer(4)}));
            dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente sobrepor"));
            importa(d, real);
            EXPECT_EQ(d.cdsRetorno.RecordCount(), 2);
            EXPECT_EQ(valor("SELECT ARQUIVO FROM TORVA_FIN.LOG_RETORNO").toString(), real);

            // The same return saved by an editor with a UTF-8 byte-order mark
            // before its header: imported whole, the mark in no field.
            const QString comMarca = grava(QStringLiteral("CB0101D.RET"), "\xEF\xBB\xBF" + testsupport::readFile(real));
            dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente sobrepor"));
            importa(d, comMarca);
            EXPECT_EQ(d.cdsRetorno.RecordCount(), 2);
            EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ERRO").toInt(), 0);
            EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SEU_NUMERO = :1 AND VALOR_PAGO = 150",
                            {QString::fromLatin1(DetalheRetorno().seuNumero)})
                          .toInt(),
                      2);
        });
    });
    EXPECT_FALSE(dialogs->pending());
}

// The usual limit, 256 MiB (about 667,000 CNAB 400 lines): a file one byte
// past it is refused unread, told to the byte, and nothing of the return is
// touched; a file of exactly that size is read and judged by its contents
// (these, blanks only, are no return). Sparse files, so nothing is written.
TEST_F(ArquivoRecusado, TheImportRefusesAFileOverTwoHundredFiftySixMiBAndReadsOneAtTheLimit)
{
    constexpr qint64 kLimite = 256LL * 1024 * 1024;
    const QString bom = arquivoRetorno({DetalheRetorno()}, QStringLiteral("CB0101A.RET"));
    const auto esparso = [&](const QString& nome, qint64 tamanho) {
        const QString caminho = grava(nome, QByteArray());
        EXPECT_TRUE(QFile::resize(caminho, tamanho));
        return caminho;
    };
    const struct {
        const char* nome;
        qint64 tamanho;
        QString motivo;
    } casos[] = {
        {"um byte além do limite", kLimite + 1,
         QStringLiteral("tem 268.435.457 bytes, mais que os 268.435.456 bytes que um arquivo de retorno pode ter.")},
        {"muito além do limite", 3 * kLimite, QStringLiteral("tem 768,0 MB, mais que os 256,0 MB que um arquivo de retorno pode ter.")},
        {"no limite", kLimite, QStringLiteral("o arquivo está vazio ou só tem espaços em branco.")},
    };
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, bom);
            ASSERT_EQ(d.cdsRetorno.RecordCount(), 1);
            const QVariantList antes = estado();
            for (const auto& c : casos) {
                SCOPED_TRACE(c.nome);
                const QString caminho = esparso(QStringLiteral("CB0101B.RET"), c.tamanho);
                recusado(d, caminho, c.motivo, antes);
                QFile::remove(caminho);
            }
        });
    });
    EXPECT_FALSE(dialogs->pending());
}

} // namespace
