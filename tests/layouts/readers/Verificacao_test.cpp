// The check of a file's bytes against a reader's card, before an import
// deletes anything: the banks a card's headers may name (its own, its
// layout's, the window's for the generic CNAB 240 reader, any for a
// factoring's own layout), remittances of both families, and the records a
// layout knows. And the size limit of the read.
#include "layouts/readers/bradesco/U_ImportaRetornoCobrancaBradesco.h"
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaQIQuata.h"
#include "layouts/readers/brasil/U_ImportaRetornoCobrancaBrasil.h"
#include "layouts/readers/brasil/U_ImportaRetornoCobrancaFIDCSEXODUS.h"
#include "layouts/readers/cnab240/U_ImportaRetornoCobrancaCNAB240.h"
#include "layouts/readers/cnab240/U_ImportaRetornoCobrancaSicoob.h"
#include "layouts/readers/factoring/Factoring.h"
#include "layouts/readers/frame/Verificacao.h"
#include "layouts/readers/hsbc/HSBC.h"
#include "layouts/readers/santander/U_ImportaRetornoCobrancaSantander.h"
#include "layouts/readers/sicredi/Sicredi.h"
#include "platform/text/TextFile.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

using namespace kel::retorno::leitor;

namespace {

QByteArray registro(std::initializer_list<std::pair<int, QByteArray>> campos, int largura)
{
    QByteArray l(largura, ' ');
    for (const auto& [p, v] : campos)
        l.replace(p - 1, v.size(), v);
    return l;
}

QByteArray cabecalho400(const QByteArray& banco, int largura = 400)
{
    return registro({{1, "02RETORNO01COBRANCA"}, {77, banco}}, largura);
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

// A CNAB 240 batch header (record type "1") with its operation at 9, and
// the other records of a batch and a file by their type at 8.
QByteArray lote240(const QByteArray& banco, char operacao)
{
    return registro({{1, banco + "00011"}, {9, QByteArray(1, operacao) + "01"}}, 240);
}

QByteArray registro240(const QByteArray& banco, const QByteArray& loteETipo)
{
    return registro({{1, banco + loteETipo}}, 240);
}

// A CNAB 400/444 detail: `inicio` from position 1, zeros to the record's end,
// the occurrence 06 and a movement date.
QByteArray detalheZeros(const QByteArray& inicio, int largura = 400)
{
    QByteArray l = inicio + QByteArray(largura - inicio.size(), '0');
    l.replace(108, 8, "06150125");
    return l;
}

// The check of a file of a card for its layout item: the reason of a refusal,
// or empty.
struct Caso {
    const char* nome;
    const Cartao& (*cartao)();
    int item;
    QList<QByteArray> linhas;
    QString motivo;   // empty: accepted
};

void confere(std::initializer_list<Caso> casos)
{
    ServicosSemBusca srv(341);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QList<QByteArrayView> linhas;
        for (const QByteArray& l : c.linhas)
            linhas << l;
        EXPECT_EQ(recusaConteudo(c.cartao(), c.item, srv, linhas).toStdString(), c.motivo.toStdString());
    }
}

// The card of a reader outside the library, of bank 237.
const Cartao& layoutGenerico()
{
    static const Cartao c = cartaoDeLayout(237);
    return c;
}

} // namespace

TEST(VerificacaoRetorno, TheHeadersBankTheRemittancesAndTheRecordsOfEachCard)
{
    const QByteArray detalhe400 = registro({{1, "1"}}, 400);
    confere({
        {"bradesco, own header", U_ImportaRetornoCobrancaBradesco::cartao, 1, {cabecalho400("237"), detalhe400}, {}},
        {"bradesco, header without a code", U_ImportaRetornoCobrancaBradesco::cartao, 1, {cabecalho400("   "), detalhe400}, {}},
        {"bradesco, itau's header", U_ImportaRetornoCobrancaBradesco::cartao, 1, {cabecalho400("341"), detalhe400},
         QStringLiteral("o cabeçalho (linha 1) é de um retorno do banco 341, e este leitor lê retornos do banco 237.")},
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
    });
}

