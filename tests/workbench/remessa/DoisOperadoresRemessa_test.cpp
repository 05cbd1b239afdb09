// Two operators on the remittance road, each on a connection of its own: the
// library's windows on one, the other operator's steps on the other, put at
// each boundary of the windows' steps. Whatever the order, no instruction is
// linked to a remittance that does not exist, and a remittance another
// operator sent keeps exactly the instructions it was sent with.
#include "AntesDaCaixa.h"
#include "RemessaWindows.h"
#include "core/CoreTestSupport.h"
#include "workbench/ExibeJanela.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/ScriptedDialogs.h"
#include "ui/controls/TztPesquisa.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRadioButton>
#include <QThread>
#include <QToolButton>

using namespace workbenchtest;

namespace {

const char* const kDeOutroUsuario = "foi excluída ou enviada por outro usuário";

class DoisOperadoresRemessa : public RemessaWindowsTest {
protected:
    DoisOperadoresRemessa() { coretest::openAsAnotherUser(outro, database); }
    ~DoisOperadoresRemessa() override { kel::ui::setDialogService(semDono(*dialogs)); }
    // The other operator's step runs just before the box that holds `texto`.
    AntesDaCaixa& antesDaCaixa(const QString& texto, std::function<void()> passo)
    {
        m_antes = std::make_shared<AntesDaCaixa>(*dialogs, texto, std::move(passo));
        kel::ui::setDialogService(m_antes);
        return *m_antes;
    }

    // Instructions linked to a remittance the database does not hold.
    int orfas()
    {
        return conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO I WHERE I.SEQUENCIAL_REMESSA IS NOT NULL"
                                    " AND NOT EXISTS (SELECT 1 FROM TORVA_FIN.REMESSA R"
                                    "  WHERE R.SEQUENCIAL_REMESSA = I.SEQUENCIAL_REMESSA)"));
    }
    int pendentes() { return conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_REMESSA IS NULL")); }
    // The instruction keys of a remittance, in order.
    QList<int> instrucoes(kel::db::Connection& c, const QVariant& remessa)
    {
        kel::db::Query q(&c);
        q.setSQL(QStringLiteral("SELECT SEQUENCIAL_INSTRUCAO_RECEBER FROM TORVA_FIN.INSTRUCAO_TITULO"
                                " WHERE SEQUENCIAL_REMESSA = :R ORDER BY 1"));
        q.ParamByName(QStringLiteral("R")).setValue(remessa);
        q.Open();
        QList<int> r;
        for (; !q.Eof(); q.Next())
            r << q.Fields(0).AsInteger();
        return r;
    }
    QList<int> instrucoes(const QVariant& remessa) { return instrucoes(db(), remessa); }
    bool existe(const QVariant& remessa)
    {
        return conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {remessa}) == 1;
    }

    // The other operator's steps, each committed on its own connection.
    // Its New: an empty remittance of today on the Bradesco account.
    void novaDoOutro(int chave)
    {
        outro.ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA,"
                                     " NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE) VALUES (:1, 1, 237, SYSDATE, :1, 10)"),
                      {chave});
    }
    // Its add: every pending instruction of the account's titles.
    int adicionaDoOutro(const QVariant& chave)
    {
        return outro.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = :1"
                                            " WHERE SEQUENCIAL_REMESSA IS NULL AND SEQUENCIAL_TITULO_RECEBER IN"
                                            " (SELECT SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.TITULO_RECEBER"
                                            "  WHERE SEQUENCIAL_CONTA_CORRENTE = 10)"),
                             {chave});
    }
    // Its purge of an empty remittance.
    void excluiDoOutro(const QVariant& chave)
    {
        outro.ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {chave});
    }
    // Its generation: the remittance recorded as sent, with what it holds
    // now (the file's instructions).
    QList<int> enviaDoOutro(const QVariant& chave)
    {
        outro.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET DATA_ENVIO = SYSDATE, USUARIO = 'OUTRO',"
                                     " NOME_ARQUIVO = 'CB_OUTRO.REM' WHERE SEQUENCIAL_REMESSA = :1"),
                      {chave});
        return instrucoes(outro, chave);
    }

    // An instruction of a title in a remittance.
    void instrucao(int chave, int titulo, int codigo, const QVariant& remessa)
    {
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_REMESSA,"
                                    " CODIGO_INSTRUCAO_COBRANCA, SEQUENCIAL_TITULO_RECEBER, DATA, SITUACAO_APROVACAO)"
                                    " VALUES (:1, :2, :3, :4, SYSDATE - 1, 'A')"),
                     {chave, remessa, codigo, titulo});
    }
    // A remittance of two days ago, not sent, holding title 1000's two
    // instructions (970, 971) and title 1002's one (972).
    void remessaComInstrucoes(int chave)
    {
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA,"
                                    " NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE) VALUES (:1, 1, 237, SYSDATE - 2, 40, 10)"),
                     {chave});
        instrucao(970, 1000, 2, chave);
        instrucao(971, 1000, 6, chave);
        instrucao(972, 1002, 2, chave);
    }

    kel::db::Connection outro;

