// The writer datasets of the remittance detail window on the demo database,
// with a remittance of the Bradesco account (10) that the tests add.
#include "hostdb/HostDb.h"
#include "workbench/remessa/RemessaVolume.h"
#include "platform/db/Query.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include "platform/module/Exports.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kel::db::Connection;
using kel::db::Query;

namespace {

QVariant D(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss));
}
const QVariant N;

constexpr int kRemessa = 900;        // the remittance under test
constexpr int kOutraRemessa = 901;   // another remittance of the same account
constexpr int kRemessaVazia = 902;   // a remittance without instructions
constexpr int kTituloA = 9001;       // client 101 (billing address), company-printed portfolio, invoice
constexpr int kTituloB = 9002;       // client 100 (main address), bank-printed portfolio

class RemessaDatasets : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = hostdb::openDemoInMemory();
        Connection& c = *db;
        // Approval of instructions is on; fine as a percentage, interest as a percentage per day.
        c.ExecSQL("UPDATE TORVA.CONFIG_TORVA SET APROVACAO_PAGAMENTO = 1, CALCULO_MULTA = 'METODO_A', CALCULO_MORA = 'METODO_C'");
        // A portfolio where the company prints the boleto (discounted collection), and its species.
        remessavolume::criaCarteiraEmpresa(c);
        // An instruction the bank must not receive.
        c.ExecSQL("INSERT INTO TORVA_FIN.INSTRUCAO_COBRANCA (CODIGO_INSTRUCAO_COBRANCA, DESCRICAO, GERA_REMESSA)"
                  " VALUES (95, 'Sustar protesto', 1)");
        c.ExecSQL("INSERT INTO TORVA_FIN.INSTRUCAO_BANCO (CODIGO_BANCO, CODIGO_INSTRUCAO, CODIGO_INSTRUCAO_COBRANCA, NAO_ENVIAR)"
                  " VALUES (237, 18, 95, 1)");
        titulo(kTituloA, "NF77/3", "123", 101, 900, 1.5, 2.5, 0.033, 10, D(2025, 2, 20), D(2025, 2, 1), D(2025, 3, 1),
               "linha 1\r\nlinha 2");
        titulo(kTituloB, "NF12-2", N, 100, 1, 100, 0, 1, 0, N, D(2025, 2, 2), D(2025, 3, 10), N);
        // The invoice carries its access key itself; it has no electronic
        // document row beside it.
        c.ExecSQL("INSERT INTO TORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, DATA_EMISSAO,"
                  " VALOR_TOTAL, CHAVE_ACESSO_NFE, SITUACAO, ID_NOTA_FISCAL) VALUES (900, 1, ' 4521 ', '1', :1, 1.5, :2, 'A', NULL)",
                  {D(2025, 2, 1), QString(kChave)});
        c.ExecSQL("INSERT INTO TORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA)"
                  " VALUES (9001, 900)");
        remessa(kRemessa, D(2025, 2, 5, 14, 7, 9));
        remessa(kOutraRemessa, D(2025, 2, 4));
        remessa(kRemessaVazia, D(2025, 2, 6));
        // Three rows: title A's registration and abatement, title B's change of due date.
        instrucao(9101, kRemessa, 1, kTituloA, N, "A");
        instrucao(9102, kRemessa, 4, kTituloA, "0,50", "A");
        instrucao(9103, kRemessa, 6, kTituloB, "15/03/2025", "A");
        // Left out: not to be sent to the bank, not approved, not generating a
        // remittance, in another remittance.
        instrucao(9104, kRemessa, 95, kTituloB, N, "A");
        instrucao(9105, kRemessa, 1, kTituloB, N, "P");
        instrucao(9106, kRemessa, 20, kTituloB, N, "A");
        instrucao(9107, kOutraRemessa, 2, kTituloA, N, "A");
    }

    void titulo(int key, const char* numero, const QVariant& numeroBanco, int cliente, int especie, double valor, double multa,
                double mora, double desconto, const QVariant& dataDesconto, const QVariant& emissao, const QVariant& vencimento,
                const QVariant& observacao)
    {
        db->ExecSQL("INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO,"
                    " CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE,"
                    " ID_ESPECIE_COBRANCA, CODIGO_ESPECIE, VALOR, MULTA, MORA_DIARIA, DESCONTO, DATA_DESCONTO, ABATIMENTO,"
                    " DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, SITUACAO_APROVACAO, HOMOLOGACAO, OBSERVACAO)"
                    " VALUES (:1, :2, :3, 237, 1, 1, :4, 10, :5, 'DM', :6, :7, :8, :9, :10, 0, :11, :12, :12, 'A', 1, :13)",
                    {key, QString::fromLatin1(numero), numeroBanco, cliente, especie, valor, multa, mora, desconto,
                     dataDesconto, emissao, vencimento, observacao});
    }

    void remessa(int key, const QVariant& data)
    {
        db->ExecSQL("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA, NUMERO_REMESSA,"
                    " SEQUENCIAL_CONTA_CORRENTE, SITUACAO) VALUES (:1, 1, 237, :2, 7, 10, 'G')", {key, data});
    }

    void instrucao(int key, int remessa, int codigo, int titulo, const QVariant& complemento, const char* aprovacao)
    {
        db->ExecSQL("INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_REMESSA,"
                    " CODIGO_INSTRUCAO_COBRANCA, SEQUENCIAL_TITULO_RECEBER, DATA, USUARIO, COMPLEMENTO, SITUACAO_APROVACAO)"
                    " VALUES (:1, :2, :3, :4, :5, 'KELMORAN', :6, :7)",
                    {key, remessa, codigo, titulo, D(2025, 2, 3), complemento, QString::fromLatin1(aprovacao)});
    }

    // Opens the generic dataset of the window as the generation does.
    Query& abreCnab400(int remessa, int banco = 237)
    {
        Query& q = form().qryRemessaCNAB400;
        q.Close();
        q.ParamByName("CODIGO_BANCO").setAsFloat(banco);
        q.ParamByName("SEQUENCIAL_REMESSA").setAsFloat(remessa);
        q.Open();
        return q;
    }

    TF_ArquivoRemessaDetalhe& form()
    {
        if (!m_form)
            m_form = std::make_unique<TF_ArquivoRemessaDetalhe>(db.get());
        return *m_form;
    }

    static QString s(Query& q, const char* name) { return q.FieldByName(QLatin1String(name)).AsString(); }
    // Each column of the current row holds its text.
    static void esperaColunas(Query& q, std::initializer_list<std::pair<const char*, QString>> colunas)
    {
        for (const auto& [coluna, texto] : colunas)
            EXPECT_EQ(s(q, coluna), texto) << coluna;
    }

    static constexpr const char* kChave = "35250212345678000195550010000045211000045210";
    std::unique_ptr<Connection> db;
    std::unique_ptr<TF_ArquivoRemessaDetalhe> m_form;
};

