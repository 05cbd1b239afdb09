/*
 * Builds CNAB 400 return files and drives the remittance and return windows for the tests. Answers
 * are queued on the shared scripted dialogs before the click that asks for them, in the order the
 * boxes appear, and a window's callback runs while that window is shown. A test therefore nests
 * its calls: listaRetorno(), inside it novoRetorno() or alteraRetorno(), and inside that importa()
 * followed by processa(). Helpers beside these prepare titles, force insert failures and read the
 * stored errors. The last functions serve child processes, which start the library themselves on a
 * database given by name.
 */
#include "CaminhoRetorno.h"
#include "core/GlobalLibrary.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "workbench/ExibeJanela.h"
#include <QFile>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace workbenchtest {

// Starts from 400 blanks and overwrites fields in place, so positions that are not written stay
// blank. A value must have its field's full width: a shorter one leaves blanks behind it, a longer
// one runs into the next field.
QByteArray DetalheRetorno::linha() const
{
    QByteArray l(400, ' ');
    // Positions are counted from 1 as in the record layout, offsets from 0. The 13 digits at
    // position 254 fill offsets 253 to 265, and the 6 digits at 395 end exactly at 400.
    auto poe = [&l](int p, const QByteArray& v) { l.replace(p - 1, v.size(), v); };
    poe(1, "1");
    poe(2, "02");
    poe(21, "00090123400123456");
    poe(38, seuNumero);
    poe(71, nossoNumero);
    poe(108, "1");
    poe(109, ocorrencia);
    // Dates take six digits, day first: 15 January 2027 becomes 150127.
    poe(111, movimento.toString(QStringLiteral("ddMMyy")).toLatin1());
    poe(176, "0000000000000");
    poe(189, "0000000000000");
    poe(241, desconto);
    poe(254, pago);
    poe(296, credito.toString(QStringLiteral("ddMMyy")).toLatin1());
    poe(319, "0000000000");
    poe(395, sequencia);
    return l;
}

// Key 2001 gives 0000000010 plus 000000000002001 as control number and 00000002001 as bank number,
// the same bank number that copiasDoTitulo1000() stores. Call both with the same range. With n at
// 0 the list is empty.
QList<DetalheRetorno> detalhesDasCopias(int primeiro, int n)
{
    QList<DetalheRetorno> r;
    for (int k = primeiro; k < primeiro + n; ++k) {
        DetalheRetorno d;
        d.seuNumero = "0000000010" + QByteArray::number(k).rightJustified(15, '0');
        d.nossoNumero = QByteArray::number(k).rightJustified(11, '0');
        // The header is record 1, so the first detail gets 000002.
        d.sequencia = QByteArray::number(k - primeiro + 2).rightJustified(6, '0');
        r << d;
    }
    return r;
}

// An existing file of the same name is overwritten. The QFile closes when the function returns, so
// the content is on disk before the caller hands the path to a window.
QString CaminhoRetornoTest::arquivoRetorno(const QList<DetalheRetorno>& detalhes, const QString& nome)
{
    QByteArray conteudo;
    QByteArray cabecalho(400, ' ');
    cabecalho.replace(0, 9, "02RETORNO");
    cabecalho.replace(394, 6, "000001");
    conteudo += cabecalho + "\r\n";
    for (const DetalheRetorno& d : detalhes)
        conteudo += d.linha() + "\r\n";
    QByteArray trailer(400, ' ');
    trailer.replace(0, 1, "9");
    // Counts the header and the trailer as well: one detail gives 000003.
    trailer.replace(394, 6, QByteArray::number(detalhes.size() + 2).rightJustified(6, '0'));
    conteudo += trailer + "\r\n";
    const QString caminho = dir.filePath(nome);
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    f.write(conteudo);
    return caminho;
}

void CaminhoRetornoTest::listaRetorno(const std::function<void(TF_ArquivoRetorno&)>& work)
{
    // Queued before the window is shown. The lambda copies work, so it does not depend on the
    // caller's function object.
    dialogs->answerModal([work](QDialog& d) {
        work(static_cast<TF_ArquivoRetorno&>(d));
        return int(QDialog::Rejected);
    });
    // The window has to be built first, because the next line reaches it only through the global
    // F_ArquivoRetorno.
    new TF_ArquivoRetorno();
    kel::workbench::ExibeJanela(F_ArquivoRetorno, true);
}

