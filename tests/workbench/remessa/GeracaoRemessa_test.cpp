// The generation of a remittance's file: default names, refusals that record
// nothing and leave an earlier file alone, the outside component's road.
#include "RemessaWindows.h"
#include "core/Cipher.h"
#include "core/CoreTestSupport.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "ui/preview/TCF_Preview7.h"
#include "workbench/remessa/CobreBemX.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QToolButton>
#include <sqlite3.h>

using namespace workbenchtest;

namespace {

class Geracao : public RemessaWindowsTest {
public:
    using WorkbenchTest::db;
    using WorkbenchTest::dir;
    void remessa(int chave, const QDateTime& data, int numero, const QString& nomeArquivo = {})
    {
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA,"
                                    " NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE, NOME_ARQUIVO) VALUES (:1, 1, 237, :2, :3, 10, :4)"),
                     {chave, data, numero, nomeArquivo.isEmpty() ? QVariant() : QVariant(nomeArquivo)});
    }
    void conta(const QString& coluna, const QVariant& v)
    {
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET %1 = :1 WHERE SEQUENCIAL_CONTA_CORRENTE = 10").arg(coluna),
                     {v});
    }
    // Another user holds the data the first time the statement changes
    // `coluna` of `tabela` (the engine's name of the table).
    void bloqueiaAoAtualizar(const char* coluna, const char* tabela)
    {
        db().registerFunction(QStringLiteral("TORVA.BLOQUEIO_TESTE"), 0,
                              [](kel::db::Connection&, const QVariantList&) -> QVariant { throw kel::db::LockError(); });
        const QByteArray gatilho = QByteArray("CREATE TRIGGER bloqueio_teste BEFORE UPDATE OF ") + coluna + " ON " + tabela
                                   + " BEGIN SELECT TORVA__BLOQUEIO_TESTE(); END;";
        ASSERT_EQ(sqlite3_exec(db().handle(), gatilho.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    QString nomeEsperado() const
    {
        return QStringLiteral("CB") + QDate::currentDate().toString(QStringLiteral("ddMM")) + QStringLiteral("001.REM");
    }
    bool naoGravada()
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.REMESSA WHERE NOME_ARQUIVO IS NULL AND DATA_ENVIO IS NULL"))
                       .toInt() == 1
               && valor(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.TITULO_RECEBER WHERE TIPO_REMESSA IS NOT NULL")).toInt() == 0;
    }
    // The name the detail window proposes for the list row keyed `chave`.
    QString nomePara(int chave, const std::function<void(kel::data::ClientDataSet&)>& muda = {})
    {
        QString nome;
        listaModal([&](TF_ArquivoRemessa& lista) {
            escolheConta(lista, QStringLiteral("12345"));
            EXPECT_TRUE(lista.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_REMESSA"), chave));
            detalheModal([&](TF_ArquivoRemessaDetalhe& detalhe) {
                if (muda) {
                    lista.Main_CDS->Edit();
                    muda(*lista.Main_CDS);
                }
                nome = detalhe.NomeArquivoPadrao();
                if (muda)
                    lista.Main_CDS->Cancel();
            });
            lista.B_Altera->click();
        });
        return nome;
    }
};

TEST_F(Geracao, DefaultNamesFromPrefixExtensionAndIdentifier)
{
    const QDateTime seteDeMarco(QDate(2026, 3, 7), QTime(10, 0));
    remessa(801, seteDeMarco.addSecs(-60), 1);
    remessa(802, seteDeMarco, 2);
    remessa(803, seteDeMarco.addDays(-30), 3, QStringLiteral("C:\\REM\\CB0501.REM"));
    const auto identificador = [](kel::data::ClientDataSet& l) {
        l.FieldByName(QStringLiteral("IDENTIFICADOR_REMESSA")).setAsString(QStringLiteral("0501"));
        l.FieldByName(QStringLiteral("IDENTIFICADOR_REMESSA_SEM_EXT")).setAsString(QStringLiteral("050001"));
    };
    // Prefix CB, extension REM, both flags 0.
    EXPECT_EQ(nomePara(802, identificador), QStringLiteral("CB0501.REM"));
    // A remittance that has a file keeps its name.
    EXPECT_EQ(nomePara(803), QStringLiteral("CB0501.REM"));
    // The prefix's templates, for the second remittance of the 7th of March.
    conta(QStringLiteral("PREFIXO_REMESSA"), QStringLiteral("CB<DIA><MES><NUMERADOR>"));
    conta(QStringLiteral("IGNORAR_PREFIXO_REMESSA"), 1);
    EXPECT_EQ(nomePara(802), QStringLiteral("CB070302.REM"));
    // The extension's templates.
    conta(QStringLiteral("PREFIXO_REMESSA"), QStringLiteral("CB"));
    conta(QStringLiteral("IGNORAR_PREFIXO_REMESSA"), 0);
    conta(QStringLiteral("EXTENSAO_REMESSA"), QStringLiteral("r<dia>"));
    conta(QStringLiteral("IGNORAR_EXTENSAO_REMESSA"), 1);
    EXPECT_EQ(nomePara(802, identificador), QStringLiteral("CB0501.r07"));
    // No extension, a prefix with its point: the prefix and the identifier without extension.
    conta(QStringLiteral("IGNORAR_EXTENSAO_REMESSA"), 0);
    conta(QStringLiteral("EXTENSAO_REMESSA"), QVariant());
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.BANCO SET EXTENSAO_REMESSA = NULL WHERE CODIGO_BANCO = 237"));
    conta(QStringLiteral("PREFIXO_REMESSA"), QStringLiteral("CB."));
    EXPECT_EQ(nomePara(802, identificador), QStringLiteral("CB.050001"));
}

TEST_F(Geracao, TemplatesAndTheNumberOfTheDay)
{
    const QDateTime dia(QDate(2026, 3, 7), QTime(8, 0));
    db().StartTransaction();
    for (int i = 1; i <= 123; ++i)
        remessa(1000 + i, dia.addSecs(i), i);
    db().Commit();
    TF_ArquivoRemessaDetalhe janela(&db());
    EXPECT_EQ(janela.NumeradorDoDia(1123), 123);
    EXPECT_EQ(janela.AplicaMascaraNome(QStringLiteral("<numerador>-<Dia><MES>"), 1123, dia), QStringLiteral("12-0703"));
    EXPECT_EQ(janela.NumeradorDoDia(0), 1);
    EXPECT_EQ(TF_ArquivoRemessaDetalhe::SubstituiTexto(QStringLiteral("a<x>b<X>"), QStringLiteral("<X>"), QStringLiteral("1"), true),
              QStringLiteral("a1b1"));
    EXPECT_EQ(TF_ArquivoRemessaDetalhe::SubstituiTexto(QStringLiteral("a<x>b<X>"), QStringLiteral("<X>"), QStringLiteral("1"), false),
              QStringLiteral("a<x>b1"));
    EXPECT_EQ(TF_ArquivoRemessaDetalhe::SubstituiTexto(QStringLiteral("ab"), QString(), QStringLiteral("1"), true),
              QStringLiteral("ab"));
}

struct CasoRecusa {
    const char* nome;
    std::function<void(Geracao&)> prepara;
    bool dialogoNome;          // the file-name dialog is reached
    QStringList mensagens;     // boxes, in order
    bool relatorio;            // the divergence report is previewed
};

class RecusaTest : public Geracao, public ::testing::WithParamInterface<CasoRecusa> {
    friend struct CasoRecusa;
};

TEST_P(RecusaTest, NothingRecordedAndTheEarlierFileStays)
{
    const QString saida = contaComDiretorio(10);
    const QString alvo = QDir(saida).filePath(nomeEsperado());
    {
        QFile f(alvo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }
    GetParam().prepara(*this);
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("12345"));
        novaRemessa(lista, [&](TF_ArquivoRemessaDetalhe& detalhe) {
            ASSERT_EQ(detalhe.CDS_InstrucaoTitulo->RecordCount(), 1);
            if (GetParam().dialogoNome)
                nomeArquivoModal([](TF_ArquivoRemessaDetalheArquivo& d) { d.B_OK->click(); });
            for (const QString& m : GetParam().mensagens) {
                dialogs->answerMessage(kel::ui::mrOK, m);
                if (GetParam().relatorio && m.startsWith(QStringLiteral("Chave inválida")))
                    dialogs->answerModal([](QDialog& d) {
                        auto& preview = static_cast<TCF_Preview7&>(d);
                        preview.resize(820, 1000);
            QCoreApplication::processEvents();
            testsupport::saveScreenshot(preview, QStringLiteral("remessa_relatorio_divergencias"));
                        return int(QDialog::Rejected);
                    });
            }
            detalhe.b_Enviar->click();
            // The pre-checks mark the instruction's row (drawn red).
            if (!GetParam().dialogoNome) {
                EXPECT_EQ(detalhe.CDS_InstrucaoTitulo->FieldByName(QStringLiteral("SITUACAO")).AsString(),
                          QStringLiteral("Advertência"));
                testsupport::saveScreenshot(detalhe, QStringLiteral("remessa_detalhe_advertencia"));
            }
            EXPECT_TRUE(detalhe.b_Enviar->isEnabled());
            EXPECT_FALSE(detalhe.LBL_AvisoRemessa->isVisible());
        });
    });
    EXPECT_FALSE(dialogs->pending());
    EXPECT_TRUE(naoGravada());
    EXPECT_EQ(testsupport::readFile(alvo), QByteArray("anterior"));
    EXPECT_EQ(QDir(saida).entryList(QDir::Files).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Recusas, RecusaTest,
    ::testing::Values(
        CasoRecusa{"InstrucaoSemDePara",
                   [](Geracao& t) {
                       t.db().ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.INSTRUCAO_BANCO WHERE CODIGO_BANCO = 237"
                                                     " AND CODIGO_INSTRUCAO_COBRANCA = 1"));
                   },
                   false,
                   {QStringLiteral("Atenção Existem Instruções de De/Para não parametrizadas no Cadastro de Instrução de "
                                   "Cobrança para o Banco 237. Por favor verifique!\r1-Entrada de título")},
                   false},
        CasoRecusa{"EspecieNaoHomologada",
                   [](Geracao& t) {
                       t.db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET HOMOLOGACAO = 0"
                                                     " WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
                   },
                   false,
                   {QStringLiteral("Não foi possível Gerar a Remessa porque ela contém títulos da Espécie de Cobrança \r"
                                   "1 - Cobrança registrada Bradesco,\r")},
                   false},
        CasoRecusa{"DiretorioQueSumiu",
                   [](Geracao& t) { t.conta(QStringLiteral("DIRETORIO_REMESSA_CONTA"), t.dir.filePath(QStringLiteral("sumiu"))); },
                   true, {QStringLiteral("Diretório Inválido! Por favor Verifique no Cadastro de Conta Corrente")}, false},
        CasoRecusa{"ExportInexistente",
                   [](Geracao& t) {
                       t.conta(QStringLiteral("REMESSA_COBRANCA_ELETRONICA"), QStringLiteral("ex_gera_remessa_cobranca_inexistente"));
                   },
                   true, {QStringLiteral("Não foi possível gerar o arquivo de remessa!")}, false},
        CasoRecusa{"LayoutRecusadoPeloGerador",
                   [](Geracao& t) { t.conta(QStringLiteral("LAYOUT_REMESSA"), 0); },
                   true, {QStringLiteral("Layout \"CNAB240\" não disponível para o Banco Bradesco.")}, false},
        CasoRecusa{"ComponenteAusente",
                   [](Geracao& t) { t.conta(QStringLiteral("UTILIZA_COBREBEMX"), 1); },
                   true, {QStringLiteral("Não foi possível gerar o arquivo de remessa!")}, false},
        CasoRecusa{"ChaveHomologadaDivergente",
                   [](Geracao& t) {
                       t.db().ExecSQL(QStringLiteral(
                                          "INSERT INTO TORVA_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, SEQUENCIAL_CONTA_CORRENTE,"
                                          " ID_ESPECIE_COBRANCA, HOMOLOGADO, CHAVE_REMESSA_RETORNO, VERSAO_CHAVE_REMESSA_RET)"
                                          " VALUES (1, 10, 1, 1, :1, '1')"),
                                      {kel::core::Criptografia(QStringLiteral("E"), QStringLiteral("1234567|0"), QString())});
                   },
                   true,
                   {QStringLiteral("Houve Alteração na quantidade de registro que compõem a chave de homologação!"),
                    QStringLiteral("Chave inválida! Não é possível gerar a remessa porque a parametrização homologada foi alterada!")},
                   true}),
    [](const ::testing::TestParamInfo<CasoRecusa>& i) { return std::string(i.param.nome); });

