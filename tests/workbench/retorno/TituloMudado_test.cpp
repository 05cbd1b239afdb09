// A title is paid against the open value it has when the run posts: the
// import splits each payment against its title's open value, and another
// user may post, change or remove a receipt of that title before the return
// is processed. Under the processing's lock every title the run would post
// on must owe what its line was split against; one that does not stops the
// run, which names it with its open value then and now, posts nothing and
// completes its lines again from the title as it now stands, so that the
// next processing posts the new split. What leaves the split as it was lets
// the run through.
#include "CaminhoRetorno.h"
#include "core/CoreTestSupport.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "workbench/remessa/AntesDaCaixa.h"
#include "workbench/retorno/FechamentoRetorno.h"
#include <QToolButton>
#include <random>
#include <sqlite3.h>

using namespace workbenchtest;

namespace {

const QString kPergunta = QStringLiteral("contém títulos já liquidados");
const QString kParou = QStringLiteral("Nada foi processado. As linhas desses títulos foram completadas de novo com os valores atuais");

class TituloMudado : public CaminhoRetornoTest {
protected:
    ~TituloMudado() override
    {
        if (outro.Connected() && outro.InTransaction())
            outro.Rollback();
    }

    // A liquidation of a title (a copy of title 1000, worth 150,00) paying `pago` cents.
    static DetalheRetorno paga(int titulo, int pago, int sequencia, const QByteArray& ocorrencia = "06")
    {
        DetalheRetorno d;
        d.seuNumero = "0000000010" + QByteArray::number(titulo).rightJustified(15, '0');
        d.nossoNumero = QByteArray::number(titulo).rightJustified(11, '0');
        d.pago = QByteArray::number(pago).rightJustified(13, '0');
        d.sequencia = QByteArray::number(sequencia).rightJustified(6, '0');
        d.ocorrencia = ocorrencia;
        return d;
    }
    kel::db::Connection& doOutro()
    {
        if (!outro.Connected())
            coretest::openAsAnotherUser(outro, database);
        return outro;
    }
    // A receipt of `centavos` on the title, by `c`.
    static void recebe(kel::db::Connection& c, int titulo, int id, int centavos)
    {
        c.ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, "
                                 "DATA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (:1, :2, SYSDATE, :3, :3)"),
                  {id, titulo, centavos / 100.0});
    }
    // What the title's receipts (of both tables) add up to, in cents.
    qint64 recebido(int titulo)
    {
        return qRound64(valor("SELECT NVL((SELECT SUM(VALOR_BRUTO) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = :1), 0) "
                              "+ NVL((SELECT SUM(VALOR_BRUTO) FROM TORVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = :1), 0) "
                              "FROM DUAL",
                              {titulo})
                            .toDouble()
                        * 100);
    }
    qint64 aberto(int titulo)
    {
        return qRound64(valor("SELECT TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(:1) FROM DUAL", {titulo}).toDouble() * 100);
    }
    bool liquidado(int titulo)
    {
        return !valor("SELECT DATA_BAIXA FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :1", {titulo}).isNull();
    }
    // The title's (first) line as completed: its open value, gross, surcharge and discount, in cents.
    QList<qint64> divisao(int titulo)
    {
        QList<qint64> r;
        for (const QVariant& v : db().ExecSQLFirstRow(
                 QStringLiteral("SELECT VALOR_TITULO, VALOR_BRUTO, VALOR_ACRESCIMO, VALOR_DESCONTO FROM TORVA_FIN.ARQUIVO_RETORNO "
                                "WHERE SEQUENCIAL_TITULO_RECEBER = :1 ORDER BY SEQUENCIAL_RETORNO DESC, LINHA"),
                 {titulo}))
            r << qRound64(v.toDouble() * 100);
        return r;
    }
    // The receipts the return's processing posted on the title: gross and surcharge, in cents.
    QList<qint64> postado(int titulo)
    {
        QList<qint64> r;
        kel::db::Query q(&db());
        q.setSQL(QStringLiteral("SELECT R.VALOR_BRUTO, R.ACRESCIMO1 FROM TORVA_FIN.RECEBIMENTO_TITULO R "
                                "WHERE R.SEQUENCIAL_TITULO_RECEBER = :1 AND R.SEQUENCIAL_MOVIMENTO_BANCARIO IS NOT NULL "
                                "ORDER BY R.ID_RECEBIMENTO_TITULO"));
        q.Params(0).setValue(titulo);
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            r << qRound64(q.Fields(0).AsFloat() * 100) << qRound64(q.Fields(1).AsFloat() * 100);
        return r;
    }
    int processados() { return conta("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO WHERE PROCESSADO = 1"); }
    // A title settled before the return is imported: its line makes the
    // settled-titles question come.
    void liquidadoAntes(int titulo)
    {
        copiasDoTitulo1000(titulo, 1);
        recebe(db(), titulo, 80000 + titulo, 15000);
        ASSERT_TRUE(liquidado(titulo));
    }
    // The list's row written now, as leaving the account does: the other's
    // lock is then first met by the processing's own transaction.
    void semPendencias(TF_ArquivoRetorno& lista) { kel::retorno::GravaLinhaDaLista(lista.Main_CDS); }
    // The other user holds the write lock; the processing that waits for it
    // makes `passo` run (the other's change, committed) as its wait begins.
    struct NaTrava {
        std::function<void()> passo;
        int chamadas = 0;
    };
    void antesDaTrava(NaTrava& naTrava)
    {
        coretest::holdWriteLock(doOutro());
        sqlite3_busy_handler(
            db().handle(),
            [](void* p, int) -> int {
                auto* n = static_cast<NaTrava*>(p);
                if (n->chamadas++ == 0) {
                    n->passo();
                }
                return 1;
            },
            &naTrava);
    }
    void semTrava() { db().setBusyTimeout(kel::db::Connection::kDefaultBusyTimeout); }

    kel::db::Connection outro;
};

