#include "hostdb/HostDb.h"
#include "platform/db/Query.h"
#include "DigestProbe.h"
#include <QFile>
#include <QImage>
#include <QPasswordDigestor>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace {

// The default empty list lets statements without placeholders share this helper with those that
// bind values by position, such as :1 and :2.
QVariant scalar(Connection& c, const QString& sql, const QVariantList& values = {})
{
    return c.ExecSQLScalar(sql, values);
}

// Runs f, expects a DbError and returns its message.
template <typename F>
QString errorOf(F&& f)
{
    // Only DbError is caught. Another exception type leaves the helper and fails the test through
    // the framework, so it can't pass for a refusal by the database.
    try {
        f();
    } catch (const DbError& e) {
        return e.message();
    }
    // The failure is non-fatal and the test runs on with a null string. The callers then look for
    // a non-empty text in it, which a null string doesn't hold, so they report a second failure at
    // the place of the call.
    ADD_FAILURE() << "no DbError";
    return QString();
}

std::unique_ptr<Connection> openFile(const QString& path, const QString& user, const QString& password)
{
    // The connection is owned from the start, so a login that throws in Open still destroys it on
    // the way out. The login tests rely on this when they open with wrong passwords and drop the
    // result.
    auto c = std::make_unique<Connection>();
    c->Database = path;
    c->UserName = user;
    c->Password = password;
    // Open comes last because the login uses the three fields set above it.
    c->Open();
    return c;
}

} // namespace

// One table of each schema, with columns that the system reads, answers through
// its Oracle name on a database without demo rows.
TEST(HostDbSchema, TablesOfEverySchemaAnswerThroughOracleNames)
{
    auto c = hostdb::openEmptyInMemory();
    // The columns are named one by one instead of with an asterisk, so a column lacking from a
    // table makes Open throw. The schema prefix is part of what is tested: the same connection
    // must resolve names from several schemas.
    const char* const statements[] = {
        "SELECT CHAVE, NUMERO, DATA, CARACTER FROM TORVA.CLAUSULA_IN",
        "SELECT ATIVA_LOG_AUDITORIA, CALCULO_MULTA, CALCULO_MORA, APROVACAO_PAGAMENTO FROM TORVA.CONFIG_TORVA",
        "SELECT USUARIO, DATA, FORM, ACTION, OBSERVACAO FROM TORVA.LOG_TORVA",
        "SELECT CODIGO_EMPRESA, RAZAO_SOCIAL, TIPO_PESSOA, CGC, ENDERECO, BAIRRO, CIDADE, UF, CEP, LOGOTIPO FROM TORVA_FIS.EMPRESA",
        "SELECT USERNAME, PERMITE_DESFAZER_REMESSA_BANC FROM TORVA_RH.FUNCIONARIO",
        "SELECT SITUACAO, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO FROM TORVA_MAT.NOTA_SAIDA",
        "SELECT CPF_CNPJ, ENDERECO, CEP FROM TORVA_VEN.ENTIDADE",
        "SELECT SITUACAO, FORMA_EMISSAO, CHAVE_ACESSO FROM TORVA_NFE.NOTA_FISCAL",
        "SELECT SEQUENCIAL_REMESSA, NUMERO_REMESSA, SITUACAO, ARQUIVO, MENSAGEM, ID_LAYOUT_REM FROM TORVA_FIN.REMESSA",
        "SELECT ID_ARQUIVO_RETORNO, SEU_NUMERO, NOSSO_NUMERO_CORRESPONDENTE, VALOR_BRUTO, CONCILIADO, REJEITADO, "
        "OBS_IMPORTACAO, IDENTIFICADOR_TITULO_BANCO FROM TORVA_FIN.ARQUIVO_RETORNO",
        "SELECT ID_LOG_RETORNO, ESTRUTURA, REGISTROS, IMPORTADOS, REJEITADOS, PROCESSADO, EXCLUIDO FROM TORVA_FIN.LOG_RETORNO",
        "SELECT TIPO_REMESSA, UTILIZA_COBREBEMX, DIRETORIO_REMESSA_CONTA, VALIDA_PREFIXO_EXT_RETORNO FROM TORVA_FIN.CONTA_CORRENTE",
        "SELECT versao_patch, homologado, chave_remessa_retorno FROM TORVA_FIN.HOMOLOGACAO_BOLETO",
        "SELECT OCORRENCIA_PLUGBOLETO FROM TORVA_FIN.V_TIPO_INSTRUCAO_PLUGBOLETO",
    };
    for (const char* sql : statements) {
        // The loop carries on after a failed expectation, and the trace adds the statement to the
        // failure so that the table at fault can be told from the others.
        SCOPED_TRACE(sql);
        Query q(c.get());
        q.setSQL(QString::fromLatin1(sql));
        EXPECT_NO_THROW(q.Open());
        // Zero rows show that the empty database has the tables without the demo data. The demo
        // database has rows in some of the same tables, such as the company table.
        EXPECT_EQ(q.RecordCount(), 0);
    }
}

// The check is relative: it takes whatever number the sequence gives first and asks for the next
// one. If the first read gives 41, the second must give 42. A sequence may therefore start
// anywhere, but it can't skip numbers or repeat one between two reads on a connection.
TEST(HostDbSchema, SequencesAdvanceByOne)
{
    auto c = hostdb::openEmptyInMemory();
    for (const char* name : {"TORVA_FIN.SQ_REMESSA", "TORVA_FIN.SQ_RETORNO", "TORVA_FIN.SQ_ARQUIVO_RETORNO",
                             "TORVA_FIN.SQ_LOG_RETORNO", "TORVA_FIN.SQ_LOG_RETORNO_ITEM", "TORVA_FIN.SQ_LOG_RETORNO_ERRO",
                             "TORVA_FIN.SQ_INSTRUCAO_TITULO", "TORVA_FIN.SQ_MOVIMENTO_BANCARIO", "TORVA_FIN.SQ_RECEB_TITULO",
                             "TORVA_FIN.SQ_RECEBIMENTO_FATURA", "TORVA_FIN.SQ_RELAC_ABATIMENTO_COBRANCA",
                             "TORVA_FIN.SQ_ERROS_REMESSA_PLUGBOLETO", "TORVA_FIN.SQ_HISTORICO_HOMOLOGACAO",
                             "TORVA.SQ_NOTIFICACAO", "TORVA.SQ_NOTIFICACAO_ANEXO"}) {
        SCOPED_TRACE(name);
        const QString sql = QStringLiteral("SELECT %1.NEXTVAL SEQUENCIAL FROM DUAL").arg(QLatin1String(name));
        // Reading NEXTVAL has a side effect, so the same text run twice must give two different
        // numbers. A result cached by statement text would fail here.
        const qint64 first = scalar(*c, sql).toLongLong();
        EXPECT_EQ(scalar(*c, sql).toLongLong(), first + 1);
    }
}

// Gives each test its own folder with a freshly made demo file. The framework builds a new fixture
// object per test, so what one test does to the file can't reach another.
class HostDbFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // path in a folder that could not be made.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("demo.db"));
        hostdb::createDemoDatabase(path);
    }
    // Owns the folder and deletes it with its contents when the fixture is destroyed. Connections
    // opened in a test body are locals and have closed by then.
    QTemporaryDir dir;
    QString path;
};

