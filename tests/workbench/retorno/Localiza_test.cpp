// The reader contract on the demo database: the line defaults and store, the
// file-name check, and the lookups of the return lines stage by stage.
#include "ContratoDemo.h"
#include "support/TestSupport.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/ui/DialogService.h"
#include "workbench/retorno/ContratoRetorno.h"
#include <gtest/gtest.h>
#include <sqlite3.h>

using kel::db::FieldDef;
using kel::db::FieldType;
using kel::retorno::ContratoRetorno;

namespace {

class ContratoTest : public ContratoDemo {
protected:
    QVariant escalar(const char* sql) { return m_conn->ExecSQLScalar(QString::fromUtf8(sql)); }
    kel::db::Field& campo(const char* nome) { return c->cdsRetorno.FieldByName(QString::fromLatin1(nome)); }
};

TEST_F(ContratoTest, ANewLineStartsWithItsDefaultsAndIsStoredAtPost)
{
    c->cdsRetorno.Append();
    const double id = campo("ID_ARQUIVO_RETORNO").AsFloat();
    EXPECT_GT(id, 0);
    EXPECT_EQ(campo("SEQUENCIAL_RETORNO").AsInteger(), 500);
    for (const char* f : {"EXECUTA_MOV_BANCARIO", "EXECUTA_RET_INSTRUCAO", "ATUALIZA_NOSSO_NUMERO", "PROCESSADO", "SELECIONA",
                          "EXCLUIDO", "VALOR_PAGO", "VALOR_DESPESA", "VALOR_ENCARGOS", "VALOR_ACRESCIMO", "VALOR_DESCONTO",
                          "VALOR_BRUTO"}) {
        EXPECT_FALSE(campo(f).IsNull()) << f;
        EXPECT_EQ(campo(f).AsFloat(), 0) << f;
    }
    EXPECT_EQ(campo("CONCILIADO").AsString(), QStringLiteral("S"));
    EXPECT_TRUE(campo("DATA_OPERACAO").IsNull());
    campo("SEU_NUMERO").setAsString(QStringLiteral("12345678901234567890"));
    c->cdsRetorno.Post();
    EXPECT_EQ(c->cdsRetorno.ChangeCount(), 0);
    // Stored at once, the company taken from the return.
    EXPECT_EQ(escalar("SELECT CODIGO_EMPRESA FROM TORVA_FIN.ARQUIVO_RETORNO").toInt(), 1);
    EXPECT_EQ(escalar("SELECT SEU_NUMERO FROM TORVA_FIN.ARQUIVO_RETORNO").toString(), QStringLiteral("12345678901234567890"));
    EXPECT_EQ(escalar("SELECT CONCILIADO FROM TORVA_FIN.ARQUIVO_RETORNO").toString(), QStringLiteral("S"));
    // An edited line is stored by its key.
    c->cdsRetorno.Edit();
    campo("NOSSO_NUMERO").setAsString(QStringLiteral("42"));
    c->cdsRetorno.Post();
    EXPECT_EQ(escalar("SELECT NOSSO_NUMERO FROM TORVA_FIN.ARQUIVO_RETORNO").toString(), QStringLiteral("42"));
    EXPECT_EQ(escalar("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO").toInt(), 1);
}

// The defaults of a new line land in their own fields when the lines are
// opened again on other definitions (the same fields in another order): the
// fields found for the first definitions are not used for the others.
TEST_F(ContratoTest, ANewLinesDefaultsFollowTheFieldsOfTheLinesOpenedAgain)
{
    c->cdsRetorno.Append();
    c->cdsRetorno.Cancel();
    c->cdsRetorno.Close();
    c->qryRetorno.setSQL(QStringLiteral(
        "SELECT AR.DATA_OPERACAO, AR.COMPLEMENTO, AR.CONCILIADO, AR.EXCLUIDO, AR.SELECIONA, AR.VALOR_BRUTO, "
        "AR.VALOR_DESCONTO, AR.VALOR_ACRESCIMO, AR.VALOR_ENCARGOS, AR.VALOR_DESPESA, AR.VALOR_PAGO, AR.PROCESSADO, "
        "AR.REJEITADO, AR.ATUALIZA_NOSSO_NUMERO, AR.EXECUTA_RET_INSTRUCAO, AR.EXECUTA_MOV_BANCARIO, AR.CODIGO_EMPRESA, "
        "AR.SEU_NUMERO, AR.SEQUENCIAL_RETORNO, AR.ID_ARQUIVO_RETORNO FROM TORVA_FIN.ARQUIVO_RETORNO AR "
        "WHERE AR.SEQUENCIAL_RETORNO = :sequencial_retorno ORDER BY AR.ID_ARQUIVO_RETORNO"));
    c->AbreLinhas();
    c->cdsRetorno.Append();
    EXPECT_GT(campo("ID_ARQUIVO_RETORNO").AsFloat(), 0);
    EXPECT_EQ(campo("SEQUENCIAL_RETORNO").AsInteger(), 500);
    EXPECT_EQ(campo("CONCILIADO").AsString(), QStringLiteral("S"));
    EXPECT_TRUE(campo("COMPLEMENTO").IsNull());
    EXPECT_TRUE(campo("DATA_OPERACAO").IsNull());
    EXPECT_TRUE(campo("SEU_NUMERO").IsNull());
    EXPECT_TRUE(campo("CODIGO_EMPRESA").IsNull());
    for (const char* f : {"EXECUTA_MOV_BANCARIO", "EXECUTA_RET_INSTRUCAO", "ATUALIZA_NOSSO_NUMERO", "REJEITADO", "PROCESSADO",
                          "SELECIONA", "EXCLUIDO", "VALOR_PAGO", "VALOR_DESPESA", "VALOR_ENCARGOS", "VALOR_ACRESCIMO",
                          "VALOR_DESCONTO", "VALOR_BRUTO"}) {
        EXPECT_FALSE(campo(f).IsNull()) << f;
        EXPECT_EQ(campo(f).AsFloat(), 0) << f;
    }
    campo("SEU_NUMERO").setAsString(QStringLiteral("7"));
    c->cdsRetorno.Post();
    EXPECT_EQ(escalar("SELECT CONCILIADO || '/' || SEU_NUMERO || '/' || SEQUENCIAL_RETORNO || '/' || CODIGO_EMPRESA "
                      "FROM TORVA_FIN.ARQUIVO_RETORNO").toString(),
              QStringLiteral("S/7/500/1"));
}

// A store whose update statement cannot be prepared (the lines' table
// turned into a view that takes inserts only) fails as an error every time,
// the line dropped, and leaves nothing half-built for the next line: the
// next store tries again and fails the same way; once the table is back a
// line is stored whole.
TEST_F(ContratoTest, AStoreWhoseUpdateCannotBePreparedFailsWholeEveryTime)
{
    auto sql = [&](const char* texto) {
        char* erro = nullptr;
        ASSERT_EQ(sqlite3_exec(m_conn->handle(), texto, nullptr, nullptr, &erro), SQLITE_OK) << (erro ? erro : "");
    };
    sql("ALTER TABLE TORVA_FIN__ARQUIVO_RETORNO RENAME TO TORVA_FIN__ARQUIVO_RETORNO_T");
    sql("CREATE VIEW TORVA_FIN__ARQUIVO_RETORNO AS SELECT * FROM TORVA_FIN__ARQUIVO_RETORNO_T");
    sql("CREATE TRIGGER TORVA_FIN__ARQUIVO_RETORNO_I INSTEAD OF INSERT ON TORVA_FIN__ARQUIVO_RETORNO BEGIN "
        "INSERT INTO TORVA_FIN__ARQUIVO_RETORNO_T (ID_ARQUIVO_RETORNO, SEQUENCIAL_RETORNO) "
        "VALUES (NEW.ID_ARQUIVO_RETORNO, NEW.SEQUENCIAL_RETORNO); END");
    for (int vez = 0; vez < 3; ++vez) {
        c->cdsRetorno.Append();
        campo("SEU_NUMERO").setAsString(QStringLiteral("1"));
        EXPECT_THROW(c->cdsRetorno.Post(), kel::db::DbError) << vez;
        EXPECT_EQ(c->cdsRetorno.RecordCount(), 0) << vez;
        EXPECT_EQ(escalar("SELECT COUNT(*) FROM TORVA_FIN__ARQUIVO_RETORNO_T").toInt(), 0) << vez;
    }
    sql("DROP VIEW TORVA_FIN__ARQUIVO_RETORNO");
    sql("ALTER TABLE TORVA_FIN__ARQUIVO_RETORNO_T RENAME TO TORVA_FIN__ARQUIVO_RETORNO");
    c->cdsRetorno.Append();
    campo("SEU_NUMERO").setAsString(QStringLiteral("2"));
    c->cdsRetorno.Post();
    EXPECT_EQ(escalar("SELECT SEU_NUMERO FROM TORVA_FIN.ARQUIVO_RETORNO").toString(), QStringLiteral("2"));
    c->cdsRetorno.Edit();
    campo("SEU_NUMERO").setAsString(QStringLiteral("3"));
    c->cdsRetorno.Post();
    EXPECT_EQ(escalar("SELECT SEU_NUMERO FROM TORVA_FIN.ARQUIVO_RETORNO").toString(), QStringLiteral("3"));
    EXPECT_EQ(escalar("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO").toInt(), 1);
}

// Lines stored one after another keep each its own values, whatever the line
// before held (the store gives the statement only what changed): a value kept,
// changed, emptied or filled again, a date, an edit by key, and a field that
// stops being written between two lines.
TEST_F(ContratoTest, LinesStoredOneAfterAnotherKeepEachItsOwnValues)
{
    const QDateTime d1 = kel::text::MakeDateTime(QDate(2025, 3, 10));
    struct Linha {
        const char* seuNumero;   // nullptr: null
        const char* nossoNumero;
        double pago;
        QDateTime movimento;   // invalid: null
        int linha;
    };
    const Linha linhas[] = {
        {"A", "X", 1.5, d1, 7}, {"A", nullptr, 2.5, d1, 7}, {"B", "X", 1.5, QDateTime(), 8}, {nullptr, "X", 0, d1, 8},
        {"B", "Y", 0, d1, 9},
    };
    const auto texto = [](const char* t) { return t ? QString::fromLatin1(t) : QString(); };
    const auto confere = [&](double id, const Linha& l, const QString& motivo) {
        kel::db::Query q(m_conn.get());
        q.setSQL(QStringLiteral("SELECT SEU_NUMERO, NOSSO_NUMERO, VALOR_PAGO, DATA_MOVIMENTO, LINHA, MOTIVO_REJEICAO, CONCILIADO "
                                "FROM TORVA_FIN.ARQUIVO_RETORNO WHERE ID_ARQUIVO_RETORNO = :ID"));
        q.ParamByName(QStringLiteral("ID")).setAsFloat(id);
        q.Open();
        ASSERT_FALSE(q.Eof()) << id;
        EXPECT_EQ(q.Fields(0).AsString(), texto(l.seuNumero)) << l.linha;
        EXPECT_EQ(q.Fields(0).IsNull(), l.seuNumero == nullptr) << l.linha;
        EXPECT_EQ(q.Fields(1).AsString(), texto(l.nossoNumero)) << l.linha;
        EXPECT_EQ(q.Fields(2).AsFloat(), l.pago) << l.linha;
        EXPECT_EQ(q.Fields(3).IsNull(), !l.movimento.isValid()) << l.linha;
        if (l.movimento.isValid())
            EXPECT_EQ(q.Fields(3).AsDateTime(), l.movimento) << l.linha;
        EXPECT_EQ(q.Fields(4).AsInteger(), l.linha);
        EXPECT_EQ(q.Fields(5).AsString(), motivo) << l.linha;
        EXPECT_EQ(q.Fields(6).AsString(), QStringLiteral("S"));
    };
    const auto grava = [&](const Linha& l, const char* motivo) {
        c->cdsRetorno.Append();
        if (l.seuNumero)
            campo("SEU_NUMERO").setAsString(texto(l.seuNumero));
        if (l.nossoNumero)
            campo("NOSSO_NUMERO").setAsString(texto(l.nossoNumero));
        campo("VALOR_PAGO").setAsFloat(l.pago);
        if (l.movimento.isValid())
            campo("DATA_MOVIMENTO").setAsDateTime(l.movimento);
        campo("LINHA").setAsInteger(l.linha);
        campo("MOTIVO_REJEICAO").setAsString(QString::fromLatin1(motivo));
        c->cdsRetorno.Post();
        return campo("ID_ARQUIVO_RETORNO").AsFloat();
    };
    std::vector<double> ids;
    for (const Linha& l : linhas)
        ids.push_back(grava(l, "m"));
    for (size_t i = 0; i < ids.size(); ++i)
        confere(ids[i], linhas[i], QStringLiteral("m"));

    // An edit is stored by its key with the line's values as they now stand.
    ASSERT_TRUE(c->cdsRetorno.Locate(QStringLiteral("ID_ARQUIVO_RETORNO"), ids[1]));
    c->cdsRetorno.Edit();
    campo("NOSSO_NUMERO").setAsString(QStringLiteral("Z"));
    c->cdsRetorno.Post();
    confere(ids[1], {"A", "Z", 2.5, d1, 7}, QStringLiteral("m"));
    confere(ids[0], linhas[0], QStringLiteral("m"));

    // A field that is no longer written: the next lines leave it empty.
    kel::data::SetFlagField(c->cdsRetorno, {QStringLiteral("MOTIVO_REJEICAO")}, 0);
    const double semMotivo = grava(linhas[0], "n");
    confere(semMotivo, linhas[0], QString());
    kel::data::SetFlagField(c->cdsRetorno, {QStringLiteral("MOTIVO_REJEICAO")}, kel::db::pfInUpdate | kel::db::pfInWhere);
    const double comMotivo = grava(linhas[0], "n");
    confere(comMotivo, linhas[0], QStringLiteral("n"));

    // The lines read again: the next stores still keep their own values.
    c->AbreLinhas();
    const double depois = grava(linhas[2], "p");
    confere(depois, linhas[2], QStringLiteral("p"));
}

TEST_F(ContratoTest, TheFileNameCheckFollowsTheBankAndTheAccount)
{
    // The account does not ask for the check: any name, even an empty one.
    EXPECT_TRUE(c->NomeArquivoPadraoBanco(237, QString()));
    executa("UPDATE TORVA_FIN.CONTA_CORRENTE SET VALIDA_PREFIXO_EXT_RETORNO = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 10");
    struct Caso {
        const char* nome;
        bool aceito;
    } casos[] = {
        {"/tmp/x/CB0101A.RET", true}, {"/tmp/x/cb0101a.ret", true}, {"C:\\ret\\Cb99.Ret", true},
        {"/tmp/x/XX0101A.RET", false}, {"/tmp/x/CB0101A", false}, {"/tmp/x.d/CB0101A", false}, {"/tmp/x/CB.TXT", false},
        {"  /tmp/x/CB1.RET  ", true},
    };
    for (const Caso& k : casos)
        EXPECT_EQ(c->NomeArquivoPadraoBanco(237, QString::fromUtf8(k.nome)), k.aceito) << k.nome;
    // The account's own pattern is accepted too; an extension compares by its first 10 characters.
    executa("UPDATE TORVA_FIN.CONTA_CORRENTE SET PREFIXO_RETORNO = 'ZZ', EXTENSAO_RETORNO = 'ABCDEFGHIJ' "
            "WHERE SEQUENCIAL_CONTA_CORRENTE = 10");
    EXPECT_TRUE(c->NomeArquivoPadraoBanco(237, QStringLiteral("/tmp/ZZ1.ABCDEFGHIJKL")));
    EXPECT_FALSE(c->NomeArquivoPadraoBanco(237, QStringLiteral("/tmp/ZZ1.ABCDEFGHI")));
    // No prefix matches every name; no extension matches none.
    executa("UPDATE TORVA_FIN.BANCO SET PREFIXO_RETORNO = NULL WHERE CODIGO_BANCO = 237");
    EXPECT_TRUE(c->NomeArquivoPadraoBanco(237, QStringLiteral("/tmp/QUALQUER.RET")));
    executa("UPDATE TORVA_FIN.BANCO SET EXTENSAO_RETORNO = NULL WHERE CODIGO_BANCO = 237");
    EXPECT_FALSE(c->NomeArquivoPadraoBanco(237, QStringLiteral("/tmp/QUALQUER.RET")));
}

TEST_F(ContratoTest, TheTitleIsFoundByTheFirstStageThatFindsOne)
{
    // 1. The key, when it is a title of the bank.
    EXPECT_EQ(c->LocalizaSequencialTitulo(237, 1000, QStringLiteral("99999"), 0), 1000);
    // A key of another bank's title is not trusted: the bank's number decides.
    EXPECT_EQ(c->LocalizaSequencialTitulo(237, 1003, QString(), 0), 0);
    EXPECT_EQ(c->LocalizaSequencialTitulo(237, 1004, QStringLiteral("1002"), 0), 1002);
    // 2. The digits of the bank's number under the account (any account with 0).
    EXPECT_EQ(c->LocalizaSequencialTitulo(237, 0, QStringLiteral("0000-0001001"), 20), 1001);
    EXPECT_EQ(c->LocalizaSequencialTitulo(237, 0, QStringLiteral("1001"), 0), 1001);
    // 3. The number as the company prints it.
    executa("UPDATE TORVA_FIN.CARTEIRA SET IMPRIME_BOLETO = 1 WHERE CODIGO_CARTEIRA = 9");
    const QString impresso = escalar("SELECT TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_BRADESCO('09', '00000001002') FROM DUAL").toString();
    EXPECT_EQ(c->LocalizaSequencialTitulo(237, 0, impresso, 0), 1002);
    // 4. The digits read with "0123456789": a number without any 1 (which
    //    stage 2's form reduces to nothing) of a title written off.
    executa("INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO_BANCO, CODIGO_BANCO, "
            "SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, VALOR, DATA_BAIXA) VALUES (2002, '2002', 237, 10, 1, 10, SYSDATE)");
    EXPECT_EQ(c->LocalizaSequencialTitulo(237, 0, QStringLiteral("2002"), 0), 2002);
    EXPECT_EQ(c->LocalizaSequencialTitulo(237, 0, QStringLiteral("2222"), 0), 0);
    EXPECT_EQ(c->LocalizaSequencialTitulo(237, 0, QString(), 0), 0);
}

TEST_F(ContratoTest, TheAccountIsFoundByEachStage)
{
    executa("INSERT INTO TORVA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA) VALUES (9, 748, 100)");
    executa("INSERT INTO TORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO, ATIVA, "
            "CODIGO_CEDENTE) VALUES (90, 9, 1, '0', 'S', '98765')");
    executa("UPDATE TORVA_FIN.CONTA_CORRENTE SET CODIGO_EMPRESA_BANCO = 'ABC1' WHERE SEQUENCIAL_CONTA_CORRENTE = 13");
    struct Caso {
        const char* nome;
        double banco, numero;
        const char* ident;
        double chave;
        double conta, original;
    } casos[] = {
        {"A key", 237, 0, "", 10, 10, 10},
        {"B number", 237, 23456, "", 0, 20, 20},
        {"C company code as number", 237, 0, "5678901", 0, 20, 20},
        {"C identification digits", 237, 0, "90234500234562", 0, 20, 20},
        {"D company code as text", 237, 0, "ABC1", 0, 13, 13},
        {"F number and digit", 237, 123456, "", 0, 10, 10},
        {"G assignor code of 748", 748, 98765, "", 0, 90, 90},
        {"G only for 748", 237, 98765, "", 0, 0, 0},
        {"nothing", 237, 55555, "X", 777, 0, 0},
    };
    for (const Caso& k : casos) {
        double conta = k.chave, original = -1, cauc = 5;
        c->LocalizaChaveConta(k.banco, k.numero, QString::fromUtf8(k.ident), 1000, conta, original, cauc, 0);
        EXPECT_EQ(conta, k.conta) << k.nome;
        EXPECT_EQ(original, k.original) << k.nome;
        EXPECT_EQ(cauc, k.conta ? 0 : 5) << k.nome;   // written only when an account is found
    }
}

TEST_F(ContratoTest, CreditAndLiquidationAccountsReplaceTheAccountToUse)
{
    executa("UPDATE TORVA_FIN.CONTA_CORRENTE SET SEQ_CONTA_CREDITO = 20, COBRANCA_CAUCIONADA = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 10");
    double conta = 10, original = 0, cauc = 0;
    c->LocalizaChaveConta(237, 0, QString(), 1000, conta, original, cauc, 0);
    EXPECT_EQ(conta, 20);
    EXPECT_EQ(original, 10);
    EXPECT_EQ(cauc, 1);
    executa("UPDATE TORVA_FIN.CONTA_CORRENTE_RETORNO SET SEQUENCIAL_CONTA_LIQUIDACAO = 13 WHERE SEQUENCIAL_CONTA_CORRENTE = 10");
    conta = 10;
    c->LocalizaChaveConta(237, 0, QString(), 1000, conta, original, cauc, 0);
    EXPECT_EQ(conta, 13);
    EXPECT_EQ(original, 10);
}

TEST_F(ContratoTest, TheLineIsCompletedFromItsTitleWithTheSplitOfThePayment)
{
    executa("UPDATE TORVA_FIN.TITULO_RECEBER SET VALOR = 100 WHERE SEQUENCIAL_TITULO_RECEBER = 1000");
    struct Caso {
        double pago;
        double desconto;   // the title's discount percentage
        bool recebido;     // the title has a receipt (of nothing) already
        double bruto, acrescimo, valorDesconto;
    } casos[] = {
        {120, 0, false, 100, 20, 0}, {90, 0, false, 100, 0, 10}, {0, 0, false, 0, 0, 0}, {95, 5, false, 100, 0, 5},
        {100, 0, false, 100, 0, 0}, {90, 5, false, 95, 0, 5}, {90, 5, true, 100, 0, 10},
    };
    for (const Caso& k : casos) {
        executa(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET DESCONTO = %1, DATA_DESCONTO = DATE '2025-01-20' "
                               "WHERE SEQUENCIAL_TITULO_RECEBER = 1000").arg(k.desconto).toUtf8().constData());
        executa("DELETE FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1000");
        if (k.recebido)
            executa("INSERT INTO TORVA_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, VALOR_BRUTO) "
                    "VALUES (9000, 1000, 0)");
        c->cdsRetorno.Append();
        campo("CODIGO_OCORRENCIA").setAsInteger(6);
        campo("VALOR_PAGO").setAsFloat(k.pago);
        campo("DATA_MOVIMENTO").setAsDateTime(kel::text::MakeDateTime(QDate(2025, 1, 15)));
        EXPECT_TRUE(c->BuscaDadosTitulo(10, 10, 1000, true, true, true, true, true));
        EXPECT_EQ(campo("VALOR_BRUTO").AsFloat(), k.bruto) << k.pago;
        EXPECT_EQ(campo("VALOR_ACRESCIMO").AsFloat(), k.acrescimo) << k.pago;
        EXPECT_EQ(campo("VALOR_DESCONTO").AsFloat(), k.valorDesconto) << k.pago;
        EXPECT_EQ(campo("VALOR_TITULO").AsFloat(), 100);
        EXPECT_EQ(campo("VENCIDO").AsInteger(), 0);
        EXPECT_EQ(campo("DATA_VENCIMENTO").AsDateTime().date(), QDate(2027, 1, 15));
        EXPECT_EQ(campo("CODIGO_EMPRESA").AsInteger(), 1);
        EXPECT_EQ(campo("CODIGO_TIPO_BAIXA").AsInteger(), 1);
        EXPECT_EQ(campo("CODIGO_HISTORICO").AsInteger(), 10);
        EXPECT_EQ(campo("CODIGO_ESPECIE_MOVIMENTO").AsString(), QStringLiteral("CRE"));
        EXPECT_EQ(campo("NUMERO_AGENCIA").AsInteger(), 1234);
        EXPECT_EQ(campo("DIGITO_CONTA_CORRENTE").AsString(), QStringLiteral("6"));
        EXPECT_EQ(campo("ATUALIZA_NOSSO_NUMERO").AsInteger(), 0);
        EXPECT_EQ(campo("DESCRICAO_OCORRENCIA").AsString(), QStringLiteral("Liquidação"));
        EXPECT_TRUE(campo("OBS_IMPORTACAO").IsNull());
        c->cdsRetorno.Cancel();
    }
}

