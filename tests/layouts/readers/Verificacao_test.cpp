// The check of a file's bytes against a reader's card, before an import
// deletes anything: the banks a card's headers may name (its own, its
// layout's, the window's for the generic CNAB 240 reader, any for a
// factoring's own layout), remittances of both families, and the records a
// layout knows. And the size limit of the read.
#include "layouts/readers/bradesco/U_ImportaRetornoCobrancaBradesco.h"
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaQIQuata.h"
#include "layouts/readers/cnab240/U_ImportaRetornoCobrancaCNAB240.h"
#include "layouts/readers/cnab240/U_ImportaRetornoCobrancaSicoob.h"
#include "layouts/readers/factoring/Factoring.h"
#include "layouts/readers/frame/Verificacao.h"
#include "layouts/readers/santander/U_ImportaRetornoCobrancaSantander.h"
#include "platform/text/TextFile.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kel::retorno::leitor;

namespace {



QByteArray registro(std::initializer_list<std::pair<int, QByteArray>> campos, int largura)
{
    QByteArray l(largura, ' ');
    for (const auto& [p, v] : campos)
        l.replace(p - 1, v.size(), v);
    return l;
}

QByteArray cabecalho400(const QByteArray& banco)
{
    return registro({{1, "02RETORNO01COBRANCA"}, {77, banco}}, 400);
}

// A CNAB 240 file header of a bank, "2" (return) or "1" (remittance) at 143.
QByteArray cabecalho240(const QByteArray& banco, char tipo)
{
    return registro({{1, banco + "00000"}, {143, QByteArray(1, tipo)}}, 240);
}

QByteArray detalhe240(const QByteArray& banco, char segmento)
{
    return registro({{1, banco + "00013"}, {9, "00001"}, {14, QByteArray(1, segmento)}}, 240);
}

} // namespace

