// A web-service batch is registered once per operator's decision: "Gerar
// Arquivo" of a "PM"/"PA" account against the stand-in service with faults
// that act after the service processed the request (a dropped connection, an
// error status, a late answer, the database failing under the recording),
// with a second operator on the same database and a protocol the service
// forgets. Each click sends a batch at most once; a click after an unknown
// outcome asks first; the operator reads what the service holds.
#include "AntesDaCaixa.h"
#include "RemessaWindows.h"
#include "support/FalhaDoMotor.h"
#include "standins/ServicoPlugBoletoSimulado.h"
#include "core/CoreTestSupport.h"
#include "boleto_service/U_PlugBoleto.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "workbench/ExibeJanela.h"
#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <QToolButton>
#include <sqlite3.h>
#include <tuple>

using namespace workbenchtest;
using kel::plugboleto::RequisicaoRecebida;
using kel::plugboleto::RespostaHttp;

namespace {

// The child half of a two-process test, registered only in the processes the
// test starts (the variable names the database).
class FilhoDoEnvio : public ::testing::Test {
public:
    explicit FilhoDoEnvio(void (*corpo)()) : m_corpo(corpo) {}
    void TestBody() override { m_corpo(); }

private:
    void (*m_corpo)();
};

bool registraFilhoDoEnvio(const char* variavel, const char* suite, const char* nome, void (*corpo)())
{
    if (qEnvironmentVariableIsEmpty(variavel))
        return false;
    ::testing::RegisterTest(suite, nome, nullptr, nullptr, __FILE__, __LINE__,
                            [corpo]() -> ::testing::Test* { return new FilhoDoEnvio(corpo); });
    return true;
}

// A batch as the remittance's instruction and account make it.
struct Lote {
    const char* nome;
    int instrucao;        // CODIGO_INSTRUCAO_COBRANCA of the remittance's instruction
    const char* caminho;  // the POST, after "/api/v1/"
    bool automatico;      // account of type "PA"
};

const Lote kRegistro{"registro", 1, "remessas/lote", false};
const Lote kRegistroAutomatico{"registro_automatico", 1, "remessas/lote", true};
const Lote kBaixa{"baixa", 2, "boletos/baixa/lote", false};
const Lote kBaixaAutomatica{"baixa_automatica", 2, "boletos/baixa/lote", true};
const Lote kAlteracao{"alteracao", 6, "boletos/altera/lote", false};

const char* const kPodeTerRecebido = "pode ter recebido o lote";
const char* const kPergunta = "o PlugBoleto pode já ter o lote";

// The engine's file layer wrapped before the library connects.
struct ComFalhaDoMotor {
    testsupport::FalhaDoMotor falha;
};

class EnvioUnico : protected ComFalhaDoMotor, public RemessaWindowsTest {
protected:
    EnvioUnico()
    {
        auto& p = kel::plugboleto::padroes();
        p.configuracao = [this] {
            auto c = servico.configuracao();
            c.TempoLimiteMs = tempoLimiteMs;
            return c;
        };
        p.espera = [](int) {};
        p.pastaDados = dir.path();
        // Account 13 of the list's account 77777 carries title 1000 in
        // remittance 900: registration (1, occurrence 99), write-off (2, 98)
        // or due-date alteration (6, 0).
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_COBRANCA SET OCORRENCIA_PLUGBOLETO = 99 WHERE CODIGO_INSTRUCAO_COBRANCA = 1"));
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_COBRANCA SET OCORRENCIA_PLUGBOLETO = 98 WHERE CODIGO_INSTRUCAO_COBRANCA = 2"));
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_COBRANCA SET OCORRENCIA_PLUGBOLETO = 0 WHERE CODIGO_INSTRUCAO_COBRANCA = 6"));
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET SEQUENCIAL_CONTA_CORRENTE = 13, "
                                    "ID_INTEGRACAO_PLUGBOLETO = '00123' WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA, "
                                    "NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE) VALUES (900, 1, 237, SYSDATE, 1, 13)"));
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = 900, COMPLEMENTO = '05/03/2027' "
                                    "WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
    }
    ~EnvioUnico() override { kel::plugboleto::padroes() = {}; }

    void prepara(const Lote& l)
    {
        lote = l;
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET CODIGO_INSTRUCAO_COBRANCA = :1 "
                                    "WHERE SEQUENCIAL_TITULO_RECEBER = 1000"),
                     {l.instrucao});
        if (l.automatico)
            db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'PA' WHERE SEQUENCIAL_CONTA_CORRENTE = 13"));
    }

    // The list of account 77777 shown modally; the detail window of its
    // remittance opened by Edit, where work runs.
    void detalhe(const std::function<void(TF_ArquivoRemessaDetalhe&)>& work)
    {
        listaModal([this, work](TF_ArquivoRemessa& lista) {
            escolheConta(lista, QStringLiteral("77777"));
            detalheModal(work);
            lista.B_Altera->click();
        });
        EXPECT_FALSE(dialogs->pending());
    }

    // What the operator answers when the batch goes through: the save dialog
    // of a manual batch's file (cancelled), the box of an automatic one.
    void aceito()
    {
        if (lote.automatico)
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Remessa Automática enviada ao PlugBoleto com sucesso!"));
        else
            dialogs->answerSave(QString());
    }
    // The POSTs of the batch the service read.
    int posts() const
    {
        int n = 0;
        for (const auto& r : const_cast<kel::plugboleto::ServicoPlugBoletoSimulado&>(servico).recebidas())
            n += r.metodo == "POST" && r.caminho == QStringLiteral("/api/v1/") + QLatin1String(lote.caminho);
        return n;
    }
    int registros() const { return servico.vezes(QLatin1String(lote.caminho), QStringLiteral("00123")); }
    QVariant remessa(const char* coluna)
    {
        return valor(QStringLiteral("SELECT %1 FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 900").arg(QLatin1String(coluna)));
    }
    // Recorded as the service answered.
    void gravada()
    {
        EXPECT_EQ(remessa("SITUACAO").toString(), lote.automatico ? QStringLiteral("E") : QStringLiteral("G"));
        EXPECT_FALSE(remessa("DATA_ENVIO").isNull());
        EXPECT_FALSE(remessa("MENSAGEM").toString().contains(QStringLiteral("PlugBoleto:")));
    }
    // Not recorded: the row holds the mark of a send without an answer.
    void semResposta()
    {
        EXPECT_TRUE(remessa("SITUACAO").isNull());
        EXPECT_TRUE(remessa("DATA_ENVIO").isNull());
        EXPECT_TRUE(remessa("MENSAGEM").toString().contains(QStringLiteral("sem resposta registrada")))
            << remessa("MENSAGEM").toString().toStdString();
    }
    // A click after a send without a recorded answer: the operator is asked;
    // Não sends nothing, then Sim sends the batch once more.
    void naoESim(TF_ArquivoRemessaDetalhe& d)
    {
        const int antes = posts();
        dialogs->answerMessage(kel::ui::mrNo, QString::fromUtf8(kPergunta));
        d.b_Enviar->click();
        EXPECT_EQ(posts(), antes);
        EXPECT_TRUE(remessa("DATA_ENVIO").isNull());
        dialogs->answerMessage(kel::ui::mrYes, QString::fromUtf8(kPergunta));
        aceito();
        d.b_Enviar->click();
        EXPECT_EQ(posts(), antes + 1);
    }
    // The texts of the boxes shown since `desde`.
    QStringList caixas(qsizetype desde = 0)
    {
        QStringList t;
        for (qsizetype i = desde; i < dialogs->shown.size(); ++i)
            if (dialogs->shown.at(i).kind == QLatin1String("message"))
                t << dialogs->shown.at(i).text;
        return t;
    }

    kel::plugboleto::ServicoPlugBoletoSimulado servico;
    Lote lote = kRegistro;
    int tempoLimiteMs = 10000;
};

