/*
 * Provides the values and conditions from which the layouts' fields are made. A Valor carries a
 * function that appends its text to the line being built, with the columns it reads, a description
 * and an upper-case mark; the functions here wrap one Valor in another and carry these along. A
 * shaping step notes where its text starts and changes only what follows, leaving earlier fields
 * alone. A bare column also keeps a direct mark, which lets fc, quantia and nome shape its text
 * while appending it; both routes must write the same text.
 */
#include "layouts/writers/engine/Campos.h"
#include "core/TextUtils.h"
#include "platform/text/Format.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"

namespace kel::remessa::campos {

namespace {

const QString POSSUE_APENAS_INST_ABATIMENTO = QStringLiteral("POSSUE_APENAS_INST_ABATIMENTO");
const QString TIPO_COBRANCA = QStringLiteral("TIPO_COBRANCA");
const QString VALOR_DESCONTO = QStringLiteral("VALOR_DESCONTO");
const QString VALOR_ABATIMENTO = QStringLiteral("VALOR_ABATIMENTO");

// Union in order of first appearance. The comparison ignores case, so one column under two
// spellings is listed once, with the spelling that came first.
QStringList uniao(QStringList a, const QStringList& b)
{
    for (const QString& s : b)
        if (!a.contains(s, Qt::CaseInsensitive))
            a << s;
    return a;
}

// A Valor made from v by e, keeping v's columns and upper-case mark.
Valor deriva(const Valor& v, Valor::Escrita e, const QString& descricao)
{
    // The direct and fixed marks are not passed on: a shaped text is no longer the bare column or
    // the literal. upper() sets the direct mark again itself.
    return Valor(std::move(e), v.colunas, descricao, v.maiusculo);
}

// A Valor that writes v and then shapes what v wrote: forma(c, linha, desde),
// where `desde` is the position at which v's text starts.
template <class Forma>
Valor molda(const Valor& v, const QString& descricao, Forma forma)
{
    // The start is taken before v writes, as the line already holds the earlier fields. With 37
    // characters in it, forma may touch position 37 and beyond. The writer is captured by copy, so
    // v need not outlive this call.
    return deriva(v, [e = v.escrita, forma](Contexto& c, QString& linha) {
        const qsizetype desde = linha.size();
        e(c, linha);
        forma(c, linha, desde);
    }, descricao);
}

// Trim of leading and trailing blanks and control characters of the end of
// `texto` from `desde`, in place.
void aparaEm(QString& texto, qsizetype desde)
{
    // FormataCampo of a kind that pads neither way, without the cut, is its trim alone
    TF_ArquivoRemessaDetalhe::FormataCampoEm(texto, desde, u' ', 0, false);
}

// A fixed text, appended as it is.
Valor fixo(const QString& texto, const QString& descricao)
{
    // The text is kept twice, in the writing function and in v.fixo, and the two have to stay
    // equal.
    Valor v(Valor::Escrita([texto](Contexto&, QString& linha) { anexa(linha, texto); }), {}, descricao);
    v.fixo = texto;
    return v;
}

// n characters c appended to linha.
void anexaRepetido(QString& linha, QChar c, qsizetype n)
{
    // Callers pass the width minus the text's length; nothing to fill means nothing appended.
    if (n <= 0)
        return;
    // The fill goes into the string's spare room when anexaNaSobra accepts it; the plain append
    // runs only when it returns false, so the characters are added once.
    if (!kel::qtinterno::anexaNaSobra(linha, n, [c, n](char16_t* fim) { std::fill_n(fim, n, c.unicode()); }))
        linha.append(QString(n, c));
}

} // namespace

// Trims t, then fits it to n: kind 'A' fills with blanks on the right, 'N' with zeros on the left,
// and other kinds do not fill. " 12 " in 5 gives "12   " as 'A' and "00012" as 'N'; an empty text
// gives five blanks or five zeros. fc and nome use this for a bare column and FormataCampoEm
// otherwise, so the two must keep the same rules.
void anexaFormatado(QString& linha, QStringView t, QChar tipo, int n, bool cortar)
{
    const QStringView semBrancos = aparaVista(t);
    // The trimmed view lies inside t, so the distance between the two pointers is the number of
    // leading characters removed.
    const qsizetype b = semBrancos.data() - t.data();
    const qsizetype tamanho = semBrancos.size();
    if (tamanho >= n || (tipo != u'A' && tipo != u'N')) {
        // "ABCDE" in 3 gives "ABC" with the cut and stays whole without it. A negative n with the
        // cut keeps everything from the first character that is not blank, trailing blanks
        // included.
        const qsizetype fica = !cortar ? tamanho : n >= 0 ? std::min<qsizetype>(tamanho, n) : t.size() - b;
        if (fica > 0)
            anexa(linha, t.sliced(b, fica));
        return;
    }
    if (tipo == u'A') {
        if (tamanho > 0)
            anexa(linha, t.sliced(b, tamanho));
        anexaRepetido(linha, u' ', n - tamanho);
    } else {
        anexaRepetido(linha, u'0', n - tamanho);
        if (tamanho > 0)
            anexa(linha, t.sliced(b, tamanho));
    }
}

Valor lit(const QString& texto)
{
    return fixo(texto, QStringLiteral("\"%1\"").arg(texto));
}

Valor brancos(int n)
{
    return fixo(QString(n, u' '), QStringLiteral("brancos"));
}

Valor zeros(int n)
{
    return fixo(QString(n, u'0'), QStringLiteral("zeros"));
}

Valor col(const QString& coluna)
{
    // The Coluna is made once, with the Valor, and reused for every row.
    Valor v = Valor(Valor::Escrita([coluna = Coluna(coluna)](Contexto& c, QString& linha) { c.linha.escreveTexto(coluna, linha); }),
                    {coluna}, coluna);
    // Marks the value as the plain text of one column, not upper-cased, which opens the short
    // route in fc, quantia and nome.
    v.direto = Valor::Direto{coluna, false};
    return v;
}

Valor unico(const QString& nome)
{
    return Valor(Valor::Escrita([nome](Contexto& c, QString& linha) {
                     // The name is looked up when the line is written, not when the layout is
                     // built. A name without an entry appends nothing and raises no refusal.
                     auto it = c.valores.constFind(nome);
                     if (it != c.valores.constEnd())
                         anexa(linha, *it);
                 }),
                 {}, QStringLiteral("único(%1)").arg(nome));
}

// The columns f reads cannot be found out from f itself, so the caller has to list them all.
Valor calcula(QStringList colunas, Valor::Funcao f, const QString& descricao)
{
    return Valor(std::move(f), std::move(colunas), descricao);
}

Valor soma(QStringList colunas)
{
    const QString desc = colunas.join(QStringLiteral(" + "));
    std::vector<Coluna> cols;
    for (const QString& col : colunas)
        cols.emplace_back(col);
    return Valor(
        Valor::Escrita([cols = std::move(cols)](Contexto& c, QString& linha) {
            // A double holds whole numbers exactly up to 2 to the 53rd, so sums of cents below
            // that are exact: 1050 and 200 give "1250". The result is not filled; the caller wraps
            // it in a sizing function.
            double s = 0;
            for (const Coluna& col : cols)
                s += c.linha.numero(col);
            anexa(linha, kel::text::FloatToStr(s));
        }),
        colunas, desc);
}

Valor fc(Valor v, QChar tipo, int n)
{
    const QString desc = QStringLiteral("FC(%1, %2, %3)").arg(v.descricao, QString(tipo)).arg(n);
    // The short route skips v's own writer, so any upper-casing that writer would have done is
    // carried over by the flag and applied below.
    if (v.direto) {
        // the column's text shaped as it is appended (upper-casing changes no
        // blank and makes none, so it may follow the trim, cut and padding)
        return deriva(v, [coluna = Coluna(v.direto->coluna), maiusculo = v.direto->maiusculo, tipo, n](Contexto& c, QString& linha) {
            const qsizetype desde = linha.size();
            QString convertido;
            anexaFormatado(linha, c.linha.vista(coluna, convertido), tipo, n, true);
            if (maiusculo)
                maiusculasEm(linha, desde);
        }, desc);
    }
    return molda(v, desc, [tipo, n](Contexto&, QString& linha, qsizetype desde) {
        TF_ArquivoRemessaDetalhe::FormataCampoEm(linha, desde, tipo, n, true);
    });
}

// Sizes an amount without ever shortening it silently: a plain cut would turn "12345" into "1234"
// in a field of four. A text that is too long or contains '#' goes to recusaValor; an empty one
// becomes zeros.
Valor quantia(Valor v, int n)
{
    const QString desc = QStringLiteral("quantia(%1, %2)").arg(v.descricao).arg(n);
    // An upper-cased column takes the general route below, since this one does not upper-case.
    if (v.direto && !v.direto->maiusculo) {
        return deriva(v, [coluna = Coluna(v.direto->coluna), n](Contexto& c, QString& linha) {
            // Declared ahead of the view and kept until the append, because the view may point
            // into it.
            QString convertido;
            const QStringView t = aparaVista(c.linha.vista(coluna, convertido));
            if (t.size() > n || t.contains(u'#'))
                c.recusaValor(t.toString());
            anexaFormatado(linha, t, u'N', n, true);
        }, desc);
    }
    return molda(v, desc, [n](Contexto& c, QString& linha, qsizetype desde) {
        // Trimmed before it is measured, so blanks around an amount that fits do not cause a
        // refusal.
        aparaEm(linha, desde);
        const QStringView t = QStringView(linha).sliced(desde);
        if (t.size() > n || t.contains(u'#'))
            c.recusaValor(t.toString());
        TF_ArquivoRemessaDetalhe::FormataCampoEm(linha, desde, u'N', n, true);
    });
}

Valor retZero(Valor v, int n)
{
    const QString desc = QStringLiteral("RetZero(%1, %2)").arg(v.descricao).arg(n);
    return molda(v, desc, [n](Contexto&, QString& linha, qsizetype desde) {
        TF_ArquivoRemessaDetalhe::RetZeroEm(linha, desde, n);
    });
}

Valor retSpace(Valor v, int n)
{
    const QString desc = QStringLiteral("RetSpace(%1, %2)").arg(v.descricao).arg(n);
    return molda(v, desc, [n](Contexto&, QString& linha, qsizetype desde) {
        TF_ArquivoRemessaDetalhe::RetSpaceEm(linha, desde, n);
    });
}

// Counts characters as they stand, without trimming: " ABC" cut to 3 gives " AB". Wrap the value
// in apara first if blanks should not count.
Valor primeiros(Valor v, int n)
{
    const QString desc = QStringLiteral("primeiros(%1, %2)").arg(v.descricao).arg(n);
    return molda(v, desc, [n](Contexto&, QString& linha, qsizetype desde) {
        // (as QString::left: a negative n keeps everything)
        if (n >= 0 && linha.size() - desde > n)
            linha.truncate(desde + n);
    });
}

namespace {

// The upper-case form of a letter of the file's code page, or the character itself.
inline char16_t maiuscula(char16_t u)
{
    // Each letter becomes exactly one character, so upper-casing cannot change the width of a
    // field. A letter without a one-character capital here, such as ß, stays as it is.
    if (u < u'a')
        return u;
    if (u <= u'z')
        return char16_t(u - 0x20);
    // In this range a capital lies 0x20 below its small letter: é (0xE9) becomes É (0xC9).
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7)   // à..þ, not ÷
        return char16_t(u - 0x20);
    if (u == 0xFF)                              // ÿ
        return char16_t(0x178);
    if (u == 0x153 || u == 0x161 || u == 0x17E) // œ š ž
        return char16_t(u - 1);
    return u;
}

// The end of s from `desde` through f, character by character, in place
// (untouched when nothing changes).
template <class F>
void trocaEm(QString& s, qsizetype desde, F f)
{
    // Reads through constData() first, because data() makes a private copy of a shared string; a
    // text that needs no change is never copied. f must depend on its character alone, as it is
    // called again for the one where the search stops.
    const QChar* p = s.constData();
    const qsizetype n = s.size();
    qsizetype i = desde;
    while (i < n && f(p[i].unicode()) == p[i].unicode())
        ++i;
    if (i == n)
        return;
    QChar* d = s.data();
    for (; i < n; ++i)
        d[i] = QChar(f(d[i].unicode()));
}

// A rule on characters one at a time (upper-casing, cleaning, the two one
// after the other) by a table made by the rule of every character it may
// change: beyond kTamanho none of them changes anything.
class PorTabela {
public:
    // The table must hold exactly this many characters, one for each code in order, as the look-up
    // below does not check the length. The rule must therefore turn every character into one
    // character: a dropped or added one would shift all later entries.
    static constexpr char16_t kTamanho = 0x2100;
    // Keeps a bare pointer into the string, so the table has to outlive the object and stay
    // unmodified; both makers below use a static one.
    explicit PorTabela(const QString& tabela) : m_tabela(tabela.constData()) {}
    char16_t operator()(char16_t u) const { return u < kTamanho ? m_tabela[u].unicode() : u; }

