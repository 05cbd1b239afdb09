// Qt's own texts and the widgets' locale: Brazilian Portuguese, unless the
// application already chose a language for Qt's texts.
#include "platform/ui/Idioma.h"
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace kel::ui;

namespace {

// Collects the label and button texts of a file dialog that is never shown. A new dialog is built
// on each call, so the texts are those of the translation in force at that moment.
QStringList textosDoDialogoDeArquivo()
{
    QFileDialog d(nullptr, QStringLiteral("Abrir"), QStringLiteral("."));
    // Only Qt's own dialog has child widgets to search; a native one would offer no labels or
    // buttons to read.
    d.setOption(QFileDialog::DontUseNativeDialog);
    QStringList textos;
    for (const QLabel* l : d.findChildren<QLabel*>())
        textos << l->text();
    for (const QPushButton* b : d.findChildren<QPushButton*>())
        textos << b->text();
    return textos;
}

QStringList textosDoMenuDeEdicao()
{
    QLineEdit e;
    // The caller owns the menu that createStandardContextMenu returns, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(e.createStandardContextMenu());
    QStringList textos;
    // An action's text may carry its shortcut after a tab, so "&Copy\tCtrl+C" is cut to "&Copy".
    // Separators have no text worth comparing.
    for (const QAction* a : menu->actions())
        if (!a->isSeparator())
            textos << a->text().section(QLatin1Char('\t'), 0, 0);
    return textos;
}

} // namespace

TEST(Idioma, QtsOwnTextsArePortugueseUntilTheTranslationIsFreed)
{
    // The test needs to start untranslated; otherwise instalaTraducaoQt would leave the existing
    // texts alone and return null.
    ASSERT_FALSE(textosQtTraduzidos());
    {
        // The translation lasts as long as the returned object, so the end of this block is what
        // brings the English texts back for the checks after it.
        auto traducao = instalaTraducaoQt();
        ASSERT_TRUE(traducao);
        EXPECT_TRUE(textosQtTraduzidos());
        const QStringList dialogo = textosDoDialogoDeArquivo();
        for (const char* t : {"Procurar em:", "&Nome do arquivo:", "Cancelar"})
            EXPECT_TRUE(dialogo.contains(QString::fromUtf8(t))) << t << " in " << dialogo.join(" | ").toStdString();
        for (const char* t : {"Look in:", "File &name:", "Cancel"})
            EXPECT_FALSE(dialogo.contains(QString::fromUtf8(t))) << t;
        const QStringList menu = textosDoMenuDeEdicao();
        for (const char* t : {"Recor&tar", "&Copiar", "C&olar", "Selecionar tudo"})
            EXPECT_TRUE(menu.contains(QString::fromUtf8(t))) << t << " in " << menu.join(" | ").toStdString();
    }
    // Freed (LibExit): the application's texts are as they were.
    EXPECT_FALSE(textosQtTraduzidos());
    EXPECT_TRUE(textosDoMenuDeEdicao().contains(QStringLiteral("&Copy")));
}

// German stands for a language chosen by the application. The null result says that nothing was
// installed, and "Abbrechen" on the dialog's button confirms that the German text was not
// replaced.
TEST(Idioma, QtTextsTheApplicationAlreadyTranslatedAreLeftAsTheyAre)
{
    QTranslator alemao;
    // Depends on Qt's German translation being installed in this folder; without it the test stops
    // here.
    ASSERT_TRUE(alemao.load(QStringLiteral("qtbase_de"), QStringLiteral("/usr/share/qt6/translations")));
    QCoreApplication::installTranslator(&alemao);
    EXPECT_TRUE(textosQtTraduzidos());
    EXPECT_EQ(instalaTraducaoQt(), nullptr);
    EXPECT_TRUE(textosDoDialogoDeArquivo().contains(QStringLiteral("Abbrechen")));
    QCoreApplication::removeTranslator(&alemao);
}

TEST(Idioma, AWindowsCalendarsStartTheWeekOnSundayWithPortugueseNames)
{
    QDialog janela;
    // Applied to the window before the date edit and the calendar exist. Neither is given a locale
    // by the test, so both have to get it through their parent.
    aplicaLocale(&janela);
    auto* data = new QDateEdit(&janela);
    // Without the popup turned on, calendarWidget() returns null and the loop below would
    // dereference it.
    data->setCalendarPopup(true);
    data->setDate(QDate(2026, 12, 1));
    auto* calendario = new QCalendarWidget(&janela);
    calendario->setSelectedDate(QDate(2026, 3, 1));
    janela.show();
    struct Caso {
        QCalendarWidget* c;
        const char* mes;
    };
    for (const Caso& caso : {Caso{data->calendarWidget(), "dezembro"}, Caso{calendario, "março"}}) {
        SCOPED_TRACE(caso.mes);
        EXPECT_EQ(caso.c->firstDayOfWeek(), Qt::Sunday);
        // The month button is an internal child of QCalendarWidget, reachable only by its object
        // name, so the pointer is asserted before its text is read.
        auto* botaoMes = caso.c->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        ASSERT_NE(botaoMes, nullptr);
        EXPECT_EQ(botaoMes->text(), QString::fromUtf8(caso.mes));
        EXPECT_EQ(caso.c->locale().dayName(Qt::Sunday), QStringLiteral("domingo"));
    }
}