// --- A fault after the service processed the batch ------------------------------------

enum class Falha { Derrubada, Erro500, Atrasada };

struct CasoFalha {
    Lote lote;
    Falha falha;
    const char* nome;
};

class FalhaDepoisDoServico : public EnvioUnico, public ::testing::WithParamInterface<CasoFalha> {};

// One click, a fault after the service registered the batch: the batch went
// once, the operator reads that the service may hold it, nothing is recorded
// and the row says so. The next click asks; Não sends nothing, Sim sends once.
TEST_P(FalhaDepoisDoServico, EachClickSendsOnceAndTheNextAsksFirst)
{
    const CasoFalha& c = GetParam();
    prepara(c.lote);
    bool falhando = true;
    if (c.falha == Falha::Atrasada)
        tempoLimiteMs = 300;
    servico.depois = [&](const RequisicaoRecebida& r, RespostaHttp& a) {
        if (!falhando || r.metodo != "POST")
            return;
        if (c.falha == Falha::Derrubada)
            a.derruba = true;
        else if (c.falha == Falha::Erro500)
            a.status = 500;
        else
            a.atrasoMs = 3000;
    };
    detalhe([&](TF_ArquivoRemessaDetalhe& d) {
        dialogs->answerMessage(kel::ui::mrOK, QString::fromLatin1(kPodeTerRecebido));
        d.b_Enviar->click();
        EXPECT_EQ(posts(), 1);
        EXPECT_EQ(registros(), 1);
        semResposta();
        EXPECT_TRUE(d.b_Enviar->isEnabled());

        falhando = false;
        naoESim(d);
    });
    EXPECT_EQ(registros(), 2);
    gravada();
    for (const QString& t : caixas())
        EXPECT_FALSE(t.contains(QStringLiteral("nada foi gravado"), Qt::CaseInsensitive)) << t.toStdString();
}

std::vector<CasoFalha> casosDeFalha()
{
    std::vector<CasoFalha> v;
    for (const Lote& l : {kRegistro, kRegistroAutomatico, kBaixa, kBaixaAutomatica, kAlteracao})
        for (const auto& [f, n] : {std::pair{Falha::Derrubada, "derrubada"}, std::pair{Falha::Erro500, "erro500"},
                                   std::pair{Falha::Atrasada, "atrasada"}})
            v.push_back({l, f, n});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Lotes, FalhaDepoisDoServico, ::testing::ValuesIn(casosDeFalha()),
                         [](const auto& i) { return std::string(i.param.lote.nome) + "_" + i.param.nome; });

// --- Protocols ---------------------------------------------------------------------------

// The requests for a batch's result the service read.
class ConsultasDoProtocolo : public EnvioUnico {
protected:
    int consultas() const
    {
        int n = 0;
        for (const auto& r : const_cast<kel::plugboleto::ServicoPlugBoletoSimulado&>(servico).recebidas())
            n += r.metodo == "GET" && r.caminho.startsWith(QStringLiteral("/api/v1/") + QLatin1String(lote.caminho) + u'/');
        return n;
    }
};

class ProtocoloDoServico : public ConsultasDoProtocolo, public ::testing::WithParamInterface<Lote> {};

// The service took the batch and gave its protocol; the connection of the
// result's request drops. The protocol is kept: the next click asks for the
// result again and sends nothing.
TEST_P(ProtocoloDoServico, AResultLostOnTheWayIsAskedForAgainNeverSent)
{
    prepara(GetParam());
    bool falhando = true;
    servico.depois = [&](const RequisicaoRecebida& r, RespostaHttp& a) {
        if (falhando && r.metodo == "GET" && r.caminho.contains(QStringLiteral("/lote/")))
            a.derruba = true;
    };
    detalhe([&](TF_ArquivoRemessaDetalhe& d) {
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("ficou guardado na remessa"));
        d.b_Enviar->click();
        EXPECT_EQ(posts(), 1);
        EXPECT_EQ(consultas(), 1);
        EXPECT_TRUE(remessa("MENSAGEM").toString().startsWith(QStringLiteral("Aguardando o PlugBoleto: protocolo de")));

        falhando = false;
        aceito();
        d.b_Enviar->click();
        EXPECT_EQ(posts(), 1);
        EXPECT_EQ(consultas(), 2);
    });
    EXPECT_EQ(registros(), 1);
    gravada();
}

// A protocol the service no longer knows: the click that asks for it is told
// so and releases it; the next one sends the batch again (once).
TEST_P(ProtocoloDoServico, AProtocolTheServiceForgotIsReleasedAndTheBatchSentAgain)
{
    prepara(GetParam());
    servico.depois = [&](const RequisicaoRecebida& r, RespostaHttp&) {
        if (r.metodo == "POST")
            servico.pendentes.insert(servico.protocolos.last());
    };
    detalhe([&](TF_ArquivoRemessaDetalhe& d) {
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("ainda não processou o lote"));
        d.b_Enviar->click();
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("ainda não processou o lote"));
        d.b_Enviar->click();
        EXPECT_EQ(posts(), 1);
        EXPECT_EQ(consultas(), 2);

        servico.esqueceProtocolos();
        servico.depois = nullptr;
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("não conhece o protocolo"));
        d.b_Enviar->click();
        EXPECT_EQ(posts(), 1);
        EXPECT_TRUE(remessa("MENSAGEM").isNull());

        aceito();
        d.b_Enviar->click();
        EXPECT_EQ(posts(), 2);
    });
    gravada();
    for (const QString& t : caixas())
        EXPECT_FALSE(t.contains(QStringLiteral("código HTTP"))) << t.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lotes, ProtocoloDoServico, ::testing::Values(kBaixa, kAlteracao),
                         [](const auto& i) { return std::string(i.param.nome); });

// An answer to the result's request that is not the service's own word that
// it does not know the protocol.
struct RespostaAoResultado {
    const char* nome;
    int status;
    const char* tipo;
    const char* corpo;
    bool atrasada;  // no answer within the time limit
};

const RespostaAoResultado kRespostasAoResultado[] = {
    {"html404_do_proxy", 404, "text/html",
     "<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1><p>Protocolo não encontrado</p></body></html>",
     false},
    {"json404_de_outro_recurso", 404, "application/json; charset=utf-8",
     R"({"_status":"erro","_mensagem":"Recurso não encontrado"})", false},
    {"json404_do_gateway", 404, "application/json", R"({"message":"no Route matched with those values"})", false},
    {"erro500", 500, "application/json; charset=utf-8", R"({"_status":"erro","_mensagem":"Erro interno"})", false},
    {"tempo_esgotado", 200, "application/json", "", true},
};