TEST_F(RemessaDatasets, GenericDatasetKeepsOnlyTheInstructionsToSend)
{
    Query& q = abreCnab400(kRemessa);
    ASSERT_EQ(q.RecordCount(), 3);
    QStringList instrucoes, linhas;
    for (q.First(); !q.Eof(); q.Next()) {
        instrucoes << s(q, "CODIGO_INSTRUCAO_COBRANCA");
        linhas << s(q, "SEQUENCIAL_LINHA");
        EXPECT_EQ(s(q, "TOTAL_LINHAS"), "000005");
        EXPECT_EQ(q.FieldByName("QTD_TITULOS").AsInteger(), 2);
        EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_TOTAL_TITULOS").AsFloat(), 103.0);   // title A counts twice
        esperaColunas(q, {
            {"QTDE_COBRANCA_DESCONTADA", "000006"},
            {"VALOR_COBRANCA_DESCONTADA", "00000000000000300"},
            {"QTDE_COBRANCA_SIMPLES", "000003"},
            {"VALOR_COBRANCA_SIMPLES", "00000000000010000"},
            {"QTDE_COBRANCA_CAUCIONADA", "000000"},
            {"VALOR_COBRANCA_VINCULADA", "00000000000000000"},
        });
    }
    EXPECT_EQ(instrucoes, QStringList({"01", "04", "06"}));
    EXPECT_EQ(linhas, QStringList({"000002", "000003", "000004"}));
}

// An instruction the bank already received (same title and instruction in a
// sent remittance) is left out, also from the numbering and the totals; one in
// a remittance not yet sent is not. A title whose only instruction in the
// remittance is an abatement is marked as such.
TEST_F(RemessaDatasets, SentInstructionsAndAbatementOnlyTitles)
{
    db->ExecSQL("UPDATE TORVA_FIN.REMESSA SET DATA_ENVIO = SYSDATE WHERE SEQUENCIAL_REMESSA = 901");
    instrucao(9108, kOutraRemessa, 6, kTituloB, "15/03/2025", "A");   // title B's 06, sent before
    Query& q = abreCnab400(kRemessa);
    ASSERT_EQ(q.RecordCount(), 2);
    q.First();
    EXPECT_EQ(s(q, "TOTAL_LINHAS"), "000004");
    EXPECT_EQ(q.FieldByName("QTD_TITULOS").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("POSSUE_APENAS_INST_ABATIMENTO").AsInteger(), 0);
    q.Last();
    EXPECT_EQ(s(q, "SEQUENCIAL_LINHA"), "000003");
    EXPECT_EQ(s(q, "CODIGO_INSTRUCAO_COBRANCA"), "04");

    // title A's registration in the sent remittance too: only its abatement stays
    instrucao(9109, kOutraRemessa, 1, kTituloA, N, "A");
    abreCnab400(kRemessa);
    ASSERT_EQ(q.RecordCount(), 1);
    q.First();
    EXPECT_EQ(s(q, "CODIGO_INSTRUCAO_COBRANCA"), "04");
    EXPECT_EQ(q.FieldByName("POSSUE_APENAS_INST_ABATIMENTO").AsInteger(), 0);   // the registration is still in it
    db->ExecSQL("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = 901 WHERE SEQUENCIAL_INSTRUCAO_RECEBER = 9101");
    abreCnab400(kRemessa);
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("POSSUE_APENAS_INST_ABATIMENTO").AsInteger(), 1);
    EXPECT_EQ(s(q, "VALOR_ABATIMENTO"), "0000000000050");
}

