#pragma once
// Runs the host stand-in program (kelmoran_host, beside the test binary) as
// an operator does, and the sample Bradesco return that answers the demo
// road's remittance.
#include <QByteArray>
#include <QDate>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace hosttest {

struct HostRun {
    int exitCode = -1;   // -1: crashed or did not end within a minute
    QString out;
    QString err;
};

HostRun runHost(const QStringList& args, const QProcessEnvironment& env);
// The environment of a run without a display and without settings from outside.
QProcessEnvironment hostEnvironment();

// The sample return shipped with the demo (the path in the source tree).
QString amostraRetorno();

// A Bradesco CNAB 400 return that answers the remittance file `remessa`
// (CR LF lines): each title it names liquidated once (occurrence 06, paid
// its value less its abatement and the discount granted up to its date,
// moved on `movimento` and credited on
// `credito`), at the positions the Bradesco return reader reads. The details
// carry `inscricao` as the company's CNPJ (14 digits).
QByteArray retornoQueLiquida(const QByteArray& remessa, const QDate& movimento, const QDate& credito,
                             const QByteArray& inscricao = "12345678000195");

} // namespace hosttest
