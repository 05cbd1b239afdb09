// Processing a return through the detail window: the company's discount
// rules, settled titles, a failing line among many, a file that vanished or
// changed, and an import that fails after its reader stored lines.
#include "CaminhoRetorno.h"
#include "workbench/remessa/AntesDaCaixa.h"
#include "support/SondaDasFases.h"
#include "platform/db/Connection.h"
#include "workbench/retorno/BlocoProcessaRetorno.h"
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <sqlite3.h>

using namespace workbenchtest;

namespace {

class Processamento : public CaminhoRetornoTest {
protected:
    static DetalheRetorno detalhe(int titulo, const QByteArray& pago = "0000000015000")
    {
        DetalheRetorno d;
        d.seuNumero = "0000000010" + QByteArray::number(titulo).rightJustified(15, '0');
        d.nossoNumero = QByteArray::number(titulo).rightJustified(11, '0');
        d.pago = pago;
        return d;
    }
    void tipoDesconto(const QString& tipo)
    {
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.PARAMETROS SET TIPO_DESCONTO_COBRANCA = :1 WHERE CODIGO_EMPRESA = 1"), {tipo});
    }
    // Import then process on a new return; `meio` runs between them.
    void ciclo(const QString& arquivo, const QString& textoFinal, const std::function<void(TF_ArquivoRetornoDetalhe&)>& meio = {},
               bool liquidados = false)
    {
        listaRetorno([&](TF_ArquivoRetorno& lista) {
            novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
                importa(d, arquivo);
                if (meio)
                    meio(d);
                processa(d, textoFinal, liquidados);
            });
        });
        EXPECT_FALSE(dialogs->pending());
    }
    // A statement on the engine itself (a trigger standing for the host's).
    void noMotor(const QByteArray& sql)
    {
        char* erro = nullptr;
        ASSERT_EQ(sqlite3_exec(db().handle(), sql.constData(), nullptr, nullptr, &erro), SQLITE_OK) << (erro ? erro : "");
    }
    // The database refuses to store the lines that meet `condicao`.
    void recusaLinhasQuando(const QByteArray& condicao)
    {
        noMotor("CREATE TRIGGER falha_linha BEFORE INSERT ON TORVA_FIN__ARQUIVO_RETORNO WHEN " + condicao +
                " BEGIN SELECT RAISE(ABORT, 'linha recusada'); END;");
    }
    // The first column of every row, joined by commas.
    QString situacoes(const QString& sql)
    {
        kel::db::Query q(&db());
        q.setSQL(sql);
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next())
            r << q.Fields(0).AsString();
        return r.join(u',');
    }
};

TEST_F(Processamento, OneFailingLineAmongAHundredPostsNothing)
{
    copiasDoTitulo1000(2000, 100);
    QList<DetalheRetorno> detalhes;
    for (int k = 2000; k < 2100; ++k)
        detalhes << detalhe(k);
    const QString arquivo = arquivoRetorno(detalhes);
    // The receipt of the 51st title fails in the database.
    char* erro = nullptr;
    ASSERT_EQ(sqlite3_exec(db().handle(),
                           "CREATE TRIGGER falha_2050 BEFORE INSERT ON TORVA_FIN__RECEBIMENTO_TITULO "
                           "WHEN NEW.SEQUENCIAL_TITULO_RECEBER = 2050 BEGIN SELECT RAISE(ABORT, 'recebimento recusado'); END;",
                           nullptr, nullptr, &erro),
              SQLITE_OK);
    ciclo(arquivo, QStringLiteral("Existe 1 linha(s) com inconsistência no Retorno."), [&](TF_ArquivoRetornoDetalhe& d) {
        EXPECT_EQ(d.cdsRetorno.RecordCount(), 100);
    });
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_RETORNO IS NOT NULL"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SITUACAO = 'R' AND REJEITADO = 1 "
                    "AND SEQUENCIAL_TITULO_RECEBER = 2050"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SITUACAO IS NULL"), 99);
    EXPECT_EQ(conta("SELECT REJEITADOS FROM TORVA_FIN.LOG_RETORNO"), 1);
    EXPECT_EQ(conta("SELECT PROCESSADO FROM TORVA_FIN.LOG_RETORNO"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ERRO"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ITEM"), 0);
}

TEST_F(Processamento, TheCompanysDiscountRules)
{
    struct Caso {
        QString tipo;
        int recebimentos, instrucoes, abatimentos;
        double bruto;
        QString motivo;
        int liquidado;
    };
    // Paid 140,00 of a title of 150,00: a discount of 10,00.
    const QList<Caso> casos = {
        {QStringLiteral("N"), 0, 0, 0, 0, QStringLiteral("Titulo com desconto"), 0},
        {QStringLiteral("P"), 1, 1, 0, 140, QStringLiteral("Liquidação Parcial"), 0},
        {QStringLiteral("I"), 1, 1, 1, 140, QString(), 1},
        {QStringLiteral("S"), 1, 1, 0, 150, QString(), 1},
    };
    int titulo = 3000;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.tipo.toStdString());
        copiasDoTitulo1000(titulo, 1);
        tipoDesconto(caso.tipo);
        const QString arquivo = arquivoRetorno({detalhe(titulo, "0000000014000")}, QStringLiteral("CB%1.RET").arg(titulo));
        ciclo(arquivo, QStringLiteral("Processamento concluído!\rForam processadas 1 linhas."));
        const QVariantList t{titulo};
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = :1", t).toInt(),
                  caso.recebimentos);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = :1 "
                        "AND CODIGO_INSTRUCAO_COBRANCA = 20", t).toInt(),
                  caso.instrucoes);
        EXPECT_EQ(valor("SELECT MOTIVO FROM TORVA_FIN.LOG_RETORNO_ITEM WHERE SEQUENCIAL_TITULO_RECEBER = :1", t).toString(),
                  caso.motivo);
        EXPECT_EQ(valor("SELECT LIQUIDADO FROM TORVA_FIN.LOG_RETORNO_ITEM WHERE SEQUENCIAL_TITULO_RECEBER = :1", t).toInt(),
                  caso.liquidado);
        if (caso.recebimentos) {
            EXPECT_EQ(valor("SELECT VALOR_BRUTO FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = :1", t)
                          .toDouble(), caso.bruto);
            EXPECT_EQ(valor("SELECT VALOR_LIQUIDO FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = :1", t)
                          .toDouble(), 140.0);
        }
        // The abatement instruction is linked to the receipt this line inserted.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.RELAC_ABATIMENTO_COBRANCA R "
                        "JOIN TORVA_FIN.INSTRUCAO_TITULO I ON I.SEQUENCIAL_INSTRUCAO_RECEBER = R.SEQUENCIAL_INSTRUCAO_RECEBER "
                        "JOIN TORVA_FIN.RECEBIMENTO_TITULO RT ON RT.ID_RECEBIMENTO_TITULO = R.ID_RECEBIMENTO_TITULO "
                        "WHERE I.CODIGO_INSTRUCAO_COBRANCA = 4 AND I.COMPLEMENTO = '10' "
                        "AND RT.SEQUENCIAL_TITULO_RECEBER = :1 AND I.SEQUENCIAL_TITULO_RECEBER = :1", t).toInt(),
                  caso.abatimentos);
        ++titulo;
    }
}