// Opened with some columns only, the dataset has those, with the same rows and
// values: with and without the line numbers and the totals (the instruction
// sent in another remittance stays out either way).
TEST_F(RemessaDatasets, GenericDatasetWithSomeColumnsOnly)
{
    db->ExecSQL("UPDATE TORVA_FIN.REMESSA SET DATA_ENVIO = SYSDATE WHERE SEQUENCIAL_REMESSA = 901");
    instrucao(9108, kOutraRemessa, 6, kTituloB, "15/03/2025", "A");   // title B's 06, sent before
    Query& q = abreCnab400(kRemessa);
    const QStringList todas = ColunasRemessaCNAB400();
    ASSERT_EQ(q.FieldCount(), todas.size());
    auto valores = [&](const QStringList& colunas) {
        QList<QStringList> r;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList l;
            for (const QString& c : colunas)
                l << q.FieldByName(c).AsString();
            r << l;
        }
        return r;
    };
    const QList<QStringList> conjuntos = {
        {"SEQUENCIAL_LINHA", "TOTAL_LINHAS", "VALOR_ABATIMENTO", "NOSSO_NUMERO", "CEP_CLIENTE",
         "POSSUE_APENAS_INST_ABATIMENTO", "VALOR_MULTA_diaria"},
        {"SEQUENCIAL_LINHA", "CODIGO_INSTRUCAO_COBRANCA", "POSSUE_APENAS_INST_ABATIMENTO"},
        {"TOTAL_LINHAS", "QTD_TITULOS", "VALOR_TOTAL_TITULOS", "CODIGO_INSTRUCAO_COBRANCA"},
        {"CODIGO_INSTRUCAO_COBRANCA", "NOSSO_NUMERO", "POSSUE_APENAS_INST_ABATIMENTO"},
    };
    for (const QStringList& colunas : conjuntos) {
        SCOPED_TRACE(colunas.join(u' ').toStdString());
        AbreRemessaCNAB400(form(), 237, kRemessa);   // every column
        ASSERT_EQ(q.FieldCount(), todas.size());
        const QList<QStringList> esperado = valores(colunas);
        ASSERT_EQ(esperado.size(), 2);
        AbreRemessaCNAB400(form(), 237, kRemessa, colunas + QStringList{"NAO_EXISTE"});
        ASSERT_EQ(q.FieldCount(), colunas.size());
        EXPECT_EQ(valores(colunas), esperado);
    }
}

