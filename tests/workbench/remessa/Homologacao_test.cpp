// The homologation check through the generation: an account in homologation
// stores its key, a homologated one compares it; divergences refuse the
// remittance and are kept per user. Also the list window's report.
#include "RemessaVolume.h"
#include "RemessaWindows.h"
#include "core/Cipher.h"
#include "platform/module/Exports.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "ui/preview/TCF_Preview7.h"
#include "workbench/remessa/RelatorioRemessa.h"
#include "workbench/remessa/ValidacaoHomologacaoRemessa.h"
#include <QCoreApplication>
#include <QDir>
#include <QToolButton>

using namespace workbenchtest;

namespace {

// Each test seeds homologation rows for account 10, drives the real list and detail windows to
// generate a remittance, then reads the tables back through SQL to see what was stored or refused.
// Rows must exist before the windows open, and the answers to the dialogs are queued before the
// click that raises them. The stored key is checked by decrypting it and splitting it into
// positions. A test that generates twice has to free the refused instruction in between, because a
// refused remittance stays in the table without a send date.
class Homologacao : public RemessaWindowsTest {
protected:
    Homologacao() { contaComDiretorio(10); }

    // A null homologado leaves the account in homologation for that especie, so the next
    // generation stores the key; 1 makes it compare instead. The account is fixed at 10, the one
    // the constructor prepares, and id is what chaveGuardada later looks up.
    void homologacao(int id, int especie, const QVariant& homologado)
    {
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, SEQUENCIAL_CONTA_CORRENTE,"
                                    " ID_ESPECIE_COBRANCA, HOMOLOGADO) VALUES (:1, 10, :2, :3)"),
                     {id, especie, homologado});
    }
    // The instruction goes in without a SEQUENCIAL_REMESSA, which is the state the key test
    // restores by hand when it wants 980 taken up again.
    void pendente(int chave)
    {
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, CODIGO_INSTRUCAO_COBRANCA,"
                                    " SEQUENCIAL_TITULO_RECEBER, DATA, SITUACAO_APROVACAO) VALUES (:1, 2, 1000, :2, 'A')"),
                     {chave, QDateTime(QDate(2026, 12, 10), QTime(0, 0))});
    }
    // A new remittance of the pending instructions, generated under a name
    // typed (one of its own: a name another remittance holds is refused);
    // the answers are the boxes expected after the file-name dialog.
    void gera(const QStringList& mensagens, bool relatorio = false)
    {
        // The suffix is X1 on the first call of a test and X2 on the second. It is appended to the
        // name the dialog proposes, so that proposal stays part of the file name.
        const QString sufixo = QStringLiteral("X%1").arg(++m_geradas);
        listaModal([&](TF_ArquivoRemessa& lista) {
            escolheConta(lista, QStringLiteral("12345"));
            novaRemessa(lista, [&](TF_ArquivoRemessaDetalhe& d) {
                nomeArquivoModal([sufixo](TF_ArquivoRemessaDetalheArquivo& n) {
                    n.edtArquivo->setText(n.edtArquivo->text() + sufixo);
                    n.B_OK->click();
                });
                // Messages are queued in the order the generation raises them. With relatorio set,
                // the invalid-key box is followed by one more modal dialog, dismissed here, so its
                // answer has to sit right behind that message and before any later one.
                for (const QString& m : mensagens) {
                    dialogs->answerMessage(kel::ui::mrOK, m);
                    if (relatorio && m.startsWith(QStringLiteral("Chave inválida")))
                        dialogs->answerModal([](QDialog&) { return int(QDialog::Rejected); });
                }
                d.b_Enviar->click();
            });
        });
    }
    // The split keeps empty pieces, so a blank parameter still holds its place and an index always
    // names the same field of the key.
    QStringList chaveGuardada(int id)
    {
        const QString cifrada = valor(QStringLiteral("SELECT CHAVE_REMESSA_RETORNO FROM TORVA_FIN.HOMOLOGACAO_BOLETO"
                                                     " WHERE ID_HOMOLOGACAO_BOLETO = :1"), {id}).toString();
        return kel::core::Criptografia(QStringLiteral("D"), cifrada, QString()).split(QLatin1Char('|'));
    }
    // Ordering by field name makes the result comparable with a literal list, and the user filter
    // leaves out rows planted for somebody else.
    QList<QStringList> divergencias()
    {
        QList<QStringList> r;
        kel::db::Query q(&db());
        q.setSQL(QStringLiteral("SELECT CAMPO_ALTERADO, VALOR_ANTIGO, VALOR_NOVO FROM TORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO"
                                " WHERE USUARIO = 'KELMORAN' ORDER BY CAMPO_ALTERADO"));
        q.Open();
        for (; !q.Eof(); q.Next())
            r.append({q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString()});
        return r;
    }
    // A refused remittance keeps a null DATA_ENVIO and is not counted, so an unchanged number
    // after gera means nothing was sent.
    int enviadas() { return valor(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.REMESSA WHERE DATA_ENVIO IS NOT NULL")).toInt(); }
    int m_geradas = 0;
};

const QString kConcluido = QStringLiteral("Processo de Geração do Arquivo concluído!");
const QString kEmHomologacao = QStringLiteral("ATENÇÃO! Conta Corrente em Homologação!");
// gera recognises this text by its opening words; if they change, the dialog that follows the box
// is no longer answered.
const QString kChaveInvalida =
    QStringLiteral("Chave inválida! Não é possível gerar a remessa porque a parametrização homologada foi alterada!");

TEST_F(Homologacao, KeyStoredInHomologationThenComparedFieldByField)
{
    homologacao(1, 1, QVariant());
    // Another operator's divergences are not this check's.
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO (USUARIO, CAMPO_ALTERADO) VALUES ('OUTRO', 'x')"));
    gera({kEmHomologacao, kConcluido});
    EXPECT_EQ(enviadas(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT HOMOLOGADO FROM TORVA_FIN.HOMOLOGACAO_BOLETO")).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT USUARIO_CHAVE_REMESSA_RET || '/' || VERSAO_CHAVE_REMESSA_RET"
                                   " FROM TORVA_FIN.HOMOLOGACAO_BOLETO")).toString(),
              QStringLiteral("KELMORAN/1"));
    EXPECT_EQ(valor(QStringLiteral("SELECT TIPO || '/' || SEQUENCIAL_TITULO_RECEBER || '/' || USUARIO"
                                   " FROM TORVA_FIN.HISTORICO_HOMOLOGACAO")).toString(),
              QStringLiteral("R/1000/KELMORAN"));
    const QStringList chave = chaveGuardada(1);
    // The size is asserted before the indexed reads below, which would run past the end of a
    // shorter key.
    ASSERT_EQ(chave.size(), 76);
    EXPECT_EQ(chave[63], QStringLiteral("CB"));                                 // Prefixo Remessa
    EXPECT_EQ(chave[62], QStringLiteral("ex_gera_remessa_cobranca_bradesco"));  // Comando Remessa
    EXPECT_EQ(chave[0], QStringLiteral("1234567"));                             // Código Cedente

    // Homologated: a changed prefix is one divergence, and the remittance is refused.
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = 1"));
    // The stored key holds CB at position 63, so XX differs in that one place and yields a single
    // row with the old and the new value.
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET PREFIXO_REMESSA = 'XX' WHERE SEQUENCIAL_CONTA_CORRENTE = 10"));
    pendente(980);
    gera({kChaveInvalida}, true);
    EXPECT_EQ(enviadas(), 1);
    EXPECT_EQ(divergencias(), (QList<QStringList>{{QStringLiteral("Prefixo Remessa"), QStringLiteral("CB"), QStringLiteral("XX")}}));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO WHERE USUARIO = 'OUTRO'")).toInt(), 1);

    // A value to liquidate added: the key has a field more.
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET PREFIXO_REMESSA = NULL, VALOR_LIQUIDAR_RETORNO = 'S'"
                                " WHERE SEQUENCIAL_CONTA_CORRENTE = 10"));
    // The refused run left an unsent remittance holding instruction 980. Removing it and clearing
    // the instruction's link makes 980 pending again for the next run.
    db().ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.REMESSA WHERE DATA_ENVIO IS NULL"));
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = NULL WHERE SEQUENCIAL_INSTRUCAO_RECEBER = 980"));
    gera({QStringLiteral("Houve Alteração na quantidade de registro que compõem a chave de homologação!"), kChaveInvalida}, true);
    // A different number of fields gives one row with the two counts and no field-by-field rows.
    // The recorded count is one below the split size: the stored key splits into 76 pieces and is
    // recorded as 75, and the added field makes it 76. The XX row of the previous run must be gone
    // too.
    EXPECT_EQ(divergencias(), (QList<QStringList>{{QStringLiteral("ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE"),
                                                   QStringLiteral("75"), QStringLiteral("76")}}));
    EXPECT_EQ(enviadas(), 1);

    // Back to the homologated parameters: the remittance goes.
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET VALOR_LIQUIDAR_RETORNO = NULL WHERE SEQUENCIAL_CONTA_CORRENTE = 10"));
    db().ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.REMESSA WHERE DATA_ENVIO IS NULL"));
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = NULL WHERE SEQUENCIAL_INSTRUCAO_RECEBER = 980"));
    // PREFIXO_REMESSA is still null here, not CB, and the key matches all the same, so for this
    // account a null prefix yields CB. The homologation warning is not expected, since HOMOLOGADO
    // is now 1.
    gera({kConcluido});
    EXPECT_EQ(enviadas(), 2);
    EXPECT_TRUE(divergencias().isEmpty());
}

