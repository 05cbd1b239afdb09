// Return reader throughput: a Bradesco return of 100,000 lines (a header, the
// detail records of 2,000 titles of the demo database's Bradesco account in
// turn, a trailer). Timed separately: reading the lines through the card
// without any database (lookups answer nothing), and the whole import into
// stored lines on the demo database, lookups included, in one transaction.
#include "BenchRegistry.h"
#include "hostdb/HostDb.h"
#include "layouts/readers/bradesco/U_ImportaRetornoCobrancaBradesco.h"
#include "layouts/readers/cnab240/U_ImportaRetornoCobrancaCNAB240.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "platform/ui/ScriptedDialogs.h"
#include "workbench/retorno/ContratoRetorno.h"
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace kel::retorno::leitor;

namespace {

const int kLinhas = qEnvironmentVariableIsSet("KEL_LINHAS") ? qEnvironmentVariableIntValue("KEL_LINHAS") : 100000;
constexpr int kTitulos = 2000;


QByteArray detalhe(int i)
{
    static const char* const ocorrencias[] = {"06", "02", "03", "06", "09", "06"};
    QByteArray l(400, ' ');
    auto poe = [&l](int p, const QByteArray& v) { l.replace(p - 1, v.size(), v); };
    const QByteArray titulo = QByteArray::number(10000 + i % kTitulos);
    poe(1, "1");
    poe(2, "02");
    poe(21, "00090123400123456");
    poe(38, "0000000010" + titulo.rightJustified(15, '0'));
    poe(71, titulo.rightJustified(11, '0'));
    poe(109, ocorrencias[i % 6]);
    poe(111, "150125");
    poe(176, "0000000000150");
    poe(189, "0000000000225");
    poe(254, "0000000015000");
    poe(296, (i % 7) ? "160125" : "      ");
    poe(319, (i % 6 == 2) ? "08000000000000000000" : "00000000000000000000");
    poe(395, QByteArray::number(i + 2).rightJustified(6, '0'));
    return l;
}

QByteArray arquivoRetorno()
{
    QByteArray conteudo;
    QByteArray h(400, ' ');
    h.replace(0, 2, "02");
    h.replace(379, 6, "100125");
    conteudo += h + "\r\n";
    for (int i = 0; i < kLinhas - 2; ++i)
        conteudo += detalhe(i) + "\r\n";
    conteudo += QByteArray(1, '9') + QByteArray(399, ' ') + "\r\n";
    return conteudo;
}

// A CNAB 240 return of 100,000 titles of the Bradesco account in turn: file
// header, batch header, a segment T and a segment U per title, trailers.
QByteArray arquivoRetorno240()
{
    static const char* const ocorrencias[] = {"06", "02", "03", "06", "09", "17"};
    auto registro = [](const QByteArray& inicio) { return inicio + QByteArray(240 - inicio.size(), ' ') + "\r\n"; };
    QByteArray lote(240, ' ');
    lote.replace(0, 8, "23700011");
    lote.replace(199, 8, "15012025");
    QByteArray conteudo = registro("23700000") + lote + "\r\n";
    QByteArray t(240, ' '), u(240, ' ');
    auto poe = [](QByteArray& l, int p, const QByteArray& v) { l.replace(p - 1, v.size(), v); };
    poe(t, 1, "23700013");
    poe(t, 14, "T 06");
    poe(t, 24, "000000012345");
    poe(u, 1, "23700013");
    poe(u, 14, "U 06");
    poe(u, 78, "000000000015000");
    poe(u, 108, "000000000000250");
    poe(u, 138, "15012025");
    for (int i = 0; i < 100000; ++i) {
        const QByteArray titulo = QByteArray::number(10000 + i % kTitulos);
        poe(t, 9, QByteArray::number((2 * i + 1) % 100000).rightJustified(5, '0'));
        poe(t, 16, ocorrencias[i % 6]);
        poe(t, 38, titulo.rightJustified(20, '0'));
        poe(t, 106, "0000000010" + titulo.rightJustified(15, '0'));
        poe(u, 9, QByteArray::number((2 * i + 2) % 100000).rightJustified(5, '0'));
        poe(u, 146, (i % 7) ? "16012025" : "00000000");
        conteudo += t + "\r\n" + u + "\r\n";
    }
    return conteudo + registro("23700015") + registro("23799999");
}

// Reads a file's lines through a card without any database; gives the
// number of lines and of records the card took, and reports the rate.
void leSemBanco(const char* oque, const Cartao& cartao, const QByteArray& conteudo, Execucao& exec, int& registros)
{
    QElapsedTimer t;
    t.start();
    ServicosSemBusca srv(237);
    exec.anoBase = anoBase(QDate::currentDate());
    const QList<QByteArrayView> linhas = divideLinhas(conteudo);
    registros = 0;
    Linha l(QByteArrayView(), 0, exec, srv, cartao);
    for (int i = 0; i < linhas.size(); ++i) {
        l.reinicia(linhas[i], i + 1);
        if (interpreta(cartao, l))
            ++registros;
    }
    bench::report(oque, linhas.size(), t.nsecsElapsed() / 1e9);
}

} // namespace