TEST_F(HostDbFile, LoginIsCheckedAgainstTheDatabaseUsers)
{
    // The user name folds to upper case; the password is compared exactly.
    auto c = openFile(path, QStringLiteral("kelmoran"), QString::fromLatin1(hostdb::kDemoPassword));
    EXPECT_TRUE(c->Connected());
    // The login was typed in lower case, yet USER gives the upper-case name. Rows that store the
    // user name are compared with USER in other statements, so the folded form is the one that has
    // to be kept.
    EXPECT_EQ(scalar(*c, QStringLiteral("select user \"USER\" from dual")).toString(), QStringLiteral("KELMORAN"));

    // The first case differs from the accepted password only in the case of one letter. The others
    // are a wrong password for a known user, an unknown user and an empty login. They must give
    // the same error code, so the message doesn't tell which half of the login was wrong.
    struct Case { const char* user; const char* password; } wrong[] = {
        {"KELMORAN", "Demo"}, {"KELMORAN", "wrong-secret-1"}, {"NOBODY", "demo"}, {"", ""}};
    for (const Case& w : wrong) {
        SCOPED_TRACE(w.user);
        const QString msg = errorOf([&] { openFile(path, QString::fromLatin1(w.user), QString::fromLatin1(w.password)); });
        EXPECT_TRUE(msg.startsWith(QStringLiteral("ORA-01017"))) << msg.toStdString();
        // The empty password is left out because every string contains the empty string, and the
        // check below would fail for it whatever the message said.
        if (*w.password)
            EXPECT_FALSE(msg.contains(QString::fromLatin1(w.password)));
    }
}

// The stored row of a user or role: salt and hash.
QStringList storedSecret(const QString& path, const char* table, const char* keyColumn, const QString& name)
{
    sqlite3* db = nullptr;
    QStringList row;
    // The file is opened read-only through the SQLite API, not through Connection, so that the
    // test sees the stored text itself. A failure at this or a later step leaves the list empty,
    // and the caller's check for two entries reports it.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // Table and column names can't be bound as parameters, so they are joined into the text.
        // They come from the constants of the calling test, and the key value is bound.
        const QByteArray sql = QByteArray("SELECT SALT, HASH FROM \"") + table + "\" WHERE " + keyColumn + " = ?";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
            const QByteArray n = name.toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes, so the binding doesn't
            // depend on how long the local byte array lives.
            sqlite3_bind_text(st, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW)
                for (int i = 0; i < 2; ++i)
                    row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
        }
        // The statement must be finalized before the close below, since sqlite3_close refuses to
        // close a connection with live statements. A null statement, left by a failed prepare, is
        // accepted and does nothing.
        sqlite3_finalize(st);
    }
    // Runs after a failed open too, because sqlite3_open_v2 usually hands back a handle even then
    // and that handle has to be released.
    sqlite3_close(db);
    return row;
}

// Users' and roles' passwords are kept as PBKDF2-HMAC-SHA256 with a salt of
// their own, never in clear.
TEST_F(HostDbFile, SecretsAreKeptAsPbkdf2Hashes)
{
    const struct {
        const char* table;
        const char* keyColumn;
        QString name;
        QString secret;
    } cases[] = {
        {"SYS$USERS", "USERNAME", QStringLiteral("KELMORAN"), QString::fromLatin1(hostdb::kDemoPassword)},
        {"SYS$ROLES", "ROLE_NAME", QStringLiteral("TORVA_USER"), hostdb::demoRolePassword()},
    };
    QStringList salts;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const QStringList row = storedSecret(path, c.table, c.keyColumn, c.name);
        // Fatal on purpose: the lines below index both entries. It also means that the comparison
        // after the loop is reached only when two salts were collected.
        ASSERT_EQ(row.size(), 2);
        const QString& salt = row[0];
        // The salt is kept as 32 characters of text, and those characters themselves, not bytes
        // decoded from them, are what goes into the derivation below.
        EXPECT_EQ(salt.size(), 32);
        // Repeats the derivation independently with 100000 rounds and 32 bytes of output, which
        // become 64 hexadecimal characters. A change of digest, rounds, length or salt encoding
        // makes the stored hash differ, and existing files could no longer be logged into.
        const QByteArray expected = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, c.secret.toUtf8(),
                                                                       salt.toLatin1(), 100000, 32);
        // The stored text carries the digest name and the round count before the hash, separated
        // by dollar signs. The comparison covers the whole string, so this layout is fixed as well
        // as the hash.
        EXPECT_EQ(row[1], QStringLiteral("pbkdf2-sha256$100000$") + QString::fromLatin1(expected.toHex()));
        EXPECT_FALSE(row[1].contains(c.secret));
        salts << salt;
    }
    // Salts shared between rows would let equal passwords show as equal hashes. One user and one
    // role are compared here.
    EXPECT_NE(salts[0], salts[1]);
}

// A login costs one full derivation whether or not the name exists, so that
// the time taken does not tell which names do.
TEST_F(HostDbFile, AnUnknownUserCostsTheSameDerivation)
{
    const struct {
        const char* user;
        const char* password;
        bool opens;
    } cases[] = {
        {"KELMORAN", "demo", true},
        {"KELMORAN", "wrong-secret-1", false},
        {"NOBODY", "demo", false},
        {"OUTRO_NOME", "wrong-secret-1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        // Making the demo file may derive keys too, and the earlier cases of this loop have added
        // theirs. Clearing just before the login leaves only what this one attempt costs.
        digestprobe::iterations().clear();
        bool opened = true;
        try {
            openFile(path, QString::fromLatin1(c.user), QString::fromLatin1(c.password));
        } catch (const DbError&) {
            opened = false;
        }
        EXPECT_EQ(opened, c.opens);
        // The braces make a list with one element of value 100000. The comparison therefore fails
        // for a login that skips the derivation (an empty list), runs it twice (two elements) or
        // uses another round count.
        EXPECT_EQ(digestprobe::iterations(), QList<int>{100000});
    }
}

TEST_F(HostDbFile, ReplacesAnExistingFile)
{
    {
        // SetUp has already put a valid database at this path, so truncating it and writing plain
        // text leaves a file that can't be opened as a database. The inner block closes the file,
        // which flushes the text before the next call replaces it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a database");
    }
    hostdb::createDemoDatabase(path);
    auto c = openFile(path, QString::fromLatin1(hostdb::kDemoUser), QString::fromLatin1(hostdb::kDemoPassword));
    // Two companies show that the new file is complete and usable, not merely present.
    EXPECT_EQ(scalar(*c, QStringLiteral("SELECT COUNT(*) FROM TORVA_FIS.EMPRESA")).toLongLong(), 2);
    // Nothing but the database is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// The demo role password is drawn when a demo database is made: a letter,
// then 28 upper-case letters and digits; each database takes its own.
TEST(HostDbRole, DemoRolePasswordIsDrawnForEachDatabase)
{
    // The pattern is anchored at both ends, so a password of 30 characters fails although it
    // contains a matching run of 29. With a letter first and only letters and digits after it, the
    // password can stand unquoted in a SET ROLE statement, which the tests below build by joining
    // text.
    static const QRegularExpression rule(QRegularExpression::anchoredPattern(QStringLiteral("[A-Z][A-Z0-9]{28}")));
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        const QString p = hostdb::newRolePassword();
        EXPECT_TRUE(rule.match(p).hasMatch()) << p.toStdString();
        seen.insert(p);
    }
    // Twenty draws from so large a space don't collide in practice, so a smaller set means that
    // the generator repeats itself.
    EXPECT_EQ(seen.size(), 20);
    EXPECT_TRUE(rule.match(hostdb::demoRolePassword()).hasMatch());
    // Two calls must give the same value: the shared demo password is drawn once and kept, unlike
    // newRolePassword, which draws anew. Tests that pass it to a demo database made earlier depend
    // on that.
    EXPECT_EQ(hostdb::demoRolePassword(), hostdb::demoRolePassword());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("own.db"));
    const QString own = hostdb::newRolePassword();
    // The second argument gives this file a role password of its own in place of the shared one.
    // The shared password must then be refused here and the file's own accepted.
    hostdb::createDemoDatabase(path, own);
    auto c = openFile(path, QString::fromLatin1(hostdb::kDemoUser), QString::fromLatin1(hostdb::kDemoPassword));
    const QString other = errorOf([&] { c->ExecSQL(QStringLiteral("SET ROLE TORVA_USER IDENTIFIED BY ") + hostdb::demoRolePassword()); });
    EXPECT_TRUE(other.startsWith(QStringLiteral("ORA-01979"))) << other.toStdString();
    // Runs on the connection that has just been refused, so this also shows that a failed attempt
    // doesn't stop a later correct one.
    c->ExecSQL(QStringLiteral("SET ROLE TORVA_USER IDENTIFIED BY ") + own);
    EXPECT_TRUE(hostdb::roleEnabled(*c, QStringLiteral("TORVA_USER")));
}

