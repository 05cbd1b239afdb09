#pragma once
#include "RemessaIIFixture.h"

namespace remessaiib {

using namespace remessaii;

// The writer tests of the Industrial do Brasil, Banestes, ABC Brasil, Itaú,
// Rendimento and factoring writers: the rows of RemessaIITest with the further
// columns these writers read, and the generic dataset opened with its
// parameter CODIGO_BANCO (the remittance's bank) as the generation opens it.
class RemessaIIbTest : public RemessaIITest {
protected:
    QVariantMap padrao(int n) const override;
    // Runs the writer with the remittance's bank `banco`; every line 400
    // characters (or 444 where aceita444).
    QStringList arquivoBanco(Entrada entrada, int banco, int item = 1, bool aceita444 = false);
};

// One field of one line of the file of a single-row remittance.
struct CasoCampo {
    std::string nome;
    Entrada entrada;
    QVariantMap mudancas;
    int linhas;      // lines of the file
    int linha;       // 0 header, 1 the detail ...
    int posicao;
    int tamanho;
    QString esperado;
    int banco = 246;
    int item = 1;
};

class CampoIIbTest : public RemessaIIbTest, public ::testing::WithParamInterface<CasoCampo> {
protected:
    void verifica(const CasoCampo& c);
};

// A refusal of a layout item, with its exact text.
struct CasoRecusa {
    std::string nome;
    Entrada entrada;
    int item;
    QString mensagem;
};

class RecusaIIbTest : public RemessaIIbTest, public ::testing::WithParamInterface<CasoRecusa> {};

} // namespace remessaiib
