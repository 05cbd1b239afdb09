// "Gerar Arquivo" holds its remittance from before it reads the instructions
// until it records the remittance as sent (or gives it back): while the
// first operator stands in the file-name dialog, every other step on the
// remittance refuses, naming it and who is generating it. However the two
// operators' steps fall, no instruction goes into two files, none is lost,
// and none is recorded as sent that the file does not hold.
#include "AntesDaCaixa.h"
#include "support/ZonaDaMaquina.h"
#include "RemessaWindows.h"
#include "boleto_service/MarcaRemessa.h"
#include "boleto_service/U_PlugBoleto.h"
#include "core/CoreTestSupport.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/text/TextFile.h"
#include "platform/ui/ScriptedDialogs.h"
#include "workbench/remessa/SqlVinculoInstrucoes.h"
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QToolButton>
#include <algorithm>
#include <sqlite3.h>

using namespace workbenchtest;

namespace {

const char* const kGerando = "A remessa 41 está sendo gerada por KELMORAN desde ";
const char* const kConcluido = "Processo de Geração do Arquivo concluído!";

class GeracaoReivindicada : public RemessaWindowsTest {
public:
    using WorkbenchTest::dialogs;
    GeracaoReivindicada()
    {
        saida = contaComDiretorio(10);
        coretest::openAsAnotherUser(outro, database);
        // Remittance 960 (number 41) of two days ago holds every pending
        // instruction of the account's titles; 973 stays pending, for an add.
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA,"
                                    " NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE) VALUES (960, 1, 237, SYSDATE - 2, 41, 10)"));
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = 960"
                                    " WHERE SEQUENCIAL_REMESSA IS NULL AND SEQUENCIAL_TITULO_RECEBER IN"
                                    " (SELECT SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.TITULO_RECEBER"
                                    "  WHERE SEQUENCIAL_CONTA_CORRENTE = 10)"));
        for (const QVariantList& i : {QVariantList{970, 960, 2, 1000}, QVariantList{971, 960, 6, 1000},
                                      QVariantList{972, 960, 2, 1002}, QVariantList{973, QVariant(), 6, 1002}})
            db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_REMESSA,"
                                        " CODIGO_INSTRUCAO_COBRANCA, SEQUENCIAL_TITULO_RECEBER, DATA, SITUACAO_APROVACAO)"
                                        " VALUES (:1, :2, :3, :4, SYSDATE - 1, 'A')"),
                         i);
        ligadasAntes = instrucoes();
    }
    ~GeracaoReivindicada() override { kel::ui::setDialogService(semDono(*dialogs)); }

    QList<int> instrucoes(const QVariant& remessa = 960)
    {
        kel::db::Query q(&db());
        q.setSQL(QStringLiteral("SELECT SEQUENCIAL_INSTRUCAO_RECEBER FROM TORVA_FIN.INSTRUCAO_TITULO"
                                " WHERE SEQUENCIAL_REMESSA = :R ORDER BY 1"));
        q.ParamByName(QStringLiteral("R")).setValue(remessa);
        q.Open();
        QList<int> r;
        for (; !q.Eof(); q.Next())
            r << q.Fields(0).AsInteger();
        return r;
    }
    QVariant remessa(const char* coluna)
    {
        return valor(QStringLiteral("SELECT %1 FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 960").arg(QLatin1String(coluna)));
    }
    bool enviada() { return !remessa("DATA_ENVIO").isNull(); }
    // The titles of the detail lines of a file (Bradesco's: the title key at 48-62).
    static QList<int> titulosDoArquivo(const QString& caminho)
    {
        QList<int> r;
        for (const QString& linha : kel::text::readTextFileLines(caminho))
            if (linha.startsWith(QLatin1Char('1')))
                r << linha.mid(47, 15).toInt();
        std::sort(r.begin(), r.end());
        return r;
    }
    // The titles of the instructions linked to the remittance.
    QList<int> titulosLigados()
    {
        kel::db::Query q(&db());
        q.setSQL(QStringLiteral("SELECT SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.INSTRUCAO_TITULO"
                                " WHERE SEQUENCIAL_REMESSA = 960 ORDER BY 1"));
        q.Open();
        QList<int> r;
        for (; !q.Eof(); q.Next())
            r << q.Fields(0).AsInteger();
        return r;
    }
    QStringList arquivos() { return QDir(saida).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }

    // What must hold whatever happened: a file left holds exactly what the
    // remittance holds, and it is the remittance's recorded file; a sent
    // remittance has it (an undone one may keep it, `desfeita`); none is
    // left for a remittance never sent; every instruction is still linked or
    // pending, none orphaned.
    void nadaPerdidoNemDobrado(bool desfeita = false)
    {
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO I WHERE I.SEQUENCIAL_REMESSA IS NOT NULL"
                                       " AND NOT EXISTS (SELECT 1 FROM TORVA_FIN.REMESSA R"
                                       "  WHERE R.SEQUENCIAL_REMESSA = I.SEQUENCIAL_REMESSA)")),
                  0);
        QStringList chaves;
        for (const int i : ligadasAntes)
            chaves << QString::number(i);
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_INSTRUCAO_RECEBER"
                                       " IN (973, %1) AND (SEQUENCIAL_REMESSA IS NULL OR SEQUENCIAL_REMESSA = 960)")
                            .arg(chaves.join(QLatin1Char(',')))),
                  ligadasAntes.size() + 1);
        const QString nome = remessa("NOME_ARQUIVO").toString();
        if (enviada() || (desfeita && !nome.isEmpty() && QFile::exists(nome))) {
            ASSERT_TRUE(QFile::exists(nome)) << nome.toStdString();
            EXPECT_EQ(arquivos(), QStringList{QFileInfo(nome).fileName()});
            EXPECT_EQ(titulosDoArquivo(nome), titulosLigados());
            EXPECT_FALSE(titulosLigados().isEmpty());
        } else {
            EXPECT_EQ(arquivos(), QStringList());
        }
        EXPECT_TRUE(remessa("MENSAGEM").isNull()) << remessa("MENSAGEM").toString().toStdString();
    }

    // Operator A's "Gerar Arquivo" on remittance 960, with `noDialogo` run
    // while its file-name dialog is open (then OK).
    void geraComDialogo(TF_ArquivoRemessaDetalhe& d, const std::function<void()>& noDialogo, bool concluido = true)
    {
        nomeArquivoModal([&, concluido](TF_ArquivoRemessaDetalheArquivo& n) {
            noDialogo();
            if (concluido)
                dialogs->answerMessage(kel::ui::mrOK, QString::fromUtf8(kConcluido));
            n.B_OK->click();
        });
        d.b_Enviar->click();
    }

    QString saida;
    kel::db::Connection outro;
    QList<int> ligadasAntes;
};