// --- The two ways a title's open value moves under a waiting return ---------------------------

// The moment another user's change lands.
enum class Momento { DepoisDaImportacao, NaPergunta, AntesDaTrava };

struct Mudanca {
    const char* nome;
    int recebidoAntes;   // cents the title had received before the import (id 70000 + title)
    bool exclui;         // the other removes that receipt; else posts one of 50,00 (id 71000 + title)
    int antes, agora;    // the open value then and now, in cents
};

const Mudanca kMudancas[] = {
    // The title of 150,00 paid 150,00: the split is gross 150,00. Another
    // user's 50,00 leaves 100,00 open.
    {"a receipt posted", 0, false, 15000, 10000},
    // The title had received 50,00: the split is gross 100,00 + surcharge
    // 50,00. Another user removes the 50,00: 150,00 open again.
    {"a receipt removed", 5000, true, 10000, 15000},
};

const Momento kMomentos[] = {Momento::DepoisDaImportacao, Momento::NaPergunta, Momento::AntesDaTrava};

const char* nome(Momento m)
{
    switch (m) {
    case Momento::DepoisDaImportacao: return "after the import's commit";
    case Momento::NaPergunta: return "at the settled-titles question";
    case Momento::AntesDaTrava: return "before the processing's lock";
    }
    return "";
}