TEST_F(Processamento, ASettledTitleGetsItsInstructionButNoReceipt)
{
    copiasDoTitulo1000(4000, 1);
    const QString arquivo = arquivoRetorno({detalhe(4000)});
    ciclo(arquivo, QStringLiteral("Processamento concluído!\rForam processadas 1 linhas."), [&](TF_ArquivoRetornoDetalhe&) {
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET DATA_BAIXA = SYSDATE WHERE SEQUENCIAL_TITULO_RECEBER = 4000"));
    }, true);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 4000 "
                    "AND CODIGO_INSTRUCAO_COBRANCA = 20"), 1);
    EXPECT_EQ(valor("SELECT SITUACAO FROM TORVA_FIN.ARQUIVO_RETORNO").toString(), QStringLiteral("O"));
}

// The titles are read at once when the run begins, but a later line of a
// title sees what the run's earlier line did to it: the database settles a
// title on the receipt that covers it, so its second line posts no second
// receipt.
TEST_F(Processamento, ALaterLineOfATitleSeesWhatItsEarlierLinePosted)
{
    copiasDoTitulo1000(4100, 2);
    const QString arquivo = arquivoRetorno({detalhe(4100), detalhe(4101), detalhe(4100)});
    ciclo(arquivo, QStringLiteral("Processamento concluído!\rForam processadas 3 linhas."));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 4100"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 4101"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO"), 2);
}

TEST_F(Processamento, AFileChangedSinceTheImportIsNotProcessed)
{
    // Longer, and the same length with one byte changed.
    for (bool maior : {true, false}) {
        SCOPED_TRACE(maior);
        const QString arquivo = arquivoRetorno({detalhe(1000)}, maior ? QStringLiteral("CBA.RET") : QStringLiteral("CBB.RET"));
        listaRetorno([&](TF_ArquivoRetorno& lista) {
            novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
                importa(d, arquivo);
                QFile f(arquivo);
                f.open(QIODevice::ReadWrite);
                if (maior) {
                    f.seek(f.size());
                    f.write("\r\n");
                } else {
                    f.seek(f.size() - 10);
                    f.write("X");
                }
                f.close();
                dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar"));
                dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("foi alterado depois da importação"));
                EXPECT_FALSE(kel::ui::guarded([&] { d.B_ProcessarRetornoClick(); }));
                EXPECT_TRUE(d.B_ProcessarRetorno->isEnabled());
            });
        });
        EXPECT_FALSE(dialogs->pending());
        EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO"), 0);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO WHERE PROCESSADO = 1"), 0);
        EXPECT_TRUE(QFile::exists(arquivo));
    }
}

// A return imported elsewhere (its file no longer on this disk) is processed
// from the contents its import stored; only the renaming is left out.
TEST_F(Processamento, AFileNoLongerOnDiskIsProcessedFromTheStoredContents)
{
    copiasDoTitulo1000(8000, 2);
    const QString arquivo = arquivoRetorno({detalhe(8000), detalhe(8001)});
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    ciclo(arquivo, QStringLiteral("Processamento concluído!\rForam processadas 2 linhas."),
          [&](TF_ArquivoRetornoDetalhe&) { ASSERT_TRUE(QFile::remove(arquivo)); });
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER IN (8000, 8001)"), 2);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO WHERE PROCESSADO = 1"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ITEM"), 2);
    EXPECT_EQ(valor("SELECT ARQUIVO_RETORNO FROM TORVA_FIN.RETORNO").toByteArray(), bytes);
    EXPECT_EQ(valor("SELECT NOME_ARQUIVO FROM TORVA_FIN.RETORNO").toString(), arquivo);
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_FALSE(QFile::exists(QFileInfo(arquivo).path() + QStringLiteral("/CB0101A.BAK")));
}

// A file on disk, unchanged: processed, its stored contents left as they were
// and the file renamed.
TEST_F(Processamento, AnUnchangedFileKeepsItsStoredContentsAndIsRenamed)
{
    copiasDoTitulo1000(8100, 1);
    const QString arquivo = arquivoRetorno({detalhe(8100)});
    ciclo(arquivo, QStringLiteral("Processamento concluído!\rForam processadas 1 linhas."));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 8100"), 1);
    const QString bak = QFileInfo(arquivo).path() + QStringLiteral("/CB0101A.BAK");
    QFile f(bak);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(valor("SELECT ARQUIVO_RETORNO FROM TORVA_FIN.RETORNO").toByteArray(), f.readAll());
    EXPECT_EQ(valor("SELECT NOME_ARQUIVO FROM TORVA_FIN.RETORNO").toString(), arquivo);
}