    // Every character the table covers, in order: the rule applied to it is the table.
    static QString todos()
    {
        // The contents start out undefined, so the loop has to fill every position, code 0
        // included.
        QString t(kTamanho, Qt::Uninitialized);
        for (qsizetype i = 0; i < t.size(); ++i)
            t[i] = QChar(char16_t(i));
        return t;
    }

private:
    const QChar* m_tabela;
};

// maiusculas(RemoveAcentos(x)), the cleaning of an upper-cased value.
PorTabela limpaMaiuscula()
{
    // Upper-cased again after the cleaning, so the result still deserves the upper-case mark.
    static const QString t = maiusculas(kel::core::RemoveAcentos(PorTabela::todos()));
    return PorTabela(t);
}

// maiusculas(RemoveAcentos(maiusculas(x))), a name's characters.
PorTabela nomeLimpo()
{
    // The first upper-casing mirrors nome, which cleans an already upper-cased text; a small
    // letter thus ends up as its capital would.
    static const QString t = maiusculas(kel::core::RemoveAcentos(maiusculas(PorTabela::todos())));
    return PorTabela(t);
}

} // namespace

void maiusculasEm(QString& s, qsizetype desde)
{
    trocaEm(s, desde, maiuscula);
}

QString maiusculas(const QString& s)
{
    // a text without lower-case letters (codes, numbers) comes back as it is
    QString r = s;
    maiusculasEm(r, 0);
    return r;
}