// Each change at each boundary between the import and the lock stops the
// run: the title named with its open value then and now, nothing posted (the
// other's change alone kept), the line completed again (the window shows the
// new split); the second processing posts that split and the title ends paid
// once, in full, never above its value.
TEST_F(TituloMudado, AReceiptPostedOrRemovedAfterTheImportStopsTheRunAndTheNextPostsTheNewSplit)
{
    int base = 6000;
    for (const Mudanca& m : kMudancas)
        for (const Momento momento : kMomentos) {
            SCOPED_TRACE(std::string(m.nome) + " " + nome(momento));
            const int t = base, s = base + 1;
            base += 10;
            copiasDoTitulo1000(t, 1);
            liquidadoAntes(s);
            if (m.recebidoAntes > 0)
                recebe(db(), t, 70000 + t, m.recebidoAntes);
            const auto mudaTitulo = [&] {
                kel::db::Connection& c = doOutro();
                if (m.exclui)
                    c.ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE ID_RECEBIMENTO_TITULO = :1"), {70000 + t});
                else
                    recebe(c, t, 71000 + t, 5000);
                if (c.InTransaction())
                    c.Commit();
            };
            const QString arquivo = arquivoRetorno({paga(t, 15000, 2), paga(s, 15000, 3)}, QStringLiteral("CB%1.RET").arg(t));
            const int movimentos = conta("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO");
            listaRetorno([&](TF_ArquivoRetorno& lista) {
                novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
                    importa(d, arquivo);
                    ASSERT_EQ(d.cdsRetorno.RecordCount(), 2);
                    ASSERT_EQ(divisao(t).mid(0, 1), QList<qint64>{m.antes});
                    semPendencias(lista);
                    NaTrava naTrava{mudaTitulo};
                    AntesDaCaixa naPergunta(*dialogs, kPergunta, mudaTitulo);
                    if (momento == Momento::DepoisDaImportacao)
                        mudaTitulo();
                    else if (momento == Momento::NaPergunta)
                        kel::ui::setDialogService(semDono(naPergunta));
                    else
                        antesDaTrava(naTrava);
                    dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar"));
                    dialogs->answerMessage(kel::ui::mrYes, kPergunta);
                    dialogs->answerMessage(
                        kel::ui::mrOK, QStringLiteral("Título NF%1 (Chave Tít %1, linha 2 do retorno): valor em aberto de %2 na linha, %3 agora\r")
                                           .arg(t)
                                           .arg(kel::text::FormatFloat(QStringLiteral("R$ #,##0.00"), m.antes / 100.0),
                                                kel::text::FormatFloat(QStringLiteral("R$ #,##0.00"), m.agora / 100.0))
                                           + kParou);
                    EXPECT_FALSE(kel::ui::guarded([&] { d.B_ProcessarRetornoClick(); }));
                    kel::ui::setDialogService(semDono(*dialogs));
                    semTrava();
                    EXPECT_FALSE(dialogs->pending());
                    dialogs->discardPending();
                    if (momento == Momento::NaPergunta) {
                        EXPECT_TRUE(naPergunta.rodou());
                    }
                    if (momento == Momento::AntesDaTrava) {
                        EXPECT_GT(naTrava.chamadas, 0) << "the processing never waited for the other";
                    }
                    // Nothing of the run kept: the other's change alone.
                    EXPECT_EQ(processados(), (base - 6000) / 10 - 1);
                    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO"), movimentos);
                    EXPECT_EQ(recebido(t), m.recebidoAntes + (m.exclui ? -m.recebidoAntes : 5000));
                    // The line completed again from the title as it stands, and shown so.
                    EXPECT_EQ(divisao(t), (QList<qint64>{m.agora, m.agora, 15000 - m.agora, 0}));
                    ASSERT_TRUE(d.cdsRetorno.Locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), t));
                    EXPECT_EQ(qRound64(d.cdsRetorno.FieldByName(QStringLiteral("VALOR_ABERTO")).AsFloat() * 100), m.agora);
                    EXPECT_EQ(qRound64(d.cdsRetorno.FieldByName(QStringLiteral("VALOR_BRUTO")).AsFloat() * 100), m.agora);
                    EXPECT_TRUE(d.B_ProcessarRetorno->isEnabled());

                    // Processed again: the new split, the title paid in full once.
                    processa(d, QStringLiteral("Processamento concluído!\rForam processadas 2 linhas."), true);
                    EXPECT_FALSE(dialogs->pending());
                });
            });
            EXPECT_EQ(postado(t), (QList<qint64>{m.agora, 15000 - m.agora}));
            EXPECT_EQ(recebido(t), 15000);
            EXPECT_TRUE(liquidado(t));
            EXPECT_EQ(aberto(t), 0);
            EXPECT_EQ(recebido(s), 15000) << "the settled title is paid again";
        }
}

