// Invoice XMLs of a remittance zipped and queued as an e-mail notification.
#include "standins/ServidorHttpLocal.h"
#include "boleto_service/U_Notify7.h"
#include "core/CoreTestSupport.h"
#include "hostdb/HostDb.h"
#include "platform/db/Query.h"
#include "support/TestSupport.h"
#include <QTemporaryFile>
#include <gtest/gtest.h>

using kel::plugboleto::RequisicaoRecebida;
using kel::plugboleto::RespostaHttp;

namespace {

// No insert in the fixture uses this key, so the demo database must already hold it for the
// invoice behind title 1001. Only the invoice for kChave2 is added below.
const QString kChave1 = QStringLiteral("35261298765432000198550010000001231000001234");
const QString kChave2 = QStringLiteral("35261298765432000198550010000001241000001240");

// Runs the real sending code against an in-memory database and a local HTTP server. The
// constructor stores the server's port in the settings of company 2, so envia() reads them and
// sends its requests here, where responde() answers from respostas. Tests attach titles with
// instrucao() and script the expected dialogs before they call envia(), then check the requests
// received and the queued rows.
class Notificacao : public ::testing::Test {
protected:
    Notificacao()
        : db(hostdb::openDemoInMemory()),
          edoc([this](const RequisicaoRecebida& r) { return responde(r); })
    {
        // Started in the body because the handler reads respostas and derruba, which are declared
        // after edoc and so do not exist yet while edoc is being constructed. It must also come
        // before the next insert, which stores the port.
        edoc.inicia();
        // The group, user and password hold a space, an accent and the characters &, = and ; so
        // that the cookie check proves each value is percent-encoded. The delimiter | is the one
        // responde() uses in its error answer.
        db->ExecSQL(QStringLiteral("INSERT INTO TORVA_NFE.PARAMETROS (CODIGO_EMPRESA, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, "
                                   "EDOC_USUARIO, EDOC_SENHA, EDOC_DELIMITADOR) VALUES (2, '127.0.0.1', :1, 'grupo 1', "
                                   "'usuário', 'p&ss=1;x', '|')"),
                    {edoc.porta()});
        db->ExecSQL(QStringLiteral("INSERT INTO TORVA.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, DESCRICAO, REMETENTE_DEFAULT) "
                                   "VALUES (7, 'Cobrança', 'cobranca@empresa.com.br')"));
        // The placeholders are written in lower, upper and mixed case on purpose, since the
        // replacement has to ignore case.
        db->ExecSQL(QStringLiteral("INSERT INTO TORVA.AUTO_TEXTO (ID_AUTO_TEXTO, DESCRICAO, ASSUNTO, MENSAGEM, ID_PROCESSO_NOTIFICACAO) "
                                   "VALUES (3, 'XML', 'Remessa de <data_remessa>', 'Conta <CONTA_REMESSA> agência "
                                   "<Agencia_Remessa>: <LISTA_ANEXO>', 7)"));
        db->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET EMAIL_NOTIFICACAO = 'banco@exemplo.com', "
                                   "ID_AUTO_TEXTO = 3, GERAR_REMESSA_XML_NFE = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 20"));
        // A second invoice, of title 1002.
        db->ExecSQL(QStringLiteral("INSERT INTO TORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, FORMA_EMISSAO, CHAVE_ACESSO, "
                                   "NUMERO_DOCUMENTO, SERIE) VALUES (2, 'A', 1, :1, 124, '1')"),
                    {kChave2});
        // Links the chain from title to key: title 1002 leads to outgoing note 2, which leads to
        // invoice 2 and kChave2.
        db->ExecSQL(QStringLiteral("INSERT INTO TORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, "
                                   "SITUACAO, ID_NOTA_FISCAL) VALUES (2, 2, '124', '1', 'A', 2)"));
        db->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, "
                                   "SEQUENCIAL_NOTA_SAIDA) VALUES (1002, 2)"));
        db->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA, "
                                   "NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE) VALUES (700, 2, 237, :1, 1, 20)"),
                    {QDateTime(QDate(2027, 1, 4), QTime(9, 15, 0))});
        // This body has a bare line feed and no final line break, while the next one has CRLF
        // throughout. Both must come out of the archive in the CRLF form.
        respostas.insert(kChave1, "<?xml version=\"1.0\"?>\n<nfeProc>123</nfeProc>");
        respostas.insert(kChave2, "<?xml version=\"1.0\"?>\r\n<nfeProc>124</nfeProc>\r\n");
    }

    // Moves the title's existing instruction into remittance 700. It inserts nothing, so a title
    // without an instruction row would add no invoice.
    void instrucao(int titulo)
    {
        db->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = 700 WHERE SEQUENCIAL_TITULO_RECEBER = :1"),
                    {titulo});
    }

    RespostaHttp responde(const RequisicaoRecebida& r)
    {
        // Cuts the prefix by length without comparing it. A request in another form gives a key
        // that is not in respostas and so gets the error answer.
        const QString chave = r.consulta.mid(QStringLiteral("ChaveNota=").size());
        RespostaHttp a;
        a.tipo = "application/xml";
        a.corpo = respostas.value(chave, "EXCEPTION|500|Nota não encontrada");
        a.derruba = derruba;
        return a;
    }

    // Uses a new sender on each call and reads the settings first, so a missing setting fails
    // before anything is sent.
    bool envia()
    {
        kel::plugboleto::EnvioXmlNotas envio(*db);
        envio.PermitirHttp = true;
        envio.TempoLimiteMs = 5000;
        return envio.EnviaXmlNotas(700, envio.LeParametrosEdoc(2));
    }

    int contagem(const QString& sql) { return db->ExecSQLScalar(sql).toInt(); }

    std::unique_ptr<kel::db::Connection> db;
    kel::plugboleto::ServidorHttpLocal edoc;
    // Body by access key. Removing an entry makes the server answer that key with the 500 error
    // text.
    QHash<QString, QByteArray> respostas;
    bool derruba = false;  // the manager closes the connection instead of answering
    testsupport::ScriptedDialogsGuard dialogs;
};

