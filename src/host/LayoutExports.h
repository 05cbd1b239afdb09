#pragma once
#include <QList>
#include <QPair>
#include <QStringList>

class TF_ArquivoRemessaDetalhe;
class TF_ArquivoRetornoDetalhe;

// The layout exports: one extern "C" function per layout unit, under the name
// that the bank and account rows store, found by the detail windows among the
// library's own exports. Each one passes the caller's window variable, as
// received, to the entry of its unit and returns when that returns.
//
// To add a layout: write its unit (namespace U_GeraRemessaCobranca<Name> with
// `void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form)`) and add one line
// to LayoutExportsTable.h. An export exists only for the units listed there.

#define KELMORAN_LAYOUT_EXPORT extern "C" __attribute__((visibility("default")))

// A remittance writer's export.
#define KELMORAN_EXPORTA_REMESSA(nomeExport, unidade)                                      \
    namespace unidade {                                                                    \
    void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form);                             \
    }                                                                                      \
    KELMORAN_LAYOUT_EXPORT void nomeExport(TF_ArquivoRemessaDetalhe** form)                \
    {                                                                                      \
        unidade::GeraRemessaCobranca(*form);                                               \
    }

// A return reader's export.
#define KELMORAN_EXPORTA_RETORNO(nomeExport, unidade)                                      \
    namespace unidade {                                                                    \
    void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);                          \
    }                                                                                      \
    KELMORAN_LAYOUT_EXPORT void nomeExport(TF_ArquivoRetornoDetalhe** form)                \
    {                                                                                      \
        unidade::ImportaRetornoCobranca(*form);                                            \
    }

namespace kel::host {
// The names of the layout exports of the table, writers and readers.
QStringList exportsRemessa();
QStringList exportsRetorno();
// Every export of the table with the layout unit it reaches, writers first.
QList<QPair<QString, QString>> unidadesDosExports();
} // namespace kel::host
