/*
 * Checks where a setting comes from and in what form: an environment variable wins over the file
 * named by KELMORAN_SETTINGS, which wins over kelmoran.ini in the settings directory. The tests
 * write small files into a temporary directory and point setSettingsDir at it, while the fixture's
 * guard keeps the machine's own values out. A missing value is an empty optional from setting but
 * an exception from requireSetting. The last tests cover secrets, which are accepted from a file
 * only if its permissions shut out other users.
 */
#include "core/Settings.h"
#include "boleto_service/ClienteServico.h"
#include "core/Cipher.h"
#include "core/CoreTestSupport.h"
#include "core/Rotinas.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace kel::core;

namespace {

using coretest::EnvGuard;

// ASSERT_TRUE needs a void function and returns from this one only, so after a failed open the
// calling test goes on, already marked as failed. The destructor of f flushes and closes the file
// before the caller reads it.
void write(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

class SettingsTest : public ::testing::Test {
protected:
    // Declared before dir and so destroyed after it: the temporary directory is removed first,
    // then the variables and the settings directory are put back.
    EnvGuard env{"KELMORAN_SETTINGS", "KELMORAN_TEST_SETTING"};
    QTemporaryDir dir;
};

TEST_F(SettingsTest, EnvironmentFirstThenNamedFileThenDirectoryFile)
{
    const QString named = dir.filePath("named.ini");
    write(named, "[cipher]\nkey=from named file\n");
    QDir(dir.path()).mkdir("db");
    write(dir.filePath("db/kelmoran.ini"), "[cipher]\nkey=from directory\n[role]\npassword=pw\n");
    setSettingsDir(dir.filePath("db"));

    // The sources are switched on from the weakest to the strongest, so each check shows the new
    // one overriding the one before.
    EXPECT_EQ(setting("cipher", "key", "KELMORAN_TEST_SETTING"), QString("from directory"));
    qputenv("KELMORAN_SETTINGS", named.toUtf8());
    EXPECT_EQ(setting("cipher", "key", "KELMORAN_TEST_SETTING"), QString("from named file"));
    // Not in the named file: the directory's file still answers.
    EXPECT_EQ(setting("role", "password", nullptr), QString("pw"));
    qputenv("KELMORAN_TEST_SETTING", "from environment");
    EXPECT_EQ(setting("cipher", "key", "KELMORAN_TEST_SETTING"), QString("from environment"));
    // An empty variable counts as not set.
    qputenv("KELMORAN_TEST_SETTING", "");
    EXPECT_EQ(setting("cipher", "key", "KELMORAN_TEST_SETTING"), QString("from named file"));
}

TEST_F(SettingsTest, FileSyntax)
{
    // Group and key names match regardless of case and outer blanks. Only the first = divides a
    // line, and ; or # starts a comment only at its beginning, so a=b;c#d stays whole. Quotes keep
    // the blanks inside them and are removed themselves.
    write(dir.filePath("kelmoran.ini"),
          "; comment\r\n"
          "# comment=x\r\n"
          "[Other]\r\n"
          "key=wrong group\r\n"
          "[ CIPHER ]\r\n"
          "  Key =  a=b;c#d  \r\n"
          "quoted=\"  with blanks \"\r\n"
          "empty=\r\n");
    setSettingsDir(dir.path());
    EXPECT_EQ(setting("cipher", "key", nullptr), QString("a=b;c#d"));
    EXPECT_EQ(setting("cipher", "quoted", nullptr), QString("  with blanks "));
    // An entry with no value gives an empty string and an absent one gives nothing, so callers can
    // tell them apart.
    EXPECT_EQ(setting("cipher", "empty", nullptr), QString(""));
    EXPECT_EQ(setting("cipher", "missing", nullptr), std::nullopt);
    EXPECT_EQ(setting("other", "key", nullptr), QString("wrong group"));
}

// A setting read with its blanks kept is everything after the first "=".
TEST_F(SettingsTest, BlanksKeptAreNotTrimmed)
{
    // Keeping blanks does not keep the line end: the CR before the LF is no part of the value.
    // Quotes are removed in both modes, so " q " reads the same either way.
    write(dir.filePath("kelmoran.ini"),
          "[cipher]\r\n"
          "  outer =  a b  \r\n"
          "inner=x=y \n"
          "quoted=\" q \"\n"
          "plain=abc\n");
    setSettingsDir(dir.path());
    const struct {
        const char* key;
        const char* kept;
        const char* trimmed;
    } cases[] = {
        {"outer", "  a b  ", "a b"},
        {"inner", "x=y ", "x=y"},
        {"quoted", " q ", " q "},
        {"plain", "abc", "abc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(setting("cipher", c.key, nullptr, Blanks::Kept), QString(c.kept)) << c.key;
        EXPECT_EQ(requireSetting("cipher", c.key, nullptr, Blanks::Kept), QString(c.kept)) << c.key;
        EXPECT_EQ(setting("cipher", c.key, nullptr), QString(c.trimmed)) << c.key;
    }
}

TEST_F(SettingsTest, MissingSettingIsAClearError)
{
    EXPECT_EQ(setting("cipher", "key", "KELMORAN_TEST_SETTING"), std::nullopt);
    try {
        requireSetting("cipher", "key", "KELMORAN_TEST_SETTING");
        FAIL() << "no error";
    } catch (const SettingsError& e) {
        // The message names both places where the value can be supplied, the variable and the line
        // to write in the file.
        EXPECT_TRUE(e.message().contains("KELMORAN_TEST_SETTING")) << e.what();
        EXPECT_TRUE(e.message().contains("[cipher] key=")) << e.what();
    }
    // Present but empty is not set either.
    write(dir.filePath("kelmoran.ini"), "[cipher]\nkey=\n");
    setSettingsDir(dir.path());
    EXPECT_THROW(requireSetting("cipher", "key", nullptr), SettingsError);
}

TEST_F(SettingsTest, NamedFileThatDoesNotExistIsAnError)
{
    // Here even setting throws, though it returns nothing for a merely absent value; passing on to
    // the next source would hide a mistyped path.
    const QString path = dir.filePath("nao_existe.ini");
    qputenv("KELMORAN_SETTINGS", path.toUtf8());
    try {
        setting("cipher", "key", nullptr);
        FAIL() << "no error";
    } catch (const SettingsError& e) {
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(path))) << e.what();
    }
}

} // namespace

