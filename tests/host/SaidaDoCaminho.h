#pragma once
// A headless road run in the test's process as the host runs it: the lines
// it prints and the failure that ends it, with the host's exit status.
#include "host/Exports.h"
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

} // namespace hosttest
