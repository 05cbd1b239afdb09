// The whole main road through the real windows on a fresh demo database:
// the remittance of title 1000 generated, the bank's Bradesco return built
// from the record positions, imported, reviewed and processed.
#include "CaminhoRetorno.h"
#include "core/GlobalLibrary.h"
#include "platform/db/Connection.h"
#include "workbench/ExibeJanela.h"
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QToolButton>

using namespace workbenchtest;

namespace {

// Every window here is modal, so its checks and clicks sit in callbacks that run while it is
// shown. The import belongs to the inner window and the inner window to the list, hence the
// nesting. Each test builds its return file first and then hands it to retorno().
class CaminhoPrincipal : public CaminhoRetornoTest {
protected:
    // Steps 6-10 on the return of the remittance's title; `antes` runs on the
    // detail window after the import and the review.
    void retorno(const QString& arquivo, const QString& textoFinal, const std::function<void(TF_ArquivoRetornoDetalhe&)>& antes = {})
    {
        listaRetorno([&](TF_ArquivoRetorno& lista) {
            EXPECT_EQ(lista.EmpresaSelecionada(), 1);
            novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
                // Account 10 is what the typed number 12345 resolves to; novoRetorno() enters it
                // before this callback starts.
                EXPECT_EQ(d.SequencialContaCorrente(), 10);
                EXPECT_EQ(d.rgLayout->ItemIndex(), 1);
                importa(d, arquivo);
                // 9. The review shows the line.
                ASSERT_EQ(d.cdsRetorno.RecordCount(), 1);
                EXPECT_EQ(d.cdsRetorno.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsInteger(), 1000);
                EXPECT_TRUE(d.B_ProcessarRetorno->isEnabled());
                // The hook runs between import and processing, the one moment when the line is
                // stored but nothing is posted. An empty std::function tests false and is skipped,
                // since calling it would throw.
                if (antes)
                    antes(d);
                // Processing comes last because it changes the rows that the hook inspects.
                processa(d, textoFinal);
            });
        });
    }
};