// What leaves every split as it was lets the run through: a receipt of a
// title the return does not name; a receipt changed and changed back; a
// title whose line only reports an instruction (it moves no money); a title
// on a line the operator left out; and a title twice in the file (the run
// itself settles it on its first line).
TEST_F(TituloMudado, WhatLeavesTheSplitsAsTheyWereLetsTheRunThrough)
{
    copiasDoTitulo1000(6500, 6);
    recebe(db(), 6501, 72001, 2000);
    const QString arquivo = arquivoRetorno({paga(6500, 15000, 2), paga(6501, 13000, 3), paga(6502, 0, 4, "02"),
                                            paga(6503, 15000, 5), paga(6504, 15000, 6), paga(6504, 15000, 7)},
                                           QStringLiteral("CB6500.RET"));
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, arquivo);
            ASSERT_EQ(d.cdsRetorno.RecordCount(), 6);
            // The line of title 6503 left out.
            ASSERT_TRUE(d.cdsRetorno.Locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), 6503));
            d.cdsRetorno.Edit();
            d.cdsRetorno.FieldByName(QStringLiteral("EXCLUIDO")).setAsInteger(1);
            d.cdsRetorno.Post();
            semPendencias(lista);
            kel::db::Connection& c = doOutro();
            recebe(c, 6505, 72005, 4000);   // outside the return
            c.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.RECEBIMENTO_TITULO SET VALOR_BRUTO = 30, VALOR_LIQUIDO = 30 "
                                     "WHERE ID_RECEBIMENTO_TITULO = 72001"));
            c.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.RECEBIMENTO_TITULO SET VALOR_BRUTO = 20, VALOR_LIQUIDO = 20 "
                                     "WHERE ID_RECEBIMENTO_TITULO = 72001"));
            recebe(c, 6502, 72002, 4000);   // an instruction's line
            recebe(c, 6503, 72003, 4000);   // a line left out
            processa(d, QStringLiteral("Processamento concluído!\rForam processadas 5 linhas."));
        });
    });
    EXPECT_FALSE(dialogs->pending());
    EXPECT_EQ(processados(), 1);
    EXPECT_EQ(postado(6500), (QList<qint64>{15000, 0}));
    EXPECT_EQ(postado(6501), (QList<qint64>{13000, 0}));
    EXPECT_TRUE(liquidado(6501));
    EXPECT_EQ(postado(6502), QList<qint64>{});
    EXPECT_EQ(postado(6503), QList<qint64>{});
    EXPECT_EQ(postado(6504), (QList<qint64>{15000, 0}));
    for (int t = 6500; t < 6506; ++t)
        EXPECT_LE(recebido(t), 15000) << t;
}

