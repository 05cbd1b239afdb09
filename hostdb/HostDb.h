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
// The role the library enables after connecting.
inline const char* const kRoleName = "TORVA_USER";

// Session values the host packages keep (Connection::sessionValue).
inline const char* const kSessionCompany = "TORVA.PKG_TORVA.EMPRESA";             // SET_EMPRESA
inline const char* const kSessionNls = "TORVA.NLS_PARAMETERS";                    // true once SET_NLS_PARAMETERS ran
inline const char* const kSessionReplication = "TORVA.PKG_RPL.REPLICATION_MODE";  // PKG_RPL's flag

// Makes every connection that opens register the host packages and check its
// login (the "server" side). Idempotent.
void installServer();

// A fresh role password, drawn from the system's random source when a demo
// database is made (none is written into the code): 29 upper-case letters
// and digits, the first a letter.
QString newRolePassword();
// The role password of the demo databases this process builds (drawn on
// first use); the library reads its own copy from the installation settings.
QString demoRolePassword();

// The database's users and roles: each kept as a salted PBKDF2-HMAC-SHA256
// hash of its password. Names fold to upper case, as Oracle folds unquoted
// names.
void setUserPassword(kel::db::Connection& c, const QString& user, const QString& password);
void setRolePassword(kel::db::Connection& c, const QString& role, const QString& password);
// Whether SET ROLE enabled the role on this session.
bool roleEnabled(const kel::db::Connection& c, const QString& role);

// Creates the schemas' tables, sequences, users and role setting (with
// rolePassword) on an open, empty connection.
void createSchema(kel::db::Connection& c, const QString& rolePassword);
// Adds the demo data set (companies, banks, agencies, accounts, clients,
// titles with pending collection instructions, the configuration row). The
// accounts' and parameters' remittance and return directories are remessas
// and retornos; the first form gives both the system's temporary folder.
void loadDemoData(kel::db::Connection& c);
void loadDemoData(kel::db::Connection& c, const QString& remessas, const QString& retornos);
// Adds, over the demo data set, the rows that let every window be seen at
// work: a few dozen titles across the demo accounts, the remittances that
// registered some of them, and pending instructions of every kind
// (registrations with fines and discounts, abatements, due-date changes,
// write-offs), the web-service account's among them.
void loadDemoShowcase(kel::db::Connection& c, const QString& remessas);

// A fresh demo database file at path (an existing file is replaced) whose
// role takes rolePassword; the second form takes demoRolePassword().
void createDemoDatabase(const QString& path, const QString& rolePassword);
void createDemoDatabase(const QString& path);
// The host stand-in's demo database at path: the demo data set and its
// showcase, with the accounts' directories in the database's own folder
// ("remessas" and "retornos", both created). Built and renamed as above.
void createShowcaseDatabase(const QString& path, const QString& rolePassword);
// Same, in memory, opened as the demo user; session company 1. remessas is
// the remittance folder written into the rows.
std::unique_ptr<kel::db::Connection> openShowcaseInMemory(const QString& remessas, const QString& retornos);
// A fresh in-memory demo database, opened as the demo user; session company 1;
// its role takes demoRolePassword().
std::unique_ptr<kel::db::Connection> openDemoInMemory();
// Same, schema only (no demo rows).
std::unique_ptr<kel::db::Connection> openEmptyInMemory();

} // namespace hostdb