// The lines' refresh after a run takes the open value of a title the run
// settled as 0 only while nothing was written since its commit: a title whose
// value grew meanwhile (settled still, and open again by 25,00) shows what
// the database holds; the other title, settled by the run, shows 0.
TEST_F(Processamento, AValueChangedAfterTheRunsCommitShowsInTheLinesRefresh)
{
    copiasDoTitulo1000(7100, 2);
    const QString arquivo = arquivoRetorno({detalhe(7100), detalhe(7101)});
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, arquivo);
            for (const bool depoisDoCommit : {false, true}) {
                SCOPED_TRACE(depoisDoCommit ? "a write after the commit" : "nothing written after the commit");
                if (depoisDoCommit) {
                    // The same return again, as a new one, on two fresh titles.
                    copiasDoTitulo1000(7110, 2);
                    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.ARQUIVO_RETORNO SET SEQUENCIAL_TITULO_RECEBER = "
                                                "SEQUENCIAL_TITULO_RECEBER + 10 WHERE SEQUENCIAL_RETORNO = :1"),
                                 {d.SequencialRetorno()});
                    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.LOG_RETORNO SET PROCESSADO = 0"));
                    d.AbreLinhas();
                    d.AoMudarFase = [&](const QString& fase) {
                        if (fase == QStringLiteral("Atualizando a tela..."))
                            db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET VALOR = VALOR + 25 "
                                                        "WHERE SEQUENCIAL_TITULO_RECEBER = 7110"));
                    };
                }
                const int primeiro = depoisDoCommit ? 7110 : 7100;
                processa(d, QStringLiteral("Processamento concluído!\rForam processadas 2 linhas."));
                d.AoMudarFase = nullptr;
                for (const int titulo : {primeiro, primeiro + 1}) {
                    SCOPED_TRACE(titulo);
                    ASSERT_TRUE(d.cdsRetorno.Locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), titulo));
                    EXPECT_FALSE(d.cdsRetorno.FieldByName(QStringLiteral("DATA_BAIXA")).IsNull());
                    const double aberto =
                        valor("SELECT TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(:1) FROM DUAL", {titulo}).toDouble();
                    EXPECT_EQ(aberto, depoisDoCommit && titulo == primeiro ? 25 : 0);
                    EXPECT_EQ(d.cdsRetorno.FieldByName(QStringLiteral("VALOR_ABERTO")).AsFloat(), aberto);
                }
            }
        });
    });
    EXPECT_FALSE(dialogs->pending());
}

// After a run, the rows in memory take what the run changed rather than being
// fetched again: they must equal a fresh open of the lines, value for value,
// with a title on two lines, an ignored line, a title settled beforehand and a
// partial payment among them.
TEST_F(Processamento, TheLinesAfterARunAreThoseAFreshOpenGives)
{
    copiasDoTitulo1000(7000, 4);
    const QString arquivo = arquivoRetorno(
        {detalhe(7000), detalhe(7001, "0000000005000"), detalhe(7001, "0000000004000"), detalhe(7002), detalhe(7003)});
    const auto linhas = [](kel::data::ClientDataSet& ds) {
        QList<QVariantList> r;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            QVariantList v;
            for (int i = 0; i < ds.FieldCount(); ++i)
                v << ds.Fields(i).Value();
            r << v;
        }
        return r;
    };
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, arquivo);
            // The import stores the file's name with its contents, and the
            // list row shows it.
            EXPECT_EQ(valor("SELECT NOME_ARQUIVO FROM TORVA_FIN.RETORNO").toString(), arquivo);
            EXPECT_EQ(lista.Main_CDS->FieldByName(QStringLiteral("NOME_ARQUIVO")).AsString(), arquivo);
            ASSERT_TRUE(d.cdsRetorno.Locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), 7002));
            d.cdsRetorno.Edit();
            d.cdsRetorno.FieldByName(QStringLiteral("EXCLUIDO")).setAsInteger(1);
            d.cdsRetorno.Post();
            db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET DATA_BAIXA = SYSDATE WHERE SEQUENCIAL_TITULO_RECEBER = 7003"));
            const QList<QVariantList> antes = linhas(d.cdsRetorno);
            processa(d, QStringLiteral("Processamento concluído!\rForam processadas 4 linhas."), true);
            const QList<QVariantList> depois = linhas(d.cdsRetorno);
            d.AbreLinhas();
            const QList<QVariantList> aberto = linhas(d.cdsRetorno);
            ASSERT_EQ(depois.size(), 5);
            ASSERT_EQ(aberto.size(), 5);
            for (int k = 0; k < 5; ++k)
                for (int i = 0; i < d.cdsRetorno.FieldCount(); ++i)
                    EXPECT_EQ(depois[k][i], aberto[k][i]) << k << " " << d.cdsRetorno.Fields(i).FieldName().toStdString() << " [" << depois[k][i].toString().toStdString() << "|" << depois[k][i].isNull() << "] [" << aberto[k][i].toString().toStdString() << "|" << aberto[k][i].isNull() << "]";
            // The run did change what the grid shows.
            EXPECT_NE(antes, depois);
            EXPECT_EQ(d.cdsRetorno.ChangeCount(), 0);
        });
    });
    EXPECT_FALSE(dialogs->pending());
}