// The discount is taken only by a payment on a title without receipts: a
// receipt of no value removed (or posted) after the import changes the split
// of a payment below the open value without changing that value. The title
// of 150,00 with 5 % up to a later date, paid 100,00: with a receipt, the
// payment settles the title with the rest as a discount (gross 150,00,
// discount 50,00); without one, it takes the title's 7,50 (gross 107,50),
// leaving 42,50 open. Either change stops the run, naming the title (its
// open value the same), and the next run posts the split of the title as it
// stands. A change of the title's discount stops it the same way.
TEST_F(TituloMudado, AChangeOfTheDiscountsConditionStopsTheRunThoughTheOpenValueStays)
{
    const QString limite = QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET DESCONTO = 5, DATA_DESCONTO = SYSDATE + 5 "
                                          "WHERE SEQUENCIAL_TITULO_RECEBER = :1");
    const struct Caso {
        const char* nome;
        bool recebimentoAntes;   // a receipt of 0,00 before the import
        QString doOutro;         // what the other user changes after the import
        QList<qint64> antes, depois;   // the line's split at the import and after the stop
    } casos[] = {
        {"the receipt of no value removed", true, QStringLiteral("DELETE FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE ID_RECEBIMENTO_TITULO = :1"),
         {15000, 15000, 0, 5000}, {15000, 10750, 0, 750}},
        {"a receipt of no value posted", false,
         QStringLiteral("INSERT INTO TORVA_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, DATA, "
                        "VALOR_BRUTO, VALOR_LIQUIDO) VALUES (:1, :1 - 70000, SYSDATE, 0, 0)"),
         {15000, 10750, 0, 750}, {15000, 15000, 0, 5000}},
        {"the title's discount removed", false,
         QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET DESCONTO = 0 WHERE SEQUENCIAL_TITULO_RECEBER = :1 - 70000"),
         {15000, 10750, 0, 750}, {15000, 15000, 0, 5000}},
    };
    // The company takes the discounts the bank grants.
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.PARAMETROS SET TIPO_DESCONTO_COBRANCA = 'S'"));
    int t = 6600;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        copiasDoTitulo1000(t, 1);
        db().ExecSQL(limite, {t});
        if (k.recebimentoAntes)
            recebe(db(), t, 70000 + t, 0);
        const QString arquivo = arquivoRetorno({paga(t, 10000, 2)}, QStringLiteral("CB%1.RET").arg(t));
        listaRetorno([&](TF_ArquivoRetorno& lista) {
            novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
                importa(d, arquivo);
                ASSERT_EQ(divisao(t), k.antes);
                doOutro().ExecSQL(k.doOutro, {70000 + t});
                dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar"));
                dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Título NF%1 (Chave Tít %1, linha 2 do retorno): valor em aberto "
                                                                     "de R$ 150,00 na linha, R$ 150,00 agora, com o desconto mudado\r")
                                                              .arg(t)
                                                          + kParou);
                EXPECT_FALSE(kel::ui::guarded([&] { d.B_ProcessarRetornoClick(); }));
                EXPECT_FALSE(dialogs->pending());
                dialogs->discardPending();
                EXPECT_EQ(postado(t), QList<qint64>{});
                EXPECT_EQ(divisao(t), k.depois);
                processa(d, QStringLiteral("Processamento concluído!\rForam processadas 1 linhas."));
                EXPECT_FALSE(dialogs->pending());
            });
        });
        EXPECT_EQ(postado(t), (QList<qint64>{k.depois[1], 0}));
        EXPECT_EQ(aberto(t), 15000 - k.depois[1]);
        EXPECT_LE(recebido(t), 15000);
        t += 10;
    }
}

// --- A second connection at random moments ------------------------------------------------