// The generation opens a reduced set of columns; this test proves that the reduction changes
// neither the key nor a byte of the file. The checks run inside the detail callback because they
// reuse its window and datasets.
TEST_F(Homologacao, GenerationOpensTheColumnsItReadsAndWritesWhatEveryColumnWrites)
{
    homologacao(1, 1, QVariant());
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("12345"));
        novaRemessa(lista, [&](TF_ArquivoRemessaDetalhe& d) {
            nomeArquivoModal([](TF_ArquivoRemessaDetalheArquivo& n) { n.B_OK->click(); });
            dialogs->answerMessage(kel::ui::mrOK, kEmHomologacao);
            dialogs->answerMessage(kel::ui::mrOK, kConcluido);
            d.b_Enviar->click();
            EXPECT_FALSE(dialogs->pending());
            // Inside a lambda a failed ASSERT leaves only the lambda, so the callers around it
            // still run to their end.
            ASSERT_EQ(enviadas(), 1);
            // The generation computed fewer columns than the dataset has.
            EXPECT_LT(d.qryRemessaCNAB400.FieldCount(), ColunasRemessaCNAB400().size());
            // The name and the bytes are copied now, because the second pass below replaces
            // d.nome_arquivo and reopens the dataset.
            const QString gerado = d.nome_arquivo;
            const QByteArray arquivo = testsupport::readFile(gerado);
            ASSERT_EQ(testsupport::readLines(gerado).size(), 3);
            const QStringList chave = chaveGuardada(1);
            ASSERT_EQ(chave.size(), 76);

            // The same writer and the same key on every column of the dataset.
            const double remessa = valor(QStringLiteral("SELECT SEQUENCIAL_REMESSA FROM TORVA_FIN.REMESSA")).toDouble();
            AbreRemessaCNAB400(d, 237, remessa);
            ASSERT_EQ(d.qryRemessaCNAB400.FieldCount(), ColunasRemessaCNAB400().size());
            QString todas;
            MontaChaveHomologacao(d.qryRemessaCNAB400, d.Q_Banco, todas);
            EXPECT_EQ(chave, todas.split(QLatin1Char('|')));
            const kel::module::ExportResult r = kel::module::findExport("ex_gera_remessa_cobranca_bradesco");
            ASSERT_EQ(r.status, kel::module::ExportLookup::Found);
            // With the old name, a writer that produced nothing would still compare equal to the
            // file left by the first pass.
            d.nome_arquivo = QDir(dir.path()).filePath(QStringLiteral("todas.rem"));
            TF_ArquivoRemessaDetalhe* janela = &d;
            // The export takes the address of a window pointer, hence the local variable. The cast
            // is not checked by the compiler, so this signature must stay the same as the exported
            // function's.
            reinterpret_cast<void (*)(TF_ArquivoRemessaDetalhe**)>(r.function)(&janela);
            EXPECT_EQ(testsupport::readFile(d.nome_arquivo), arquivo);
        });
    });
}