class RespostaQueNaoLibera : public ConsultasDoProtocolo,
                             public ::testing::WithParamInterface<std::tuple<Lote, RespostaAoResultado>> {
protected:
    const Lote& loteDoCaso() const { return std::get<0>(GetParam()); }
    const RespostaAoResultado& resposta() const { return std::get<1>(GetParam()); }
    void aindaPendente(const char* quando)
    {
        EXPECT_EQ(remessa("MENSAGEM").toString().toStdString(),
                  QStringLiteral("Aguardando o PlugBoleto: protocolo de %1 %2")
                      .arg(std::string(lote.nome) == kBaixa.nome ? QStringLiteral("baixa") : QStringLiteral("alteração"),
                           servico.protocolos.value(0))
                      .toStdString())
            << quando;
    }
};

// The service holds the batch and its result; the result's request meets a
// 404 page of a proxy, a 404 of something that is not the protocol, a server
// error or no answer in time. Nothing of it says the service forgot the
// batch: the protocol stays on the remittance, the operator reads so, the
// next click asks for the result again (the same answer: still kept), and
// once the service is reached the result is recorded. The batch went once.
TEST_P(RespostaQueNaoLibera, TheProtocolStaysAndTheBatchIsNeverSentAgain)
{
    prepara(loteDoCaso());
    const RespostaAoResultado& r = resposta();
    if (r.atrasada)
        tempoLimiteMs = 300;
    bool falhando = true;
    servico.depois = [&](const RequisicaoRecebida& req, RespostaHttp& a) {
        if (!falhando || req.metodo != "GET" || !req.caminho.contains(QStringLiteral("/lote/")))
            return;
        if (r.atrasada) {
            a.atrasoMs = 3000;
            return;
        }
        a.status = r.status;
        a.tipo = r.tipo;
        a.corpo = r.corpo;
    };
    detalhe([&](TF_ArquivoRemessaDetalhe& d) {
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("ficou guardado na remessa"));
        d.b_Enviar->click();
        EXPECT_EQ(posts(), 1);
        EXPECT_EQ(consultas(), 1);
        aindaPendente("first click");

        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("ficou guardado na remessa"));
        d.b_Enviar->click();
        EXPECT_EQ(posts(), 1);
        EXPECT_EQ(consultas(), 2);
        aindaPendente("second click");

        falhando = false;
        aceito();
        d.b_Enviar->click();
        EXPECT_EQ(posts(), 1);
        EXPECT_EQ(consultas(), 3);
    });
    EXPECT_EQ(registros(), 1);
    gravada();
    for (const QString& t : caixas())
        EXPECT_FALSE(t.contains(QStringLiteral("liberado"))) << t.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lotes, RespostaQueNaoLibera,
                         ::testing::Combine(::testing::Values(kBaixa, kAlteracao), ::testing::ValuesIn(kRespostasAoResultado)),
                         [](const auto& i) {
                             return std::string(std::get<0>(i.param).nome) + "_" + std::get<1>(i.param).nome;
                         });

// --- The detail after the operator's own send ----------------------------------------------

class DetalheDepoisDoEnvio : public EnvioUnico, public ::testing::WithParamInterface<Lote> {
protected:
    // The steps that change the remittance's instructions, as the detail offers them.
    static QList<bool> mudancas(TF_ArquivoRemessaDetalhe& d)
    {
        return {d.b_Adiciona->isEnabled(), d.b_Exclui->isEnabled(), d.b_remove->isEnabled(), d.Adiciona1->isEnabled(),
                d.Exclui1->isEnabled(), d.b_Enviar->isEnabled()};
    }
};

// The batch the operator's click sent is recorded: the detail, still open,
// offers neither adding nor removing nor another send, as after a file of
// its own; undoing stays. A batch the service refused (nothing recorded)
// leaves them as they were.
TEST_P(DetalheDepoisDoEnvio, ASentRemittanceOffersNoChangeOfItsInstructions)
{
    prepara(GetParam());
    const QList<bool> todas(6, true);
    const QList<bool> nenhuma(6, false);
    bool recusa = true;
    servico.depois = [&](const RequisicaoRecebida& r, RespostaHttp& a) {
        if (recusa && r.metodo == "POST")
            a.status = 422;
    };
    detalhe([&](TF_ArquivoRemessaDetalhe& d) {
        d.b_cancela->setVisible(true);
        ASSERT_EQ(mudancas(d), todas);
        dialogs->answerMessage(kel::ui::mrOK, GetParam().instrucao == kAlteracao.instrucao ? QStringLiteral("Não Existe a Instrução")
                                                                                         : QStringLiteral("código HTTP 422"));
        d.b_Enviar->click();
        EXPECT_TRUE(remessa("DATA_ENVIO").isNull());
        EXPECT_EQ(mudancas(d), todas);
        EXPECT_FALSE(d.b_cancela->isEnabled());

        recusa = false;
        aceito();
        d.b_Enviar->click();
        ASSERT_FALSE(remessa("DATA_ENVIO").isNull());
        EXPECT_EQ(mudancas(d), nenhuma);
        EXPECT_TRUE(d.b_cancela->isEnabled());
    });
    gravada();
}

INSTANTIATE_TEST_SUITE_P(Lotes, DetalheDepoisDoEnvio,
                         ::testing::Values(kRegistro, kRegistroAutomatico, kBaixa, kBaixaAutomatica, kAlteracao),
                         [](const auto& i) { return std::string(i.param.nome); });

// --- The database failing after the service's answer ------------------------------------

struct CasoRegistro {
    Lote lote;
    testsupport::OperacaoDoMotor operacao;
    int codigo;
    const char* nome;
};

class FalhaNoRegistro : public EnvioUnico, public ::testing::WithParamInterface<CasoRegistro> {};

// The disk fails each write (or each flush, or each opening of the journal)
// of the database in turn, from the moment the service answered: every click sends the batch once; a failure before the
// answer is recorded tells what the service accepted (the id) and never
// "nada foi gravado", and leaves the row marked, so that the next click
// asks (or, once a protocol was recorded, asks the service for its result);
// a failure after it leaves the answer recorded.
TEST_P(FalhaNoRegistro, EveryWriteAfterTheAnswerFailingInTurn)
{
    const CasoRegistro& c = GetParam();
    prepara(c.lote);
    int armada = 0;
    servico.depois = [&](const RequisicaoRecebida& r, RespostaHttp&) {
        if (r.metodo == "POST" && armada > 0) {
            falha.arma(c.operacao, c.codigo, armada);
            armada = 0;
        }
    };
    // The boxes of this sweep come in many orders: each is recorded and
    // answered as the operator who wants the batch sent would.
    dialogs->onUnexpected = [](const QString&) {};
    int naoGravadas = 0;
    int varridas = 0;
    detalhe([&](TF_ArquivoRemessaDetalhe& d) {
        for (int vez = 1; vez < 200; ++vez) {
            db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET SITUACAO = NULL, DATA_ENVIO = NULL, MENSAGEM = NULL, "
                                        "ARQUIVO = NULL, NOME_ARQUIVO = NULL WHERE SEQUENCIAL_REMESSA = 900"));
            F_ArquivoRemessa->Main_CDS->Close();
            F_ArquivoRemessa->Main_CDS->Open();
            F_ArquivoRemessa->Main_CDS->Locate(QStringLiteral("SEQUENCIAL_REMESSA"), 900.0);
            d.b_Enviar->setEnabled(true);  // the remittance is unsent again
            const int antes = posts();
            const qsizetype caixa = dialogs->shown.size();
            armada = vez;
            d.b_Enviar->click();
            const bool disparou = falha.disparou();
            falha.desarma();
            ASSERT_EQ(posts(), antes + 1) << "vez " << vez << ": " << caixas(caixa).join(u'\n').toStdString();
            const QStringList textos = caixas(caixa);
            for (const QString& t : textos)
                EXPECT_FALSE(t.contains(QStringLiteral("nada foi gravado"), Qt::CaseInsensitive)) << "vez " << vez << ": " << t.toStdString();
            if (remessa("MENSAGEM").toString().startsWith(QStringLiteral("Aguardando o PlugBoleto: protocolo de"))) {
                // The protocol was recorded, its result not: the next click
                // asks the service for the result and sends nothing.
                EXPECT_TRUE(textos.join(u'\n').contains(servico.protocolos.last())) << "vez " << vez;
                d.b_Enviar->click();
                EXPECT_EQ(posts(), antes + 1) << "vez " << vez;
                gravada();
            } else if (remessa("DATA_ENVIO").isNull()) {
                ++naoGravadas;
                semResposta();
                EXPECT_TRUE(textos.join(u'\n').contains(QStringLiteral("aceitou o lote"))) << "vez " << vez << ": "
                                                                                           << textos.join(u'\n').toStdString();
                EXPECT_TRUE(textos.join(u'\n').contains(QStringLiteral("00123"))) << "vez " << vez;
                // The next click asks before it sends; Não sends nothing.
                dialogs->answerMessage(kel::ui::mrNo, QString::fromUtf8(kPergunta));
                d.b_Enviar->click();
                EXPECT_EQ(posts(), antes + 1) << "vez " << vez;
            } else {
                gravada();
            }
            if (!disparou) {
                varridas = vez;
                break;
            }
        }
    });
    // The sweep reached the write after the last one (none failed).
    EXPECT_GT(varridas, 1);
    EXPECT_GT(naoGravadas, 0);
    std::printf("%s %s: %d chamadas, %d sem resposta registrada\n", c.lote.nome, c.nome, varridas - 1, naoGravadas);
}