// The manager closes the connection once it read the first request: that
// request reached it once, the operator reads the failure, nothing is queued.
TEST_F(Notificacao, ADroppedDownloadIsAskedOnceAndQueuesNothing)
{
    // Two titles are attached so that a count of one request proves both that the first is not
    // repeated and that the second is never tried.
    instrucao(1001);
    instrucao(1002);
    derruba = true;
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Problemas ao exportar XML!"));
    EXPECT_FALSE(envia());
    EXPECT_EQ(edoc.recebidas.size(), 1);
    EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM TORVA.NOTIFICACAO")), 0);
    EXPECT_FALSE(dialogs->pending());
}

TEST_F(Notificacao, TwoXmlsAreZippedAndQueuedWithTheirAttachment)
{
    instrucao(1001);
    instrucao(1002);
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Arquivo XML enviado com sucesso."));
    EXPECT_TRUE(envia());

    ASSERT_EQ(edoc.recebidas.size(), 2);
    EXPECT_EQ(edoc.recebidas.at(0).caminho, QStringLiteral("/ManagerAPIWeb/nfe/xml"));
    EXPECT_EQ(edoc.recebidas.at(0).consulta, QStringLiteral("ChaveNota=") + kChave1);
    // Only the values are encoded, so the separators stay readable: "p&ss=1;x" becomes
    // p%26ss%3D1%3Bx, and the á of the user becomes its two UTF-8 bytes, %C3%A1.
    EXPECT_EQ(edoc.recebidas.at(0).cabecalho("Cookie"),
              "ManagerAPIWeb=cnpj=98765432000198&grupo=grupo%201&usuario=usu%C3%A1rio&senha=p%26ss%3D1%3Bx;");

    kel::db::Query n(db.get());
    n.setSQL(QStringLiteral("SELECT * FROM TORVA.NOTIFICACAO"));
    n.Open();
    ASSERT_EQ(n.RecordCount(), 1);
    EXPECT_EQ(n.FieldByName(QStringLiteral("ASSUNTO")).AsString(), QStringLiteral("Remessa de 04/01/2027 09:15:00"));
    EXPECT_EQ(n.FieldByName(QStringLiteral("MENSAGEM")).AsString(), QStringLiteral("Conta 23456 agência 2345: XML_700.zip"));
    EXPECT_EQ(n.FieldByName(QStringLiteral("REMETENTE")).AsString(), QStringLiteral("cobranca@empresa.com.br"));
    EXPECT_EQ(n.FieldByName(QStringLiteral("DESTINATARIO")).AsString(), QStringLiteral("banco@exemplo.com"));
    EXPECT_EQ(n.FieldByName(QStringLiteral("TIPO")).AsString(), QStringLiteral("E"));
    EXPECT_EQ(n.FieldByName(QStringLiteral("ENVIADO")).AsInteger(), 0);
    // TABELA and CHAVE together point back to the source row, here remittance 700, with the key
    // held as text.
    EXPECT_EQ(n.FieldByName(QStringLiteral("TABELA")).AsString(), QStringLiteral("TORVA_FIN.REMESSA"));
    EXPECT_EQ(n.FieldByName(QStringLiteral("CHAVE")).AsString(), QStringLiteral("700"));
    EXPECT_EQ(n.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsInteger(), 2);
    EXPECT_EQ(n.FieldByName(QStringLiteral("ID_PROCESSO_NOTIFICACAO")).AsInteger(), 7);
    EXPECT_EQ(n.FieldByName(QStringLiteral("USUARIO_CRIACAO")).AsString(), QStringLiteral("KELMORAN"));

    kel::db::Query a(db.get());
    a.setSQL(QStringLiteral("SELECT * FROM TORVA.NOTIFICACAO_ANEXO"));
    a.Open();
    ASSERT_EQ(a.RecordCount(), 1);
    EXPECT_EQ(a.FieldByName(QStringLiteral("NOME_ARQUIVO")).AsString(), QStringLiteral("XML_700.zip"));
    EXPECT_EQ(a.FieldByName(QStringLiteral("ID_NOTIFICACAO")).AsInteger(), n.FieldByName(QStringLiteral("ID_NOTIFICACAO")).AsInteger());
    QTemporaryFile zip;
    ASSERT_TRUE(zip.open());
    zip.write(a.FieldByName(QStringLiteral("ANEXO")).AsBytes());
    // conteudoZip reads by file name, so the bytes must be flushed by closing first. The file
    // stays on disk until zip is destroyed.
    zip.close();
    const auto entradas = kel::plugboleto::conteudoZip(zip.fileName());
    ASSERT_EQ(entradas.size(), 2);
    EXPECT_EQ(entradas.at(0).first, kChave1 + QStringLiteral(".xml"));
    EXPECT_EQ(entradas.at(0).second, "<?xml version=\"1.0\"?>\r\n<nfeProc>123</nfeProc>\r\n");
    EXPECT_EQ(entradas.at(1).first, kChave2 + QStringLiteral(".xml"));
    // Line breaks that were already CRLF are not doubled, and no second final break is added.
    EXPECT_EQ(entradas.at(1).second, "<?xml version=\"1.0\"?>\r\n<nfeProc>124</nfeProc>\r\n");
}

