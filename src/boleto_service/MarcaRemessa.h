#pragma once
// The marks a remittance's row (MENSAGEM, the remittance not sent yet) holds
// while work on it may send it: the boleto service's send (U_PlugBoleto) and
// the generation of its bank file. Both are written, read and timed on one
// frame (MarcaEnvio.cpp), on the database's clock.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kel::db {
class Connection;
}

namespace kel::plugboleto {

// For a step that changes a remittance's instructions or deletes it (adds,
// removes, undoes, deletes, purges): empty while nothing holds it; else the
// operator's text naming the remittance, what holds it (a batch the service
// may hold, or a file being generated, and by whom) and what was left undone
// (`feito`). Reads the row as it is now: run it in the step's transaction.
QString MensagemRemessaOcupada(kel::db::Connection& db, int remessa, const QString& feito);

// A file generation's claim of its remittance, from before the instructions
// are read until the remittance is recorded as sent (or the generation ends
// without it). While it stands, every other step on the remittance's
// instructions, and every other generation, is refused.
struct GeracaoArquivo {
    int remessa = 0;
    QString numero;        // NUMERO_REMESSA, for the operator's texts
    QString quem;          // the operator generating it
    QString texto;         // the claim as the row holds it now
    QVariant anterior;     // MENSAGEM before the claim
    QString instrucoes;    // what the linked instructions were at the claim (their count and keys)
    QString interrompida;  // the operator's text when the claim replaced a killed run's (shown after the commit)
    QString recusada;      // not empty: nothing was claimed, and this is why
};

// Claims the remittance for the generation of its file, under the write lock
// (committed before it returns): it must exist, not be sent, hold no mark of
// another send or generation still running, and have instructions. A claim
// whose time is past (left by a run that was killed) is taken over: its
// temporary file is removed, and `interrompida` says so. A refusal claims
// nothing and says why in `recusada`, for the caller to show once the lock
// is released.
GeracaoArquivo ReivindicaGeracao(kel::db::Connection& db, int remessa, const QString& usuario);

// In the caller's transaction: empty when the claim still stands, and then
// it names the file being written (its time starts again); else the
// operator's text (`feito`: what was left undone).
QString RenovaGeracao(kel::db::Connection& db, GeracaoArquivo& g, const QString& arquivo, const QString& feito);

// In the recording's transaction: empty when the claim still stands and the
// remittance holds exactly the instructions it held at the claim (those its
// file was built from); else the operator's text.
QString ConfereGeracao(kel::db::Connection& db, const GeracaoArquivo& g, const QString& feito);

// Ends the claim in the caller's transaction (the recording's): a failure
// undoes the recording with it.
void EncerraGeracaoNaTransacao(kel::db::Connection& db, const GeracaoArquivo& g);
// Ends the claim of a generation that recorded nothing. A claim that cannot
// be ended stands until its time is past, and then the next generation
// takes it over.
void EncerraGeracao(kel::db::Connection& db, const GeracaoArquivo& g) noexcept;

} // namespace kel::plugboleto