std::vector<CasoRegistro> casosDeRegistro()
{
    using testsupport::OperacaoDoMotor;
    std::vector<CasoRegistro> v;
    for (const Lote& l : {kRegistro, kRegistroAutomatico, kBaixa})
        for (const auto& [op, codigo, nome] : {std::tuple{OperacaoDoMotor::Grava, SQLITE_IOERR_WRITE, "escrita"},
                                               std::tuple{OperacaoDoMotor::Sincroniza, SQLITE_IOERR_FSYNC, "sincronizacao"},
                                               std::tuple{OperacaoDoMotor::Abre, SQLITE_CANTOPEN, "abertura"}})
            v.push_back({l, op, codigo, nome});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Lotes, FalhaNoRegistro, ::testing::ValuesIn(casosDeRegistro()),
                         [](const auto& i) { return std::string(i.param.lote.nome) + "_" + i.param.nome; });

// --- Two operators -------------------------------------------------------------------------

// Another operator's write on remittance 900, waiting a moment for the lock:
// whether it landed, else why not.
bool escreveComoOutro(kel::db::Connection& outro, QString& porque)
{
    outro.setBusyTimeout(100);
    bool escreveu = false;
    try {
        outro.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET USUARIO = 'OUTRO' WHERE SEQUENCIAL_REMESSA = 900"));
        escreveu = true;
    } catch (const kel::db::DbError& e) {
        porque = e.message();
    }
    outro.setBusyTimeout(kel::db::Connection::kDefaultBusyTimeout);
    return escreveu;
}

class DoisOperadoresNoServico : public EnvioUnico {
protected:
    // Another operator's session on the same database, on the service's road.
    kel::plugboleto::PlugBoleto doOutro()
    {
        if (!outro.Connected())
            coretest::openAsAnotherUser(outro, database);
        return kel::plugboleto::PlugBoleto(kel::plugboleto::ambienteDe(&outro));
    }
    kel::db::Connection outro;
};

// A detail window opened before another operator sent the remittance: its
// click reads the remittance again, refuses naming it and sends nothing; what
// the other operator recorded stays.
TEST_F(DoisOperadoresNoServico, ARemittanceAnotherOperatorSentIsRefused)
{
    prepara(kRegistro);
    detalhe([&](TF_ArquivoRemessaDetalhe& d) {
        {
            auto pb = doOutro();
            pb.MarcaEnvio(900, QStringLiteral("registro de 1 boleto(s)"));
            dialogs->answerSave(QString());
            pb.GeraRemessaLote({QStringLiteral("00123")}, 900, kel::plugboleto::Modo::Manual, 1);
        }
        const QVariant nome = remessa("NOME_ARQUIVO");
        const QVariant arquivo = remessa("ARQUIVO");
        ASSERT_FALSE(nome.isNull());
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("A remessa 1 já foi enviada por KELMORAN"));
        d.b_Enviar->click();
        EXPECT_EQ(posts(), 1);
        EXPECT_EQ(remessa("NOME_ARQUIVO"), nome);
        EXPECT_EQ(remessa("ARQUIVO"), arquivo);
        EXPECT_FALSE(d.b_Enviar->isEnabled());
    });
    EXPECT_EQ(registros(), 1);
    gravada();
}

// Two clicks at once: while the first operator's batch is at the service,
// the second operator's click is refused; the batch is registered once.
TEST_F(DoisOperadoresNoServico, TwoClicksAtOnceSendTheBatchOnce)
{
    prepara(kRegistro);
    bool outroTentou = false;
    servico.depois = [&](const RequisicaoRecebida& r, RespostaHttp&) {
        if (r.metodo != "POST" || outroTentou)
            return;
        outroTentou = true;
        kel::ui::guarded([&] {
            auto pb = doOutro();
            pb.MarcaEnvio(900, QStringLiteral("registro de 1 boleto(s)"));
            ADD_FAILURE() << "the second operator marked a remittance being sent";
        });
    };
    detalhe([&](TF_ArquivoRemessaDetalhe& d) {
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("A remessa 1 está sendo enviada ao PlugBoleto por KELMORAN"));
        aceito();
        d.b_Enviar->click();
    });
    EXPECT_TRUE(outroTentou);
    EXPECT_EQ(posts(), 1);
    EXPECT_EQ(registros(), 1);
    gravada();
}

// Another operator holds the database when the service's answer comes: the
// box says what the service accepted and that the database could not record
// it (never that another user is working and nothing happened); once the
// other operator is gone, the next click asks before it sends.
TEST_F(DoisOperadoresNoServico, AnAnswerTheBusyDatabaseCouldNotRecordIsTold)
{
    prepara(kRegistro);
    servico.depois = [&](const RequisicaoRecebida& r, RespostaHttp&) {
        if (r.metodo == "POST" && !outro.InTransaction()) {
            doOutro();
            coretest::holdWriteLock(outro);
        }
    };
    db().setBusyTimeout(20);
    detalhe([&](TF_ArquivoRemessaDetalhe& d) {
        dialogs->answerSave(QString());
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("O PlugBoleto aceitou o lote de registro da remessa 1 (1 "
                                                             "boleto(s): 00123), mas o banco de dados não gravou a resposta "
                                                             "na remessa: outro usuário estava trabalhando com os mesmos dados."));
        d.b_Enviar->click();
        EXPECT_EQ(posts(), 1);
        outro.Rollback();
        servico.depois = nullptr;
        db().setBusyTimeout(kel::db::Connection::kDefaultBusyTimeout);
        naoESim(d);
    });
    EXPECT_EQ(registros(), 2);
    gravada();
    for (const QString& t : caixas())
        EXPECT_FALSE(t.contains(kel::db::LockError::text())) << t.toStdString();
}