// Another operator's step on the remittance while the first stands in the
// file-name dialog, through the windows as it clicks them.
struct PassoDoOutro {
    const char* nome;
    const char* confirmacao;  // the box the step asks first (nullptr: none)
    const char* feito;        // what its refusal says was left undone
    std::function<void(GeracaoReivindicada&, TF_ArquivoRemessa&, TF_ArquivoRemessaDetalhe&)> clica;
};

class RecusadoNaGeracao : public GeracaoReivindicada, public ::testing::WithParamInterface<PassoDoOutro> {
public:
    using RemessaWindowsTest::adicionaModal;
    using RemessaWindowsTest::marca;
};

// Each step is refused in Portuguese, naming the remittance and who is
// generating it, and changes nothing; the first operator's OK then writes
// the file with every instruction the remittance holds and records it sent
// with those, once.
TEST_P(RecusadoNaGeracao, WhileTheNameDialogIsOpen)
{
    const PassoDoOutro& p = GetParam();
    ASSERT_GE(ligadasAntes.size(), 2);
    QString recusa;
    abre(960, [&](TF_ArquivoRemessa& lista, TF_ArquivoRemessaDetalhe& d) {
        geraComDialogo(d, [&] {
            EXPECT_TRUE(remessa("MENSAGEM").toString().startsWith(QStringLiteral("Gerando o arquivo da remessa: por KELMORAN")));
            if (p.confirmacao)
                dialogs->answerMessage(kel::ui::mrYes, QString::fromUtf8(p.confirmacao));
            if (p.confirmacao)
                dialogs->answerMessage(kel::ui::mrOK, QString::fromUtf8(kGerando));
            p.clica(*this, lista, d);
            recusa = dialogs->shown.isEmpty() ? QString() : dialogs->shown.last().text;
            EXPECT_EQ(instrucoes(), ligadasAntes);
            EXPECT_FALSE(enviada());
            EXPECT_FALSE(db().InTransaction());
        });
    });
    EXPECT_FALSE(dialogs->pending()) << p.nome;
    EXPECT_TRUE(recusa.contains(QStringLiteral(": %1.").arg(QString::fromUtf8(p.feito)))) << recusa.toStdString();
    EXPECT_TRUE(enviada());
    EXPECT_EQ(instrucoes(), ligadasAntes);
    nadaPerdidoNemDobrado();
}

