#pragma once
// A headless road run in the test's process as the host runs it: the lines
// it prints and the failure that ends it, with the host's exit status.
#include "core/GlobalLibrary.h"
#include "host/Exports.h"
#include "platform/db/Connection.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <exception>

namespace hosttest {

inline QStringList& linhasDoCaminho()
{
    static QStringList linhas;
    return linhas;
}

inline void guardaLinha(const char* linha)
{
    linhasDoCaminho() << QString::fromUtf8(linha);
}

struct Execucao {
    int saida = -1;   // 0: completed, 1: stopped (the host's exit status)
    QString texto;    // every line the road printed, and its failure
};

// Runs `caminho` (KelmoranDemoRoadRemessa or KelmoranDemoRoadRetorno) on `alvo`.
inline Execucao correCaminho(void (*caminho)(const char*, void (*)(const char*)), const QString& alvo)
{
    linhasDoCaminho().clear();
    Execucao e;
    try {
        caminho(alvo.toUtf8().constData(), guardaLinha);
        e.saida = 0;
    } catch (const std::exception& x) {
        linhasDoCaminho() << QString::fromUtf8(x.what());
        e.saida = 1;
    }
    e.texto = linhasDoCaminho().join(QLatin1Char('\n'));
    return e;
}

// The demo database made in `pasta` as the host's demo makes it (its
// settings beside it, no secret from the environment): its path.
inline QString criaBancoDemo(const QString& pasta)
{
    const QString banco = pasta + QStringLiteral("/kelmoran_demo.db");
    qunsetenv("KELMORAN_ROLE_PASSWORD");
    qunsetenv("KELMORAN_SETTINGS");
    KelmoranCreateDemoDatabase(banco.toUtf8().constData(), (pasta + QStringLiteral("/kelmoran.ini")).toUtf8().constData());
    return banco;
}

// The library connected to `banco` as the host connects it (company 1): the
// connection its roads use.
inline kel::db::Connection& conectaAoBanco(const QString& banco)
{
    const QByteArray texto = "SERVER NAME=" + banco.toLatin1() + "\r\nUSER NAME=KELMORAN\r\nPASSWORD=demo\r\nDEFAULT COMPANY=1";
    DBSyncXE(nullptr, nullptr, texto.constData());
    return Global_Library->DBXConnection;
}

} // namespace hosttest
