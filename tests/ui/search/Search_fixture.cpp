#include "SearchFixture.h"
#include "platform/db/Query.h"

namespace searchtest {

void addClients(kel::db::Connection& c)
{
    const QString sql = QStringLiteral("INSERT INTO TORVA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, TIPO_PESSOA, UF) "
                                       "VALUES (:1, :2, 'J', :3)");
    c.ExecSQL(sql, {200, QStringLiteral("O'Brien Tecidos Ltda"), QStringLiteral("RJ")});
    c.ExecSQL(sql, {201, QStringLiteral("Algodão 100% Puro"), QStringLiteral("SP")});
    c.ExecSQL(sql, {202, QStringLiteral("algodão 100 fios"), QStringLiteral("SP")});
}

QStringList values(kel::data::ClientDataSet& ds, const QString& field)
{
    QStringList out;
    if (!ds.Active())
        return out;
    const int f = ds.FieldByName(field).Index();
    for (int r = 0; r < ds.viewRowCount(); ++r)
        out << kel::db::variantAsString(ds.valueAt(r, f));
    return out;
}

void saveScreenshot(QWidget& w, const QString& name)
{
    EXPECT_FALSE(testsupport::saveScreenshot(w, name).isEmpty()) << name.toStdString();
}

} // namespace searchtest