// Enabling a role is a step apart from logging in: the role is off on a new connection, stays off
// after a refusal and turns on only with the right password. A wrong password and an unknown role
// give different error codes.
TEST(HostDbRole, SetRoleChecksThePassword)
{
    auto c = hostdb::openDemoInMemory();
    EXPECT_FALSE(hostdb::roleEnabled(*c, QStringLiteral("TORVA_USER")));
    const QString wrong = QStringLiteral("WRONGROLEPASSWORD123");
    QString msg = errorOf([&] { c->ExecSQL(QStringLiteral("SET ROLE TORVA_USER IDENTIFIED BY ") + wrong); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("ORA-01979"))) << msg.toStdString();
    // The password is part of the statement text, so an error message that quoted the statement
    // would reveal it.
    EXPECT_FALSE(msg.contains(wrong));
    EXPECT_FALSE(hostdb::roleEnabled(*c, QStringLiteral("TORVA_USER")));

    msg = errorOf([&] { c->ExecSQL(QStringLiteral("SET ROLE OTHER_ROLE IDENTIFIED BY X1")); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("ORA-01924"))) << msg.toStdString();

    c->ExecSQL(QStringLiteral("SET ROLE TORVA_USER IDENTIFIED BY ") + hostdb::demoRolePassword());
    EXPECT_TRUE(hostdb::roleEnabled(*c, QStringLiteral("TORVA_USER")));
}

// The current company is state of the connection: SET_EMPRESA writes it and Get_Empresa reads it
// back. A refused call must leave the earlier value in place, which is why the company is read
// again after the refusals.
TEST(HostDbPackages, SetEmpresaAndGetEmpresa)
{
    auto c = hostdb::openDemoInMemory();
    const QString get = QStringLiteral("select TORVA.PKG_TORVA.Get_Empresa EMPRESA from dual");
    const QString set = QStringLiteral("BEGIN TORVA.PKG_TORVA.SET_EMPRESA(:empresa); END;");
    EXPECT_EQ(scalar(*c, get).toLongLong(), 1);
    // The number is bound as a floating-point value, so the procedure has to accept a whole number
    // that arrives as 2.0.
    c->ExecSQL(set, {2.0});
    EXPECT_EQ(scalar(*c, get).toLongLong(), 2);

    // 77 has a valid form but belongs to no company, which gives a different message from the
    // values below that can't be a company number at all. The company stays 2.
    const QString msg = errorOf([&] { c->ExecSQL(set, {77.0}); });
    EXPECT_TRUE(msg.contains(QStringLiteral("empresa inexistente"))) << msg.toStdString();
    EXPECT_EQ(scalar(*c, get).toLongLong(), 2);

    // Covers values too large for an integer in either direction, a fraction, and a whole number
    // that is still out of range. The range has to be checked before the value is converted,
    // because converting 1e300 to an integer is undefined in C++.
    for (const QVariant& fora : {QVariant(1e300), QVariant(-1e300), QVariant(2.5), QVariant(1e12)}) {
        const QString err = errorOf([&] { c->ExecSQL(set, {fora}); });
        EXPECT_TRUE(err.contains(QStringLiteral("empresa inválida"))) << err.toStdString();
    }
    EXPECT_EQ(scalar(*c, get).toLongLong(), 2);

    // A connection without a default company sets company 0.
    c->ExecSQL(set, {0.0});
    EXPECT_EQ(scalar(*c, get).toLongLong(), 0);
}

// A user without a row gets null from the rights functions, which is not the same as a stored 0.
// Callers that want a number wrap them in NVL, as one of the statements in the demo tests does.
TEST(HostDbPackages, RightsComeFromTheUsersRow)
{
    auto c = hostdb::openDemoInMemory();
    const QString sql = QStringLiteral(
        "SELECT torva.pkg_torva.get_NO_INSERT INS, torva.pkg_torva.get_NO_UPDATE UPD, torva.pkg_torva.get_NO_DELETE DEL FROM DUAL");
    Query q(c.get());
    q.setSQL(sql);
    q.Open();
    EXPECT_TRUE(q.FieldByName(QStringLiteral("INS")).IsNull());
    EXPECT_TRUE(q.FieldByName(QStringLiteral("DEL")).IsNull());
    c->ExecSQL(QStringLiteral("INSERT INTO TORVA.DIREITO_USUARIO (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES (:1, 0, 1, 1)"),
               {QString::fromLatin1(hostdb::kDemoUser)});
    // The rows were fetched by the earlier Open, so the query is closed and opened again to call
    // the functions after the insert. The values 0, 1, 1 also show that the insert right is not
    // mixed up with the other two.
    q.Close();
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("INS")).AsInteger(), 0);
    EXPECT_EQ(q.FieldByName(QStringLiteral("UPD")).AsInteger(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("DEL")).AsInteger(), 1);
}

// The direction is chosen by the third argument. With REM a code of the system becomes the bank's
// two-character text, and with RET a code of the bank becomes a number of the system: for bank
// 237, code 6 gives "06" on the way out and 20 on the way back. An unknown code or bank gives null
// and no error.
TEST(HostDbPackages, TrocaInstrucaoCobrancaMapsBothWays)
{
    auto c = hostdb::openDemoInMemory();
    struct Case { int bank; int code; const char* kind; QVariant expected; } cases[] = {
        {237, 1, "REM", QStringLiteral("01")},
        {237, 6, "REM", QStringLiteral("06")},
        {237, 6, "RET", 20},     // the same bank code, coming back, is the settlement
        {237, 2, "RET", 21},
        {237, 99, "RET", QVariant()},
        {999, 1, "REM", QVariant()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(k.bank).arg(k.code).arg(QLatin1String(k.kind)).toStdString());
        const QVariant v = scalar(*c, QStringLiteral(
            "SELECT TORVA_FIN.PKG_INSTRUCAO_COBRANCA.TROCA_INSTRUCAO_COBRANCA(:1, :2, :3) R FROM DUAL"),
            {k.bank, k.code, QString::fromLatin1(k.kind)});
        // The type of the expected value picks the comparison, and null has to be tested first
        // because an empty QVariant has no type to look at. Text is compared as text so that the
        // leading zero counts: "01" and "1" would be equal as numbers.
        if (k.expected.isNull())
            EXPECT_TRUE(v.isNull());
        else if (k.expected.typeId() == QMetaType::QString)
            EXPECT_EQ(v.toString(), k.expected.toString());
        else
            EXPECT_EQ(v.toLongLong(), k.expected.toLongLong());
    }
}