private:
    std::shared_ptr<AntesDaCaixa> m_antes;
};

// The other operator's purge deletes (or its generation sends) the new
// remittance between this operator's New (posted when Adiciona is clicked)
// and the add dialog's OK: the add links nothing, says so, and every
// instruction stays pending.
TEST_F(DoisOperadoresRemessa, ARemittanceDeletedOrSentBeforeTheAddTakesNoInstruction)
{
    instrucao(973, 1000, 6, QVariant());
    for (const bool enviada : {false, true}) {
        SCOPED_TRACE(enviada ? "sent" : "deleted");
        const int antes = pendentes();
        ASSERT_GE(antes, 2);
        QVariant remessa;
        listaModal([&](TF_ArquivoRemessa& lista) {
            escolheConta(lista, QStringLiteral("12345"));
            detalheModal([&](TF_ArquivoRemessaDetalhe& d) {
                adicionaModal(1, &d, [&](TF_ArquivoRemessaDetalheAdiciona&) {
                    remessa = lista.Main_CDS->FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).Value();
                    ASSERT_TRUE(existe(remessa));
                    if (enviada)
                        enviaDoOutro(remessa);
                    else
                        excluiDoOutro(remessa);
                    dialogs->answerMessage(kel::ui::mrOK,
                                           QStringLiteral("A remessa %1 %2: nenhuma instrução foi adicionada.")
                                               .arg(lista.Main_CDS->FieldByName(QStringLiteral("NUMERO_REMESSA")).AsString(),
                                                    QString::fromUtf8(kDeOutroUsuario)));
                });
                d.b_Adiciona->click();
                EXPECT_EQ(d.CDS_InstrucaoTitulo->RecordCount(), 0);
            });
            lista.B_Novo->click();
        });
        EXPECT_FALSE(dialogs->pending());
        EXPECT_EQ(orfas(), 0);
        EXPECT_EQ(pendentes(), antes);
        EXPECT_TRUE(instrucoes(remessa).isEmpty());
        EXPECT_FALSE(db().InTransaction());
    }
    // With the other operator away, the same add takes the instructions.
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("12345"));
        novaRemessa(lista, [](TF_ArquivoRemessaDetalhe& d) { EXPECT_GE(d.CDS_InstrucaoTitulo->RecordCount(), 2); });
    });
    EXPECT_EQ(orfas(), 0);
}

// The other operator adds instructions (or a collection parameter row) to
// its new empty remittance between this operator's listing marking it and
// the purge's delete: the delete leaves it, and deletes the empty one beside
// it. The boundary is the list's reopening between the two steps.
TEST_F(DoisOperadoresRemessa, AnAddBetweenThePurgesMarkAndItsDeleteKeepsTheRemittance)
{
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("12345"));
        novaDoOutro(801);
        novaDoOutro(802);
        novaDoOutro(803);
        int aberturas = 0;
        int adicionadas = 0;
        const auto aoAbrir = lista.Main_CDS->AfterOpen;
        lista.Main_CDS->AfterOpen = [&](kel::data::ClientDataSet& ds) {
            if (aoAbrir)
                aoAbrir(ds);
            // The listing's own open, then the one after the marks.
            if (++aberturas == 2) {
                adicionadas = adicionaDoOutro(801);
                outro.ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.PARAMETROS_COBRANCA (ID_PARAMETRO_COBRANCA,"
                                             " SEQUENCIAL_REMESSA) VALUES (1, 802)"));
            }
        };
        lista.B_LocalizaClick(lista.B_Localiza);
        lista.Main_CDS->AfterOpen = aoAbrir;
        EXPECT_GE(aberturas, 2) << "the purge never marked the other's remittances";
        EXPECT_GE(adicionadas, 1);
        EXPECT_TRUE(lista.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_REMESSA"), 801));
        EXPECT_FALSE(lista.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_REMESSA"), 803));
    });
    EXPECT_TRUE(existe(801));
    EXPECT_TRUE(existe(802));
    EXPECT_FALSE(existe(803));
    EXPECT_FALSE(instrucoes(801).isEmpty());
    EXPECT_EQ(orfas(), 0);
    EXPECT_FALSE(dialogs->pending());
}