TEST_F(RemessaDatasets, GenericDatasetGivesTheShapesTheBradescoWritersRead)
{
    Query& q = abreCnab400(kRemessa);
    ASSERT_EQ(q.RecordCount(), 3);
    q.First();   // title A, registration
    esperaColunas(q, {
        {"VALOR", "0000000000150"},
        {"SEU_NUMERO", "0000000010000000000009001"},
        // Portfolio 09, number 123: modulus 11 with weights 2..7 gives 9.
        {"NOSSO_NUMERO", "000000001239"},
        {"PORCENTAGEM_MULTA_CHAR", "0250"},
    });
    EXPECT_DOUBLE_EQ(q.FieldByName("PORCENTAGEM_MULTA").AsFloat(), 2.5);
    esperaColunas(q, {
        {"DATA_EMISSAO", "010225"},
        {"DATA_VENCIMENTO", "010325"},
        {"DATA_MULTA", "020325"},
        {"DATA_DESCONTO", "200225"},
        {"DATA_REMESSA", "050225"},
        {"DATA_HORA_REMESSA_240", "05022025140709"},
        {"VALOR_DESCONTO", "0000000000015"},
        {"VALOR_ABATIMENTO", "0000000000000"},
        {"VALOR_MORA_DIARIA", "0000000000000"},
        {"PORCENTAGEM_MORA_MES", "0000000000099"},   // 0.033 % a day, 0.99 % a month
    });
    EXPECT_EQ(q.FieldByName("POSSUE_APENAS_INST_ABATIMENTO").AsInteger(), 0);
    EXPECT_EQ(q.FieldByName("TIPO_COBRANCA").AsInteger(), 2);
    EXPECT_EQ(q.FieldByName("IMPRIME_BOLETO").AsInteger(), 1);
    esperaColunas(q, {
        {"ESPECIE_BOLETO", "DM"},
        {"CARTEIRA_IMPRESSAO", "09"},
        {"PREFIXO_AGENCIA", "1234"},
        {"CONTA_CORRENTE", "12345"},
        {"DIGITO_CONTA_CORRENTE", "6"},
        {"CODIGO_EMPRESA_BANCO", "4567890"},
        {"NUMERO_REMESSA", "7"},
        {"CHAVE_ACESSO_NFE", kChave},
        {"NOTA_FISCAL", "4521"},
        {"OBSERVACAO", "linha 1  linha 2"},
        // Billing address of client 101.
        {"TIPO_INSCRICAO_CLIENTE", "01"},
        {"CPF_CNPJ_CLIENTE", "12345678909"},
        {"ENDERECO_CLIENTE", "Avenida Paulista 1000"},
        {"ENDERECO_CLIENTE_FORMATADO", "Avenida Paulista 1000"},
        {"BAIRRO_CLIENTE", "Bela Vista"},
        {"CIDADE_CLIENTE", "São Paulo"},
        {"UF_CLIENTE", "SP"},
        {"CEP_CLIENTE", "01310100"},
        {"FONE_CLIENTE", "11 988887777"},
        // The account prints no drawer-guarantor: the company stands in.
        {"SACADOR_AVALISTA_PREENCHIDO", "KELMORAN DEMONSTRAÇÃO COBRANÇA LTDA"},
        {"CPF_CNPJ_AVALISTA", "12345678000195"},
        {"INSCRICAO_EMPRESA", "12345678000195"},
    });

    q.Next();   // title A, abatement of 0,50
    EXPECT_EQ(s(q, "SEU_NUMERO"), "0000000010000000000009001");
    EXPECT_EQ(s(q, "VALOR_ABATIMENTO"), "0000000000050");

    q.Next();   // title B, change of due date to 15/03/2025; bank-printed portfolio without bank number
    esperaColunas(q, {
        {"DATA_VENCIMENTO", "150325"},
        {"DATA_VENCIMENTO_240", "15032025"},
        {"DATA_MULTA", "160325"},
        {"DATA_DESCONTO", "000000"},
        {"DATA_DESCONTO_240", "00000000"},
        {"NOSSO_NUMERO", "0"},
        {"VALOR", "0000000010000"},
        {"PORCENTAGEM_MULTA_CHAR", "0000"},
        {"CHAVE_ACESSO_NFE", ""},
        {"NOTA_FISCAL", "NF12"},
        {"OBSERVACAO", " "},
        // Main address of client 100: city and state through its CEP.
        {"TIPO_INSCRICAO_CLIENTE", "02"},
        {"ENDERECO_CLIENTE", "Rua São João 250"},
        {"CIDADE_CLIENTE", "São Paulo"},
        {"UF_CLIENTE", "SP"},
        {"CEP_CLIENTE", "01035000"},
    });
}

// The columns the drawer-guarantor and Athena writers read: the account's
// drawer-guarantor when it prints one, the company otherwise; the Bradesco
// title number for titles of bank 237; the street cut to leave room for the number.
TEST_F(RemessaDatasets, DrawerGuarantorAndBradescoNumberColumns)
{
    db->ExecSQL("UPDATE TORVA_FIN.CLIENTE SET ENDERECO_COBRANCA = 'Avenida Brigadeiro Faria Lima Norte' WHERE CODIGO_CLIENTE = 101");
    {
        Query& q = abreCnab400(kRemessa);
        ASSERT_EQ(q.RecordCount(), 3);
        q.First();   // title A: bank 237, portfolio 09, number 123
        esperaColunas(q, {
            {"NOSSO_NUMERO_BRADESCO", "000000001239"},
            {"IMPRIME_SACADOR_AVALISTA", "0"},
            {"INSCRICAO_EMPRESA_SACADOR", "12345678000195"},
            {"TIPO_INSCRICAO_SACADOR", "02"},
            // 24 less the 4 digits of the number: 20 characters of the street
            {"ENDERECO_CLIENTE_FORMATADO", "Avenida Brigadeiro F 1000"},
            {"ENDERECO_CLIENTE", "Avenida Brigadeiro Faria Lima Norte 1000"},
        });
        q.Last();    // title B has no bank number
        EXPECT_EQ(s(q, "NOSSO_NUMERO_BRADESCO"), "");
    }
    db->ExecSQL("UPDATE TORVA_FIN.CONTA_CORRENTE SET IMPRIME_SACADOR_AVALISTA = 1, SACADOR_AVALISTA = 'Fundo Garantidor S.A.',"
                " TIPO_PESSOA_AVALISTA = 'J', CPF_CNPJ_AVALISTA = '11.222.333/0001-81' WHERE SEQUENCIAL_CONTA_CORRENTE = 10");
    Query& q = abreCnab400(kRemessa);
    ASSERT_EQ(q.RecordCount(), 3);
    q.First();
    esperaColunas(q, {
        {"IMPRIME_SACADOR_AVALISTA", "1"},
        {"SACADOR_AVALISTA", "Fundo Garantidor S.A."},
        {"SACADOR_AVALISTA_PREENCHIDO", "Fundo Garantidor S.A."},
        {"CPF_CNPJ_AVALISTA", "11222333000181"},
        {"INSCRICAO_EMPRESA_SACADOR", "11222333000181"},
        {"TIPO_INSCRICAO_SACADOR", "04"},
        {"TIPO_INSCRICAO_SACADOR2", "04"},
        {"LAYOUT_REMESSA", "1"},
    });
}