TEST(HostDbPackages, ValorAbertoIsValueLessReceipts)
{
    auto c = hostdb::openDemoInMemory();
    const QString sql = QStringLiteral("SELECT TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(:1) V FROM DUAL");
    // Title 1000 has no receipt in the demo data, so its open amount is its whole value of 150.
    EXPECT_DOUBLE_EQ(scalar(*c, sql, {1000}).toDouble(), 150.0);
    c->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, "
                              "VALOR_BRUTO, VALOR_LIQUIDO) VALUES (1, 1000, 49.99, 49.99)"));
    // 150.00 - 49.99 = 100.01. The comparison allows for a few units of rounding in the last
    // place, which a subtraction of binary fractions needs.
    EXPECT_DOUBLE_EQ(scalar(*c, sql, {1000}).toDouble(), 100.01);
    // An unknown title gives null and not 0, so it can't be taken for a title that is fully paid.
    EXPECT_TRUE(scalar(*c, sql, {424242}).isNull());
}

// The procedure has two forms. Without an argument it unlinks the instructions whose keys stand
// under key 0 of the IN-list table, and with a remittance number it unlinks those of that
// remittance. Unlinking sets the column to null and keeps the instruction row.
TEST(HostDbPackages, RemoveInstrucaoRemessaByKeyZeroAndByRemittance)
{
    auto c = hostdb::openDemoInMemory();
    c->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, NUMERO_REMESSA) "
                              "VALUES (500, 1, 237, 1)"));
    c->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = 500"));
    const QVariant linked = QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_REMESSA = 500");
    const qint64 all = scalar(*c, linked.toString()).toLongLong();
    // With fewer than two linked instructions, removing one would leave none, and the first form
    // could not be told from one that clears the whole remittance.
    ASSERT_GE(all, 2);
    const QVariant someKey = scalar(*c, QStringLiteral("SELECT MIN(SEQUENCIAL_INSTRUCAO_RECEBER) FROM TORVA_FIN.INSTRUCAO_TITULO"));

    // Key 0 is emptied first so that the list holds exactly the one instruction inserted next. A
    // row left there would be unlinked too and spoil the count of all - 1.
    c->ExecSQL(QStringLiteral("DELETE TORVA.CLAUSULA_IN WHERE CHAVE = 0"));
    c->ExecSQL(QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, :1)"), {someKey});
    c->ExecSQL(QStringLiteral("BEGIN TORVA_FIN.PKG_INSTRUCAO_TITULO.REMOVE_INSTRUCAO_REMESSA; END;"));
    EXPECT_EQ(scalar(*c, linked.toString()).toLongLong(), all - 1);
    EXPECT_TRUE(scalar(*c, QStringLiteral("SELECT SEQUENCIAL_REMESSA FROM TORVA_FIN.INSTRUCAO_TITULO "
                                          "WHERE SEQUENCIAL_INSTRUCAO_RECEBER = :1"), {someKey}).isNull());

    // The list under key 0 is still filled, yet this form goes by the remittance number and takes
    // the instructions that the first call left.
    c->ExecSQL(QStringLiteral("BEGIN TORVA_FIN.PKG_INSTRUCAO_TITULO.REMOVE_INSTRUCAO_REMESSA(:rem); END;"), {500});
    EXPECT_EQ(scalar(*c, linked.toString()).toLongLong(), 0);
}

TEST(HostDbPackages, TextAndTitleNumberFunctions)
{
    auto c = hostdb::openDemoInMemory();
    // An empty QVariant as the expected value means that the result must be null. A text without
    // digits gives null, as Oracle treats an empty string as null. The check digit for portfolio
    // 19 and number 2 weighs the digits from the right by 2 to 7, repeating: 2 × 2 + 9 × 7 + 1 × 2
    // = 69, the remainder by 11 is 3, and 11 - 3 = 8. For dates, 748 alone gives the eight-digit
    // form here, also when bound as 748.0; the other banks and a null bank give day, month and
    // two-digit year.
    struct Case { const char* sql; QVariantList args; QVariant expected; } cases[] = {
        {"SELECT TORVA.SO_NUMERO(:1) R FROM DUAL", {QStringLiteral("12.345.678/0001-95")}, QStringLiteral("12345678000195")},
        {"SELECT TORVA.SO_NUMERO(:1) R FROM DUAL", {QStringLiteral("CPF")}, QVariant()},
        // Bradesco's check digit over portfolio 19 and number 2 is 8; remainder 1 gives "P".
        {"SELECT TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_BRADESCO(:1, :2) R FROM DUAL", {QStringLiteral("19"), QStringLiteral("2")},
         QStringLiteral("000000000028")},
        {"SELECT TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_BRADESCO(:1, :2) R FROM DUAL", {QStringLiteral("09"), QVariant()}, QVariant()},
        // Kobold's check digit: modulo 11 of the key's digits (2 × 2 = 4, 11 - 4 = 7).
        {"SELECT TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_KOBOLD(:1) R FROM DUAL", {QStringLiteral("2")}, QStringLiteral("7")},
        {"SELECT TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_KOBOLD(:1) R FROM DUAL", {QVariant()}, QVariant()},
        {"SELECT TORVA_FIN.PARCELA(:1) R FROM DUAL", {1002}, QStringLiteral("-02")},
        {"SELECT TORVA_FIN.PARCELA(:1) R FROM DUAL", {1000}, QStringLiteral("-01")},
        {"SELECT TORVA_FIN.PKG_REMESSA.FORMATA_DATA_REMESSA(237, DATE '2025-02-05') R FROM DUAL", {}, QStringLiteral("050225")},
        {"SELECT TORVA_FIN.PKG_REMESSA.FORMATA_DATA_REMESSA(237, DATE '1999-12-31') R FROM DUAL", {}, QStringLiteral("311299")},
        {"SELECT TORVA_FIN.PKG_REMESSA.FORMATA_DATA_REMESSA(237, DATE '2000-10-01') R FROM DUAL", {}, QStringLiteral("011000")},
        {"SELECT TORVA_FIN.PKG_REMESSA.FORMATA_DATA_REMESSA(237, NULL) R FROM DUAL", {}, QVariant()},
        // Sicredi's header reads the date in eight digits, year first.
        {"SELECT TORVA_FIN.PKG_REMESSA.FORMATA_DATA_REMESSA(748, DATE '2025-02-05') R FROM DUAL", {}, QStringLiteral("20250205")},
        {"SELECT TORVA_FIN.PKG_REMESSA.FORMATA_DATA_REMESSA(:1, DATE '1999-12-31') R FROM DUAL", {748.0}, QStringLiteral("19991231")},
        {"SELECT TORVA_FIN.PKG_REMESSA.FORMATA_DATA_REMESSA(748, NULL) R FROM DUAL", {}, QVariant()},
        {"SELECT TORVA_FIN.PKG_REMESSA.FORMATA_DATA_REMESSA(104, DATE '2025-02-05') R FROM DUAL", {}, QStringLiteral("050225")},
        {"SELECT TORVA_FIN.PKG_REMESSA.FORMATA_DATA_REMESSA(1, DATE '2025-02-05') R FROM DUAL", {}, QStringLiteral("050225")},
        {"SELECT TORVA_FIN.PKG_REMESSA.FORMATA_DATA_REMESSA(NULL, DATE '2025-02-05') R FROM DUAL", {}, QStringLiteral("050225")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sql);
        const QVariant v = scalar(*c, QString::fromLatin1(k.sql), k.args);
        // Results are compared as text because leading zeros and the letter P are part of them.
        // Null is handled apart, since a null result also reads as an empty string.
        if (k.expected.isNull())
            EXPECT_TRUE(v.isNull()) << v.toString().toStdString();
        else
            EXPECT_EQ(v.toString(), k.expected.toString());
    }
}