INSTANTIATE_TEST_SUITE_P(
    Passos, RecusadoNaGeracao,
    ::testing::Values(
        PassoDoOutro{"exclui_todos", "Deseja remover todos os títulos dessa remessa ?", "nenhuma instrução foi removida",
                     [](auto&, auto&, TF_ArquivoRemessaDetalhe& d) {
                         ASSERT_TRUE(d.b_remove->isEnabled());
                         d.b_remove->click();
                     }},
        PassoDoOutro{"exclui_marcadas", "Deseja remover o(s) registro(s) selecionado(s) ?", "nenhuma instrução foi removida",
                     [](GeracaoReivindicada& t, auto&, TF_ArquivoRemessaDetalhe& d) {
                         for (const int i : t.instrucoes())
                             RecusadoNaGeracao::marca(d, i);
                         d.b_Exclui->click();
                     }},
        PassoDoOutro{"adiciona", nullptr, "nenhuma instrução foi adicionada",
                     [](GeracaoReivindicada& t, auto&, TF_ArquivoRemessaDetalhe& d) {
                         static_cast<RecusadoNaGeracao&>(t).adicionaModal(1, &d, [&t](TF_ArquivoRemessaDetalheAdiciona&) {
                             t.dialogs->answerMessage(kel::ui::mrOK, QString::fromUtf8(kGerando));
                         });
                         d.b_Adiciona->click();
                     }},
        // A window that still shows the remittance sent (before an undo and
        // this generation) undoes it.
        PassoDoOutro{"desfaz", "Deseja desfazer essa remessa ?", "a remessa não foi desfeita",
                     [](auto&, auto&, TF_ArquivoRemessaDetalhe& d) { kel::ui::guarded([&] { d.b_cancelaClick(); }); }},
        PassoDoOutro{"exclui_remessa", "Deseja excluir registro?", "a remessa não foi excluída",
                     [](auto&, TF_ArquivoRemessa& lista, auto&) {
                         ASSERT_TRUE(lista.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_REMESSA"), 960));
                         lista.B_Exclui->click();
                     }},
        PassoDoOutro{"gera_de_novo", nullptr, "nenhum arquivo foi gerado",
                     [](GeracaoReivindicada& t, auto&, TF_ArquivoRemessaDetalhe& d) {
                         t.dialogs->answerMessage(kel::ui::mrOK, QString::fromUtf8(kGerando));
                         kel::ui::guarded([&] { d.b_EnviarClick(); });
                     }}),
    [](const auto& i) { return std::string(i.param.nome); });

// With the first operator's generation given back (a cancel), the same
// steps go through: the claim stops what it must and nothing more.
TEST_F(GeracaoReivindicada, ACancelGivesTheRemittanceBack)
{
    abre(960, [&](TF_ArquivoRemessa&, TF_ArquivoRemessaDetalhe& d) {
        nomeArquivoModal([](TF_ArquivoRemessaDetalheArquivo& n) { n.B_Cancela->click(); });
        d.b_Enviar->click();
        EXPECT_TRUE(remessa("MENSAGEM").isNull());
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja remover todos os títulos dessa remessa ?"));
        d.b_remove->click();
        EXPECT_TRUE(instrucoes().isEmpty());
    });
    EXPECT_FALSE(dialogs->pending());
    EXPECT_FALSE(enviada());
    EXPECT_EQ(arquivos(), QStringList());
}

// A remittance emptied by another operator before the click (the grid still
// shows its instructions): no file, no name asked, nothing recorded, and
// the operator reads why.
TEST_F(GeracaoReivindicada, ARemittanceWithNoInstructionWritesNoFile)
{
    abre(960, [&](TF_ArquivoRemessa&, TF_ArquivoRemessaDetalhe& d) {
        ASSERT_GT(d.CDS_InstrucaoTitulo->RecordCount(), 0);
        outro.ExecSQL(QStringLiteral("BEGIN TORVA_FIN.PKG_INSTRUCAO_TITULO.REMOVE_INSTRUCAO_REMESSA(960); END;"));
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("A remessa 41 não tem instruções: nenhum arquivo foi gerado."));
        d.b_Enviar->click();
    });
    EXPECT_FALSE(dialogs->pending());
    EXPECT_FALSE(enviada());
    EXPECT_TRUE(remessa("NOME_ARQUIVO").isNull());
    EXPECT_TRUE(remessa("MENSAGEM").isNull());
    EXPECT_EQ(arquivos(), QStringList());
}

