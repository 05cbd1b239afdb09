// A text computed in an INSERT or UPDATE is kept as its column keeps it:
// whole when it fits (plain or accented), null when empty, refused with the
// host's message when longer than the column's characters.
#include "DbFixture.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

TEST_F(DbFixture, AComputedTextIsStoredAsItsColumnKeepsIt)
{
    struct Caso {
        QString valor;
        bool aceito;
        QVariant guardado;
    };
    const QString vinte = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    const QString acentos = QStringLiteral("ÇÃOÉÍÓÚÂÊÔçãoéíóúâêô");   // 20 characters, 40 bytes
    const QList<Caso> casos = {
        {QStringLiteral("NF-1"), true, QStringLiteral("NF-1")},
        {vinte, true, vinte},
        {vinte + QStringLiteral("U"), false, {}},
        {acentos, true, acentos},
        {acentos + QStringLiteral("ç"), false, {}},
        {QStringLiteral(" "), true, QStringLiteral(" ")},
    };
    int id = 10;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.valor.toStdString());
        bool aceito = true;
        try {
            c.ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.TITULO (ID, NUMERO) VALUES (:1, SUBSTR(:2, 1, 100))"), {id, caso.valor});
        } catch (const kel::db::DbError& e) {
            aceito = false;
            EXPECT_TRUE(e.message().contains(QStringLiteral("ORA-12899"))) << e.message().toStdString();
        }
        EXPECT_EQ(aceito, caso.aceito);
        if (aceito)
            EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT NUMERO FROM TORVA_FIN.TITULO WHERE ID = :1"), {id}), caso.guardado);
        ++id;
    }
    // The empty text is null, in an UPDATE too.
    c.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO SET NUMERO = SUBSTR(:1, 1, 5) WHERE ID = 1"), {QStringLiteral("")});
    EXPECT_TRUE(c.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.TITULO WHERE ID = 1 AND NUMERO IS NULL")).toInt() == 1);
}