// Every title number function called with its arguments in the order the
// remittance and return queries give them, the title's bank number 5310
// differing from every other argument: the number must come out of the
// argument that carries it (Banco do Brasil has it first, Caixa second).
TEST(HostDbPackages, TitleNumberFunctionsTakeTheNumberFromItsOwnArgument)
{
    auto c = hostdb::openDemoInMemory();
    const QString nb = QStringLiteral("5310");
    const QString carteira = QStringLiteral("09"), agencia = QStringLiteral("1234");
    // If a function took its digits from another argument, 1234, 67890 or 12345 would show up in
    // the result in place of 5310. Widths and check digits differ by function. For the first one
    // the length of the agreement code decides: 7 gives ten digits without a check digit, 6 gives
    // five digits and a check digit (05310 and 4), and 4 gives seven digits and a check digit
    // (0005310 and 4).
    struct Case {
        const char* funcao;
        QVariantList args;   // as the queries pass them
        const char* expected;
    } cases[] = {
        // (number, length of the agreement code)
        {"NUMERO_TITULO_BRASIL", {nb, 7}, "0000005310"},
        {"NUMERO_TITULO_BRASIL", {nb, 6}, "053104"},
        {"NUMERO_TITULO_BRASIL", {nb, 4}, "00053104"},
        // (portfolio, number, UTILIZA_COBREBEMX), a null setting counting as 0
        {"NUMERO_TITULO_BANCO_CEF", {carteira, nb, 0}, "090000000000053100"},
        {"NUMERO_TITULO_BANCO_CEF", {carteira, nb, 1}, "090000000000053100"},
        {"NUMERO_TITULO_BANCO_CEF", {carteira, nb, QVariant()}, "090000000000053100"},
        // (portfolio, number)
        {"NUMERO_TITULO_BRADESCO", {carteira, nb}, "000000053107"},
        {"NUMERO_TITULO_QI_QUATA", {carteira, nb}, "000000053107"},
        {"NUMERO_TITULO_UY3", {carteira, nb}, "000000053107"},
        {"NUMERO_TITULO_FINAXIS", {carteira, nb}, "000000053107"},
        // (agency, portfolio, number)
        {"NUMERO_TITULO_INDUSTRIAL", {agencia, carteira, nb}, "00000053105"},
        {"NUMERO_TITULO_ABC_BRASIL", {agencia, carteira, nb}, "00000053105"},
        {"NUMERO_TITULO_ORIGINAL", {agencia, carteira, nb}, "00000053105"},
        {"NUMERO_TITULO_FIBRA", {agencia, carteira, nb}, "00000053105"},
        {"NUMERO_TITULO_PINE", {agencia, carteira, nb}, "00000053105"},
        // (agency, number)
        {"NUMERO_TITULO_BICBANCO", {agencia, nb}, "0000053108"},
        // (agency, account, portfolio, number)
        {"NUMERO_TITULO_ITAU", {agencia, QStringLiteral("67890"), carteira, nb}, "000053105"},
        // (agency, post, assignor code, number)
        {"NUMERO_TITULO_SICREDI", {agencia, QStringLiteral("02"), QStringLiteral("12345"), nb}, "000053109"},
        // (agency, assignor code with its digit, number)
        {"NUMERO_TITULO_SICOOB", {agencia, QStringLiteral("99991"), nb}, "00053106"},
        // (company identification, the number's last 7 characters)
        {"NUMERO_TITULO_RURAL", {QStringLiteral("777"), nb}, "00053105"},
        // (number)
        {"NUMERO_TITULO_VOITER", {nb}, "00000053104"},
        {"NUMERO_TITULO_UNIBANCO", {nb}, "00000053104"},
        {"NUMERO_TITULO_HSBC", {nb}, "00000053104"},
        {"NUMERO_TITULO_SAFRA", {nb}, "000053104"},
        {"NUMERO_TITULO_BANESTES", {nb}, "000053104"},
        {"NUMERO_TITULO_CITIBANK", {nb}, "000000053104"},
        {"NUMERO_TITULO_SANTANDER", {nb}, "0000000053104"},
    };
    for (const Case& k : cases) {
        QStringList marcas;
        // Builds as many placeholders as the case has arguments. Three arguments give ":1, :2,
        // :3", numbered from 1 to match the order in which the values are bound.
        for (int i = 1; i <= k.args.size(); ++i)
            marcas << QStringLiteral(":%1").arg(i);
        const QString sql = QStringLiteral("SELECT TORVA_FIN.PKG_REMESSA.%1(%2) R FROM DUAL")
                                .arg(QLatin1String(k.funcao), marcas.join(QStringLiteral(", ")));
        SCOPED_TRACE(sql.toStdString());
        // A null result turns into an empty string and so differs from the expected digits, which
        // lets null fail without a check of its own.
        EXPECT_EQ(scalar(*c, sql, k.args).toString().toStdString(), k.expected);
    }
    // a null number gives null, whatever the other arguments hold
    EXPECT_TRUE(scalar(*c, QStringLiteral("SELECT TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_BRASIL(:1, :2) R FROM DUAL"),
                       {QVariant(), 7}).isNull());
    EXPECT_TRUE(scalar(*c, QStringLiteral("SELECT TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_BANCO_CEF(:1, :2, :3) R FROM DUAL"),
                       {carteira, QVariant(), 0}).isNull());
}

// Bradesco's title number reads its arguments straight from the engine: every
// kind of value must give the digits a text of it gives (a number's sign and
// decimal point dropped, a date's day, month and year), the last 11 of a long
// number, zeros for a missing portfolio, and null for a null or empty number.
TEST(HostDbPackages, BradescoTitleNumberReadsEveryKindOfArgument)
{
    auto c = hostdb::openDemoInMemory();
    // The values are written as SQL literals and not bound, so the function receives the type the
    // engine gives them: integer, real, text, date or null. Only the portfolio's last two digits
    // count: '109' is read as 09, so 2 × 2 + 9 × 7 = 67 leaves remainder 1, which gives P. 5310.0
    // must read as 5310 and not 53100, while 53.1 keeps its fraction as 531: 2 + 9 + 20 + 63 = 94,
    // remainder 6, digit 5.
    struct Case { const char* carteira; const char* numero; const char* expected; } cases[] = {
        {"'09'", "'5310'", "000000053107"},
        {"9", "5310", "000000053107"},
        {"9.0", "5310.0", "000000053107"},
        {"'09'", "-5310", "000000053107"},
        {"'0-9'", "'53.10'", "000000053107"},
        {"'09'", "53.1", "000000005315"},
        {"'09'", "'1234567890123'", "345678901237"},
        {"'109'", "'2'", "00000000002P"},
        {"NULL", "'2'", "000000000027"},
        {"''", "'2'", "000000000027"},
        {"'09'", "'ABC'", "000000000003"},
        {"'09'", "DATE '2025-02-05'", "00005022025P"},
        {"DATE '2025-02-05'", "'2'", "000000000021"},
        {"'09'", "NULL", nullptr},
        {"'09'", "''", nullptr},
    };
    for (const Case& k : cases) {
        // Both placeholders are filled in one call. The quotes around text values are part of the
        // case itself, so NULL and 5310 reach the engine without them.
        const QString sql = QStringLiteral("SELECT TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_BRADESCO(%1, %2) R FROM DUAL")
                                .arg(QLatin1String(k.carteira), QLatin1String(k.numero));
        SCOPED_TRACE(sql.toStdString());
        const QVariant v = scalar(*c, sql);
        // A null pointer marks the cases that must give null. It has to be tested before the
        // comparison below, which can't build a string from it.
        if (!k.expected)
            EXPECT_TRUE(v.isNull()) << v.toString().toStdString();
        else
            EXPECT_EQ(v.toString().toStdString(), k.expected);
    }
}