// The header is the file's first line that holds more than blanks, and only
// it. Genuine first-and-second lines of each format pass, also when a detail
// begins with the characters of a CNAB 240 file header ("1" + "02" + an
// inscription beginning with zeros reads "10200000", bank "102"); a file that
// does not begin with a header of the reader's layout is refused.
TEST(VerificacaoRetorno, TheHeaderIsTheFirstLineAndOnlyIt)
{
    const auto bradesco = U_ImportaRetornoCobrancaBradesco::cartao;
    const auto brasil = U_ImportaRetornoCobrancaBrasil::cartao;
    const auto cnab240 = U_ImportaRetornoCobrancaCNAB240::cartao;
    const QByteArray cabecalho237 = cabecalho400("237");
    const QByteArray cnpjComZeros = detalheZeros("102" "00000208000100");   // CNPJ 00.000.208/0001-00
    const QByteArray cpfComZeros = detalheZeros("101" "000" "00123456789");  // CPF 001.234.567-89
    const QString nenhuma =
        QStringLiteral("nenhuma linha é um registro de retorno que este leitor conheça (cabeçalho, detalhe ou trailer).");
    const QString semCabecalho400 =
        QStringLiteral("a primeira linha do arquivo (linha 1) não é o cabeçalho de um arquivo de retorno CNAB 400.");
    confere({
        // Passed through.
        {"cnab 400, inscription beginning with zeros", bradesco, 1, {cabecalho237, cnpjComZeros}, {}},
        {"cnab 400, inscription of zeros", bradesco, 1, {cabecalho237, detalheZeros("102")}, {}},
        {"cnab 400, a CPF beginning with zeros", bradesco, 1, {cabecalho237, cpfComZeros}, {}},
        {"cnab 400, blank lines before the header", bradesco, 1, {"", "  ", cabecalho237, cnpjComZeros}, {}},
        {"cnab 400, a header of '0' and '2' and a text of the bank's own", bradesco, 1,
         {registro({{1, "02 RETORNO  COBRANCA"}, {77, "237"}}, 400), cnpjComZeros}, {}},
        {"cnab 400, a header of '0' alone", U_ImportaRetornoCobrancaSicredi::cartao, 1,
         {registro({{1, "0"}}, 400), detalheZeros("1")}, {}},
        {"cnab 444, inscription of zeros", bradesco, 2, {cabecalho400("237", 444), detalheZeros("102", 444)}, {}},
        {"banco do brasil, type-7 details of a 7-digit agreement", brasil, 1,
         {cabecalho400("001"), detalheZeros("7")}, {}},
        {"banco do brasil, type-1 details", U_ImportaRetornoCobrancaFIDCSEXODUS::cartao, 1,
         {cabecalho400("001"), detalheZeros("1")}, {}},
        {"hsbc, inscription of zeros", U_ImportaRetornoCobrancaHSBC::cartao, 1, {cabecalho400("399"), detalheZeros("102")}, {}},
        {"sicredi, inscription of zeros", U_ImportaRetornoCobrancaSicredi::cartao, 1,
         {cabecalho400("748"), detalheZeros("1")}, {}},
        {"cnab 240, file header and segment T", cnab240, 0, {cabecalho240("341", '2'), detalhe240("341", 'T')}, {}},
        {"a reader outside the library, cnab 400", layoutGenerico, 1, {cabecalho237, detalheZeros("102")}, {}},
        {"a reader outside the library, cnab 240", layoutGenerico, 0,
         {cabecalho240("237", '2'), detalhe240("237", 'T')}, {}},
        // A later line is never read as a header, whichever bank it seems to name.
        {"cnab 400, a later header of another bank", bradesco, 1, {cabecalho237, cnpjComZeros, cabecalho400("033")}, {}},
        // Refused: no header of the reader's layout first.
        {"cnab 400, details alone", bradesco, 1, {cnpjComZeros, detalheZeros("102")}, semCabecalho400},
        {"cnab 400, a detail before the header", bradesco, 1, {cnpjComZeros, cabecalho237}, semCabecalho400},
        {"banco do brasil, details alone", brasil, 1, {detalheZeros("7"), detalheZeros("7")}, semCabecalho400},
        {"cnab 444, details alone", bradesco, 2, {detalheZeros("102", 444)},
         QStringLiteral("a primeira linha do arquivo (linha 1) não é o cabeçalho de um arquivo de retorno CNAB 444.")},
        {"cnab 400, blank lines and then details", bradesco, 1, {"", cpfComZeros},
         QStringLiteral("a primeira linha do arquivo (linha 2) não é o cabeçalho de um arquivo de retorno CNAB 400.")},
        {"cnab 240, segments alone", cnab240, 0, {detalhe240("341", 'T'), detalhe240("341", 'U')},
         QStringLiteral("a primeira linha do arquivo (linha 1) não é o cabeçalho de um arquivo de retorno CNAB 240.")},
        {"cnab 240 file for a cnab 400 reader", bradesco, 1, {cabecalho240("237", '2'), detalhe240("237", 'T')}, nenhuma},
        {"cnab 240 file of a bank beginning with 0 for a cnab 400 reader", brasil, 1,
         {cabecalho240("001", '2'), detalhe240("001", 'T')}, nenhuma},
        {"cnab 400 file for a cnab 240 reader", cnab240, 0, {cabecalho400("341"), detalheZeros("102")}, nenhuma},
        {"cnab 240 file and a cnab 400 trailer for a cnab 400 reader", bradesco, 1,
         {cabecalho240("237", '2'), detalhe240("237", 'T'), registro({{1, "9"}}, 400)}, semCabecalho400},
        // (A reader of both families cannot tell "10200000" from a CNAB 240
        // file header; a detail of digits in its inscription it can.)
        {"a reader outside the library, details alone", layoutGenerico, 1,
         {registro({{1, "102"}, {4, "12345678000195"}}, 400)},
         QStringLiteral("a primeira linha do arquivo (linha 1) não é o cabeçalho de um arquivo de retorno CNAB 400, 444 ou 240.")},
    });
}