// A component that records what the generation gave it.
class ContaCorrenteGravada : public kel::remessa::ContaCorrenteCobreBemX {
public:
    static inline std::vector<ContaCorrenteGravada> gravadas;
    void GravaArquivoRemessa() override { gravadas.push_back(*this); }
};

TEST_F(Geracao, OutsideComponentGetsTheAccountTheFileAndOneDocumentPerRow)
{
    const QString saida = contaComDiretorio(10);
    conta(QStringLiteral("UTILIZA_COBREBEMX"), 1);
    ContaCorrenteGravada::gravadas.clear();
    kel::remessa::FabricaContaCorrenteCobreBemX() = [] { return std::make_unique<ContaCorrenteGravada>(); };
    struct Restaura {
        ~Restaura() { kel::remessa::FabricaContaCorrenteCobreBemX() = nullptr; }
    } restaura;
    QVariantMap linha;
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("12345"));
        novaRemessa(lista, [&](TF_ArquivoRemessaDetalhe& detalhe) {
            nomeArquivoModal([](TF_ArquivoRemessaDetalheArquivo& d) { d.B_OK->click(); });
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Processo de Geração do Arquivo concluído!"));
            detalhe.b_Enviar->click();
            kel::db::Query& q = detalhe.Q_Remessa;
            q.First();
            for (const char* c : {"CODIGO_CEDENTE_FORMATADO", "DATA_REMESSA_CBX", "NOSSO_NUMERO", "CODIGO_INSTRUCAO_COBRANCA",
                                  "NUMERO_TITULO", "SEU_NUMERO", "ESPECIE_BOLETO", "CPF_CNPJ_CLIENTE", "RAZAO_SOCIAL_CLIENTE",
                                  "ENDERECO_CLIENTE", "CEP_CLIENTE", "DATA_VENCIMENTO_CBX", "VALOR", "DIAS_PROTESTO",
                                  "VARIACAO_CARTEIRA"})
                linha.insert(QLatin1String(c), q.FieldByName(QLatin1String(c)).Value());
        });
    });
    ASSERT_EQ(ContaCorrenteGravada::gravadas.size(), 1u);
    const ContaCorrenteGravada& c = ContaCorrenteGravada::gravadas.front();
    EXPECT_EQ(c.CodigoAgencia, QStringLiteral("12345"));
    EXPECT_EQ(c.NumeroContaCorrente, QStringLiteral("123456"));
    EXPECT_EQ(c.CodigoCedente, linha.value("CODIGO_CEDENTE_FORMATADO").toString().trimmed());
    EXPECT_EQ(c.ArquivoRemessa.Diretorio, saida);
    EXPECT_EQ(c.ArquivoRemessa.Arquivo, nomeEsperado());
    EXPECT_EQ(c.ArquivoRemessa.Layout, QStringLiteral("CNAB400"));
    EXPECT_EQ(c.ArquivoRemessa.Sequencia, 1);
    EXPECT_EQ(c.ArquivoRemessa.DataGravacao, linha.value("DATA_REMESSA_CBX").toString());
    ASSERT_EQ(c.DocumentosCobranca.Count(), 1);
    const kel::remessa::DocumentoCobrancaCobreBemX& d = c.DocumentosCobranca[0];
    ASSERT_EQ(d.MeusDados.Count(), 1);
    EXPECT_EQ(d.MeusDados[0].Nome, QStringLiteral("FormaCadastramento"));
    EXPECT_EQ(d.MeusDados[0].Valor, QStringLiteral("0"));
    EXPECT_EQ(d.AcaoCobrancaRemessa, kel::db::variantAsString(linha.value("CODIGO_INSTRUCAO_COBRANCA")));
    EXPECT_EQ(d.NumeroDocumento, linha.value("NUMERO_TITULO").toString());
    EXPECT_EQ(d.NumeroControle, linha.value("SEU_NUMERO").toString());
    EXPECT_EQ(d.NossoNumero, linha.value("NOSSO_NUMERO").toString());
    EXPECT_EQ(d.TipoDocumentoCobranca, QStringLiteral("DM"));
    EXPECT_TRUE(d.BancoEmiteBoleto);
    // A firm: CNPJ, never CPF.
    EXPECT_EQ(d.CNPJSacado, linha.value("CPF_CNPJ_CLIENTE").toString());
    EXPECT_TRUE(d.CPFSacado.isEmpty());
    EXPECT_EQ(d.NomeSacado, linha.value("RAZAO_SOCIAL_CLIENTE").toString());
    EXPECT_EQ(d.CepSacado, linha.value("CEP_CLIENTE").toString());
    EXPECT_EQ(d.DataVencimento, linha.value("DATA_VENCIMENTO_CBX").toString());
    EXPECT_EQ(d.ValorDocumento, linha.value("VALOR"));
    EXPECT_DOUBLE_EQ(d.ValorDocumento.toDouble(), 150.0);
    EXPECT_EQ(d.DiasProtesto, linha.value("DIAS_PROTESTO").toInt());
    EXPECT_TRUE(d.SacadorAvalista.isEmpty());
    EXPECT_EQ(d.ControleProcessamentoDocumento.GravaRemessa, 0);
    EXPECT_TRUE(d.PadroesBoleto.Demonstrativo.isEmpty());
    // Recorded as sent, the titles typed.
    EXPECT_EQ(valor(QStringLiteral("SELECT NOME_ARQUIVO FROM TORVA_FIN.REMESSA")).toString(),
              QDir(saida).filePath(nomeEsperado()));
    EXPECT_EQ(valor(QStringLiteral("SELECT TIPO_REMESSA FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000"))
                  .toString(),
              QStringLiteral("QK"));
}