void CaminhoRetornoTest::novoRetorno(TF_ArquivoRetorno& lista, const std::function<void(TF_ArquivoRetornoDetalhe&)>& work)
{
    dialogs->answerModal([work](QDialog& d) {
        auto& detalhe = static_cast<TF_ArquivoRetornoDetalhe&>(d);
        detalhe.DBEContaCorrente->setText(QStringLiteral("12345"));
        // Setting the text from code moves no focus, so the exit handler that looks up the account
        // is called by hand, after the text is in place.
        detalhe.DBEContaCorrenteExit();
        work(detalhe);
        // The operator stores the return's row before leaving ("Gravar").
        if (F_ArquivoRetorno && F_ArquivoRetorno->Main_CDS->State() != kel::data::DataSetState::Browse) {
            F_ArquivoRetorno->Main_CDS->Post();
            F_ArquivoRetorno->Main_CDS->ApplyUpdates(0);
        }
        return int(QDialog::Rejected);
    });
    // Opening comes last: the click shows the detail window and runs the callback queued above.
    lista.B_Novo->click();
}

void CaminhoRetornoTest::importa(TF_ArquivoRetornoDetalhe& d, const QString& arquivo, int ignoradas)
{
    dialogs->answerOpen(arquivo);
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Processo de Importação de títulos do Arquivo concluído!"));
    if (ignoradas > 0)
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("%1 linha(s) do arquivo não foram importadas").arg(ignoradas));
    // Answering No keeps import and processing apart, so a test can look at the stored lines
    // before it calls processa().
    dialogs->answerMessage(kel::ui::mrNo, QStringLiteral("Deseja processar o retorno?"));
    d.B_ImportarArquivo->click();
}

void CaminhoRetornoTest::processa(TF_ArquivoRetornoDetalhe& d, const QString& textoFinal, bool liquidados)
{
    dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar os títulos importados?"));
    // The extra question is expected between the confirmation and the final box; with liquidados
    // false, no answer is queued for it.
    if (liquidados)
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("contém títulos já liquidados"));
    dialogs->answerMessage(kel::ui::mrOK, textoFinal);
    d.B_ProcessarRetornoClick();
}

std::map<int, QStringList> CaminhoRetornoTest::errosPorLinha()
{
    std::map<int, QStringList> erros;
    kel::db::Query q(&db());
    // The map sorts by file line, while ordering by the row's id keeps several messages of one
    // line in the order they were stored.
    q.setSQL(QStringLiteral("SELECT LINHA, MENSAGEM FROM TORVA_FIN.LOG_RETORNO_ERRO ORDER BY ID_LOG_RETORNO_ERRO"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        erros[q.Fields(0).AsInteger()].append(q.Fields(1).AsString());
    return erros;
}

// RAISE(ABORT) undoes only the failing insert and leaves the transaction open, so undoing earlier
// postings is left to the code under test. The trigger name is fixed: a second call on the same
// database fails and is reported as a test failure.
void CaminhoRetornoTest::falhaAoInserir(const QString& tabela)
{
    const QByteArray sql = "CREATE TRIGGER falha_teste BEFORE INSERT ON " + tabela.toLatin1() +
                           " BEGIN SELECT RAISE(ABORT, 'falha provocada pelo teste'); END;";
    char* erro = nullptr;
    if (sqlite3_exec(db().handle(), sql.constData(), nullptr, nullptr, &erro) != SQLITE_OK) {
        ADD_FAILURE() << erro;
        // SQLite allocates the message of sqlite3_exec, so it must be released with sqlite3_free.
        sqlite3_free(erro);
    }
}

void CaminhoRetornoTest::copiasDoTitulo1000(int primeiro, int n)
{
    // One transaction spares a commit for each row when n is large.
    db().StartTransaction();
    for (int k = primeiro; k < primeiro + n; ++k)
        db().ExecSQL(QStringLiteral(
                         "INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO, "
                         "CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, "
                         "CODIGO_ESPECIE, VALOR, DATA_EMISSAO, DATA_VENCIMENTO, SITUACAO_APROVACAO, HOMOLOGACAO, CODIGO_INDICE) "
                         "SELECT :1, :2, :3, CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE, "
                         "ID_ESPECIE_COBRANCA, CODIGO_ESPECIE, VALOR, DATA_EMISSAO, DATA_VENCIMENTO, SITUACAO_APROVACAO, "
                         "HOMOLOGACAO, CODIGO_INDICE FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000"),
                     {k, QStringLiteral("NF%1").arg(k), QStringLiteral("%1").arg(k, 11, 10, QLatin1Char('0'))});
    db().Commit();
}

// Each answer is registered before the click that needs it: the add window before b_Adiciona, the
// file name window and the completion box before b_Enviar, and the detail window before B_Novo.
QString CaminhoRetornoTest::remessaDoTitulo1000()
{
    contaComDiretorio(10);
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("12345"));
        detalheModal([&](TF_ArquivoRemessaDetalhe& detalhe) {
            adicionaModal(1, &detalhe);
            detalhe.b_Adiciona->click();
            nomeArquivoModal([](TF_ArquivoRemessaDetalheArquivo& d) { d.B_OK->click(); });
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Processo de Geração do Arquivo concluído!"));
            detalhe.b_Enviar->click();
        });
        lista.B_Novo->click();
    });
    return valor("SELECT NOME_ARQUIVO FROM TORVA_FIN.REMESSA").toString();
}