// The title found by its key brings its row for the line's data: the line is
// completed as a lookup of its own would complete it, the row serves only
// that title and only once, and a title without its species still gives no
// data.
TEST_F(ContratoTest, TheTitleFoundByItsKeyCompletesTheLineAsItsOwnLookupWould)
{
    executa("UPDATE TORVA_FIN.TITULO_RECEBER SET VALOR = 100 WHERE SEQUENCIAL_TITULO_RECEBER = 1000");
    executa("UPDATE TORVA_FIN.TITULO_RECEBER SET VALOR = 300 WHERE SEQUENCIAL_TITULO_RECEBER = 1001");
    const auto linha = [&](double localizado, double titulo) {
        c->cdsRetorno.Append();
        campo("CODIGO_OCORRENCIA").setAsInteger(6);
        campo("VALOR_PAGO").setAsFloat(90);
        campo("DATA_MOVIMENTO").setAsDateTime(kel::text::MakeDateTime(QDate(2025, 1, 15)));
        if (localizado > 0)
            EXPECT_EQ(c->LocalizaSequencialTitulo(237, localizado, QString(), 0), localizado);
        const bool achou = c->BuscaDadosTitulo(10, 10, titulo, true, true, true, true, true);
        QVariantList v{achou};
        for (int i = 0; i < c->cdsRetorno.FieldCount(); ++i)
            if (c->cdsRetorno.Fields(i).FieldName() != QStringLiteral("ID_ARQUIVO_RETORNO"))
                v << c->cdsRetorno.Fields(i).Value();
        c->cdsRetorno.Cancel();
        return v;
    };
    EXPECT_EQ(linha(1000, 1000), linha(0, 1000));
    EXPECT_EQ(linha(1000, 1001), linha(0, 1001));
    // Once: a second lookup of the same title reads it again.
    c->cdsRetorno.Append();
    campo("CODIGO_OCORRENCIA").setAsInteger(6);
    campo("VALOR_PAGO").setAsFloat(90);
    campo("DATA_MOVIMENTO").setAsDateTime(kel::text::MakeDateTime(QDate(2025, 1, 15)));
    c->LocalizaSequencialTitulo(237, 1000, QString(), 0);
    EXPECT_TRUE(c->BuscaDadosTitulo(10, 10, 1000, true, true, true, true, true));
    EXPECT_EQ(campo("VALOR_TITULO").AsFloat(), 100);
    executa("UPDATE TORVA_FIN.TITULO_RECEBER SET VALOR = 200 WHERE SEQUENCIAL_TITULO_RECEBER = 1000");
    EXPECT_TRUE(c->BuscaDadosTitulo(10, 10, 1000, true, true, true, true, true));
    EXPECT_EQ(campo("VALOR_TITULO").AsFloat(), 200);
    c->cdsRetorno.Cancel();
    // A title whose species is gone: found by its key, no data for the line.
    executa("UPDATE TORVA_FIN.TITULO_RECEBER SET ID_ESPECIE_COBRANCA = 999 WHERE SEQUENCIAL_TITULO_RECEBER = 1001");
    const QVariantList semEspecie = linha(1001, 1001);
    EXPECT_EQ(semEspecie, linha(0, 1001));
    EXPECT_FALSE(semEspecie.value(0).toBool());
}