TEST(HostDbDemo, BradescoAccountHasOnePendingRegistration)
{
    auto c = hostdb::openDemoInMemory();
    Query q(c.get());
    q.setSQL(QStringLiteral(
        "SELECT C.REMESSA_COBRANCA_ELETRONICA, C.RETORNO_COBRANCA_ELETRONICA, C.LAYOUT_REMESSA, C.UTILIZA_COBREBEMX, "
        "C.TIPO_REMESSA, A.CODIGO_BANCO, B.PREFIXO_REMESSA, B.EXTENSAO_REMESSA "
        "FROM TORVA_FIN.CONTA_CORRENTE C JOIN TORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
        "JOIN TORVA_FIN.BANCO B ON B.CODIGO_BANCO = A.CODIGO_BANCO "
        "WHERE C.NUMERO_CONTA = 12345 AND C.CODIGO_EMPRESA = 1 AND C.ATIVA = 'S'"));
    q.Open();
    // Fatal, because the fields below are read from the current row and mean nothing without one.
    // It also shows that the joins to agency and bank don't multiply the account.
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("REMESSA_COBRANCA_ELETRONICA")).AsString(), QStringLiteral("ex_gera_remessa_cobranca_bradesco"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("RETORNO_COBRANCA_ELETRONICA")).AsString(), QStringLiteral("ex_importa_retorno_cobranca_bradesco"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("LAYOUT_REMESSA")).AsInteger(), 1);
    // The check for null comes before the one for 0 so that a stored 0 is told apart from a
    // setting that was never filled in.
    EXPECT_FALSE(q.FieldByName(QStringLiteral("UTILIZA_COBREBEMX")).IsNull());
    EXPECT_EQ(q.FieldByName(QStringLiteral("UTILIZA_COBREBEMX")).AsInteger(), 0);
    EXPECT_EQ(q.FieldByName(QStringLiteral("TIPO_REMESSA")).AsString(), QStringLiteral("QK"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO_BANCO")).AsInteger(), 237);
    EXPECT_EQ(q.FieldByName(QStringLiteral("PREFIXO_REMESSA")).AsString(), QStringLiteral("CB"));

    // Pending: approved, not yet in a remittance, generating a remittance, the
    // bank mapping known, the title's species sent to the bank.
    Query p(c.get());
    p.setSQL(QStringLiteral(
        "SELECT I.SEQUENCIAL_TITULO_RECEBER, T.VALOR, T.HOMOLOGACAO FROM TORVA_FIN.INSTRUCAO_TITULO I "
        "JOIN TORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER "
        "JOIN TORVA_FIN.INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA "
        "JOIN TORVA_FIN.INSTRUCAO_BANCO IB ON IB.CODIGO_INSTRUCAO_COBRANCA = IC.CODIGO_INSTRUCAO_COBRANCA AND IB.CODIGO_BANCO = 237 "
        "JOIN TORVA_FIN.ESPECIE_TITULO E ON E.CODIGO_ESPECIE = T.CODIGO_ESPECIE "
        "WHERE T.SEQUENCIAL_CONTA_CORRENTE = 10 AND I.SEQUENCIAL_REMESSA IS NULL AND IC.GERA_REMESSA = 1 "
        "AND I.SITUACAO_APROVACAO = 'A' AND T.SITUACAO_APROVACAO = 'A' AND E.REMESSA_BANCARIA = 1 AND T.CODIGO_INDICE = 1"));
    p.Open();
    // The joins are inner ones, so an instruction without a mapping for bank 237 drops out as
    // surely as one that fails a condition. The one left is for title 1000, with the same 150.00
    // that the open-amount test starts from.
    ASSERT_EQ(p.RecordCount(), 1);
    EXPECT_EQ(p.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsInteger(), 1000);
    EXPECT_DOUBLE_EQ(p.FieldByName(QStringLiteral("VALOR")).AsFloat(), 150.0);
    EXPECT_EQ(p.FieldByName(QStringLiteral("HOMOLOGACAO")).AsInteger(), 1);
}

TEST(HostDbDemo, CompanyLogoIsAPicture)
{
    auto c = hostdb::openDemoInMemory();
    // The company comes from the session, which is 1 on a new demo connection, so this reads the
    // logo of company 1 without naming it.
    const QByteArray logo = scalar(*c, QStringLiteral(
        "SELECT LOGOTIPO FROM TORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = TORVA.PKG_TORVA.GET_EMPRESA")).toByteArray();
    // fromData gives a null image when it can't decode the bytes. The test therefore asks for a
    // readable picture and not merely for a column that isn't empty.
    EXPECT_FALSE(QImage::fromData(logo).isNull());
    EXPECT_TRUE(scalar(*c, QStringLiteral("SELECT LOGOTIPO FROM TORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 2")).isNull());
}

// The account's return settings come as one row of the table function (called
// in FROM without the optional TABLE operator).
TEST(HostDbPackages, ContaCorrenteRetornoGivesTheAccountsSettings)
{
    auto c = hostdb::openDemoInMemory();
    const QString sql = QStringLiteral(
        "SELECT P.SEQUENCIAL_CONTA_LIQUIDACAO, P.CODIGO_TIPO_BAIXA, P.CODIGO_HISTORICO_BANCARIO, P.CODIGO_CARTEIRA "
        "FROM TORVA_FIN.PKG_CONTA_CORRENTE.PPL_CONTA_CORRENTE_RETORNO(:conta, :titulo, :carteira) P");
    Query q(c.get());
    q.setSQL(sql);
    // The parameters are set by name without the colon. They keep their values over Close and
    // Open, so the later runs change only what differs.
    q.ParamByName(QStringLiteral("conta")).setValue(10);
    q.ParamByName(QStringLiteral("titulo")).setValue(1000);
    q.ParamByName(QStringLiteral("carteira")).setValue(9);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    // No row for portfolio 9 exists yet, so the settings are the account's defaults: no settlement
    // account, write-off type 1 and bank history 10. The portfolio number passed in comes back in
    // the result.
    EXPECT_TRUE(q.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_LIQUIDACAO")).IsNull());
    EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO_TIPO_BAIXA")).AsInteger(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO_HISTORICO_BANCARIO")).AsInteger(), 10);
    EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO_CARTEIRA")).AsInteger(), 9);

    // A portfolio row of its own wins over the account's default.
    c->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.CONTA_CORRENTE_RETORNO (SEQUENCIAL_CONTA_CORRENTE, CARTEIRA_BANCO, "
                              "SEQUENCIAL_CONTA_LIQUIDACAO, CODIGO_TIPO_BAIXA, CODIGO_HISTORICO_BANCARIO) VALUES (10, 9, 11, 2, 10)"));
    // The function runs when the query opens, so the new row is seen only after closing and
    // opening again. The settlement account goes from null to 11 and the write-off type from 1 to
    // 2.
    q.Close();
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_LIQUIDACAO")).AsInteger(), 11);
    EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO_TIPO_BAIXA")).AsInteger(), 2);

    q.Close();
    // An unknown account gives no row at all, not a row of nulls, so a caller can tell it by the
    // record count.
    q.ParamByName(QStringLiteral("conta")).setValue(999);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 0);
}

// These procedures have no result that SQL could read. What they do shows only in named values
// kept on the connection, which the test reads through sessionValue.
TEST(HostDbPackages, NlsAndReplicationProceduresKeepSessionFlags)
{
    auto c = hostdb::openDemoInMemory();
    const QString nls = QString::fromLatin1(hostdb::kSessionNls);
    const QString rpl = QString::fromLatin1(hostdb::kSessionReplication);
    // A value never set reads as false, so the flag needs no setup when the connection opens.
    EXPECT_FALSE(c->sessionValue(nls).toBool());
    c->ExecSQL(QStringLiteral("BEGIN TORVA.SET_NLS_PARAMETERS; END;"));
    EXPECT_TRUE(c->sessionValue(nls).toBool());

    c->ExecSQL(QStringLiteral("BEGIN TORVA.PKG_RPL.ENABLE_REPLICATION_MODE; END;"));
    EXPECT_TRUE(c->sessionValue(rpl).toBool());
    // Switching off has to be tested after switching on, since the flag would also read false if
    // neither call did anything.
    c->ExecSQL(QStringLiteral("BEGIN TORVA.PKG_RPL.DISABLE_REPLICATION_MODE; END;"));
    EXPECT_FALSE(c->sessionValue(rpl).toBool());
}