namespace {

// Wraps a plain function as a test body, so that RegisterTest can create the test at run time.
class Filho : public ::testing::Test {
public:
    explicit Filho(void (*corpo)()) : m_corpo(corpo) {}
    void TestBody() override { m_corpo(); }

private:
    void (*m_corpo)();
};

} // namespace

bool registraFilho(const char* variavel, const char* suite, const char* nome, void (*corpo)())
{
    // True for an unset and for an empty variable, so the parent must give it a value.
    // Registration has to happen before RUN_ALL_TESTS.
    if (qEnvironmentVariableIsEmpty(variavel))
        return false;
    ::testing::RegisterTest(suite, nome, nullptr, nullptr, __FILE__, __LINE__,
                            [corpo]() -> ::testing::Test* { return new Filho(corpo); });
    return true;
}

// Unlike novoRetorno(), it enters no account and stores no row on leaving; the return must already
// be current in the list.
void alteraRetorno(testsupport::ScriptedDialogsGuard& dialogs, TF_ArquivoRetorno& lista,
                   const std::function<void(TF_ArquivoRetornoDetalhe&)>& work)
{
    dialogs->answerModal([work](QDialog& d) {
        work(static_cast<TF_ArquivoRetornoDetalhe&>(d));
        return int(QDialog::Rejected);
    });
    lista.B_Altera->click();
}

void processaRetornoDoBanco(testsupport::ScriptedDialogsGuard& dialogs, const QString& banco, int esperaBloqueio,
                            const std::function<void(TF_ArquivoRetornoDetalhe&)>& naJanela)
{
    kel::host::Library library;
    library.start("test");
    // Set ahead of dbSync(), so the wait already applies there; with 0 the connection keeps its
    // own setting.
    if (esperaBloqueio > 0)
        Global_Library->DBXConnection.setBusyTimeout(esperaBloqueio);
    library.dbSync(QStringLiteral("SERVER NAME=") + banco + QStringLiteral("\r\nUSER NAME=KELMORAN\r\nPASSWORD=demo\r\nDEFAULT COMPANY=1"));
    // Capturing by reference works because the window is shown modally and the callback has
    // finished before this function returns.
    dialogs->answerModal([&](QDialog& dl) {
        auto& lista = static_cast<TF_ArquivoRetorno&>(dl);
        lista.B_LocalizaClick(lista.B_Localiza);
        alteraRetorno(dialogs, lista, naJanela);
        return int(QDialog::Rejected);
    });
    new TF_ArquivoRetorno();
    kel::workbench::ExibeJanela(F_ArquivoRetorno, true);
    EXPECT_FALSE(dialogs->pending());
}

} // namespace workbenchtest
