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
// The role the library enables after connecting.
inline const char* const kRoleName = "TORVA_USER";

// Session values the host packages keep (Connection::sessionValue).
inline const char* const kSessionCompany = "TORVA.PKG_TORVA.EMPRESA";             // SET_EMPRESA
inline const char* const kSessionNls = "TORVA.NLS_PARAMETERS";                    // true once SET_NLS_PARAMETERS ran
inline const char* const kSessionReplication = "TORVA.PKG_RPL.REPLICATION_MODE";  // PKG_RPL's flag

// Makes every connection that opens register the host packages and check its
// login (the "server" side). Idempotent.
void installServer();

// The database's users and roles: each kept as a salted SHA-256 hash of its
// password. Names fold to upper case, as Oracle folds unquoted names.
void setUserPassword(kel::db::Connection& c, const QString& user, const QString& password);
void setRolePassword(kel::db::Connection& c, const QString& role, const QString& password);
// Whether SET ROLE enabled the role on this session.
bool roleEnabled(const kel::db::Connection& c, const QString& role);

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