QString upperAZ(const QString& s)
{
    return maiusculas(s);
}

Valor upper(Valor v)
{
    const QString desc = QStringLiteral("upper(%1)").arg(v.descricao);
    Valor r = molda(v, desc, [](Contexto&, QString& linha, qsizetype desde) { maiusculasEm(linha, desde); });
    // limpa, junta and se rely on this mark, so only a value whose whole text is upper-cased may
    // carry it.
    r.maiusculo = true;
    // The column stays known, with the upper-casing noted as still to be applied, so that fc can
    // keep to its short route.
    if (v.direto && !v.direto->maiusculo)
        r.direto = Valor::Direto{v.direto->coluna, true};
    return r;
}

Valor limpa(Valor v)
{
    const QString desc = QStringLiteral("limpa(%1)").arg(v.descricao);
    // A value marked upper-case is cleaned and upper-cased again in one look-up per character,
    // which keeps the mark true; others are only cleaned.
    if (v.maiusculo)
        return molda(v, desc, [](Contexto&, QString& linha, qsizetype desde) { trocaEm(linha, desde, limpaMaiuscula()); });
    return molda(v, desc, [](Contexto&, QString& linha, qsizetype desde) { kel::core::RemoveAcentos(linha, desde); });
}

QStringView aparaVista(QStringView t)
{
    // as aparaEm: every character up to the blank counts as space
    qsizetype b = 0, e = t.size();
    // On a text of blanks alone b reaches e, the second loop stops at once and the view is empty.
    // The result points into t's text, which must stay alive while it is used.
    while (b < e && t[b] <= u' ')
        ++b;
    while (e > b && t[e - 1] <= u' ')
        --e;
    return t.sliced(b, e - b);
}

