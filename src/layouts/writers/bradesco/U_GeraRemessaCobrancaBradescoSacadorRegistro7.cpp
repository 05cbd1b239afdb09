#include "layouts/writers/bradesco/U_GeraRemessaCobrancaBradescoSacadorRegistro7.h"
#include "layouts/writers/bradesco/MembrosBradesco.h"

namespace U_GeraRemessaCobrancaBradescoSacadorRegistro7 {

using namespace kel::remessa;

// The drawer-guarantor writer's records, each detail followed by the
// drawer-guarantor's address (record 7), every line numbered by the writer.
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form)
{
    static const bradesco::Formato formato = bradesco::Formato::de(
        bradesco::header(QStringLiteral("237BRADESCO")), bradesco::detalheSacador(), bradesco::trailer());
    static const Registro registro7 = bradesco::registro7(formato.detalhe);
    static const Gerador gerador = bradesco::comRegistro7(
        bradesco::gerador(formato, QStringLiteral("o Banco Bradesco"), Numeracao::ContadorProprio), formato, registro7);
    gera(*form, gerador);
}

} // namespace U_GeraRemessaCobrancaBradescoSacadorRegistro7