// The purge of today's empty remittances never deletes a sent one (its file
// went to the bank under its number), and still deletes an empty one not sent.
TEST_F(GeracaoReivindicada, ThePurgeLeavesASentRemittanceWhateverItHolds)
{
    for (const int chave : {970, 971})
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA,"
                                    " NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE) VALUES (:1, 1, 237, SYSDATE, :1, 10)"),
                     {chave});
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET DATA_ENVIO = TRUNC(SYSDATE), NOME_ARQUIVO = 'X.REM'"
                                " WHERE SEQUENCIAL_REMESSA = 970"));
    listaModal([&](TF_ArquivoRemessa& lista) { escolheConta(lista, QStringLiteral("12345")); });
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 970")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 971")), 0);
}

// A run killed while it generated leaves its claim and its temporary file:
// the next "Gerar Arquivo" is refused until the claim's time is past on the
// database's clock, then says so, removes the temporary, and generates.
TEST_F(GeracaoReivindicada, AKilledRunsClaimEndsWhenItsTimeIsPast)
{
    const QString alvo = QDir(saida).filePath(QStringLiteral("CB_MORTO.REM"));
    {
        kel::plugboleto::GeracaoArquivo g = kel::plugboleto::ReivindicaGeracao(outro, 960, QStringLiteral("OUTRO"));
        ASSERT_TRUE(g.recusada.isEmpty()) << g.recusada.toStdString();
        kel::db::Connection& c = outro;
        kel::remessa::EmTransacao(c, [&] { EXPECT_TRUE(kel::plugboleto::RenovaGeracao(c, g, alvo, QString()).isEmpty()); });
        QFile temporario(QDir(saida).filePath(QStringLiteral(".CB_MORTO.REM.Ab3dEf9h")));
        ASSERT_TRUE(temporario.open(QIODevice::WriteOnly));
        temporario.write("meia linha");
    }
    outro.Close();
    const QStringList deixados = arquivos();
    ASSERT_EQ(deixados.size(), 1);
    abre(960, [&](TF_ArquivoRemessa&, TF_ArquivoRemessaDetalhe& d) {
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("A remessa 41 está sendo gerada por OUTRO desde"));
        d.b_Enviar->click();
        EXPECT_EQ(arquivos(), deixados);
        EXPECT_FALSE(enviada());
        // 29 minutes on: still running.
        const QDateTime agora = db().sysdate();
        db().ServerClock = [agora] { return agora.addSecs(29 * 60); };
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("A remessa 41 está sendo gerada por OUTRO desde"));
        d.b_Enviar->click();
        EXPECT_EQ(arquivos(), deixados);
        db().ServerClock = [agora] { return agora.addSecs(31 * 60); };
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("A geração do arquivo da remessa 41 por OUTRO desde"));
        nomeArquivoModal([&](TF_ArquivoRemessaDetalheArquivo& n) {
            EXPECT_EQ(arquivos(), QStringList());
            n.B_OK->click();
        });
        dialogs->answerMessage(kel::ui::mrOK, QString::fromUtf8(kConcluido));
        d.b_Enviar->click();
    });
    EXPECT_FALSE(dialogs->pending());
    EXPECT_TRUE(enviada());
    nadaPerdidoNemDobrado();
}