TEST_F(CaminhoPrincipal, RemittanceThenReturnImportedReviewedAndPostedOnce)
{
    const QString rem = remessaDoTitulo1000();   // steps 1-5
    ASSERT_TRUE(QFileInfo::exists(rem));
    // value(1) is the remittance's second line, its first detail. The 25 characters are account 10
    // in ten digits followed by title 1000 in fifteen, and linha() writes them back at position
    // 38. On a shorter file value(1) gives an empty line, so the comparison fails without reading
    // past the end.
    const QString seuNumero = testsupport::field(testsupport::readLines(rem).value(1), 38, 25);
    EXPECT_EQ(seuNumero, QStringLiteral("0000000010000000000001000"));

    DetalheRetorno detalhe;
    detalhe.seuNumero = seuNumero.toLatin1();
    // The credit date is a day later than the default movement date, so the check on the
    // movement's DATA below can tell which of the two was posted.
    detalhe.credito = QDate::currentDate().addDays(1);
    const QString arquivo = arquivoRetorno({detalhe});
    // Read before processing, because afterwards the file is no longer found under this name; the
    // bytes are compared with the copy kept in RETORNO.
    const QByteArray bytes = testsupport::readFile(arquivo);
    retorno(arquivo, QStringLiteral("Processamento concluído!\rForam processadas 1 linhas."), [&](TF_ArquivoRetornoDetalhe&) {
        // 8. What the import stored.
        EXPECT_EQ(valor("SELECT SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.ARQUIVO_RETORNO").toInt(), 1000);
        EXPECT_EQ(valor("SELECT SEQUENCIAL_CONTA_CORRENTE FROM TORVA_FIN.ARQUIVO_RETORNO").toInt(), 10);
        EXPECT_EQ(valor("SELECT CODIGO_OCORRENCIA FROM TORVA_FIN.ARQUIVO_RETORNO").toInt(), 6);
        // The record carries 0000000015000, whose last two digits are decimals: 15000 / 100 =
        // 150.00.
        EXPECT_EQ(valor("SELECT VALOR_PAGO FROM TORVA_FIN.ARQUIVO_RETORNO").toDouble(), 150.0);
        EXPECT_EQ(valor("SELECT VALOR_BRUTO FROM TORVA_FIN.ARQUIVO_RETORNO").toDouble(), 150.0);
        // These two flags announce what processing will post: the instruction and the bank
        // movement counted after it.
        EXPECT_EQ(valor("SELECT EXECUTA_RET_INSTRUCAO FROM TORVA_FIN.ARQUIVO_RETORNO").toInt(), 1);
        EXPECT_EQ(valor("SELECT EXECUTA_MOV_BANCARIO FROM TORVA_FIN.ARQUIVO_RETORNO").toInt(), 1);
        EXPECT_EQ(valor("SELECT ESTRUTURA FROM TORVA_FIN.LOG_RETORNO").toString(), QStringLiteral("OK"));
        EXPECT_EQ(valor("SELECT REGISTROS FROM TORVA_FIN.LOG_RETORNO").toInt(), 1);
        // The import alone leaves the log unprocessed; the same column is expected to be 1 once
        // processa() has run.
        EXPECT_EQ(valor("SELECT PROCESSADO FROM TORVA_FIN.LOG_RETORNO").toInt(), 0);
    });
    // No scripted answer may be left over: a box that was expected but not shown would still be
    // pending here.
    EXPECT_FALSE(dialogs->pending());

    // 10. One instruction, one movement, one receipt; the line OK; the log.
    const QVariant retorno = valor("SELECT SEQUENCIAL_RETORNO FROM TORVA_FIN.RETORNO");
    // Filtering by code 20 and by this return keeps other instructions of the title, such as the
    // one the remittance sent, out of the count.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1000 "
                    "AND CODIGO_INSTRUCAO_COBRANCA = 20 AND SEQUENCIAL_RETORNO = :1", {retorno}).toInt(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO").toInt(), 1);
    EXPECT_EQ(valor("SELECT ORIGEM FROM TORVA_FIN.MOVIMENTO_BANCARIO").toString(), QStringLiteral("R"));
    EXPECT_EQ(valor("SELECT VALOR FROM TORVA_FIN.MOVIMENTO_BANCARIO").toDouble(), 150.0);
    EXPECT_EQ(valor("SELECT SEQUENCIAL_CONTA_CORRENTE FROM TORVA_FIN.MOVIMENTO_BANCARIO").toInt(), 10);
    EXPECT_EQ(valor("SELECT TO_CHAR(DATA, 'DD/MM/YYYY') FROM TORVA_FIN.MOVIMENTO_BANCARIO").toString(),
              detalhe.credito.toString(QStringLiteral("dd/MM/yyyy")));
    // The subquery ties the receipt to the movement. It names a single movement because the count
    // above has already been checked to be 1.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1000 "
                    "AND VALOR_BRUTO = 150 AND VALOR_LIQUIDO = 150 AND SEQUENCIAL_MOVIMENTO_BANCARIO = "
                    "(SELECT SEQUENCIAL_MOVIMENTO_BANCARIO FROM TORVA_FIN.MOVIMENTO_BANCARIO)").toInt(), 1);
    EXPECT_EQ(valor("SELECT SITUACAO FROM TORVA_FIN.ARQUIVO_RETORNO").toString(), QStringLiteral("O"));
    EXPECT_EQ(valor("SELECT IMPORTADOS FROM TORVA_FIN.LOG_RETORNO").toInt(), 1);
    EXPECT_EQ(valor("SELECT PROCESSADO FROM TORVA_FIN.LOG_RETORNO").toInt(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ITEM WHERE LIQUIDADO = 1 AND SEQUENCIAL_TITULO_RECEBER = 1000").toInt(), 1);
    EXPECT_EQ(valor("SELECT ARQUIVO_RETORNO FROM TORVA_FIN.RETORNO").toByteArray(), bytes);
    // After a successful run the file's own name is free and the .BAK name is taken; the failing
    // test below expects the file to stay where it was.
    EXPECT_FALSE(QFileInfo::exists(arquivo));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("CB0101A.BAK"))));

    // The list shows it processed; a second processing is refused.
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        // The search comes first because alteraRetorno() opens whichever return is current in the
        // list.
        lista.B_LocalizaClick(lista.B_Localiza);
        EXPECT_EQ(lista.Main_CDS->FieldByName(QStringLiteral("SITUACAO")).AsString(), QStringLiteral("Processada"));
        alteraRetorno(dialogs, lista, [&](TF_ArquivoRetornoDetalhe& d) {
            EXPECT_FALSE(d.B_ProcessarRetorno->isEnabled());
            // The refusal follows the confirmation, so a Yes has to be queued ahead of it.
            dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar os títulos importados?"));
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("já foi processado"));
            // The handler is called directly because click() does nothing on a disabled button.
            // guarded() returning false shows that the handler did not run to its normal end.
            EXPECT_FALSE(kel::ui::guarded([&] { d.B_ProcessarRetornoClick(); }));
        });
    });
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO").toInt(), 1);

    // The same file imported into another return of the account is refused.
    QFile::copy(dir.filePath(QStringLiteral("CB0101A.BAK")), dir.filePath(QStringLiteral("CB0101B.RET")));
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            // The copy has the same bytes under another name, so the refusal cannot rest on the
            // file name. importa() is not used here: its completion box and processing question
            // would stay pending.
            dialogs->answerOpen(dir.filePath(QStringLiteral("CB0101B.RET")));
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Este arquivo já foi processado nesta conta"));
            d.B_ImportarArquivo->click();
            EXPECT_EQ(d.cdsRetorno.RecordCount(), 0);
        });
    });
    // Still the single line of the first import; the refused file added none.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO").toInt(), 1);
    EXPECT_FALSE(dialogs->pending());
}