QString apara(const QString& s)
{
    QString t = s;
    aparaEm(t, 0);
    return t;
}

Valor apara(Valor v)
{
    const QString desc = QStringLiteral("apara(%1)").arg(v.descricao);
    return molda(v, desc, [](Contexto&, QString& linha, qsizetype desde) { aparaEm(linha, desde); });
}

Valor junta(std::vector<Valor> partes)
{
    QStringList cols;
    QStringList descs;
    bool maiusculo = !partes.empty();
    std::vector<Valor::Escrita> es;
    for (const Valor& p : partes) {
        cols = uniao(cols, p.colunas);
        descs << p.descricao;
        // The whole is upper-case only if every part is; an empty list does not count as such.
        maiusculo = maiusculo && p.maiusculo;
        es.push_back(p.escrita);
    }
    return Valor(
        Valor::Escrita([es = std::move(es)](Contexto& c, QString& linha) {
            for (const Valor::Escrita& e : es)
                e(c, linha);
        }),
        cols, descs.join(QStringLiteral(" + ")), maiusculo);
}

// Only the chosen branch runs for a row, so a quantia in the other one cannot refuse it. The
// columns of both branches are declared, as the choice is not known until the row is read.
Valor se(Condicao condicao, Valor sim, Valor nao)
{
    const QString desc =
        QStringLiteral("se %1: %2; senão %3").arg(condicao.descricao, sim.descricao, nao.descricao);
    const QStringList cols = uniao(uniao(condicao.colunas, sim.colunas), nao.colunas);
    return Valor(
        Valor::Escrita([cond = std::move(condicao.funcao), a = std::move(sim.escrita), b = std::move(nao.escrita)](
                           Contexto& c, QString& linha) { cond(c) ? a(c, linha) : b(c, linha); }),
        cols, desc, sim.maiusculo && nao.maiusculo);
}