// The other operator sends the remittance this operator has open: at the
// confirmation of "Excluir Todos", or while the ticked removal shows its box
// about a title whose other instruction was not ticked. Nothing leaves the
// sent remittance after its send: it holds what its file holds.
TEST_F(DoisOperadoresRemessa, ARemovalAfterAnotherOperatorsSendLeavesTheSentRemittanceWhole)
{
    remessaComInstrucoes(950);
    QList<int> enviadas;
    abre(950, [&](TF_ArquivoRemessa&, TF_ArquivoRemessaDetalhe& d) {
        ASSERT_EQ(d.CDS_InstrucaoTitulo->RecordCount(), 3);
        AntesDaCaixa& passo = antesDaCaixa(QStringLiteral("Deseja remover todos os títulos dessa remessa ?"),
                                           [&] { enviadas = enviaDoOutro(950); });
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja remover todos os títulos dessa remessa ?"));
        dialogs->answerMessage(kel::ui::mrOK,
                               QStringLiteral("A remessa 40 %1: nenhuma instrução foi removida.").arg(QString::fromUtf8(kDeOutroUsuario)));
        d.b_remove->click();
        EXPECT_TRUE(passo.rodou());
        EXPECT_FALSE(db().InTransaction());
    });
    EXPECT_FALSE(dialogs->pending());
    EXPECT_EQ(enviadas, (QList<int>{970, 971, 972}));
    EXPECT_EQ(instrucoes(950), enviadas);

    // The ticked ones: 971 (title 1000's other instruction stays) and 972.
    outro.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET DATA_ENVIO = NULL WHERE SEQUENCIAL_REMESSA = 950"));
    enviadas.clear();
    abre(950, [&](TF_ArquivoRemessa&, TF_ArquivoRemessaDetalhe& d) {
        marca(d, 971);
        marca(d, 972);
        AntesDaCaixa& passo = antesDaCaixa(QStringLiteral("existem outras relacionadas nesta remessa"),
                                           [&] { enviadas = enviaDoOutro(950); });
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja remover o(s) registro(s) selecionado(s) ?"));
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Código Instrução 6 do Título NF1000-1"));
        d.b_Exclui->click();
        EXPECT_TRUE(passo.rodou());
    });
    EXPECT_FALSE(dialogs->pending());
    EXPECT_FALSE(enviadas.isEmpty());
    EXPECT_EQ(instrucoes(950), enviadas);
    EXPECT_EQ(orfas(), 0);
}

// Sent before the click, the ticked removal refuses at its first check; not
// sent, the same removal goes through (the refusal stops what it must and
// nothing more).
TEST_F(DoisOperadoresRemessa, TheRemovalsStillWorkOnARemittanceNobodySent)
{
    remessaComInstrucoes(951);
    abre(951, [&](TF_ArquivoRemessa&, TF_ArquivoRemessaDetalhe& d) {
        marca(d, 972);
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja remover o(s) registro(s) selecionado(s) ?"));
        d.b_Exclui->click();
        EXPECT_EQ(d.CDS_InstrucaoTitulo->RecordCount(), 2);
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja remover todos os títulos dessa remessa ?"));
        d.b_remove->click();
        EXPECT_EQ(d.CDS_InstrucaoTitulo->RecordCount(), 0);
    });
    EXPECT_FALSE(dialogs->pending());
    EXPECT_TRUE(instrucoes(951).isEmpty());
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO"
                                   " WHERE SEQUENCIAL_INSTRUCAO_RECEBER IN (970, 971, 972) AND SEQUENCIAL_REMESSA IS NULL")),
              3);
}

