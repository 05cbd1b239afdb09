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
// line; then, in one transaction, one receipt, one bank movement, the
// title's settlement, one instruction and one log item per line, and the
// lines' outcome at once.
// The titles' values, the days the bank moved and credited them and their
// due dates vary from line to line (KEL_DADOS=uniformes: all alike). The road's figures are printed as ratios to it, so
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
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// Whether the run takes the uniform data of earlier figures (KEL_DADOS=uniformes):
// every title of one value and one due date, every line paid the same day.
// By default the data vary from line to line, as a real return's do.
bool dadosUniformes() { return qgetenv("KEL_DADOS") == "uniformes"; }

// The title of key t: its value in cents, and the days its due date lies
// after the first due date (the same formulas in the titles' SQL below).
long long centavosDoTitulo(long long t) { return dadosUniformes() ? 15000 : 5000 + (t * 7919) % 95000; }

void titulos(kel::db::Connection& c, int count)
{
    remessavolume::insereTitulos(
        c, count, QDate(2026, 12, 1), QDate(2027, 3, 1),
        dadosUniformes()
            ? "INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO,"
              " CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE,"
              " ID_ESPECIE_COBRANCA, CODIGO_ESPECIE, VALOR, DATA_EMISSAO, DATA_VENCIMENTO, SITUACAO_APROVACAO, HOMOLOGACAO,"
              " CODIGO_INDICE) VALUES (:T, 'NF' || :T, LPAD(:T, 11, '0'), 237, 1, 1, 100, 10, 1, 'DM', 150, :E, :V, 'A', 1, 1)"
            // values from 50,00 to 999,99, three clients, due dates over the
            // four months before the uniform one (some paid late, some early)
            : "INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO,"
              " CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE,"
              " ID_ESPECIE_COBRANCA, CODIGO_ESPECIE, VALOR, DATA_EMISSAO, DATA_VENCIMENTO, SITUACAO_APROVACAO, HOMOLOGACAO,"
              " CODIGO_INDICE) VALUES (:T, 'NF' || :T || '-' || MOD(:T, 7), LPAD(:T, 11, '0'), 237, 1, 1, 100 + MOD(:T, 3), 10,"
              " 1, 'DM', (5000 + MOD(:T * 7919, 95000)) / 100, :E, :V - 120 + MOD(:T * 13, 120), 'A', 1, 1)");
}

