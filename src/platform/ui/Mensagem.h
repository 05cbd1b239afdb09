#pragma once
#include <QString>

// Kinds of the system's message boxes, in their original order (0 to 3).
// The underlying type is fixed so that any ordinal a caller converts is a
// valid value (and reaches the "no box" case instead of undefined behaviour).
enum TtipoMensagem : int { alerta = 0, erro = 1, confirmacao = 2, informacao = 3 };

// The system's message box: ".:: Advertência ::." (warning, OK), ".:: Erro ::."
// (error, OK), ".:: Confirmação ::." (question, Yes/No: 6 or 7), ".:: Informação ::."
// (information, OK). Any other kind shows nothing and returns 0.
int ExibeMensagem(const QString& msg, TtipoMensagem tipoMensagem);