namespace {

// A secret is taken only from a file that no other user may read or change;
// an ordinary setting is read from any file.
TEST_F(SettingsTest, ASecretComesOnlyFromAFileOfItsOwnerAlone)
{
    const QString path = dir.filePath("kelmoran.ini");
    write(path, "[cipher]\nkey=Xq7-chave\nmodo=x\n");
    setSettingsDir(dir.path());
    // A single read or write bit for the group or for others is enough to refuse the file, while
    // the owner's read bit alone is enough to accept it.
    const struct {
        QFileDevice::Permissions mode;
        bool refused;
    } cases[] = {
        {QFileDevice::ReadOwner | QFileDevice::WriteOwner, false},
        {QFileDevice::ReadOwner, false},
        {QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup, true},
        {QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::WriteGroup, true},
        {QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther, true},
        {QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::WriteOther, true},
        {QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::number(int(c.mode), 16).toStdString());
        ASSERT_TRUE(QFile::setPermissions(path, c.mode));
        // The ordinary setting is read from the same file in each mode, so the refusal hangs on
        // Kind::Secret and not on the file as a whole.
        EXPECT_EQ(setting("cipher", "modo", nullptr), QString("x"));
        if (!c.refused) {
            EXPECT_EQ(setting("cipher", "key", nullptr, Blanks::Trimmed, Kind::Secret), QString("Xq7-chave"));
            continue;
        }
        try {
            requireSetting("cipher", "key", nullptr, Blanks::Trimmed, Kind::Secret);
            ADD_FAILURE() << "read from an open file";
        } catch (const UnsafeSettingsFile& e) {
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(path))) << e.what();
            EXPECT_TRUE(e.message().contains("chmod 600")) << e.what();
            // The message gives the path and the remedy but no part of the secret, since error
            // texts may end up on screen or in logs.
            EXPECT_FALSE(e.message().contains("Xq7")) << e.what();
        }
    }
    // The environment's value needs no file.
    qputenv("KELMORAN_TEST_SETTING", "do ambiente");
    // The file still has the last, refused mode, so getting an answer shows that its permissions
    // do not matter once the variable is set.
    EXPECT_EQ(setting("cipher", "key", "KELMORAN_TEST_SETTING", Blanks::Trimmed, Kind::Secret), QString("do ambiente"));
}

// Every secret of the installation is read as one: the text cipher's key, the
// database role's password and the boleto service's token.
TEST_F(SettingsTest, TheInstallationsSecretsAreRefusedFromAnOpenFile)
{
    // Clears the variables of these secrets too, because a value in the environment would answer
    // before the file and nothing would be refused.
    EnvGuard semSegredos{"KELMORAN_CIPHER_KEY", "KELMORAN_ROLE_PASSWORD", "KELMORAN_PLUGBOLETO_TOKEN"};
    const QString path = dir.filePath("kelmoran.ini");
    write(path,
          "[cipher]\nkey=chave\n[database]\nrole_password=SENHA\n"
          "[plugboleto]\nEnderecoServico=https://servico.exemplo/api/v1/\nCnpjSoftwareHouse=11222333000181\n"
          "TokenSoftwareHouse=0123456789abcdef\nCnpjCedente=99888777000166\n");
    setSettingsDir(dir.path());
    // The secrets are read through the routines that use them, not through setting, so one that
    // forgot to ask for Kind::Secret would fail here.
    const struct {
        const char* name;
        std::function<void()> read;
    } readers[] = {
        {"cipher key", [] { kel::core::Criptografia("E", "Abc", ""); }},
        {"role password", [] { kel::core::SenhaPapel(); }},
        {"service token", [] { kel::plugboleto::ConfiguracaoServico::daInstalacao(); }},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.name);
        // Opened to others again in each round, because the round before ended with the file
        // closed to them.
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        const QString why = coretest::failureOf(r.read);
        EXPECT_TRUE(why.contains("chmod 600")) << why.toStdString();
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // An empty text means nothing was thrown: the same read works as soon as the permissions
        // are corrected, so the refusal is not remembered.
        EXPECT_EQ(coretest::failureOf(r.read), QString());
    }
}

} // namespace