// Right after the import, the lines of titles settled beforehand show the
// title's settlement date (the grid paints them red); the others show none. A
// return of many settled titles takes each line once.
TEST_F(Processamento, TheImportShowsTheSettlementDateOfTitlesSettledBefore)
{
    const int n = 400;
    copiasDoTitulo1000(8000, n);
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET DATA_BAIXA = TO_DATE('05/03/2026', 'DD/MM/YYYY') "
                                "WHERE SEQUENCIAL_TITULO_RECEBER BETWEEN 8001 AND 8399"));
    QList<DetalheRetorno> detalhes;
    for (int k = 0; k < n; ++k)
        detalhes << detalhe(8000 + k);
    detalhes << detalhe(8001, "0000000004000");
    const QString arquivo = arquivoRetorno(detalhes);
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            // The grid follows the lines that take a date once, not once per line.
            int recargas = 0;
            QObject::connect(d.grdTitulos->model(), &QAbstractItemModel::modelReset, d.grdTitulos, [&] { ++recargas; });
            importa(d, arquivo);
            EXPECT_LT(recargas, 10);
            ASSERT_EQ(d.cdsRetorno.RecordCount(), n + 1);
            int comData = 0;
            for (d.cdsRetorno.First(); !d.cdsRetorno.Eof(); d.cdsRetorno.Next()) {
                const int titulo = d.cdsRetorno.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsInteger();
                const kel::db::Field& data = d.cdsRetorno.FieldByName(QStringLiteral("DATA_BAIXA"));
                if (titulo == 8000) {
                    EXPECT_TRUE(data.IsNull());
                } else {
                    EXPECT_EQ(data.AsDateTime().date(), QDate(2026, 3, 5)) << titulo;
                    ++comData;
                }
            }
            EXPECT_EQ(comData, n);
            // Nothing of the lines is left unstored.
            EXPECT_EQ(d.cdsRetorno.ChangeCount(), 0);
        });
    });
    EXPECT_FALSE(dialogs->pending());
}

// The outcome "O" reaches every line of the return whose title a line not
// ignored carries (an ignored line of such a title too), and no other line.
TEST_F(Processamento, TheOutcomeReachesEveryLineOfAProcessedTitle)
{
    copiasDoTitulo1000(7100, 4);
    const QString arquivo = arquivoRetorno({detalhe(7100), detalhe(7101), detalhe(7101), detalhe(7102), detalhe(7103)});
    ciclo(arquivo, QStringLiteral("Processamento concluído!\rForam processadas 3 linhas."), [](TF_ArquivoRetornoDetalhe& d) {
        // The second line (7101) and the fourth (7102) are ignored.
        int k = 0;
        for (d.cdsRetorno.First(); !d.cdsRetorno.Eof(); d.cdsRetorno.Next(), ++k)
            if (k == 1 || k == 3) {
                d.cdsRetorno.Edit();
                d.cdsRetorno.FieldByName(QStringLiteral("EXCLUIDO")).setAsInteger(1);
                d.cdsRetorno.Post();
            }
    });
    const auto situacao = [&](int titulo) {
        return situacoes(QStringLiteral("SELECT NVL(SITUACAO, '-') FROM TORVA_FIN.ARQUIVO_RETORNO "
                                        "WHERE SEQUENCIAL_TITULO_RECEBER = %1 ORDER BY ID_ARQUIVO_RETORNO").arg(titulo));
    };
    EXPECT_EQ(situacao(7100), QStringLiteral("O"));
    EXPECT_EQ(situacao(7101), QStringLiteral("O,O"));
    EXPECT_EQ(situacao(7102), QStringLiteral("-"));
    EXPECT_EQ(situacao(7103), QStringLiteral("O"));
}

// The block's outcomes kept for the end of a run: one statement when every
// line not ignored went through it with one outcome, else title by title, the
// last outcome of a title winning; lines of other returns never change.
TEST_F(Processamento, TheBlocksKeptOutcomesAreWrittenAsEachLineWouldHave)
{
    copiasDoTitulo1000(7200, 3);
    const QString arquivo = arquivoRetorno({detalhe(7200), detalhe(7201), detalhe(7202)});
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) { importa(d, arquivo); });
    });
    // The same lines in another return.
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.ARQUIVO_RETORNO (ID_ARQUIVO_RETORNO, SEQUENCIAL_RETORNO, LINHA, "
                                "SEQUENCIAL_TITULO_RECEBER) SELECT ID_ARQUIVO_RETORNO + 1000, SEQUENCIAL_RETORNO + 1000, LINHA, "
                                "SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.ARQUIVO_RETORNO"));
    const double retorno = valor("SELECT MIN(SEQUENCIAL_RETORNO) FROM TORVA_FIN.ARQUIVO_RETORNO").toDouble();
    const auto todas = [&] {
        return situacoes(QStringLiteral("SELECT NVL(SITUACAO, '-') FROM TORVA_FIN.ARQUIVO_RETORNO ORDER BY SEQUENCIAL_RETORNO, ID_ARQUIVO_RETORNO"));
    };
    using Cobertura = kel::retorno::BlocoProcessaRetorno::Cobertura;
    const auto roda = [&](const QList<std::pair<int, QString>>& linhas, Cobertura cobertura) {
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.ARQUIVO_RETORNO SET SITUACAO = NULL"));
        kel::retorno::BlocoProcessaRetorno bloco(db());
        bloco.adiaSituacoes();
        for (const auto& [titulo, situacao] : linhas) {
            kel::retorno::ParametrosProcessamento p;
            p.SEQUENCIAL_TITULO_RECEBER = titulo;
            p.SEQUENCIAL_RETORNO = retorno;
            p.BAIXADO = 1;   // the outcome alone
            p.SITUACAO = situacao;
            bloco.executa(p);
        }
        EXPECT_EQ(todas(), QStringLiteral("-,-,-,-,-,-"));   // nothing before the end
        bloco.gravaSituacoes(retorno, cobertura);
        return todas();
    };
    const QString O = QStringLiteral("O"), R = QStringLiteral("R");
    EXPECT_EQ(roda({{7200, O}, {7201, O}, {7202, O}}, Cobertura::TodasAsLinhas), QStringLiteral("O,O,O,-,-,-"));
    EXPECT_EQ(roda({{7200, O}, {7201, O}, {7202, O}}, Cobertura::TodasAsAtivas), QStringLiteral("O,O,O,-,-,-"));
    EXPECT_EQ(roda({{7200, O}, {7202, O}}, Cobertura::Algumas), QStringLiteral("O,-,O,-,-,-"));
    EXPECT_EQ(roda({{7200, O}, {7201, R}, {7202, O}}, Cobertura::TodasAsLinhas), QStringLiteral("O,R,O,-,-,-"));
    EXPECT_EQ(roda({{7201, R}, {7201, O}}, Cobertura::Algumas), QStringLiteral("-,O,-,-,-,-"));
    // A line without a title (title 0) reaches the lines of title 0 alone.
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.ARQUIVO_RETORNO SET SEQUENCIAL_TITULO_RECEBER = 0 "
                                "WHERE SEQUENCIAL_TITULO_RECEBER = 7202 AND SEQUENCIAL_RETORNO = :1"), {retorno});
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.ARQUIVO_RETORNO SET SEQUENCIAL_TITULO_RECEBER = NULL "
                                "WHERE SEQUENCIAL_TITULO_RECEBER = 7201 AND SEQUENCIAL_RETORNO = :1"), {retorno});
    EXPECT_EQ(roda({{7200, O}, {0, O}}, Cobertura::TodasAsLinhas), QStringLiteral("O,-,O,-,-,-"));
    // The line of title 0 ignored: the line without a title still reaches it.
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.ARQUIVO_RETORNO SET EXCLUIDO = 1 WHERE SEQUENCIAL_TITULO_RECEBER = 0"));
    EXPECT_EQ(roda({{7200, O}, {0, O}}, Cobertura::TodasAsAtivas), QStringLiteral("O,-,O,-,-,-"));
}

