#pragma once
#include "layouts/writers/engine/Campos.h"
#include "layouts/writers/engine/Contexto.h"
#include "layouts/writers/engine/Registro.h"
#include <QList>
#include <QMap>
#include <functional>

class TF_ArquivoRemessaDetalhe;
namespace kel::db { class DataSet; }
namespace kel::text { class LineFileWriter; }

// The remittance writer engine. A writer is declared, not programmed.
//
//  1. Records are tables of fields by position (Registro, Campo in Registro.h):
//     {inicio, tamanho, valor}. Values are built from the blocks of Campos.h
//     and each one carries the columns it reads and a description:
//       col("X")            the column's text            lit("..."), brancos(n), zeros(n)
//       fcA(v, n) fcN(v, n) FormataCampo with cut (texts, codes, dates)
//       quantia(v, n)       amounts, percentages, counts: never cut, a value
//                           wider than the field stops the run naming the title
//       retZero/retSpace    pad without cutting (a longer value stops the run)
//       primeiros(v, n), apara(v), junta({...})
//       upper(v)            upper-cases a-z and accented letters
//       limpa(v)            RemoveAcentos; upper-cases again after cleaning
//                           when v was upper-cased (no lower-case letter left)
//       nome(col, n)        names/addresses: upper, FC(A, n), clean
//       tabela(col, {{"DM","01"},{"NP","02"}}, "99")   code by exact text
//       se(cond, a, b)      with the conditions flag(col) (integer = 1),
//                           positivo/temMulta(col) (number > 0), igual(col, "S"),
//                           inteiroIgual(col, n), somaDesconto()
//       descontoPelaRegra(n), abatimentoPelaRegra(n)   the discount-sum rule
//       valorLiquido(v, d, a)   net amount, refused when negative
//       unico("NOME")       a value taken once from the first row
//       sequencial(), numeroLinha(n)   record numbering
//       calcula({"COL1", "COL2"}, fn, "descrição")   a rule no table can say:
//                           a function of the row that names the columns it reads
//     A plain lambda QString(Contexto&) is a Valor too, but declares no column:
//     a lambda that reads columns must be a calcula(). The engine reads only
//     declared columns; reading another one is a programming error.
//     A family shares its records and each member replaces the fields that
//     differ (substitui) or lengthens a record (estende). descreve(registro)
//     prints a record as its table (for tests against the layout's table).
//  2. A Gerador holds the refusal texts, the accepted layout items (or
//     semTesteLayout for the writers that make no layout test), the numbering,
//     the once-values, the records and, where a row writes more than one record
//     or the records depend on the data, functions that write them; the
//     columns those functions read go into Gerador::colunas.
//     The CNAB 400 frame with the CNAB 444 detail chosen per row by
//     LAYOUT_REMESSA is Formato400.h (formato400::Formato, formato400::gerador).
//  3. The unit's entry calls gera(*form, gerador); the export is one line of
//     src/host/LayoutExportsTable.h. Records and Gerador may be function-local
//     statics (they are immutable); everything that changes during a run
//     (counters, totals, values of the first row) lives in the Contexto
//     (numeroLinha, valores, contadores, totais), never in statics.
//
//  4. Because a writer declares what it reads, the generation can open
//     qryRemessaCNAB400 with those columns only:
//       AbreRemessaCNAB400(form, banco, remessa, colunasLidasPor(form, entrada));
//     colunasLidasPor runs the entry in a declaring mode (gera() returns at
//     once), so an entry must do nothing before it calls gera().
//
// Before the file is touched the engine checks every record's declaration,
// makes the layout test, and checks every column the writer reads (its fields,
// Gerador::colunas, the numbering's) against the open dataset: a misspelt
// column in a branch that is rarely taken fails at the start. It checks every
// field and record width before writing, writes under a temporary name and
// renames over the target only at the end. See bradesco/ for a family.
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
    void confereLarguras(const Registro& r);

    Contexto& m_ctx;
    kel::text::LineFileWriter& m_saida;
    int m_linhas = 0;
    // The record being built and where each of its fields ends in it (kept
    // from record to record, so that a line is built without allocating).
    QString m_linha;
    std::vector<qsizetype> m_fins;
};

// A writer: what differs from layout to layout, as data plus a few functions.
struct Gerador {
    // Refusal texts of the layout test (shown as given, in an error box).
    QString recusaCnab240;     // item 0, for writers that do not write CNAB 240
    QString recusaOutros;      // any other refused item, and no selection
    QList<int> itensAceitos;   // e.g. {cnab400, cnab444}
    // A refused item with a text of its own (taking the place of the two above).
    QMap<int, QString> recusasPorItem;

    // The writers that make no layout test at all (those that read a dataset
    // of their own) say so here; itensAceitos is then not looked at.
    bool semTesteLayout = false;

    Numeracao numeracao = Numeracao::Dataset;

    // Columns that the functions below (verificacoes, valoresUnicos,
    // cabecalho, detalhes, rodape) read themselves, beyond those of the fields.
    QStringList colunas;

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

    // Every column the writer reads: its records' fields, `colunas`, and
    // SEQUENCIAL_LINHA and TOTAL_LINHAS under dataset numbering.
    QStringList colunasLidas() const;
};

// One run of a writer on the window, in this order:
//  1. the writer's dataset goes to its first row;
//  2. layout test: a refused item shows its refusal in one error box and ends
//     with the silent abort, before the target file is touched;
//  3. every column the writer reads must be in the dataset: a missing one is
//     a DbError naming it (and the writer), before the file is touched;
//  4. the writer's own checks, then the values taken once from the first row;
//  5. the file is written under a temporary name in the target directory:
//     header, the records of each row, back to the first row, trailer;
//  6. only when every line was written and the file closed is it renamed over
//     `nome_arquivo`. Any failure (a record of the wrong width, a conversion
//     error, an I/O error) leaves no file and an earlier file of that name as it was.
// Afterwards the dataset rests on its first row.
void gera(TF_ArquivoRemessaDetalhe& form, const Gerador& g);

// The columns of its dataset that a writer reads, found by calling its entry
// in a declaring run: gera() records the writer's declaration and returns
// before touching the dataset, the window or any file. Includes the columns
// that name the title in messages (SEU_NUMERO, NUMERO_TITULO). The generation
// opens qryRemessaCNAB400 with these columns only (AbreRemessaCNAB400).
QStringList colunasLidasPor(TF_ArquivoRemessaDetalhe& form, void (*entrada)(TF_ArquivoRemessaDetalhe*&));

// Standard refusal texts: "Layout "CNAB240" não disponível para <frase>." and
// "Layout não disponível para <frase>.".
QString recusaCnab240Para(const QString& frase);
QString recusaLayoutPara(const QString& frase);

} // namespace kel::remessa
