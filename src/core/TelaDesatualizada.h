#pragma once
// What the operator reads when a step's work was committed and a later read
// or refresh of the screen failed: the work is kept, so nothing here may say
// that nothing was recorded or ask for the step to be run again.
#include <QString>
#include <exception>

namespace kel::core {

// The reason of a failure in Portuguese, without what the failure's text says
// about the step's own work ("nada foi gravado", "execute a operação
// novamente"): the failure of the database named with its file, another
// user's lock, or the message as it stands.
QString MotivoDaFalha(const QString& mensagem);
QString MotivoDaFalha(const std::exception& falha);

// `gravado` (what the step kept, a whole sentence), then what could not be
// done after it ("a tela não pôde ser atualizada" unless told) and the reason.
QString TextoGravadoTelaDesatualizada(const QString& gravado, const QString& motivo,
                                      const QString& naoFeito = QStringLiteral("a tela não pôde ser atualizada"));

} // namespace kel::core
