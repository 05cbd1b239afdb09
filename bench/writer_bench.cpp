// Remittance writer throughput: a remittance of 20,000 instructions written by
// the Bradesco writer. Times opening qryRemessaCNAB400 and writing the file
// separately.
#include "BenchRegistry.h"
#include "hostdb/HostDb.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaBradesco.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kInstrucoes = 20000;

// The columns the Bradesco writer reads, as texts and numbers like the
// generic dataset delivers them.
void criaTabela(kel::db::Connection& c)
{
    c.ExecSQL(QStringLiteral(
        "CREATE TABLE BENCH_REMESSA (ORDEM NUMBER(9), CARTEIRA_IMPRESSAO VARCHAR2(10), PREFIXO_AGENCIA NUMBER(5), "
        "CONTA_CORRENTE VARCHAR2(20), DIGITO_CONTA_CORRENTE VARCHAR2(2), CODIGO_EMPRESA_BANCO VARCHAR2(20), "
        "NOME_EMPRESA VARCHAR2(100), DATA_REMESSA VARCHAR2(10), NUMERO_REMESSA NUMBER(9), SEU_NUMERO VARCHAR2(40), "
        "PORCENTAGEM_MULTA_CHAR VARCHAR2(10), NOSSO_NUMERO VARCHAR2(30), IMPRIME_BOLETO NUMBER(1), "
        "CODIGO_INSTRUCAO_COBRANCA VARCHAR2(5), NUMERO_TITULO VARCHAR2(30), DATA_VENCIMENTO VARCHAR2(10), "
        "VALOR VARCHAR2(20), ESPECIE_BOLETO VARCHAR2(5), ACEITE_COBRANCA VARCHAR2(1), DATA_EMISSAO VARCHAR2(10), "
        "INSTRUCAO_1 VARCHAR2(5), INSTRUCAO_2 VARCHAR2(5), VALOR_MORA_DIARIA VARCHAR2(20), DATA_DESCONTO VARCHAR2(10), "
        "POSSUE_APENAS_INST_ABATIMENTO NUMBER, TIPO_COBRANCA NUMBER(1), VALOR_DESCONTO VARCHAR2(20), "
        "VALOR_ABATIMENTO VARCHAR2(20), TIPO_INSCRICAO_CLIENTE VARCHAR2(2), CPF_CNPJ_CLIENTE VARCHAR2(20), "
        "RAZAO_SOCIAL_CLIENTE VARCHAR2(100), ENDERECO_CLIENTE_FORMATADO VARCHAR2(100), CIDADE_CLIENTE VARCHAR2(60), "
        "UF_CLIENTE VARCHAR2(2), CEP_CLIENTE VARCHAR2(10), IMPRIME_SACADOR_AVALISTA NUMBER(1), "
        "SACADOR_AVALISTA VARCHAR2(100), LAYOUT_REMESSA NUMBER(1), CHAVE_ACESSO_NFE VARCHAR2(60), "
        "SEQUENCIAL_LINHA VARCHAR2(6), TOTAL_LINHAS VARCHAR2(6))"));
    c.StartTransaction();
    const QString total = QString::number(kInstrucoes + 2).rightJustified(6, u'0');
    for (int i = 0; i < kInstrucoes; ++i) {
        const QString n = QString::number(i + 1);
        c.ExecSQL(QStringLiteral(
                      "INSERT INTO BENCH_REMESSA VALUES (:1, '09', 1234, '12345', '6', '4567890', "
                      "'Kelmoran Fomento Mercantil Ltda', '150325', 42, :2, '0200', :3, 1, '01', :4, '300425', "
                      "'0000000150000', 'DM', 'S', '010325', '00', '00', '0000000000050', '000000', 0, :5, "
                      "'0000000001000', '0000000000250', '02', '12345678000199', 'Comércio São João Ltda', "
                      "'Rua das Flores 100', 'São Paulo', 'SP', '01310100', 0, 'Fundo', :6, :7, :8, :9)"),
                  {i, QStringLiteral("0000000012") + n.rightJustified(15, u'0'), QStringLiteral("09") + n.rightJustified(9, u'0'),
                   QStringLiteral("NF") + n + QStringLiteral("-1"), i % 3 == 0 ? 2 : 1, i % 2 ? 2 : 1,
                   i % 2 ? QStringLiteral("3525031234567800019955001000000123100000") + n.rightJustified(4, u'0') : QString(),
                   QString::number(i + 2).rightJustified(6, u'0'), total});
    }
    c.Commit();
}

} // namespace

KELMORAN_BENCH(writer)
{
    auto conn = hostdb::openEmptyInMemory();
    criaTabela(*conn);
    QTemporaryDir dir;
    TF_ArquivoRemessaDetalhe form(conn.get());
    form.nome_arquivo = dir.filePath(QStringLiteral("CB150301.REM"));
    form.rgLayout->setItemIndex(cnab444);
    form.qryRemessaCNAB400.setSQL(QStringLiteral("SELECT * FROM BENCH_REMESSA ORDER BY ORDEM"));

    QElapsedTimer t;
    t.start();
    form.qryRemessaCNAB400.Open();
    bench::report("writer: open qryRemessaCNAB400 (fixture table)", form.qryRemessaCNAB400.RecordCount(),
                  t.nsecsElapsed() / 1e9);

    TF_ArquivoRemessaDetalhe* janela = &form;
    t.restart();
    U_GeraRemessaCobrancaBradesco::GeraRemessaCobranca(janela);
    bench::report("writer: write the Bradesco file (instructions)", kInstrucoes, t.nsecsElapsed() / 1e9);
    std::printf("    file size %lld bytes\n", static_cast<long long>(QFileInfo(form.nome_arquivo).size()));
}
