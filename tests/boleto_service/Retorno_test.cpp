// Upload of a bank return file and the consultation of its result.
#include "PlugBoletoFixture.h"
#include "core/CoreTestSupport.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using namespace plugboletotest;
using kel::plugboleto::RetornoServico;

namespace {

// Gives each test a description of return 500, builders for the service's JSON and the two insert
// queries that ConsultaRetorno fills. The description alone creates no row, so a test that needs
// the return in the database calls novoRetorno() first. The constructor clears the service codes
// of all instructions before setting three of them, so that no code of the demo data can answer a
// lookup.
class Retorno : public PlugBoletoTest {
protected:
    Retorno()
    {
        // The service's movement codes of the instructions: 2 entry
        // confirmed, 6 settlement (the bank's settling instruction 20).
        db->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_COBRANCA SET OCORRENCIA_PLUGBOLETO = NULL"));
        db->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_COBRANCA SET OCORRENCIA_PLUGBOLETO = 2 WHERE CODIGO_INSTRUCAO_COBRANCA = 21"));
        db->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_COBRANCA SET OCORRENCIA_PLUGBOLETO = 6 WHERE CODIGO_INSTRUCAO_COBRANCA = 20"));
        // Code 3 is the one naoConciliadoItem() sends, which is why unconciled lines are expected
        // with instruction 22.
        db->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_COBRANCA SET OCORRENCIA_PLUGBOLETO = 3 WHERE CODIGO_INSTRUCAO_COBRANCA = 22"));
        retorno.SEQUENCIAL_RETORNO = 500;
        retorno.CODIGO_EMPRESA = 1;
        retorno.CODIGO_BANCO = 237;
        retorno.SEQUENCIAL_CONTA_CORRENTE = 13;
        // Both queries still have no connection here; they only receive their SQL, and SetUp()
        // attaches the database before the test body runs.
        naoConciliado.setSQL(kel::plugboleto::sqlInserirNaoConciliado());
        conciliado.setSQL(kel::plugboleto::sqlInserirConciliado());
    }

    static QJsonObject boleto(const QString& id, const QString& nossoNumero, const QJsonArray& movimentos)
    {
        // The values deliberately differ in form: money as text with a decimal comma but the
        // discount as the number 0, the agency as a number, the issue date with a time, and the
        // credit date null. A test that needs another case changes or removes single members of
        // the returned object.
        return QJsonObject{
            {"IdIntegracao", id}, {"situacao", "LIQUIDADO"}, {"PagamentoRealizado", true},
            {"PagamentoValorPago", "150,00"}, {"TituloValor", "150,00"}, {"PagamentoValorTaxaCobranca", "1,50"},
            {"TituloValorJuros", "0,00"}, {"TituloValorDesconto", 0}, {"TituloNossoNumeroImpressao", "09/00000001000-P"},
            {"TituloNossoNumero", nossoNumero}, {"CedenteConta", "77777"}, {"CedenteContaNumeroDV", "X"},
            {"CedenteAgencia", 1234}, {"CedenteAgenciaDV", "5"}, {"TituloNumeroDocumento", "NF1000-1"},
            {"PagamentoData", "04/01/2027"}, {"PagamentoDataCredito", QJsonValue::Null}, {"TituloDataEmissao", "01/12/2026 10:30:00"},
            {"CedenteCarteira", "9"}, {"TituloDocEspecie", "DM"}, {"PagamentoValorOutrasDespesas", "2,35"},
            {"TituloMovimentos", movimentos}};
    }
    static QJsonObject movimento(int codigo, const QString& mensagem, const QString& data, const QString& taxa)
    {
        return QJsonObject{{"codigo", codigo}, {"mensagem", mensagem}, {"data", data}, {"taxa", taxa}};
    }
    static QJsonObject naoConciliadoItem(const QString& nossoNumero, const QJsonValue& data)
    {
        // Here the movement code and the paid flag are texts, where a boleto has a number and a
        // boolean. The item holds no account, agency or integration id, so its title has to be
        // found through the nosso numero.
        return QJsonObject{{"Ocorrencias", QJsonArray{"Entrada rejeitada – CEP inválido"}}, {"CodigoMovimento", "3"},
                           {"TituloNossoNumero", nossoNumero}, {"PagamentoValorPago", "0,00"}, {"PagamentoData", data},
                           {"PagamentoRealizado", "false"}, {"PagamentoDataCredito", QJsonValue::Null},
                           {"TituloNumeroDocumento", "NF12-2"}, {"PagamentoValorTaxaCobranca", "0,75"},
                           {"TituloIdentificacaoEmpresa", "0000000013000001002"}};
    }
    // The lines of the return, in the order inserted.
    std::unique_ptr<kel::db::Query> linhas()
    {
        // Each call runs a new query, so its RecordCount shows the table at that moment. The key
        // 500 is fixed and agrees with retorno and with the default of novoRetorno(); a test using
        // another key would see no lines.
        auto q = std::make_unique<kel::db::Query>(db.get());
        q->setSQL(QStringLiteral("SELECT * FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = 500 ORDER BY ID_ARQUIVO_RETORNO"));
        q->Open();
        return q;
    }
    // Fields are compared as text: a stored 150,00 reads as "150", and 2.35 reads as "2,35" with a
    // decimal comma.
    QString campo(kel::db::Query& q, const char* nome) { return q.FieldByName(QLatin1String(nome)).AsString(); }

