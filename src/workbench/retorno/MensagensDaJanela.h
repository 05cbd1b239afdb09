#pragma once
// The window kept alive through a long step of a return: its pending events
// processed now and then while the step runs.
#include "workbench/retorno/ContratoRetorno.h"
#include <functional>

class QProgressBar;

namespace kel::retorno {

// Lets the interface process its pending events (user input excluded: the
// step's controls are disabled meanwhile) during a long step whose progress
// `progresso` tells, throttled so that it costs little on a line; `agora`
// processes them at once (a phase of the step begins).
void processaMensagens(const Progressao& progresso, bool agora = false);

// What moves `barra` as a step's progress changes (Progressao::aoMudar):
// in steps of four per cent, and within a run at most every tenth of a
// second, so that a long step does not repaint it for every line.
std::function<void(int posicao, int maximo)> moveBarra(QProgressBar* barra);

} // namespace kel::retorno