// The add dialog's look-ups read the bank and company it put under keys 1
// and 2 when shown, whatever another operator's dialog put under the same
// keys meanwhile (another bank, another company) or cleared.
TEST_F(DoisOperadoresRemessa, AnotherOperatorsKeysNeverChangeWhatTheAddDialogsLookupsList)
{
    QStringList titulos;
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("12345"));
        detalheModal([&](TF_ArquivoRemessaDetalhe& d) {
            dialogs->answerModal([&](QDialog& dl) {
                auto& a = static_cast<TF_ArquivoRemessaDetalheAdiciona&>(dl);
                const auto consulta = [&] {
                    kel::db::Query q(&db());
                    q.setSQL(a.ztPesquisa1->KelmoranOptions->SQL().join(QLatin1Char('\n')));
                    q.Open();
                    QStringList r;
                    for (; !q.Eof(); q.Next())
                        r << q.Fields(0).AsString();
                    return r;
                };
                titulos = consulta();
                // The other operator's dialog on Banco do Brasil, company 2.
                outro.ExecSQL(QStringLiteral("DELETE TORVA.CLAUSULA_IN WHERE CHAVE = 1"));
                outro.ExecSQL(QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 1)"));
                outro.ExecSQL(QStringLiteral("DELETE TORVA.CLAUSULA_IN WHERE CHAVE = 2"));
                outro.ExecSQL(QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (2, 2)"));
                EXPECT_EQ(consulta(), titulos);
                outro.ExecSQL(QStringLiteral("DELETE TORVA.CLAUSULA_IN WHERE CHAVE IN (1, 2)"));
                EXPECT_EQ(consulta(), titulos);
                return int(QDialog::Rejected);
            });
            d.b_Adiciona->click();
        });
        lista.B_Novo->click();
    });
    EXPECT_EQ(titulos, QStringList{QStringLiteral("NF1000-1")});
    EXPECT_FALSE(dialogs->pending());
}

// --- Two processes -------------------------------------------------------------------

// Signals between the parent and its children: files in a folder both see.
void sinaliza(const QDir& sinais, const char* nome)
{
    QFile(sinais.filePath(QLatin1String(nome))).open(QIODevice::WriteOnly);
}

bool aguarda(const QDir& sinais, const char* nome)
{
    for (int k = 0; k < 9000 && !QFile::exists(sinais.filePath(QLatin1String(nome))); ++k)
        QThread::msleep(20);
    return QFile::exists(sinais.filePath(QLatin1String(nome)));
}

