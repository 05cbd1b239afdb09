#pragma once
#include <QString>
#include <functional>
#include <vector>

namespace kel::remessa {

class Contexto;

// The value of a field, computed on the current row of a run.
using Valor = std::function<QString(Contexto&)>;

// One field of a record: 1-based inclusive start position, length, value.
// The value must come out exactly `tamanho` characters long.
struct Campo {
    int inicio;
    int tamanho;
    Valor valor;
    int fim() const { return inicio + tamanho - 1; }
};

// What a record is in the file; decides the numbering of Numeracao::Dataset
// and the counters of CNAB 240.
enum class Papel {
    Header,        // file header
    Detalhe,       // the record of one row (one per row)
    Opcional,      // further records of a row (types 2 to 7)
    Trailer,       // file trailer
    HeaderLote,    // CNAB 240 batch header (starts the batch count)
    Segmento,      // CNAB 240 detail segment (counts the segment number)
    TrailerLote,   // CNAB 240 batch trailer
};

// A record declared as a table of fields by position. The fields lie in
// position order, the first at 1, each starting where the previous one ended,
// the last ending at `largura` (checked by posicoesInvalidas and by the tests).
struct Registro {
    QString nome;      // for messages: "header", "detalhe", "registro 7", "segmento P" ...
    Papel papel;
    int largura;       // 400, 444 or 240
    std::vector<Campo> campos;
};

// "" when the fields of r tile 1..largura exactly; otherwise what is wrong
// ("campo 21-37 começa na posição 20", ...).
QString posicoesInvalidas(const Registro& r);

// A copy of base in which the replacements take the place of every field they
// overlap. Together they must cover those fields exactly (one field may be
// split into several, several merged into one); a gap or an overlap left is a
// declaration error (std::logic_error). Variants of a layout are declared this way.
Registro substitui(const Registro& base, const std::vector<Campo>& substitutos);
// A copy of base lengthened to largura by the fields mais (placed after its last field).
Registro estende(const Registro& base, const QString& nome, int largura, const std::vector<Campo>& mais);

// Thrown by the engine when a record's declaration is inconsistent (a programming
// error, caught by the tests of each writer).
void verificaDeclaracao(const Registro& r);

} // namespace kel::remessa