TEST_F(RemessaDatasets, AccountWithoutComSettingStillGetsDigitStrings)
{
    struct Caso {
        QVariant utiliza;
        QString valor;
    };
    const Caso casos[] = {{N, "0000000000150"}, {0, "0000000000150"}, {1, "1,5"}};
    for (const Caso& caso : casos) {
        db->ExecSQL("UPDATE TORVA_FIN.CONTA_CORRENTE SET UTILIZA_COBREBEMX = :1 WHERE SEQUENCIAL_CONTA_CORRENTE = 10", {caso.utiliza});
        Query& q = abreCnab400(kRemessa);
        ASSERT_EQ(q.RecordCount(), 3);
        q.First();
        EXPECT_EQ(s(q, "VALOR"), caso.valor) << caso.utiliza.toString().toStdString();
        EXPECT_EQ(q.FieldByName("UTILIZA_COBREBEMX").AsInteger(), caso.utiliza.toInt());
    }
}

// The amount columns are texts in every branch (the database refuses a CASE
// mixing numbers and texts): digit strings for file accounts, the plain number
// for COM accounts, as a text that reads back as that number.
TEST_F(RemessaDatasets, ComAmountsAreNumberTextsThatReadBack)
{
    struct Caso {
        QVariant utiliza;
        const char* valor;
        const char* moraDiaria;
        const char* pctMora;
        const char* desconto;
        const char* abatimento;   // second row: abatement of 0,50
    };
    const Caso casos[] = {
        {N, "0000000000150", "0000000000000", "0000000000003", "0000000000015", "0000000000050"},
        {1, "1,5", "0", "0,033", "0,15", "0,5"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.utiliza.toString().toStdString());
        db->ExecSQL("UPDATE TORVA_FIN.CONTA_CORRENTE SET UTILIZA_COBREBEMX = :1 WHERE SEQUENCIAL_CONTA_CORRENTE = 10", {caso.utiliza});
        Query& q = abreCnab400(kRemessa);
        ASSERT_EQ(q.RecordCount(), 3);
        q.First();
        const std::pair<const char*, const char*> colunas[] = {
            {"VALOR", caso.valor}, {"VALOR_MORA_DIARIA", caso.moraDiaria}, {"PORCENTAGEM_MORA_DIARIA", caso.pctMora},
            {"VALOR_DESCONTO", caso.desconto}};
        for (const auto& [coluna, esperado] : colunas) {
            EXPECT_EQ(q.FieldByName(QLatin1String(coluna)).DataType(), kel::db::FieldType::String) << coluna;
            EXPECT_EQ(s(q, coluna), QLatin1String(esperado)) << coluna;
            EXPECT_DOUBLE_EQ(q.FieldByName(QLatin1String(coluna)).AsFloat(), QString::fromLatin1(esperado).replace(u',', u'.').toDouble())
                << coluna;
        }
        q.Next();
        EXPECT_EQ(s(q, "VALOR_ABATIMENTO"), QLatin1String(caso.abatimento));

        Query& real = form().Q_ArquivoReal;
        real.Close();
        real.ParamByName("SEQUENCIAL_REMESSA").setAsFloat(kRemessa);
        real.Open();
        real.First();
        EXPECT_EQ(s(real, "VALOR"), QLatin1String(caso.valor));
        EXPECT_EQ(s(real, "PORCENTAGEM_MORA_DIARIA"), QLatin1String(caso.pctMora));
        EXPECT_EQ(s(real, "VALOR_DESCONTO"), QLatin1String(caso.desconto));
    }
}

