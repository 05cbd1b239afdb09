// The return workbench at volume, through its windows with scripted answers:
// a Bradesco return of 100,000 detail lines for 100,000 titles of the demo
// account imported (B_ImportarArquivoClick) and then processed
// (B_ProcessarRetornoClick); lines per second each and the peak memory.
// KEL_LINHAS=N changes the count; KEL_SO_IMPORTAR=1 stops after the import
// (for profiling the import alone).
//
// The same run times a floor: plain C over the SQLite API on a copy of the
// same database file (taken before the road), doing the least the road must
// do: read the file, find each line's title by its key and insert one return
// line; then, in one transaction, one receipt, one bank movement and one
// title update per line. The road's figures are printed as ratios to it, so
// that a change is judged against this machine's speed of the moment.
#include "bench/BenchDemo.h"
#include "bench/BenchRegistry.h"
#include "bench/Instrucoes.h"
#include "core/GlobalLibrary.h"
#include "host/Library.h"
#include "hostdb/HostDb.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/workbench/remessa/RemessaVolume.h"
#include "workbench/ExibeJanela.h"
#include "workbench/retorno/TF_ArquivoRetorno.h"
#include "workbench/retorno/TF_ArquivoRetornoDetalhe.h"
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sqlite3.h>

namespace {

void titulos(kel::db::Connection& c, int count)
{
    remessavolume::insereTitulos(
        c, count, QDate(2026, 12, 1), QDate(2027, 3, 1),
        "INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO,"
        " CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE,"
        " ID_ESPECIE_COBRANCA, CODIGO_ESPECIE, VALOR, DATA_EMISSAO, DATA_VENCIMENTO, SITUACAO_APROVACAO, HOMOLOGACAO,"
        " CODIGO_INDICE) VALUES (:T, 'NF' || :T, LPAD(:T, 11, '0'), 237, 1, 1, 100, 10, 1, 'DM', 150, :E, :V, 'A', 1, 1)");
}

QString arquivo(const QString& caminho, int count)
{
    const QByteArray data = QDate::currentDate().toString(QStringLiteral("ddMMyy")).toLatin1();
    QByteArray conteudo;
    conteudo.reserve(qsizetype(count + 2) * 402);
    QByteArray cabecalho(400, ' ');
    cabecalho.replace(0, 9, "02RETORNO");
    conteudo += cabecalho + "\r\n";
    for (int i = 0; i < count; ++i) {
        QByteArray l(400, ' ');
        auto poe = [&l](int p, const QByteArray& v) { l.replace(p - 1, v.size(), v); };
        const QByteArray chave = QByteArray::number(100000 + i);
        poe(1, "102");
        poe(21, "00090123400123456");
        poe(38, "0000000010" + chave.rightJustified(15, '0'));
        poe(71, chave.rightJustified(11, '0'));
        poe(108, "106");
        poe(111, data);
        poe(176, QByteArray(26, '0'));
        poe(254, "0000000015000");
        poe(296, data);
        poe(319, QByteArray(10, '0'));
        poe(395, QByteArray::number(i + 2).rightJustified(6, '0'));
        conteudo += l + "\r\n";
    }
    QByteArray trailer(400, ' ');
    trailer[0] = '9';
    conteudo += trailer + "\r\n";
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    f.write(conteudo);
    return caminho;
}


// --- The floor: plain C and the SQLite API, no library code. ---------------

double agora()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void confere(sqlite3* db, int rc, const char* onde)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "piso: %s: %s\n", onde, sqlite3_errmsg(db));
        std::exit(1);
    }
}

sqlite3_stmt* prepara(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    confere(db, sqlite3_prepare_v2(db, sql, -1, &st, nullptr), sql);
    return st;
}

long long numero(const char* p, int n)
{
    long long v = 0;
    for (int i = 0; i < n; ++i)
        if (p[i] >= '0' && p[i] <= '9')
            v = v * 10 + (p[i] - '0');
    return v;
}

