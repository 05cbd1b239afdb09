#pragma once
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/QtInterno.h"
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <optional>
#include <vector>

class TF_ArquivoRemessaDetalhe;

namespace kel::remessa {

// Whether the text holds a surrogate (a character outside the basic plane).
// Blocks of units at a time: only a unit with its top bit set can be one, so the
// texts of a record (all of them, nearly always) are cleared cheaply before
// the character-by-character rules of kel::text run.
inline bool temSubstituto(const QChar* texto, qsizetype n)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(texto);
    qsizetype i = 0;
#if defined(__SSE2__)
    // sixteen at a time where the processor has the instructions for it (the
    // mask takes the top bit of each unit's high byte)
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8));
        if (_mm_movemask_epi8(_mm_or_si128(a, b)) & 0xAAAA)
            break;
    }
#endif
    for (; i + 4 <= n; i += 4) {
        quint64 w;
        std::memcpy(&w, p + i, sizeof w);
        if (w & 0x8000800080008000ull)
            break;
    }
    for (; i < n; ++i)
        if ((p[i] & 0xF800) == 0xD800)
            return true;
    return false;
}
inline bool temSubstituto(const QString& s)
{
    return temSubstituto(s.constData(), s.size());
}

// Appends t (which is no part of linha) to the record being built. The record
// keeps its room from line to line, so where it has room of its own at the
// end this is a plain copy (and the null that ends a QString), without the
// general checks of QString::append.
inline void anexa(QString& linha, QStringView t)
{
    if (!kel::qtinterno::anexaNaSobra(linha, t.size(), [t](char16_t* fim) { std::copy_n(t.utf16(), t.size(), fim); }))
        linha.append(t);
}

// A column the engine's blocks read, named when the block is declared. The
// name (case-insensitive) is given a number then, by which a run finds the
// column's field without looking the name up on every row.
class Coluna {
public:
    explicit Coluna(const QString& nome);
    const QString& nome() const { return m_nome; }
    int numero() const { return m_numero; }

private:
    QString m_nome;
    int m_numero;
};

struct Registro;
struct Campo;

// The number a text of digits alone (at most 15 of them) is, as the library's
// conversions read it; nothing for any other text (which they convert). The
// numbers of the dataset's text columns, nearly all of that shape, are read
// without the general conversion.
std::optional<qint64> soDigitos(QStringView texto);

// Column reads on the current row of a writer dataset, as every writer makes them:
// - texto: the column's text, "" for null, with one unit per character the
//   file will hold (kel::text::cp1252Chars: an emoji is one "?");
// - numero: a numeric column gives its value (0 for null); a text column is
//   converted with the library's number settings, and an empty text or one that
//   is no number raises ConversionError naming the column and the title;
// - inteiro: as numero, for flags and codes compared as integers.
// Columns are looked up once per run by name (case-insensitive) and cached.
// In a run of the engine only the columns the writer declared may be read
// (declara): a read of any other is a programming error (std::logic_error),
// since the engine checked only the declared ones before writing the file.
class LinhaDados {
public:
    explicit LinhaDados(kel::db::DataSet& ds);

    QString texto(const QString& coluna) const;
    double numero(const QString& coluna) const;
    qint64 inteiro(const QString& coluna) const;
    // The dataset's null test of the column (true without a row).
    bool nulo(const QString& coluna) const;
    // The same by a column named once (the engine's blocks).
    QString texto(const Coluna& coluna) const;
    inline double numero(const Coluna& coluna) const;
    inline qint64 inteiro(const Coluna& coluna) const;
    bool nulo(const Coluna& coluna) const;
    // Appends to `destino` what texto(coluna) gives, without a text of its own.
    void escreveTexto(const Coluna& coluna, QString& destino) const;
    // What texto(coluna) gives, as a view of the cell's own text where it can
    // be (else of `convertido`); valid until the cursor moves.
    inline QStringView vista(const Coluna& coluna, QString& convertido) const;

    // Whether the dataset stands on a row (false for an empty dataset or past its end).
    bool temLinha() const;
    // The row's title, for messages: SEU_NUMERO, or NUMERO_TITULO when the
    // dataset has no SEU_NUMERO or it is empty; "" without a row.
    QString titulo() const;

    kel::db::DataSet& dataset() const { return m_ds; }

    // Restricts the reads to these columns.
    void declara(const QStringList& colunas);

    // While a record is formed the dataset stands on one row: the engine
    // finds that row once (fixa) and the record's reads take their cells from
    // it, until solta. Nothing moves the cursor in between.
    void fixa();
    void solta();

private:
    // The reads above where the record's row is fixed and the column was
    // looked up before: its cell in place, and whether its field is a text
    // (nullptr: the general reads below).
    const QVariant* celulaFixa(const Coluna& coluna, bool& texto) const;
    QStringView vistaGeral(const Coluna& coluna, QString& convertido) const;
    double numeroGeral(const Coluna& coluna) const;
    qint64 inteiroGeral(const Coluna& coluna) const;
    kel::db::Field& campo(const QString& coluna) const;
    kel::db::Field& campo(const Coluna& coluna) const;
    // The field's value on the current row, by reference where the dataset is
    // a query (its fetched rows are at hand); nullptr otherwise.
    const QVariant* celula(const kel::db::Field& f) const;
    // The field's text on the current row: a text cell itself, anything else
    // converted into `convertido`.
    const QString& textoDe(const kel::db::Field& f, QString& convertido) const;
    QString texto(kel::db::Field& f) const;
    bool nulo(kel::db::Field& f) const;
    double numero(kel::db::Field& f, const QString& coluna) const;
    qint64 inteiro(kel::db::Field& f, const QString& coluna) const;
    template <class T, class DoCampo, class DoTexto>
    T leNumero(kel::db::Field& f, const QString& coluna, DoCampo doCampo, DoTexto doTexto, const char* tipo) const;
    [[noreturn]] void erroConversao(const QString& coluna, const QString& texto, const char* tipo) const;