// "1" at 143 of a CNAB 240 file header says remittance, but the batches
// decide: a batch header with "T" at 9, or a segment T or U, make the file a
// return; the remittance's own batches ("R" at 9, segments P, Q, R...) or none
// at all leave it refused. What follows the remittance check still holds.
TEST(VerificacaoRetorno, ACnab240FileWithOneAt143IsARemittanceOnlyWhenItsBatchesAreNoReturns)
{
    const auto cnab240 = U_ImportaRetornoCobrancaCNAB240::cartao;
    const auto sicoob = U_ImportaRetornoCobrancaSicoob::cartao;
    const QByteArray um = cabecalho240("341", '1');
    const QByteArray trailerLote = registro240("341", "00015");
    const QByteArray trailerArquivo = registro240("341", "99999");
    const QString remessa = QStringLiteral("é um arquivo de remessa (CNAB 240), não um arquivo de retorno.");
    confere({
        // Returns.
        {"T at 9 of the batch header, segments T and U", cnab240, 0,
         {um, lote240("341", 'T'), detalhe240("341", 'T'), detalhe240("341", 'U'), trailerLote, trailerArquivo}, {}},
        {"T at 9 of the batch header, no details", cnab240, 0, {um, lote240("341", 'T'), trailerLote, trailerArquivo}, {}},
        {"segments T and U under a batch header without its operation", cnab240, 0,
         {um, lote240("341", ' '), detalhe240("341", 'T'), detalhe240("341", 'U'), trailerLote, trailerArquivo}, {}},
        {"a segment U alone", cnab240, 0, {um, detalhe240("341", 'U')}, {}},
        {"read with item 1", cnab240, 1, {um, lote240("341", 'T'), detalhe240("341", 'T'), detalhe240("341", 'U')}, {}},
        {"sicoob", sicoob, 0,
         {cabecalho240("756", '1'), lote240("756", 'T'), detalhe240("756", 'T'), detalhe240("756", 'U')}, {}},
        // Still refused by what the header says besides.
        {"a return of another bank", cnab240, 0, {cabecalho240("001", '1'), lote240("001", 'T'), detalhe240("001", 'T')},
         QStringLiteral("o cabeçalho (linha 1) é de um retorno do banco 001, e este leitor lê retornos do banco 341.")},
        // Remittances.
        {"R at 9, segments P and Q", cnab240, 0,
         {um, lote240("341", 'R'), detalhe240("341", 'P'), detalhe240("341", 'Q'), trailerLote, trailerArquivo}, remessa},
        {"segments P, Q, R, S and Y", cnab240, 0,
         {um, lote240("341", 'R'), detalhe240("341", 'P'), detalhe240("341", 'Q'), detalhe240("341", 'R'),
          detalhe240("341", 'S'), detalhe240("341", 'Y'), trailerLote, trailerArquivo},
         remessa},
        {"the header alone", cnab240, 0, {um}, remessa},
        {"the header and its trailers", cnab240, 0, {um, trailerLote, trailerArquivo}, remessa},
        {"sicoob, R at 9", sicoob, 0, {cabecalho240("756", '1'), lote240("756", 'R'), detalhe240("756", 'P')}, remessa},
        // A "T" or a "U" where no batch header or detail carries it says nothing.
        {"T at 9 of a batch trailer", cnab240, 0,
         {um, lote240("341", 'R'), detalhe240("341", 'P'), registro({{1, "34100015"}, {9, "T"}}, 240)}, remessa},
        {"T at 14 of a batch header", cnab240, 0,
         {um, registro({{1, "34100011"}, {9, "R01"}, {14, "T"}}, 240), detalhe240("341", 'P')}, remessa},
        {"U at 14 of a line of no record", cnab240, 0, {um, detalhe240("341", 'P'), registro({{14, "U"}}, 240)}, remessa},
    });
}