    RetornoServico retorno;
    kel::db::Query naoConciliado{nullptr};
    kel::db::Query conciliado{nullptr};

    void SetUp() override
    {
        naoConciliado.setConnection(db.get());
        conciliado.setConnection(db.get());
    }
};

TEST_F(Retorno, UploadSendsTheFileAndStoresTheToken)
{
    novoRetorno();
    // The byte 0xC9 is not plain ASCII, so the comparisons below hold only if the raw bytes are
    // encoded; a detour through UTF-8 would turn it into two bytes.
    const QByteArray arquivo = "02RETORNO01COBRANCA       \xC9\r\n9\r\n";
    // The answer is queued before the upload because the dialog opens during the call.
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Arquivo de Retorno Importado com sucesso."));
    pb().EnviaArquivoRetorno(retorno, arquivo);
    const auto* r = requisicao(QStringLiteral("retornos"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->metodo, "POST");
    EXPECT_EQ(r->corpo, "{\"Arquivo\":\"" + arquivo.toBase64() + "\"}");
    EXPECT_EQ(servico.arquivosRecebidos.value(QStringLiteral("RT-1")), arquivo);
    EXPECT_EQ(pb().LeTokenRetorno(500), QStringLiteral("RT-1"));
    EXPECT_EQ(dialogs->shown.at(0).caption, QStringLiteral("PlugBoleto"));
}

TEST_F(Retorno, UploadReplacesTheEarlierLinesOnlyOnceTheServiceTookTheFile)
{
    novoRetorno();
    db->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.ARQUIVO_RETORNO (ID_ARQUIVO_RETORNO, SEQUENCIAL_RETORNO) VALUES (9999, 500)"));
    // With a line already present, the service answers 503. The operator sees the message,
    // SilentAbort ends the call, and the count stays 1 although replacement was requested: the old
    // lines may go only after the upload is accepted.
    servico.forcadas.insert(QStringLiteral("retornos"), {503, "{}"});
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Ocorreu o Erro {}"));
    EXPECT_THROW(pb().EnviaArquivoRetorno(retorno, "X\r\n", true), kel::ui::SilentAbort);
    EXPECT_EQ(linhas()->RecordCount(), 1);
    servico.forcadas.clear();
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Arquivo de Retorno Importado com sucesso."));
    pb().EnviaArquivoRetorno(retorno, "X\r\n", true);
    EXPECT_EQ(linhas()->RecordCount(), 0);
    EXPECT_FALSE(pb().LeTokenRetorno(500).isEmpty());
}

TEST_F(Retorno, ConsultingAgainReplacesTheLinesOnlyWhenTheServiceHasSome)
{
    novoRetorno(500, QStringLiteral("TK6"));
    // A boleto with an empty movement list still yields one line, which makes the counts below
    // easy to follow.
    servico.boletos.insert(QStringLiteral("00123"), boleto(QStringLiteral("00123"), QStringLiteral("1"), QJsonArray()));
    servico.retornos.insert(QStringLiteral("TK6"), QJsonObject{{"titulos", QJsonArray{QJsonObject{{"idIntegracao", "00123"}}}},
                                                               {"titulosNaoConciliados", QJsonArray()}});
    // The last argument asks for replacement. The first call inserts one line; the second deletes
    // it and inserts it again, so the count is 1, not 2.
    pb().ConsultaRetorno(retorno, naoConciliado, conciliado, true);
    pb().ConsultaRetorno(retorno, naoConciliado, conciliado, true);
    EXPECT_EQ(linhas()->RecordCount(), 1);
    pb().ConsultaRetorno(retorno, naoConciliado, conciliado);
    EXPECT_EQ(linhas()->RecordCount(), 2);  // without replacing, a reconciled boleto comes again
    // Now both lists are empty. Even with replacement requested, the two existing lines must
    // survive, since there is nothing to put in their place.
    servico.retornos.insert(QStringLiteral("TK6"), QJsonObject{{"titulos", QJsonArray()}, {"titulosNaoConciliados", QJsonArray()},
                                                               {"mensagem", "Sem dados"}});
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Sem dados"));
    pb().ConsultaRetorno(retorno, naoConciliado, conciliado, true);
    EXPECT_EQ(linhas()->RecordCount(), 2);
}

TEST_F(Retorno, RefusedUploadShowsTheServicesAnswerAndKeepsNoToken)
{
    novoRetorno();
    // The message quotes the complete response body, braces included, not just the text inside
    // _mensagem.
    servico.forcadas.insert(QStringLiteral("retornos"), {400, R"({"_mensagem":"Arquivo de outro cedente"})"});
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Ocorreu o Erro {\"_mensagem\":\"Arquivo de outro cedente\"}"));
    EXPECT_THROW(pb().EnviaArquivoRetorno(retorno, "X\r\n"), kel::ui::SilentAbort);
    // The token must stay empty after a refusal, because ConsultaRetorno takes a stored token as
    // the sign that the file was uploaded.
    EXPECT_TRUE(pb().LeTokenRetorno(500).isEmpty());
}

TEST_F(Retorno, ConsultationInsertsReconciledAndUnconciledLinesInOneGo)
{
    novoRetorno(500, QStringLiteral("TK1"));
    // Title 1000 is the service's boleto 00123; title 1002 has the bank
    // number 00000001002, which the unconciled item gives with punctuation.
    db->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.ARQUIVO_RETORNO (ID_ARQUIVO_RETORNO, SEQUENCIAL_RETORNO, NOSSO_NUMERO) "
                               "VALUES (9999, 500, '000.000.010-02')"));
    // The two movements become two lines of the same boleto. They differ in code, date and fee, so
    // that each line can be traced back to its movement.
    servico.boletos.insert(QStringLiteral("00123"),
                           boleto(QStringLiteral("00123"), QStringLiteral("00000001000"),
                                  QJsonArray{movimento(2, QStringLiteral("Entrada confirmada"), QStringLiteral("02/12/2026"), QStringLiteral("0,00")),
                                             movimento(6, QStringLiteral("Liquidação normal"), QStringLiteral("04/01/2027"), QStringLiteral("1,50"))}));
    servico.retornos.insert(QStringLiteral("TK1"),
                            QJsonObject{{"titulos", QJsonArray{QJsonObject{{"idIntegracao", "00123"}}, QJsonObject{{"idIntegracao", "desconhecido"}}}},
                                        {"titulosNaoConciliados", QJsonArray{naoConciliadoItem(QStringLiteral("000.000.010-02"), QJsonValue::Null),
                                                                             naoConciliadoItem(QStringLiteral("000.000.010-02"), QStringLiteral("03/01/2027"))}},
                                        {"mensagem", ""}});
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("desconhecido: o PlugBoleto não encontrou o boleto"));
    const auto r = pb().ConsultaRetorno(retorno, naoConciliado, conciliado);
    // This counts lines, not boletos: 00123 alone gives 2 through its two movements, while the
    // unknown id adds nothing here and appears in ignorados.
    EXPECT_EQ(r.conciliadas, 2);
    EXPECT_EQ(r.naoConciliadas, 2);
    ASSERT_EQ(r.ignorados.size(), 1);

    auto q = linhas();
    // The sum is 1 earlier line, minus 1 deleted, plus 2 movements and 2 unconciled items. Both
    // items carry the same nosso numero, so deleting again before the second insert would also
    // remove the first item's line and leave 3.
    ASSERT_EQ(q->RecordCount(), 4);  // the earlier line of that nosso numero went once
    // Reconciled: the entry movement moves no money...
    EXPECT_EQ(campo(*q, "SEQUENCIAL_TITULO_RECEBER"), QStringLiteral("1000"));
    EXPECT_EQ(campo(*q, "CODIGO_OCORRENCIA"), QStringLiteral("21"));
    EXPECT_EQ(campo(*q, "DESCRICAO_OCORRENCIA"), QStringLiteral("Entrada confirmada"));
    EXPECT_EQ(campo(*q, "EXECUTA_MOV_BANCARIO"), QStringLiteral("0"));
    // The entry's fee is "0,00" and its COMPLEMENTO is null; the settlement's fee of "1,50" is
    // kept in that column.
    EXPECT_TRUE(q->FieldByName(QStringLiteral("COMPLEMENTO")).IsNull());
    // DATA_MOVIMENTO is the movement's own date, while DATA_OPERACAO is the boleto's
    // PagamentoData. The two are equal only on the settlement.
    EXPECT_EQ(campo(*q, "DATA_MOVIMENTO"), QStringLiteral("02/12/2026"));
    EXPECT_EQ(campo(*q, "DATA_OPERACAO"), QStringLiteral("04/01/2027"));
    // PagamentoDataCredito is null in the boleto, so the payment date 04/01/2027 takes its place.
    EXPECT_EQ(campo(*q, "DATA_CREDITO"), QStringLiteral("04/01/2027"));
    // SEU_NUMERO holds the printed number from TituloNossoNumeroImpressao, not the document number
    // NF1000-1.
    EXPECT_EQ(campo(*q, "SEU_NUMERO"), QStringLiteral("09/00000001000-P"));
    EXPECT_EQ(campo(*q, "NOSSO_NUMERO"), QStringLiteral("00000001000"));
    EXPECT_EQ(campo(*q, "NUMERO_CONTA_CORRENTE"), QStringLiteral("77777"));
    EXPECT_EQ(campo(*q, "DIGITO_CONTA_CORRENTE"), QStringLiteral("X"));
    EXPECT_EQ(campo(*q, "NUMERO_AGENCIA"), QStringLiteral("1234"));
    EXPECT_EQ(campo(*q, "CARTEIRA_TITULO"), QStringLiteral("9"));
    EXPECT_EQ(campo(*q, "VALOR_PAGO"), QStringLiteral("150"));
    EXPECT_EQ(campo(*q, "VALOR_DESPESA"), QStringLiteral("2,35"));
    EXPECT_EQ(campo(*q, "SEQUENCIAL_CONTA_CORRENTE"), QStringLiteral("13"));
    EXPECT_EQ(campo(*q, "SEQUENCIAL_CONTA_ORIGINAL"), QStringLiteral("13"));
    // A null marks a reconciled line; the unconciled ones below carry "N".
    EXPECT_TRUE(q->FieldByName(QStringLiteral("CONCILIADO")).IsNull());
    // ... the settlement does, once.
    q->Next();
    EXPECT_EQ(campo(*q, "CODIGO_OCORRENCIA"), QStringLiteral("20"));
    // On reconciled lines the description loses its accents: "Liquidação" becomes "Liquidacao".
    // The unconciled description further down keeps them.
    EXPECT_EQ(campo(*q, "DESCRICAO_OCORRENCIA"), QStringLiteral("Liquidacao normal"));
    EXPECT_EQ(campo(*q, "EXECUTA_MOV_BANCARIO"), QStringLiteral("1"));
    EXPECT_EQ(campo(*q, "EXECUTA_RET_INSTRUCAO"), QStringLiteral("1"));
    EXPECT_EQ(campo(*q, "COMPLEMENTO"), QStringLiteral("1,50"));
    // Unconciled items, both kept; a missing payment date stays empty.
    q->Next();
    EXPECT_EQ(campo(*q, "CONCILIADO"), QStringLiteral("N"));
    EXPECT_EQ(campo(*q, "SEQUENCIAL_TITULO_RECEBER"), QStringLiteral("1002"));
    EXPECT_EQ(campo(*q, "CODIGO_OCORRENCIA"), QStringLiteral("22"));
    EXPECT_EQ(campo(*q, "DESCRICAO_OCORRENCIA"), QStringLiteral("Entrada rejeitada – CEP inválido"));
    EXPECT_EQ(campo(*q, "NUMERO_CONTA_CORRENTE"), QStringLiteral("77777"));
    // The digit 7 shows that the unconciled line does not borrow its account from the boleto,
    // whose digit is X.
    EXPECT_EQ(campo(*q, "DIGITO_CONTA_CORRENTE"), QStringLiteral("7"));
    EXPECT_EQ(campo(*q, "NUMERO_AGENCIA"), QStringLiteral("1234"));
    EXPECT_EQ(campo(*q, "DIGITO_AGENCIA"), QStringLiteral("5"));
    // On an unconciled line the expense is PagamentoValorTaxaCobranca, 0,75. On a reconciled line
    // it was PagamentoValorOutrasDespesas, 2,35, and not the fee of 1,50.
    EXPECT_EQ(campo(*q, "VALOR_DESPESA"), QStringLiteral("0,75"));
    EXPECT_EQ(campo(*q, "SEU_NUMERO"), QStringLiteral("0000000013000001002"));
    EXPECT_EQ(campo(*q, "EXECUTA_MOV_BANCARIO"), QStringLiteral("0"));
    EXPECT_TRUE(q->FieldByName(QStringLiteral("DATA_MOVIMENTO")).IsNull());
    EXPECT_TRUE(q->FieldByName(QStringLiteral("DATA_CREDITO")).IsNull());
    q->Next();
    // The second item does have a payment date, and its null credit date falls back to it, as with
    // a boleto.
    EXPECT_EQ(campo(*q, "DATA_OPERACAO"), QStringLiteral("03/01/2027"));
    EXPECT_EQ(campo(*q, "DATA_CREDITO"), QStringLiteral("03/01/2027"));

    // The title receives the boleto's other expenses once. Adding them for each of its two lines
    // would give 4.70.
    EXPECT_EQ(valor(QStringLiteral("SELECT DESPESAS FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000")).toDouble(), 2.35);
    EXPECT_EQ(requisicao(QStringLiteral("retornos/TK1"))->metodo, "GET");
}

