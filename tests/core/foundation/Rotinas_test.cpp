/*
 * Checks the free routines that work on the global library's connection, such as sequences, the
 * clause table, field lookups, the logo and homologation, and the text, widget and directory
 * helpers that need no database. Tests on the Rotinas fixture start connected with company 1 and
 * reach through db() the same connection the routines use, so they can prepare rows, replace the
 * clock or close it beneath them. Results are compared with values written or read by plain SQL
 * where the database is involved.
 */
#include "FoundationFixture.h"
#include "core/GlobalLibrary.h"
#include "core/Rotinas.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/controls/TRadioGroup.h"
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace foundationtest;
using kel::core::Error;

namespace {

class Rotinas : public LibraryTest {
protected:
    // Connecting in the constructor means each test body begins with an open connection and
    // company 1.
    Rotinas() { connect(QStringLiteral("1")); }
    kel::db::Connection& db() { return Global_Library->DBXConnection; }
};

TEST_F(Rotinas, UserAndServerClock)
{
    EXPECT_EQ(RetornaUsuario(), QStringLiteral("KELMORAN"));
    const QDateTime server(QDate(2024, 3, 5), QTime(14, 30, 15));
    // ServerClock is a replaceable function, so the routine can be compared with a fixed time; the
    // lambda keeps its own copy of that time.
    db().ServerClock = [server] { return server; };
    EXPECT_EQ(DataHoraServidor(), server);
}

TEST_F(Rotinas, SequenceNameIsTrimmedAndAdvances)
{
    // The first value is not assumed, since other calls may have moved the sequence. A step of
    // exactly one between the padded and the clean name shows that both reach the same sequence.
    const double first = RetornaSequencial(QStringLiteral("  TORVA_FIN.SQ_REMESSA  "));
    EXPECT_EQ(RetornaSequencial(QStringLiteral("TORVA_FIN.SQ_REMESSA")), first + 1);
}

TEST_F(Rotinas, UnknownSequenceIsNamedInTheError)
{
    EXPECT_EQ(failureOf([] { RetornaSequencial(QStringLiteral("  TORVA_FIN.SQ_NAO_EXISTE ")); }),
              QStringLiteral("Sequence TORVA_FIN.SQ_NAO_EXISTE não existe!"));
    // A text that is no valid SQL name gets the same message as an unknown sequence, not a syntax
    // error from the database.
    EXPECT_EQ(failureOf([] { RetornaSequencial(QStringLiteral("SQ_X FROM DUAL; --")); }),
              QStringLiteral("Sequence SQ_X FROM DUAL; -- não existe!"));
}

TEST(NomeSqlValido, WholeTextIsAPlainOrQualifiedName)
{
    // The cases allow one to three parts joined by dots, with $, # and digits after the first
    // character but no digit at the start. "SQ_REMESSA\n" matters because $ in a regular
    // expression also matches before a final line break, so a pattern ending that way would let it
    // through.
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"SQ_REMESSA", true}, {"TORVA_FIN.SQ_REMESSA", true}, {"A.B.C", true}, {"_X$1#", true},
        {"", false}, {"1SQ", false}, {"A.B.C.D", false}, {"SQ X", false}, {"SQ;", false},
        {"SQ_REMESSA\n", false}, {"TORVA.SQ\r\n", false}, {"\nSQ", false}, {"A.\nB", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kel::core::NomeSqlValido(QString::fromLatin1(c.name)), c.valid) << c.name;
}

