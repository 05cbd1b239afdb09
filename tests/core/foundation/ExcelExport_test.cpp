/*
 * Exports a small grid to a spreadsheet file and checks the dialogs, the file name rules, the
 * errors and the file itself. Tests of ExportaGridExcel queue the operator's answers first, in the
 * order the dialogs will ask for them, and then make the call. The tests of write errors call
 * escrevePlanilha directly with a model, column numbers and a path. The last test has LibreOffice
 * convert the exported file to CSV and compares the cells, and is skipped where that program isn't
 * installed.
 */
#include "core/ExcelExport.h"
#include "core/Rotinas.h"
#include "support/TestSupport.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cerrno>
#include <functional>

using kel::ui::mrNo;
using kel::ui::mrOK;
using kel::ui::mrYes;

namespace {

// A grid of four columns (the third hidden) and three rows of mixed types.
class GridExport : public ::testing::Test {
protected:
    // The values cover what a writer can easily get wrong: characters that XML must escape,
    // quotes, commas and accents, null and empty cells, and a date with and without a time.
    GridExport()
    {
        model.setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Oculta"),
                                         QStringLiteral("Vencimento")});
        addRow({QVariant(1), QStringLiteral("Ana & Cia <Ltda>"), QStringLiteral("x"), QVariant(QDate(2024, 1, 31))});
        addRow({QVariant(12.5), QStringLiteral("José \"Zé\", 2ª linha"), QStringLiteral("y"), QVariant()});
        addRow({QVariant(), QString(), QStringLiteral("z"),
                QVariant(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)))});
        grid.setModel(&model);
        grid.setColumnHidden(2, true);
        path = dir.filePath(QStringLiteral("grid.xls"));
    }

    // Setting the variant under EditRole keeps its type, so a number or date reaches the export as
    // such and not as text. The model takes ownership of the items.
    void addRow(const QVariantList& values)
    {
        QList<QStandardItem*> items;
        for (const QVariant& v : values) {
            auto* item = new QStandardItem;
            item->setData(v, Qt::EditRole);
            items << item;
        }
        model.appendRow(items);
    }

    // Declared before the grid, so it is destroyed after the view that shows it.
    QStandardItemModel model;
    QTableView grid;
    QTemporaryDir dir;
    QString path;
    testsupport::ScriptedDialogsGuard dialogs;
};

TEST_F(GridExport, AsksForAnXlsNameAndTellsWhenDone)
{
    dialogs->answerSave(path);
    dialogs->answerMessage(mrOK, QStringLiteral("Exportação do grid concluída."));
    ExportaGridExcel(&grid);
    ASSERT_EQ(dialogs->fileRequests.size(), 1);
    EXPECT_EQ(dialogs->fileRequests[0].title, QStringLiteral("Exportar dados do grid"));
    EXPECT_EQ(dialogs->fileRequests[0].filter, QStringLiteral("Excel|*.xls"));
    EXPECT_EQ(dialogs->fileRequests[0].defaultExt, QStringLiteral("xls"));
    EXPECT_EQ(dialogs->shown.last().icon, kel::ui::MsgIcon::Information);
    const QByteArray xml = testsupport::readFile(path);
    EXPECT_TRUE(xml.contains("urn:schemas-microsoft-com:office:spreadsheet"));
    EXPECT_TRUE(xml.contains("Ana &amp; Cia &lt;Ltda&gt;"));
    // The hidden column must be left out, its heading included.
    EXPECT_FALSE(xml.contains("Oculta"));
}

TEST_F(GridExport, UpperCaseExtensionIsAccepted)
{
    // The file must appear under the name exactly as typed, with its capitals kept.
    const QString upper = dir.filePath(QStringLiteral("GRID.XLS"));
    dialogs->answerSave(upper);
    dialogs->answerMessage(mrOK, QStringLiteral("Exportação do grid concluída."));
    ExportaGridExcel(&grid);
    EXPECT_TRUE(QFile::exists(upper));
}

TEST_F(GridExport, NameWithoutExtensionGetsXls)
{
    // The answer has no extension, and the file is expected as "semext.xls".
    dialogs->answerSave(dir.filePath(QStringLiteral("semext")));
    dialogs->answerMessage(mrOK, QStringLiteral("Exportação do grid concluída."));
    ExportaGridExcel(&grid);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("semext.xls"))));
}

TEST_F(GridExport, OtherExtensionIsRefusedAndNothingIsWritten)
{
    const QString xlsx = dir.filePath(QStringLiteral("grid.xlsx"));
    dialogs->answerSave(xlsx);
    try {
        ExportaGridExcel(&grid);
        // Reached only when the export raised nothing, which would otherwise let the test pass
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const kel::core::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Extensão de arquivo não suportada!"));
    }
    EXPECT_FALSE(QFile::exists(xlsx));
}

TEST_F(GridExport, CancelledDialogEndsSilently)
{
    // An empty name stands for a cancelled dialog. No message answer is queued, since none should
    // be asked for.
    dialogs->answerSave(QString());
    ExportaGridExcel(&grid);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0);
}

