#pragma once
// The window kept alive through a long step of a return: its pending events
// processed now and then while the step runs.
#include "workbench/retorno/ContratoRetorno.h"

namespace kel::retorno {

// Lets the interface process its pending events (user input excluded: the
// step's controls are disabled meanwhile) during a long step whose progress
// `progresso` tells, throttled so that it costs little on a line; `agora`
// processes them at once (a phase of the step begins).
void processaMensagens(const Progressao& progresso, bool agora = false);

} // namespace kel::retorno