// Reading alone: split the file and run the card on every line.
KELMORAN_BENCH(reader_parse)
{
    Execucao exec;
    int detalhes = 0;
    leSemBanco("reader: parse Bradesco lines, no database (lines)", U_ImportaRetornoCobrancaBradesco::cartao(), arquivoRetorno(), exec,
               detalhes);
    std::printf("    %d detail records\n", detalhes);
}

// The generic CNAB 240 reader on 100,000 titles (200,000 segments), read
// alone like the Bradesco lines: its rate per line sits beside theirs.
KELMORAN_BENCH(reader_parse_cnab240)
{
    Execucao exec;
    exec.item = cnab240;
    int segmentos = 0;
    leSemBanco("reader: parse CNAB 240 lines, no database (lines)", U_ImportaRetornoCobrancaCNAB240::cartao(), arquivoRetorno240(),
               exec, segmentos);
    std::printf("    %d segments, %d titles\n", segmentos, exec.contador);
}

// Splitting a return into lines, alone, for each kind of line end: the
// Bradesco return of CR LF ends, and the same lines ended by CR or by LF.
KELMORAN_BENCH(reader_split)
{
    const QByteArray crlf = arquivoRetorno();
    QByteArray cr = crlf, lf = crlf;
    cr.replace("\r\n", "\r");
    lf.replace("\r\n", "\n");
    const std::pair<const char*, const QByteArray*> arquivos[] = {
        {"reader: split CR LF lines (lines)", &crlf}, {"reader: split CR lines (lines)", &cr}, {"reader: split LF lines (lines)", &lf}};
    for (const auto& [oque, conteudo] : arquivos) {
        QElapsedTimer t;
        t.start();
        const qsizetype linhas = divideLinhas(*conteudo).size();
        bench::report(oque, linhas, t.nsecsElapsed() / 1e9);
    }
}

KELMORAN_BENCH(reader)
{
    auto dialogs = std::make_shared<kel::ui::ScriptedDialogs>();
    dialogs->onUnexpected = [](const QString& what) { std::fprintf(stderr, "%s\n", qPrintable(what)); };
    kel::ui::setDialogService(dialogs);

    const QByteArray conteudo = arquivoRetorno();
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("CB1501A.RET"));
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    f.write(conteudo);
    f.close();

    const Cartao& cartao = U_ImportaRetornoCobrancaBradesco::cartao();

    // The import into stored lines.
    auto db = hostdb::openDemoInMemory();
    db->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RETORNO (SEQUENCIAL_RETORNO, CODIGO_BANCO, CODIGO_EMPRESA, DATA, NOME_ARQUIVO, "
                               "SEQUENCIAL_CONTA_CORRENTE, EXCLUIDO) VALUES (900, 237, 1, SYSDATE, '.', 10, 0)"));
    db->StartTransaction();
    for (int i = 0; i < kTitulos; ++i)
        db->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO, "
                                   "CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE, "
                                   "ID_ESPECIE_COBRANCA, CODIGO_ESPECIE, VALOR, DATA_EMISSAO, DATA_VENCIMENTO) "
                                   "VALUES (:1, :2, :3, 237, 1, 1, 100, 10, 1, 'DM', 150, DATE '2024-12-01', DATE '2025-01-10')"),
                    {10000 + i, QStringLiteral("NF%1").arg(10000 + i), QString::number(10000 + i).rightJustified(11, u'0')});
    db->Commit();

    kel::data::ClientDataSet lista;
    lista.setFields({kel::db::FieldDef{QStringLiteral("SEQUENCIAL_RETORNO"), kel::db::FieldType::Float},
                     kel::db::FieldDef{QStringLiteral("CODIGO_BANCO"), kel::db::FieldType::Float},
                     kel::db::FieldDef{QStringLiteral("CODIGO_EMPRESA"), kel::db::FieldType::Float},
                     kel::db::FieldDef{QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"), kel::db::FieldType::Float}});
    lista.appendRow({900.0, 237.0, 1.0, 10.0});
    kel::retorno::ContratoRetorno contrato(db.get());
    contrato.ListaRetorno = &lista;
    contrato.codigo_banco = 237;
    contrato.ArquivoImportado = caminho;
    contrato.AbreLinhas();
    contrato.AbreErros();
    contrato.AbreLog();

    QElapsedTimer t;
    t.start();
    db->StartTransaction();
    importa(cartao, contrato);
    db->Commit();
    bench::report("reader: read and store Bradesco lines with lookups (lines)", kLinhas, t.nsecsElapsed() / 1e9);
    std::printf("    %d lines stored, %d left out, %lld in the table\n", contrato.LinhasGravadas, contrato.LinhasIgnoradas,
                static_cast<long long>(db->ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO")).toLongLong()));
}