// The homologation lookup goes by account and species together. A title whose pair has no row must
// not end the check for the titles after it.
TEST_F(Homologacao, APairWithoutHomologationSkipsOnlyThatPair)
{
    // Title 1000 (species 1) has no homologation row; a title of species 900
    // of the same account, later in the remittance, has one in homologation.
    remessavolume::criaCarteiraEmpresa(db());
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO,"
                                " NUMERO_TITULO_BANCO, CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE,"
                                " SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, CODIGO_ESPECIE, VALOR, SITUACAO_APROVACAO,"
                                " HOMOLOGACAO, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO, MULTA, MORA_DIARIA, DESCONTO)"
                                " VALUES (1011, 'NF1011-1', '1011', 237, 1, 1, 101, 10, 900, 'DM', 80, 'A', 1, 1, :1, :2, 0, 0, 0)"),
                 {QDateTime(QDate(2026, 12, 1), QTime(0, 0)), QDateTime(QDate(2027, 1, 30), QTime(0, 0))});
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, CODIGO_INSTRUCAO_COBRANCA,"
                                " SEQUENCIAL_TITULO_RECEBER, DATA, SITUACAO_APROVACAO) VALUES (990, 1, 1011, :1, 'A')"),
                 {QDateTime(QDate(2026, 12, 1), QTime(0, 0))});
    // Only species 900 gets a row, so the key can be stored only if the check goes on past title
    // 1000.
    homologacao(2, 900, QVariant());
    gera({kEmHomologacao, kConcluido});
    EXPECT_EQ(enviadas(), 1);
    EXPECT_EQ(chaveGuardada(2).size(), 76);
    // The query has no filter, so a history row written for title 1000 could surface here in place
    // of 1011.
    EXPECT_EQ(valor(QStringLiteral("SELECT SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.HISTORICO_HOMOLOGACAO")).toInt(), 1011);
}