// Statements as the system writes them, run on a fresh demo database: each
// case gives the rows it yields, as text, one line per row, fields joined by "|".
TEST(HostDbDemo, OracleStatementsGiveTheirRows)
{
    // TO_CHAR with '09' keeps a place for the sign, so 1 becomes " 01" and the text reads "( 01)".
    // The nested TRANSLATE strips everything but digits: for "A12" the inner call leaves "A" and a
    // blank, the outer one turns the A into a blank, and REPLACE drops it, leaving 12. Subtracting
    // two dates gives a number of days, here 45.
    const struct {
        const char* sql;
        const char* rows;
    } cases[] = {
        {"SELECT '(' || TO_CHAR(E.CODIGO_EMPRESA,'09') || ') ' || E.RAZAO_SOCIAL RAZAO_SOCIAL FROM TORVA_FIS.EMPRESA E "
         "WHERE E.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM TORVA.EMPRESAS_PERMITIDAS) ORDER BY 1",
         "( 01) KELMORAN DEMONSTRAÇÃO COBRANÇA LTDA\n( 02) COMERCIAL SÃO JOÃO DEL-REI LTDA"},
        {"SELECT NVL(torva.pkg_torva.get_NO_INSERT,0) NO_INSERT, NVL(torva.pkg_torva.get_NO_UPDATE,0) NO_UPDATE, "
         "NVL(torva.pkg_torva.get_NO_DELETE,0) NO_DELETE from DUAL",
         "0|0|0"},
        {"SELECT TORVA.PKG_TORVA.GET_EMPRESA EMPRESA FROM DUAL", "1"},
        {"SELECT SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.TITULO_RECEBER WHERE "
         "TO_NUMBER(REPLACE(TRANSLATE(NUMERO_TITULO_BANCO,TRANSLATE(NUMERO_TITULO_BANCO,'1234567890',' '),' '),' ','')) = 1001",
         "1001"},
        {"SELECT T.NUMERO_TITULO, TORVA.SO_NUMERO(T.NUMERO_TITULO) FROM TORVA_FIN.TITULO_RECEBER T WHERE T.CODIGO_BANCO = 237 "
         "AND T.VALOR / 2 > 50 ORDER BY T.SEQUENCIAL_TITULO_RECEBER",
         "NF1000-1|10001\nNF1001-1|10011"},
        {"SELECT T.SEQUENCIAL_TITULO_RECEBER, TO_CHAR(T.DATA_VENCIMENTO, 'DDMMYY'), T.DATA_VENCIMENTO - T.DATA_EMISSAO "
         "FROM TORVA_FIN.TITULO_RECEBER T JOIN TORVA_FIN.INSTRUCAO_TITULO I ON I.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER "
         "WHERE I.SEQUENCIAL_REMESSA IS NULL AND T.SEQUENCIAL_CONTA_CORRENTE = 10",
         "1000|150127|45"},
        {"SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE DATA < TO_DATE('04/12/2026', 'DD/MM/YYYY') AND USUARIO = USER", "3"},
    };
    // One connection serves the whole list. The cases only read, so their order doesn't matter and
    // the company stays at the 1 that one of them expects.
    auto c = hostdb::openDemoInMemory();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.sql);
        Query q(c.get());
        // Decoded as UTF-8, and the rows are compared as UTF-8 as well, because the company names
        // in the expected text carry accents.
        q.setSQL(QString::fromUtf8(k.sql));
        try {
            q.Open();
        } catch (const DbError& e) {
            // Records the message of the failed statement and moves on to the next case, so one
            // unsupported construct doesn't hide the results of the others.
            ADD_FAILURE() << e.what();
            continue;
        }
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList fields;
            for (int i = 0; i < q.FieldCount(); ++i)
                fields << q.Fields(i).AsString();
            rows << fields.join(u'|');
        }
        // A single comparison of the joined text covers the values, the number of rows and their
        // order. A statement that gives several rows therefore has an ORDER BY.
        EXPECT_EQ(rows.join(u'\n').toStdString(), std::string(k.rows));
    }
}