TEST_F(ContratoTest, TheRemarksTellWhatWasNotFound)
{
    struct Caso {
        double conta, titulo;
        int ocorrencia;
        bool achou;
        QString nota;
    } casos[] = {
        {9999, 9999, 6, false, QStringLiteral("Chave Tít(9999) Chave Conta Corrente(9999) não encontrados!")},
        {10, 9999, 6, false, QStringLiteral("Chave Tít(9999) não encontrado!")},
        {9999, 1000, 6, false, QStringLiteral("Chave Conta Corrente(9999) não encontrados!")},
        {10, 1000, 77, true, QStringLiteral("Chave Tít(1000) - Código Instrução (77) Não Cadastrado para esse Banco. Por favor "
                                            "Verifique no cadasro de Instrução Cobrança, Grade Instrução Banco !")},
    };
    for (const Caso& k : casos) {
        c->cdsRetorno.Append();
        campo("CODIGO_OCORRENCIA").setAsInteger(k.ocorrencia);
        EXPECT_EQ(c->BuscaDadosTitulo(k.conta, 10, k.titulo, true, true, true, true, true), k.achou) << k.nota.toStdString();
        EXPECT_EQ(campo("OBS_IMPORTACAO").AsString(), k.nota);
        c->cdsRetorno.Cancel();
    }
}