// The result of a write-off batch is fetched by two operators; the other one
// records it first. This operator's click is told so, and while that box
// waits for the operator the database is free: the other operator writes.
TEST_F(DoisOperadoresNoServico, TheBoxOfAResultAnotherOperatorRecordedHoldsNoLock)
{
    prepara(kBaixa);
    servico.depois = [&](const RequisicaoRecebida& r, RespostaHttp&) {
        if (r.metodo == "POST")
            servico.pendentes.insert(servico.protocolos.last());
    };
    bool escreveu = false;
    QString porque;
    auto passo = std::make_shared<AntesDaCaixa>(*dialogs, QStringLiteral("já foi registrado por outro usuário"), [&] {
        EXPECT_FALSE(db().InTransaction());
        escreveu = escreveComoOutro(outro, porque);
    });
    struct Devolve {
        kel::ui::ScriptedDialogs& d;
        ~Devolve() { kel::ui::setDialogService(semDono(d)); }
    } devolve{*dialogs};
    kel::ui::setDialogService(passo);
    detalhe([&](TF_ArquivoRemessaDetalhe& d) {
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("ainda não processou o lote"));
        d.b_Enviar->click();
        ASSERT_TRUE(remessa("MENSAGEM").toString().startsWith(QStringLiteral("Aguardando o PlugBoleto: protocolo de baixa")));

        // The other operator fetches the result and records it while this
        // operator's request for it is on its way.
        servico.pendentes.clear();
        servico.depois = [&](const RequisicaoRecebida& r, RespostaHttp&) {
            if (r.metodo == "GET" && r.caminho.contains(QStringLiteral("/lote/")) && doOutro().ProtocoloPendente(900))
                outro.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET SITUACAO = 'G', DATA_ENVIO = SYSDATE, "
                                             "MENSAGEM = 'Remessa gerada com sucesso' WHERE SEQUENCIAL_REMESSA = 900"));
        };
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("já foi registrado por outro usuário: nada mudou"));
        d.b_Enviar->click();
        EXPECT_FALSE(d.b_Enviar->isEnabled());
    });
    EXPECT_TRUE(passo->rodou());
    EXPECT_TRUE(escreveu) << porque.toStdString();
    EXPECT_FALSE(db().InTransaction());
    EXPECT_EQ(posts(), 1);
    EXPECT_EQ(remessa("USUARIO").toString().toStdString(), "OUTRO");
    EXPECT_EQ(remessa("MENSAGEM").toString().toStdString(), "Remessa gerada com sucesso");
}

// A run killed during its send leaves the mark as it wrote it: refused as a
// send in progress until the longest such a send takes has passed, then a
// send without an answer, sent again only on Sim.
TEST_F(DoisOperadoresNoServico, ASendKilledMidwayIsAskedAboutOnceItsTimeIsUp)
{
    prepara(kRegistro);
    doOutro().MarcaEnvio(900, QStringLiteral("registro de 1 boleto(s)"));
    outro.Close();
    detalhe([&](TF_ArquivoRemessaDetalhe& d) {
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("está sendo enviada ao PlugBoleto"));
        d.b_Enviar->click();
        EXPECT_EQ(posts(), 0);
        const QDateTime depois = QDateTime::currentDateTime().addSecs(3600);
        db().ServerClock = [depois] { return depois; };
        naoESim(d);
    });
    EXPECT_EQ(registros(), 1);
    gravada();
}

// --- What the mark lets through -----------------------------------------------------------

struct CasoLivre {
    const char* nome;
    const char* caixa;  // the first click's box (none: the failures show in the window)
    std::function<void(kel::plugboleto::ServicoPlugBoletoSimulado&, const RequisicaoRecebida&, RespostaHttp&)> falha;
};

class NadaPendente : public EnvioUnico, public ::testing::WithParamInterface<CasoLivre> {};

// A first click whose batch the service refused, or that never reached it,
// or whose refusals were recorded: the row holds no mark and the next click
// sends at once, without a question.
TEST_P(NadaPendente, TheNextClickSendsWithoutAsking)
{
    prepara(kRegistro);
    bool falhando = true;
    servico.depois = [&](const RequisicaoRecebida& r, RespostaHttp& a) {
        if (falhando)
            GetParam().falha(servico, r, a);
    };
    detalhe([&](TF_ArquivoRemessaDetalhe& d) {
        if (GetParam().caixa)
            dialogs->answerMessage(kel::ui::mrOK, QString::fromUtf8(GetParam().caixa));
        d.b_Enviar->click();
        EXPECT_TRUE(remessa("MENSAGEM").isNull()) << remessa("MENSAGEM").toString().toStdString();
        EXPECT_TRUE(remessa("DATA_ENVIO").isNull());
        falhando = false;
        servico.falhas.clear();
        aceito();
        d.b_Enviar->click();
    });
    gravada();
    for (const QString& t : caixas())
        EXPECT_FALSE(t.contains(QString::fromUtf8(kPergunta))) << t.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Lotes, NadaPendente,
    ::testing::Values(
        CasoLivre{"recusado", "código HTTP 422",
                  [](auto&, const RequisicaoRecebida& r, RespostaHttp& a) {
                      if (r.metodo == "POST")
                          a.status = 422;
                  }},
        CasoLivre{"consulta_falhou", "código HTTP 503",
                  [](auto&, const RequisicaoRecebida& r, RespostaHttp& a) {
                      if (r.metodo == "GET")
                          a.status = 503;
                  }},
        CasoLivre{"consulta_derrubada", "Não foi possível falar com o PlugBoleto",
                  [](auto&, const RequisicaoRecebida& r, RespostaHttp& a) {
                      if (r.metodo == "GET")
                          a.derruba = true;
                  }},
        // The consultation comes before the batch: the service refuses the id.
        CasoLivre{"titulos_recusados", nullptr,
                  [](auto& s, const RequisicaoRecebida& r, RespostaHttp&) {
                      if (r.metodo == "GET")
                          s.falhas.insert(QStringLiteral("00123"), QStringLiteral(" - CEP inválido"));
                  }}),
    [](const auto& i) { return std::string(i.param.nome); });

// --- The instructions of a batch the service may hold ------------------------------------

const char* const kRemovida = "nenhuma instrução foi removida";
const char* const kAdicionada = "nenhuma instrução foi adicionada";
const char* const kExcluida = "a remessa não foi excluída";

// The steps that would change a remittance's instructions, each as the
// operator works it: the confirmation it asks (where another operator may
// come between the window's read and its write), then the click.
struct PassoDasInstrucoes {
    enum Tipo { RemoveMarcadas, RemoveTodas, Adiciona, Exclui } tipo;
    const char* nome;
    const char* confirmacao;  // nullptr: the add, whose dialog asks nothing
    const char* feito;        // what a refusal says was left undone
};

const PassoDasInstrucoes kRemoveMarcadas{PassoDasInstrucoes::RemoveMarcadas, "remove_marcadas", "Deseja remover o(s) registro(s) selecionado(s) ?", kRemovida};
const PassoDasInstrucoes kRemoveTodas{PassoDasInstrucoes::RemoveTodas, "remove_todas", "Deseja remover todos os títulos dessa remessa ?", kRemovida};
const PassoDasInstrucoes kAdiciona{PassoDasInstrucoes::Adiciona, "adiciona", nullptr, kAdicionada};
const PassoDasInstrucoes kExclui{PassoDasInstrucoes::Exclui, "exclui", "Deseja excluir registro?", kExcluida};

