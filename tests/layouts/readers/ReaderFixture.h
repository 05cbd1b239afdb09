#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"
#include "support/TestSupport.h"
#include "platform/data/ClientDataSet.h"
#include "workbench/retorno/ContratoRetorno.h"
#include <QTemporaryDir>
#include <QDateTime>
#include <QSet>
#include <QVariantMap>
#include <initializer_list>
#include <utility>
#include <gtest/gtest.h>
#include <memory>

namespace readertest {

// A day as the readers store dates (midnight).
QDateTime dia(int a, int m, int d);
// A record of `largura` blanks with each text written at its 1-based position.
QByteArray registroCom(std::initializer_list<std::pair<int, QByteArray>> campos, int largura = 400);
// Writes a text at a 1-based position of a record (within its width).
void poe(QByteArray& linha, int p, const QByteArray& valor);

class ContratoRegistraBuscas;

// A return of the demo database (key 500, bank 237, company 1, account 10)
// standing as the return list's current row, and a reader contract on it,
// with two-digit years placed as in 2025. Files go to a temporary directory.
class LeitorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A record of `largura` blanks; poe writes a text at a 1-based position.
    static QByteArray registro(int largura = 400);
    static void poe(QByteArray& linha, int p, const QByteArray& valor);
    // Writes the lines with CR LF into a file of the directory; returns its path.
    QString arquivo(const QList<QByteArray>& linhas, const QString& nome = QStringLiteral("CB0101A.RET"));
    // Runs the card on the file with the layout item.
    void importa(const kel::retorno::leitor::Cartao& cartao, const QString& caminho, int item = 1);

    // Stored lines of the return, in key order, by column name.
    QList<QVariantMap> gravadas() const;
    // Error rows the run left in cdsErros (LINHA, MENSAGEM).
    QList<QVariantMap> erros() const;
    // The file lines whose error row tells they were cut short.
    QSet<int> linhasIncompletas() const;
    // The file lines whose error row tells an amount of theirs is damaged.
    QSet<int> linhasDanificadas() const;
    void executa(const QString& sql) const;
    // Makes the demo titles 1000 to 1004 titles of a bank as its correspondent.
    void titulosDoBanco(double banco) const;
    // The return instruction `ocorrencia` of a bank liquidates.
    void liquidaNoBanco(int banco, int ocorrencia) const;
    // The demo account 10 is (not) caucionada.
    void contaCaucionada(bool sim) const;
    // Runs the card on a fresh return (its earlier lines and error rows gone)
    // and gives the stored lines.
    QList<QVariantMap> leArquivo(const kel::retorno::leitor::Cartao& cartao, const QList<QByteArray>& linhas, int item = 1);
    // leArquivo of a file that stores exactly one line (checked), and that line.
    QVariantMap leUnica(const kel::retorno::leitor::Cartao& cartao, const QList<QByteArray>& linhas, int item = 1);
    // Puts a contract that records its lookups in place of the fixture's.
    ContratoRegistraBuscas* registraBuscas(double codigoBanco);

    std::unique_ptr<kel::db::Connection> m_conn;
    kel::data::ClientDataSet m_lista;
    std::unique_ptr<kel::retorno::ContratoRetorno> m_contrato;
    QTemporaryDir m_dir;
    std::unique_ptr<testsupport::ScriptedDialogsGuard> m_dialogs;
};

// A Bradesco detail record: the title 1000 of account 10 (seu número
// "0000000010" + title key), occurrence, dates, amounts and reasons as given.
struct DetalheBradesco {
    QByteArray seuNumero = "0000000010000000000001000";
    QByteArray identificacao = "00090123400123456";
    QByteArray nossoNumero = "00000001000";
    QByteArray ocorrencia = "06";
    QByteArray movimento = "150125";
    QByteArray despesa1 = "0000000000000";
    QByteArray despesa2 = "0000000000000";
    QByteArray pago = "0000000015000";
    QByteArray credito = "160125";
    QByteArray motivos = "00000000000000000000";
    QByteArray sequencia = "000002";
    int largura = 400;
    QByteArray linha() const;
};

// A contract whose title lookup fails for one title key read from the file.
class ContratoTituloFalho : public kel::retorno::ContratoRetorno {
public:
    using ContratoRetorno::ContratoRetorno;
    double falhaEm = -1;
    double LocalizaSequencialTitulo(double banco, double chave, const QString& nn, double seqConta) override;
};

// A contract that tells what its title and account lookups were given.
class ContratoRegistraBuscas : public kel::retorno::ContratoRetorno {
public:
    using ContratoRetorno::ContratoRetorno;
    struct Conta {
        double banco, numero;
        QString identificacao;
    };
    QList<double> bancosTitulo;
    QList<Conta> contas;
    double LocalizaSequencialTitulo(double banco, double chave, const QString& nn, double seqConta) override;
    void LocalizaChaveConta(double banco, double numeroConta, const QString& identificacao, double titulo, double& conta,
                            double& original, double& caucionada, double carteira) override;
};

} // namespace readertest