// Bank 756 gets the daily percentage as a number rounded to two places (text
// that reads as that number); the Caixa (104) nosso número takes the account's
// COM setting with a null counting as 0.
TEST_F(RemessaDatasets, OtherBanksColumnsOfTheGenericDataset)
{
    for (int banco : {756, 104}) {
        db->ExecSQL("INSERT INTO TORVA_FIN.BANCO (CODIGO_BANCO, NOME) VALUES (:1, 'Banco')", {banco});
        db->ExecSQL("INSERT INTO TORVA_FIN.INSTRUCAO_BANCO (CODIGO_BANCO, CODIGO_INSTRUCAO, CODIGO_INSTRUCAO_COBRANCA, NAO_ENVIAR)"
                    " SELECT :1, CODIGO_INSTRUCAO, CODIGO_INSTRUCAO_COBRANCA, NAO_ENVIAR FROM TORVA_FIN.INSTRUCAO_BANCO"
                    " WHERE CODIGO_BANCO = 237",
                    {banco});
    }
    Query& q = abreCnab400(kRemessa, 756);
    ASSERT_EQ(q.RecordCount(), 3);
    q.First();   // 0,033 % a day
    EXPECT_EQ(s(q, "PORCENTAGEM_MORA_DIARIA"), "0,03");
    EXPECT_DOUBLE_EQ(q.FieldByName("PORCENTAGEM_MORA_DIARIA").AsFloat(), 0.03);
    q.Last();    // 1 % a day
    EXPECT_EQ(s(q, "PORCENTAGEM_MORA_DIARIA"), "1");

    db->registerFunction("TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_BANCO_CEF", 3, [](Connection&, const QVariantList& a) {
        return QVariant(QStringLiteral("##") + (a[2].isNull() ? QStringLiteral("nulo") : a[2].toString()));
    });
    struct Caso {
        QVariant utiliza;
        const char* recebido;
    };
    const Caso casos[] = {{N, "0"}, {0, "0"}, {1, "1"}};
    for (const Caso& caso : casos) {
        db->ExecSQL("UPDATE TORVA_FIN.CONTA_CORRENTE SET UTILIZA_COBREBEMX = :1 WHERE SEQUENCIAL_CONTA_CORRENTE = 10", {caso.utiliza});
        Query& cef = abreCnab400(kRemessa, 104);
        cef.First();   // title A: the company prints the boleto
        EXPECT_EQ(s(cef, "NOSSO_NUMERO"), QLatin1String(caso.recebido)) << caso.utiliza.toString().toStdString();
    }
}

TEST_F(RemessaDatasets, EmptyRemittanceOrUnknownBankGivesNoRows)
{
    EXPECT_EQ(abreCnab400(kRemessaVazia).RecordCount(), 0);
    EXPECT_EQ(abreCnab400(kRemessa, 999).RecordCount(), 0);
}

TEST_F(RemessaDatasets, RealDatasetNumbersTwoLinesPerTitle)
{
    Query& q = form().Q_ArquivoReal;
    q.ParamByName("SEQUENCIAL_REMESSA").setAsFloat(kRemessa);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 3);
    q.First();
    esperaColunas(q, {
        {"SEQUENCIAL_TITULO_RECEBER", "S9001"},
        {"CODIGO_INSTRUCAO_COBRANCA", "01"},
        {"SEQUENCIAL_LINHA", "000002"},
        {"SEQUENCIAL_LINHA2", "000003"},
        {"TOTAL_LINHAS", "000008"},
        {"QUANTIDADE_TITULOS", "000003"},
        {"VALOR_TOTAL", "0000000010300"},
        {"CNPJ", "12345678909000"},
        {"NOSSO_NUMERO", "    123"},
        {"AGENCIA", "1234"},
        {"QUEBRA", "\r\n8"},
        {"MENSAGEM1", " "},   // 0,033 % of 1,50 is less than a cent
        {"MENSAGEM2", "PROTESTO NO 03. DIA APOS VENCIMENTO"},
        {"ENDERECO", "Avenida Paulista 1000"},
    });
    q.Last();
    esperaColunas(q, {
        {"SEQUENCIAL_LINHA", "000006"},
        {"SEQUENCIAL_LINHA2", "000007"},
        {"MENSAGEM1", "JUROS POR UM DIA: *  R$ 1,00"},
        {"DATA_VENCIMENTO_CBX", "15/03/2025"},
        {"DATA_VENCIMENTO", "100325"},
        {"CNPJ", "55566677000183"},
    });
}

TEST_F(RemessaDatasets, ItauDatasetHasBlankLedNumberColumns)
{
    Query& q = form().Q_ArquivoItau;
    q.ParamByName("SEQUENCIAL_REMESSA").setAsFloat(kRemessa);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 3);
    q.First();
    esperaColunas(q, {
        {"CODIGO_INSTRUCAO_COBRANCA", " 01"},
        {"SEQUENCIAL_LINHA", " 000002"},
        {"TOTAL_LINHAS", " 000005"},
        {"VALOR", " 0000000000150"},
        {"CNPJ", "00012345678909"},
        {"DIGITO_CONTA_CORRENTE", " 6"},
        {"PREFIXO_AGENCIA", "1234"},
        {"NUMERO_INSCRICAO", "12345678000195"},
        {"VALOR_ABATIMENTO", "0000000000000"},
    });
}