TEST_F(Geracao, OutsideComponentOfACaixaAccountCutsTheOurNumberAndTakesTheCpf)
{
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.BANCO (CODIGO_BANCO, NOME, LAYOUT_ARQUIVO_REMESSA) VALUES (104, 'Caixa', 'SIGCB240')"));
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO, NOME)"
                                " VALUES (5, 104, 4321, '0', 'Caixa Centro')"));
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, CODIGO_EMPRESA,"
                                " NUMERO_CONTA, DIGITO, NOME, ATIVA, TIPO_REMESSA, LAYOUT_REMESSA, UTILIZA_COBREBEMX, CODIGO_CEDENTE,"
                                " DIGITO_CEDENTE, IMPRIME_SACADOR_AVALISTA, SACADOR_AVALISTA, TIPO_PESSOA_AVALISTA)"
                                " VALUES (40, 5, 1, 44444, '4', 'Caixa Cobrança', 'S', 'QK', 0, 1, '654321', '1', 1,"
                                " 'Fábrica São José', 'J')"));
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.INSTRUCAO_BANCO (CODIGO_BANCO, CODIGO_INSTRUCAO, CODIGO_INSTRUCAO_COBRANCA,"
                                " DESCRICAO, NAO_ENVIAR, AGUARDA_CONFIRMACAO_ENTRADA) VALUES (104, 1, 1, 'Remessa', 0, 0)"));
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO,"
                                " CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE,"
                                " ID_ESPECIE_COBRANCA, CODIGO_ESPECIE, VALOR, MULTA, MORA_DIARIA, DESCONTO, DATA_EMISSAO,"
                                " DATA_VENCIMENTO, SITUACAO_APROVACAO, HOMOLOGACAO, CODIGO_INDICE) VALUES (1030, 'NF1030-1',"
                                " '123456789012345678', 104, 1, 1, 101, 40, 1, 'DM', 50, 0, 0, 0, :1, :2, 'A', 1, 1)"),
                 {QDateTime(QDate(2026, 12, 1), QTime(0, 0)), QDateTime(QDate(2027, 1, 5), QTime(0, 0))});
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, CODIGO_INSTRUCAO_COBRANCA,"
                                " SEQUENCIAL_TITULO_RECEBER, DATA, SITUACAO_APROVACAO) VALUES (1030, 1, 1030, :1, 'A')"),
                 {QDateTime(QDate(2026, 12, 1), QTime(0, 0))});
    contaComDiretorio(40);
    ContaCorrenteGravada::gravadas.clear();
    kel::remessa::FabricaContaCorrenteCobreBemX() = [] { return std::make_unique<ContaCorrenteGravada>(); };
    struct Restaura {
        ~Restaura() { kel::remessa::FabricaContaCorrenteCobreBemX() = nullptr; }
    } restaura;
    QString nossoNumero, cpf, chave;
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("44444"));
        novaRemessa(lista, [&](TF_ArquivoRemessaDetalhe& detalhe) {
            ASSERT_EQ(detalhe.CDS_InstrucaoTitulo->RecordCount(), 1);
            nomeArquivoModal([](TF_ArquivoRemessaDetalheArquivo& d) { d.B_OK->click(); });
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Processo de Geração do Arquivo concluído!"));
            detalhe.b_Enviar->click();
            detalhe.Q_Remessa.First();
            nossoNumero = detalhe.Q_Remessa.FieldByName(QStringLiteral("NOSSO_NUMERO")).AsString();
            cpf = detalhe.Q_Remessa.FieldByName(QStringLiteral("CPF_CNPJ_CLIENTE")).AsString();
            chave = detalhe.Q_Remessa.FieldByName(QStringLiteral("CHAVE")).AsString();
        });
    });
    ASSERT_EQ(ContaCorrenteGravada::gravadas.size(), 1u);
    const ContaCorrenteGravada& c = ContaCorrenteGravada::gravadas.front();
    EXPECT_EQ(c.ArquivoRemessa.Layout, QStringLiteral("SIGCB240"));
    const kel::remessa::DocumentoCobrancaCobreBemX& d = c.DocumentosCobranca[0];
    ASSERT_FALSE(nossoNumero.isEmpty());
    EXPECT_EQ(d.NossoNumero, nossoNumero.left(nossoNumero.size() - 1));
    // A person: CPF, never CNPJ.
    EXPECT_EQ(d.CPFSacado, cpf);
    EXPECT_TRUE(d.CNPJSacado.isEmpty());
    EXPECT_EQ(d.NumeroDocumento, chave);
    EXPECT_EQ(d.NumeroControle, chave);
    EXPECT_EQ(d.SacadorAvalista, QStringLiteral("FABRICA SAO JOSE"));
}