TEST_F(Retorno, BoletoWithoutMovementsGivesOneEntryLineOfToday)
{
    novoRetorno(500, QStringLiteral("TK2"));
    QJsonObject b = boleto(QStringLiteral("00123"), QStringLiteral("00000001000"), QJsonArray());
    // With no movement, no payment date and no credit date, the boleto supplies none of the three
    // dates, so all of them fall back to hoje, 5 January 2027.
    b[QStringLiteral("PagamentoData")] = QJsonValue::Null;
    b[QStringLiteral("situacao")] = QStringLiteral("REGISTRADO");
    servico.boletos.insert(QStringLiteral("00123"), b);
    servico.retornos.insert(QStringLiteral("TK2"), QJsonObject{{"titulos", QJsonArray{QJsonObject{{"idIntegracao", "00123"}}}},
                                                               {"titulosNaoConciliados", QJsonArray()}});
    pb().ConsultaRetorno(retorno, naoConciliado, conciliado);
    auto q = linhas();
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(campo(*q, "CODIGO_OCORRENCIA"), QStringLiteral("21"));
    // There is no movement to take a text from, so this description is the client's own, with a
    // capital C. The instruction is still 21, the one mapped to code 2.
    EXPECT_EQ(campo(*q, "DESCRICAO_OCORRENCIA"), QStringLiteral("Entrada Confirmada"));
    EXPECT_EQ(campo(*q, "DATA_MOVIMENTO"), QStringLiteral("05/01/2027"));
    EXPECT_EQ(campo(*q, "DATA_OPERACAO"), QStringLiteral("05/01/2027"));
    EXPECT_EQ(campo(*q, "DATA_CREDITO"), QStringLiteral("05/01/2027"));
    EXPECT_EQ(campo(*q, "EXECUTA_MOV_BANCARIO"), QStringLiteral("0"));
    // The boleto still states other expenses of 2,35, yet this entry, without a payment date, must
    // leave the title's DESPESAS null.
    EXPECT_TRUE(valor(QStringLiteral("SELECT DESPESAS FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000")).isNull());
}

