#pragma once
#include <QString>

namespace kel::ui {

// Kinds of the system's own message boxes, in their ordinal order (0 to 3).
// The underlying type is fixed so that any ordinal a caller passes is a valid value.
enum TtipoMensagem : int { alerta, erro, confirmacao, informacao };

// Shows one of the system's message boxes with msg as its text, through the
// dialog service, and returns the button pressed: 1 for OK, 6 for Yes, 7 for No.
// A kind outside alerta..informacao shows nothing and returns 0.
int ExibeMensagem(const QString& msg, TtipoMensagem tipo);

} // namespace kel::ui