// Another user holds the data past the wait: the generation stops with the
// message that another user is working on the same data, records nothing and
// leaves no file; once the other is done it goes through.
TEST_F(Geracao, AnotherUsersLockStopsTheGenerationAndKeepsNothing)
{
    const QString saida = contaComDiretorio(10);
    kel::db::Connection outro;
    coretest::openAsAnotherUser(outro, database);
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("12345"));
        novaRemessa(lista, [&](TF_ArquivoRemessaDetalhe& detalhe) {
            // The claim of the remittance, before the name is asked, meets it.
            coretest::holdWriteLock(outro);
            db().setBusyTimeout(20);
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Outro usuário está trabalhando com os mesmos dados"));
            detalhe.b_Enviar->click();
            EXPECT_FALSE(dialogs->pending());
            EXPECT_TRUE(detalhe.b_Enviar->isEnabled());
            outro.Rollback();
            db().setBusyTimeout(kel::db::Connection::kDefaultBusyTimeout);
            EXPECT_TRUE(naoGravada());
            EXPECT_EQ(QDir(saida).entryList(QDir::Files), QStringList());

            // The lock met when the written file is recorded as sent: no
            // "concluído" for a remittance that was not recorded.
            bloqueiaAoAtualizar("DATA_ENVIO", "TORVA_FIN__REMESSA");
            nomeArquivoModal([](TF_ArquivoRemessaDetalheArquivo& d) { d.B_OK->click(); });
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Outro usuário está trabalhando com os mesmos dados"));
            detalhe.b_Enviar->click();
            EXPECT_FALSE(dialogs->pending());
            EXPECT_TRUE(naoGravada());
            EXPECT_EQ(QDir(saida).entryList(QDir::Files), QStringList());
            EXPECT_TRUE(lista.Main_CDS->FieldByName(QStringLiteral("DATA_ENVIO")).IsNull());
            sqlite3_exec(db().handle(), "DROP TRIGGER bloqueio_teste", nullptr, nullptr, nullptr);

            nomeArquivoModal([](TF_ArquivoRemessaDetalheArquivo& d) { d.B_OK->click(); });
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Processo de Geração do Arquivo concluído!"));
            detalhe.b_Enviar->click();
        });
    });
    EXPECT_FALSE(dialogs->pending());
    EXPECT_EQ(QDir(saida).entryList(QDir::Files), QStringList{nomeEsperado()});
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.REMESSA WHERE DATA_ENVIO IS NOT NULL")).toInt(), 1);
}

