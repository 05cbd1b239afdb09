// The batches: registration, write-off and alteration against the stand-in.
#include "PlugBoletoFixture.h"
#include "boleto_service/Json.h"
#include "platform/ui/DialogService.h"
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>
#include <chrono>

using namespace plugboletotest;
using kel::plugboleto::Modo;

namespace {

// The three ids cover what can go wrong with an id on the wire: "00123" loses its zeros when sent
// as a number, "12ab" is no number at all, and the last has a quote to escape, a space and a
// letter outside ASCII. The alteration tests below meet the same ids on the titles 1000, 1001 and
// 1002.
const QStringList kIds{QStringLiteral("00123"), QStringLiteral("12ab"), QStringLiteral("a\"b é")};

class Lotes : public PlugBoletoTest {};

// The whole manual road in one test: the titles are consulted first, then sent as a batch, and the
// answer's file goes to disk, its outcome to the remittance row and its folder to the company's
// parameters.
TEST_F(Lotes, RegistrationSendsIdsAsStringsWithTheHeadersInOrderAndStoresTheFile)
{
    const int remessa = novaRemessa();
    const QString destino = pasta.filePath(QStringLiteral("CB0001.REM"));
    dialogs->answerSave(destino);
    pb().GeraRemessaLote(kIds, remessa, Modo::Manual, 1);

    ASSERT_EQ(servico.recebidas().size(), 2);
    const auto& consulta = servico.recebidas().at(0);
    EXPECT_EQ(consulta.metodo, "GET");
    EXPECT_EQ(consulta.caminho, QStringLiteral("/api/v1/boletos"));
    // In the consultation the ids are joined by commas and the quote is dropped, so `a"b é`
    // travels as `ab é`; the batch body below keeps the quote, escaped for JSON.
    EXPECT_EQ(consulta.consulta, QStringLiteral("IdIntegracao=00123,12ab,ab é"));
    const auto& envio = servico.recebidas().at(1);
    EXPECT_EQ(envio.metodo, "POST");
    EXPECT_EQ(envio.caminho, QStringLiteral("/api/v1/remessas/lote"));
    EXPECT_EQ(envio.corpo, QStringLiteral("[\"00123\",\"12ab\",\"a\\\"b é\"]").toUtf8());
    // Both requests must carry the same four headers in the same relative order. The names are
    // lowered first because HTTP header names ignore letter case.
    for (const auto& r : servico.recebidas()) {
        QList<QByteArray> nomes;
        for (const auto& h : r.cabecalhos)
            nomes.append(h.first.toLower());
        const qsizetype ct = nomes.indexOf("content-type"), sh = nomes.indexOf("cnpj-sh"), tk = nomes.indexOf("token-sh"),
                        ced = nomes.indexOf("cnpj-cedente");
        // indexOf gives -1 for a missing header. With the first position known to be at least 0,
        // the chain of strict comparisons that follows also fails when one of the later headers is
        // missing.
        ASSERT_GE(ct, 0);
        EXPECT_LT(ct, sh);
        EXPECT_LT(sh, tk);
        EXPECT_LT(tk, ced);
        EXPECT_EQ(r.cabecalho("content-type"), "application/json");
        EXPECT_EQ(r.cabecalho("cnpj-sh"), ServicoPlugBoletoSimulado::kCnpjSh);
        EXPECT_EQ(r.cabecalho("token-sh"), ServicoPlugBoletoSimulado::kToken);
        EXPECT_EQ(r.cabecalho("cnpj-cedente"), ServicoPlugBoletoSimulado::kCnpjCedente);
    }
    ASSERT_EQ(servico.lotes.size(), 1);
    EXPECT_EQ(servico.lotes.at(0), kIds);

    // The service's file, as decoded, with a CR LF after it.
    QByteArray esperado;
    // One record per id: "1" and the id padded to 399 bytes make 400, then CR LF. The padding
    // counts UTF-8 bytes, so the "é" of the last id takes two of them and leaves one space less.
    for (const QString& id : kIds)
        esperado += "1" + id.toUtf8().leftJustified(399, ' ') + "\r\n";
    EXPECT_EQ(testsupport::readFile(destino), esperado);
    ASSERT_EQ(dialogs->fileRequests.size(), 1);
    EXPECT_EQ(dialogs->fileRequests.at(0).fileName, QStringLiteral("CB0001.REM"));
    EXPECT_EQ(dialogs->fileRequests.at(0).defaultExt, QStringLiteral("txt"));

    EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {remessa}).toString(), QStringLiteral("G"));
    EXPECT_EQ(valor(QStringLiteral("SELECT MENSAGEM FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {remessa}).toString(),
              servico.mensagem);
    EXPECT_EQ(valor(QStringLiteral("SELECT NOME_ARQUIVO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {remessa}).toString(),
              QDir::toNativeSeparators(destino));
    // The column holds the text without the CR LF added to the file on disk, hence the two bytes
    // chopped. It is compared as Latin-1, one character per byte, so the two UTF-8 bytes of "é"
    // are expected as two characters.
    EXPECT_EQ(valor(QStringLiteral("SELECT ARQUIVO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {remessa}).toString(),
              QString::fromLatin1(esperado.chopped(2)));
    EXPECT_EQ(valor(QStringLiteral("SELECT USUARIO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {remessa}).toString(),
              QStringLiteral("KELMORAN"));
    EXPECT_EQ(valor(QStringLiteral("SELECT DATA_ENVIO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {remessa}).toDateTime().date(),
              hoje);
    // The folder of the saved file is kept in the company's parameters; a cancelled dialog must
    // leave this value alone, as a later test checks.
    EXPECT_EQ(valor(QStringLiteral("SELECT DIRETORIO_REMESSA FROM TORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = 1")).toString(),
              QDir::toNativeSeparators(pasta.path()));
    EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.ERROS_REMESSA_PLUGBOLETO")), 0);
}

TEST_F(Lotes, EveryFailureIsStoredAlsoWhenOthersSucceed)
{
    const int remessa = novaRemessa();
    // The stored error is the id followed directly by the service's text, so the separator has to
    // come with the text: "12ab" and " - Título sem CEP" give "12ab - Título sem CEP", while
    // "00123" and "Erro A" in the next test give "00123Erro A".
    servico.falhas.insert(QStringLiteral("12ab"), QStringLiteral(" - Título sem CEP"));
    dialogs->answerSave(pasta.filePath(QStringLiteral("r.txt")));
    pb().GeraRemessaLote(kIds, remessa, Modo::Manual, 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {remessa}).toString(), QStringLiteral("G"));
    EXPECT_EQ(valor(QStringLiteral("SELECT ERRO FROM TORVA_FIN.ERROS_REMESSA_PLUGBOLETO WHERE SEQUENCIAL_REMESSA = :1"), {remessa}).toString(),
              QStringLiteral("12ab - Título sem CEP"));
    EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.ERROS_REMESSA_PLUGBOLETO WHERE DATA IS NOT NULL")), 1);
}

TEST_F(Lotes, OnlyFailuresAddErrorRowsAndLeaveTheStatus)
{
    const int remessa = novaRemessa();
    servico.falhas.insert(QStringLiteral("00123"), QStringLiteral("Erro A"));
    servico.falhas.insert(QStringLiteral("12ab"), QStringLiteral("Erro B"));
    // Both ids sent are refused, so there is no file to save and no save answer is queued. The
    // status has to stay null, since a value there would show the remittance as generated.
    pb().GeraRemessaLote(kIds.mid(0, 2), remessa, Modo::Manual, 1);
    EXPECT_TRUE(valor(QStringLiteral("SELECT SITUACAO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {remessa}).isNull());
    kel::db::Query q(db.get());
    // Sorting by the text itself fixes which row comes first, whatever order the failures were
    // stored in.
    q.setSQL(QStringLiteral("SELECT ERRO FROM TORVA_FIN.ERROS_REMESSA_PLUGBOLETO ORDER BY 1"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("ERRO")).AsString(), QStringLiteral("00123Erro A"));
    q.Next();
    EXPECT_EQ(q.FieldByName(QStringLiteral("ERRO")).AsString(), QStringLiteral("12abErro B"));
}

TEST_F(Lotes, CancelledSaveRecordsTheProposedNameAndKeepsTheFolder)
{
    const int remessa = novaRemessa();
    // Read before the call, so that the comparison at the end shows the stored folder was not
    // replaced.
    const QString antes = valor(QStringLiteral("SELECT DIRETORIO_REMESSA FROM TORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = 1")).toString();
    servico.situacao = QStringLiteral("gerada");
    dialogs->answerSave(QString());
    pb().GeraRemessaLote(kIds.mid(0, 1), remessa, Modo::Manual, 1);
    // The service has already generated the batch when the dialog opens, so cancelling does not
    // undo it: the remittance is still recorded, with the proposed file name in place of a full
    // path.
    EXPECT_EQ(valor(QStringLiteral("SELECT NOME_ARQUIVO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {remessa}).toString(),
              QStringLiteral("CB0001.REM"));
    // Only GERADA itself gives "G".
    EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {remessa}).toString(), QStringLiteral("E"));
    EXPECT_EQ(valor(QStringLiteral("SELECT DIRETORIO_REMESSA FROM TORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = 1")).toString(), antes);
}

// The service's file is a bank remittance file: the save dialog's first
// filter shows the remittance files (".REM") and text files of the folder,
// however their extension is written, and another shows every file. The
// patterns are taken as a platform's dialog does, letter case counting.
TEST_F(Lotes, TheSaveDialogShowsTheFoldersRemittanceFiles)
{
    const int remessa = novaRemessa();
    dialogs->answerSave(QString());
    pb().GeraRemessaLote(kIds.mid(0, 1), remessa, Modo::Manual, 1);
    ASSERT_EQ(dialogs->fileRequests.size(), 1);
    const kel::ui::FileDialogOptions& o = dialogs->fileRequests.first();
    EXPECT_EQ(o.fileName, QStringLiteral("CB0001.REM"));
    QList<QStringList> filtros;
    // An entry has the form "Text (*.txt)". The last "(" is searched for, so that brackets in the
    // description do no harm, and the length drops the closing one: here 12 characters with "(" at
    // 5 give mid(6, 5), which is "*.txt". A position of 0 would mean an entry without a
    // description.
    for (const QString& entrada : kel::ui::toQtFilter(o.filter).split(QStringLiteral(";;"))) {
        const qsizetype abre = entrada.lastIndexOf(u'(');
        ASSERT_GT(abre, 0) << entrada.toStdString();
        filtros.append(entrada.mid(abre + 1, entrada.size() - abre - 2).split(u' ', Qt::SkipEmptyParts));
    }
    ASSERT_GE(filtros.size(), 2);
    // The converted wildcard is anchored, so a pattern has to match the whole name, and the
    // expression is case-sensitive: "*.REM" alone would hide "cb0702a.rem".
    const auto mostra = [](const QStringList& padroes, const QString& nome) {
        for (const QString& p : padroes)
            if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(p)).match(nome).hasMatch())
                return true;
        return false;
    };
    for (const char* nome : {"CB0001.REM", "cb0702a.rem", "CB0703.TXT", "remessa.txt"})
        EXPECT_TRUE(mostra(filtros.first(), QString::fromLatin1(nome))) << nome << " " << o.filter.toStdString();
    EXPECT_FALSE(mostra(filtros.first(), QStringLiteral("relatorio.pdf")));
    EXPECT_TRUE(mostra(filtros.last(), QStringLiteral("relatorio.pdf")));
    // A name without a dot has to show too. Taken literally, a pattern such as "*.*" asks for a
    // dot and would fail here.
    EXPECT_TRUE(mostra(filtros.last(), QStringLiteral("CB0001")));
}

TEST_F(Lotes, AnswerWithoutResultIsToldAndRecordsNothing)
{
    const int remessa = novaRemessa();
    // The answer is well formed, with both lists present and empty, so it is no protocol error:
    // the operator gets a message and the call returns normally. Compare the case FaltaFalha
    // below, where a missing list raises an error.
    servico.forcadas.insert(QStringLiteral("remessas/lote"),
                            {200, R"({"_dados":{"_sucesso":[],"_falha":[]}})"});
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("não devolveu nenhum resultado"));
    pb().GeraRemessaLote(kIds, remessa, Modo::Manual, 1);
    EXPECT_TRUE(valor(QStringLiteral("SELECT SITUACAO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {remessa}).isNull());
}

// One answer forced on the batch request, with the limits it runs under. A limit of 0 leaves the
// fixture's configuration as it is.
struct CasoFalha {
    const char* nome;
    kel::plugboleto::RespostaHttp resposta;
    int limite;          // the answer's size limit (0: default)
    int tempoLimiteMs;   // 0: default
    const char* trecho;  // the error names what was wrong
};

// The fixture already brings in the GoogleTest base class, so the parameter comes through
// WithParamInterface; TestWithParam would add that base a second time.
class LotesQueFalham : public PlugBoletoTest, public ::testing::WithParamInterface<CasoFalha> {};

TEST_P(LotesQueFalham, NothingIsRecordedAndTheErrorSaysWhy)
{
    const CasoFalha& caso = GetParam();
    const int remessa = novaRemessa();
    servico.forcadas.insert(QStringLiteral("remessas/lote"), caso.resposta);
    if (caso.limite)
        config.LimiteResposta = caso.limite;
    if (caso.tempoLimiteMs)
        config.TempoLimiteMs = caso.tempoLimiteMs;
    // The message stays empty when nothing is thrown, and the search for the fragment then fails,
    // so a call that wrongly succeeds fails the test without a separate check.
    QString mensagem;
    try {
        pb().GeraRemessaLote(kIds, remessa, Modo::Manual, 1);
    } catch (const std::exception& e) {
        mensagem = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(mensagem.contains(QString::fromUtf8(caso.trecho))) << mensagem.toStdString();
    // Error texts reach the screen, so the access token must not appear in them, even when they
    // quote the service's answer.
    EXPECT_FALSE(mensagem.contains(QString::fromLatin1(ServicoPlugBoletoSimulado::kToken)));
    EXPECT_TRUE(valor(QStringLiteral("SELECT SITUACAO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {remessa}).isNull());
    EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.ERROS_REMESSA_PLUGBOLETO")), 0);
}

// The cases go from transport to content: an HTTP error whose body is quoted, a body that is not
// JSON, a missing member, a member of the wrong type, a file that is not Base64, 20000 bytes
// against a limit of 4000, and an answer held back 3000 ms against a limit of 300 ms, which the
// message gives as 0.3 seconds.
INSTANTIATE_TEST_SUITE_P(
    Respostas, LotesQueFalham,
    ::testing::Values(
        CasoFalha{"Status500", {500, R"({"_mensagem":"Serviço indisponível"})"}, 0, 0,
                  "código HTTP 500: {\"_mensagem\":\"Serviço indisponível\"}"},
        CasoFalha{"NaoJson", {200, "<html>erro</html>"}, 0, 0, "não é JSON"},
        CasoFalha{"FaltaFalha", {200, R"({"_dados":{"_sucesso":[]}})"}, 0, 0, "falta o membro \"_falha\" em \"_dados\""},
        CasoFalha{"DadosNaoObjeto", {200, R"({"_dados":[]})"}, 0, 0, "\"_dados\" deveria ser um objeto"},
        CasoFalha{"Base64Invalido",
                  {200, R"({"_dados":{"_sucesso":[{"arquivo":"x","remessa":"!!","situacao":"GERADA","mensagem":""}],"_falha":[]}})"},
                  0, 0, "não está em Base64"},
        CasoFalha{"Enorme", {200, QByteArray(20000, 'x')}, 4000, 0, "passou do limite de 4000 bytes"},
        CasoFalha{"Lento", {200, R"({"_dados":{"_sucesso":[],"_falha":[]}})", "application/json", 3000}, 0, 300,
                  "não respondeu em 0.3 segundos"}),
    [](const ::testing::TestParamInfo<CasoFalha>& i) { return std::string(i.param.nome); });

TEST_F(Lotes, RefusedCredentialsArePlainProtocolErrors)
{
    // The token sent is not the one the service accepts. The consultation goes first, so it is the
    // request that meets the 401 and the batch never leaves.
    config.TokenSoftwareHouse = QStringLiteral("ffffffffffffffffffffffffffffffff");
    const int remessa = novaRemessa();
    try {
        pb().GeraRemessaLote(kIds, remessa, Modo::Manual, 1);
        FAIL() << "no error";
    } catch (const kel::plugboleto::ErroProtocolo& e) {
        EXPECT_EQ(e.status(), 401);
        EXPECT_TRUE(e.corpoTexto().contains(QStringLiteral("não autorizado")));
        // The refused token must not be echoed in the message; the status and the answer's body
        // are read from the exception's own members instead.
        EXPECT_FALSE(e.message().contains(QStringLiteral("ffffffff")));
    }
    EXPECT_EQ(servico.recebidas().size(), 1);  // nothing was sent after the refused consultation
}

TEST_F(Lotes, WriteOffWaitsThenAsksForTheProtocolWithoutApostrophes)
{
    const int remessa = novaRemessa();
    // The protocol becomes part of the next request's path, so its apostrophe is taken out first:
    // "P'9" is asked for as "P9". An answer is forced for that path only, so a request with the
    // apostrophe kept would not find it.
    servico.forcadas.insert(QStringLiteral("boletos/baixa/lote"), {200, R"({"_dados":{"protocolo":"P'9"}})"});
    servico.forcadas.insert(QStringLiteral("boletos/baixa/lote/P9"),
                            {200, R"({"_dados":{"_sucesso":[{"arquivo":"BX.REM","remessa":"QUJD","situacao":"FALHA","mensagem":"Recusado"}],"_falha":[]}})"});
    dialogs->answerSave(QString());
    pb().BaixaBoletosLote(kIds.mid(0, 1), remessa, Modo::Manual, 1);
    // The fixture records the pauses, in milliseconds, in place of waiting. One entry means a
    // single pause between the batch and the request for its result.
    EXPECT_EQ(esperas, QList<int>{2500});
    ASSERT_NE(requisicao(QStringLiteral("boletos/baixa/lote/P9")), nullptr);
    EXPECT_EQ(requisicao(QStringLiteral("boletos/baixa/lote"))->corpo, "[\"00123\"]");
    // The entry stands in the "_sucesso" list, yet its situation FALHA is stored as "F": the
    // status follows the situation, not the list the entry came in.
    EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {remessa}).toString(), QStringLiteral("F"));
    // The file travels in Base64 and is stored decoded, so "QUJD" becomes "ABC".
    EXPECT_EQ(valor(QStringLiteral("SELECT ARQUIVO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {remessa}).toString(), QStringLiteral("ABC"));
}

// The result of a write-off batch is asked for no sooner than the whole pause
// after the batch (a minimum, measured at the service: not a speed check).
// The result of a write-off batch is asked for no sooner than the whole pause
// after the batch's answer (a minimum, measured at the service: not a speed
// check). The service answers the batch 0.59 s into a second of the steady
// clock: a timer that rounds its wake-up to a whole second would then wake
// about 0.1 s early.
TEST_F(Lotes, TheResultOfABatchIsAskedForAfterTheWholePause)
{
    using namespace std::chrono;
    const int remessa = novaRemessa();
    servico.forcadas.insert(QStringLiteral("boletos/baixa/lote/P1"),
                            {200, R"({"_dados":{"_sucesso":[{"arquivo":"BX.REM","remessa":"QUJD","situacao":"GERADA","mensagem":""}],"_falha":[]}})"});
    servico.responde = [](const kel::plugboleto::RequisicaoRecebida& r) -> std::optional<kel::plugboleto::RespostaHttp> {
        if (r.metodo != "POST" || r.caminho != QStringLiteral("/api/v1/boletos/baixa/lote"))
            return std::nullopt;
        const qint64 fracao = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() % 1000;
        // The delay brings the answer to 590 ms into a second: at 200 ms it is 390, at 700 ms it
        // is 890, which lands at 590 of the next second. Adding 1000 before the remainder keeps it
        // from going negative when 590 has already passed.
        return kel::plugboleto::RespostaHttp{200, R"({"_dados":{"protocolo":"P1"}})", "application/json",
                                             int((590 - fracao + 1000) % 1000)};
    };
    dialogs->answerSave(QString());
    kel::plugboleto::Ambiente amb = ambiente();
    amb.espera = nullptr;   // the library's own pause
    kel::plugboleto::PlugBoleto(amb).BaixaBoletosLote(QStringList{QStringLiteral("00123")}, remessa, Modo::Manual, 1);
    const kel::plugboleto::RequisicaoRecebida* lote = requisicao(QStringLiteral("boletos/baixa/lote"));
    const kel::plugboleto::RequisicaoRecebida* resultado = requisicao(QStringLiteral("boletos/baixa/lote/P1"));
    ASSERT_NE(lote, nullptr);
    ASSERT_NE(resultado, nullptr);
    // Counted from the moment the batch was answered to the arrival of the next request, so a slow
    // machine can only lengthen it. Microseconds keep a slightly early wake-up visible: 2499.6 ms
    // would still read as 2499600 us and fail.
    const auto intervalo = duration_cast<microseconds>(resultado->chegada - lote->respondida);
    EXPECT_GE(intervalo, milliseconds(2500)) << intervalo.count() << " us";
}

TEST_F(Lotes, PendingResultKeepsItsProtocolAndCanBeFetchedLater)
{
    const int remessa = novaRemessa();
    // The service keeps saying that this protocol is not ready until the set is cleared further
    // down.
    servico.pendentes.insert(QStringLiteral("BX-1"));
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("ainda não processou o lote (protocolo BX-1)"));
    pb().BaixaBoletosLote(kIds.mid(0, 2), remessa, Modo::Manual, 1);
    EXPECT_TRUE(valor(QStringLiteral("SELECT SITUACAO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {remessa}).isNull());
    const auto pendente = pb().ProtocoloPendente(remessa);
    ASSERT_TRUE(pendente.has_value());
    EXPECT_EQ(pendente->tipo, kel::plugboleto::LotePendente::Baixa);
    EXPECT_EQ(pendente->protocolo, QStringLiteral("BX-1"));

    servico.pendentes.clear();
    dialogs->answerSave(QString());
    // The later fetch goes by the protocol kept with the remittance and sends no second batch,
    // which would ask for the same write-off twice. Once the result is recorded the pending
    // protocol is gone.
    pb().ConsultaLotePendente(remessa, 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {remessa}).toString(), QStringLiteral("G"));
    EXPECT_FALSE(pb().ProtocoloPendente(remessa).has_value());
    EXPECT_EQ(servico.recebidas().size(), 4);  // consultation, batch, two result requests
}

TEST_F(Lotes, AutomaticModeRecordsWhatWasSentAndKeepsACopy)
{
    const int remessa = novaRemessa(1234);
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Remessa Automática enviada ao PlugBoleto com sucesso!"));
    pb().GeraRemessaLote(kIds, remessa, Modo::Automatico, 1);
    ASSERT_EQ(dialogs->shown.size(), 1);
    EXPECT_EQ(dialogs->shown.at(0).caption, QStringLiteral("PlugBoleto Automático"));
    const QByteArray corpo = requisicao(QStringLiteral("remessas/lote"))->corpo;
    // The copy is the body exactly as posted plus a CR LF, in a file that begins with the user's
    // name.
    EXPECT_EQ(testsupport::readFile(pasta.filePath(QStringLiteral("KELMORANRemessaAutomatica.txt"))), corpo + "\r\n");
    EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 1234")).toString(), QStringLiteral("E"));
    EXPECT_EQ(valor(QStringLiteral("SELECT MENSAGEM FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 1234")).toString(),
              QStringLiteral("Remessa Encaminhada ao Banco"));
    EXPECT_EQ(valor(QStringLiteral("SELECT NOME_ARQUIVO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 1234")).toString(),
              QStringLiteral("Remessa Automatica 1234"));
    // Here the column keeps the closing CR LF, unlike the manual mode, where the stored text goes
    // without it.
    EXPECT_EQ(valor(QStringLiteral("SELECT ARQUIVO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 1234")).toString(),
              QString::fromUtf8(corpo + "\r\n"));
}

TEST_F(Lotes, AutomaticBatchRefusedWholeIsNotRecordedAsSent)
{
    const int remessa = novaRemessa();
    servico.falhas.insert(QStringLiteral("00123"), QStringLiteral(": sem endereço"));
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("recusou todos os títulos"));
    pb().GeraRemessaLote(kIds.mid(0, 1), remessa, Modo::Automatico, 1);
    EXPECT_TRUE(valor(QStringLiteral("SELECT SITUACAO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {remessa}).isNull());
    EXPECT_EQ(valor(QStringLiteral("SELECT ERRO FROM TORVA_FIN.ERROS_REMESSA_PLUGBOLETO")).toString(), QStringLiteral("00123: sem endereço"));
    // With every title refused, neither a status nor a copy may suggest that something was sent;
    // the error row is the only trace.
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("KELMORANRemessaAutomatica.txt"))));
}

TEST_F(Lotes, AutomaticCopyThatCannotBeWrittenDoesNotStopTheRecording)
{
    const int remessa = novaRemessa();
    // A plain file stands where a folder is needed, so creating anything below it fails whatever
    // the user's permissions are. The batch has already gone out by then, so losing the copy must
    // not lose its record.
    QFile bloqueio(pasta.filePath(QStringLiteral("arquivo")));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    auto amb = ambiente();
    amb.pastaDados = bloqueio.fileName() + QStringLiteral("/dentro");  // a folder under a file
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("com sucesso"));
    kel::plugboleto::PlugBoleto(amb).BaixaBoletosLote(kIds.mid(0, 1), remessa, Modo::Automatico, 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {remessa}).toString(), QStringLiteral("E"));
    EXPECT_TRUE(esperas.isEmpty());
}

// The alteration rows as the remittance detail window holds them.
class Alteracao : public PlugBoletoTest {
protected:
    void instrucao(int titulo, int codigo, const QString& complemento)
    {
        // The rows belong to remittance 900, so novaRemessa() has to run first or the join in
        // linhas() finds nothing. The sequence numbers them in the order of insertion, which is
        // the order the bodies are checked in.
        db->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_REMESSA, "
                                   "CODIGO_INSTRUCAO_COBRANCA, SEQUENCIAL_TITULO_RECEBER, COMPLEMENTO) VALUES "
                                   "(TORVA_FIN.SQ_INSTRUCAO_TITULO.NEXTVAL, 900, :1, :2, :3)"),
                    {codigo, titulo, complemento});
    }
    std::unique_ptr<kel::db::Query> linhas()
    {
        auto q = std::make_unique<kel::db::Query>(db.get());
        q->setSQL(QStringLiteral("SELECT I.SEQUENCIAL_REMESSA, R.CODIGO_EMPRESA, I.CODIGO_INSTRUCAO_COBRANCA, I.COMPLEMENTO, "
                                 "T.ID_INTEGRACAO_PLUGBOLETO FROM TORVA_FIN.INSTRUCAO_TITULO I "
                                 "JOIN TORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER "
                                 "JOIN TORVA_FIN.REMESSA R ON R.SEQUENCIAL_REMESSA = I.SEQUENCIAL_REMESSA "
                                 "WHERE I.SEQUENCIAL_REMESSA = 900 ORDER BY I.SEQUENCIAL_INSTRUCAO_RECEBER"));
        q->Open();
        return q;
    }
    // A null reads as empty text, so an empty result means the title was not marked.
    QString tipoDoTitulo(int titulo)
    {
        return valor(QStringLiteral("SELECT TIPO_REMESSA FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :1"), {titulo}).toString();
    }
};

TEST_F(Alteracao, BodiesByType)
{
    novaRemessa();
    instrucao(1000, 4, QStringLiteral("1500"));
    instrucao(1002, 4, QStringLiteral("1234,5"));
    auto q = linhas();
    // The complement is typed with a decimal comma and sent with two decimals and dots between
    // thousands: "1500" becomes "1.500,00" and "1234,5" becomes "1.234,50". Types 1 and 2 differ
    // in the member that carries the value; type 7 sends the ids alone.
    EXPECT_EQ(pb().MontaJsonAlteracao(*q, 1),
              QStringLiteral("{\"Tipo\":\"1\",\"Boletos\":[{\"IdIntegracao\":\"00123\",\"TituloValor\":\"1.500,00\"},"
                             "{\"IdIntegracao\":\"a\\\"b é\",\"TituloValor\":\"1.234,50\"}]}").toUtf8());
    // The same query is passed again although the first call left it at its end, so the method has
    // to go back to the first row itself; otherwise this list would come out empty.
    EXPECT_EQ(pb().MontaJsonAlteracao(*q, 2),
              QStringLiteral("{\"Tipo\":\"2\",\"Boletos\":[{\"IdIntegracao\":\"00123\",\"TituloValorAbatimento\":\"1.500,00\"},"
                             "{\"IdIntegracao\":\"a\\\"b é\",\"TituloValorAbatimento\":\"1.234,50\"}]}").toUtf8());
    EXPECT_EQ(pb().MontaJsonAlteracao(*q, 7),
              QStringLiteral("{\"Tipo\":\"7\",\"Boletos\":[{\"IdIntegracao\":\"00123\"},{\"IdIntegracao\":\"a\\\"b é\"}]}").toUtf8());
    EXPECT_TRUE(q->Eof());
}

TEST_F(Alteracao, DueDateAlterationWaitsAndMarksTheTitlesAfterwards)
{
    novaRemessa();
    instrucao(1000, 6, QStringLiteral("05/03/2024"));
    auto q = linhas();
    dialogs->answerSave(QString());
    pb().AlteraBoletosLote(*q, 0, Modo::Manual);
    EXPECT_EQ(requisicao(QStringLiteral("boletos/altera/lote"))->corpo,
              "{\"Tipo\":\"0\",\"Boletos\":[{\"IdIntegracao\":\"00123\",\"TituloDataVencimento\":\"05/03/2024\"}]}");
    // An alteration waits 5000 ms for its result, twice the pause of a write-off.
    EXPECT_EQ(esperas, QList<int>{5000});
    ASSERT_NE(requisicao(QStringLiteral("boletos/altera/lote/AL-1")), nullptr);
    EXPECT_EQ(tipoDoTitulo(1000), QStringLiteral("PM"));
    EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 900")).toString(), QStringLiteral("G"));
}

TEST_F(Alteracao, BadComplementSendsAndMarksNothing)
{
    novaRemessa();
    instrucao(1000, 4, QStringLiteral("1500"));
    // The bad complement is put in the second row on purpose: the first is valid, so a check made
    // while sending or marking would already have touched title 1000. The whole batch is checked
    // before even the consultation goes out.
    instrucao(1001, 4, QStringLiteral("mil"));
    auto q = linhas();
    try {
        pb().AlteraBoletosLote(*q, 1, Modo::Manual);
        FAIL() << "no error";
    } catch (const kel::core::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"mil\" da instrução do boleto 12ab não é um valor")))
            << e.message().toStdString();
    }
    EXPECT_TRUE(servico.recebidas().isEmpty());
    EXPECT_TRUE(tipoDoTitulo(1000).isEmpty());
}

TEST_F(Alteracao, RefusedAlterationWarnsAndAbortsWithoutMarking)
{
    novaRemessa();
    instrucao(1000, 4, QStringLiteral("10"));
    auto q = linhas();
    servico.forcadas.insert(QStringLiteral("boletos/altera/lote"), {422, R"({"_mensagem":"Instrução desconhecida"})"});
    dialogs->answerMessage(kel::ui::mrOK,
                           QStringLiteral("Não Existe a Instrução 4 Cadastrada para o Banco Selecionado ou Existe Titulo(s) "
                                          "não transmitidos para o Plug Boleto"));
    // The operator has already read the warning, which names the instruction code of the row, so
    // the call ends in the silent abort and no second message follows. The titles stay unmarked
    // and can be sent again.
    EXPECT_THROW(pb().AlteraBoletosLote(*q, 2, Modo::Manual), kel::ui::SilentAbort);
    EXPECT_TRUE(tipoDoTitulo(1000).isEmpty());
}

TEST_F(Alteracao, AutomaticAlterationMarksWithTheAccountsType)
{
    novaRemessa();
    instrucao(1001, 4, QStringLiteral("10"));
    auto q = linhas();
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("com sucesso"));
    pb().AlteraBoletosLote(*q, 7, Modo::Automatico);
    // This title ends up with "PA", where the manual alteration above left "PM". The empty list of
    // pauses shows that the automatic mode does not wait for a result.
    EXPECT_EQ(tipoDoTitulo(1001), QStringLiteral("PA"));
    EXPECT_TRUE(esperas.isEmpty());
    EXPECT_EQ(valor(QStringLiteral("SELECT NOME_ARQUIVO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 900")).toString(),
              QStringLiteral("Remessa Automatica 900"));
}

} // namespace