class InstrucoesDoLote : public EnvioUnico {
protected:
    InstrucoesDoLote()
    {
        // A pending instruction of the remittance's title, which the add's
        // first criterion takes.
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_REMESSA,"
                                    " CODIGO_INSTRUCAO_COBRANCA, SEQUENCIAL_TITULO_RECEBER, DATA, SITUACAO_APROVACAO)"
                                    " VALUES (973, NULL, 1, 1000, SYSDATE - 1, 'A')"));
    }
    ~InstrucoesDoLote() override { kel::ui::setDialogService(semDono(*dialogs)); }

    void prepara(const Lote& l)
    {
        EnvioUnico::prepara(l);
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET CODIGO_INSTRUCAO_COBRANCA = :1 "
                                    "WHERE SEQUENCIAL_INSTRUCAO_RECEBER = 973"),
                     {l.instrucao});
    }

    QList<int> naRemessa()
    {
        QList<int> r;
        kel::db::Query q(&db());
        q.setSQL(QStringLiteral("SELECT SEQUENCIAL_INSTRUCAO_RECEBER FROM TORVA_FIN.INSTRUCAO_TITULO"
                                " WHERE SEQUENCIAL_REMESSA = 900 ORDER BY 1"));
        q.Open();
        for (; !q.Eof(); q.Next())
            r << q.Fields(0).AsInteger();
        return r;
    }
    int livres() { return conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_REMESSA IS NULL")); }

    // Works one step on remittance 900, open in the detail window `d` (the
    // delete in the list window, the detail closed). `antes` runs at the
    // step's confirmation, or in the add dialog before its OK; `recusa`, when
    // given, is the text of the refusal the step must show.
    void passo(TF_ArquivoRemessa& lista, TF_ArquivoRemessaDetalhe* d, const PassoDasInstrucoes& p,
               const QString& recusa, const std::function<void()>& antes = {})
    {
        if (antes && p.confirmacao)
            kel::ui::setDialogService(std::make_shared<AntesDaCaixa>(*dialogs, QString::fromUtf8(p.confirmacao), antes));
        if (p.confirmacao)
            dialogs->answerMessage(kel::ui::mrYes, QString::fromUtf8(p.confirmacao));
        if (!recusa.isEmpty() && p.tipo != PassoDasInstrucoes::Adiciona)
            dialogs->answerMessage(kel::ui::mrOK, recusa);
        if (p.tipo == PassoDasInstrucoes::RemoveMarcadas) {
            // Every row ticked: a title's instructions leave together.
            ASSERT_TRUE(d);
            ASSERT_GT(d->CDS_InstrucaoTitulo->RecordCount(), 0);
            QList<int> linhas;
            for (d->CDS_InstrucaoTitulo->First(); !d->CDS_InstrucaoTitulo->Eof(); d->CDS_InstrucaoTitulo->Next())
                linhas << d->CDS_InstrucaoTitulo->FieldByName(QStringLiteral("SEQUENCIAL_INSTRUCAO_RECEBER")).AsInteger();
            for (const int instrucao : linhas)
                marca(*d, instrucao);
            d->b_Exclui->click();
        } else if (p.tipo == PassoDasInstrucoes::RemoveTodas) {
            ASSERT_TRUE(d);
            d->b_remove->click();
        } else if (p.tipo == PassoDasInstrucoes::Adiciona) {
            ASSERT_TRUE(d);
            adicionaModal(1, d, [&](TF_ArquivoRemessaDetalheAdiciona&) {
                if (antes)
                    antes();
                if (!recusa.isEmpty())
                    dialogs->answerMessage(kel::ui::mrOK, recusa);
            });
            d->b_Adiciona->click();
        } else {
            ASSERT_FALSE(d);
            ASSERT_TRUE(lista.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_REMESSA"), 900.0));
            lista.B_Exclui->click();
        }
        kel::ui::setDialogService(semDono(*dialogs));
        EXPECT_FALSE(dialogs->pending()) << p.nome;
        EXPECT_FALSE(db().InTransaction()) << p.nome;
    }
    // The refusal of a step on a remittance the service may hold.
    static QString recusa(const PassoDasInstrucoes& p, const char* depois)
    {
        return QStringLiteral("%1. %2").arg(QString::fromUtf8(p.feito), QString::fromUtf8(depois));
    }
};

// How a remittance is left holding a batch the service may have: the first
// click's fault and box, what the row then says, and how the refusal goes on.
struct CasoRetido {
    const char* nome;
    Lote lote;
    bool consulta;           // the result's request fails (a protocol kept), else the POST
    const char* caixa;       // the first click's box
    const char* mensagem;    // how MENSAGEM then begins
    const char* depois;      // the refusal's text after what was left undone
};

class LoteRetido : public InstrucoesDoLote, public ::testing::WithParamInterface<CasoRetido> {};

// Removing the ticked instructions, removing all, adding and deleting are
// each refused while the row holds the send without an answer (or the
// protocol): the instructions stay linked, none becomes pending, the purge
// leaves the remittance. The next "Gerar Arquivo" asks first (or asks the
// service for the protocol's result) and sends nothing: the service read the
// batch once over the whole sequence.
TEST_P(LoteRetido, NoStepChangesItsInstructionsAndTheBatchGoesOnce)
{
    const CasoRetido& c = GetParam();
    prepara(c.lote);
    servico.depois = [&](const RequisicaoRecebida& r, RespostaHttp& a) {
        if (c.consulta ? r.metodo == "GET" && r.caminho.contains(QStringLiteral("/lote/")) : r.metodo == "POST")
            a.derruba = true;
    };
    QList<int> ligadas;
    int pendentes = 0;
    QString mensagem;
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("77777"));
        detalheModal([&](TF_ArquivoRemessaDetalhe& d) {
            dialogs->answerMessage(kel::ui::mrOK, QString::fromUtf8(c.caixa));
            d.b_Enviar->click();
            mensagem = remessa("MENSAGEM").toString();
            ASSERT_TRUE(mensagem.startsWith(QString::fromUtf8(c.mensagem))) << mensagem.toStdString();
            ligadas = naRemessa();
            pendentes = livres();
            ASSERT_FALSE(ligadas.isEmpty());
            ASSERT_GT(pendentes, 0);
            for (const PassoDasInstrucoes* p : {&kRemoveMarcadas, &kRemoveTodas, &kAdiciona}) {
                passo(lista, &d, *p, recusa(*p, c.depois));
                EXPECT_EQ(naRemessa(), ligadas) << p->nome;
                EXPECT_EQ(livres(), pendentes) << p->nome;
            }
            EXPECT_EQ(d.CDS_InstrucaoTitulo->RecordCount(), ligadas.size());
        });
        lista.B_Altera->click();
        passo(lista, nullptr, kExclui, recusa(kExclui, c.depois));
        lista.B_LocalizaClick(lista.B_Localiza);
        EXPECT_TRUE(lista.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_REMESSA"), 900.0));
        EXPECT_EQ(naRemessa(), ligadas);
        EXPECT_EQ(remessa("MENSAGEM").toString(), mensagem);

        // Generating again: the send without an answer asks, and Não sends
        // nothing; the protocol's result is asked for (lost again), nothing sent.
        detalheModal([&](TF_ArquivoRemessaDetalhe& d) {
            if (c.consulta)
                dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("ficou guardado na remessa"));
            else
                dialogs->answerMessage(kel::ui::mrNo, QString::fromUtf8(kPergunta));
            d.b_Enviar->click();
        });
        lista.B_Altera->click();
    });
    EXPECT_FALSE(dialogs->pending());
    EXPECT_EQ(posts(), 1);
    EXPECT_EQ(registros(), 1);
    EXPECT_EQ(naRemessa(), ligadas);
    EXPECT_EQ(livres(), pendentes);
    EXPECT_TRUE(remessa("DATA_ENVIO").isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Lotes, LoteRetido,
    ::testing::Values(
        CasoRetido{"registro_sem_resposta", kRegistro, false, kPodeTerRecebido, "Lote de registro de 1 boleto(s) enviado",
                   "O PlugBoleto pode já ter o lote"},
        CasoRetido{"baixa_automatica_sem_resposta", kBaixaAutomatica, false, kPodeTerRecebido, "Lote de baixa de 1 boleto(s) enviado",
                   "O PlugBoleto pode já ter o lote"},
        CasoRetido{"baixa_protocolo", kBaixa, true, "ficou guardado na remessa", "Aguardando o PlugBoleto: protocolo de baixa",
                   "As instruções do lote ficam na remessa até o resultado"},
        CasoRetido{"alteracao_protocolo", kAlteracao, true, "ficou guardado na remessa",
                   "Aguardando o PlugBoleto: protocolo de alteração", "As instruções do lote ficam na remessa até o resultado"}),
    [](const auto& i) { return std::string(i.param.nome); });

