#pragma once
#include <QString>
#include <functional>

namespace kel::db {
class Connection;
}

// Pieces of the statements both add-instructions windows (the file
// remittance's dialog and the boleto service's wizard) build alike: linking
// the selected instructions to a remittance, the closed-folder conditions
// and the check that the instructions of a remittance hold one account.
namespace kel::remessa {

// The tables the selections read: the instruction I, its title T, the
// title's species E, collection species EC and portfolio CA, the
// instruction's kind IC, the title's bank B (the correspondent when set), the
// title company's parameters PR (a title whose company has none is never
// selected) and the configuration row S. The file remittance's dialog keeps
// a title whose bank has no row (`bancoOpcional`); the wizard does not.
QString FromInstrucoes(bool bancoOpcional);

// An outgoing invoice of the title (conditions on NS complete it).
extern const char* const kNotaDoTitulo;

// A title whose order went out in a packing list that was closed.
QString CondicaoPastaFechada();
// A title sold without a packing list.
QString CondicaoSemRomaneio();

// The UPDATE that links the instructions the sub-select returns to
// :SEQUENCIAL_REMESSA (and to :SEQUENCIAL_BORDERO when `bordero`). It links
// nothing unless that remittance exists and is not sent when it runs.
QString SqlVinculaInstrucoes(const QString& subSelecao, bool bordero);

// A remittance as the database holds it at the moment it is read: still
// open for instructions, sent, or gone (another operator's purge or delete).
enum class EstadoRemessa { Aberta, Enviada, Excluida };
EstadoRemessa LeEstadoRemessa(kel::db::Connection& db, double sequencialRemessa);

// What the operator reads when another operator deleted or sent the
// remittance meanwhile; `feito` says what was left undone ("nenhuma
// instrução foi adicionada").
QString MensagemRemessaDeOutroUsuario(const QString& numeroRemessa, const QString& feito);

// For a step that changes a remittance's instructions (adds, removes them,
// deletes it), the remittance read again inside the step's own transaction:
// empty while it is open for them; else what the operator reads: deleted or
// sent by another operator, a batch of it that the boleto service may hold,
// or its file being generated (`feito` says what was left undone).
QString RecusaDeInstrucoes(kel::db::Connection& db, double sequencialRemessa, const QString& numeroRemessa,
                           const QString& feito);

// Runs `passo` in a transaction of its own (which takes the write lock as it
// begins), committed when the step ends and rolled back when it throws;
// inside a caller's transaction it just runs.
void EmTransacao(kel::db::Connection& db, const std::function<void()>& passo);

// One row (CONTAS) when the accounts that `candidatas` and `naRemessa`
// select (each a SELECT of one column CONTA) are more than one.
QString SqlContasDivergentes(const QString& candidatas, const QString& naRemessa);

} // namespace kel::remessa