// Only a missing sequence says "não existe": another user's lock and a closed
// connection are told as what they are (the lock keeps its kind, so that the
// step stops on it).
TEST_F(Rotinas, OtherSequenceFailuresSayTheirOwnCause)
{
    kel::db::Connection outro;
    coretest::openAsAnotherUser(outro, database);
    coretest::holdWriteLock(outro);
    // A short busy timeout makes the call give up on the lock soon instead of holding up the test.
    db().setBusyTimeout(20);
    try {
        RetornaSequencial(QStringLiteral("TORVA_FIN.SQ_REMESSA"));
        ADD_FAILURE() << "took a value while another held the lock";
    } catch (const kel::db::LockError& e) {
        // The lock must arrive as its own type; the same words in another kind of exception would
        // reach the second handler and fail the test.
        EXPECT_EQ(e.message(), kel::db::LockError::text());
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not the lock: " << e.what();
    }
    // Rolling back frees the lock, and the same call then succeeds on the same connection, so the
    // failure left nothing stuck there.
    outro.Rollback();
    EXPECT_GT(RetornaSequencial(QStringLiteral("TORVA_FIN.SQ_REMESSA")), 0);

    db().Close();
    const QString why = failureOf([] { RetornaSequencial(QStringLiteral("TORVA_FIN.SQ_REMESSA")); });
    EXPECT_FALSE(why.contains(QStringLiteral("não existe"))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("fechada"))) << why.toStdString();
}

// The row of a key of TORVA.CLAUSULA_IN: NUMERO, DATA, CARACTER.
QVariantList clausulaRow(kel::db::Connection& c, int key)
{
    kel::db::Query q(&c);
    q.setSQL(QStringLiteral("SELECT NUMERO, DATA, CARACTER FROM TORVA.CLAUSULA_IN WHERE CHAVE = :1"));
    q.ParamByName(QStringLiteral("1")).setAsInteger(key);
    q.Open();
    // Gives an empty list unless exactly one row has the key, so the caller's size check catches a
    // missing row and a duplicate alike.
    if (q.RecordCount() != 1)
        return {};
    return {q.Fields(0).Value(), q.Fields(1).Value(), q.Fields(2).Value()};
}

// One value to insert, the position in clausulaRow's list where it must land, and what must be
// read back from there.
struct InsertCase {
    const char* name;
    QVariant value;
    int column;        // 0 NUMERO, 1 DATA, 2 CARACTER
    QVariant stored;
    friend void PrintTo(const InsertCase& c, std::ostream* os) { *os << c.name; }
};

class InsereClausula : public Rotinas, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(InsereClausula, FillsTheColumnOfTheValueType)
{
    const InsertCase& c = GetParam();
    // Key 41 is cleared first because a leftover row would make two, and clausulaRow would then
    // return an empty list.
    LimpaClausulaIn(41);
    InsereClausulaIn(41, c.value);
    const QVariantList row = clausulaRow(db(), 41);
    ASSERT_EQ(row.size(), 3);
    for (int i = 0; i < 3; ++i) {
        if (i == c.column) {
            // Each column is compared after conversion to its own type, so a plain date such as
            // 2024-02-29 has to come back as midnight of that day.
            if (c.column == 1)
                EXPECT_EQ(row[i].toDateTime(), c.stored.toDateTime());
            else if (c.column == 0)
                EXPECT_DOUBLE_EQ(row[i].toDouble(), c.stored.toDouble());
            else
                EXPECT_EQ(row[i].toString(), c.stored.toString());
        } else {
            // The value may not spill over: for the Int case NUMERO holds 17 while DATA and
            // CARACTER stay null.
            EXPECT_TRUE(row[i].isNull()) << "column " << i;
        }
    }
}

// Byte uses 200, which would come back as -56 if taken for a signed char. 2.75 and 0.5 are exact
// in binary, so going from float to double cannot change them.
INSTANTIATE_TEST_SUITE_P(
    Types, InsereClausula,
    ::testing::Values(
        InsertCase{"Int", QVariant(int(17)), 0, 17},
        InsertCase{"Short", QVariant::fromValue<short>(-4), 0, -4},
        InsertCase{"Byte", QVariant::fromValue<uchar>(200), 0, 200},
        InsertCase{"Double", QVariant(2.75), 0, 2.75},
        InsertCase{"Float", QVariant::fromValue<float>(0.5f), 0, 0.5},
        InsertCase{"Date", QVariant(QDate(2024, 2, 29)), 1, QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        InsertCase{"DateTime", QVariant(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58))), 1,
                   QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58))},
        InsertCase{"Text", QVariant(QStringLiteral("ação 1")), 2, QStringLiteral("ação 1")}),
    [](const ::testing::TestParamInfo<InsertCase>& info) { return std::string(info.param.name); });

