#pragma once
#include <QString>
#include <QStringList>
#include <concepts>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace kel::remessa {

class Contexto;

// The value of a field, computed on the current row of a run, together with
// what the engine needs to know about it without running it: the columns of
// the writer dataset it reads (checked against the open dataset before the
// file is touched) and a description of how it is formed ("FC(NOME_EMPRESA, A,
// 30)"), which `descreve` prints per record.
//
// The blocks of Campos.h build Valores with both filled in. A plain function
// (a lambda of the form QString(Contexto&)) converts to a Valor too, but reads
// no column: a function that reads columns is declared with campos::calcula,
// naming them, or its columns are added to Gerador::colunas. A read of a column
// nobody declared stops the run as a programming error.
struct Valor {
    using Funcao = std::function<QString(Contexto&)>;
    // Appends the value's text to `linha`, the text of the record being built,
    // leaving what is before it alone. The blocks of Campos.h write this way,
    // and shape what their inner value appended where it lies, so that a
    // record is formed in one text without a text per field.
    using Escrita = std::function<void(Contexto&, QString& linha)>;

    Funcao funcao;     // the value as a text of its own
    Escrita escrita;   // the same text, appended to a record
    QStringList colunas;
    QString descricao;
    // Upper-cased: a cleaning applied to it upper-cases again after it, so a
    // letter the cleaning turns into a lower-case one ("º" into "o") is upper-case.
    bool maiusculo = false;
    // What the value is, where it is one of the plain forms the blocks shape
    // without running it: a column's text as it stands (campos::col), or
    // upper-cased (campos::upper of it); a fixed text (campos::lit, brancos,
    // zeros). Empty for every other value.
    struct Direto {
        QString coluna;
        bool maiusculo = false;
    };
    std::optional<Direto> direto;
    std::optional<QString> fixo;

    Valor() = default;
    // A value computed as a text (its escrita appends that text).
    Valor(Funcao f, QStringList cols, QString desc, bool maiusc = false);
    // A value written into the record (its funcao writes it into a text of its own).
    Valor(Escrita e, QStringList cols, QString desc, bool maiusc = false);
    template <class F>
        requires(!std::same_as<std::remove_cvref_t<F>, Valor> && std::is_invocable_r_v<QString, F&, Contexto&>)
    Valor(F f) : Valor(Funcao(std::move(f)), {}, QStringLiteral("função")) {}

    QString operator()(Contexto& c) const { return funcao(c); }
    void escreve(Contexto& c, QString& linha) const { escrita(c, linha); }
    explicit operator bool() const { return bool(funcao); }
};

// A test on the current row (which branch of campos::se, which record to
// write), with the columns it reads and its description, as for Valor.
struct Condicao {
    using Funcao = std::function<bool(Contexto&)>;

    Funcao funcao;
    QStringList colunas;
    QString descricao;

    Condicao() = default;
    Condicao(Funcao f, QStringList cols, QString desc)
        : funcao(std::move(f)), colunas(std::move(cols)), descricao(std::move(desc)) {}
    template <class F>
        requires(!std::same_as<std::remove_cvref_t<F>, Condicao> && std::is_invocable_r_v<bool, F&, Contexto&>)
    Condicao(F f) : funcao(std::move(f)), descricao(QStringLiteral("condição")) {}

    bool operator()(Contexto& c) const { return funcao(c); }
    explicit operator bool() const { return bool(funcao); }
};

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

// The columns the record's fields read, each once, in the order of the fields.
QStringList colunasLidas(const Registro& r);

// The record as a table, one field a line: "027-046  20  FC(CODIGO_EMPRESA_BANCO, N, 20)".
// Tests compare it with the layout's table.
QString descreve(const Registro& r);

} // namespace kel::remessa
