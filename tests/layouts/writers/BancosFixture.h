#pragma once
#include "WriterFixture.h"

namespace bancostest {

using writertest::direita;
using writertest::Entrada;
using writertest::esquerda;
using writertest::NomeDoCaso;

// The window of the writer tests (WriterFixture.h) with a dataset made of the
// columns of the rows added (texts for strings, numbers for integers and
// doubles, as the generic dataset delivers them). Rows are a default (every
// column the Banco do Brasil, CNAB 240, Sicoob, Sicredi and Caixa writers
// read) plus each test's changes; SEQUENCIAL_LINHA and TOTAL_LINHAS are filled
// as the dataset numbers them.
class BancoTest : public writertest::WriterTest {
protected:
    static QVariantMap linhaPadrao(int n);
    // The default row of the fixture (linhaPadrao unless a fixture of other
    // writers gives its own).
    virtual QVariantMap padrao(int n) const { return linhaPadrao(n); }
    void adiciona(const QVariantMap& mudancas = {});
    void abre();
    void gera(Entrada entrada, int item);

    // Runs a writer that must refuse: one error box with exactly `mensagem`,
    // the silent abort, and the earlier file of the target name as it was.
    void esperaRecusa(Entrada entrada, int item, const QString& mensagem);
};

QString txt(const QVariant& v);   // a row value as its text

} // namespace bancostest
