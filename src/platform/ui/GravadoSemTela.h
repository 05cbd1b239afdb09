#pragma once
// After a step's commit its work is kept, whatever fails next: a read or a
// refresh that fails then (the lines, the buttons, the list's row) must not
// reach the operator as the failure of the step. The texts here say what
// was recorded and why the screen could not be brought up to date, never
// that nothing was kept, and never ask to do again what is recorded.
#include <QString>
#include <exception>

namespace kel::ui {

// The reason of a failure in Portuguese, without the advice the failure's own
// text gives for a step that kept nothing (that nothing was recorded, that
// the operation is to be run again): "o disco do banco de dados X está cheio",
// "outro usuário está trabalhando com os mesmos dados neste momento", or the
// message of any other failure as it stands.
QString motivoDaFalha(const std::exception_ptr& falha);

// "<gravado>, mas a tela não pôde ser atualizada: <motivo>." and what the
// window does about it: shows what the database holds, or was closed
// (`janelaFechada`) so that it is opened again on it.
QString textoGravadoSemTela(const QString& gravado, const std::exception_ptr& falha, bool janelaFechada = false);

// "<gravado>\rMas <naoFeito>: <Motivo>.", for a step after the commit other
// than the screen's refresh (what could not be done named by `naoFeito`, as
// "o tipo de remessa dos títulos não pôde ser atualizado").
QString textoGravadoMasNaoFeito(const QString& gravado, const QString& naoFeito, const std::exception_ptr& falha);

// The same text in a warning box.
void avisaGravadoSemTela(const QString& gravado, const std::exception_ptr& falha, bool janelaFechada = false);

} // namespace kel::ui
