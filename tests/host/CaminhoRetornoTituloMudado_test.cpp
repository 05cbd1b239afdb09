// The headless return road while a second connection changes a receipt of
// one of the return's titles: at the statement the road's processing begins
// with (between the import's commit and the processing's lock), and at every
// few statements of the whole road in turn. A change that lands before the
// lock stops the road with exit 1 and the operator's message, nothing
// posted; the road run again on the same file posts the new split. Whatever
// the moment, no title ever holds receipts above its value, and a road that
// ends with exit 0 leaves every title the file paid settled.
#include "SaidaDoCaminho.h"
#include "VidaPropria.h"
#include "core/GlobalLibrary.h"
#include "host/Exports.h"
#include "HostRun.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "support/TestSupport.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using hosttest::Execucao;

// Runs `passo` at the start of the `vez`-th statement the road's connection
// runs (or of the first whose text holds `texto`, when given).
struct NoComando {
    int vez = 0;
    const char* texto = nullptr;
    std::function<void()> passo;
    int comandos = 0;
    bool rodou = false;
};

int aoComecar(unsigned, void* p, void*, void* x)
{
    auto* n = static_cast<NoComando*>(p);
    ++n->comandos;
    if (n->rodou || !n->passo)
        return 0;
    const bool chegou = n->texto ? std::strstr(static_cast<const char*>(x), n->texto) != nullptr : n->comandos == n->vez;
    if (chegou) {
        n->rodou = true;
        n->passo();
    }
    return 0;
}