// --- One clock for the marks ----------------------------------------------------------------------

using testsupport::ZonaDaMaquina;

// The other workstation is set to São Paulo's time, this one to Tokyo's (twelve
// hours ahead): the claim it wrote a moment ago, and its send to the boleto
// service, are still running on the database's clock. The generation is
// refused, and the service's send is not asked about as one without answer.
TEST_F(GeracaoReivindicada, AWorkstationInAnotherZoneReadsTheMarksOnTheDatabasesClock)
{
    ZonaDaMaquina zona;
    zona.poe("America/Sao_Paulo");
    const kel::plugboleto::GeracaoArquivo g = kel::plugboleto::ReivindicaGeracao(outro, 960, QStringLiteral("OUTRO"));
    ASSERT_TRUE(g.recusada.isEmpty()) << g.recusada.toStdString();
    zona.poe("Asia/Tokyo");
    abre(960, [&](TF_ArquivoRemessa&, TF_ArquivoRemessaDetalhe& d) {
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("A remessa 41 está sendo gerada por OUTRO desde"));
        d.b_Enviar->click();
    });
    EXPECT_FALSE(dialogs->pending());
    EXPECT_FALSE(enviada());
    EXPECT_EQ(remessa("MENSAGEM").toString(), g.texto);

    // The service's mark, written in São Paulo, read in Tokyo.
    kel::plugboleto::EncerraGeracao(outro, g);
    zona.poe("America/Sao_Paulo");
    const auto servico = [](kel::db::Connection* c) {
        kel::plugboleto::Ambiente a = kel::plugboleto::ambienteDe(c);
        a.configuracao = [] {
            kel::plugboleto::ConfiguracaoServico s;
            s.EnderecoServico = QStringLiteral("http://127.0.0.1:9/api/v1/");
            s.CnpjSoftwareHouse = s.TokenSoftwareHouse = s.CnpjCedente = QStringLiteral("1");
            return s;
        };
        return kel::plugboleto::PlugBoleto(a);
    };
    servico(&outro).MarcaEnvio(960, QStringLiteral("registro de 1 boleto(s)"));
    zona.poe("Asia/Tokyo");
    EXPECT_TRUE(kel::plugboleto::MensagemRemessaOcupada(db(), 960, QStringLiteral("x"))
                    .contains(QStringLiteral("está sendo enviada ao PlugBoleto por")));
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("A remessa 41 está sendo enviada ao PlugBoleto por"));
    kel::ui::guarded([&] {
        servico(&db()).MarcaEnvio(960, QStringLiteral("registro de 1 boleto(s)"));
    });
    EXPECT_FALSE(dialogs->pending());
}

// --- The other operator at every boundary of the generation --------------------------------------

// The other operator's step, as the library does it on its own connection
// (the same refusals the windows read, in the same transaction).
struct AcaoDoOutro {
    const char* nome;
    std::function<void(kel::db::Connection&)> faz;
};

void removeTodasNoOutro(kel::db::Connection& c)
{
    kel::remessa::EmTransacao(c, [&] {
        if (kel::remessa::RecusaDeInstrucoes(c, 960, QStringLiteral("41"), QStringLiteral("x")).isEmpty())
            c.ExecSQL(QStringLiteral("BEGIN TORVA_FIN.PKG_INSTRUCAO_TITULO.REMOVE_INSTRUCAO_REMESSA(960); END;"));
    });
}