TEST_F(Retorno, EmptyResultShowsTheServicesMessage)
{
    novoRetorno(500, QStringLiteral("TK3"));
    servico.retornos.insert(QStringLiteral("TK3"), QJsonObject{{"titulos", QJsonArray()}, {"titulosNaoConciliados", QJsonArray()},
                                                               {"mensagem", "Arquivo em processamento"}});
    // The service's mensagem is placed inside the client's own sentence, so the operator learns
    // why no lines came.
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Ocorreu um Erro ao Tentar Consultar o Arquivo Arquivo em processamento "));
    // vazio tells the caller that the answer held no titles, which is a result and not an
    // exception.
    EXPECT_TRUE(pb().ConsultaRetorno(retorno, naoConciliado, conciliado).vazio);
    EXPECT_EQ(linhas()->RecordCount(), 0);
}

TEST_F(Retorno, FailureHalfWayLeavesNoLine)
{
    novoRetorno(500, QStringLiteral("TK4"));
    // Code 2 has an instruction and code 77 has none, so the failure comes when the first movement
    // has already been accepted.
    servico.boletos.insert(QStringLiteral("00123"),
                           boleto(QStringLiteral("00123"), QStringLiteral("1"),
                                  QJsonArray{movimento(2, QStringLiteral("Entrada"), QString(), QString()),
                                             movimento(77, QStringLiteral("Desconhecida"), QString(), QString())}));
    servico.retornos.insert(QStringLiteral("TK4"), QJsonObject{{"titulos", QJsonArray{QJsonObject{{"idIntegracao", "00123"}}}},
                                                               {"titulosNaoConciliados", QJsonArray{naoConciliadoItem("5", "01/01/2027")}}});
    // This line has the nosso numero of the unconciled item and would be replaced in a successful
    // run. It shows that a failed run also leaves the deletion undone.
    db->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.ARQUIVO_RETORNO (ID_ARQUIVO_RETORNO, SEQUENCIAL_RETORNO, NOSSO_NUMERO) VALUES (9998, 500, '5')"));
    EXPECT_EQ(coretest::failureOf([&] { pb().ConsultaRetorno(retorno, naoConciliado, conciliado); }),
              QStringLiteral("Verifique em Codigo Instrucao Cobranca, a Ocorrencia do Plug Boleto"));
    auto q = linhas();
    ASSERT_EQ(q->RecordCount(), 1);  // the earlier line is still there, nothing new
    EXPECT_EQ(campo(*q, "ID_ARQUIVO_RETORNO"), QStringLiteral("9998"));
}