// The IN-list table is each session's own: two connections on one database
// file fill the same keys with other values and each reads only its own rows,
// in plain statements and in the host's procedures; clearing a key clears
// only the session's rows; a rollback undoes the session's writes; nothing a
// session writes reaches the schema's table, so a new session starts empty.
TEST(HostDbSessions, EachConnectionReadsOnlyTheInListRowsItWrote)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sessoes.db"));
    hostdb::createDemoDatabase(path);
    // Both connections log in as the same user on purpose: rows kept apart by user name would be
    // shared here, and only rows kept by connection pass.
    auto a = openFile(path, QString::fromLatin1(hostdb::kDemoUser), QString::fromLatin1(hostdb::kDemoPassword));
    auto b = openFile(path, QString::fromLatin1(hostdb::kDemoUser), QString::fromLatin1(hostdb::kDemoPassword));
    // Reads the numbers one connection sees under a key, as sorted text such as "2,3". A key
    // without rows gives an empty string. The sorting makes the result independent of the order of
    // the inserts.
    const auto chave = [](Connection& c, int k) {
        QStringList valores;
        Query q(&c);
        q.setSQL(QStringLiteral("SELECT NUMERO FROM TORVA.CLAUSULA_IN WHERE CHAVE = :1 ORDER BY NUMERO"));
        q.ParamByName(QStringLiteral("1")).setAsInteger(k);
        q.Open();
        for (; !q.Eof(); q.Next())
            valores << q.Fields(0).AsString();
        return valores.join(QLatin1Char(','));
    };
    const QString insere = QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (:1, :2)");
    // The add dialog's bank and company, one operator's and the other's.
    a->ExecSQL(insere, {1, 237});
    a->ExecSQL(insere, {2, 1});
    b->ExecSQL(insere, {1, 1});
    b->ExecSQL(insere, {2, 2});
    b->ExecSQL(insere, {2, 3});
    // Both sessions have filled keys 1 and 2. With a shared table, key 1 would read "1,237" and
    // key 2 "1,2,3" on either connection.
    EXPECT_EQ(chave(*a, 1), QStringLiteral("237"));
    EXPECT_EQ(chave(*a, 2), QStringLiteral("1"));
    EXPECT_EQ(chave(*b, 1), QStringLiteral("1"));
    EXPECT_EQ(chave(*b, 2), QStringLiteral("2,3"));

    // Clearing a key is the session's own.
    b->ExecSQL(QStringLiteral("DELETE TORVA.CLAUSULA_IN WHERE CHAVE = 1"));
    EXPECT_EQ(chave(*b, 1), QString());
    EXPECT_EQ(chave(*a, 1), QStringLiteral("237"));

    // A session's rows follow its transactions; the columns keep their types.
    const QDateTime dia(QDate(2026, 12, 25), QTime(0, 0));
    a->StartTransaction();
    a->ExecSQL(QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN (CHAVE, DATA) VALUES (5, :1)"), {dia});
    {
        Query q(a.get());
        q.setSQL(QStringLiteral("SELECT DATA FROM TORVA.CLAUSULA_IN WHERE CHAVE = 5"));
        q.Open();
        EXPECT_EQ(q.Fields(0).AsDateTime(), dia);
    }
    a->Rollback();
    EXPECT_EQ(scalar(*a, QStringLiteral("SELECT COUNT(*) FROM TORVA.CLAUSULA_IN WHERE CHAVE = 5")).toInt(), 0);

    // The host's procedures read the caller's rows: each session's key 0
    // names the instruction it removes, and only that one leaves.
    a->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, NUMERO_REMESSA)"
                              " VALUES (500, 1, 237, 1)"));
    a->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = 500"));
    // The lowest and highest keys are two different instructions, one for each session's key 0.
    // The check that they differ is fatal, because with equal keys the test could not tell whose
    // list the procedure read.
    const QVariant primeira = scalar(*a, QStringLiteral("SELECT MIN(SEQUENCIAL_INSTRUCAO_RECEBER) FROM TORVA_FIN.INSTRUCAO_TITULO"));
    const QVariant ultima = scalar(*a, QStringLiteral("SELECT MAX(SEQUENCIAL_INSTRUCAO_RECEBER) FROM TORVA_FIN.INSTRUCAO_TITULO"));
    ASSERT_NE(primeira, ultima);
    a->ExecSQL(insere, {0, primeira});
    b->ExecSQL(insere, {0, ultima});
    a->ExecSQL(QStringLiteral("BEGIN TORVA_FIN.PKG_INSTRUCAO_TITULO.REMOVE_INSTRUCAO_REMESSA; END;"));
    const QString fora = QStringLiteral("SELECT SEQUENCIAL_INSTRUCAO_RECEBER FROM TORVA_FIN.INSTRUCAO_TITULO"
                                        " WHERE SEQUENCIAL_REMESSA IS NULL");
    // Read through the other connection: the unlinking is a change to ordinary data in the file,
    // so it is visible there, while the list that steered it stays private. The count on the next
    // line shows that no second instruction was unlinked with it.
    EXPECT_EQ(scalar(*b, fora), primeira);
    EXPECT_EQ(scalar(*a, QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_REMESSA IS NULL")).toInt(), 1);

    // Nothing reached the schema's table; a new session starts with none.
    a.reset();
    auto c = openFile(path, QString::fromLatin1(hostdb::kDemoUser), QString::fromLatin1(hostdb::kDemoPassword));
    EXPECT_EQ(scalar(*c, QStringLiteral("SELECT COUNT(*) FROM TORVA.CLAUSULA_IN")).toInt(), 0);
    sqlite3_stmt* st = nullptr;
    // The raw handle and the main prefix name the table stored in the file. SQLite looks in
    // temporary tables before the main database, so a name without the prefix could read a
    // session's own table. In storage, schema and table name are joined by two underscores.
    ASSERT_EQ(sqlite3_prepare_v2(c->handle(), "SELECT COUNT(*) FROM main.TORVA__CLAUSULA_IN", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 0);
    sqlite3_finalize(st);
    EXPECT_EQ(chave(*b, 2), QStringLiteral("2,3"));
}

// The removal procedure leaves a sent remittance whole, however it is asked:
// by its key, or with key 0 naming one of its instructions (alone or beside
// an instruction of a remittance not sent). The call is refused and nothing
// leaves; a remittance not sent still gives up its instructions.
TEST(HostDbPackages, RemoveInstrucaoRemessaLeavesASentRemittanceWhole)
{
    auto c = hostdb::openDemoInMemory();
    // Remittance 500 has a sending date and so counts as sent; 501 has none. Their numbers are 7
    // and 8, and the error message is expected to give the number 7 and not the key 500.
    c->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, NUMERO_REMESSA,"
                              " DATA_ENVIO) VALUES (500, 1, 237, 7, SYSDATE)"));
    c->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, NUMERO_REMESSA)"
                              " VALUES (501, 1, 237, 8)"));
    const QVariant primeira = scalar(*c, QStringLiteral("SELECT MIN(SEQUENCIAL_INSTRUCAO_RECEBER) FROM TORVA_FIN.INSTRUCAO_TITULO"));
    c->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = 500"));
    // The first update linked every instruction to 500, and this one moves the lowest to 501, so
    // each remittance has something to give up.
    c->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = 501 WHERE SEQUENCIAL_INSTRUCAO_RECEBER = :1"),
               {primeira});
    const QString enviadas = QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_REMESSA = 500");
    const int naEnviada = scalar(*c, enviadas).toInt();
    ASSERT_GE(naEnviada, 1);
    const QVariant daEnviada = scalar(*c, QStringLiteral("SELECT MIN(SEQUENCIAL_INSTRUCAO_RECEBER) FROM TORVA_FIN.INSTRUCAO_TITULO"
                                                         " WHERE SEQUENCIAL_REMESSA = 500"));
    // Replaces the list under key 0 with the given instructions. Clearing it first keeps the cases
    // apart, as a sent instruction left from the case before would make the next call fail.
    const auto naChaveZero = [&](const QVariantList& instrucoes) {
        c->ExecSQL(QStringLiteral("DELETE TORVA.CLAUSULA_IN WHERE CHAVE = 0"));
        for (const QVariant& i : instrucoes)
            c->ExecSQL(QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, :1)"), {i});
    };
    const QString semArgumento = QStringLiteral("BEGIN TORVA_FIN.PKG_INSTRUCAO_TITULO.REMOVE_INSTRUCAO_REMESSA; END;");
    naChaveZero({daEnviada});
    EXPECT_TRUE(errorOf([&] { c->ExecSQL(semArgumento); }).contains(QStringLiteral("a remessa 7 já foi enviada")));
    // The list mixes an instruction that may leave with one that may not. The call must be refused
    // as a whole: the check of the instruction's remittance further down expects the first one
    // still linked to 501.
    naChaveZero({primeira, daEnviada});
    EXPECT_TRUE(errorOf([&] { c->ExecSQL(semArgumento); }).contains(QStringLiteral("a remessa 7 já foi enviada")));
    EXPECT_TRUE(errorOf([&] {
        c->ExecSQL(QStringLiteral("BEGIN TORVA_FIN.PKG_INSTRUCAO_TITULO.REMOVE_INSTRUCAO_REMESSA(:rem); END;"), {500});
    }).contains(QStringLiteral("a remessa 7 já foi enviada")));
    // The count is taken after the three refusals, so a removal by any of them would show here.
    EXPECT_EQ(scalar(*c, enviadas).toInt(), naEnviada);
    EXPECT_EQ(scalar(*c, QStringLiteral("SELECT SEQUENCIAL_REMESSA FROM TORVA_FIN.INSTRUCAO_TITULO"
                                        " WHERE SEQUENCIAL_INSTRUCAO_RECEBER = :1"), {primeira}).toInt(), 501);

    // What is not sent still leaves, by key 0 and by the remittance.
    naChaveZero({primeira});
    c->ExecSQL(semArgumento);
    EXPECT_TRUE(scalar(*c, QStringLiteral("SELECT SEQUENCIAL_REMESSA FROM TORVA_FIN.INSTRUCAO_TITULO"
                                          " WHERE SEQUENCIAL_INSTRUCAO_RECEBER = :1"), {primeira}).isNull());
    // The call by key 0 has just unlinked this instruction. It is linked to 501 again so that the
    // call by remittance has something to remove, and a count of 0 afterwards means that it
    // worked.
    c->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = 501 WHERE SEQUENCIAL_INSTRUCAO_RECEBER = :1"),
               {primeira});
    c->ExecSQL(QStringLiteral("BEGIN TORVA_FIN.PKG_INSTRUCAO_TITULO.REMOVE_INSTRUCAO_REMESSA(:rem); END;"), {501});
    EXPECT_EQ(scalar(*c, QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_REMESSA = 501")).toInt(), 0);
    // The successful removals from 501 must not have touched the sent remittance, so its count is
    // compared with the starting value once more.
    EXPECT_EQ(scalar(*c, enviadas).toInt(), naEnviada);
}