TEST_F(ContratoTest, InstructionLookupsOfTheBank)
{
    EXPECT_EQ(c->BuscaInstrucaoBancoLiquida(6, 237), 1);
    EXPECT_EQ(c->BuscaInstrucaoBancoLiquida(2, 237), 0);
    EXPECT_EQ(c->BuscaInstrucaoBancoLiquida(0, 237), 0);
    EXPECT_EQ(c->BuscaInstrucaoBancoLiquida(6, -1), 0);
    EXPECT_EQ(c->BuscaInstrucaoBanco(6, 237), 20);
    EXPECT_EQ(c->BuscaInstrucaoBanco(77, 237), 0);
}

TEST_F(ContratoTest, TheReaderOfAnAccountComesFromTheAccountOrItsBank)
{
    double seq = -1;
    EXPECT_EQ(c->BuscaRetornoCobrancaConta(237, 12345, seq), QStringLiteral("ex_importa_retorno_cobranca_bradesco"));
    EXPECT_EQ(seq, 10);
    executa("UPDATE TORVA_FIN.CONTA_CORRENTE SET RETORNO_COBRANCA_ELETRONICA = ' ex_importa_retorno_cobranca_athena ' "
            "WHERE SEQUENCIAL_CONTA_CORRENTE = 20");
    EXPECT_EQ(c->BuscaRetornoCobrancaConta(237, 23456, seq), QStringLiteral("ex_importa_retorno_cobranca_athena"));
    EXPECT_EQ(seq, 20);
    EXPECT_EQ(c->BuscaRetornoCobrancaConta(237, 77777, seq), QStringLiteral("ex_importa_retorno_cobranca_bradesco"));
    EXPECT_EQ(seq, 13);
    EXPECT_EQ(c->BuscaRetornoCobrancaConta(237, 11111, seq), QString());
    EXPECT_EQ(seq, 0);
}

TEST_F(ContratoTest, AnErrorRowIsKeptForTheImportAndCounted)
{
    c->AbreErros();
    c->RegistraErroLinha(7, QStringLiteral("Linha não importada: teste"));
    EXPECT_EQ(c->LinhasIgnoradas, 1);
    ASSERT_EQ(c->cdsErros.RecordCount(), 1);
    EXPECT_EQ(c->cdsErros.FieldByName(QStringLiteral("LINHA")).AsInteger(), 7);
    EXPECT_GT(c->cdsErros.FieldByName(QStringLiteral("ID_LOG_RETORNO_ERRO")).AsFloat(), 0);
    EXPECT_EQ(c->cdsErros.ChangeCount(), 1);   // stored by the import with its log row
    EXPECT_EQ(escalar("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ERRO").toInt(), 0);
}

} // namespace