const AcaoDoOutro kAcoesDoOutro[] = {
    {"exclui_todos", removeTodasNoOutro},
    {"adiciona",
     [](kel::db::Connection& c) {
         kel::remessa::EmTransacao(c, [&] {
             if (kel::remessa::RecusaDeInstrucoes(c, 960, QStringLiteral("41"), QStringLiteral("x")).isEmpty())
                 c.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = 960"
                                          " WHERE SEQUENCIAL_INSTRUCAO_RECEBER = 973"));
         });
     }},
    {"desfaz",
     [](kel::db::Connection& c) {
         kel::remessa::EmTransacao(c, [&] {
             if (kel::plugboleto::MensagemRemessaOcupada(c, 960, QStringLiteral("x")).isEmpty())
                 c.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET DATA_ENVIO = NULL WHERE SEQUENCIAL_REMESSA = 960"));
         });
     }},
    // Emptied, then deleted (the delete refuses a remittance that holds instructions).
    {"esvazia_e_exclui",
     [](kel::db::Connection& c) {
         removeTodasNoOutro(c);
         kel::remessa::EmTransacao(c, [&] {
             if (kel::plugboleto::MensagemRemessaOcupada(c, 960, QStringLiteral("x")).isEmpty()
                 && c.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_REMESSA = 960"))
                            .toInt()
                        == 0)
                 c.ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 960"));
         });
     }},
    // Emptied, then the purge's delete (today's date, nothing in it, not sent).
    {"esvazia_e_purga",
     [](kel::db::Connection& c) {
         removeTodasNoOutro(c);
         kel::remessa::EmTransacao(c, [&] {
             c.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET DATA = SYSDATE WHERE SEQUENCIAL_REMESSA = 960"
                                      " AND DATA_ENVIO IS NULL"));
             if (kel::plugboleto::MensagemRemessaOcupada(c, 960, QString()).isEmpty())
                 c.ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 960 AND DATA_ENVIO IS NULL"
                                          " AND NOT EXISTS (SELECT 1 FROM TORVA_FIN.INSTRUCAO_TITULO I"
                                          "  WHERE I.SEQUENCIAL_REMESSA = TORVA_FIN.REMESSA.SEQUENCIAL_REMESSA)"));
         });
     }},
    // Its own "Gerar Arquivo" claims the remittance (and holds it).
    {"gera",
     [](kel::db::Connection& c) { kel::plugboleto::ReivindicaGeracao(c, 960, QStringLiteral("OUTRO")); }},
};

// Runs `passo` at the start of the `alvo`-th statement of a connection (or
// the first after it at which the connection holds no transaction and no
// statement running, where another operator's step can come in).
class NoComando {
public:
    NoComando(kel::db::Connection& c, int alvo, std::function<void()> passo) : m_c(c), m_alvo(alvo), m_passo(std::move(passo))
    {
        sqlite3_trace_v2(m_c.handle(), SQLITE_TRACE_STMT, &NoComando::traco, this);
    }
    ~NoComando() { sqlite3_trace_v2(m_c.handle(), 0, nullptr, nullptr); }
    int comandos() const { return m_comandos; }
    bool rodou() const { return m_rodou; }

private:
    static int traco(unsigned, void* ctx, void* comando, void*)
    {
        auto* s = static_cast<NoComando*>(ctx);
        if (++s->m_comandos < s->m_alvo || s->m_rodou || s->m_c.InTransaction())
            return 0;
        for (sqlite3_stmt* st = sqlite3_next_stmt(s->m_c.handle(), nullptr); st; st = sqlite3_next_stmt(s->m_c.handle(), st))
            if (st != comando && sqlite3_stmt_busy(st))
                return 0;
        s->m_rodou = true;
        s->m_passo();
        return 0;
    }
    kel::db::Connection& m_c;
    int m_alvo;
    std::function<void()> m_passo;
    int m_comandos = 0;
    bool m_rodou = false;
};

// Every box answered OK, the file-name dialog confirmed: operator A's
// generation walked whatever it meets.
class TudoOk : public kel::ui::DialogService {
public:
    int messageBox(const QString&, const QString& text, kel::ui::MsgIcon, kel::ui::MsgButtons) override
    {
        caixas << text;
        return kel::ui::mrOK;
    }
    QString openFile(const kel::ui::FileDialogOptions&) override { return {}; }
    QString saveFile(const kel::ui::FileDialogOptions&) override { return {}; }
    QString chooseDirectory(const QString&, const QString&) override { return {}; }
    int execModal(QDialog& dialog) override
    {
        auto* nome = qobject_cast<TF_ArquivoRemessaDetalheArquivo*>(&dialog);
        if (!nome)
            return QDialog::Rejected;
        dialog.show();
        nome->B_OK->click();
        dialog.hide();
        return dialog.result();
    }
    QStringList caixas;
};