// The instructions the bank reported, kept for the end of a run, are the rows
// the lines would have written one by one: each under the key its line took,
// with every value as the line gave it (no complement, an empty one, texts
// longer than the columns), for counts on either side of every size of the
// statements that write them; none before the end.
TEST_F(Processamento, TheBlocksKeptInstructionsAreTheRowsEachLineWouldHaveWritten)
{
    // Every instruction above `desde`, its key less `base`, each column as the
    // engine holds it (type and value).
    const auto linhas = [&](double desde, double base) {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db().handle(),
                                     "SELECT SEQUENCIAL_INSTRUCAO_RECEBER - ?2, quote(SEQUENCIAL_REMESSA), "
                                     "quote(CODIGO_INSTRUCAO_COBRANCA), quote(SEQUENCIAL_TITULO_RECEBER), quote(DATA), "
                                     "quote(USUARIO), quote(COMPLEMENTO), quote(SEQUENCIAL_BORDERO), "
                                     "quote(SITUACAO_APROVACAO), quote(ID_BOLETIM_OCORRENCIA_DEV), quote(SEQUENCIAL_RETORNO), "
                                     "quote(OBSERVACAO) FROM TORVA_FIN__INSTRUCAO_TITULO WHERE SEQUENCIAL_INSTRUCAO_RECEBER > ?1 "
                                     "ORDER BY SEQUENCIAL_INSTRUCAO_RECEBER",
                                     -1, &st, nullptr),
                  SQLITE_OK);
        sqlite3_bind_int64(st, 1, qint64(desde));
        sqlite3_bind_int64(st, 2, qint64(base));
        QStringList r;
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList c;
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                c << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            r << c.join(u'|');
        }
        sqlite3_finalize(st);
        return r;
    };
    const auto ultima = [&] { return valor("SELECT NVL(MAX(SEQUENCIAL_INSTRUCAO_RECEBER), 0) FROM TORVA_FIN.INSTRUCAO_TITULO").toDouble(); };
    const QList<QVariant> complementos = {QVariant(), QString(), QStringLiteral("AB"), QString(150, u'c')};
    const QList<QVariant> observacoes = {QVariant(), QStringLiteral("motivo"), QString(1500, u'o')};
    // The lines of one run, through a block that keeps its writes or not;
    // the keys its lines took.
    const auto roda = [&](int n, bool adiado, QList<double>& chaves) {
        kel::retorno::BlocoProcessaRetorno bloco(db());
        if (adiado)
            bloco.adiaSituacoes();
        const double antes = ultima();
        for (int i = 0; i < n; ++i) {
            kel::retorno::ParametrosProcessamento p;
            p.SEQUENCIAL_TITULO_RECEBER = 7300 + i % 5;
            p.SEQUENCIAL_RETORNO = 900 + i % 2;
            p.BAIXADO = 1;   // the instruction alone
            p.INSERE_INSTRUCAO = 1;
            p.INSTRUCAO_RETORNADA = 1 + i % 7;
            p.COMPLEMENTO = complementos[i % complementos.size()];
            p.OBS_INSTRUCAO = observacoes[i % observacoes.size()];
            bloco.executa(p);
            chaves << bloco.instrucaoInserida;
        }
        if (adiado) {
            EXPECT_EQ(ultima(), antes);   // nothing before the end
        }
        bloco.gravaSituacoes(900, kel::retorno::BlocoProcessaRetorno::Cobertura::Algumas);
        return antes;
    };
    for (const int n : {1, 2, 7, 15, 16, 17, 31, 32, 33, 40}) {
        SCOPED_TRACE(n);
        QList<double> umaAUma, guardadas;
        const double antesUmaAUma = roda(n, false, umaAUma);
        const QStringList esperadas = linhas(antesUmaAUma, umaAUma.value(0));
        ASSERT_EQ(esperadas.size(), n);
        const double antes = roda(n, true, guardadas);
        EXPECT_EQ(linhas(antes, guardadas.value(0)), esperadas);
        // Each under the key its line took, every key once.
        QStringList chaves;
        for (double c : guardadas)
            chaves << QString::number(c - guardadas.value(0));
        QStringList gravadas;
        for (const QString& l : linhas(antes, guardadas.value(0)))
            gravadas << l.section(u'|', 0, 0);
        EXPECT_EQ(gravadas, chaves);
    }
}

