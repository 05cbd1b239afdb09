#pragma once
#include <QLocale>
#include <memory>

class QTranslator;
class QWidget;

namespace kel::ui {

// The locale of the library's widgets: Brazilian Portuguese (month and day
// names, the week starting on Sunday). Numbers and dates the library writes
// itself follow its own settings (platform/text/Format.h), never a locale.
QLocale localeBrasil();

// Gives a window the Brazilian locale. A top-level window does not inherit a
// locale from its owner, so every window the library opens takes it here.
void aplicaLocale(QWidget* window);

// True when the application already translates Qt's own texts (a host that
// installed Qt's translations, in whatever language).
bool textosQtTraduzidos();

// Installs Qt's own Brazilian Portuguese texts (file dialogs, calendar, the
// edits' context menu, standard buttons) on the application, unless
// textosQtTraduzidos(). Returns the translator installed, which removes
// itself from the application when freed; null when nothing was installed
// (already translated, or the translation file is missing).
std::unique_ptr<QTranslator> instalaTraducaoQt();

} // namespace kel::ui
