#pragma once
#include "platform/db/Connection.h"
#include <QObject>
#include <QString>

// The holder of the library's one database connection and of the grid style
// sheets some windows share. Exactly one instance, Global_Library, exists from
// the library's start until LibExit.
class TGlobal_Library : public QObject {
    Q_OBJECT
public:
    explicit TGlobal_Library(QObject* owner = nullptr);
    ~TGlobal_Library() override;

    kel::db::Connection DBXConnection;

    // Style sheets of the grids ("Windows Standard"): Qt style sheet texts.
    QString Default;
    QString Default2;

    // Runs after each connect: role, national settings, company.
    void DBXConnectionAfterConnect(kel::db::Connection& connection);
};

extern TGlobal_Library* Global_Library;
