// A seeded share of the readers' fuzzing on every build: every reader of the
// export table is fed mutated and random files; none fails, none loses a
// detail record without an error row, the counts agree with the stored lines.
#include "fuzz/FuzzLeitores.h"
#include "host/LayoutExports.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

TEST(FuzzLeitores, ASeededShareOfEveryReader)
{
    testsupport::ScriptedDialogsGuard guarda;
    kel::fuzz::Opcoes o;
    o.semente = 20261217;
    o.entradas = 60;
    o.grandes = false;
    o.limiteSegundos = 0;
    const kel::fuzz::Resultado r = kel::fuzz::executa(o);
    const QStringList exportacoes = kel::host::exportsRetorno();
    EXPECT_EQ(kel::fuzz::leitoresRegistrados(), exportacoes);
    ASSERT_EQ(r.leitores.size(), exportacoes.size());
    for (const kel::fuzz::Achado& a : r.achados)
        ADD_FAILURE() << a.leitor.toStdString() << " #" << a.entrada << ": " << a.detalhe.toStdString();
    for (const kel::fuzz::Contagem& c : r.leitores) {
        SCOPED_TRACE(c.exportacao.toStdString());
        EXPECT_EQ(c.entradas, o.entradas);
        EXPECT_EQ(c.perdidas, 0);
        EXPECT_EQ(c.falhas, 0);
        EXPECT_GT(c.gravadas, 0);   // the inputs reach the reader's records
        // Every detail record stored or told (the told ones may include records
        // that complete another one, such as a segment U without its T).
        EXPECT_LE(c.gravadas, c.registros);
        EXPECT_GE(c.gravadas + c.ignoradas, c.registros);
    }
}

TEST(FuzzLeitores, AnInputIsTheSameForTheSameSeed)
{
    for (const QString& l : kel::fuzz::leitoresRegistrados().mid(0, 5)) {
        int item1 = -1, item2 = -1;
        for (qint64 n : {0, 7, 123456}) {
            EXPECT_EQ(kel::fuzz::geraEntrada(l, 5, n, true, item1), kel::fuzz::geraEntrada(l, 5, n, true, item2));
            EXPECT_EQ(item1, item2);
        }
        EXPECT_NE(kel::fuzz::geraEntrada(l, 5, 1, false, item1), kel::fuzz::geraEntrada(l, 6, 1, false, item2));
    }
}

// How the tool tells a worker's end. The sanitizers end a process with status
// 1, as a worker with findings once did: a report is a finding, with the
// input the worker named before it ended.
TEST(FuzzLeitores, AWorkersEndIsToldByItsStatusAndItsReport)
{
    const QString asan = QStringLiteral(
        "=================================================================\n"
        "==4242==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x602000000011\n"
        "READ of size 1 at 0x602000000011 thread T0\n"
        "SUMMARY: AddressSanitizer: heap-buffer-overflow LeitorRetorno.cpp:120 in Linha::data\n"
        "SANITIZADOR ex_importa_retorno_cobranca_bradesco 57 /tmp/f-1/CB0101A.RET\n"
        "==4242==ABORTING\n");
    const QString ubsan = QStringLiteral(
        "LeitorRetorno.cpp:120:20: runtime error: null pointer passed as argument 2, which is declared to never be null\n"
        "SUMMARY: UndefinedBehaviorSanitizer: undefined-behavior LeitorRetorno.cpp:120:20\n"
        "SANITIZADOR ex_importa_retorno_cobranca_itau 3 /tmp/f-2/CB0101A.RET\n");
    const struct {
        const char* name;
        bool semSinal;
        int codigo;
        QString erro;
        const char* tipo;
        qint64 entrada;
        const char* arquivo;
        const char* detalhe;   // a part of it
    } casos[] = {
        {"ran its inputs", true, 0, QString(), "", -1, "", ""},
        {"address sanitizer", true, 1, asan, "sanitizador", 57, "/tmp/f-1/CB0101A.RET", "heap-buffer-overflow"},
        {"undefined behaviour", true, 1, ubsan, "sanitizador", 3, "/tmp/f-2/CB0101A.RET", "undefined-behavior"},
        {"a report that let the worker go on", true, 0,
         QStringLiteral("x.cpp:9:3: runtime error: signed integer overflow\n"), "sanitizador", -1, "", "signed integer overflow"},
        {"a crash", false, 11, QStringLiteral("QUEDA ex_importa_retorno_cobranca_safra 8 /tmp/f-3/CB0101A.RET sinal 11\n"),
         "queda", 8, "/tmp/f-3/CB0101A.RET", "sinal 11"},
        {"a hang", true, 3, QStringLiteral("TRAVAMENTO ex_importa_retorno_cobranca_safra 9 /tmp/f-4/CB0101A.RET\n"),
         "travamento", 9, "/tmp/f-4/CB0101A.RET", "TRAVAMENTO"},
        {"status 1 without a word", true, 1, QString(), "saida", -1, "", "código de saída 1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.name);
        const kel::fuzz::FimDeTrabalhador f = kel::fuzz::fimDeTrabalhador(c.semSinal, c.codigo, c.erro);
        EXPECT_EQ(f.tipo.toStdString(), c.tipo);
        EXPECT_EQ(f.entrada, c.entrada);
        EXPECT_EQ(f.arquivo.toStdString(), c.arquivo);
        EXPECT_TRUE(f.detalhe.contains(QString::fromUtf8(c.detalhe))) << f.detalhe.toStdString();
    }
}