// The first download succeeds and the second fails, which shows that a remittance is queued whole
// or not at all.
TEST_F(Notificacao, OneFailedDownloadQueuesNothing)
{
    instrucao(1001);
    instrucao(1002);
    respostas.remove(kChave2);
    // The answer "EXCEPTION|500|Nota não encontrada" is split at the delimiter, and its last two
    // parts end the message as "500 Nota não encontrada". Number 124 and series 1 come from the
    // invoice row of the fixture.
    dialogs->answerMessage(kel::ui::mrOK,
                           QStringLiteral("Problemas ao exportar XML!\rErro ao recuperar xml da nota: 124, Série: 1. Verifique se a "
                                          "mesma se encontra mesmo Autorizada e na base de dados do eDoc! Erro: 500 Nota não encontrada"));
    EXPECT_FALSE(envia());
    EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM TORVA.NOTIFICACAO")), 0);
    EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM TORVA.NOTIFICACAO_ANEXO")), 0);
}

TEST_F(Notificacao, WithoutInvoicesTheEmptyArchiveIsQueued)
{
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Arquivo XML enviado com sucesso."));
    EXPECT_TRUE(envia());
    EXPECT_TRUE(edoc.recebidas.isEmpty());
    // A ZIP without entries is just its end record: the 4-byte signature and 18 zero bytes, 22 in
    // all.
    EXPECT_EQ(db->ExecSQLScalar(QStringLiteral("SELECT ANEXO FROM TORVA.NOTIFICACAO_ANEXO")).toByteArray(),
              QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
}

TEST_F(Notificacao, AttachmentThatCannotBeStoredLeavesNoNotification)
{
    // Without the table the attachment cannot be stored. Two messages follow in this order, the
    // specific one and then the general one, and no notification row may remain.
    db->ExecSQL(QStringLiteral("DROP TABLE TORVA.NOTIFICACAO_ANEXO"));
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Erro ao gerar Anexo Notificação. Erro: "));
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Erro ao enviar arquivo XML."));
    EXPECT_FALSE(envia());
    EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM TORVA.NOTIFICACAO")), 0);
}

TEST_F(Notificacao, SettingsAndAccountChecks)
{
    kel::plugboleto::EnvioXmlNotas envio(*db);
    // The fixture adds settings for company 2 only, so company 1 has no host.
    EXPECT_EQ(coretest::failureOf([&] { envio.LeParametrosEdoc(1); }), QStringLiteral("Atenção! Host não configurado!"));
    db->ExecSQL(QStringLiteral("UPDATE TORVA_NFE.PARAMETROS SET EDOC_SENHA = NULL"));
    EXPECT_EQ(coretest::failureOf([&] { envio.LeParametrosEdoc(2); }), QStringLiteral("Atenção! Senha não configurada!"));
    // The password is filled again so that envia() gets past the settings and reaches the account
    // check, which must stop it before any download.
    db->ExecSQL(QStringLiteral("UPDATE TORVA_NFE.PARAMETROS SET EDOC_SENHA = 's'"));
    db->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET ID_AUTO_TEXTO = NULL WHERE SEQUENCIAL_CONTA_CORRENTE = 20"));
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Não foi informado o Auto Texto no cadastro de conta corrente!"));
    EXPECT_FALSE(envia());
    EXPECT_TRUE(edoc.recebidas.isEmpty());
}

// Tags are applied one after another in list order, each to the result of the one before. "<a> e
// <b>" becomes "x<B> e <b>" and then "x42 e 42"; with <B> first, the one brought in by <A> would
// remain. The number 42.0 is written without decimals.
TEST(Notify7, PlaceholdersIgnoreCaseAndFollowTheirOrder)
{
    TEntidade e;
    e.adicionarTag(QStringLiteral("<A>"), QStringLiteral("x<B>"));
    e.adicionarTag(QStringLiteral("<B>"), 42.0);
    EXPECT_EQ(TF_Notify7::SubstituiVariavelMensagem(e.ListaTags, QStringLiteral("<a> e <b>")), QStringLiteral("x42 e 42"));
}

} // namespace
