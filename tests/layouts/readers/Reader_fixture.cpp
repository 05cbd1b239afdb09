/*
 * Builds a complete import environment for each test and reads back what a run left behind. SetUp
 * opens an in-memory demo database, inserts return 500 and ties a contract to it. A test then
 * composes fixed-width records, writes them to a temporary file and runs a reader card on it
 * through the contract. The stored lines come back from the database, while the error rows come
 * from the contract's own dataset. The two derived contracts call the base lookups but make one
 * fail or record their arguments.
 */
#include "layouts/readers/ReaderFixture.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/DbError.h"
#include "platform/text/Format.h"
#include <QFile>

namespace readertest {

using kel::db::FieldDef;
using kel::db::FieldType;

void LeitorTest::SetUp()
{
    // A fatal failure here ends SetUp and gtest skips the test body, so no test runs without a
    // directory for its files.
    ASSERT_TRUE(m_dir.isValid());
    m_dialogs = std::make_unique<testsupport::ScriptedDialogsGuard>();
    m_conn = hostdb::openDemoInMemory();
    executa(QStringLiteral("INSERT INTO TORVA_FIN.RETORNO (SEQUENCIAL_RETORNO, CODIGO_BANCO, CODIGO_EMPRESA, DATA, NOME_ARQUIVO, "
                           "SEQUENCIAL_CONTA_CORRENTE, EXCLUIDO) VALUES (500, 237, 1, SYSDATE, '.', 10, 0)"));
    // The list row repeats the keys of the row just inserted, because the contract reads its
    // current return from this dataset, not from the table.
    m_lista.setFields({FieldDef{QStringLiteral("SEQUENCIAL_RETORNO"), FieldType::Float},
                       FieldDef{QStringLiteral("CODIGO_BANCO"), FieldType::Float},
                       FieldDef{QStringLiteral("CODIGO_EMPRESA"), FieldType::Float},
                       FieldDef{QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"), FieldType::Float}});
    m_lista.appendRow({500.0, 237.0, 1.0, 10.0});
    m_contrato = std::make_unique<kel::retorno::ContratoRetorno>(m_conn.get());
    // The contract keeps a plain pointer to the fixture's list, so the list must outlive it.
    m_contrato->ListaRetorno = &m_lista;
    m_contrato->codigo_banco = 237;
    // A fixed day keeps the century given to two-digit years independent of the date the tests
    // run.
    m_contrato->HojeDatas = QDate(2025, 6, 1);
    m_contrato->AbreLinhas();
    m_contrato->AbreErros();
    m_contrato->AbreLog();
}

void LeitorTest::TearDown()
{
    // The contract was built on the raw connection pointer, so it goes before the connection.
    m_contrato.reset();
    m_conn.reset();
    m_dialogs.reset();
}

QByteArray LeitorTest::registro(int largura)
{
    return QByteArray(largura, ' ');
}

// Pads the record when the text would end beyond it, unlike the free function of the same name,
// which leaves the width to the caller.
void LeitorTest::poe(QByteArray& linha, int p, const QByteArray& valor)
{
    // A six-byte text at 395 ends at 400: a 400-byte record stays as it is, a 240-byte one first
    // gets 160 blanks.
    if (linha.size() < p - 1 + valor.size())
        linha.append(QByteArray(p - 1 + valor.size() - linha.size(), ' '));
    linha.replace(p - 1, valor.size(), valor);
}

QString LeitorTest::arquivo(const QList<QByteArray>& linhas, const QString& nome)
{
    const QString caminho = m_dir.filePath(nome);
    // Opening for writing truncates, so a second call with the same name replaces the file.
    // Leaving the function closes it, which flushes the lines before a reader opens the path.
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    for (const QByteArray& l : linhas)
        f.write(l + "\r\n");
    return caminho;
}

void LeitorTest::importa(const kel::retorno::leitor::Cartao& cartao, const QString& caminho, int item)
{
    // The card receives only the contract, so path and layout item must be set on it before the
    // call.
    m_contrato->ArquivoImportado = caminho;
    m_contrato->LayoutArquivo = item;
    kel::retorno::leitor::importa(cartao, *m_contrato);
}

QList<QVariantMap> LeitorTest::gravadas() const
{
    kel::db::Query q(m_conn.get());
    q.setSQL(QStringLiteral("SELECT * FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = 500 ORDER BY ID_ARQUIVO_RETORNO"));
    q.Open();
    QList<QVariantMap> linhas;
    for (q.First(); !q.Eof(); q.Next()) {
        QVariantMap m;
        // Every column is kept by name. Looking up a name the table lacks gives an invalid
        // QVariant, which also answers isNull() with true.
        for (int i = 0; i < q.FieldCount(); ++i)
            m.insert(q.Fields(i).FieldName(), q.Fields(i).Value());
        linhas.append(m);
    }
    return linhas;
}

QList<QVariantMap> LeitorTest::erros() const
{
    QList<QVariantMap> linhas;
    // Walking the rows moves the dataset's own cursor and leaves it at the end, although the
    // method is const.
    kel::data::ClientDataSet& e = m_contrato->cdsErros;
    for (e.First(); !e.Eof(); e.Next())
        linhas.append({{QStringLiteral("LINHA"), e.FieldByName(QStringLiteral("LINHA")).AsInteger()},
                       {QStringLiteral("MENSAGEM"), e.FieldByName(QStringLiteral("MENSAGEM")).AsString()}});
    return linhas;
}

QSet<int> LeitorTest::linhasIncompletas() const
{
    QSet<int> linhas;
    // The kind of error is known only by this fragment of its message, so a change to the wording
    // must be made here too. Several errors on one line count once.
    for (const QVariantMap& e : erros())
        if (e["MENSAGEM"].toString().contains(QStringLiteral(" está incompleta (tem ")))
            linhas.insert(e["LINHA"].toInt());
    return linhas;
}

QSet<int> LeitorTest::linhasDanificadas() const
{
    QSet<int> linhas;
    for (const QVariantMap& e : erros())
        if (e["MENSAGEM"].toString().contains(QStringLiteral(") danificado: o caractere da posição ")))
            linhas.insert(e["LINHA"].toInt());
    return linhas;
}

void LeitorTest::executa(const QString& sql) const
{
    m_conn->ExecSQL(sql);
}

void LeitorTest::titulosDoBanco(double banco) const
{
    executa(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET BANCO_CORRESPONDENTE = %1 "
                           "WHERE SEQUENCIAL_TITULO_RECEBER BETWEEN 1000 AND 1004")
                .arg(banco));
}

void LeitorTest::liquidaNoBanco(int banco, int ocorrencia) const
{
    // LIQUIDA_TITULO 1 is what makes the occurrence liquidate. The code goes in as a number: 9
    // here answers to "09" in a file.
    executa(QStringLiteral("INSERT INTO TORVA_FIN.INSTRUCAO_BANCO (CODIGO_BANCO, CODIGO_INSTRUCAO, CODIGO_INSTRUCAO_COBRANCA, DESCRICAO, "
                           "NAO_ENVIAR, AGUARDA_CONFIRMACAO_ENTRADA, LIQUIDA_TITULO, RETORNA_TIT_CARTEIRA_COBRANCA) "
                           "VALUES (%1, %2, 20, 'Liquidação', 0, 0, 1, 0)")
                .arg(banco)
                .arg(ocorrencia));
}

void LeitorTest::contaCaucionada(bool sim) const
{
    executa(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET COBRANCA_CAUCIONADA = %1 WHERE SEQUENCIAL_CONTA_CORRENTE = 10")
                .arg(sim ? 1 : 0));
}

QList<QVariantMap> LeitorTest::leArquivo(const kel::retorno::leitor::Cartao& cartao, const QList<QByteArray>& linhas, int item)
{
    // Earlier rows must go first, or a second reading in the same test would return both runs and
    // leUnica's count of one would fail.
    executa(QStringLiteral("DELETE FROM TORVA_FIN.ARQUIVO_RETORNO"));
    // Closing and reopening the error dataset makes erros() tell of this run alone.
    m_contrato->cdsErros.Close();
    m_contrato->AbreErros();
    m_contrato->AbreLinhas();
    importa(cartao, arquivo(linhas), item);
    return gravadas();
}

QVariantMap LeitorTest::leUnica(const kel::retorno::leitor::Cartao& cartao, const QList<QByteArray>& linhas, int item)
{
    const QList<QVariantMap> g = leArquivo(cartao, linhas, item);
    EXPECT_EQ(g.size(), 1);
    // The size check above doesn't stop the test. With nothing stored, value(0) gives an empty map
    // instead of reading out of range.
    return g.value(0);
}

QDateTime dia(int a, int m, int d)
{
    return kel::text::MakeDateTime(QDate(a, m, d));
}

void poe(QByteArray& linha, int p, const QByteArray& valor)
{
    linha.replace(p - 1, valor.size(), valor);
}

QByteArray registroCom(std::initializer_list<std::pair<int, QByteArray>> campos, int largura)
{
    QByteArray l(largura, ' ');
    // Fields go in as listed, so where two overlap the later one wins.
    for (const auto& [p, v] : campos)
        l.replace(p - 1, v.size(), v);
    return l;
}

QByteArray DetalheBradesco::linha() const
{
    // Each text overwrites just its own length, so a shorter value leaves blanks after it. By
    // default the title key fills 38 to 62, the nosso número 71 to 81 and the sequence 395 to 400.
    QByteArray l(largura, ' ');
    auto poe = [&l](int p, const QByteArray& v) { l.replace(p - 1, v.size(), v); };
    poe(1, "1");
    poe(2, "02");
    poe(21, identificacao);
    poe(38, seuNumero);
    poe(71, nossoNumero);
    poe(108, "1");
    poe(109, ocorrencia);
    poe(111, movimento);
    poe(176, despesa1);
    poe(189, despesa2);
    poe(254, pago);
    poe(296, credito);
    poe(319, motivos);
    poe(395, sequencia);
    return l;
}

double ContratoTituloFalho::LocalizaSequencialTitulo(double banco, double chave, const QString& nn, double seqConta)
{
    // Keys are whole numbers, so comparing doubles exactly is enough. Other titles take the normal
    // lookup, which lets a test check the lines around the failing one.
    if (chave == falhaEm)
        throw kel::db::DbError(QStringLiteral("ORA-03113: fim de arquivo no canal de comunicação"));
    return ContratoRetorno::LocalizaSequencialTitulo(banco, chave, nn, seqConta);
}

double ContratoRegistraBuscas::LocalizaSequencialTitulo(double banco, double chave, const QString& nn, double seqConta)
{
    // Recorded before the base lookup, so the bank is kept even if that call throws.
    bancosTitulo.append(banco);
    return ContratoRetorno::LocalizaSequencialTitulo(banco, chave, nn, seqConta);
}

void ContratoRegistraBuscas::LocalizaChaveConta(double banco, double numeroConta, const QString& identificacao, double titulo,
                                                double& conta, double& original, double& caucionada, double carteira)
{
    contas.append({banco, numeroConta, identificacao});
    ContratoRetorno::LocalizaChaveConta(banco, numeroConta, identificacao, titulo, conta, original, caucionada, carteira);
}

ContratoRegistraBuscas* LeitorTest::registraBuscas(double codigoBanco)
{
    // The lines and error datasets aren't opened here as in SetUp; leArquivo opens both before it
    // imports.
    auto c = std::make_unique<ContratoRegistraBuscas>(m_conn.get());
    c->ListaRetorno = &m_lista;
    c->codigo_banco = codigoBanco;
    c->HojeDatas = QDate(2025, 6, 1);
    // The raw pointer is taken before the move empties c. The fixture owns the object, so the
    // pointer holds until the contract is replaced or TearDown runs.
    ContratoRegistraBuscas* r = c.get();
    m_contrato = std::move(c);
    return r;
}

} // namespace readertest