// CEP and CPF/CNPJ columns keep their digits only, whatever was stored with them.
TEST_F(RemessaDatasets, CepAndDocumentColumnsHoldDigitsOnly)
{
    db->ExecSQL("UPDATE TORVA_FIN.CLIENTE SET CEP_COBRANCA = '01.042-001' WHERE CODIGO_CLIENTE = 101");
    db->ExecSQL("UPDATE TORVA_FIN.CLIENTE SET CGC = 'CNPJ 07.526.557/0001-00' WHERE CODIGO_CLIENTE = 100");
    db->ExecSQL("UPDATE TORVA_FIS.EMPRESA SET CEP = '04.538 133', CGC = 'CNPJ 12.345.678/0001-95' WHERE CODIGO_EMPRESA = 1");
    struct Caso {
        const char* dataset;
        const char* coluna;
        int linha;
        const char* esperado;
    };
    const Caso casos[] = {
        {"qryRemessaCNAB400", "CEP_CLIENTE", 0, "01042001"},
        {"qryRemessaCNAB400", "CPF_CNPJ_CLIENTE", 2, "07526557000100"},
        {"qryRemessaCNAB400", "CEP_SACADOR", 0, "04538133"},
        {"qryRemessaCNAB400", "INSCRICAO_EMPRESA", 0, "12345678000195"},
        {"qryRemessaCNAB400", "CPF_CNPJ_AVALISTA", 0, "12345678000195"},
        {"Q_ArquivoReal", "CEP", 0, "01042001"},
        {"Q_ArquivoReal", "CNPJ", 2, "07526557000100"},
        {"Q_ArquivoReal", "CNPJ_EMPRESA", 0, "12345678000195"},
        {"Q_ArquivoItau", "CEP", 0, "01042001"},
        {"Q_ArquivoItau", "CNPJ", 2, "07526557000100"},
    };
    for (const Caso& c : casos) {
        Query* q = nullptr;
        if (QLatin1String(c.dataset) == QLatin1String("qryRemessaCNAB400")) {
            q = &abreCnab400(kRemessa);
        } else {
            q = QLatin1String(c.dataset) == QLatin1String("Q_ArquivoReal") ? &form().Q_ArquivoReal : &form().Q_ArquivoItau;
            q->Close();
            q->ParamByName("SEQUENCIAL_REMESSA").setAsFloat(kRemessa);
            q->Open();
        }
        q->First();
        for (int i = 0; i < c.linha; ++i)
            q->Next();
        EXPECT_EQ(s(*q, c.coluna), QLatin1String(c.esperado)) << c.dataset << " " << c.coluna;
    }
    Query& p = form().Q_Parametros;
    p.ParamByName("EMPRESA").setAsFloat(1);
    p.Open();
    EXPECT_EQ(s(p, "CNPJ_CEDENTE"), "12345678000195");
}

TEST_F(RemessaDatasets, DrawerGuarantorAddressByDocument)
{
    db->ExecSQL("INSERT INTO TORVA_VEN.ENTIDADE (CODIGO_ENTIDADE, RAZAO_SOCIAL, CPF_CNPJ, ENDERECO, NUMERO, BAIRRO, CEP)"
                " VALUES (900, 'Avalista', '11222333000181', 'Avenida Paulista', '900', 'Bela Vista', '01310-100')");
    Query& q = form().Q_BradescoRegistro7;
    q.ParamByName("CNPJ").setAsString("11222333000181");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(s(q, "endereco"), QString("Avenida Paulista, 900, Bela Vista").leftJustified(45));
    EXPECT_EQ(s(q, "cep"), "01310100");
    EXPECT_EQ(s(q, "cidade"), QString("São Paulo").leftJustified(20));
    EXPECT_EQ(s(q, "uf"), "SP");
    q.Close();
    q.ParamByName("CNPJ").setAsString("99999999000199");
    q.Open();
    EXPECT_EQ(q.RecordCount(), 0);
}

