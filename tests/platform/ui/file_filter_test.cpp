/*
 * Pins two string helpers for file dialogs: one turns "name|pattern" lists into Qt's filter form,
 * the other adds a default extension to a path.
 */
#include "platform/ui/DialogService.h"
#include <gtest/gtest.h>

using namespace kel::ui;

TEST(FileFilter, OriginalFormBecomesQtForm)
{
    // A name that already shows its pattern doesn't get it twice, an empty pattern becomes (*),
    // and text already in Qt's form passes unchanged.
    const QList<std::pair<QString, QString>> cases{
        {"Descrição|*.xls|Outro|*.txt", "Descrição (*.xls);;Outro (*.txt)"},
        {"Arquivos Excel (*.xls)|*.xls", "Arquivos Excel (*.xls)"},
        {"Textos|*.txt;*.csv", "Textos (*.txt *.csv)"},
        {"Todos|", "Todos (*)"},
        {"Excel (*.xls);;Todos (*)", "Excel (*.xls);;Todos (*)"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(toQtFilter(in), out) << in.toStdString();
}

TEST(FileFilter, DefaultExtensionIsAddedOnlyWhenTheNameHasNone)
{
    struct Case {
        QString path, ext, expected;
    };
    // The dot in the folder "v1.0" doesn't count as an extension, and a trailing dot isn't
    // doubled.
    const QList<Case> cases{
        {"/tmp/relatorio", "xls", "/tmp/relatorio.xls"},
        {"/tmp/relatorio", ".xls", "/tmp/relatorio.xls"},
        {"/tmp/relatorio.txt", "xls", "/tmp/relatorio.txt"},
        {"/tmp/v1.0/relatorio", "xls", "/tmp/v1.0/relatorio.xls"},
        {"/tmp/relatorio.", "xls", "/tmp/relatorio.xls"},
        {"/tmp/relatorio", "", "/tmp/relatorio"},
        {"", "xls", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withDefaultExt(c.path, c.ext), c.expected) << c.path.toStdString() << " " << c.ext.toStdString();
}