TEST_F(Rotinas, InvalidValueTypesInsertNothing)
{
    LimpaClausulaIn(42);
    // The type decides, not whether a conversion exists: int is accepted, yet qlonglong, uint and
    // bool are refused although QVariant could turn them into an int.
    const QList<QVariant> refused{QVariant(true), QVariant(qlonglong(5)), QVariant(uint(5)), QVariant(),
                                  QVariant::fromValue(nullptr), QVariant(QByteArray("x")), QVariant(QTime(1, 2))};
    for (const QVariant& v : refused) {
        EXPECT_EQ(failureOf([&] { InsereClausulaIn(42, v); }), QStringLiteral("Tipo de dado inválido!")) << v.typeName();
    }
    EXPECT_EQ(db().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA.CLAUSULA_IN WHERE CHAVE = 42")).toInt(), 0);
}

TEST_F(Rotinas, ClearingAKeyLeavesTheOthers)
{
    LimpaClausulaIn(43);
    LimpaClausulaIn(44);
    InsereClausulaIn(43, 1);
    // One key may hold several rows; with two under 43, clearing has to remove them all and still
    // leave the row of 44.
    InsereClausulaIn(43, 2);
    InsereClausulaIn(44, 3);
    LimpaClausulaIn(43);
    EXPECT_EQ(db().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA.CLAUSULA_IN WHERE CHAVE = 43")).toInt(), 0);
    EXPECT_EQ(db().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA.CLAUSULA_IN WHERE CHAVE = 44")).toInt(), 1);
}

TEST_F(Rotinas, FieldLookupWithAndWithoutExtraCondition)
{
    // The expected name comes from the database, so the test does not hang on the wording of the
    // demo data. It must not be empty, as it serves as a search key below.
    const QString name = db().ExecSQLScalar(
        QStringLiteral("SELECT RAZAO_SOCIAL FROM TORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1")).toString();
    ASSERT_FALSE(name.isEmpty());
    const QString table = QStringLiteral("TORVA_FIS.EMPRESA");
    EXPECT_EQ(BuscaValorCampo(table, QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"), 1.0),
              QVariant(name));
    // A numeric field comes back as its text.
    const QVariant code = BuscaValorCampo(table, QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL"), name);
    EXPECT_EQ(code.typeId(), QMetaType::QString);
    EXPECT_EQ(code, QVariant(QStringLiteral("1")));
    // No matching row gives a null value, not an error.
    EXPECT_TRUE(BuscaValorCampo(table, QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"), 999).isNull());
    EXPECT_EQ(BuscaValorCampo(table, QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"), 1,
                              QStringLiteral("CODIGO_EMPRESA < 2")),
              QVariant(name));
    // For company 1 both halves, 1 > 1 and 1 = 0, are false, so the condition discards the row
    // that the key found.
    EXPECT_TRUE(BuscaValorCampo(table, QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"), 1,
                                QStringLiteral("CODIGO_EMPRESA > 1 OR 1 = 0"))
                    .isNull());
}

TEST_F(Rotinas, NamesThatAreNotSqlNamesAreRefused)
{
    const QString t = QStringLiteral("TORVA_FIS.EMPRESA");
    const QString f = QStringLiteral("RAZAO_SOCIAL");
    const QString k = QStringLiteral("CODIGO_EMPRESA");
    // Table, field, key column and configuration name are broken one at a time. Names cannot be
    // bound as parameters the way values can, so they have to be checked before they become SQL
    // text.
    for (const auto& call : std::initializer_list<std::function<void()>>{
             [&] { BuscaValorCampo(t + QStringLiteral(" WHERE 1=1 --"), f, k, 1); },
             [&] { BuscaValorCampo(t, QStringLiteral("(SELECT 1)"), k, 1); },
             [&] { BuscaValorCampo(t, f, k + QStringLiteral(" = 1 OR 1"), 1); },
             [&] { BuscaConfiguracao(QStringLiteral("1 FROM DUAL; --")); }}) {
        const QString why = failureOf(call);
        EXPECT_TRUE(why.startsWith(QStringLiteral("Nome inválido"))) << why.toStdString();
    }
}

TEST_F(Rotinas, ConfigurationValueWithItsOwnTypeOrNull)
{
    db().ExecSQL(QStringLiteral("UPDATE TORVA.CONFIG_TORVA SET ATIVA_LOG_AUDITORIA = 1"));
    const QVariant flag = BuscaConfiguracao(QStringLiteral("ativa_log_auditoria"));
    EXPECT_EQ(flag.toInt(), 1);
    // Unlike BuscaValorCampo, which turns a number into text, this lookup must not return a string
    // for a numeric column.
    EXPECT_NE(flag.typeId(), QMetaType::QString);
    // With no row left in the table the answer is null, not an error.
    db().ExecSQL(QStringLiteral("DELETE TORVA.CONFIG_TORVA"));
    EXPECT_TRUE(BuscaConfiguracao(QStringLiteral("ativa_log_auditoria")).isNull());
}

TEST_F(Rotinas, CompanyLogoOrNothing)
{
    // There is no WHERE, so whichever company is current has no logo.
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIS.EMPRESA SET LOGOTIPO = NULL"));
    EXPECT_TRUE(RetornaLogoEmpresa().isNull());

    QImage logo(7, 5, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    // The buffer writes straight into png, which therefore has to be declared first and outlive
    // it.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(logo.save(&buffer, "PNG"));
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIS.EMPRESA SET LOGOTIPO = :1 WHERE CODIGO_EMPRESA = 1"), {png});
    const QImage read = RetornaLogoEmpresa();
    // Unequal sides would reveal a swapped width and height, and PNG is lossless, so the red pixel
    // must match exactly.
    EXPECT_EQ(read.size(), QSize(7, 5));
    EXPECT_EQ(read.pixelColor(3, 3), QColor(Qt::red));

    // On a closed connection the logo is simply null, whereas RetornaSequencial throws in the same
    // state.
    db().Close();
    EXPECT_TRUE(RetornaLogoEmpresa().isNull());
}

TEST_F(Rotinas, HomologationPresence)
{
    // HOMOLOGADO is null in this row and the answer is still true: the row's presence counts, not
    // its flag.
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, SEQUENCIAL_CONTA_CORRENTE,"
                                " ID_ESPECIE_COBRANCA, HOMOLOGADO) VALUES (90001, 7001, 3, NULL)"));
    EXPECT_TRUE(VerificaHomologacao(7001, 3));
    EXPECT_FALSE(VerificaHomologacao(7001, 4));
    // Swapped arguments must find nothing, which shows that each is matched against its own
    // column.
    EXPECT_FALSE(VerificaHomologacao(3, 7001));
}

TEST(TextHelpers, SubstituiTexto)
{
    EXPECT_EQ(SubstituiTexto(QStringLiteral("1.234,56"), QStringLiteral("."), QString()), QStringLiteral("1234,56"));
    EXPECT_EQ(SubstituiTexto(QStringLiteral("1.234.567,89"), QStringLiteral("."), QString()), QStringLiteral("1234567,89"));
    // Inserted text is not searched again; otherwise replacing a with aa would never end.
    EXPECT_EQ(SubstituiTexto(QStringLiteral("aXa"), QStringLiteral("a"), QStringLiteral("aa")), QStringLiteral("aaXaa"));
    // Matches run from the left without overlapping: the first two letters become b and the third
    // stays, giving ba.
    EXPECT_EQ(SubstituiTexto(QStringLiteral("aaa"), QStringLiteral("aa"), QStringLiteral("b")), QStringLiteral("ba"));
    EXPECT_EQ(SubstituiTexto(QStringLiteral("Abc"), QStringLiteral("a"), QStringLiteral("x")), QStringLiteral("Abc"));
    // An empty search text leaves the input as it is instead of matching between all the letters.
    EXPECT_EQ(SubstituiTexto(QStringLiteral("abc"), QString(), QStringLiteral("x")), QStringLiteral("abc"));
}

TEST(TextHelpers, SeparaTexto)
{
    // Each separator ends a piece even when the piece is empty, so a final separator adds an empty
    // one at the end.
    EXPECT_EQ(SeparaTexto(QStringLiteral("a||b|"), QStringLiteral("|")),
              (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b"), QString()}));
    // Line breaks are dropped, not treated as separators: c, d and e join into cde.
    EXPECT_EQ(SeparaTexto(QStringLiteral("a\r\nb|c\rd\ne"), QStringLiteral("|")),
              (QStringList{QStringLiteral("ab"), QStringLiteral("cde")}));
    // Each character of the second argument is a separator by itself.
    EXPECT_EQ(SeparaTexto(QStringLiteral("1;2,3"), QStringLiteral(";,")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_TRUE(SeparaTexto(QString(), QStringLiteral("|")).isEmpty());
    // Nothing but line breaks counts as empty input and gives no pieces, while a lone separator
    // gives two empty ones.
    EXPECT_TRUE(SeparaTexto(QStringLiteral("\r\n"), QStringLiteral("|")).isEmpty());
    EXPECT_EQ(SeparaTexto(QStringLiteral("|"), QStringLiteral("|")), (QStringList{QString(), QString()}));
}

TEST(Controls, HabilitaControlesLocksAndUnlocksTheWholeTree)
{
    QWidget window;
    // The controls sit at several depths, in the window and inside nested frames, so only a walk
    // down the whole tree reaches them. Their parents own them, and the window on the stack
    // deletes them all.
    auto* edit = new QLineEdit(&window);
    auto* panel = new QFrame(&window);
    auto* inner = new QFrame(panel);
    auto* check = new QCheckBox(inner);
    auto* innerEdit = new QLineEdit(inner);
    auto* button = new QPushButton(&window);
    auto* date = new QDateEdit(panel);
    auto* combo = new QComboBox(inner);
    auto* label = new QLabel(&window);
    auto* grid = new QTableView(&window);
    auto* group = new TRadioGroup(&window);
    group->setItems({QStringLiteral("A"), QStringLiteral("B")});

    HabilitaControles(&window, false);
    EXPECT_TRUE(edit->isEnabled());
    // Edits are made read-only but stay enabled, so their text can still be selected and copied.
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(innerEdit->isReadOnly());
    EXPECT_FALSE(check->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(date->isEnabled());
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_FALSE(group->isEnabled());
    // Frames have to stay enabled, because Qt disables the children along with a parent and the
    // edits inside would then be disabled too.
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_TRUE(inner->isEnabled());
    EXPECT_TRUE(label->isEnabled());
    EXPECT_TRUE(grid->isEnabled());

    HabilitaControles(&window, true);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_FALSE(innerEdit->isReadOnly());
    EXPECT_TRUE(check->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(date->isEnabled());
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_TRUE(group->isEnabled());
}

TEST(Files, DiretorioExiste)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    // The link points to a directory and must be followed to its target.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("sub")), dir.filePath(QStringLiteral("link"))));
    EXPECT_TRUE(DiretorioExiste(dir.path()));
    EXPECT_TRUE(DiretorioExiste(dir.filePath(QStringLiteral("link"))));
    // Existing is not enough; a plain file must be told apart from a directory.
    EXPECT_FALSE(DiretorioExiste(file));
    EXPECT_FALSE(DiretorioExiste(dir.filePath(QStringLiteral("none"))));
    // QDir takes an empty path for the current directory, so a check resting on that alone would
    // answer true here.
    EXPECT_FALSE(DiretorioExiste(QString()));
}

} // namespace
