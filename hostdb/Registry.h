#pragma once
#include "platform/db/Connection.h"
#include <QString>
#include <QVariant>
#include <functional>

// The host database's objects are spread over one file per package or schema
// part. Each file registers itself here at load time, so adding a package or a
// table group never needs an edit of a central list.
namespace hostdb {

using ServerPart = std::function<void(kel::db::Connection&)>;

// Host packages and functions: every registered part runs on each connection
// as it opens (before the login is checked), in the order of their keys.
struct PackageRegistration {
    PackageRegistration(const char* name, ServerPart install);
};

// Tables, views and sequences: every registered part runs, in the order of its
// `order` key, when a schema is created. Parts of the same order run in an
// unspecified order, so a part that needs another's tables takes a larger key.
struct SchemaRegistration {
    SchemaRegistration(int order, const char* name, ServerPart create);
};

// The rules a database made by an earlier build may lack: each part brings
// an existing database's objects to this build's form (whatever it finds
// there), and runs once per database, when its revision is newer than the
// one the database was last brought to; parts run by revision, then by
// `order` as the schema's parts do. A database created by this build holds
// every revision already.
struct SchemaRevision {
    SchemaRevision(int revision, int order, const char* name, ServerPart bringUpToDate);
};

// Runs the registered parts (used by installServer and createSchema). The
// schema's creation records the newest revision in the database.
void installPackages(kel::db::Connection& c);
void createRegisteredSchema(kel::db::Connection& c);
// The revision the database was last brought to, and the newest this build
// registers.
int databaseRevision(kel::db::Connection& c);
int newestRevision();
// Brings a database of an earlier revision up to date, in one transaction
// of its own (taken under the write lock, the revision read again there, so
// that two sessions opening it at once bring it up once); a database already
// at the newest revision costs one read of its header.
void upgradeRegisteredSchema(kel::db::Connection& c);

// Runs a list of DDL statements (Oracle form) separated by ";" at the end of a line.
void execScript(kel::db::Connection& c, const char* script);

} // namespace hostdb