// Rounds of a return of three titles, each paid in full by the file, while a
// second connection posts, changes or deletes a receipt of one of them at a
// moment drawn at random: after the import's commit, at the phase that
// checks the titles, at the settled-titles question, while the processing
// waits for the lock, or while it holds it (the other then cannot write and
// tries again once the run ended). Whatever the moment, no title ever holds
// receipts above its value; a change that landed between the import and the
// lock stops the run naming its title, and the next processing settles
// every title the file paid; a change that could not land lets the first
// run settle them all.
TEST_F(TituloMudado, ASecondConnectionChangingReceiptsAtRandomMomentsNeverMakesTheRoadBookTheWrongMoney)
{
    std::mt19937 sorteio(53);
    constexpr int kRodadas = 30;
    int paradas = 0, seguidas = 0;
    int base = 7000;
    for (int rodada = 0; rodada < kRodadas; ++rodada) {
        const int t0 = base;
        base += 10;
        copiasDoTitulo1000(t0, 3);
        liquidadoAntes(t0 + 3);
        // Some titles paid in part before the import.
        for (int k = 0; k < 3; ++k)
            if (sorteio() % 2)
                recebe(db(), t0 + k, 73000 + 10 * rodada + k, 1000 * int(1 + sorteio() % 5));
        const int alvo = t0 + int(sorteio() % 3);
        const int momento = int(sorteio() % 5);   // 0 after the import .. 4 under the lock
        const int operacao = int(sorteio() % 3);  // post, change, delete
        const int centavos = 500 * int(1 + sorteio() % 9);
        SCOPED_TRACE(testing::Message() << "round " << rodada << ", title " << alvo << ", moment " << momento << ", operation "
                                        << operacao << ", " << centavos);
        const QString arquivo = arquivoRetorno({paga(t0, 15000, 2), paga(t0 + 1, 15000, 3), paga(t0 + 2, 15000, 4), paga(t0 + 3, 15000, 5)},
                                               QStringLiteral("CB%1.RET").arg(t0));
        bool mudou = false, tentou = false;
        // The other's change; false when it could not write (the run holds the lock).
        const auto muda = [&]() -> bool {
            tentou = true;
            kel::db::Connection& c = doOutro();
            c.setBusyTimeout(0);
            const QVariant recebimento = c.ExecSQLScalar(
                QStringLiteral("SELECT MAX(ID_RECEBIMENTO_TITULO) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = :1"),
                {alvo});
            try {
                if (operacao == 0 || recebimento.isNull())
                    recebe(c, alvo, 74000 + rodada, centavos);
                else if (operacao == 1)
                    c.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.RECEBIMENTO_TITULO SET VALOR_BRUTO = VALOR_BRUTO + :1, "
                                             "VALOR_LIQUIDO = VALOR_LIQUIDO + :1 WHERE ID_RECEBIMENTO_TITULO = :2"),
                              {centavos / 100.0, recebimento});
                else
                    c.ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE ID_RECEBIMENTO_TITULO = :1"), {recebimento});
            } catch (const kel::db::LockError&) {
                return false;
            }
            mudou = true;
            return true;
        };
        QString caixa;
        listaRetorno([&](TF_ArquivoRetorno& lista) {
            novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
                importa(d, arquivo);
                ASSERT_EQ(d.cdsRetorno.RecordCount(), 4);
                semPendencias(lista);
                NaTrava naTrava{[&] {
                    muda();
                    outro.Commit();
                }};
                AntesDaCaixa naPergunta(*dialogs, kPergunta, [&] { muda(); });
                bool sobATrava = false;
                if (momento == 0)
                    muda();
                else if (momento == 1)
                    d.AoMudarFase = [&](const QString& fase) {
                        if (fase == QStringLiteral("Conferindo os títulos do retorno...") && !tentou)
                            muda();
                    };
                else if (momento == 2)
                    kel::ui::setDialogService(semDono(naPergunta));
                else if (momento == 3)
                    antesDaTrava(naTrava);
                else
                    d.AoProcessarLinha = [&](int, int feitas) {
                        if (feitas == 2 && !tentou)
                            sobATrava = !muda();
                    };
                dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar"));
                dialogs->answerMessage(kel::ui::mrYes, kPergunta);
                dialogs->answerMessage(kel::ui::mrOK);
                kel::ui::guarded([&] { d.B_ProcessarRetornoClick(); });
                kel::ui::setDialogService(semDono(*dialogs));
                d.AoMudarFase = nullptr;
                d.AoProcessarLinha = nullptr;
                semTrava();
                dialogs->discardPending();
                caixa = dialogs->shown.last().text;
                if (momento == 4) {
                    EXPECT_TRUE(sobATrava) << "the other wrote under the run's lock";
                    EXPECT_FALSE(mudou);
                }
                if (processados() == rodada + 1) {
                    ++seguidas;
                    EXPECT_FALSE(mudou) << caixa.toStdString();
                    EXPECT_TRUE(caixa.contains(QStringLiteral("Processamento concluído!"))) << caixa.toStdString();
                } else {
                    ++paradas;
                    EXPECT_TRUE(mudou);
                    EXPECT_TRUE(caixa.contains(QStringLiteral("Título NF%1 (Chave Tít %1,").arg(alvo))) << caixa.toStdString();
                    EXPECT_TRUE(caixa.contains(kParou)) << caixa.toStdString();
                    for (int k = 0; k < 4; ++k)
                        EXPECT_EQ(postado(t0 + k), QList<qint64>{}) << t0 + k;
                    processa(d, QStringLiteral("Processamento concluído!\rForam processadas 4 linhas."), true);
                    EXPECT_FALSE(dialogs->pending());
                    dialogs->discardPending();
                }
            });
        });
        EXPECT_EQ(processados(), rodada + 1);
        for (int k = 0; k < 4; ++k) {
            EXPECT_LE(recebido(t0 + k), 15000) << "receipts above the value of title " << t0 + k;
            EXPECT_TRUE(liquidado(t0 + k)) << "title " << t0 + k << " paid in full left open";
            EXPECT_EQ(aberto(t0 + k), 0) << t0 + k;
        }
        // A change that could not land under the lock is made now: it
        // changes nothing of what the run did.
        if (momento == 4 && !mudou) {
            tentou = false;
            try {
                muda();
            } catch (...) {
                // (a receipt on a settled title is refused)
            }
        }
    }
    // The draw reached both outcomes.
    EXPECT_GT(paradas, 0);
    EXPECT_GT(seguidas, 0);
    std::printf("%d runs stopped for a title that changed, %d went through\n", paradas, seguidas);
}

