#pragma once
#include "layouts/writers/engine/Campos.h"
#include "layouts/writers/engine/Contexto.h"
#include "layouts/writers/engine/Registro.h"
#include <QList>
#include <functional>

class TF_ArquivoRemessaDetalhe;
namespace kel::db { class DataSet; }
namespace kel::text { class LineFileWriter; }

// The remittance writer engine. A writer is declared, not programmed:
//
//  1. Its records are tables of fields by position (Registro, Campo), whose
//     values are built from the blocks of Campos.h: col("X") reads a column,
//     fcA/fcN are FormataCampo with cut, quantia is an amount that must fit its
//     field (never cut), retZero/retSpace pad without cutting,
//     upper/limpa upper-case (a-z) and clean, se() chooses, sequencial() writes
//     the record number. A family shares its records and each member replaces
//     the fields that differ (substitui) or lengthens a record (estende).
//  2. A Gerador holds the refusal texts, the accepted layout items, the
//     numbering, the once-values, the records and, where a row writes more than
//     one record or the records depend on the data, a function that writes them.
//  3. The unit's entry calls gera(*form, gerador); the export is one line of
//     src/host/LayoutExportsTable.h.
//
// The engine refuses the layout before touching the file, checks every field
// and record width before writing, writes under a temporary name and renames
// over the target only at the end. See bradesco/ for a family.
namespace kel::remessa {

// Writes records to the file of a run: builds each line from its fields,
// checks every field against its declared length and the line against the
// record's width before writing it, and keeps the line counters.
class Escritor {
public:
    Escritor(Contexto& ctx, kel::text::LineFileWriter& saida) : m_ctx(ctx), m_saida(saida) {}
    void escreve(const Registro& r);
    int linhasEscritas() const { return m_linhas; }

private:
    Contexto& m_ctx;
    kel::text::LineFileWriter& m_saida;
    int m_linhas = 0;
};

// A writer: what differs from layout to layout, as data plus a few functions.
struct Gerador {
    // Refusal texts of the layout test (shown as given, in an error box).
    QString recusaCnab240;     // item 0, for writers that do not write CNAB 240
    QString recusaOutros;      // any other refused item, and no selection
    QList<int> itensAceitos;   // e.g. {cnab400, cnab444}

    Numeracao numeracao = Numeracao::Dataset;

    // The dataset the writer reads (qryRemessaCNAB400 unless set).
    std::function<kel::db::DataSet&(TF_ArquivoRemessaDetalhe&)> dataset;

    // The writer's own checks of the data, after the layout test and before the
    // file (refuse with Contexto::recusa). The dataset stands on its first row.
    std::function<void(Contexto&)> verificacoes;
    // Values taken once from the first row (into Contexto::valores).
    std::function<void(Contexto&)> valoresUnicos;

    // The records. header and trailer are written from the first row; for each
    // row, detalhes writes its records (default: the record `detalhe`).
    std::function<void(Contexto&, Escritor&)> cabecalho;
    std::function<void(Contexto&, Escritor&)> detalhes;
    std::function<void(Contexto&, Escritor&)> rodape;
    const Registro* header = nullptr;
    const Registro* detalhe = nullptr;
    const Registro* trailer = nullptr;

    // Every record the writer may write (for the declaration checks).
    std::vector<const Registro*> registros() const;
    std::vector<const Registro*> extras;   // records written only by the functions above
};

// One run of a writer on the window, in this order:
//  1. the writer's dataset goes to its first row;
//  2. layout test: a refused item shows its refusal in one error box and ends
//     with the silent abort, before the target file is touched;
//  3. the writer's own checks, then the values taken once from the first row;
//  4. the file is written under a temporary name in the target directory:
//     header, the records of each row, back to the first row, trailer;
//  5. only when every line was written and the file closed is it renamed over
//     `nome_arquivo`. Any failure (a record of the wrong width, a conversion
//     error, an I/O error) leaves no file and an earlier file of that name as it was.
// Afterwards the dataset rests on its first row.
void gera(TF_ArquivoRemessaDetalhe& form, const Gerador& g);

// Standard refusal texts: "Layout "CNAB240" não disponível para <frase>." and
// "Layout não disponível para <frase>.".
QString recusaCnab240Para(const QString& frase);
QString recusaLayoutPara(const QString& frase);

} // namespace kel::remessa