Valor tabela(const QString& coluna, std::vector<std::pair<QString, QString>> codigos, const QString& outro)
{
    // The description is put together first, because the codes are moved into the writing function
    // afterwards.
    QStringList partes;
    for (const auto& [chave, codigo] : codigos)
        partes << QStringLiteral("\"%1\" -> \"%2\"").arg(chave, codigo);
    partes << QStringLiteral("outro -> \"%1\"").arg(outro);
    return Valor(
        Valor::Escrita([col = Coluna(coluna), codigos = std::move(codigos), outro](Contexto& c, QString& linha) {
            QString convertido;
            // The match is exact, case and blanks included, and the first pair with the key wins;
            // a text found in no pair, an empty one too, gets `outro`.
            const QStringView v = c.linha.vista(col, convertido);
            for (const auto& [chave, codigo] : codigos)
                if (v == chave) {
                    anexa(linha, codigo);
                    return;
                }
            anexa(linha, outro);
        }),
        {coluna}, QStringLiteral("%1: %2").arg(coluna, partes.join(QStringLiteral(", "))));
}

Valor nome(Valor v, int n)
{
    // limpa(fcA(upper(v), n)) in one step: upper-casing changes no blank and
    // makes none, so it can follow the trim, cut and padding, and the three
    // character rules are one look-up per character of the field.
    const Valor composto = limpa(fcA(upper(v), n));
    if (v.direto && !v.direto->maiusculo) {
        return Valor(Valor::Escrita([coluna = Coluna(v.direto->coluna), n](Contexto& c, QString& linha) {
                         const qsizetype desde = linha.size();
                         QString convertido;
                         anexaFormatado(linha, c.linha.vista(coluna, convertido), u'A', n, true);
                         trocaEm(linha, desde, nomeLimpo());
                     }),
                     composto.colunas, composto.descricao, composto.maiusculo);
    }
    return Valor(Valor::Escrita([e = std::move(v.escrita), n](Contexto& c, QString& linha) {
                     const qsizetype desde = linha.size();
                     e(c, linha);
                     TF_ArquivoRemessaDetalhe::FormataCampoEm(linha, desde, u'A', n, true);
                     trocaEm(linha, desde, nomeLimpo());
                 }),
                 composto.colunas, composto.descricao, composto.maiusculo);
}

