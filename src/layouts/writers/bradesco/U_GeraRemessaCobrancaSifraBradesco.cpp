#include "layouts/writers/bradesco/U_GeraRemessaCobrancaSifraBradesco.h"
#include "layouts/writers/bradesco/MembrosBradesco.h"

namespace U_GeraRemessaCobrancaSifraBradesco {

using namespace kel::remessa;

// The Bradesco writer with the invoice's access key in a record 4 after the
// detail of each 400-character row that has an invoice.
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form)
{
    static const bradesco::Formato formato = bradesco::Formato::de(
        bradesco::header(QStringLiteral("237BRADESCO")), bradesco::detalheNota(), bradesco::trailer());
    static const Registro nota = bradesco::registroNota4();
    static const Gerador gerador = bradesco::comRegistroNota(
        bradesco::gerador(formato, QStringLiteral("o Banco Bradesco"), Numeracao::ContadorProprio), formato, nota);
    gera(*form, gerador);
}

} // namespace U_GeraRemessaCobrancaSifraBradesco