QString arquivo(const QString& caminho, int count)
{
    const QDate hoje = QDate::currentDate();
    const bool uniformes = dadosUniformes();
    QByteArray conteudo;
    conteudo.reserve(qsizetype(count + 2) * 402);
    QByteArray cabecalho(400, ' ');
    cabecalho.replace(0, 9, "02RETORNO");
    conteudo += cabecalho + "\r\n";
    for (int i = 0; i < count; ++i) {
        QByteArray l(400, ' ');
        auto poe = [&l](int p, const QByteArray& v) { l.replace(p - 1, v.size(), v); };
        const long long titulo = 100000 + i;
        const QByteArray chave = QByteArray::number(titulo);
        // the day the bank moved the title (the last ten days) and the day it
        // credited the amount (one to three days later)
        const QDate movimento = uniformes ? hoje : hoje.addDays(-(i % 10));
        const QDate credito = uniformes ? hoje : movimento.addDays(1 + i % 3);
        poe(1, "102");
        poe(21, "00090123400123456");
        poe(38, "0000000010" + chave.rightJustified(15, '0'));
        poe(71, chave.rightJustified(11, '0'));
        poe(108, "106");
        poe(111, movimento.toString(QStringLiteral("ddMMyy")).toLatin1());
        poe(176, QByteArray(26, '0'));
        poe(254, QByteArray::number(centavosDoTitulo(titulo)).rightJustified(13, '0'));
        poe(296, credito.toString(QStringLiteral("ddMMyy")).toLatin1());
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

// A sequence of the library's (a row of SYS$SEQUENCES): its last value.
long long sequencia(sqlite3* db, const char* nome)
{
    sqlite3_stmt* st = prepara(db, "SELECT LAST_VALUE FROM \"SYS$SEQUENCES\" WHERE NAME = ?");
    sqlite3_bind_text(st, 1, nome, -1, SQLITE_STATIC);
    const long long v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_finalize(st);
    return v;
}

// (The library takes some sequences' values in blocks, writing the row once
// per block: with a number of lines that is a multiple of the block, as the
// bench's 10,000 and 100,000, its rows end as the floor's.)
void avancaSequencia(sqlite3* db, const char* nome, long long valor)
{
    sqlite3_stmt* st = prepara(db, "UPDATE \"SYS$SEQUENCES\" SET LAST_VALUE = ? WHERE NAME = ?");
    sqlite3_bind_int64(st, 1, valor);
    sqlite3_bind_text(st, 2, nome, -1, SQLITE_STATIC);
    confere(db, sqlite3_step(st), nome);
    sqlite3_finalize(st);
}

// One row of a statement run once (the values it finds are kept by the caller).
sqlite3_stmt* linhaUnica(sqlite3* db, const char* sql, long long chave)
{
    sqlite3_stmt* st = prepara(db, sql);
    sqlite3_bind_int64(st, 1, chave);
    if (sqlite3_step(st) != SQLITE_ROW) {
        std::fprintf(stderr, "piso: nada em %s\n", sql);
        std::exit(1);
    }
    return st;
}

void exec(sqlite3* db, const char* sql) { confere(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql); }

// The floor writes every row the road writes, with the same values: the
// return (with the file's bytes) and its log row, one return line per detail
// (every column the road fills), the sequences taken; then, processing, per
// line the receipt, the bank movement, the title's settlement, the
// instruction that records the return and the log item, the lines' outcome
// in one statement, and the log
// row's and the sequences' updates (the bank's number is not written: the
// lines do not ask for it). The per-return values (account, company
// parameters, the occurrence's instruction and description) are read once.
Piso piso(const char* banco, const char* arquivoRetorno, long long conta)
{
    Piso r;
    sqlite3* db = nullptr;
    confere(db, sqlite3_open_v2(banco, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), "open");
    // The same engine settings as the library's connection.
    sqlite3_exec(db, "PRAGMA temp_store = MEMORY; PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    // The schema's triggers (the title's settlement) call the host's
    // functions, which a plain handle has not: the floor writes the
    // settlement itself, with the title's update.
    {
        sqlite3_stmt* gatilhos = prepara(db, "SELECT name FROM sqlite_master WHERE type = 'trigger'");
        std::vector<std::string> nomes;
        while (sqlite3_step(gatilhos) == SQLITE_ROW)
            nomes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(gatilhos, 0)));
        sqlite3_finalize(gatilhos);
        for (const std::string& nome : nomes)
            exec(db, ("DROP TRIGGER \"" + nome + "\"").c_str());
    }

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
    exec(db, "BEGIN IMMEDIATE");
    const long long retorno = sequencia(db, "TORVA_FIN.SQ_RETORNO") + 1;
    const long long log = sequencia(db, "TORVA_FIN.SQ_LOG_RETORNO") + 1;
    long long id = sequencia(db, "TORVA_FIN.SQ_ARQUIVO_RETORNO");
    sqlite3_stmt* hoje = prepara(db, "SELECT julianday('now', 'localtime', 'start of day'), julianday('now', 'localtime')");
    sqlite3_step(hoje);
    const double dia = sqlite3_column_double(hoje, 0), agoraJuliano = sqlite3_column_double(hoje, 1);
    sqlite3_finalize(hoje);
    sqlite3_stmt* dadosConta = linhaUnica(db,
        "SELECT CC.NUMERO_CONTA, CC.DIGITO, AG.CODIGO_AGENCIA, AG.DIGITO, CC.CODIGO_EMPRESA, CC.RETORNO_DATA_BAIXA_TITULO "
        "FROM TORVA_FIN__CONTA_CORRENTE CC "
        "LEFT JOIN TORVA_FIN__AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA WHERE CC.SEQUENCIAL_CONTA_CORRENTE = ?",
        conta);
    sqlite3_stmt* empresa = linhaUnica(db,
        "SELECT HB.CODIGO_ESPECIE_MOVIMENTO, P.CODIGO_HISTORICO, P.CODIGO_TIPO_BAIXA, P.REC_ACRESCIMO1, P.REC_DESCONTO1 "
        "FROM TORVA_FIN__PARAMETROS P LEFT JOIN TORVA_FIN__HISTORICO_BANCARIO HB ON HB.CODIGO_HISTORICO = P.CODIGO_HISTORICO "
        "WHERE P.CODIGO_EMPRESA = ?", sqlite3_column_int64(dadosConta, 4));
    // The bank's occurrence as the system's instruction, and its description (once per code).
    sqlite3_stmt* ocorrencia = prepara(db,
        "SELECT IB.CODIGO_INSTRUCAO_COBRANCA, IC.DESCRICAO FROM TORVA_FIN__INSTRUCAO_BANCO IB "
        "JOIN TORVA_FIN__INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = IB.CODIGO_INSTRUCAO_COBRANCA "
        "WHERE IB.CODIGO_BANCO = 237 AND IB.CODIGO_INSTRUCAO = ? "
        "ORDER BY COALESCE(IC.GERA_REMESSA, 0), IB.CODIGO_INSTRUCAO_COBRANCA");
    struct Ocorrencia {
        long long instrucao = 0;
        std::string descricao;
        bool lida = false;
    } ocorrencias[100];
    sqlite3_stmt* novo = prepara(db,
        "INSERT INTO TORVA_FIN__RETORNO (SEQUENCIAL_RETORNO, CODIGO_BANCO, CODIGO_EMPRESA, DATA, NOME_ARQUIVO, "
        "SEQUENCIAL_CONTA_CORRENTE, EXCLUIDO, ARQUIVO_RETORNO) VALUES (?, 237, ?, ?, ?, ?, 0, ?)");
    sqlite3_bind_int64(novo, 1, retorno);
    sqlite3_bind_value(novo, 2, sqlite3_column_value(dadosConta, 4));
    sqlite3_bind_double(novo, 3, agoraJuliano);
    sqlite3_bind_text(novo, 4, arquivoRetorno, -1, SQLITE_STATIC);
    sqlite3_bind_int64(novo, 5, conta);
    sqlite3_bind_blob(novo, 6, dados, int(tamanho), SQLITE_STATIC);
    confere(db, sqlite3_step(novo), "retorno");
    sqlite3_finalize(novo);
    sqlite3_stmt* titulo = prepara(db,
        "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO, T.VALOR, T.DATA_VENCIMENTO, T.CODIGO_EMPRESA, "
        "T.SEQUENCIAL_CONTA_CORRENTE, CA.CARTEIRA_IMPRESSAO FROM TORVA_FIN__TITULO_RECEBER T "
        "LEFT JOIN TORVA_FIN__ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA "
        "LEFT JOIN TORVA_FIN__CARTEIRA CA ON CA.CODIGO_CARTEIRA = EC.CODIGO_CARTEIRA "
        "WHERE T.SEQUENCIAL_TITULO_RECEBER = ?");
    sqlite3_stmt* linha = prepara(db,
        "INSERT INTO TORVA_FIN__ARQUIVO_RETORNO (ID_ARQUIVO_RETORNO, SEQUENCIAL_RETORNO, CODIGO_EMPRESA, LINHA, "
        "SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_CONTA_ORIGINAL, SEU_NUMERO, NOSSO_NUMERO, "
        "CODIGO_OCORRENCIA, DESCRICAO_OCORRENCIA, DATA_MOVIMENTO, DATA_CREDITO, DATA_OPERACAO, VALOR_PAGO, VALOR_DESPESA, "
        "VALOR_ENCARGOS, VALOR_ACRESCIMO, VALOR_DESCONTO, VALOR_BRUTO, NUMERO_TITULO, NUMERO_CONTA_CORRENTE, "
        "DIGITO_CONTA_CORRENTE, NUMERO_AGENCIA, DIGITO_AGENCIA, CARTEIRA_TITULO, DATA_VENCIMENTO, VENCIDO, VALOR_TITULO, "
        "CODIGO_TIPO_BAIXA, CODIGO_HISTORICO, CONTA_ACRESCIMO1, CONTA_DESCONTO1, CODIGO_ESPECIE_MOVIMENTO, "
        "EXECUTA_MOV_BANCARIO, EXECUTA_RET_INSTRUCAO, ATUALIZA_NOSSO_NUMERO, PROCESSADO, SELECIONA, EXCLUIDO, CONCILIADO) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?11, ?13, 0, 0, 0, 0, ?13, ?14, ?15, ?16, ?17, ?18, "
        "?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, 1, 1, 0, 0, 0, 0, 'S')");
    // the per-return values, bound once
    sqlite3_bind_int64(linha, 2, retorno);
    sqlite3_bind_value(linha, 15, sqlite3_column_value(dadosConta, 0));
    sqlite3_bind_value(linha, 16, sqlite3_column_value(dadosConta, 1));
    sqlite3_bind_value(linha, 17, sqlite3_column_value(dadosConta, 2));
    sqlite3_bind_value(linha, 18, sqlite3_column_value(dadosConta, 3));
    sqlite3_bind_value(linha, 23, sqlite3_column_value(empresa, 2));
    sqlite3_bind_value(linha, 24, sqlite3_column_value(empresa, 1));
    sqlite3_bind_value(linha, 25, sqlite3_column_value(empresa, 3));
    sqlite3_bind_value(linha, 26, sqlite3_column_value(empresa, 4));
    sqlite3_bind_value(linha, 27, sqlite3_column_value(empresa, 0));
    int numeroLinha = 0;
    for (const char* p = dados; p < dados + tamanho;) {
        const char* fim = static_cast<const char*>(std::memchr(p, '\n', size_t(dados + tamanho - p)));
        if (!fim)
            fim = dados + tamanho;
        ++numeroLinha;
        if (fim - p >= 400 && p[0] == '1') {
            sqlite3_bind_int64(titulo, 1, numero(p + 47, 15));
            if (sqlite3_step(titulo) == SQLITE_ROW) {
                const int codigo = int(numero(p + 108, 2));
                Ocorrencia& o = ocorrencias[codigo];
                if (!o.lida) {
                    sqlite3_bind_int(ocorrencia, 1, codigo);
                    if (sqlite3_step(ocorrencia) == SQLITE_ROW) {
                        o.instrucao = sqlite3_column_int64(ocorrencia, 0);
                        o.descricao = reinterpret_cast<const char*>(sqlite3_column_text(ocorrencia, 1));
                    }
                    sqlite3_reset(ocorrencia);
                    o.lida = true;
                }
                const double credito = dataJuliana(p + 295);
                sqlite3_bind_int64(linha, 1, ++id);
                sqlite3_bind_value(linha, 3, sqlite3_column_value(titulo, 4));
                sqlite3_bind_int(linha, 4, numeroLinha);
                sqlite3_bind_int64(linha, 5, sqlite3_column_int64(titulo, 0));
                sqlite3_bind_value(linha, 6, sqlite3_column_value(titulo, 5));
                sqlite3_bind_text(linha, 7, p + 37, 25, SQLITE_TRANSIENT);
                sqlite3_bind_text(linha, 8, p + 70, 11, SQLITE_TRANSIENT);
                sqlite3_bind_int(linha, 9, codigo);
                sqlite3_bind_text(linha, 10, o.descricao.data(), int(o.descricao.size()), SQLITE_STATIC);
                sqlite3_bind_double(linha, 11, dataJuliana(p + 110));
                sqlite3_bind_double(linha, 12, credito);
                const double pago = double(numero(p + 253, 13)) / 100;
                sqlite3_bind_double(linha, 13, pago);
                sqlite3_bind_value(linha, 14, sqlite3_column_value(titulo, 1));
                sqlite3_bind_value(linha, 19, sqlite3_column_value(titulo, 6));
                sqlite3_bind_value(linha, 20, sqlite3_column_value(titulo, 3));
                // overdue: due before the day the line refers to (the movement's)
                sqlite3_bind_int(linha, 21, sqlite3_column_type(titulo, 3) != SQLITE_NULL &&
                                                sqlite3_column_double(titulo, 3) < dataJuliana(p + 110));
                sqlite3_bind_value(linha, 22, sqlite3_column_value(titulo, 2));
                confere(db, sqlite3_step(linha), "linha");
                sqlite3_reset(linha);
                ++r.linhas;
            }
            sqlite3_reset(titulo);
        }
        p = fim + 1;
    }
    sqlite3_stmt* registro = prepara(db,
        "INSERT INTO TORVA_FIN__LOG_RETORNO (ID_LOG_RETORNO, SEQUENCIAL_RETORNO, DATA, ARQUIVO, ESTRUTURA, REGISTROS, "
        "IMPORTADOS, REJEITADOS, PROCESSADO, EXCLUIDO) VALUES (?, ?, ?, ?, 'OK', ?, ?, 0, 0, 0)");
    sqlite3_bind_int64(registro, 1, log);
    sqlite3_bind_int64(registro, 2, retorno);
    sqlite3_bind_double(registro, 3, agoraJuliano);
    sqlite3_bind_text(registro, 4, arquivoRetorno, -1, SQLITE_STATIC);
    sqlite3_bind_int(registro, 5, r.linhas);
    sqlite3_bind_int(registro, 6, r.linhas);
    confere(db, sqlite3_step(registro), "log");
    sqlite3_finalize(registro);
    avancaSequencia(db, "TORVA_FIN.SQ_RETORNO", retorno);
    avancaSequencia(db, "TORVA_FIN.SQ_LOG_RETORNO", log);
    avancaSequencia(db, "TORVA_FIN.SQ_ARQUIVO_RETORNO", id);
    exec(db, "COMMIT");
    std::free(dados);
    trecho.reset();
    r.importar = agora() - t;

    // Processing: the return's lines read in order and, in one transaction,
    // per line a bank movement, a receipt, the title's settlement, the
    // instruction of the return and the log item; then the lines' outcome.
    t = agora();
    trecho = std::make_unique<bench::Trecho>("retorno: processar: piso");
    exec(db, "BEGIN IMMEDIATE");
    long long movimento = sequencia(db, "TORVA_FIN.SQ_MOVIMENTO_BANCARIO");
    long long recebimento = sequencia(db, "TORVA_FIN.SQ_RECEB_TITULO");
    long long instrucao = sequencia(db, "TORVA_FIN.SQ_INSTRUCAO_TITULO");
    long long item = sequencia(db, "TORVA_FIN.SQ_LOG_RETORNO_ITEM");
    sqlite3_stmt* linhas = prepara(db,
        "SELECT SEQUENCIAL_TITULO_RECEBER, VALOR_PAGO, VALOR_BRUTO, DATA_CREDITO, SEQUENCIAL_CONTA_CORRENTE, NUMERO_TITULO, "
        "CODIGO_EMPRESA, NOSSO_NUMERO, CODIGO_HISTORICO, CODIGO_ESPECIE_MOVIMENTO, CODIGO_TIPO_BAIXA, ID_ARQUIVO_RETORNO, "
        "CODIGO_OCORRENCIA, DESCRICAO_OCORRENCIA, DATA_VENCIMENTO, VALOR_ACRESCIMO, VALOR_DESCONTO, VALOR_TITULO, DATA_OPERACAO, "
        "DATA_MOVIMENTO FROM TORVA_FIN__ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = ? AND EXCLUIDO = 0 ORDER BY ID_ARQUIVO_RETORNO");
    // The day a line settles its title in the log: the credit's when the
    // account says so ("C"), else the movement's.
    const char* dataBaixa = reinterpret_cast<const char*>(sqlite3_column_text(dadosConta, 5));
    const int colunaLiquidacao = dataBaixa && std::strcmp(dataBaixa, "C") == 0 ? 3 : 19;
    sqlite3_stmt* mov = prepara(db,
        "INSERT INTO TORVA_FIN__MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, ORIGEM, CODIGO_HISTORICO, VALOR, "
        "SEQUENCIAL_CONTA_CORRENTE, DATA, DOCUMENTO, CODIGO_ESPECIE_MOVIMENTO, CODIGO_EMPRESA) "
        "VALUES (?, 'R', ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* rec = prepara(db,
        "INSERT INTO TORVA_FIN__RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, "
        "SEQUENCIAL_MOVIMENTO_BANCARIO, CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, DESCONTO1, USUARIO) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, 'KELMORAN')");
    // (every line pays its title's whole value: the receipt settles it, on
    // the receipt's day)
    sqlite3_stmt* tit = prepara(db, "UPDATE TORVA_FIN__TITULO_RECEBER SET DATA_BAIXA = ?1 WHERE SEQUENCIAL_TITULO_RECEBER = ?2");
    sqlite3_stmt* ins = prepara(db,
        "INSERT INTO TORVA_FIN__INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, CODIGO_INSTRUCAO_COBRANCA, "
        "SEQUENCIAL_TITULO_RECEBER, DATA, USUARIO, COMPLEMENTO, SEQUENCIAL_RETORNO) VALUES (?, ?, ?, ?, '0', '-', ?)");
    sqlite3_stmt* itemLog = prepara(db,
        "INSERT INTO TORVA_FIN__LOG_RETORNO_ITEM (ID_LOG_RETORNO_ITEM, ID_LOG_RETORNO, SEQUENCIAL_TITULO_RECEBER, "
        "CODIGO_OCORRENCIA, DESCRICAO_OCORRENCIA, DATA_VENCIMENTO, DATA_LIQUIDACAO, ACRESCIMO, DESCONTO, VALOR_TITULO, "
        "VALOR_PAGO, LIQUIDADO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)");
    sqlite3_bind_int64(linhas, 1, retorno);
    sqlite3_bind_int64(ins, 5, retorno);
    sqlite3_bind_int64(itemLog, 2, log);
    while (sqlite3_step(linhas) == SQLITE_ROW) {
        const sqlite3_int64 t0 = sqlite3_column_int64(linhas, 0);
        sqlite3_bind_int64(mov, 1, ++movimento);
        sqlite3_bind_value(mov, 2, sqlite3_column_value(linhas, 8));
        sqlite3_bind_value(mov, 3, sqlite3_column_value(linhas, 1));
        sqlite3_bind_value(mov, 4, sqlite3_column_value(linhas, 4));
        sqlite3_bind_value(mov, 5, sqlite3_column_value(linhas, 3));
        sqlite3_bind_value(mov, 6, sqlite3_column_value(linhas, 5));
        sqlite3_bind_value(mov, 7, sqlite3_column_value(linhas, 9));
        sqlite3_bind_value(mov, 8, sqlite3_column_value(linhas, 6));
        confere(db, sqlite3_step(mov), "movimento");
        sqlite3_reset(mov);
        sqlite3_bind_int64(rec, 1, ++recebimento);
        sqlite3_bind_int64(rec, 2, t0);
        sqlite3_bind_int64(rec, 3, movimento);
        sqlite3_bind_value(rec, 4, sqlite3_column_value(linhas, 10));
        // the receipt is of the day of the operation (the credit's without one)
        sqlite3_bind_value(rec, 5, sqlite3_column_value(linhas, sqlite3_column_type(linhas, 18) != SQLITE_NULL ? 18 : 3));
        sqlite3_bind_value(rec, 6, sqlite3_column_value(linhas, 2));
        sqlite3_bind_value(rec, 7, sqlite3_column_value(linhas, 1));
        confere(db, sqlite3_step(rec), "recebimento");
        sqlite3_reset(rec);
        sqlite3_bind_value(tit, 1, sqlite3_column_value(linhas, sqlite3_column_type(linhas, 18) != SQLITE_NULL ? 18 : 3));
        sqlite3_bind_int64(tit, 2, t0);
        confere(db, sqlite3_step(tit), "titulo");
        sqlite3_reset(tit);
        sqlite3_bind_int64(ins, 1, ++instrucao);
        sqlite3_bind_int64(ins, 2, ocorrencias[sqlite3_column_int(linhas, 12) % 100].instrucao);
        sqlite3_bind_int64(ins, 3, t0);
        sqlite3_bind_double(ins, 4, dia);   // the instruction is of today
        confere(db, sqlite3_step(ins), "instrucao");
        sqlite3_reset(ins);
        sqlite3_bind_int64(itemLog, 1, ++item);
        sqlite3_bind_int64(itemLog, 3, t0);
        sqlite3_bind_value(itemLog, 4, sqlite3_column_value(linhas, 12));
        sqlite3_bind_value(itemLog, 5, sqlite3_column_value(linhas, 13));
        sqlite3_bind_value(itemLog, 6, sqlite3_column_value(linhas, 14));
        sqlite3_bind_value(itemLog, 7, sqlite3_column_value(linhas, colunaLiquidacao));
        sqlite3_bind_value(itemLog, 8, sqlite3_column_value(linhas, 15));
        sqlite3_bind_value(itemLog, 9, sqlite3_column_value(linhas, 16));
        sqlite3_bind_value(itemLog, 10, sqlite3_column_value(linhas, 17));
        sqlite3_bind_value(itemLog, 11, sqlite3_column_value(linhas, 1));
        confere(db, sqlite3_step(itemLog), "item do log");
        sqlite3_reset(itemLog);
        ++r.recebimentos;
    }
    // every line's outcome at once, as the lines all gave their titles
    sqlite3_stmt* situacao = prepara(db, "UPDATE TORVA_FIN__ARQUIVO_RETORNO SET SITUACAO = 'O' "
                                         "WHERE SEQUENCIAL_RETORNO = ? AND SEQUENCIAL_TITULO_RECEBER IS NOT NULL");
    sqlite3_bind_int64(situacao, 1, retorno);
    confere(db, sqlite3_step(situacao), "situação");
    sqlite3_stmt* processado = prepara(db, "UPDATE TORVA_FIN__LOG_RETORNO SET PROCESSADO = 1 WHERE ID_LOG_RETORNO = ?");
    sqlite3_bind_int64(processado, 1, log);
    confere(db, sqlite3_step(processado), "processado");
    sqlite3_finalize(processado);
    avancaSequencia(db, "TORVA_FIN.SQ_MOVIMENTO_BANCARIO", movimento);
    avancaSequencia(db, "TORVA_FIN.SQ_RECEB_TITULO", recebimento);
    avancaSequencia(db, "TORVA_FIN.SQ_INSTRUCAO_TITULO", instrucao);
    avancaSequencia(db, "TORVA_FIN.SQ_LOG_RETORNO_ITEM", item);
    exec(db, "COMMIT");
    trecho.reset();
    r.processar = agora() - t;
    for (sqlite3_stmt* st : {titulo, linha, linhas, mov, rec, tit, ins, itemLog, situacao, dadosConta, empresa, ocorrencia})
        sqlite3_finalize(st);
    sqlite3_close(db);
    return r;
}

// The rows the road wrote against those of the floor, table by table (every
// column but the moments and the file's path of the return and its log):
// the number of rows found in one and not in the other.
void comparaEscritas(const QString& estrada, const QString& piso)
{
    sqlite3* db = nullptr;
    confere(db, sqlite3_open_v2(estrada.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), "open");
    // (the sets compared on disk, so that the check does not raise the process's peak memory)
    exec(db, "PRAGMA temp_store = FILE; PRAGMA cache_size = -4096");
    const QByteArray anexa = "ATTACH '" + piso.toUtf8() + "' AS P";
    exec(db, anexa.constData());
    const struct {
        const char* tabela;
        const char* fora;
    } tabelas[] = {
        {"TORVA_FIN__RETORNO", "DATA NOME_ARQUIVO ARQUIVO_RETORNO"},   {"TORVA_FIN__LOG_RETORNO", "DATA ARQUIVO"},
        {"TORVA_FIN__ARQUIVO_RETORNO", ""},            {"TORVA_FIN__MOVIMENTO_BANCARIO", ""},
        {"TORVA_FIN__RECEBIMENTO_TITULO", ""},         {"TORVA_FIN__TITULO_RECEBER", ""},
        {"TORVA_FIN__INSTRUCAO_TITULO", ""},           {"TORVA_FIN__LOG_RETORNO_ITEM", ""},
        {"SYS$SEQUENCES", ""},
    };
    int diferentes = 0;
    for (const auto& t : tabelas) {
        QStringList colunas;
        sqlite3_stmt* info = prepara(db, (QStringLiteral("PRAGMA table_info(\"%1\")").arg(QLatin1String(t.tabela))).toUtf8().constData());
        const QStringList fora = QString::fromLatin1(t.fora).split(u' ', Qt::SkipEmptyParts);
        while (sqlite3_step(info) == SQLITE_ROW) {
            const QString c = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
            if (!fora.contains(c))
                colunas << u'"' + c + u'"';
        }
        sqlite3_finalize(info);
        const QString lista = colunas.join(u',');
        const QString tabela = QStringLiteral("\"%1\"").arg(QLatin1String(t.tabela));
        long long n[2] = {0, 0};
        for (int lado = 0; lado < 2; ++lado) {
            const QString sql = QStringLiteral("SELECT COUNT(*) FROM (SELECT %1 FROM %2%3 EXCEPT SELECT %1 FROM %4%3)")
                                    .arg(lista, lado == 0 ? QString() : QStringLiteral("P."), tabela,
                                         lado == 0 ? QStringLiteral("P.") : QString());
            sqlite3_stmt* st = prepara(db, sql.toUtf8().constData());
            sqlite3_step(st);
            n[lado] = sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
        }
        if (n[0] || n[1]) {
            ++diferentes;
            std::printf("    %s: %lld rows only the road wrote, %lld only the floor\n", t.tabela, n[0], n[1]);
        }
    }
    // The file's bytes kept with the return, compared a piece at a time.
    {
        sqlite3_stmt* chaves = prepara(db, "SELECT R.rowid, F.rowid FROM TORVA_FIN__RETORNO R "
                                           "JOIN P.TORVA_FIN__RETORNO F ON F.SEQUENCIAL_RETORNO = R.SEQUENCIAL_RETORNO");
        int iguais = 0, blobs = 0;
        while (sqlite3_step(chaves) == SQLITE_ROW) {
            ++blobs;
            sqlite3_blob *a = nullptr, *b = nullptr;
            bool igual = sqlite3_blob_open(db, "main", "TORVA_FIN__RETORNO", "ARQUIVO_RETORNO", sqlite3_column_int64(chaves, 0), 0, &a) == SQLITE_OK
                && sqlite3_blob_open(db, "P", "TORVA_FIN__RETORNO", "ARQUIVO_RETORNO", sqlite3_column_int64(chaves, 1), 0, &b) == SQLITE_OK
                && sqlite3_blob_bytes(a) == sqlite3_blob_bytes(b);
            static char pa[1 << 16], pb[1 << 16];
            for (int o = 0, n = igual ? sqlite3_blob_bytes(a) : 0; igual && o < n; o += int(sizeof pa)) {
                const int k = std::min(int(sizeof pa), n - o);
                igual = sqlite3_blob_read(a, pa, k, o) == SQLITE_OK && sqlite3_blob_read(b, pb, k, o) == SQLITE_OK
                    && std::memcmp(pa, pb, size_t(k)) == 0;
            }
            sqlite3_blob_close(a);
            sqlite3_blob_close(b);
            iguais += igual;
        }
        sqlite3_finalize(chaves);
        if (iguais != blobs || blobs == 0) {
            ++diferentes;
            std::printf("    TORVA_FIN__RETORNO: the file kept with the return differs\n");
        }
    }
    if (!diferentes)
        std::printf("    the road and the floor wrote the same rows in every table they write\n");
    sqlite3_close(db);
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
    const Piso p = piso(bancoPiso.toUtf8().constData(), caminho.toUtf8().constData(), 10);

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
    if (!qEnvironmentVariableIsSet("KEL_SO_IMPORTAR"))
        comparaEscritas(dir.filePath(QStringLiteral("kelmoran_demo.db")), bancoPiso);
    QFile::remove(bancoPiso);
}

} // namespace

KELMORAN_BENCH(workbench_retorno)
{
    estrada(qEnvironmentVariableIsSet("KEL_LINHAS") ? qEnvironmentVariableIntValue("KEL_LINHAS") : 100000);
}