Condicao flag(const QString& coluna)
{
    return Condicao([col = Coluna(coluna)](Contexto& c) { return c.linha.inteiro(col) == 1; }, {coluna},
                    QStringLiteral("%1 = 1").arg(coluna));
}

// Zero and negative amounts both fail the test.
Condicao positivo(const QString& coluna)
{
    return Condicao([col = Coluna(coluna)](Contexto& c) { return c.linha.numero(col) > 0; }, {coluna},
                    QStringLiteral("%1 > 0").arg(coluna));
}

Condicao igual(const QString& coluna, const QString& texto)
{
    return Condicao([col = Coluna(coluna), texto](Contexto& c) { return c.linha.texto(col) == texto; }, {coluna},
                    QStringLiteral("%1 = \"%2\"").arg(coluna, texto));
}

Condicao inteiroIgual(const QString& coluna, qint64 n)
{
    return Condicao([col = Coluna(coluna), n](Contexto& c) { return c.linha.inteiro(col) == n; }, {coluna},
                    QStringLiteral("%1 = %2").arg(coluna).arg(n));
}

// Decides for a title whether the abatement is folded into the discount; descontoPelaRegra and
// abatimentoPelaRegra both ask it.
Condicao somaDesconto()
{
    return Condicao(
        [apenasAbatimento = Coluna(POSSUE_APENAS_INST_ABATIMENTO), tipo = Coluna(TIPO_COBRANCA)](Contexto& c) {
            return c.linha.numero(apenasAbatimento) == 0 && c.linha.numero(tipo) == 2;
        },
        {POSSUE_APENAS_INST_ABATIMENTO, TIPO_COBRANCA},
        QStringLiteral("%1 = 0 e %2 = 2").arg(POSSUE_APENAS_INST_ABATIMENTO, TIPO_COBRANCA));
}

// To be used together with abatimentoPelaRegra. With discount 1000 and abatement 500 the pair
// writes 1500 and zeros when the rule holds, and 1000 and 500 when it does not, so the total
// granted is the same.
Valor descontoPelaRegra(int n)
{
    return se(somaDesconto(), quantia(soma({VALOR_DESCONTO, VALOR_ABATIMENTO}), n), quantia(col(VALOR_DESCONTO), n));
}

Valor abatimentoPelaRegra(int n)
{
    return se(somaDesconto(), zeros(n), quantia(col(VALOR_ABATIMENTO), n));
}

Valor valorLiquido(const QString& valor, const QString& desconto, const QString& abatimento)
{
    return calcula(
        {valor, desconto, abatimento},
        [=](Contexto& c) {
            // Amounts are in cents: 10000 less 1500 less 500 gives "8000".
            const double v = c.linha.numero(valor);
            const double d = c.linha.numero(desconto);
            const double a = c.linha.numero(abatimento);
            const double liquido = v - d - a;
            // Tested before the conversion to digits, which has no place for a minus sign. A net
            // value of exactly zero passes.
            if (liquido < 0)
                c.recusa(QStringLiteral("O valor líquido do título %1 ficaria negativo: valor %2, desconto %3, abatimento %4 "
                                        "(em centavos). O arquivo de remessa não foi gerado.")
                             .arg(c.linha.titulo(), kel::text::FloatToStr(v), kel::text::FloatToStr(d),
                                  kel::text::FloatToStr(a)));
            return kel::core::SomenteNumeros(kel::text::FloatToStr(liquido));
        },
        QStringLiteral("%1 - %2 - %3").arg(valor, desconto, abatimento));
}

// Keeps the order of the parts and checks nothing: overlaps and gaps between them are the caller's
// concern.
std::vector<Campo> juntaCampos(std::initializer_list<std::vector<Campo>> partes)
{
    std::vector<Campo> r;
    for (const auto& p : partes)
        r.insert(r.end(), p.begin(), p.end());
    return r;
}

