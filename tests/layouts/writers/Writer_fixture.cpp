/*
 * Gives each test its own in-memory database, window and target directory, and turns rows
 * described as maps into the dataset a writer reads. adiciona() only collects rows in m_linhas;
 * abre() writes them to REMESSA_TESTE, numbers them and opens qryRemessaCNAB400 on them, and
 * gera() does that before it calls the writer. Rows added after abre() therefore stay unseen until
 * it runs again. The file is read back from m_form->nome_arquivo, the path SetUp() chose.
 */
#include "WriterFixture.h"
#include "hostdb/HostDb.h"
#include <QDir>
#include <QFile>

namespace writertest {

namespace {

// kColunas drives both the CREATE TABLE in SetUp() and the INSERT in abre(), so a column added
// there reaches both. `tipo` is pasted into the SQL as it stands.
struct Coluna {
    const char* nome;
    const char* tipo;
};

// The columns of the generic dataset that the Bradesco-format writers read.
const Coluna kColunas[] = {
    {"CARTEIRA_IMPRESSAO", "VARCHAR2(10)"},
    {"PREFIXO_AGENCIA", "NUMBER(5)"},
    {"CONTA_CORRENTE", "VARCHAR2(20)"},
    {"DIGITO_CONTA_CORRENTE", "VARCHAR2(2)"},
    {"CODIGO_EMPRESA_BANCO", "VARCHAR2(20)"},
    {"NOME_EMPRESA", "VARCHAR2(100)"},
    {"DATA_REMESSA", "VARCHAR2(10)"},
    {"NUMERO_REMESSA", "NUMBER(9)"},
    {"SEU_NUMERO", "VARCHAR2(40)"},
    {"PORCENTAGEM_MULTA_CHAR", "VARCHAR2(10)"},
    {"NOSSO_NUMERO", "VARCHAR2(30)"},
    {"NOSSO_NUMERO_BRADESCO", "VARCHAR2(30)"},
    {"IMPRIME_BOLETO", "NUMBER(1)"},
    {"CODIGO_INSTRUCAO_COBRANCA", "VARCHAR2(5)"},
    {"NUMERO_TITULO", "VARCHAR2(30)"},
    {"DATA_VENCIMENTO", "VARCHAR2(10)"},
    {"VALOR", "VARCHAR2(20)"},
    {"ESPECIE_BOLETO", "VARCHAR2(5)"},
    {"ACEITE_COBRANCA", "VARCHAR2(1)"},
    {"DATA_EMISSAO", "VARCHAR2(10)"},
    {"INSTRUCAO_1", "VARCHAR2(5)"},
    {"INSTRUCAO_2", "VARCHAR2(5)"},
    {"VALOR_MORA_DIARIA", "VARCHAR2(20)"},
    {"DATA_DESCONTO", "VARCHAR2(10)"},
    {"POSSUE_APENAS_INST_ABATIMENTO", "NUMBER"},
    {"TIPO_COBRANCA", "NUMBER(1)"},
    {"VALOR_DESCONTO", "VARCHAR2(20)"},
    {"VALOR_ABATIMENTO", "VARCHAR2(20)"},
    {"TIPO_INSCRICAO_CLIENTE", "VARCHAR2(2)"},
    {"CPF_CNPJ_CLIENTE", "VARCHAR2(20)"},
    {"RAZAO_SOCIAL_CLIENTE", "VARCHAR2(100)"},
    {"ENDERECO_CLIENTE", "VARCHAR2(100)"},
    {"ENDERECO_CLIENTE_FORMATADO", "VARCHAR2(100)"},
    {"CIDADE_CLIENTE", "VARCHAR2(60)"},
    {"UF_CLIENTE", "VARCHAR2(2)"},
    {"CEP_CLIENTE", "VARCHAR2(10)"},
    {"IMPRIME_SACADOR_AVALISTA", "NUMBER(1)"},
    {"SACADOR_AVALISTA", "VARCHAR2(100)"},
    {"SACADOR_AVALISTA_PREENCHIDO", "VARCHAR2(100)"},
    {"CPF_CNPJ_AVALISTA", "VARCHAR2(20)"},
    {"LAYOUT_REMESSA", "NUMBER(1)"},
    {"CHAVE_ACESSO_NFE", "VARCHAR2(60)"},
    {"SEQUENCIAL_LINHA", "VARCHAR2(6)"},
    {"TOTAL_LINHAS", "VARCHAR2(6)"},
    {"IDENTIFICACAO_EMPRESA_COBRANCA", "VARCHAR2(30)"},
    {"VALOR_MULTA", "NUMBER(15,2)"},
    {"PORCENTAGEM_MULTA", "NUMBER(7,2)"},
    {"FONE_CLIENTE", "VARCHAR2(40)"},
    {"NOTA_SAIDA", "VARCHAR2(20)"},
    {"NOTA_FISCAL", "VARCHAR2(30)"},
};

} // namespace

QString direita(const QString& s, int n)
{
    // The last argument also cuts: "AB" in 4 gives two trailing blanks, "ABCDE" in 3 gives "ABC".
    return s.leftJustified(n, u' ', true);
}

QString esquerda(const QString& s, int n)
{
    // "7" in 6 gives 000007. A longer text keeps its first characters, so "1234567" in 6 gives
    // 123456 and loses the last digit.
    return s.rightJustified(n, u'0', true);
}

void WriterTest::SetUp()
{
    // A failure here ends SetUp() and skips the test's body, but TearDown() still runs, with the
    // pointers below unset.
    ASSERT_TRUE(m_dir.isValid());
    m_dialogs = std::make_unique<testsupport::ScriptedDialogsGuard>();
    m_conn = hostdb::openEmptyInMemory();
    QStringList defs;
    for (const Coluna& c : kColunas)
        defs << QStringLiteral("%1 %2").arg(QLatin1String(c.nome), QLatin1String(c.tipo));
    // ORDEM is not in kColunas: it belongs to the fixture and keeps the rows in the order they
    // were added.
    m_conn->ExecSQL(QStringLiteral("CREATE TABLE REMESSA_TESTE (ORDEM NUMBER(9), %1)").arg(defs.join(u", ")));
    m_form = std::make_unique<TF_ArquivoRemessaDetalhe>(m_conn.get());
    m_form->nome_arquivo = m_dir.filePath(QStringLiteral("CB150301.REM"));
    // the drawer-guarantor address lookup of record 7, by document
    m_conn->ExecSQL(QStringLiteral("CREATE TABLE ENDERECO_AVALISTA_TESTE (CNPJ VARCHAR2(20), ENDERECO VARCHAR2(60),"
                                   " CEP VARCHAR2(10), CIDADE VARCHAR2(40), UF VARCHAR2(2))"));
    // The quoted aliases keep the column names in lower case. The query is only prepared here, so
    // enderecoAvalista() can add addresses at any time before it is opened.
    m_form->Q_BradescoRegistro7.setSQL(QStringLiteral(
        "SELECT ENDERECO AS \"endereco\", CEP AS \"cep\", CIDADE AS \"cidade\", UF AS \"uf\""
        " FROM ENDERECO_AVALISTA_TESTE WHERE CNPJ = :CNPJ"));
}

void WriterTest::enderecoAvalista(const QString& cnpj, const QString& endereco, const QString& cep,
                                  const QString& cidade, const QString& uf)
{
    m_conn->ExecSQL(QStringLiteral("INSERT INTO ENDERECO_AVALISTA_TESTE VALUES (:1, :2, :3, :4, :5)"),
                    {cnpj, endereco, cep, cidade, uf});
}

void WriterTest::TearDown()
{
    // The guard is null when SetUp() stopped at its first check.
    if (m_dialogs) {
        EXPECT_FALSE((*m_dialogs)->pending()) << "a scripted answer was not used";
    }
    // The window holds a plain pointer to the connection, so it must go first. The dialogs guard
    // goes last and is still in place while the window is destroyed; the members' own destruction
    // order would drop it before the window.
    m_form.reset();
    m_conn.reset();
    m_dialogs.reset();
}

QVariantMap WriterTest::linhaPadrao(int n)
{
    // For n = 1 this is 1001, which makes SEU_NUMERO 25 digits long: 0000000012 and then
    // 000000000001001. The other numbered fields also keep their width, NOSSO_NUMERO being
    // 09000000001, as long as n has at most four digits. SEQUENCIAL_LINHA and TOTAL_LINHAS are
    // left out on purpose, since abre() fills them only when the key is absent.
    const QString chaveTitulo = QString::number(1000 + n);
    return {
        {"CARTEIRA_IMPRESSAO", "09"},
        {"PREFIXO_AGENCIA", 1234},
        {"CONTA_CORRENTE", "12345"},
        {"DIGITO_CONTA_CORRENTE", "6"},
        {"CODIGO_EMPRESA_BANCO", "4567890"},
        {"NOME_EMPRESA", "Kelmoran Fomento Mercantil Ltda"},
        {"DATA_REMESSA", "150325"},
        {"NUMERO_REMESSA", 42},
        {"SEU_NUMERO", QStringLiteral("0000000012") + chaveTitulo.rightJustified(15, u'0')},
        {"PORCENTAGEM_MULTA_CHAR", "0000"},
        {"NOSSO_NUMERO", QStringLiteral("0900000%1").arg(n, 4, 10, QChar(u'0'))},
        {"NOSSO_NUMERO_BRADESCO", QStringLiteral("7700000%1").arg(n, 4, 10, QChar(u'0'))},
        {"IMPRIME_BOLETO", 1},
        {"CODIGO_INSTRUCAO_COBRANCA", "01"},
        {"NUMERO_TITULO", QStringLiteral("NF%1-1").arg(n)},
        {"DATA_VENCIMENTO", "300425"},
        {"VALOR", QStringLiteral("00000001%1").arg(n, 5, 10, QChar(u'0'))},
        {"ESPECIE_BOLETO", "DM"},
        {"ACEITE_COBRANCA", "S"},
        {"DATA_EMISSAO", "010325"},
        {"INSTRUCAO_1", "00"},
        {"INSTRUCAO_2", "00"},
        {"VALOR_MORA_DIARIA", "0000000000050"},
        {"DATA_DESCONTO", "000000"},
        {"POSSUE_APENAS_INST_ABATIMENTO", 0},
        {"TIPO_COBRANCA", 1},
        {"VALOR_DESCONTO", "0000000000000"},
        {"VALOR_ABATIMENTO", "0000000000000"},
        {"TIPO_INSCRICAO_CLIENTE", "02"},
        {"CPF_CNPJ_CLIENTE", "12345678000199"},
        {"RAZAO_SOCIAL_CLIENTE", "Comercial Sao Joao Ltda"},
        {"ENDERECO_CLIENTE", "Rua das Flores 100"},
        {"ENDERECO_CLIENTE_FORMATADO", "Rua das Flores 100"},
        {"CIDADE_CLIENTE", "Campinas"},
        {"UF_CLIENTE", "SP"},
        {"CEP_CLIENTE", "13010100"},
        {"IMPRIME_SACADOR_AVALISTA", 0},
        {"SACADOR_AVALISTA", "Fundo Garantidor"},
        {"SACADOR_AVALISTA_PREENCHIDO", "Kelmoran Fomento Mercantil Ltda"},
        {"CPF_CNPJ_AVALISTA", "98765432000110"},
        {"LAYOUT_REMESSA", 1},
        {"CHAVE_ACESSO_NFE", QVariant()},
        {"IDENTIFICACAO_EMPRESA_COBRANCA", "QI123456"},
        {"VALOR_MULTA", 0},
        {"PORCENTAGEM_MULTA", 0},
        {"FONE_CLIENTE", "1932345678"},
        {"NOTA_SAIDA", QVariant()},
        {"NOTA_FISCAL", QStringLiteral("NF%1").arg(n)},
    };
}

void WriterTest::adiciona(const QVariantMap& mudancas, int n)
{
    // n = 0 means the next position, so the third row added gets the values of 3.
    QVariantMap l = linhaPadrao(n ? n : int(m_linhas.size()) + 1);
    // A change replaces the default, and a QVariant() blanks it. A key that is not in kColunas
    // stays in the map but never reaches the table.
    for (auto it = mudancas.begin(); it != mudancas.end(); ++it)
        l.insert(it.key(), it.value());
    m_linhas.push_back(l);
}

void WriterTest::abre()
{
    // m_linhas is kept between calls, so without the DELETE a second abre() would store every row
    // twice.
    m_conn->ExecSQL(QStringLiteral("DELETE FROM REMESSA_TESTE"));
    const int total = int(m_linhas.size());
    // ORDEM takes :1 and the first entry of kColunas :2. `valores` below must be filled in this
    // same order.
    QStringList nomes{QStringLiteral("ORDEM")}, marcas{QStringLiteral(":1")};
    for (const Coluna& c : kColunas) {
        nomes << QLatin1String(c.nome);
        marcas << QStringLiteral(":%1").arg(marcas.size() + 1);
    }
    const QString insert = QStringLiteral("INSERT INTO REMESSA_TESTE (%1) VALUES (%2)").arg(nomes.join(u", "), marcas.join(u", "));
    for (int i = 0; i < total; ++i) {
        // Works on a copy, so the numbering does not stick to m_linhas and is computed afresh if
        // rows are added later.
        QVariantMap l = m_linhas[i];
        if (!l.contains(QStringLiteral("SEQUENCIAL_LINHA")))
            l.insert(QStringLiteral("SEQUENCIAL_LINHA"), esquerda(QString::number(i + 2), 6));
        if (!l.contains(QStringLiteral("TOTAL_LINHAS")))
            l.insert(QStringLiteral("TOTAL_LINHAS"), esquerda(QString::number(total + 2), 6));
        QVariantList valores{i};
        for (const Coluna& c : kColunas)
            valores << l.value(QLatin1String(c.nome));
        m_conn->ExecSQL(insert, valores);
    }
    // With no rows added the dataset still opens, empty, which is how a remittance without titles
    // is tested.
    auto& q = m_form->qryRemessaCNAB400;
    q.Close();
    q.setSQL(QStringLiteral("SELECT * FROM REMESSA_TESTE ORDER BY ORDEM"));
    q.Open();
}

void WriterTest::gera(Entrada entrada, int item)
{
    abre();
    m_form->rgLayout->setItemIndex(item);
    // The entry takes a reference to a pointer, which the temporary returned by get() cannot bind
    // to.
    TF_ArquivoRemessaDetalhe* janela = m_form.get();
    entrada(janela);
}

void WriterTest::arquivoAnterior(const QByteArray& conteudo)
{
    // Opening for writing replaces what was there, and the file is closed when f leaves scope,
    // before the writer runs. A failed ASSERT leaves only this function; the calling test goes on,
    // marked as failed.
    QFile f(m_form->nome_arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(conteudo), conteudo.size());
}

int WriterTest::arquivosNoDiretorio() const
{
    // Hidden files count too, so a leftover whose name starts with a dot is noticed.
    return int(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size());
}

QStringList WriterTest::linhas() const
{
    return testsupport::readLines(m_form->nome_arquivo);
}

QByteArray WriterTest::bytes() const
{
    // Unlike linhas(), this keeps the line ends, for tests that compare the file byte by byte.
    return testsupport::readFile(m_form->nome_arquivo);
}

bool WriterTest::arquivoExiste() const
{
    return QFile::exists(m_form->nome_arquivo);
}

} // namespace writertest