// The mark cleared: the operator answered Sim and the service refused the
// request (4xx), so nothing went out and the row is as before the send.
// Every step goes through again: the ticked removal, removing all, the add,
// and the delete of the emptied remittance.
TEST_F(InstrucoesDoLote, OnceTheMarkIsClearedEveryStepGoesThrough)
{
    prepara(kRegistro);
    bool recusando = false;
    servico.depois = [&](const RequisicaoRecebida& r, RespostaHttp& a) {
        if (r.metodo == "POST" && !recusando)
            a.derruba = true;
    };
    // The refusal comes before the service handles the batch.
    servico.responde = [&](const RequisicaoRecebida& r) -> std::optional<RespostaHttp> {
        if (!recusando || r.metodo != "POST")
            return std::nullopt;
        RespostaHttp a;
        a.status = 422;
        a.corpo = R"({"_status":"erro","_mensagem":"Requisição inválida"})";
        return a;
    };
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("77777"));
        detalheModal([&](TF_ArquivoRemessaDetalhe& d) {
            dialogs->answerMessage(kel::ui::mrOK, QString::fromLatin1(kPodeTerRecebido));
            d.b_Enviar->click();
            semResposta();
            const QList<int> ligadas = naRemessa();
            passo(lista, &d, kRemoveTodas, recusa(kRemoveTodas, "O PlugBoleto pode já ter o lote"));
            EXPECT_EQ(naRemessa(), ligadas);

            recusando = true;
            dialogs->answerMessage(kel::ui::mrYes, QString::fromUtf8(kPergunta));
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("código HTTP 422"));
            d.b_Enviar->click();
            ASSERT_TRUE(remessa("MENSAGEM").isNull()) << remessa("MENSAGEM").toString().toStdString();

            const int pendentes = livres();
            passo(lista, &d, kRemoveMarcadas, QString());
            EXPECT_TRUE(naRemessa().isEmpty());
            EXPECT_EQ(livres(), pendentes + ligadas.size());
            passo(lista, &d, kAdiciona, QString());
            EXPECT_FALSE(naRemessa().isEmpty());
            passo(lista, &d, kRemoveTodas, QString());
            EXPECT_TRUE(naRemessa().isEmpty());
            EXPECT_EQ(livres(), pendentes + ligadas.size());
        });
        lista.B_Altera->click();
        passo(lista, nullptr, kExclui, QString());
    });
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 900")), 0);
    EXPECT_EQ(posts(), 2);
    EXPECT_EQ(registros(), 1);
}

// A remittance no send ever marked: the same steps, nothing refused.
TEST_F(InstrucoesDoLote, WithoutAMarkEveryStepGoesThrough)
{
    prepara(kRegistro);
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("77777"));
        detalheModal([&](TF_ArquivoRemessaDetalhe& d) {
            const int ligadas = naRemessa().size();
            ASSERT_GT(ligadas, 0);
            passo(lista, &d, kAdiciona, QString());
            EXPECT_GT(naRemessa().size(), ligadas);
            passo(lista, &d, kRemoveMarcadas, QString());
            EXPECT_TRUE(naRemessa().isEmpty());
            passo(lista, &d, kAdiciona, QString());
            EXPECT_GT(naRemessa().size(), ligadas);
            passo(lista, &d, kRemoveTodas, QString());
            EXPECT_TRUE(naRemessa().isEmpty());
        });
        lista.B_Altera->click();
        passo(lista, nullptr, kExclui, QString());
    });
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 900")), 0);
    EXPECT_EQ(posts(), 0);
}

class MarcaDoOutro : public InstrucoesDoLote, public ::testing::WithParamInterface<PassoDasInstrucoes> {
protected:
    kel::db::Connection outro;
};

// Another operator, on a connection of its own, clicks "Gerar Arquivo" on
// the same remittance between this operator's window reading it and the
// step's write (at its confirmation, or in the add dialog): its mark of a
// send in progress stands, and the step is refused, changing nothing.
TEST_P(MarcaDoOutro, BetweenTheReadAndTheWriteTheStepIsRefused)
{
    const PassoDasInstrucoes& p = GetParam();
    prepara(kRegistro);
    coretest::openAsAnotherUser(outro, database);
    const QList<int> ligadas = naRemessa();
    const int pendentes = livres();
    const auto marcaDoOutro = [&] {
        kel::plugboleto::PlugBoleto(kel::plugboleto::ambienteDe(&outro)).MarcaEnvio(900, QStringLiteral("registro de 1 boleto(s)"));
    };
    const QString recusada = recusa(p, "As instruções de uma remessa em envio ficam nela");
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("77777"));
        if (p.tipo != PassoDasInstrucoes::Exclui) {
            detalheModal([&](TF_ArquivoRemessaDetalhe& d) { passo(lista, &d, p, recusada, marcaDoOutro); });
            lista.B_Altera->click();
        } else {
            passo(lista, nullptr, p, recusada, marcaDoOutro);
        }
    });
    EXPECT_TRUE(remessa("MENSAGEM").toString().startsWith(QStringLiteral("Enviando ao PlugBoleto")));
    EXPECT_EQ(naRemessa(), ligadas);
    EXPECT_EQ(livres(), pendentes);
    EXPECT_EQ(posts(), 0);
}

INSTANTIATE_TEST_SUITE_P(Passos, MarcaDoOutro, ::testing::Values(kRemoveMarcadas, kRemoveTodas, kAdiciona, kExclui),
                         [](const auto& i) { return std::string(i.param.nome); });