    kel::db::DataSet& m_ds;
    const kel::db::Query* m_query;
    mutable QHash<QString, kel::db::Field*> m_cache;
    // The same by the name's text in memory: the names of a writer's fields
    // are the same strings on every row, so a read finds its field without
    // hashing the name. The key's text is kept alive by the entry.
    struct PorEndereco {
        QString coluna;
        kel::db::Field* campo;
    };
    mutable QHash<const QChar*, PorEndereco> m_porEndereco;
    // The fields by the number of a Coluna (nullptr: not yet looked up), and
    // their cells' places in a row and whether they are texts.
    mutable std::vector<kel::db::Field*> m_porNumero;
    struct Lugar {
        int indice = -1;
        bool texto = false;
    };
    mutable std::vector<Lugar> m_lugares;
    bool m_restrito = false;
    // The row fixed for a record (nullptr: none fixed, or not a query's).
    bool m_fixa = false;
    bool m_temLinhaFixa = false;
    const QVariantList* m_linhaFixa = nullptr;
    QSet<QString> m_declaradas;   // upper-case names
};

// The type of a value without the library's call.
namespace leitura {
using kel::qtinterno::tipoE;
} // namespace leitura

inline const QVariant* LinhaDados::celulaFixa(const Coluna& coluna, bool& texto) const
{
    const auto i = size_t(coluna.numero());
    if (!m_linhaFixa || i >= m_lugares.size() || m_lugares[i].indice < 0)
        return nullptr;
    texto = m_lugares[i].texto;
    return &(*m_linhaFixa)[m_lugares[i].indice];
}

inline QStringView LinhaDados::vista(const Coluna& coluna, QString& convertido) const
{
    bool texto;
    if (const QVariant* v = celulaFixa(coluna, texto)) {
        if (!kel::qtinterno::tipo(*v))
            return {};   // null reads as ""
        if (leitura::tipoE<QString>(*v)) {
            const QString& t = *static_cast<const QString*>(v->constData());
            if (!temSubstituto(t))
                return t;
        }
    }
    return vistaGeral(coluna, convertido);
}

inline double LinhaDados::numero(const Coluna& coluna) const
{
    bool texto;
    if (const QVariant* v = celulaFixa(coluna, texto)) {
        if (!texto && leitura::tipoE<double>(*v))
            return *static_cast<const double*>(v->constData());
        // (digits alone are their own trim; anything else is read in full below)
        if (texto && leitura::tipoE<QString>(*v))
            if (const std::optional<qint64> digitos = soDigitos(*static_cast<const QString*>(v->constData())))
                return double(*digitos);
    }
    return numeroGeral(coluna);
}

inline qint64 LinhaDados::inteiro(const Coluna& coluna) const
{
    bool texto;
    if (const QVariant* v = celulaFixa(coluna, texto)) {
        if (!texto && leitura::tipoE<qlonglong>(*v))
            return *static_cast<const qlonglong*>(v->constData());
        if (!texto && leitura::tipoE<int>(*v))
            return *static_cast<const int*>(v->constData());
        if (texto && leitura::tipoE<QString>(*v))
            if (const std::optional<qint64> digitos = soDigitos(*static_cast<const QString*>(v->constData())))
                return *digitos;
    }
    return inteiroGeral(coluna);
}

// How a writer numbers its records (positions 395-400 in CNAB 400).
enum class Numeracao {
    // one line per row: header "000001", each detail the row's SEQUENCIAL_LINHA,
    // the trailer the first row's TOTAL_LINHAS
    Dataset,
    // every line carries its own line number; the trailer the number of lines
    ContadorProprio,
    // CNAB 240: line numbers for the file, a count per batch and a segment
    // number inside the batch (Contexto::linhasLote, Contexto::segmento)
    Cnab240,
};

// The working state of one run, handed to every value function.
class Contexto {
public:
    Contexto(TF_ArquivoRemessaDetalhe& form, kel::db::DataSet& ds, int item, Numeracao numeracao)
        : form(form), dados(ds), linha(ds), item(item), numeracao(numeracao) {}

    TF_ArquivoRemessaDetalhe& form;
    kel::db::DataSet& dados;
    LinhaDados linha;          // the current row of the writer dataset
    const int item;            // the layout item chosen in rgLayout (-1: none)
    const Numeracao numeracao;

    // Number of the file line being built (1 for the header).
    int numeroLinha = 0;
    // CNAB 240: lines of the current batch including the one being built,
    // and the number of the current segment inside the batch.
    int linhasLote = 0;
    int segmento = 0;
    // The record being built (for the numbering and for messages), and the
    // field of it whose value is being formed.
    const Registro* registro = nullptr;
    const Campo* campo = nullptr;

    // Values a writer takes once from the first row, by name.
    QHash<QString, QString> valores;
    QString valor(const QString& nome) const;

    // The run's own state beyond the line numbers: counters (records of a
    // kind, titles) and totals (amounts) a writer keeps while it walks the
    // rows, by name. They start empty on every run; a writer never keeps such
    // state in static objects, which would carry it into the next run.
    QHash<QString, qint64> contadores;
    QHash<QString, double> totais;

    // The writer's own refusal of the data: one error box with the message,
    // then the silent abort (nothing is recorded and no file is left).
    [[noreturn]] void recusa(const QString& mensagem);
    // The same for a value that does not fit the field being formed: the
    // message names the value, the field's positions, the record, the file
    // line and the title.
    [[noreturn]] void recusaValor(const QString& valor);
};

} // namespace kel::remessa
