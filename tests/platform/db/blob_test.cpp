// A stored file compared with a file on disk in pieces, as the engine reads
// the value: equal, a byte changed, longer, shorter, empty, null, no row.
#include "DbFixture.h"
#include "platform/db/BlobArmazenado.h"
#include "platform/db/Connection.h"
#include <QBuffer>

using kel::db::ComparacaoBlob;

namespace {

ComparacaoBlob compara(kel::db::Connection& c, double chave, QByteArray arquivo)
{
    QBuffer b(&arquivo);
    b.open(QIODevice::ReadOnly);
    return kel::db::comparaBlob(c, QStringLiteral("TORVA_FIN.ARQUIVO"), QStringLiteral("conteudo"), QStringLiteral("id"), chave, b);
}

} // namespace

TEST_F(DbFixture, AStoredFileIsComparedPieceByPiece)
{
    c.ExecSQL(QStringLiteral("CREATE TABLE TORVA_FIN.ARQUIVO (ID NUMBER(10) NOT NULL PRIMARY KEY, CONTEUDO BLOB)"));
    // Over three pieces of the comparison, with a difference in the last.
    QByteArray grande(2500000, 'x');
    for (int i = 0; i < grande.size(); i += 7)
        grande[i] = char('a' + i % 26);
    c.ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.ARQUIVO (ID, CONTEUDO) VALUES (:1, :2)"), {1, grande});
    c.ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.ARQUIVO (ID, CONTEUDO) VALUES (:1, :2)"), {2, QVariant()});
    QByteArray mudado = grande;
    mudado[grande.size() - 2] = '#';
    struct Caso {
        double chave;
        QByteArray arquivo;
        ComparacaoBlob esperado;
    };
    const QList<Caso> casos = {
        {1, grande, ComparacaoBlob::Igual},
        {1, mudado, ComparacaoBlob::Diferente},
        {1, grande + "\r\n", ComparacaoBlob::Diferente},
        {1, grande.left(grande.size() - 1), ComparacaoBlob::Diferente},
        {1, QByteArray(), ComparacaoBlob::Diferente},
        {2, grande, ComparacaoBlob::Ausente},
        {2, QByteArray(), ComparacaoBlob::Ausente},
        {4, grande, ComparacaoBlob::Ausente},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.chave << " " << caso.arquivo.size());
        EXPECT_EQ(compara(c, caso.chave, caso.arquivo), caso.esperado);
    }
}