TEST(CaminhoRetornoTituloMudado, AReceiptChangedBeforeTheLockStopsTheRoadAndAtNoMomentIsMoneyBookedWrong)
{
    if (hosttest::rodouEmProcessoProprio())
        return;
    QTemporaryDir dir;
    const QString banco = hosttest::criaBancoDemo(dir.path());
    kel::db::Connection& db = hosttest::conectaAoBanco(banco);
    KelmoranDemoRoadRemessa(dir.filePath(QStringLiteral("remessas")).toUtf8().constData(), nullptr);
    // The titles the sample pays (those of its lines once imported), and
    // the one the other user changes.
    QString titulos;
    qint64 alvo = 0;
    sqlite3* inicio = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &inicio), SQLITE_OK);
    ASSERT_TRUE(testsupport::copyDatabase(inicio, db.handle()));

    kel::db::Connection outro;
    outro.Database = banco;
    outro.UserName = QStringLiteral("KELMORAN");
    outro.Password = QStringLiteral("demo");
    outro.Open();
    outro.setBusyTimeout(0);

    const QString retornos = dir.filePath(QStringLiteral("retornos"));
    const QString copia = QDir(retornos).filePath(QStringLiteral("CB1612001.RET"));
    const auto prepara = [&] {
        EXPECT_TRUE(testsupport::copyDatabase(db.handle(), inicio));
        QDir(retornos).removeRecursively();
        QDir().mkpath(retornos);
        EXPECT_TRUE(QFile::copy(hosttest::amostraRetorno(), copia));
    };
    const auto corre = [&](NoComando* no) {
        if (no)
            sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, aoComecar, no);
        const hosttest::Execucao e = hosttest::correCaminho(KelmoranDemoRoadRetorno, copia);
        sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
        return e;
    };
    // The other user's receipt of 10,00 on the title; false when it could
    // not write (the road holds the lock) or the title refused it (settled).
    const auto recebe = [&]() -> bool {
        try {
            outro.ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, "
                                         "DATA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (99001, :1, SYSDATE, 10, 10)"),
                          {alvo});
            return true;
        } catch (...) {
            return false;
        }
    };
    // No title of the file holds receipts above its value.
    const auto acimaDoValor = [&] {
        return db.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER IN (")
                                + titulos
                                + QStringLiteral(") AND NVL((SELECT SUM(R.VALOR_BRUTO) FROM TORVA_FIN.RECEBIMENTO_TITULO R "
                                                 "WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER), 0) > T.VALOR + 0.001"))
            .toInt();
    };
    const auto abertos = [&] {
        return db.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER IN (")
                                + titulos + QStringLiteral(") AND T.DATA_BAIXA IS NULL"))
            .toInt();
    };
    const auto postados = [&] {
        return db.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'R'")).toInt();
    };

    // A clean road: every title settled, and the statements it runs.
    prepara();
    NoComando contagem;
    const Execucao limpa = corre(&contagem);
    ASSERT_EQ(limpa.saida, 0) << limpa.texto.toStdString();
    {
        kel::db::Query q(&db);
        q.setSQL(QStringLiteral("SELECT DISTINCT SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.ARQUIVO_RETORNO "
                                "WHERE SEQUENCIAL_TITULO_RECEBER > 0 ORDER BY 1"));
        q.Open();
        QStringList chaves;
        for (q.First(); !q.Eof(); q.Next())
            chaves << q.Fields(0).AsString();
        ASSERT_EQ(chaves.size(), 15);
        titulos = chaves.join(u',');
        alvo = chaves.first().toLongLong();
    }
    ASSERT_EQ(abertos(), 0);
    const int comandos = contagem.comandos;
    ASSERT_GT(comandos, 100);

    // The receipt posted as the processing begins: the road stops, tells it,
    // posts nothing; run again, it posts the new split.
    {
        prepara();
        NoComando naPergunta{0, "COUNT(T.DATA_BAIXA)", [&] { EXPECT_TRUE(recebe()); }};
        const Execucao e = corre(&naPergunta);
        EXPECT_TRUE(naPergunta.rodou);
        EXPECT_EQ(e.saida, 1) << e.texto.toStdString();
        EXPECT_TRUE(e.texto.contains(QStringLiteral("Mensagem: Os títulos abaixo mudaram"))) << e.texto.toStdString();
        EXPECT_TRUE(e.texto.contains(QStringLiteral("(Chave Tít %1,").arg(alvo))) << e.texto.toStdString();
        EXPECT_TRUE(e.texto.contains(QStringLiteral("o retorno não foi processado"))) << e.texto.toStdString();
        EXPECT_FALSE(e.texto.contains(QStringLiteral("Processamento concluído"))) << e.texto.toStdString();
        EXPECT_EQ(postados(), 0);
        EXPECT_TRUE(QFileInfo::exists(copia)) << "the copy of a return kept";
        const Execucao denovo = corre(nullptr);
        EXPECT_EQ(denovo.saida, 0) << denovo.texto.toStdString();
        EXPECT_TRUE(denovo.texto.contains(QStringLiteral("Processado: sim"))) << denovo.texto.toStdString();
        EXPECT_EQ(abertos(), 0);
        EXPECT_EQ(acimaDoValor(), 0);
        EXPECT_EQ(db.ExecSQLScalar(QStringLiteral("SELECT ROUND(SUM(VALOR_BRUTO) * 100) - ROUND(MAX(T.VALOR) * 100) "
                                                  "FROM TORVA_FIN.RECEBIMENTO_TITULO R JOIN TORVA_FIN.TITULO_RECEBER T "
                                                  "ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER "
                                                  "WHERE R.SEQUENCIAL_TITULO_RECEBER = :1"),
                                   {alvo})
                      .toLongLong(),
                  0);
    }

    // At every few statements of the road in turn.
    int paradas = 0, seguidas = 0, depois = 0;
    const int passo = std::max(1, comandos / 60);
    for (int vez = 1; vez <= comandos; vez += passo) {
        SCOPED_TRACE("statement " + std::to_string(vez) + " of " + std::to_string(comandos));
        prepara();
        bool entrou = false;
        NoComando no{vez, nullptr, [&] { entrou = recebe(); }};
        const Execucao e = corre(&no);
        const std::string saida = e.texto.toStdString();
        EXPECT_EQ(acimaDoValor(), 0) << saida;
        if (e.saida == 1) {
            // Stopped for the title, nothing posted; once more, it all goes through.
            ++paradas;
            EXPECT_TRUE(entrou) << saida;
            EXPECT_TRUE(e.texto.contains(QStringLiteral("(Chave Tít %1,").arg(alvo))) << saida;
            EXPECT_EQ(postados(), 0) << saida;
            const Execucao denovo = corre(nullptr);
            EXPECT_EQ(denovo.saida, 0) << denovo.texto.toStdString();
            EXPECT_EQ(abertos(), 0) << denovo.texto.toStdString();
            EXPECT_EQ(acimaDoValor(), 0);
            continue;
        }
        EXPECT_EQ(e.saida, 0) << saida;
        EXPECT_TRUE(e.texto.contains(QStringLiteral("Processado: sim"))) << saida;
        // Every title the file paid is settled; a receipt that landed did so
        // before the import (and the split met it) or after the commit.
        EXPECT_EQ(abertos(), 0) << saida;
        (entrou ? depois : seguidas)++;
    }
    std::printf("%d roads stopped for the title, %d went through untouched, %d met the receipt outside the window\n", paradas, seguidas,
                depois);
    EXPECT_GT(paradas, 0);
    EXPECT_GT(seguidas + depois, 0);
    outro.Close();
    sqlite3_close(inicio);
    LibExit();
}

} // namespace