// A marked remittance emptied outside these windows (the host's own
// routine) is no empty remittance for the listing's purge: it stays with its
// mark, while an empty one of today beside it goes.
TEST_F(InstrucoesDoLote, ThePurgeLeavesAMarkedRemittanceEvenEmpty)
{
    prepara(kRegistro);
    servico.depois = [&](const RequisicaoRecebida& r, RespostaHttp& a) {
        if (r.metodo == "POST")
            a.derruba = true;
    };
    detalhe([&](TF_ArquivoRemessaDetalhe& d) {
        dialogs->answerMessage(kel::ui::mrOK, QString::fromLatin1(kPodeTerRecebido));
        d.b_Enviar->click();
    });
    semResposta();
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = NULL WHERE SEQUENCIAL_REMESSA = 900"));
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA, "
                                "NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE) VALUES (901, 1, 237, SYSDATE, 2, 13)"));
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("77777"));
        lista.B_LocalizaClick(lista.B_Localiza);
    });
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 901")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 900")), 1);
    semResposta();
}

// --- A run killed during its POST (two processes) ------------------------------------------

// The child: the library on the parent's database and its stand-in service;
// "Gerar Arquivo" of remittance 900. The parent kills it while its batch is
// at the service.
void enviaNoFilho()
{
    const QString banco = qEnvironmentVariable("KEL_ENVIO_BANCO");
    const QString endereco = qEnvironmentVariable("KEL_ENVIO_SERVICO");
    testsupport::ScriptedDialogsGuard dialogs;
    auto& p = kel::plugboleto::padroes();
    p.configuracao = [endereco] {
        kel::plugboleto::ConfiguracaoServico c;
        c.EnderecoServico = endereco;
        c.CnpjSoftwareHouse = QString::fromLatin1(kel::plugboleto::ServicoPlugBoletoSimulado::kCnpjSh);
        c.TokenSoftwareHouse = QString::fromLatin1(kel::plugboleto::ServicoPlugBoletoSimulado::kToken);
        c.CnpjCedente = QString::fromLatin1(kel::plugboleto::ServicoPlugBoletoSimulado::kCnpjCedente);
        return c;
    };
    p.espera = [](int) {};
    kel::host::Library library;
    library.start("test");
    library.dbSync(QStringLiteral("SERVER NAME=") + banco + QStringLiteral("\r\nUSER NAME=KELMORAN\r\nPASSWORD=demo\r\nDEFAULT COMPANY=1"));
    dialogs->answerModal([&](QDialog& d) {
        auto& lista = static_cast<TF_ArquivoRemessa&>(d);
        lista.EDT_ContaCorrente->setText(QStringLiteral("77777"));
        lista.EDT_ContaCorrenteExit();
        dialogs->answerModal([](QDialog& d2) {
            static_cast<TF_ArquivoRemessaDetalhe&>(d2).b_Enviar->click();
            return int(QDialog::Rejected);
        });
        lista.B_Altera->click();
        return int(QDialog::Rejected);
    });
    new TF_ArquivoRemessa();
    kel::workbench::ExibeJanela(F_ArquivoRemessa, true);
    ADD_FAILURE() << "the child was not killed during its send";
}

const bool filhoRegistrado = registraFilhoDoEnvio("KEL_ENVIO_BANCO", "EnvioUnicoFilho", "Envia", enviaNoFilho);

// The child is killed once the service registered its batch: the mark it
// wrote stays; this operator's click is refused while such a send could
// still be running, then asks, and sends once more only on Sim.
TEST_F(DoisOperadoresNoServico, ARunKilledDuringItsPostLeavesTheMark)
{
    prepara(kRegistro);
    QProcess filho;
    servico.depois = [&](const RequisicaoRecebida& r, RespostaHttp& a) {
        if (r.metodo == "POST" && filho.state() != QProcess::NotRunning) {
            filho.kill();
            a.derruba = true;
        }
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KEL_ENVIO_BANCO"), database);
    env.insert(QStringLiteral("KEL_ENVIO_SERVICO"), servico.endereco());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    filho.setProcessEnvironment(env);
    filho.setProcessChannelMode(QProcess::MergedChannels);
    filho.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=EnvioUnicoFilho.*")});
    // The stand-in answers on this thread while the child runs.
    for (int k = 0; k < 12000 && !filho.waitForFinished(10); ++k)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(filho.state(), QProcess::NotRunning);
    EXPECT_EQ(filho.exitStatus(), QProcess::CrashExit) << filho.readAll().right(3000).toStdString();
    EXPECT_EQ(posts(), 1);
    EXPECT_TRUE(remessa("MENSAGEM").toString().startsWith(QStringLiteral("Enviando ao PlugBoleto"))) << remessa("MENSAGEM").toString().toStdString();
    EXPECT_TRUE(remessa("DATA_ENVIO").isNull());

    servico.depois = nullptr;
    detalhe([&](TF_ArquivoRemessaDetalhe& d) {
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("está sendo enviada ao PlugBoleto"));
        d.b_Enviar->click();
        EXPECT_EQ(posts(), 1);
        const QDateTime depois = QDateTime::currentDateTime().addSecs(3600);
        db().ServerClock = [depois] { return depois; };
        naoESim(d);
    });
    EXPECT_EQ(registros(), 2);
    gravada();
}

} // namespace

// The list's delete refused (a send the service may hold, or instructions
// still linked): its box is shown once the delete's transaction is undone, so
// another operator's writes go on while the operator reads it.
class ExclusaoRecusada : public InstrucoesDoLote {
protected:
    kel::db::Connection outro;
};

TEST_F(ExclusaoRecusada, TheListsDeleteRefusalHoldsNoLockWhileItsBoxIsUp)
{
    coretest::openAsAnotherUser(outro, database);
    struct Caso {
        const char* nome;
        bool marcada;
        const char* caixa;
    };
    // (the mark last: it stays on the row)
    for (const Caso& c : {Caso{"com_instrucoes", false, "existem instruções adicionadas"},
                          Caso{"marcada", true, kExcluida}}) {
        SCOPED_TRACE(c.nome);
        prepara(kRegistro);
        ASSERT_FALSE(naRemessa().isEmpty());
        if (c.marcada)
            kel::plugboleto::PlugBoleto(kel::plugboleto::ambienteDe(&outro)).MarcaEnvio(900, QStringLiteral("registro de 1 boleto(s)"));
        const QVariant mensagem = remessa("MENSAGEM");
        bool escreveu = false;
        QString porque;
        auto antes = std::make_shared<AntesDaCaixa>(*dialogs, QString::fromUtf8(c.caixa), [&] {
            EXPECT_FALSE(db().InTransaction());
            escreveu = escreveComoOutro(outro, porque);
        });
        listaModal([&](TF_ArquivoRemessa& lista) {
            escolheConta(lista, QStringLiteral("77777"));
            kel::ui::setDialogService(antes);
            dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja excluir registro?"));
            dialogs->answerMessage(kel::ui::mrOK, QString::fromUtf8(c.caixa));
            ASSERT_TRUE(lista.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_REMESSA"), 900.0));
            lista.B_Exclui->click();
            kel::ui::setDialogService(semDono(*dialogs));
        });
        EXPECT_FALSE(dialogs->pending());
        EXPECT_TRUE(antes->rodou());
        EXPECT_TRUE(escreveu) << porque.toStdString();
        EXPECT_FALSE(db().InTransaction());
        EXPECT_FALSE(naRemessa().isEmpty());
        EXPECT_EQ(remessa("USUARIO").toString().toStdString(), "OUTRO");
        EXPECT_EQ(remessa("MENSAGEM"), mensagem);
    }
}