// The account typed in the list while another user holds the whole file: the
// operator reads that another user is working, and the account is not taken
// for an unknown one (cleared with the list closed).
TEST_F(Geracao, AnAccountReadUnderAnotherUsersLockIsNotTakenForUnknown)
{
    kel::db::Connection outro;
    coretest::openAsAnotherUser(outro, database);
    listaModal([&](TF_ArquivoRemessa& lista) {
        ASSERT_EQ(sqlite3_exec(outro.handle(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        db().setBusyTimeout(20);
        lista.EDT_ContaCorrente->setText(QStringLiteral("12345"));
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Outro usuário está trabalhando com os mesmos dados"));
        kel::ui::guarded([&] { lista.EDT_ContaCorrenteExit(); });
        EXPECT_FALSE(dialogs->pending());
        EXPECT_EQ(lista.EDT_ContaCorrente->text(), QStringLiteral("12345"));
        sqlite3_exec(outro.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        db().setBusyTimeout(kel::db::Connection::kDefaultBusyTimeout);
        lista.EDT_ContaCorrente->clear();
        escolheConta(lista, QStringLiteral("12345"));
        EXPECT_TRUE(lista.B_Novo->isEnabled());
    });
    EXPECT_FALSE(dialogs->pending());
}

TEST_F(Geracao, CancelledNameDialogWritesNothingButTypesTheTitles)
{
    contaComDiretorio(10);
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("12345"));
        novaRemessa(lista, [&](TF_ArquivoRemessaDetalhe& detalhe) {
            nomeArquivoModal([](TF_ArquivoRemessaDetalheArquivo& d) { d.B_Cancela->click(); });
            detalhe.b_Enviar->click();
        });
    });
    EXPECT_TRUE(valor(QStringLiteral("SELECT NOME_ARQUIVO FROM TORVA_FIN.REMESSA")).isNull());
    EXPECT_EQ(valor(QStringLiteral("SELECT TIPO_REMESSA FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000"))
                  .toString(),
              QStringLiteral("QK"));
}

TEST_F(Geracao, SaveDialogPlaceBecomesTheCompanysAndTheAccounts)
{
    conta(QStringLiteral("DIRETORIO_REMESSA_CONTA"), QVariant());
    const QString escolhido = dir.filePath(QStringLiteral("escolhido"));
    QDir().mkpath(escolhido);
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("12345"));
        novaRemessa(lista, [&](TF_ArquivoRemessaDetalhe& detalhe) {
            dialogs->answerSave(QDir(escolhido).filePath(QStringLiteral("minha.rem")));
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Processo de Geração do Arquivo concluído!"));
            detalhe.b_Enviar->click();
        });
    });
    EXPECT_EQ(dialogs->fileRequests.last().fileName, nomeEsperado());
    EXPECT_EQ(testsupport::readLines(QDir(escolhido).filePath(QStringLiteral("minha.rem"))).size(), 3);
    EXPECT_EQ(valor(QStringLiteral("SELECT DIRETORIO_REMESSA FROM TORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = 1")).toString(),
              escolhido);
    EXPECT_EQ(valor(QStringLiteral("SELECT DIRETORIO_REMESSA_CONTA FROM TORVA_FIN.CONTA_CORRENTE"
                                   " WHERE SEQUENCIAL_CONTA_CORRENTE = 10")).toString(),
              escolhido);
}

TEST_F(Geracao, FileNameDialogKeepsTheFileInTheAccountsDirectory)
{
    TF_ArquivoRemessaDetalheArquivo d;
    d.fDiretorioArquivo = QStringLiteral("/srv/remessas");
    d.fNomeArquivo = QStringLiteral("CB0501.REM");
    dialogs->answerModal([&](QDialog&) {
        EXPECT_EQ(d.lblDiretorio->text(), QStringLiteral("/srv/remessas"));
        EXPECT_EQ(d.edtArquivo->text(), QStringLiteral("CB0501.REM"));
        for (const QString& ruim : {QString(), QStringLiteral("../CB.REM"), QStringLiteral("sub/CB.REM"),
                                    QStringLiteral("..\\CB.REM"), QStringLiteral("a..b")}) {
            dialogs->answerMessage(kel::ui::mrOK);
            d.edtArquivo->setText(ruim);
            d.B_OK->click();
            EXPECT_TRUE(d.isVisible()) << ruim.toStdString();
        }
        d.edtArquivo->setText(QStringLiteral("OUTRO.REM"));
        d.B_OK->click();
        return d.result();
    });
    EXPECT_EQ(kel::ui::dialogs().execModal(d), kel::ui::mrOK);
    EXPECT_EQ(d.fNomeArquivo, QStringLiteral("OUTRO.REM"));
    EXPECT_EQ(dialogs->shown[1].text, QStringLiteral("Nome de Arquivo não pode ser vazio! Por favor Verifique."));
    EXPECT_EQ(TF_ArquivoRemessaDetalhe::MontaCaminho(dir.path(), QStringLiteral("X.REM")), QDir(dir.path()).filePath("X.REM"));
    EXPECT_TRUE(TF_ArquivoRemessaDetalhe::MontaCaminho(dir.filePath(QStringLiteral("nao_existe")), QStringLiteral("X")).isEmpty());
}

// --- One file per remittance ----------------------------------------------------------