// Covers 1 to 26, so the caller's own fields go on from 27.
std::vector<Campo> inicioHeader400(Valor servico15)
{
    return {
        {1, 1, lit("0")},
        {2, 1, lit("1")},
        {3, 7, lit("REMESSA")},
        {10, 2, lit("01")},
        {12, 15, std::move(servico15)},
    };
}

std::vector<Campo> blocoEncargos(Quantias quantias)
{
    // With Quantias::Conferidas an amount too long for the field is refused; otherwise retZero
    // sizes it without that check.
    const auto quantia13 = [quantias](const QString& coluna) {
        return quantias == Quantias::Conferidas ? quantia(col(coluna), 13) : retZero(col(coluna), 13);
    };
    return {
        {161, 13, quantia13(QStringLiteral("VALOR_MORA_DIARIA"))},
        {174, 6, retZero(col(QStringLiteral("DATA_DESCONTO")), 6)},
        {180, 13, quantia13(QStringLiteral("VALOR_DESCONTO"))},
        {193, 13, zeros(13)},
        {206, 13, quantia13(QStringLiteral("VALOR_ABATIMENTO"))},
    };
}

Valor numeroLinha(int n)
{
    return Valor(Valor::Escrita([n](Contexto& c, QString& linha) {
                     const qsizetype desde = linha.size();
                     linha += QString::number(c.numeroLinha);
                     TF_ArquivoRemessaDetalhe::FormataCampoEm(linha, desde, u'N', n, true);
                 }),
                 {}, QStringLiteral("número da linha"));
}

namespace {

// Where a record's number comes from under Numeracao::Dataset: the column
// (SEQUENCIAL_LINHA of a detail, TOTAL_LINHAS of the trailer), or nullptr for
// the header's "000001"; nothing for the other numberings and for further
// records, which the writer's own rule numbers. The engine declares both
// columns for the writers with dataset numbering (the only ones that read them here).
std::optional<const Coluna*> colunaDoNumero(const Contexto& c)
{
    // Static because their addresses are returned.
    static const Coluna sequencialLinha(QStringLiteral("SEQUENCIAL_LINHA"));
    static const Coluna totalLinhas(QStringLiteral("TOTAL_LINHAS"));
    if (c.numeracao != Numeracao::Dataset || !c.registro)
        return std::nullopt;
    switch (c.registro->papel) {
    case Papel::Header:
        return nullptr;
    case Papel::Detalhe:
        return &sequencialLinha;
    case Papel::Trailer:
        return &totalLinhas;
    // An optional record, such as an invoice record, ends up here and is numbered by the line.
    default:
        return std::nullopt;
    }
}

const QString kNumeroHeader = QStringLiteral("000001");

} // namespace

std::optional<QString> numeroPeloDataset(Contexto& c, QString (*forma)(const QString& texto))
{
    const std::optional<const Coluna*> coluna = colunaDoNumero(c);
    // Two tests on two levels: an empty optional means the dataset does not number this record and
    // the caller must do it, while a null pointer inside it means the header.
    if (!coluna)
        return std::nullopt;
    if (!*coluna)
        return kNumeroHeader;
    // The caller's forma shapes the column's text only; the header's number is returned as it
    // stands.
    return forma(c.linha.texto(**coluna));
}

Valor sequencial()
{
    return Valor(
        Valor::Escrita([](Contexto& c, QString& linha) {
            const qsizetype desde = linha.size();
            if (const std::optional<const Coluna*> coluna = colunaDoNumero(c)) {
                // The header's number already has its six digits and skips the sizing below; a
                // column's "7" becomes "000007" there.
                if (!*coluna) {
                    anexa(linha, kNumeroHeader);
                    return;
                }
                c.linha.escreveTexto(**coluna, linha);
            } else {
                // further records, and the other numberings: the line
                linha += QString::number(c.numeroLinha);
            }
            TF_ArquivoRemessaDetalhe::FormataCampoEm(linha, desde, u'N', 6, true);
        }),
        {}, QStringLiteral("sequencial"));
}

} // namespace kel::remessa::campos