// ddmmyy as a Julian day number (the engine's date values are Julian days).
double dataJuliana(const char* p)
{
    const int d = int(numero(p, 2)), m = int(numero(p + 2, 2)), a = 2000 + int(numero(p + 4, 2));
    const int y = a + 4800 - (14 - m) / 12, mm = m + 12 * ((14 - m) / 12) - 3;
    return double(d + (153 * mm + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045) - 0.5;
}

struct Piso {
    double importar = 0, processar = 0;
    int linhas = 0, recebimentos = 0;
};

Piso piso(const char* banco, const char* arquivoRetorno)
{
    Piso r;
    sqlite3* db = nullptr;
    confere(db, sqlite3_open_v2(banco, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), "open");
    // The same engine settings as the library's connection.
    sqlite3_exec(db, "PRAGMA temp_store = MEMORY; PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    const long long retorno = 900000001;

    // Import: the file read whole, each detail's title found by its key, one
    // return line inserted per detail, in one transaction.
    double t = agora();
    auto trecho = std::make_unique<bench::Trecho>("retorno: importar: piso");
    FILE* f = std::fopen(arquivoRetorno, "rb");
    std::fseek(f, 0, SEEK_END);
    const long tamanho = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    char* dados = static_cast<char*>(std::malloc(size_t(tamanho)));
    if (std::fread(dados, 1, size_t(tamanho), f) != size_t(tamanho))
        std::exit(1);
    std::fclose(f);
    confere(db, sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), "begin");
    sqlite3_stmt* titulo = prepara(db,
        "SELECT SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, VALOR, DATA_VENCIMENTO, CODIGO_EMPRESA, SEQUENCIAL_CONTA_CORRENTE, "
        "DATA_BAIXA FROM TORVA_FIN__TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = ?");
    sqlite3_stmt* linha = prepara(db,
        "INSERT INTO TORVA_FIN__ARQUIVO_RETORNO (ID_ARQUIVO_RETORNO, SEQUENCIAL_RETORNO, CODIGO_EMPRESA, LINHA, "
        "SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_CONTA_CORRENTE, SEU_NUMERO, NOSSO_NUMERO, CODIGO_OCORRENCIA, DATA_MOVIMENTO, "
        "DATA_CREDITO, VALOR_PAGO, VALOR_BRUTO, VALOR_DESCONTO, VALOR_ACRESCIMO, NUMERO_TITULO, DATA_VENCIMENTO, "
        "VALOR_TITULO, EXECUTA_MOV_BANCARIO, EXCLUIDO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, 1, 0)");
    sqlite3_stmt* maximo = prepara(db, "SELECT COALESCE(MAX(ID_ARQUIVO_RETORNO), 0) FROM TORVA_FIN__ARQUIVO_RETORNO");
    sqlite3_step(maximo);
    long long id = sqlite3_column_int64(maximo, 0);
    sqlite3_finalize(maximo);
    int numeroLinha = 0;
    for (const char* p = dados; p < dados + tamanho;) {
        const char* fim = static_cast<const char*>(std::memchr(p, '\n', size_t(dados + tamanho - p)));
        if (!fim)
            fim = dados + tamanho;
        ++numeroLinha;
        if (fim - p >= 400 && p[0] == '1') {
            sqlite3_bind_int64(titulo, 1, numero(p + 47, 15));
            if (sqlite3_step(titulo) == SQLITE_ROW) {
                sqlite3_bind_int64(linha, 1, ++id);
                sqlite3_bind_int64(linha, 2, retorno);
                sqlite3_bind_value(linha, 3, sqlite3_column_value(titulo, 4));
                sqlite3_bind_int(linha, 4, numeroLinha);
                sqlite3_bind_int64(linha, 5, sqlite3_column_int64(titulo, 0));
                sqlite3_bind_value(linha, 6, sqlite3_column_value(titulo, 5));
                sqlite3_bind_text(linha, 7, p + 37, 25, SQLITE_TRANSIENT);
                sqlite3_bind_text(linha, 8, p + 70, 11, SQLITE_TRANSIENT);
                sqlite3_bind_int(linha, 9, int(numero(p + 108, 2)));
                sqlite3_bind_double(linha, 10, dataJuliana(p + 110));
                sqlite3_bind_double(linha, 11, dataJuliana(p + 295));
                const double pago = double(numero(p + 253, 13)) / 100;
                sqlite3_bind_double(linha, 12, pago);
                sqlite3_bind_double(linha, 13, pago);
                sqlite3_bind_value(linha, 14, sqlite3_column_value(titulo, 1));
                sqlite3_bind_value(linha, 15, sqlite3_column_value(titulo, 3));
                sqlite3_bind_value(linha, 16, sqlite3_column_value(titulo, 2));
                confere(db, sqlite3_step(linha), "linha");
                sqlite3_reset(linha);
                ++r.linhas;
            }
            sqlite3_reset(titulo);
        }
        p = fim + 1;
    }
    confere(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
    std::free(dados);
    trecho.reset();
    r.importar = agora() - t;

    // Processing: the return's lines read in order and, in one transaction,
    // a bank movement, a receipt and a title update per line.
    t = agora();
    trecho = std::make_unique<bench::Trecho>("retorno: processar: piso");
    confere(db, sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), "begin");
    sqlite3_stmt* chaves = prepara(db,
        "SELECT (SELECT COALESCE(MAX(SEQUENCIAL_MOVIMENTO_BANCARIO), 0) FROM TORVA_FIN__MOVIMENTO_BANCARIO), "
        "(SELECT COALESCE(MAX(ID_RECEBIMENTO_TITULO), 0) FROM TORVA_FIN__RECEBIMENTO_TITULO)");
    sqlite3_step(chaves);
    long long movimento = sqlite3_column_int64(chaves, 0), recebimento = sqlite3_column_int64(chaves, 1);
    sqlite3_finalize(chaves);
    sqlite3_stmt* linhas = prepara(db,
        "SELECT SEQUENCIAL_TITULO_RECEBER, VALOR_PAGO, VALOR_BRUTO, DATA_CREDITO, SEQUENCIAL_CONTA_CORRENTE, NUMERO_TITULO, "
        "CODIGO_EMPRESA, NOSSO_NUMERO FROM TORVA_FIN__ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = ? AND EXCLUIDO = 0 "
        "ORDER BY ID_ARQUIVO_RETORNO");
    sqlite3_stmt* mov = prepara(db,
        "INSERT INTO TORVA_FIN__MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, ORIGEM, CODIGO_HISTORICO, VALOR, "
        "SEQUENCIAL_CONTA_CORRENTE, DATA, DOCUMENTO, CODIGO_ESPECIE_MOVIMENTO, CODIGO_EMPRESA) "
        "VALUES (?, 'R', NULL, ?, ?, ?, ?, NULL, ?)");
    sqlite3_stmt* rec = prepara(db,
        "INSERT INTO TORVA_FIN__RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, "
        "SEQUENCIAL_MOVIMENTO_BANCARIO, CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, DESCONTO1, USUARIO) "
        "VALUES (?, ?, ?, NULL, ?, ?, ?, 0, 0, 'KELMORAN')");
    sqlite3_stmt* tit = prepara(db,
        "UPDATE TORVA_FIN__TITULO_RECEBER SET NUMERO_TITULO_BANCO = ? WHERE SEQUENCIAL_TITULO_RECEBER = ?");
    sqlite3_bind_int64(linhas, 1, retorno);
    while (sqlite3_step(linhas) == SQLITE_ROW) {
        const sqlite3_int64 t0 = sqlite3_column_int64(linhas, 0);
        sqlite3_bind_int64(mov, 1, ++movimento);
        sqlite3_bind_value(mov, 2, sqlite3_column_value(linhas, 1));
        sqlite3_bind_value(mov, 3, sqlite3_column_value(linhas, 4));
        sqlite3_bind_value(mov, 4, sqlite3_column_value(linhas, 3));
        sqlite3_bind_value(mov, 5, sqlite3_column_value(linhas, 5));
        sqlite3_bind_value(mov, 6, sqlite3_column_value(linhas, 6));
        confere(db, sqlite3_step(mov), "movimento");
        sqlite3_reset(mov);
        sqlite3_bind_int64(rec, 1, ++recebimento);
        sqlite3_bind_int64(rec, 2, t0);
        sqlite3_bind_int64(rec, 3, movimento);
        sqlite3_bind_value(rec, 4, sqlite3_column_value(linhas, 3));
        sqlite3_bind_value(rec, 5, sqlite3_column_value(linhas, 2));
        sqlite3_bind_value(rec, 6, sqlite3_column_value(linhas, 1));
        confere(db, sqlite3_step(rec), "recebimento");
        sqlite3_reset(rec);
        sqlite3_bind_value(tit, 1, sqlite3_column_value(linhas, 7));
        sqlite3_bind_int64(tit, 2, t0);
        confere(db, sqlite3_step(tit), "titulo");
        sqlite3_reset(tit);
        ++r.recebimentos;
    }
    confere(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
    trecho.reset();
    r.processar = agora() - t;
    for (sqlite3_stmt* st : {titulo, linha, linhas, mov, rec, tit})
        sqlite3_finalize(st);
    sqlite3_close(db);
    return r;
}

void estrada(int count)
{
    QTemporaryDir dir;
    kel::host::Library library;
    kel::db::Connection& db = bench::conectaDemo(dir, library);
    titulos(db, count);
    const QString caminho = arquivo(dir.filePath(QStringLiteral("CB0101A.RET")), count);
    // The floor first, on a copy of the database as the road finds it (so
    // that the process's peak memory is the road's).
    const QString bancoPiso = dir.filePath(QStringLiteral("piso.db"));
    QFile::copy(dir.filePath(QStringLiteral("kelmoran_demo.db")), bancoPiso);
    const Piso p = piso(bancoPiso.toUtf8().constData(), caminho.toUtf8().constData());
    QFile::remove(bancoPiso);

    bench::Roteiro roteiro;
    double importar = 0, processar = 0;
    long long picoImportacao = 0;
    int linhas = 0;
    roteiro->answerModal([&](QDialog& d) {
        auto& lista = static_cast<TF_ArquivoRetorno&>(d);
        roteiro->answerModal([&](QDialog& dd) {
            auto& detalhe = static_cast<TF_ArquivoRetornoDetalhe&>(dd);
            detalhe.DBEContaCorrente->setText(QStringLiteral("12345"));
            detalhe.DBEContaCorrenteExit();
            roteiro->answerOpen(caminho);
            roteiro->answerMessage(kel::ui::mrOK, QStringLiteral("Processo de Importação de títulos do Arquivo concluído!"));
            roteiro->answerMessage(kel::ui::mrNo, QStringLiteral("Deseja processar o retorno?"));
            QElapsedTimer t;
            t.start();
            {
                bench::Trecho trecho("retorno: importar: estrada");
                detalhe.B_ImportarArquivoClick();
            }
            importar = t.nsecsElapsed() / 1e9;
            picoImportacao = bench::memoriaKB("VmHWM:");
            linhas = detalhe.cdsRetorno.RecordCount();
            if (qEnvironmentVariableIsSet("KEL_SO_IMPORTAR"))
                return int(QDialog::Rejected);
            roteiro->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar os títulos importados?"));
            roteiro->answerMessage(kel::ui::mrOK, QStringLiteral("Processamento concluído!"));
            t.restart();
            {
                bench::Trecho trecho("retorno: processar: estrada");
                detalhe.B_ProcessarRetornoClick();
            }
            processar = t.nsecsElapsed() / 1e9;
            if (lista.Main_CDS->State() != kel::data::DataSetState::Browse) {
                lista.Main_CDS->Post();
                lista.Main_CDS->ApplyUpdates(0);
            }
            return int(QDialog::Rejected);
        });
        lista.B_Novo->click();
        return int(QDialog::Rejected);
    });
    new TF_ArquivoRetorno();
    kel::workbench::ExibeJanela(F_ArquivoRetorno, true);
    roteiro.encerra();

    const int recebimentos = db.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO")).toInt();
    if (linhas != count || (recebimentos != count && !qEnvironmentVariableIsSet("KEL_SO_IMPORTAR")))
        std::fprintf(stderr, "esperadas %d linhas: importadas %d, recebimentos %d\n", count, linhas, recebimentos);
    const long long picoProcessamento = bench::memoriaKB("VmHWM:");
    bench::report("retorno: importar (B_ImportarArquivoClick, Bradesco)", linhas, importar);
    bench::report("retorno: processar (B_ProcessarRetornoClick)", recebimentos, processar);
    std::printf("    peak memory: %lld KB after the import, %lld KB after the processing\n", picoImportacao,
                picoProcessamento);

    if (p.linhas != count || p.recebimentos != count)
        std::fprintf(stderr, "piso: esperadas %d linhas: importadas %d, recebimentos %d\n", count, p.linhas, p.recebimentos);
    bench::report("retorno: piso importar (C + SQLite)", p.linhas, p.importar);
    bench::report("retorno: piso processar (C + SQLite)", p.recebimentos, p.processar);
    std::printf("    ratio to the floor: import %.2fx, processing %.2fx\n", importar / p.importar,
                qEnvironmentVariableIsSet("KEL_SO_IMPORTAR") ? 0.0 : processar / p.processar);
}

} // namespace

KELMORAN_BENCH(workbench_retorno)
{
    estrada(qEnvironmentVariableIsSet("KEL_LINHAS") ? qEnvironmentVariableIntValue("KEL_LINHAS") : 100000);
}