TEST_F(Retorno, MissingMemberOfABoletoIsNamed)
{
    novoRetorno(500, QStringLiteral("TK5"));
    QJsonObject b = boleto(QStringLiteral("00123"), QStringLiteral("1"), QJsonArray());
    // An absent member is an error, unlike a null one such as PagamentoDataCredito. The message
    // names the member and the boleto's id, so the faulty answer can be found.
    b.remove(QStringLiteral("CedenteCarteira"));
    servico.boletos.insert(QStringLiteral("00123"), b);
    servico.retornos.insert(QStringLiteral("TK5"), QJsonObject{{"titulos", QJsonArray{QJsonObject{{"idIntegracao", "00123"}}}},
                                                               {"titulosNaoConciliados", QJsonArray()}});
    EXPECT_EQ(coretest::failureOf([&] { pb().ConsultaRetorno(retorno, naoConciliado, conciliado); }),
              QStringLiteral("Resposta inválida do PlugBoleto: falta o membro \"CedenteCarteira\" em \"boleto 00123\"."));
    EXPECT_EQ(linhas()->RecordCount(), 0);
}

TEST_F(Retorno, ConsultationNeedsAnUploadedFile)
{
    // The row exists but has no token, so it is the missing upload that is reported and not a
    // missing return.
    novoRetorno();
    EXPECT_EQ(coretest::failureOf([&] { pb().ConsultaRetorno(retorno, naoConciliado, conciliado); }),
              QStringLiteral("Arquivo de Retorno não foi Importado, Verifique!"));
    // The token is checked before the service is contacted, so no request may have been recorded.
    EXPECT_TRUE(servico.recebidas().isEmpty());
}