TEST_F(GridExport, ExistingFileIsReplacedOnlyWhenTheOperatorSaysYes)
{
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();

    // First round: the operator says no, so the old contents stay.
    dialogs->answerSave(path);
    dialogs->answerMessage(mrNo, QStringLiteral("Arquivo já existe. Deseja substituí-lo?"));
    ExportaGridExcel(&grid);
    EXPECT_EQ(testsupport::readFile(path), QByteArray("old contents"));
    // The question is still the last message shown, so no completion message followed it.
    EXPECT_EQ(dialogs->shown.last().buttons, kel::ui::MsgButtons::YesNo);

    // Second round on the same file: after a yes it is overwritten and the completion message
    // appears.
    dialogs->answerSave(path);
    dialogs->answerMessage(mrYes, QStringLiteral("Arquivo já existe. Deseja substituí-lo?"));
    dialogs->answerMessage(mrOK, QStringLiteral("Exportação do grid concluída."));
    ExportaGridExcel(&grid);
    EXPECT_TRUE(testsupport::readFile(path).contains("Workbook"));
}

// A symbolic link planted at the name and a read-only file are refused with
// a clear error; neither the link's target nor the protected file changes.
TEST_F(GridExport, LinkAtTheNameOrReadOnlyFileIsRefusedAndLeftAsItWas)
{
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.txt"));
    // plant prepares the obstacle at path, expected is a part of the error text, and untouched is
    // the file that must still read "kept": the link's target in one case, the protected file
    // itself in the other.
    struct Case {
        const char* name;
        std::function<void()> plant;
        const char* expected;
        QString untouched;
    } cases[] = {
        {"link", [&] {
             QFile f(elsewhere);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("kept");
             f.close();
             ASSERT_TRUE(QFile::link(elsewhere, path));
         }, "link simb", elsewhere},
        {"read-only", [&] {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("kept");
             f.close();
             ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner));
         }, "somente leitura", path},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with neither file present. Write permission comes back first because
        // some platforms won't delete a read-only file; on the first pass there is nothing at path
        // and these calls simply fail.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(path);
        QFile::remove(elsewhere);
        c.plant();
        QString message;
        try {
            // Columns 0, 1 and 3 are the ones the grid shows; the writer gets the model, not the
            // view, so the hidden column 2 has to be left out here.
            kel::core::escrevePlanilha(model, {0, 1, 3}, path);
        } catch (const kel::core::Error& e) {
            message = e.message();
        }
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.expected))) << message.toStdString();
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
        EXPECT_EQ(testsupport::readFile(c.untouched), QByteArray("kept"));
    }
    // The last case leaves a read-only file, which could keep the temporary directory from being
    // removed.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A folder that cannot be written gives the system's reason.
TEST_F(GridExport, AFailedWriteCarriesTheSystemsReason)
{
    const QString missing = dir.filePath(QStringLiteral("no-such-folder/grid.xls"));
    QString message;
    try {
        kel::core::escrevePlanilha(model, {0, 1, 3}, missing);
    } catch (const kel::core::Error& e) {
        message = e.message();
    }
    // The expected text is built from the error code, so the check holds in whatever language the
    // system words its errors.
    EXPECT_TRUE(message.contains(qt_error_string(ENOENT))) << message.toStdString();
    EXPECT_FALSE(QFile::exists(missing));
}

// Splits one CSV line as LibreOffice writes it (comma, double quotes).
QStringList csvFields(const QString& line)
{
    QStringList fields;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one quote character, and the second is
            // skipped. For example, "a ""b"", c",d gives the two fields a "b", c and d.
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                current += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last field has no comma after it, so it is added here. An empty line thus gives one
    // empty field, and a line ending in a comma gives an empty last field.
    fields << current;
    return fields;
}

TEST_F(GridExport, ASpreadsheetProgramOpensTheFile)
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (office.isEmpty())
        GTEST_SKIP() << "libreoffice is not installed";
    kel::core::exportaPlanilha(&grid, path);

    // A profile of its own keeps the conversion apart from the user's LibreOffice settings and
    // from an instance already running.
    QTemporaryDir profile;
    QProcess convert;
    convert.setWorkingDirectory(dir.path());
    // The output options must agree with the reading below, which splits at commas, honours double
    // quotes and decodes UTF-8.
    convert.start(office, {QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--headless"),
                           QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                           QStringLiteral("--outdir"), dir.path(), path});
    ASSERT_TRUE(convert.waitForFinished(120000));
    ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    // The converter names its output after the input, so grid.xls becomes grid.csv in the same
    // directory.
    const QByteArray csv = testsupport::readFile(dir.filePath(QStringLiteral("grid.csv")));
    ASSERT_FALSE(csv.isEmpty()) << convert.readAllStandardOutput().toStdString();
    QStringList lines = QString::fromUtf8(csv).split(u'\n');
    for (QString& l : lines)
        l.remove(u'\r');
    // The newline that ends the text leaves an empty piece after the split, which would upset the
    // line count.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // One heading line and the three rows.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(csvFields(lines[0]), (QStringList{QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Vencimento")}));
    EXPECT_EQ(csvFields(lines[1]), (QStringList{QStringLiteral("1"), QStringLiteral("Ana & Cia <Ltda>"), QStringLiteral("31/01/2024")}));
    EXPECT_EQ(csvFields(lines[2]), (QStringList{QStringLiteral("12.5"), QStringLiteral("José \"Zé\", 2ª linha"), QString()}));
    // Null and empty cells both come out as empty fields, and a value with a time keeps it to the
    // second, unlike the plain date in the first row.
    EXPECT_EQ(csvFields(lines[3]), (QStringList{QString(), QString(), QStringLiteral("31/12/2023 23:59:58")}));
}

} // namespace