TEST_F(RemessaDatasets, BankRowTakesTheAccountsOverrides)
{
    db->ExecSQL("UPDATE TORVA_FIN.CONTA_CORRENTE SET PREFIXO_REMESSA = 'CB.', EXTENSAO_REMESSA = NULL,"
                " REMESSA_COBRANCA_ELETRONICA = '  ' WHERE SEQUENCIAL_CONTA_CORRENTE = 10");
    Query& q = form().Q_Banco;
    q.ParamByName("CODIGO_BANCO").setAsFloat(237);
    q.ParamByName("SEQUENCIAL_CONTA").setAsFloat(10);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    esperaColunas(q, {
        {"PREFIXO_REMESSA", "CB."},
        {"PREFIXO_REMESSA_SEM_PONTO", "CB"},
        {"EXTENSAO_REMESSA", "REM"},
        {"REMESSA_COBRANCA_ELETRONICA", "ex_gera_remessa_cobranca_bradesco"},
        {"LAYOUT_ARQUIVO_REMESSA", "CNAB400"},
    });
    EXPECT_EQ(q.FieldByName("IGNORAR_PREFIXO_REMESSA").AsInteger(), 0);

    struct Caso {
        QVariant conta;
        int linhas;
    };
    // Every account of the bank for 0 or null; none for an account of another bank.
    const Caso casos[] = {{0, 3}, {N, 3}, {11, 0}};
    for (const Caso& caso : casos) {
        q.Close();
        q.ParamByName("SEQUENCIAL_CONTA").setValue(caso.conta);
        q.Open();
        EXPECT_EQ(q.RecordCount(), caso.linhas) << caso.conta.toString().toStdString();
    }
}

TEST_F(RemessaDatasets, CompanyParameters)
{
    Query& q = form().Q_Parametros;
    q.ParamByName("EMPRESA").setAsFloat(1);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(s(q, "RAZAO_SOCIAL"), "KELMORAN DEMONSTRAÇÃO COBRANÇA LTDA");
    EXPECT_EQ(s(q, "CNPJ_CEDENTE"), "12345678000195");
    EXPECT_FALSE(s(q, "DIRETORIO_REMESSA").isEmpty());
    EXPECT_TRUE(form().Q_Remessa.SQL().isEmpty());
}

// A large remittance keeps its numbering and totals; the open time of 20,000
// instructions is measured by the benchmark remessa_cnab400_open.
TEST_F(RemessaDatasets, ManyInstructionsAreNumberedInOrder)
{
    constexpr int kLinhas = 2000;
    remessavolume::preencheRemessa(*db, kRemessaVazia, kLinhas);
    QElapsedTimer timer;
    timer.start();
    Query& q = abreCnab400(kRemessaVazia);
    const qint64 ms = timer.elapsed();
    ASSERT_EQ(q.RecordCount(), kLinhas);
    int linha = 2;
    for (q.First(); !q.Eof(); q.Next(), ++linha)
        ASSERT_EQ(s(q, "SEQUENCIAL_LINHA"), QString::number(linha).rightJustified(6, QLatin1Char('0')));
    q.Last();
    EXPECT_EQ(s(q, "SEU_NUMERO"), "0000000010000000000101999");
    EXPECT_EQ(s(q, "TOTAL_LINHAS"), "002002");
    EXPECT_EQ(q.FieldByName("QTD_TITULOS").AsInteger(), kLinhas);
    EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_TOTAL_TITULOS").AsFloat(), 10.0 * kLinhas);
    // Linear in the rows: a per-row scan of the instructions would take minutes here.
    EXPECT_LT(ms, 20000) << "opening took " << ms << " ms";
}

// The electronic invoice's key reaches the file from the title's invoice row:
// a CNAB 444 detail carries it at 401-444, a title without one 44 zeros.
TEST_F(RemessaDatasets, TheInvoicesOwnAccessKeyGoesIntoTheCnab444Detail)
{
    db->ExecSQL("UPDATE TORVA_FIN.CONTA_CORRENTE SET LAYOUT_REMESSA = 2 WHERE SEQUENCIAL_CONTA_CORRENTE = 10");
    TF_ArquivoRemessaDetalhe& d = form();
    d.rgLayout->setItemIndex(2);
    abreCnab400(kRemessa);
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    d.nome_arquivo = QDir(pasta.path()).filePath(QStringLiteral("chave.rem"));
    const kel::module::ExportResult r = kel::module::findExport("ex_gera_remessa_cobranca_bradesco");
    ASSERT_EQ(r.status, kel::module::ExportLookup::Found);
    TF_ArquivoRemessaDetalhe* janela = &d;
    reinterpret_cast<void (*)(TF_ArquivoRemessaDetalhe**)>(r.function)(&janela);

    QFile arquivo(d.nome_arquivo);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = arquivo.readAll().split('\n');
    ASSERT_GE(linhas.size(), 4);   // header, three details, trailer
    const auto chaveDe = [](const QByteArray& linha) { return QString::fromLatin1(linha.mid(400, 44)); };
    EXPECT_EQ(linhas[1].size(), 445);   // with its CR
    EXPECT_EQ(chaveDe(linhas[1]), QString::fromLatin1(kChave));   // title A's registration
    EXPECT_EQ(chaveDe(linhas[2]), QString::fromLatin1(kChave));   // title A's abatement
    EXPECT_EQ(chaveDe(linhas[3]), QString(44, QLatin1Char('0')));   // title B has no invoice
}

} // namespace
