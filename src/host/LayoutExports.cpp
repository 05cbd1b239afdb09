/*
 * Includes one table four times, with other meanings for REMESSA and RETORNO each time: first to
 * define the exported functions, then to fill the three lists. A line added to the table therefore
 * reaches functions and lists together.
 */
#include "host/LayoutExports.h"

#define REMESSA(nomeExport, unidade) KELMORAN_EXPORTA_REMESSA(nomeExport, unidade)
#define RETORNO(nomeExport, unidade) KELMORAN_EXPORTA_RETORNO(nomeExport, unidade)
#include "host/LayoutExportsTable.h"
#undef REMESSA
#undef RETORNO

namespace kel::host {

QStringList exportsRemessa()
{
#define REMESSA(nomeExport, unidade) QStringLiteral(#nomeExport),
// Expands to nothing, so the reader rows drop out of this list.
#define RETORNO(nomeExport, unidade)
    return {
#include "host/LayoutExportsTable.h"
    };
#undef REMESSA
#undef RETORNO
}

QStringList exportsRetorno()
{
#define REMESSA(nomeExport, unidade)
#define RETORNO(nomeExport, unidade) QStringLiteral(#nomeExport),
    return {
#include "host/LayoutExportsTable.h"
    };
#undef REMESSA
#undef RETORNO
}

QList<QPair<QString, QString>> unidadesDosExports()
{
#define REMESSA(nomeExport, unidade) {QStringLiteral(#nomeExport), QStringLiteral(#unidade)},
#define RETORNO(nomeExport, unidade) {QStringLiteral(#nomeExport), QStringLiteral(#unidade)},
    return {
#include "host/LayoutExportsTable.h"
    };
#undef REMESSA
#undef RETORNO
}

} // namespace kel::host