// --- The log of a title the run itself settled ---------------------------------------------

// A title twice in one file: its first line settles it, the second posts
// nothing and is logged as a line of a title settled before the run is (its
// payment against nothing open: surcharge, held back where the company
// refuses surcharges), under each surcharge rule.
TEST_F(TituloMudado, ASecondLineOfATitleTheRunSettledIsLoggedAsALineOfASettledTitle)
{
    const auto item = [&](int titulo, double log) {
        QStringList r;
        for (const QVariant& v : db().ExecSQLFirstRow(
                 QStringLiteral("SELECT CODIGO_OCORRENCIA, DESCRICAO_OCORRENCIA, ACRESCIMO, DESCONTO, VALOR_TITULO, VALOR_PAGO, "
                                "MOTIVO, LIQUIDADO FROM TORVA_FIN.LOG_RETORNO_ITEM WHERE SEQUENCIAL_TITULO_RECEBER = :1 "
                                "AND ID_LOG_RETORNO = :2 ORDER BY ID_LOG_RETORNO_ITEM DESC"),
                 {titulo, log}))
            r << v.toString();
        return r.join(QLatin1Char('|'));
    };
    int t = 6700;
    for (const char* regra : {"S", "T"}) {
        SCOPED_TRACE(regra);
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.PARAMETROS SET TIPO_ACRESCIMO_COBRANCA = :1"), {QString::fromLatin1(regra)});
        copiasDoTitulo1000(t, 2);
        const QString duas = arquivoRetorno({paga(t, 15000, 2), paga(t, 15000, 3)}, QStringLiteral("CB%1A.RET").arg(t));
        // Title t + 1 settled by an earlier return, then paid again by a later one.
        const QString primeira = arquivoRetorno({paga(t + 1, 15000, 2)}, QStringLiteral("CB%1B.RET").arg(t));
        const QString denovo = arquivoRetorno({paga(t + 1, 15000, 4)}, QStringLiteral("CB%1C.RET").arg(t));
        QVariant logDuas, logDenovo;
        listaRetorno([&](TF_ArquivoRetorno& lista) {
            novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
                importa(d, duas);
                processa(d, QStringLiteral("Processamento concluído!\rForam processadas 2 linhas."));
                logDuas = valor("SELECT ID_LOG_RETORNO FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = :1", {d.SequencialRetorno()});
            });
            novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
                importa(d, primeira);
                processa(d, QStringLiteral("Processamento concluído!\rForam processadas 1 linhas."));
            });
            novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
                importa(d, denovo);
                processa(d, QStringLiteral("Processamento concluído!\rForam processadas 1 linhas."), true);
                logDenovo = valor("SELECT ID_LOG_RETORNO FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = :1", {d.SequencialRetorno()});
            });
        });
        EXPECT_FALSE(dialogs->pending());
        EXPECT_EQ(postado(t), (QList<qint64>{15000, 0}));
        EXPECT_EQ(postado(t + 1), (QList<qint64>{15000, 0}));
        const QString settled = item(t + 1, logDenovo.toDouble());
        ASSERT_FALSE(settled.isEmpty());
        EXPECT_EQ(item(t, logDuas.toDouble()), settled);
        EXPECT_EQ(settled.section(QLatin1Char('|'), 7), QString::fromLatin1(regra) == QStringLiteral("S") ? QStringLiteral("1")
                                                                                                          : QStringLiteral("0"));
        t += 10;
    }
}

} // namespace
