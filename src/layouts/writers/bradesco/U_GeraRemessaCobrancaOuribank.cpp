#include "layouts/writers/bradesco/U_GeraRemessaCobrancaOuribank.h"
#include "layouts/writers/bradesco/MembrosBradesco.h"

namespace U_GeraRemessaCobrancaOuribank {

using namespace kel::remessa;

// The Sifra-Bradesco writer for Banco Ouribank (712): its header literal and
// the invoice's access key in a record 2 of its own layout.
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form)
{
    static const bradesco::Formato formato = bradesco::Formato::de(
        bradesco::header(QStringLiteral("712Banco Ouribank")), bradesco::detalheNota(), bradesco::trailer());
    static const Registro nota = bradesco::registroNota2();
    static const Gerador gerador = [] {
        Gerador g = bradesco::comRegistroNota(
            bradesco::gerador(formato, QStringLiteral("o Banco Ouribank"), Numeracao::ContadorProprio), formato, nota);
        // the bank's name is spelt differently in the two texts
        g.recusaOutros = recusaLayoutPara(QStringLiteral("o Banco OuriBank"));
        return g;
    }();
    gera(*form, gerador);
}

} // namespace U_GeraRemessaCobrancaOuribank
