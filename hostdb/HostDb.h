#pragma once
#include "platform/db/Connection.h"
#include <QString>
#include <memory>

// The host's database, as the demo and the tests need it: the TORVA* schemas'
// tables with Oracle column types, their sequences, the host packages (as
// functions registered on the connection), the database users and a demo data set.
namespace hostdb {

// Demo logins.
inline const char* const kDemoUser = "KELMORAN";
inline const char* const kDemoPassword = "demo";
// The role password the demo database is created with; the library reads its
// own copy from the installation settings.
inline const char* const kDemoRolePassword = "K3LM0R4NR0L3D3M0PASSW0RD2026X";

// Makes every connection that opens register the host packages and check its
// login (the "server" side). Idempotent.
void installServer();

// Creates the schemas' tables, sequences, users and role setting on an open,
// empty connection.
void createSchema(kel::db::Connection& c);
// Adds the demo data set (companies, banks, agencies, accounts, clients,
// titles with pending collection instructions, the configuration row).
void loadDemoData(kel::db::Connection& c);

// A fresh demo database file at path (an existing file is replaced).
void createDemoDatabase(const QString& path);
// A fresh in-memory demo database, opened as the demo user; session company 1.
std::unique_ptr<kel::db::Connection> openDemoInMemory();
// Same, schema only (no demo rows).
std::unique_ptr<kel::db::Connection> openEmptyInMemory();

} // namespace hostdb
