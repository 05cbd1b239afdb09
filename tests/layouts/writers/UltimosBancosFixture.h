#pragma once
#include "RemessaIIFixture.h"

namespace ultimos {

using remessaii::a;
using remessaii::direita;
using remessaii::Entrada;
using remessaii::esquerda;
using remessaii::NomeDoCaso;
using remessaii::tabelasInvalidas;

// The writer tests of Rural, Voiter, Paulista, Cruzeiro do Sul, BIC, the
// correspondent bank and Credit Partners: the CNAB 400 window of RemessaIITest
// with the columns these writers read besides, a dataset that carries the
// remittance's bank as its parameter CODIGO_BANCO (as the generation opens
// it), and the company parameters and bank of the window (Q_Parametros,
// Q_Banco).
class UltimosTest : public remessaii::RemessaIITest {
protected:
    void SetUp() override;
    QVariantMap padrao(int n) const override;

    // Runs the writer with the remittance's bank `banco` as the dataset's
    // parameter; every line must be 400 characters.
    QStringList arquivoDoBanco(Entrada entrada, qint64 banco, int item = 1);
    void geraDoBanco(Entrada entrada, qint64 banco, int item = 1);

    // The company's name of Q_Parametros and the bank's number of Q_Banco.
    void parametros(const QString& razaoSocial, int codigoBanco);

    // A boleto message the host stored for a title.
    void mensagem(double titulo, const QString& criacao, const QVariant& texto);

    // Statements run on the rows once they are stored, before the writer runs.
    QStringList m_ajustes;
};

} // namespace ultimos