// The title of a nosso numero, stage by stage.
TEST_F(Retorno, TitleLookupStages)
{
    auto p = pb();
    // A key other than 0 is returned at once, even though "zzz" matches no title. A 0 as argument
    // means no key is known; as a result it means no title was found.
    EXPECT_EQ(p.LocalizaTituloNossoNumero(QStringLiteral("zzz"), 1003, 237), 1003);              // the key given
    EXPECT_EQ(p.LocalizaTituloNossoNumero(QStringLiteral("1.000-0"), 0, 237), 0);                // another number
    // Punctuation and leading zeros do not count: "10-00" becomes 1000 and meets 00000001000,
    // while "1.000-0" above becomes 10000 and meets nothing.
    EXPECT_EQ(p.LocalizaTituloNossoNumero(QStringLiteral("10-00"), 0, 237), 1000);               // same digits
    EXPECT_EQ(p.LocalizaTituloNossoNumero(QStringLiteral("1004"), 0, 237), 0);                   // other bank
    EXPECT_EQ(p.LocalizaTituloNossoNumero(QStringLiteral("1004"), 0, 341), 1004);
    // The printed number of a portfolio where the company prints the boleto.
    db->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CARTEIRA SET IMPRIME_BOLETO = 1 WHERE CODIGO_CARTEIRA = 9"));
    // The expected number comes from the database's own function, so the test need not repeat the
    // calculation of the check digit.
    const QString impresso = valor(QStringLiteral("SELECT TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_BRADESCO('09', '00000001000') FROM DUAL")).toString();
    ASSERT_FALSE(impresso.isEmpty());
    ASSERT_EQ(impresso.size(), 12);  // the number and its check digit: only the printed form matches it
    EXPECT_EQ(p.LocalizaTituloNossoNumero(impresso, 0, 237), 1000);
    // The number that has just found title 1000 must now find nothing: a date in DATA_BAIXA takes
    // the title out of the search.
    db->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET DATA_BAIXA = SYSDATE WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
    EXPECT_EQ(p.LocalizaTituloNossoNumero(impresso, 0, 237), 0);                                  // written off
    // "ABC" has no digits, so the numeric comparison cannot find it and only the exact text can.
    // Several titles now share it, and 1001 is the one expected; title 1000 is left out of the
    // update.
    db->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = 'ABC' WHERE SEQUENCIAL_TITULO_RECEBER <> 1000"));
    EXPECT_EQ(p.LocalizaTituloNossoNumero(QStringLiteral("ABC"), 0, 237), 1001);                 // exact, last stage
}

