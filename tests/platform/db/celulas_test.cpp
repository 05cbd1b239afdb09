#include "DbFixture.h"

using namespace kel::db;

// Every text comes back as the text stored, of the text type, whatever its
// length and wherever a character beyond ASCII lies in it, also where a row
// repeats the previous row's text of the same column (which the fetch
// shares); an empty text reads as null.
TEST_F(DbFixture, FetchedTextsAreTheTextsStored)
{
    c.ExecSQL(QStringLiteral("CREATE TABLE TORVA.TEXTOS (ID NUMBER(6), T VARCHAR2(40), U VARCHAR2(40))"));
    QStringList textos;
    for (int n = 0; n <= 19; ++n) {
        const QString ascii = QStringLiteral("abcdefghijklmnopqrstuvwxyz").left(n);
        textos << ascii;
        for (int p = 0; p < n; ++p) {
            QString t = ascii;
            t[p] = QChar(p % 2 ? u'ç' : u'Ã');
            textos << t;
        }
    }
    textos << QString::fromUtf8("\xF0\x9F\x98\x80 emoji") << QStringLiteral("\x7f\x01 controle");
    int id = 0;
    for (const QString& t : textos)
        for (int vez = 0; vez < 2; ++vez)   // each twice in a row
            c.ExecSQL(QStringLiteral("INSERT INTO TORVA.TEXTOS (ID, T, U) VALUES (:1, :2, :3)"),
                      {++id, t, vez ? t : QStringLiteral("fixo")});
    Query q(&c);
    q.setSQL(QStringLiteral("SELECT T, U FROM TORVA.TEXTOS ORDER BY ID"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2 * textos.size());
    for (int i = 0; i < q.RecordCount(); ++i, q.Next()) {
        const QString& esperado = textos[i / 2];
        const QVariant v = q.Fields(0).Value();
        if (esperado.isEmpty()) {
            EXPECT_TRUE(v.isNull()) << i;
            EXPECT_FALSE(v.isValid()) << i;
        } else {
            EXPECT_EQ(v.typeId(), QMetaType::QString) << i;
            EXPECT_EQ(v.toString(), esperado) << i;
        }
        const QString u = i % 2 ? esperado : QStringLiteral("fixo");
        EXPECT_EQ(q.Fields(1).AsString(), u) << i;
        EXPECT_EQ(q.Fields(1).IsNull(), u.isEmpty()) << i;
    }
}
