/*
 * Supplies the shared steps of the search tests: it inserts extra clients, reads a dataset's
 * visible values as texts, saves window pictures and checks what a grid displays. The amount check
 * compares the grid's cells with texts taken by the value reader, row by row, so both must stand
 * in the same order. Failures are reported as gtest expectations.
 */
#include "SearchFixture.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include <QHeaderView>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>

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

void expectReadableColumns(QTableView& grid)
{
    QHeaderView* h = grid.horizontalHeader();
    int total = 0;
    for (int c = 0; c < h->count(); ++c) {
        const QString legenda = grid.model()->headerData(c, Qt::Horizontal).toString();
        // A column may be narrower than its hint only past 320: a hint of 90 asks for 90, a hint
        // of 400 for 320.
        EXPECT_GE(h->sectionSize(c), qMin(h->sectionSizeHint(c), 320)) << legenda.toStdString();
        total += h->sectionSize(c);
    }
    if (!grid.horizontalScrollBar()->isVisible())
        EXPECT_EQ(total, grid.viewport()->width());
}

void expectAmountsWithTwoDecimals(QTableView& grid, kel::data::ClientDataSet& ds)
{
    QAbstractItemModel* m = grid.model();
    int valor = -1, chave = -1;
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString legenda = m->headerData(c, Qt::Horizontal).toString();
        if (legenda == QStringLiteral("Valor"))
            valor = c;
        if (legenda == QStringLiteral("Chave"))
            chave = c;
    }
    // A missing caption or an empty grid stops here, since with no rows the loop below would pass
    // without checking anything.
    ASSERT_GE(valor, 0);
    ASSERT_GE(chave, 0);
    ASSERT_GT(m->rowCount(), 0);
    // Grid column numbers serve as field numbers, so the grid must show the fields in dataset
    // order.
    const QStringList valores = values(ds, ds.Fields(valor).FieldName());
    const QStringList chaves = values(ds, ds.Fields(chave).FieldName());
    // Accepts 1.234,50 and -7,00; rejects 1234,50 and 7,5.
    static const QRegularExpression duasCasas(QStringLiteral("^-?\\d{1,3}(\\.\\d{3})*,\\d\\d$"));
    for (int r = 0; r < m->rowCount(); ++r) {
        const QString texto = m->index(r, valor).data().toString();
        EXPECT_TRUE(duasCasas.match(texto).hasMatch()) << texto.toStdString();
        EXPECT_EQ(texto, kel::text::FormatFloat(QStringLiteral("###,###,##0.00"), kel::text::StrToFloat(valores.value(r))));
        EXPECT_EQ(m->index(r, chave).data().toString(), chaves.value(r));
    }
}

} // namespace searchtest
