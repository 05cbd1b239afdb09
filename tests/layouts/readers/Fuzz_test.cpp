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