TEST(VerificacaoRetorno, TheHeadersBankTheRemittancesAndTheRecordsOfEachCard)
{
    const QByteArray detalhe400 = registro({{1, "1"}}, 400);
    struct Caso {
        const char* nome;
        const Cartao& (*cartao)();
        int item;
        QList<QByteArray> linhas;
        QString motivo;   // empty: accepted
    } casos[] = {
        {"bradesco, own header", U_ImportaRetornoCobrancaBradesco::cartao, 1, {cabecalho400("237"), detalhe400}, {}},
        {"bradesco, header without a code", U_ImportaRetornoCobrancaBradesco::cartao, 1, {cabecalho400("   "), detalhe400}, {}},
        {"bradesco, itau's header", U_ImportaRetornoCobrancaBradesco::cartao, 1, {cabecalho400("341"), detalhe400},
         QStringLiteral("o cabeçalho (linha 1) é de um retorno do banco 341, e este leitor lê retornos do banco 237.")},
        {"bradesco, second header of another bank", U_ImportaRetornoCobrancaBradesco::cartao, 1,
         {cabecalho400("237"), detalhe400, cabecalho400("033")},
         QStringLiteral("o cabeçalho (linha 3) é de um retorno do banco 033, e este leitor lê retornos do banco 237.")},
        {"qi scd, its own code", U_ImportaRetornoCobrancaQIQuata::cartao, 1, {cabecalho400("329"), detalhe400}, {}},
        {"qi scd, bradesco's layout", U_ImportaRetornoCobrancaQIQuata::cartao, 2, {cabecalho400("237"), detalhe400}, {}},
        {"qi scd, itau's header", U_ImportaRetornoCobrancaQIQuata::cartao, 1, {cabecalho400("341"), detalhe400},
         QStringLiteral("o cabeçalho (linha 1) é de um retorno do banco 341, e este leitor lê retornos dos bancos 329 e 237.")},
        {"santander, the older code", U_ImportaRetornoCobrancaSantander::cartao, 1, {cabecalho400("353"), detalhe400}, {}},
        {"kobold, a factoring's header names any code", U_ImportaRetornoCobrancaKobold::cartao, 1,
         {cabecalho400("999"), detalhe400}, {}},
        {"kobold, still no remittance", U_ImportaRetornoCobrancaKobold::cartao, 1,
         {registro({{1, "01REMESSA01COBRANCA"}}, 400), detalhe400},
         QStringLiteral("é um arquivo de remessa (CNAB 400), não um arquivo de retorno.")},
        {"generic cnab 240, the window's bank", U_ImportaRetornoCobrancaCNAB240::cartao, 0,
         {cabecalho240("341", '2'), detalhe240("341", 'T'), detalhe240("341", 'U')}, {}},
        {"generic cnab 240 read with item 1", U_ImportaRetornoCobrancaCNAB240::cartao, 1,
         {cabecalho240("341", '2'), detalhe240("341", 'T')}, {}},
        {"generic cnab 240, another bank", U_ImportaRetornoCobrancaCNAB240::cartao, 0,
         {cabecalho240("001", '2'), detalhe240("001", 'T')},
         QStringLiteral("o cabeçalho (linha 1) é de um retorno do banco 001, e este leitor lê retornos do banco 341.")},
        {"generic cnab 240, a remittance", U_ImportaRetornoCobrancaCNAB240::cartao, 0,
         {cabecalho240("341", '1'), detalhe240("341", 'P')},
         QStringLiteral("é um arquivo de remessa (CNAB 240), não um arquivo de retorno.")},
        {"sicoob cnab 240, a header and trailers only", U_ImportaRetornoCobrancaSicoob::cartao, 0,
         {cabecalho240("756", '2'), registro({{1, "75699999"}}, 240)}, {}},
        {"sicoob, a line of no record", U_ImportaRetornoCobrancaSicoob::cartao, 0, {"X" + detalhe400},
         QStringLiteral("nenhuma linha é um registro de retorno que este leitor conheça (cabeçalho, detalhe ou trailer).")},
        {"bradesco, blank lines before the remittance", U_ImportaRetornoCobrancaBradesco::cartao, 1,
         {QByteArray(), QByteArray("   "), registro({{1, "01REMESSA01COBRANCA"}}, 400)},
         QStringLiteral("é um arquivo de remessa (CNAB 400), não um arquivo de retorno.")},
        {"bradesco, no lines at all", U_ImportaRetornoCobrancaBradesco::cartao, 1, {},
         QStringLiteral("o arquivo está vazio ou só tem espaços em branco.")},
    };
    ServicosSemBusca srv(341);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QList<QByteArrayView> linhas;
        for (const QByteArray& l : c.linhas)
            linhas << l;
        EXPECT_EQ(recusaConteudo(c.cartao(), c.item, srv, linhas), c.motivo);
    }
}

TEST(VerificacaoRetorno, AFileOverTheLimitIsRefusedUnreadAndOneAtItIsRead)
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("CB0101A.RET"));
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(2048, '1'));
    f.close();
    EXPECT_EQ(leArquivoRetorno(caminho, 2048).size(), 2048);
    try {
        leArquivoRetorno(caminho, 2047);
        ADD_FAILURE() << "a file over the limit was read";
    } catch (const kel::text::TextFileError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("O arquivo \"%1\" não foi importado: tem 2048 bytes, mais que os 2047 bytes que um "
                                              "arquivo de retorno pode ter.\rNada foi alterado no retorno.")
                                   .arg(QDir::toNativeSeparators(caminho)));
    }
    // A file that tells no size and never ends is read only to one byte past the limit.
    if (QFile::exists(QStringLiteral("/dev/zero"))) {
        try {
            leArquivoRetorno(QStringLiteral("/dev/zero"), 5000);
            ADD_FAILURE() << "an endless file was read";
        } catch (const kel::text::TextFileError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("tem 5001 bytes, mais que os 5000 bytes"))) << e.message().toStdString();
        }
    }
    EXPECT_THROW(leArquivoRetorno(dir.filePath(QStringLiteral("nenhum.RET")), 2048), kel::text::TextFileError);
}