// The correspondent's number and the portfolio reach a title only where the
// line gives a portfolio that differs from the title's: a line without one
// leaves the title as it was (the block then does not run the statement).
TEST_F(Processamento, TheCorrespondentsNumberNeedsThePortfolioOfTheLine)
{
    struct Caso {
        QVariant carteiraTitulo, carteiraLinha;
        QVariant numeroEsperado, carteiraEsperada;
    };
    const QList<Caso> casos = {
        {5, QVariant(), QVariant(), 5},
        {5, QString(), QVariant(), 5},
        {5, QStringLiteral(""), QVariant(), 5},
        {5, 7, QStringLiteral("ABC"), 7},
        {5, 5, QVariant(), 5},
        {QVariant(), 7, QVariant(), QVariant()},
    };
    kel::retorno::BlocoProcessaRetorno bloco(db());
    int titulo = 9000;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(titulo);
        copiasDoTitulo1000(titulo, 1);
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET CARTEIRA_RETORNO_BANCO = :1, "
                                    "NOSSO_NUMERO_BCOCORRESPONDENTE = NULL WHERE SEQUENCIAL_TITULO_RECEBER = :2"),
                     {caso.carteiraTitulo, titulo});
        kel::retorno::ParametrosProcessamento p;
        p.SEQUENCIAL_TITULO_RECEBER = titulo;
        p.NOSSO_NUMERO_BCOCORRESPONDENTE = QStringLiteral("ABC");
        p.CARTEIRA_RETORNO_BANCO = caso.carteiraLinha;
        bloco.executa(p);
        const QVariantList t = db().ExecSQLFirstRow(
            QStringLiteral("SELECT NOSSO_NUMERO_BCOCORRESPONDENTE, CARTEIRA_RETORNO_BANCO FROM TORVA_FIN.TITULO_RECEBER "
                           "WHERE SEQUENCIAL_TITULO_RECEBER = :1"),
            {titulo});
        EXPECT_EQ(t.value(0).toString(), caso.numeroEsperado.toString());
        EXPECT_EQ(t.value(0).isNull(), caso.numeroEsperado.isNull());
        EXPECT_EQ(t.value(1).toInt(), caso.carteiraEsperada.toInt());
        EXPECT_EQ(t.value(1).isNull(), caso.carteiraEsperada.isNull());
        ++titulo;
    }
}

// A title in a bordero is marked as returned to the collection portfolio by
// the run (who and when); a title outside any bordero is not.
TEST_F(Processamento, ATitleInABorderoIsMarkedReturnedToThePortfolio)
{
    copiasDoTitulo1000(9200, 2);
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.BORDERO (SEQUENCIAL_BORDERO, CODIGO_EMPRESA, CODIGO_BANCO) VALUES (77, 1, 237)"));
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET SEQUENCIAL_BORDERO = 77 WHERE SEQUENCIAL_TITULO_RECEBER = 9201"));
    ciclo(arquivoRetorno({detalhe(9200), detalhe(9201)}), QStringLiteral("Processamento concluído!\rForam processadas 2 linhas."));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 9200 "
                    "AND USUARIO_RETORNO_CARTEIRA IS NULL AND DATA_RETORNO_CARTEIRA IS NULL"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 9201 "
                    "AND USUARIO_RETORNO_CARTEIRA IS NOT NULL AND DATA_RETORNO_CARTEIRA IS NOT NULL"), 1);
}

TEST_F(Processamento, AnImportThatFailsLeavesTheReturnAsItWas)
{
    copiasDoTitulo1000(5000, 2);
    const QString primeiro = arquivoRetorno({detalhe(5000)}, QStringLiteral("CB1.RET"));
    const QString segundo = arquivoRetorno({detalhe(5000), detalhe(5001)}, QStringLiteral("CB2.RET"));
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, primeiro);
            const QVariant id = valor("SELECT ID_ARQUIVO_RETORNO FROM TORVA_FIN.ARQUIVO_RETORNO");
            // The second file's lines are stored, then the database refuses the end of the import.
            char* erro = nullptr;
            ASSERT_EQ(sqlite3_exec(db().handle(),
                                   "CREATE TRIGGER falha_fim BEFORE UPDATE OF ARQUIVO_RETORNO ON TORVA_FIN__RETORNO "
                                   "BEGIN SELECT RAISE(ABORT, 'gravação recusada'); END;",
                                   nullptr, nullptr, &erro),
                      SQLITE_OK);
            dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente sobrepor"));
            dialogs->answerOpen(segundo);
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("gravação recusada"));
            d.B_ImportarArquivo->click();
            EXPECT_EQ(d.cdsRetorno.RecordCount(), 1);
            EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO"), 1);
            EXPECT_EQ(valor("SELECT ID_ARQUIVO_RETORNO FROM TORVA_FIN.ARQUIVO_RETORNO"), id);
            EXPECT_EQ(valor("SELECT ARQUIVO FROM TORVA_FIN.LOG_RETORNO").toString(), primeiro);
            EXPECT_EQ(conta("SELECT REGISTROS FROM TORVA_FIN.LOG_RETORNO"), 1);
        });
    });
    EXPECT_FALSE(dialogs->pending());
}

TEST_F(Processamento, ALineTheReaderCannotStoreIsReportedNotDropped)
{
    copiasDoTitulo1000(6000, 3);
    const QString arquivo = arquivoRetorno({detalhe(6000), detalhe(6001), detalhe(6002)});
    recusaLinhasQuando("NEW.SEQUENCIAL_TITULO_RECEBER = 6001");
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, arquivo, 1);
            EXPECT_EQ(d.cdsRetorno.RecordCount(), 2);
            EXPECT_EQ(d.cdsErros.RecordCount(), 1);
        });
    });
    EXPECT_EQ(conta("SELECT REGISTROS FROM TORVA_FIN.LOG_RETORNO"), 2);
    EXPECT_EQ(conta("SELECT LINHA FROM TORVA_FIN.LOG_RETORNO_ERRO"), 3);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ERRO E JOIN TORVA_FIN.LOG_RETORNO L "
                    "ON L.ID_LOG_RETORNO = E.ID_LOG_RETORNO"), 1);
    EXPECT_FALSE(dialogs->pending());
}