TEST_F(Retorno, OccurrenceWithoutInstructionIsRefused)
{
    // Code 6 leads back to instruction 20 through the constructor's update. Code 41 was given to
    // no instruction, and the lookup must then fail instead of returning a default.
    EXPECT_EQ(pb().InstrucaoDaOcorrencia(6), 20);
    EXPECT_EQ(coretest::failureOf([&] { pb().InstrucaoDaOcorrencia(41); }),
              QStringLiteral("Verifique em Codigo Instrucao Cobranca, a Ocorrencia do Plug Boleto"));
}

} // namespace

namespace {

// One reading case: the bytes written to disk and the bytes the reader must return. Both are byte
// arrays because the cases contain zero bytes and different encodings. nome becomes part of the
// test's name, so it may hold only letters, digits and underscores.
struct CasoArquivo {
    const char* nome;
    QByteArray conteudo;
    QByteArray enviado;
};

class ArquivoRetorno : public ::testing::TestWithParam<CasoArquivo> {};

TEST_P(ArquivoRetorno, LinesEndWithCrLfInTheCodePage)
{
    QTemporaryDir d;
    const QString caminho = d.filePath(QStringLiteral("r.ret"));
    QFile f(caminho);
    // Opened without the Text flag, so that no platform rewrites the line ends that the cases are
    // about.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GetParam().conteudo);
    // Closing writes out the buffered bytes before the reader opens the same path.
    f.close();
    EXPECT_EQ(kel::plugboleto::LeArquivoRetornoServico(caminho), GetParam().enviado);
}

// Non-empty content ends with CR LF even if its last line had no end: "A\r\nB" gains one, a lone
// LF becomes CR LF, and an empty line in the middle stays. An empty file stays empty and gains no
// line end. A byte-order mark decides the decoding and is dropped: C3 A3 in UTF-8 and E3 00 in
// UTF-16 both come out as the single byte E3. Without a mark, E3 passes unchanged. The UTF-16 case
// states its length of 8 because its zero bytes would otherwise end the text early.
INSTANTIATE_TEST_SUITE_P(
    Leitura, ArquivoRetorno,
    ::testing::Values(CasoArquivo{"CrLf", "A\r\nB\r\n", "A\r\nB\r\n"},
                      CasoArquivo{"SemFinal", "A\r\nB", "A\r\nB\r\n"},
                      CasoArquivo{"SoLf", "A\nB\n", "A\r\nB\r\n"},
                      CasoArquivo{"LinhaVazia", "A\r\n\r\nB", "A\r\n\r\nB\r\n"},
                      CasoArquivo{"Vazio", "", ""},
                      CasoArquivo{"Cp1252", "Jo\xE3o\r\n", "Jo\xE3o\r\n"},
                      CasoArquivo{"Utf8ComMarca", "\xEF\xBB\xBFJo\xC3\xA3o\n", "Jo\xE3o\r\n"},
                      CasoArquivo{"Utf16ComMarca", QByteArray("\xFF\xFEJ\0\xE3\0\n\0", 8), "J\xE3\r\n"}),
    [](const ::testing::TestParamInfo<CasoArquivo>& i) { return std::string(i.param.nome); });

// A missing file must raise an error and not return empty content, which would look like the
// "Vazio" case. Only the start of the message is compared.
TEST(ArquivoRetornoAusente, IsAClearError)
{
    EXPECT_TRUE(coretest::failureOf([] { kel::plugboleto::LeArquivoRetornoServico(QStringLiteral("/nao/existe.ret")); })
                    .startsWith(QStringLiteral("Não foi possível ler o arquivo de retorno")));
}

} // namespace
