#pragma once
#include "hostdb/HostDb.h"
#include "platform/data/ClientDataSet.h"
#include "support/TestSupport.h"
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

class QTableView;
class QWidget;

// Readable texts in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace searchtest {

// Clients added to the demo's three (100 "Comércio de Tecidos São João Ltda",
// 101 "Maria da Conceição Araújo", 102 "João Brandão Assunção"): names with a
// quote, a percent sign and lower case.
//   200 "O'Brien Tecidos Ltda" (RJ), 201 "Algodão 100% Puro" (SP),
//   202 "algodão 100 fios" (SP)
void addClients(kel::db::Connection& c);

// The query most tests search: code and company name of every client.
inline const char* const kClientes = "SELECT CODIGO_CLIENTE, RAZAO_SOCIAL FROM TORVA_FIN.CLIENTE";

// The values of one field in the rows the dataset shows, as texts, in order.
QStringList values(kel::data::ClientDataSet& ds, const QString& field);

// Saves a picture of a window for a person to look at (no comparison):
// into $KELMORAN_SCREENSHOT_DIR, else "screenshots" beside the test program.
void saveScreenshot(QWidget& w, const QString& name);

// The grid of a search dialog as the operator reads it: every caption has
// the room it asks for (the sort marker's included, up to the widest a
// column opens), and the columns fill the grid's width.
void expectReadableColumns(QTableView& grid);

// The amounts of the titles, as the search dialogs list them.
inline const char* const kTitulos = "SELECT T.SEQUENCIAL_TITULO_RECEBER \"Chave\", T.NUMERO_TITULO \"Número Título\","
                                    " T.VALOR \"Valor\" FROM TORVA_FIN.TITULO_RECEBER T";
// Every amount shown with two decimals, as the dataset holds it; the key
// column as a plain number.
void expectAmountsWithTwoDecimals(QTableView& grid, kel::data::ClientDataSet& ds);

// A fresh demo database with the added clients and a scripted dialog service.
class SearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = hostdb::openDemoInMemory();
        addClients(*db);
    }
    std::unique_ptr<kel::db::Connection> db;
    testsupport::ScriptedDialogsGuard dialogs;
};

} // namespace searchtest
