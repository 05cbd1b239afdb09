#pragma once
#include "support/TestSupport.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include <QTemporaryDir>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace writertest {

using Entrada = void (*)(TF_ArquivoRemessaDetalhe*&);

// A remittance detail window on an in-memory database whose qryRemessaCNAB400
// reads a table of the columns that the Bradesco-format writers read, with the
// kinds the generic dataset delivers (texts, and numbers for flags and codes).
// Each test adds the rows it needs (defaults plus changes); SEQUENCIAL_LINHA
// and TOTAL_LINHAS are filled as the dataset numbers them.
class WriterTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A typical row: a title of a Bradesco account, no fine, no discount.
    static QVariantMap linhaPadrao(int n = 1);
    void adiciona(const QVariantMap& mudancas = {}, int n = 0);
    // Opens the dataset on the rows added so far.
    void abre();
    // Opens the dataset, sets the layout item and calls the writer's entry
    // through a window variable, as the dispatch does.
    void gera(Entrada entrada, int item = cnab400);

    // An address that Q_BradescoRegistro7 finds for the document (parts as the lookup gives them).
    void enderecoAvalista(const QString& cnpj, const QString& endereco, const QString& cep, const QString& cidade,
                          const QString& uf);

    // An earlier file under the target name, for the runs that must leave it as it was.
    void arquivoAnterior(const QByteArray& conteudo = "anterior");
    // Files in the target directory (temporary ones included).
    int arquivosNoDiretorio() const;

    QStringList linhas() const;     // the file's lines (without CR LF)
    QByteArray bytes() const;
    bool arquivoExiste() const;

    std::unique_ptr<kel::db::Connection> m_conn;
    std::unique_ptr<TF_ArquivoRemessaDetalhe> m_form;
    QTemporaryDir m_dir;
    std::unique_ptr<testsupport::ScriptedDialogsGuard> m_dialogs;
    std::vector<QVariantMap> m_linhas;
};

// Names parameterised cases by their member `nome`.
struct NomeDoCaso {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& i) const { return i.param.nome; }
};

// pads as the fields do, for expected values computed from the rows
QString direita(const QString& s, int n);   // left-aligned, blanks on the right
QString esquerda(const QString& s, int n);  // right-aligned, zeros on the left

} // namespace writertest