// A transfer cut short 150 characters into the last detail: that line is
// told and never reaches the database, so processing posts nothing of it (no
// receipt of 0,00, no bank movement, the title still open); the whole line
// before it is posted as usual.
TEST_F(Processamento, ALastLineCutShortIsToldAndNeverPosted)
{
    copiasDoTitulo1000(6200, 2);
    const QString arquivo = arquivoRetorno({detalhe(6200), detalhe(6201)});
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> linhas = f.readAll().split('\n');
        f.close();
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(linhas[0] + '\n' + linhas[1] + '\n' + linhas[2].left(150));
    }
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, arquivo, 1);
            EXPECT_EQ(d.cdsRetorno.RecordCount(), 1);
            EXPECT_EQ(d.cdsErros.RecordCount(), 1);
            processa(d, QStringLiteral("Processamento concluído!\rForam processadas 1 linhas."));
        });
    });
    EXPECT_FALSE(dialogs->pending());
    EXPECT_EQ(valor("SELECT MENSAGEM FROM TORVA_FIN.LOG_RETORNO_ERRO WHERE LINHA = 3").toString(),
              QStringLiteral("Linha não importada: a linha 3 está incompleta (tem 150 caracteres, e o registro tem 400)."));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_TITULO_RECEBER = 6201"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 6201"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 6201"), 0);
    EXPECT_TRUE(valor("SELECT DATA_BAIXA FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 6201").isNull());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 6200"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO"), 1);
    EXPECT_EQ(conta("SELECT PROCESSADO FROM TORVA_FIN.LOG_RETORNO"), 1);
}

// A CNAB 240 account whose last segment U came cut in its amount paid: the
// title's segment T, stored before the U was read, is taken out with it, so
// processing posts nothing of that title (no receipt of 0,00, no instruction,
// the title still open); both lines are told and counted, and the title
// before it is posted whole.
TEST_F(Processamento, ACutSegmentUTakesItsTitleOutAndItIsNeverPosted)
{
    copiasDoTitulo1000(6300, 2);
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET LAYOUT_RETORNO = 0, "
                                "RETORNO_COBRANCA_ELETRONICA = 'ex_importa_retorno_cobranca_cnab240' "
                                "WHERE SEQUENCIAL_CONTA_CORRENTE = 10"));
    const auto registro = [](std::initializer_list<std::pair<int, QByteArray>> campos) {
        QByteArray l(240, ' ');
        for (const auto& [p, v] : campos)
            l.replace(p - 1, v.size(), v);
        return l;
    };
    const auto titulo = [&](int t, const QByteArray& pago) {
        return QList<QByteArray>{
            registro({{1, "2370001"}, {8, "3"}, {14, "T"}, {16, "06"}, {24, "000000012345"},
                      {38, QByteArray::number(t).rightJustified(11, '0')},
                      {106, "0000000010" + QByteArray::number(t).rightJustified(15, '0')}}),
            registro({{1, "2370001"}, {8, "3"}, {14, "U"}, {78, pago}, {108, "000000000000000"}, {138, "15012025"},
                      {146, "16012025"}})};
    };
    QList<QByteArray> linhas{registro({{1, "2370000"}, {8, "0"}, {143, "2"}}),
                             registro({{1, "2370001"}, {8, "1"}, {200, "15012025"}})};
    linhas += titulo(6300, "000000000015000");
    linhas += titulo(6301, "000000000020000");
    linhas[5].truncate(90);
    const QString arquivo = dir.filePath(QStringLiteral("CB0101A.RET"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(linhas.join("\r\n"));
    }
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, arquivo, 2);
            EXPECT_EQ(d.cdsRetorno.RecordCount(), 1);
            EXPECT_EQ(d.cdsErros.RecordCount(), 2);
            processa(d, QStringLiteral("Processamento concluído!\rForam processadas 1 linhas."));
        });
    });
    EXPECT_FALSE(dialogs->pending());
    EXPECT_EQ(valor("SELECT MENSAGEM FROM TORVA_FIN.LOG_RETORNO_ERRO WHERE LINHA = 6").toString(),
              QStringLiteral("Linha não importada: a linha 6 está incompleta (tem 90 caracteres, e o registro tem 240). "
                             "O segmento T do título, na linha 5, também não foi importado."));
    EXPECT_EQ(valor("SELECT MENSAGEM FROM TORVA_FIN.LOG_RETORNO_ERRO WHERE LINHA = 5").toString(),
              QStringLiteral("Linha não importada: o segmento U do título, na linha 6, está incompleto."));
    EXPECT_EQ(conta("SELECT REGISTROS FROM TORVA_FIN.LOG_RETORNO"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_TITULO_RECEBER = 6301"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 6301"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 6301"), 0);
    EXPECT_TRUE(valor("SELECT DATA_BAIXA FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 6301").isNull());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 6300"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO"), 1);
}

// A file of many lines that cannot be stored: each is reported, and the grid
// of the errors is brought up to date once, not at every error.
TEST_F(Processamento, ManyLinesThatCannotBeStoredRefreshTheErrorsGridOnce)
{
    const int n = 60;
    copiasDoTitulo1000(6100, n);
    QList<DetalheRetorno> detalhes;
    for (int k = 0; k < n; ++k)
        detalhes << detalhe(6100 + k);
    const QString arquivo = arquivoRetorno(detalhes);
    recusaLinhasQuando("NEW.SEQUENCIAL_TITULO_RECEBER % 2 = 1");
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            int recargas = 0;
            QObject::connect(d.grdErros->model(), &QAbstractItemModel::modelReset, d.grdErros, [&] { ++recargas; });
            importa(d, arquivo, n / 2);
            EXPECT_LT(recargas, 10);
            EXPECT_EQ(d.cdsRetorno.RecordCount(), n / 2);
            EXPECT_EQ(d.cdsErros.RecordCount(), n / 2);
            EXPECT_EQ(d.grdErros->model()->rowCount(), n / 2);
        });
    });
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ERRO E JOIN TORVA_FIN.LOG_RETORNO L "
                    "ON L.ID_LOG_RETORNO = E.ID_LOG_RETORNO"), n / 2);
    EXPECT_FALSE(dialogs->pending());
}

} // namespace