TEST_F(Homologacao, ListReportShowsTheRemittancesInstructionsAndTotals)
{
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA,"
                                " NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE) VALUES (960, 1, 237, :1, 4, 10)"),
                 {QDateTime(QDate(2026, 12, 11), QTime(9, 0))});
    // The instruction title 1000 already has becomes the report's first line; 991, inserted next
    // on the same title, becomes the second.
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = 960 WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_REMESSA,"
                                " CODIGO_INSTRUCAO_COBRANCA, SEQUENCIAL_TITULO_RECEBER, DATA, COMPLEMENTO)"
                                " VALUES (991, 960, 4, 1000, :1, '12,5')"),
                 {QDateTime(QDate(2026, 12, 11), QTime(0, 0))});
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("12345"));
        auto relatorio = RelatorioRemessa::monta(*lista.Q_Relatorio, 960);
        EXPECT_EQ(relatorio->titulo, QStringLiteral("Remessa de Títulos Bancários"));
        ASSERT_EQ(relatorio->linhas.size(), 2);
        EXPECT_EQ(relatorio->linhas[0][0], QStringLiteral("NF1000-1"));
        EXPECT_EQ(relatorio->linhas[0][4], QStringLiteral("150,00"));
        EXPECT_EQ(relatorio->linhas[1][6], QStringLiteral("12,50"));
        // The title's value counts once per instruction: two lines on title 1000 give 150,00 +
        // 150,00 = 300,00.
        EXPECT_EQ(relatorio->totais[4], QStringLiteral("300,00"));
        // Only instruction 991 carries a complement, stored as the text 12,5 and shown with two
        // decimals, so the total equals that single line.
        EXPECT_EQ(relatorio->totais[6], QStringLiteral("12,50"));
        EXPECT_EQ(relatorio->cabecalho[3].second, QStringLiteral("4"));
        EXPECT_EQ(relatorio->usuario, QStringLiteral("KELMORAN"));
        // The answer is queued first because the print button opens the preview modally and the
        // click returns only after it closes.
        dialogs->answerModal([](QDialog& d) {
            // The cast is unchecked and relies on the preview being the dialog the print button
            // opens.
            auto& preview = static_cast<TCF_Preview7&>(d);
            EXPECT_GE(preview.PageCount(), 1);
            preview.resize(820, 1000);
            // Pending events are handled so that the new size is laid out before the screenshot is
            // taken.
            QCoreApplication::processEvents();
            testsupport::saveScreenshot(preview, QStringLiteral("remessa_relatorio_lista"));
            return int(QDialog::Rejected);
        });
        lista.B_Print->click();
    });
}

} // namespace
