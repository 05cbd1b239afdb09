// The texts told after a step's commit: the reason of each failure of the
// database without its advice for a step that kept nothing, and what the
// window does about it.
#include "platform/db/DbError.h"
#include "platform/ui/GravadoSemTela.h"
#include "core/Error.h"
#include <gtest/gtest.h>

namespace {

using namespace kel::db;
using kel::ui::motivoDaFalha;
using kel::ui::textoGravadoSemTela;

// The expected reasons below spell this path out instead of joining it in, so a change here has to
// be made in each of them too.
const QString kBanco = QStringLiteral("/dados/kelmoran.db");

// Runs every failure through motivoDaFalha and then through textoGravadoSemTela, so the bare
// reason and the full message built around it are checked against the same expected string.
TEST(GravadoSemTela, EachFailureOfTheDatabaseGivesItsReasonWithoutSayingNothingWasKept)
{
    // An exception_ptr lets errors of different classes share one table. The reasons end without a
    // period because they are placed inside a longer sentence. The last two rows show the tidying:
    // "Não foi possível gravar o log do retorno." loses its final period, and the \r in "Linha
    // 3\rcampo inválido" becomes a space.
    struct Caso {
        std::exception_ptr falha;
        QString motivo;
    } casos[] = {
        {std::make_exception_ptr(LockError()), QStringLiteral("outro usuário está trabalhando com os mesmos dados neste momento")},
        {std::make_exception_ptr(DiskFullError(kBanco)), QStringLiteral("o disco do banco de dados /dados/kelmoran.db está cheio")},
        {std::make_exception_ptr(DamagedDatabaseError(kBanco)),
         QStringLiteral("o arquivo do banco de dados /dados/kelmoran.db está danificado")},
        {std::make_exception_ptr(ReadOnlyDatabaseError(kBanco)),
         QStringLiteral("o banco de dados /dados/kelmoran.db não pode ser gravado: o arquivo (ou a sua pasta) é somente leitura "
                        "para este usuário")},
        {std::make_exception_ptr(DiskIoError(kBanco)),
         QStringLiteral("houve um erro de leitura ou gravação no disco do banco de dados /dados/kelmoran.db")},
        {std::make_exception_ptr(CannotOpenDatabaseError(kBanco)),
         QStringLiteral("o banco de dados /dados/kelmoran.db (ou o arquivo auxiliar que ele cria na mesma pasta) não pôde ser aberto")},
        {std::make_exception_ptr(OutOfMemoryError(kBanco)), QStringLiteral("faltou memória ao trabalhar com o banco de dados /dados/kelmoran.db")},
        // Any other failure is told as it stands, on one line.
        {std::make_exception_ptr(kel::core::Error(QStringLiteral("Não foi possível gravar o log do retorno."))),
         QStringLiteral("Não foi possível gravar o log do retorno")},
        {std::make_exception_ptr(kel::core::Error(QStringLiteral("Linha 3\rcampo inválido"))), QStringLiteral("Linha 3 campo inválido")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.motivo.toStdString());
        EXPECT_EQ(motivoDaFalha(c.falha), c.motivo);
        const QString texto = textoGravadoSemTela(QStringLiteral("A importação foi gravada"), c.falha);
        // The period after the reason comes from the message, which is why a reason that kept its
        // own would give two. Lines are parted by \r, not \n.
        EXPECT_EQ(texto, QStringLiteral("A importação foi gravada, mas a tela não pôde ser atualizada depois: ") + c.motivo
                             + QStringLiteral(".\rO que foi gravado está no banco de dados: não o faça de novo.\r"
                                              "A janela mostra agora o que o banco de dados guarda."));
        // Never that nothing was kept, never to do it again.
        for (const char* palavra : {"nada foi gravado", "novamente", "tente"})
            EXPECT_FALSE(texto.contains(QString::fromUtf8(palavra), Qt::CaseInsensitive)) << palavra;
        // With true as the third argument the ending changes: the window is said to be closed and
        // to be opened again, where the call above says that it now shows what the database holds.
        EXPECT_TRUE(textoGravadoSemTela(QStringLiteral("X"), c.falha, true)
                        .endsWith(QStringLiteral("A janela foi fechada; abra-a de novo para ver o que o banco de dados guarda.")));
    }
}

} // namespace