TEST_F(CaminhoPrincipal, ABlockFailurePostsNothingAndRejectsTheLine)
{
    const QString rem = remessaDoTitulo1000();   // steps 1-5
    DetalheRetorno detalhe;
    detalhe.seuNumero = testsupport::field(testsupport::readLines(rem).value(1), 38, 25).toLatin1();
    const QString arquivo = arquivoRetorno({detalhe});
    // The trigger goes in after the remittance, just before processing, and hits only the receipt.
    // The name is the table's own name inside SQLite, with two underscores, because the trigger is
    // created on the raw handle.
    falhaAoInserir(QStringLiteral("TORVA_FIN__RECEBIMENTO_TITULO"));
    retorno(arquivo, QStringLiteral("Existe 1 linha(s) com inconsistência no Retorno."));
    EXPECT_FALSE(dialogs->pending());

    // Neither the instruction nor the movement may remain although only the receipt's insert
    // fails: the three postings of a line stand or fall together.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE CODIGO_INSTRUCAO_COBRANCA = 20").toInt(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO").toInt(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO").toInt(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ITEM").toInt(), 0);
    // A posted line ends as O, a rejected one as R with REJEITADO set.
    EXPECT_EQ(valor("SELECT SITUACAO FROM TORVA_FIN.ARQUIVO_RETORNO").toString(), QStringLiteral("R"));
    EXPECT_EQ(valor("SELECT REJEITADO FROM TORVA_FIN.ARQUIVO_RETORNO").toInt(), 1);
    EXPECT_EQ(valor("SELECT REJEITADOS FROM TORVA_FIN.LOG_RETORNO").toInt(), 1);
    EXPECT_EQ(valor("SELECT PROCESSADO FROM TORVA_FIN.LOG_RETORNO").toInt(), 0);
    // The stored message is the title's key followed directly by the text that the trigger raises
    // in falhaAoInserir().
    EXPECT_TRUE(valor("SELECT MENSAGEM FROM TORVA_FIN.LOG_RETORNO_ERRO").toString().contains(
        QStringLiteral("Chave Tit(1000)falha provocada pelo teste")));
    EXPECT_TRUE(QFileInfo::exists(arquivo));
}

} // namespace