// Remittances of one day on the Bradesco account, each generated into the
// account's folder.
class ArquivosDoDia : public Geracao {
protected:
    ArquivosDoDia() { saida = contaComDiretorio(10); }
    QString caminho(const QString& nome) const { return QDir(saida).filePath(nome); }
    QString doDia(int n) const
    {
        return QStringLiteral("CB") + QDate::currentDate().toString(QStringLiteral("ddMM"))
               + QStringLiteral("%1.REM").arg(n, 3, 10, QLatin1Char('0'));
    }
    // One more title of the account (a copy of title 1000) with its entry
    // instruction pending.
    void pendente(int chave)
    {
        db().ExecSQL(QStringLiteral(
                         "INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO, "
                         "CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, "
                         "CODIGO_ESPECIE, VALOR, MULTA, MORA_DIARIA, DESCONTO, DATA_EMISSAO, DATA_VENCIMENTO, SITUACAO_APROVACAO, "
                         "HOMOLOGACAO, CODIGO_INDICE) "
                         "SELECT :1, :2, :3, CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE, "
                         "ID_ESPECIE_COBRANCA, CODIGO_ESPECIE, VALOR, MULTA, MORA_DIARIA, DESCONTO, DATA_EMISSAO, DATA_VENCIMENTO, "
                         "SITUACAO_APROVACAO, HOMOLOGACAO, CODIGO_INDICE FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000"),
                     {chave, QStringLiteral("NF%1").arg(chave), QStringLiteral("%1").arg(chave, 11, 10, QLatin1Char('0'))});
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, CODIGO_INSTRUCAO_COBRANCA,"
                                    " SEQUENCIAL_TITULO_RECEBER, DATA, SITUACAO_APROVACAO) VALUES (:1, 1, :1, :2, 'A')"),
                     {chave, QDateTime(QDate::currentDate(), QTime(0, 0))});
    }
    // Each remittance at an hour of its own, so that each identifier ends in 001.
    void hora(int h)
    {
        const QDateTime t(QDate::currentDate(), QTime(h, 0));
        relogios(t, t);
    }
    // The name dialog's answer: the name proposed, or the one typed.
    void nomeDoDialogo(const QString& digitado, QString* proposto = nullptr,
                       const std::function<void()>& antesDoOk = {})
    {
        nomeArquivoModal([=](TF_ArquivoRemessaDetalheArquivo& d) {
            if (proposto)
                *proposto = d.edtArquivo->text();
            if (!digitado.isEmpty())
                d.edtArquivo->setText(digitado);
            if (antesDoOk)
                antesDoOk();
            d.B_OK->click();
        });
    }
    // A new remittance with the pending instructions, generated; `caixa` is
    // the text of the box the generation ends with. Returns its key.
    int gera(const QString& caixa = QStringLiteral("Processo de Geração do Arquivo concluído!"), const QString& digitado = {},
             QString* proposto = nullptr, const std::function<void()>& antesDoOk = {})
    {
        int chave = 0;
        listaModal([&](TF_ArquivoRemessa& lista) {
            escolheConta(lista, QStringLiteral("12345"));
            novaRemessa(lista, [&](TF_ArquivoRemessaDetalhe& detalhe) {
                chave = lista.Main_CDS->FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsInteger();
                nomeDoDialogo(digitado, proposto, antesDoOk);
                dialogs->answerMessage(kel::ui::mrOK, caixa);
                detalhe.b_Enviar->click();
            });
        });
        EXPECT_FALSE(dialogs->pending());
        return chave;
    }
    // The remittance `chave` undone and generated again under the name proposed.
    void desfazEGeraDeNovo(int chave, QString* proposto)
    {
        listaModal([&](TF_ArquivoRemessa& lista) {
            escolheConta(lista, QStringLiteral("12345"));
            ASSERT_TRUE(lista.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_REMESSA"), chave));
            detalheModal([&](TF_ArquivoRemessaDetalhe& detalhe) {
                dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja desfazer essa remessa ?"));
                detalhe.b_cancelaClick();
                nomeDoDialogo({}, proposto);
                dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Processo de Geração do Arquivo concluído!"));
                detalhe.b_Enviar->click();
            });
            lista.B_Altera->click();
        });
        EXPECT_FALSE(dialogs->pending());
    }
    QString nomeArquivo(int chave)
    {
        return valor(QStringLiteral("SELECT NOME_ARQUIVO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {chave}).toString();
    }
    // Every remittance recorded as sent has a file of its own, and that file
    // holds its number and one detail per instruction, of its titles: none
    // missing, none of another remittance.
    void cadaArquivoComAsSuasInstrucoes(int esperadas)
    {
        kel::db::Query q(&db());
        q.setSQL(QStringLiteral("SELECT SEQUENCIAL_REMESSA, NUMERO_REMESSA, NOME_ARQUIVO FROM TORVA_FIN.REMESSA"
                                " WHERE DATA_ENVIO IS NOT NULL ORDER BY SEQUENCIAL_REMESSA"));
        q.Open();
        QStringList arquivos;
        for (q.First(); !q.Eof(); q.Next()) {
            const QString arquivo = q.FieldByName(QStringLiteral("NOME_ARQUIVO")).AsString();
            SCOPED_TRACE(arquivo.toStdString());
            arquivos << arquivo;
            const QStringList linhas = testsupport::readLines(arquivo);
            ASSERT_GE(linhas.size(), 2);
            EXPECT_EQ(testsupport::field(linhas.first(), 111, 7).toInt(), q.FieldByName(QStringLiteral("NUMERO_REMESSA")).AsInteger());
            QStringList doArquivo;
            for (const QString& l : linhas)
                if (testsupport::field(l, 1, 1) == QLatin1String("1"))
                    doArquivo << testsupport::field(l, 111, 10).trimmed();
            QStringList daRemessa;
            kel::db::Query i(&db());
            i.setSQL(QStringLiteral("SELECT T.NUMERO_TITULO FROM TORVA_FIN.INSTRUCAO_TITULO I JOIN TORVA_FIN.TITULO_RECEBER T"
                                    " ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER WHERE I.SEQUENCIAL_REMESSA = :R"));
            i.ParamByName(QStringLiteral("R")).setAsFloat(q.FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat());
            i.Open();
            for (i.First(); !i.Eof(); i.Next())
                daRemessa << i.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString();
            doArquivo.sort();
            daRemessa.sort();
            EXPECT_FALSE(daRemessa.isEmpty());
            EXPECT_EQ(doArquivo, daRemessa);
        }
        EXPECT_EQ(arquivos.size(), esperadas);
        EXPECT_EQ(QSet<QString>(arquivos.begin(), arquivos.end()).size(), arquivos.size()) << arquivos.join(' ').toStdString();
    }
    QString saida;
};

TEST_F(ArquivosDoDia, TwoRemittancesOfOneDayAreTwoFiles)
{
    hora(9);
    QString primeiro, segundo;
    const int a = gera(QStringLiteral("Processo de Geração do Arquivo concluído!"), {}, &primeiro);
    pendente(5001);
    hora(10);
    const int b = gera(QStringLiteral("Processo de Geração do Arquivo concluído!"), {}, &segundo);
    EXPECT_EQ(primeiro, doDia(1));
    EXPECT_EQ(segundo, doDia(2));
    EXPECT_EQ(nomeArquivo(a), caminho(doDia(1)));
    EXPECT_EQ(nomeArquivo(b), caminho(doDia(2)));
    cadaArquivoComAsSuasInstrucoes(2);

    // A file of the next number already in the folder (not a remittance's):
    // the third remittance passes over it, and leaves it as it was.
    {
        QFile f(caminho(doDia(3)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("de outro programa");
    }
    pendente(5002);
    hora(11);
    QString terceiro;
    const int c = gera(QStringLiteral("Processo de Geração do Arquivo concluído!"), {}, &terceiro);
    EXPECT_EQ(terceiro, doDia(4));
    EXPECT_EQ(nomeArquivo(c), caminho(doDia(4)));
    EXPECT_EQ(testsupport::readFile(caminho(doDia(3))), QByteArray("de outro programa"));
    cadaArquivoComAsSuasInstrucoes(3);
}

// The name's templates number the day's remittances with two digits after
// the day and month: when the 99th's name is taken, the next grows a digit
// and keeps the day.
TEST_F(ArquivosDoDia, TheTemplatesNumberGrowsADigitAndKeepsTheDay)
{
    conta(QStringLiteral("PREFIXO_REMESSA"), QStringLiteral("CB<DIA><MES><NUMERADOR>"));
    conta(QStringLiteral("IGNORAR_PREFIXO_REMESSA"), 1);
    const QString diaMes = QDate::currentDate().toString(QStringLiteral("ddMM"));
    // 98 remittances sent earlier today, each with an instruction of its own.
    db().StartTransaction();
    for (int i = 1; i <= 98; ++i) {
        const QDateTime cedo(QDate::currentDate(), QTime(8, 0, i % 60));
        remessa(2000 + i, cedo, i, QStringLiteral("/outra/CB%1%2.REM").arg(diaMes).arg(i, 2, 10, QLatin1Char('0')));
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET DATA_ENVIO = :1 WHERE SEQUENCIAL_REMESSA = :2"), {cedo, 2000 + i});
        pendente(3000 + i);
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = :1 WHERE SEQUENCIAL_INSTRUCAO_RECEBER = :2"),
                     {2000 + i, 3000 + i});
    }
    db().Commit();
    {
        QFile f(caminho(QStringLiteral("CB") + diaMes + QStringLiteral("99.REM")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("de outro programa");
    }
    hora(9);
    QString proposto;
    const int a = gera(QStringLiteral("Processo de Geração do Arquivo concluído!"), {}, &proposto);
    EXPECT_EQ(proposto, QStringLiteral("CB") + diaMes + QStringLiteral("100.REM"));
    EXPECT_EQ(nomeArquivo(a), caminho(proposto));
    EXPECT_EQ(testsupport::readFile(caminho(QStringLiteral("CB") + diaMes + QStringLiteral("99.REM"))), QByteArray("de outro programa"));
    EXPECT_EQ(testsupport::readLines(caminho(proposto)).size(), 3);
}

TEST_F(ArquivosDoDia, AnUndoneRemittanceGeneratedAgainAfterALaterOneReplacesOnlyItsOwnFile)
{
    hora(9);
    const int a = gera();
    pendente(5001);
    hora(10);
    const int b = gera();
    const QByteArray deB = testsupport::readFile(caminho(doDia(2)));
    // The first remittance undone and generated again: its own name, its own file.
    QString proposto;
    desfazEGeraDeNovo(a, &proposto);
    EXPECT_EQ(proposto, doDia(1));
    EXPECT_EQ(nomeArquivo(a), caminho(doDia(1)));
    EXPECT_EQ(testsupport::readFile(caminho(doDia(2))), deB);
    cadaArquivoComAsSuasInstrucoes(2);

    // Two remittances that hold one name, as they could before: the later
    // one's instructions are in the file of that name. The earlier one,
    // generated again, takes a free number and leaves that file alone.
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET NOME_ARQUIVO = :1 WHERE SEQUENCIAL_REMESSA = :2"),
                 {caminho(doDia(1)), b});
    ASSERT_TRUE(QFile::remove(caminho(doDia(1))));
    ASSERT_TRUE(QFile::rename(caminho(doDia(2)), caminho(doDia(1))));
    desfazEGeraDeNovo(a, &proposto);
    EXPECT_EQ(proposto, doDia(2));
    EXPECT_EQ(nomeArquivo(a), caminho(doDia(2)));
    EXPECT_EQ(testsupport::readFile(caminho(doDia(1))), deB);
    cadaArquivoComAsSuasInstrucoes(2);
}

TEST_F(ArquivosDoDia, ANameTypedThatAnotherRemittanceHoldsIsRefusedAndAnyOtherNameIsTaken)
{
    hora(9);
    const int a = gera();
    const QByteArray deA = testsupport::readFile(caminho(doDia(1)));
    pendente(5001);
    hora(10);
    const QString data = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // Typed in any case: the folder may be on a disk that ignores it.
    const int b = gera(QStringLiteral("O arquivo %1 já é o arquivo da remessa número 1 de %2.").arg(caminho(doDia(1).toLower()), data),
                       doDia(1).toLower());
    EXPECT_EQ(nomeArquivo(a), caminho(doDia(1)));
    EXPECT_TRUE(valor(QStringLiteral("SELECT NOME_ARQUIVO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {b}).isNull());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.REMESSA WHERE DATA_ENVIO IS NOT NULL")).toInt(), 1);
    EXPECT_EQ(testsupport::readFile(caminho(doDia(1))), deA);
    EXPECT_EQ(QDir(saida).entryList(QDir::Files), QStringList{doDia(1)});

    // A name no remittance holds is the operator's, a file of that name
    // already in the folder included; the remittance's own earlier name too.
    {
        QFile f(caminho(QStringLiteral("AVULSO.REM")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("avulso");
    }
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("12345"));
        ASSERT_TRUE(lista.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_REMESSA"), b));
        detalheModal([&](TF_ArquivoRemessaDetalhe& detalhe) {
            nomeDoDialogo(QStringLiteral("AVULSO.REM"));
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Processo de Geração do Arquivo concluído!"));
            detalhe.b_Enviar->click();
        });
        lista.B_Altera->click();
    });
    EXPECT_FALSE(dialogs->pending());
    EXPECT_EQ(nomeArquivo(b), caminho(QStringLiteral("AVULSO.REM")));
    cadaArquivoComAsSuasInstrucoes(2);
}

// Another operator claims the name meanwhile (between the proposal and the
// operator's OK): a proposed name moves on to the next number under the
// write lock, a typed one is refused; a remittance the other sent meanwhile
// is not generated again.
TEST_F(ArquivosDoDia, TwoOperatorsNeverShareAFile)
{
    kel::db::Connection outro;
    coretest::openAsAnotherUser(outro, database);
    const auto outraRemessa = [&](int chave, const QString& arquivo) {
        outro.ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA,"
                                     " NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE, NOME_ARQUIVO) VALUES (:1, 1, 237, :2, :3, 10, :4)"),
                      {chave, QDateTime(QDate::currentDate(), QTime(8, 0)), chave, arquivo});
    };
    hora(9);
    QString proposto;
    const int a = gera(QStringLiteral("Processo de Geração do Arquivo concluído!"), {}, &proposto,
                       [&] { outraRemessa(901, caminho(doDia(1))); });
    EXPECT_EQ(proposto, doDia(1));
    EXPECT_EQ(nomeArquivo(a), caminho(doDia(2)));
    EXPECT_EQ(QDir(saida).entryList(QDir::Files), QStringList{doDia(2)});

    pendente(5001);
    hora(10);
    const int b = gera(QStringLiteral("já é o arquivo da remessa número 902"), QStringLiteral("MEU.REM"), nullptr,
                       [&] { outraRemessa(902, caminho(QStringLiteral("MEU.REM"))); });
    EXPECT_TRUE(valor(QStringLiteral("SELECT NOME_ARQUIVO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {b}).isNull());
    EXPECT_EQ(QDir(saida).entryList(QDir::Files), QStringList{doDia(2)});

    // The other operator sends this remittance while the name dialog is open.
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("12345"));
        ASSERT_TRUE(lista.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_REMESSA"), b));
        detalheModal([&](TF_ArquivoRemessaDetalhe& detalhe) {
            nomeDoDialogo({}, nullptr, [&] {
                outro.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET DATA_ENVIO = :1, NOME_ARQUIVO = 'X' WHERE SEQUENCIAL_REMESSA = :2"),
                              {QDateTime(QDate::currentDate(), QTime(0, 0)), b});
            });
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("foi enviada ou excluída por outro usuário"));
            detalhe.b_Enviar->click();
        });
        lista.B_Altera->click();
    });
    EXPECT_FALSE(dialogs->pending());
    EXPECT_EQ(nomeArquivo(b), QStringLiteral("X"));
    EXPECT_EQ(QDir(saida).entryList(QDir::Files), QStringList{doDia(2)});
}

// A step after the recording's commit that fails (the titles' remittance
// type, another user holding them): the operator reads "concluído", then that
// the remittance is sent and its file complete, and what could not be done
// with its reason; never that nothing was kept. The remittance stays sent.
TEST_F(ArquivosDoDia, AFailureAfterTheRecordingSaysTheRemittanceIsSent)
{
    bloqueiaAoAtualizar("TIPO_REMESSA", "TORVA_FIN__TITULO_RECEBER");
    hora(9);
    int a = 0;
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("12345"));
        novaRemessa(lista, [&](TF_ArquivoRemessaDetalhe& detalhe) {
            a = lista.Main_CDS->FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsInteger();
            nomeDoDialogo({});
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Processo de Geração do Arquivo concluído!"));
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("foi gravada como enviada"));
            detalhe.b_Enviar->click();
            EXPECT_FALSE(detalhe.isVisible());
        });
    });
    EXPECT_FALSE(dialogs->pending());
    const auto& aviso = dialogs->shown.last();
    EXPECT_EQ(aviso.icon, kel::ui::MsgIcon::Warning);
    EXPECT_EQ(aviso.text, QStringLiteral("A remessa 1 foi gravada como enviada e o seu arquivo %1 está completo.\r"
                                         "Mas o tipo de remessa dos títulos não pôde ser atualizado: "
                                         "Outro usuário está trabalhando com os mesmos dados neste momento.")
                              .arg(caminho(doDia(1))));
    EXPECT_EQ(nomeArquivo(a), caminho(doDia(1)));
    cadaArquivoComAsSuasInstrucoes(1);
}

