#include "platform/ui/Idioma.h"
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QEvent>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>

namespace kel::ui {

QLocale localeBrasil()
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

namespace {

// A calendar takes its first day of the week from the default locale when it
// is made and keeps it when its own locale changes later; at each show of the
// window its calendars start the week as their locale does. A date edit makes
// its pop-up calendar only when first asked for it, so it is asked here.
class SemanaDoLocale : public QObject {
public:
    static constexpr const char* kNome = "kel_semanaDoLocale";
    explicit SemanaDoLocale(QObject* janela) : QObject(janela) { setObjectName(QLatin1String(kNome)); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show || o != parent())
            return false;
        auto* janela = static_cast<QWidget*>(o);
        for (QDateTimeEdit* d : janela->findChildren<QDateTimeEdit*>())
            if (d->calendarPopup())
                d->calendarWidget();
        for (QCalendarWidget* c : janela->findChildren<QCalendarWidget*>())
            c->setFirstDayOfWeek(c->locale().firstDayOfWeek());
        return false;
    }
};

} // namespace

void aplicaLocale(QWidget* window)
{
    if (!window)
        return;
    window->setLocale(localeBrasil());
    // Found by name: the class has no meta-object of its own to cast by.
    if (!window->findChild<QObject*>(QLatin1String(SemanaDoLocale::kNome), Qt::FindDirectChildrenOnly))
        window->installEventFilter(new SemanaDoLocale(window));
}

bool textosQtTraduzidos()
{
    // Texts every translation of Qt's base module carries.
    static const char* const amostras[][2] = {
        {"QFileDialog", "Look in:"},
        {"QPlatformTheme", "Cancel"},
        {"QWidgetTextControl", "&Copy"},
    };
    for (const auto& a : amostras)
        if (QCoreApplication::translate(a[0], a[1]) != QLatin1String(a[1]))
            return true;
    return false;
}

std::unique_ptr<QTranslator> instalaTraducaoQt()
{
    if (!QCoreApplication::instance() || textosQtTraduzidos())
        return nullptr;
    auto tradutor = std::make_unique<QTranslator>();
    // Qt's own folder first, then the usual place of the distribution's
    // translation package.
    const QStringList pastas{QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                             QStringLiteral("/usr/share/qt6/translations")};
    for (const QString& pasta : pastas) {
        if (tradutor->load(QStringLiteral("qtbase_pt_BR"), pasta)) {
            QCoreApplication::installTranslator(tradutor.get());
            return tradutor;
        }
    }
    return nullptr;
}

} // namespace kel::ui
