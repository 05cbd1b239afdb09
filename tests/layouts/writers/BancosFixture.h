#pragma once
#include "support/TestSupport.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include <QTemporaryDir>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace bancostest {

using Entrada = void (*)(TF_ArquivoRemessaDetalhe*&);

// A remittance detail window on an in-memory host database whose
// qryRemessaCNAB400 reads a table made of the columns of the rows added (texts
// for strings, numbers for integers and doubles, as the generic dataset
// delivers them). Rows are a default (every column the Banco do Brasil, CNAB
// 240, Sicoob, Sicredi and Caixa writers read) plus each test's changes;
// SEQUENCIAL_LINHA and TOTAL_LINHAS are filled as the dataset numbers them.
class BancoTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static QVariantMap linhaPadrao(int n);
    void adiciona(const QVariantMap& mudancas = {});
    void abre();
    void gera(Entrada entrada, int item);

    // Runs a writer that must refuse: one error box with exactly `mensagem`,
    // the silent abort, and the earlier file of the target name as it was.
    void esperaRecusa(Entrada entrada, int item, const QString& mensagem);
    void arquivoAnterior(const QByteArray& conteudo = "anterior");
    int arquivosNoDiretorio() const;

    QStringList linhas() const;     // the file's lines (without CR LF)
    QByteArray bytes() const;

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

QString direita(const QString& s, int n);   // left-aligned, blanks on the right (cut to n)
QString esquerda(const QString& s, int n);  // right-aligned, zeros on the left (cut to n)
QString txt(const QVariant& v);             // a row value as its text

} // namespace bancostest