TEST(ProximoNumeroDoDia, TheDaysNumberCountsUpInTheSameForm)
{
    const QDate natal(2025, 12, 25), seteDeMarco(2026, 3, 7), cincoDeMarco(2026, 3, 5);
    const struct {
        const char* nome;
        QDate dia;
        const char* proximo;
    } casos[] = {
        {"CB2512001.REM", natal, "CB2512002.REM"},
        {"CB2512009.REM", natal, "CB2512010.REM"},
        {"CB2512999.REM", natal, "CB25121000.REM"},
        {"CB25120002.REM", natal, "CB25120003.REM"},
        {"CB25129999.REM", natal, "CB251210000.REM"},
        {"CB251220250999.REM", natal, "CB251220251000.REM"},
        // The day's number of the name's templates: two digits after the day and month.
        {"CB070302.REM", seteDeMarco, "CB070303.REM"},
        {"CB070399.REM", seteDeMarco, "CB0703100.REM"},
        {"CB0703100.REM", seteDeMarco, "CB0703101.REM"},
        {"CB0703999.REM", seteDeMarco, "CB07031000.REM"},
        // The month first, or the number before the day.
        {"CB030799.REM", seteDeMarco, "CB0307100.REM"},
        {"R990703.REM", seteDeMarco, "R1000703.REM"},
        // The number after the point, behind the day alone.
        {"CB.070001", seteDeMarco, "CB.070002"},
        {"CB.079999", seteDeMarco, "CB.0710000"},
        {"CB.050001", cincoDeMarco, "CB.050002"},
        // Only the day in the name: a number after it.
        {"CB0703.REM", seteDeMarco, "CB0703002.REM"},
        {"CB07032026.REM", seteDeMarco, "CB07032026002.REM"},
        // A number that is not the day's digits counts as a whole.
        {"CB0501.r07", seteDeMarco, "CB0502.r07"},
        {"CB2512001", natal, "CB2512002"},
        {"1", seteDeMarco, "2"},
        {"9", seteDeMarco, "10"},
        {"CB12345678901234567899.REM", seteDeMarco, "CB12345678901234567900.REM"},
        // No digits at all.
        {"REMESSA.REM", seteDeMarco, "REMESSA002.REM"},
        {"REMESSA", seteDeMarco, "REMESSA002"},
        {"REMESSA.", seteDeMarco, "REMESSA002."},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TF_ArquivoRemessaDetalhe::ProximoNumeroDoDia(QLatin1String(c.nome), c.dia), QLatin1String(c.proximo))
            << c.nome;
}

} // namespace