// The window stays alive through every phase of a run: an event posted as a
// phase begins (a repaint, a timer) is delivered before the next phase
// begins, the bar (shown) says which phase runs, and the run's controls stay
// disabled meanwhile, the window's own (new, save, leave, details) drawn so
// too, so that the operator's input waits for the run. The window's own get
// back as they were (save stays off once the return is processed).
TEST_F(Processamento, TheWindowProcessesItsEventsThroughEveryPhaseAndTheBarSaysWhichRuns)
{
    constexpr int kLinhas = 20;
    copiasDoTitulo1000(2000, kLinhas);
    const QString arquivo = arquivoRetorno(detalhesDasCopias(2000, kLinhas));
    testsupport::SondaDasFases sonda;
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, arquivo);
            ASSERT_TRUE(d.B_ImportarArquivo->isEnabled());
            const bool novo = d.B_Novo->isEnabled(), sair = d.B_Sair->isEnabled(), detalhes = d.btnDetalhes->isEnabled();
            ASSERT_TRUE(d.B_Grava->isEnabled());
            ASSERT_TRUE(sair);
            ASSERT_TRUE(detalhes);
            d.AoMudarFase = [&](const QString& fase) {
                // The event of the phase before has arrived within it.
                EXPECT_EQ(sonda.entregues, sonda.fases);
                EXPECT_TRUE(d.barraProgressao->isVisible()) << fase.toStdString();
                EXPECT_EQ(d.barraProgressao->format(), fase);
                EXPECT_FALSE(d.B_ProcessarRetorno->isEnabled()) << fase.toStdString();
                EXPECT_FALSE(d.B_ImportarArquivo->isEnabled()) << fase.toStdString();
                EXPECT_FALSE(d.btnExcluir->isEnabled()) << fase.toStdString();
                for (QWidget* w : {static_cast<QWidget*>(d.B_Novo), static_cast<QWidget*>(d.B_Grava), static_cast<QWidget*>(d.B_Sair),
                                   static_cast<QWidget*>(d.btnDetalhes)})
                    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString() << " in " << fase.toStdString();
                sonda.comeca(fase);
            };
            processa(d, QStringLiteral("Foram processadas %1 linhas.").arg(kLinhas));
            EXPECT_EQ(d.B_Novo->isEnabled(), novo);
            EXPECT_EQ(d.B_Sair->isEnabled(), sair);
            EXPECT_EQ(d.btnDetalhes->isEnabled(), detalhes);
            EXPECT_FALSE(d.B_Grava->isEnabled());
            EXPECT_EQ(sonda.fases, (QStringList{QStringLiteral("Conferindo os títulos do retorno..."),
                                          QStringLiteral("Processando as linhas: %p%"),
                                          QStringLiteral("Gravando o resultado do processamento..."),
                                          QStringLiteral("Atualizando a tela...")}));
            EXPECT_EQ(sonda.entregues, sonda.fases);
            // The bar is put away with its own text again for the next import.
            EXPECT_FALSE(d.barraProgressao->isVisible());
            EXPECT_EQ(d.barraProgressao->format(), QProgressBar().format());
            d.AoMudarFase = nullptr;
        });
    });
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER >= 2000")), kLinhas);
}

// A run the operator stops before its lines (Não to the settled titles'
// question) gives the controls back as they were.
TEST_F(Processamento, ARunStoppedBeforeItsLinesGivesTheControlsBack)
{
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, arquivoRetorno({DetalheRetorno{}}));
            const bool importar = d.B_ImportarArquivo->isEnabled(), processar = d.B_ProcessarRetorno->isEnabled(),
                       excluir = d.btnExcluir->isEnabled();
            const QList<QWidget*> daJanela{d.B_Novo, d.B_Grava, d.B_Sair, d.btnDetalhes};
            QList<bool> antes;
            for (QWidget* w : daJanela)
                antes << w->isEnabled();
            ASSERT_TRUE(processar);
            // The window's own drawn disabled while the question waits.
            QList<bool> naPergunta;
            AntesDaCaixa pergunta(*dialogs, QStringLiteral("contém títulos já liquidados"), [&] {
                for (QWidget* w : daJanela)
                    naPergunta << w->isEnabled();
            });
            kel::ui::setDialogService(semDono(pergunta));
            db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET DATA_BAIXA = SYSDATE WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
            dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar"));
            dialogs->answerMessage(kel::ui::mrNo, QStringLiteral("contém títulos já liquidados"));
            EXPECT_FALSE(kel::ui::guarded([&] { d.B_ProcessarRetornoClick(); }));
            kel::ui::setDialogService(semDono(*dialogs));
            EXPECT_FALSE(dialogs->pending());
            EXPECT_EQ(naPergunta, (QList<bool>{false, false, false, false}));
            EXPECT_EQ(d.B_ImportarArquivo->isEnabled(), importar);
            EXPECT_EQ(d.B_ProcessarRetorno->isEnabled(), processar);
            EXPECT_EQ(d.btnExcluir->isEnabled(), excluir);
            QList<bool> depois;
            for (QWidget* w : daJanela)
                depois << w->isEnabled();
            EXPECT_EQ(depois, antes);
            EXPECT_FALSE(d.barraProgressao->isVisible());
            EXPECT_EQ(d.barraProgressao->format(), QProgressBar().format());
        });
    });
}