class OutroEmCadaFronteira : public GeracaoReivindicada, public ::testing::WithParamInterface<AcaoDoOutro> {
protected:
    // The remittance as it began, its file gone.
    void restaura()
    {
        for (const QString& f : arquivos())
            QFile::remove(QDir(saida).filePath(f));
        db().ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 960"));
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA,"
                                    " NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE) VALUES (960, 1, 237, SYSDATE - 2, 41, 10)"));
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = NULL"));
        for (const int i : ligadasAntes)
            db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = 960"
                                        " WHERE SEQUENCIAL_INSTRUCAO_RECEBER = :1"),
                         {i});
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET TIPO_REMESSA = NULL"));
    }
    // Operator A's whole "Gerar Arquivo", every box answered OK (the
    // refusals included), the name dialog confirmed.
    // Where operator A's generation stood when the other's step came: before
    // its claim, while it held the remittance, or after its recording.
    QString fase()
    {
        const QVariantList r = outro.ExecSQLFirstRow(
            QStringLiteral("SELECT DATA_ENVIO, MENSAGEM FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 960"));
        if (!r.value(0).isNull())
            return QStringLiteral("depois");
        return r.value(1).isNull() ? QStringLiteral("antes") : QStringLiteral("durante");
    }
    QSet<QString> fases;

    int geraComOutroNo(int alvo, const AcaoDoOutro& acao, bool* rodou)
    {
        auto caixas = std::make_shared<TudoOk>();
        int comandos = 0;
        abre(960, [&](TF_ArquivoRemessa&, TF_ArquivoRemessaDetalhe& d) {
            kel::ui::setDialogService(caixas);
            {
                NoComando no(db(), alvo, [&] {
                    fases << fase();
                    kel::ui::guarded([&] { acao.faz(outro); });
                });
                d.b_Enviar->click();
                comandos = no.comandos();
                *rodou = no.rodou();
            }
            kel::ui::setDialogService(semDono(*dialogs));
        });
        return comandos;
    }
};

// At each statement of the generation in turn (and at some moments picked
// at random inside the sweep's range), the other operator's step: whatever
// the order, a sent remittance holds exactly what its one file holds, a
// remittance not sent left no file, and no instruction is lost.
TEST_P(OutroEmCadaFronteira, NoInstructionSentTwiceLostOrOutsideItsFile)
{
    const AcaoDoOutro& acao = GetParam();
    bool rodou = false;
    const int total = geraComOutroNo(1 << 30, acao, &rodou);
    ASSERT_FALSE(rodou);
    ASSERT_TRUE(enviada());
    nadaPerdidoNemDobrado();
    ASSERT_GT(total, 10);
    QList<int> alvos;
    for (int k = 1; k <= total; ++k)
        alvos << k;
    for (int i = 0; i < 5; ++i)
        alvos << 1 + QRandomGenerator::global()->bounded(total);
    for (const int k : alvos) {
        SCOPED_TRACE(QStringLiteral("%1 at statement %2 of %3").arg(QLatin1String(acao.nome)).arg(k).arg(total).toStdString());
        restaura();
        outro.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET MENSAGEM = NULL"));
        geraComOutroNo(k, acao, &rodou);
        if (!rodou)
            continue;
        // The other operator's own claim ends as its generation would.
        if (remessa("MENSAGEM").toString().contains(QStringLiteral("por OUTRO")))
            db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET MENSAGEM = NULL WHERE SEQUENCIAL_REMESSA = 960"));
        nadaPerdidoNemDobrado(QLatin1String(acao.nome) == QLatin1String("desfaz"));
        if (HasFailure())
            break;
    }
    // The other's step came before the claim, under it, and after the recording.
    EXPECT_EQ(fases, (QSet<QString>{QStringLiteral("antes"), QStringLiteral("durante"), QStringLiteral("depois")}));
}

INSTANTIATE_TEST_SUITE_P(Acoes, OutroEmCadaFronteira, ::testing::ValuesIn(kAcoesDoOutro),
                         [](const auto& i) { return std::string(i.param.nome); });

} // namespace
