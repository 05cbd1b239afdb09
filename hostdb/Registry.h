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

// Runs the registered parts (used by installServer and createSchema).
void installPackages(kel::db::Connection& c);
void createRegisteredSchema(kel::db::Connection& c);

// Runs a list of DDL statements (Oracle form) separated by ";" at the end of a line.
void execScript(kel::db::Connection& c, const char* script);

} // namespace hostdb