// The child: one operator's step through the library's windows on the
// parent's database, holding at a boundary until the parent's signal.
// KEL_REM_MODO: "lista" lists the Bradesco account (the purge), holding
// between its marks and its delete ("marcou", then "exclui") when
// KEL_REM_PAUSA is set; "novo-recusado" and "novo-gera" make a new
// remittance and hold in the add dialog before its OK ("novo", then
// "segue"): the first expects the add refused, the second adds and
// generates; "envia" generates the remittance KEL_REM_CHAVE; "exclui-todos"
// holds at the confirmation of "Excluir Todos" on it ("confirma", then
// "segue") and expects the refusal.
void operadorNoFilho()
{
    const QString modo = qEnvironmentVariable("KEL_REM_MODO");
    const QDir sinais(qEnvironmentVariable("KEL_REM_SINAIS"));
    testsupport::ScriptedDialogsGuard dialogs;
    kel::ui::ScriptedDialogs& roteiro = *dialogs;
    kel::host::Library library;
    library.start("test");
    library.dbSync(QStringLiteral("SERVER NAME=") + qEnvironmentVariable("KEL_REM_BANCO")
                   + QStringLiteral("\r\nUSER NAME=KELMORAN\r\nPASSWORD=demo\r\nDEFAULT COMPANY=1"));
    const auto gera = [&](TF_ArquivoRemessaDetalhe& d) {
        roteiro.answerModal([](QDialog& n) {
            auto& nome = static_cast<TF_ArquivoRemessaDetalheArquivo&>(n);
            nome.B_OK->click();
            return nome.result();
        });
        roteiro.answerMessage(kel::ui::mrOK, QStringLiteral("Processo de Geração do Arquivo concluído!"));
        d.b_Enviar->click();
    };
    roteiro.answerModal([&](QDialog& dl) {
        auto& lista = static_cast<TF_ArquivoRemessa&>(dl);
        const auto aoAbrir = lista.Main_CDS->AfterOpen;
        int aberturas = 0;
        if (modo == QLatin1String("lista") && qEnvironmentVariableIsSet("KEL_REM_PAUSA"))
            lista.Main_CDS->AfterOpen = [&](kel::data::ClientDataSet& ds) {
                if (aoAbrir)
                    aoAbrir(ds);
                // The listing's open, then the one after the purge's marks.
                if (++aberturas == 2) {
                    sinaliza(sinais, "marcou");
                    aguarda(sinais, "exclui");
                }
            };
        lista.EDT_ContaCorrente->setText(QStringLiteral("12345"));
        lista.EDT_ContaCorrenteExit();
        lista.Main_CDS->AfterOpen = aoAbrir;
        if (modo == QLatin1String("lista"))
            return int(QDialog::Rejected);
        if (modo.startsWith(QLatin1String("novo-"))) {
            roteiro.answerModal([&](QDialog& dd) {
                auto& d = static_cast<TF_ArquivoRemessaDetalhe&>(dd);
                roteiro.answerModal([&](QDialog& a) {
                    auto& adiciona = static_cast<TF_ArquivoRemessaDetalheAdiciona&>(a);
                    adiciona.cxRadioButton1->click();
                    sinaliza(sinais, "novo");
                    aguarda(sinais, "segue");
                    if (modo == QLatin1String("novo-recusado"))
                        roteiro.answerMessage(kel::ui::mrOK, QString::fromUtf8(kDeOutroUsuario));
                    adiciona.B_OK->click();
                    return adiciona.result();
                });
                d.b_Adiciona->click();
                if (modo == QLatin1String("novo-gera"))
                    gera(d);
                return int(QDialog::Rejected);
            });
            lista.B_Novo->click();
            return int(QDialog::Rejected);
        }
        EXPECT_TRUE(lista.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_REMESSA"), qEnvironmentVariable("KEL_REM_CHAVE").toInt()));
        roteiro.answerModal([&](QDialog& dd) {
            auto& d = static_cast<TF_ArquivoRemessaDetalhe&>(dd);
            if (modo == QLatin1String("envia")) {
                gera(d);
                return int(QDialog::Rejected);
            }
            kel::ui::setDialogService(std::make_shared<AntesDaCaixa>(roteiro, QStringLiteral("Deseja remover todos"), [&] {
                sinaliza(sinais, "confirma");
                aguarda(sinais, "segue");
            }));
            roteiro.answerMessage(kel::ui::mrYes, QStringLiteral("Deseja remover todos os títulos dessa remessa ?"));
            roteiro.answerMessage(kel::ui::mrOK, QString::fromUtf8(kDeOutroUsuario));
            d.b_remove->click();
            kel::ui::setDialogService(semDono(roteiro));
            return int(QDialog::Rejected);
        });
        lista.B_Altera->click();
        return int(QDialog::Rejected);
    });
    new TF_ArquivoRemessa();
    kel::workbench::ExibeJanela(F_ArquivoRemessa, true);
    EXPECT_FALSE(roteiro.pending());
}

class Filho : public ::testing::Test {
public:
    void TestBody() override { operadorNoFilho(); }
};

// The child half exists only in the processes the parent starts.
const bool filhoRegistrado = !qEnvironmentVariableIsEmpty("KEL_REM_BANCO")
                             && ::testing::RegisterTest("DoisOperadoresRemessaFilho", "Opera", nullptr, nullptr, __FILE__,
                                                        __LINE__, []() -> ::testing::Test* { return new Filho; });

class DoisProcessosRemessa : public DoisOperadoresRemessa {
protected:
    DoisProcessosRemessa() : sinais(dir.path()) { contaComDiretorio(10); }
    void inicia(QProcess& p, const QString& modo, const QMap<QString, QString>& extra = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KEL_REM_BANCO"), database);
        env.insert(QStringLiteral("KEL_REM_MODO"), modo);
        env.insert(QStringLiteral("KEL_REM_SINAIS"), dir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            env.insert(it.key(), it.value());
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DoisOperadoresRemessaFilho.*")});
    }
    // Starts the child and waits until it holds at its signal `nome`.
    bool paraEm(QProcess& p, const QString& modo, const char* nome, const QMap<QString, QString>& extra = {})
    {
        inicia(p, modo, extra);
        return chega(p, nome);
    }
    // Waits for the child's signal (false, with its output, when it ended first).
    bool chega(QProcess& p, const char* nome)
    {
        const QString f = sinais.filePath(QLatin1String(nome));
        for (int k = 0; k < 9000 && !QFile::exists(f) && p.state() != QProcess::NotRunning; ++k)
            p.waitForFinished(20);
        if (!QFile::exists(f))
            ADD_FAILURE() << "no signal " << nome << ": " << p.readAll().right(3000).toStdString();
        return QFile::exists(f);
    }
    void termina(QProcess& p, const char* quem)
    {
        EXPECT_TRUE(p.waitForFinished(180000)) << quem;
        const QByteArray saida = p.readAll();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << quem;
        EXPECT_EQ(p.exitCode(), 0) << quem << ": " << saida.right(3000).toStdString();
    }
    QDir sinais;
};

// The second operator's listing runs while the first holds in its add
// dialog: the purge deletes the first's new remittance (it is empty), and
// the first's add then links nothing and says so.
TEST_F(DoisProcessosRemessa, APurgeInAnotherProcessBetweenNewAndAdd)
{
    const int antes = pendentes();
    QProcess primeiro, segundo;
    ASSERT_TRUE(paraEm(primeiro, QStringLiteral("novo-recusado"), "novo"));
    inicia(segundo, QStringLiteral("lista"));
    termina(segundo, "second");
    sinaliza(sinais, "segue");
    termina(primeiro, "first");
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.REMESSA WHERE DATA > SYSDATE - 1")), 0);
    EXPECT_EQ(orfas(), 0);
    EXPECT_EQ(pendentes(), antes);
}

// The second operator's listing holds between the purge's marks and its
// delete; meanwhile the first adds every pending instruction to the new
// remittance the second marked, and generates it. The delete then leaves
// the sent remittance with all its instructions.
TEST_F(DoisProcessosRemessa, AnAddAndASendInAnotherProcessBetweenThePurgesMarkAndDelete)
{
    const int antes = pendentes();
    QProcess primeiro, segundo;
    ASSERT_TRUE(paraEm(primeiro, QStringLiteral("novo-gera"), "novo"));
    ASSERT_TRUE(paraEm(segundo, QStringLiteral("lista"), "marcou", {{QStringLiteral("KEL_REM_PAUSA"), QStringLiteral("1")}}));
    sinaliza(sinais, "segue");
    termina(primeiro, "first");
    sinaliza(sinais, "exclui");
    termina(segundo, "second");
    const QVariant remessa = valor(QStringLiteral("SELECT SEQUENCIAL_REMESSA FROM TORVA_FIN.REMESSA WHERE DATA > SYSDATE - 1"
                                                  " AND DATA_ENVIO IS NOT NULL"));
    ASSERT_FALSE(remessa.isNull()) << "the first operator's remittance is gone or was not sent";
    EXPECT_EQ(instrucoes(remessa).size(), antes - pendentes());
    EXPECT_GE(instrucoes(remessa).size(), 1);
    EXPECT_EQ(orfas(), 0);
}

// The first operator holds at the confirmation of "Excluir Todos" while the
// second generates that remittance: the removal is refused and the sent
// remittance keeps what its file holds.
TEST_F(DoisProcessosRemessa, ARemoveAllInAnotherProcessAfterTheSend)
{
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA,"
                                " NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE) VALUES (960, 1, 237, SYSDATE - 2, 41, 10)"));
    ASSERT_GE(adicionaDoOutro(960), 1);
    const QList<int> naRemessa = instrucoes(960);
    QProcess primeiro, segundo;
    const QMap<QString, QString> chave{{QStringLiteral("KEL_REM_CHAVE"), QStringLiteral("960")}};
    ASSERT_TRUE(paraEm(primeiro, QStringLiteral("exclui-todos"), "confirma", chave));
    inicia(segundo, QStringLiteral("envia"), chave);
    termina(segundo, "second");
    ASSERT_FALSE(valor(QStringLiteral("SELECT DATA_ENVIO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 960")).isNull());
    sinaliza(sinais, "segue");
    termina(primeiro, "first");
    EXPECT_EQ(instrucoes(960), naRemessa);
    EXPECT_EQ(orfas(), 0);
}

} // namespace