// The check is made on the lines as the import splits them: a UTF-8
// byte-order mark at the file's very start is passed over, so the header
// that follows it is line 1; anywhere else its bytes are a line's own.
TEST(VerificacaoRetorno, AByteOrderMarkAtTheStartIsNoPartOfTheFirstLine)
{
    const QByteArray marca = "\xEF\xBB\xBF";
    const auto junta = [](const QList<QByteArray>& linhas) {
        QByteArray b;
        for (const QByteArray& l : linhas)
            b += l + "\r\n";
        return b;
    };
    const auto bradesco = U_ImportaRetornoCobrancaBradesco::cartao;
    const auto cnab240 = U_ImportaRetornoCobrancaCNAB240::cartao;
    const QByteArray retorno240 = junta({cabecalho240("341", '2'), detalhe240("341", 'T'), detalhe240("341", 'U')});
    const QByteArray retorno400 = junta({cabecalho400("237"), detalheZeros("102")});
    const QString semCabecalho240 =
        QStringLiteral("a primeira linha do arquivo (linha %1) não é o cabeçalho de um arquivo de retorno CNAB 240.");
    const struct {
        const char* nome;
        const Cartao& (*cartao)();
        int item;
        QByteArray bytes;
        QString motivo;
    } casos[] = {
        {"cnab 240", cnab240, 0, marca + retorno240, {}},
        {"cnab 240, 1 at 143 and a return batch", cnab240, 0,
         marca + junta({cabecalho240("341", '1'), lote240("341", 'T'), detalhe240("341", 'T'), detalhe240("341", 'U')}), {}},
        {"cnab 400", bradesco, 1, marca + retorno400, {}},
        {"cnab 444", bradesco, 2, marca + junta({cabecalho400("237", 444), detalheZeros("102", 444)}), {}},
        {"a reader outside the library", layoutGenerico, 0,
         marca + junta({cabecalho240("237", '2'), detalhe240("237", 'T'), detalhe240("237", 'U')}), {}},
        {"cnab 400, the bank still told", bradesco, 1, marca + junta({cabecalho400("341"), detalheZeros("102")}),
         QStringLiteral("o cabeçalho (linha 1) é de um retorno do banco 341, e este leitor lê retornos do banco 237.")},
        {"a cnab 400 remittance", bradesco, 1, marca + junta({registro({{1, "01REMESSA01COBRANCA"}}, 400)}),
         QStringLiteral("é um arquivo de remessa (CNAB 400), não um arquivo de retorno.")},
        {"a cnab 240 remittance", cnab240, 0,
         marca + junta({cabecalho240("341", '1'), lote240("341", 'R'), detalhe240("341", 'P')}),
         QStringLiteral("é um arquivo de remessa (CNAB 240), não um arquivo de retorno.")},
        {"the mark alone", bradesco, 1, marca, QStringLiteral("o arquivo está vazio ou só tem espaços em branco.")},
        {"the mark and blanks", bradesco, 1, marca + "\r\n   \r\n", QStringLiteral("o arquivo está vazio ou só tem espaços em branco.")},
        // Only the file's first bytes are passed over.
        {"the mark twice", cnab240, 0, marca + marca + retorno240, semCabecalho240.arg(1)},
        {"after a blank line", cnab240, 0, "\r\n" + marca + retorno240, semCabecalho240.arg(2)},
        {"two of its three bytes", cnab240, 0, marca.left(2) + retorno240, semCabecalho240.arg(1)},
    };
    ServicosSemBusca srv(341);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(recusaConteudo(c.cartao(), c.item, srv, divideLinhas(c.bytes)).toStdString(), c.motivo.toStdString());
    }
}

// A megabyte of random bytes holds lines that begin as details and trailers
// do; it is no return.
TEST(VerificacaoRetorno, RandomBytesAreRefused)
{
    std::mt19937 gerador(20261218);
    QByteArray bytes(1 << 20, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(gerador() & 0xFF);
    const QList<QByteArrayView> linhas = divideLinhas(bytes);
    for (const auto cartao : {U_ImportaRetornoCobrancaBradesco::cartao, U_ImportaRetornoCobrancaBrasil::cartao,
                              U_ImportaRetornoCobrancaCNAB240::cartao, U_ImportaRetornoCobrancaKobold::cartao, layoutGenerico}) {
        SCOPED_TRACE(cartao().exportacao.toStdString());
        ServicosSemBusca srv(237);
        EXPECT_TRUE(recusaConteudo(cartao(), cnab400, srv, linhas).startsWith(QStringLiteral("a primeira linha do arquivo (linha 1) não é o cabeçalho")));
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
