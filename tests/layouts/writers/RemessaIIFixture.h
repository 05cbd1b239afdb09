#pragma once
#include "BancosFixture.h"
#include "layouts/writers/engine/GeradorRemessa.h"

namespace remessaii {

using bancostest::direita;
using bancostest::Entrada;
using bancostest::esquerda;
using bancostest::NomeDoCaso;
using bancostest::txt;

// The writer tests of the CNAB 400 banks (Fibra, HSBC, Santander, Safra,
// Daycoval, Sofisa ...): the window of BancoTest with a default row holding
// every column these writers read, in the kinds the generic dataset delivers.
class RemessaIITest : public bancostest::BancoTest {
protected:
    QVariantMap padrao(int n) const override;

    // Runs the writer on the rows added and returns the file's lines; every
    // line must be 400 characters (or one of `largura444` when given).
    QStringList arquivo(Entrada entrada, int item = 1, bool aceita444 = false);
};

// "" when every record the writer may write tiles its width (400 or 444).
QString tabelasInvalidas(const kel::remessa::Gerador& g);

// The first n characters of a text, upper-cased and cleaned as the writers' name texts
// are for the plain ASCII texts of the fixture, padded with blanks.
QString a(const QString& s, int n);

// One field of one line of the file a writer makes from the default row with
// `mudancas`: `linha` counts from 0 (the header).
struct CasoPosicao {
    std::string nome;
    Entrada entrada;
    QVariantMap mudancas;
    int linha;
    int posicao;
    int tamanho;
    QString esperado;
};
class PosicaoTest : public RemessaIITest, public ::testing::WithParamInterface<CasoPosicao> {
protected:
    // The case's field in the file its writer makes of one row with the
    // case's changes (arquivo's item and 444 acceptance as given).
    void verificaCampo(int item = 1, bool aceita444 = false);
};

// A file layout (item) the writer refuses.
struct CasoLayoutRecusado {
    std::string nome;
    Entrada entrada;
    int item;
};
class LayoutRecusadoTest : public RemessaIITest, public ::testing::WithParamInterface<CasoLayoutRecusado> {
protected:
    // The case's writer refuses the case's item for `banco` ("o Banco Safra").
    void verificaRecusa(const QString& banco);
};

// The refusal text of a layout for `banco` ("o Banco Safra"): CNAB 240 is named.
QString recusaDeLayout(int item, const QString& banco);

// Each line's record type and number at 395-400, blank-separated.
QString tiposENumeros(const QStringList& linhas);

// `a` with the values of `b` over it.
QVariantMap sobre(QVariantMap a, const QVariantMap& b);

} // namespace remessaii
