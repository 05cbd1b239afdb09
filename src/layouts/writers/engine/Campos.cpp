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

QStringList uniao(QStringList a, const QStringList& b)
{
    for (const QString& s : b)
        if (!a.contains(s, Qt::CaseInsensitive))
            a << s;
    return a;
}

// A Valor made from v by f, keeping v's columns and upper-case mark.
Valor deriva(const Valor& v, Valor::Funcao f, const QString& descricao)
{
    return Valor(std::move(f), v.colunas, descricao, v.maiusculo);
}

} // namespace

Valor lit(const QString& texto)
{
    return Valor([texto](Contexto&) { return texto; }, {}, QStringLiteral("\"%1\"").arg(texto));
}

Valor brancos(int n)
{
    const QString t(n, u' ');
    return Valor([t](Contexto&) { return t; }, {}, QStringLiteral("brancos"));
}

Valor zeros(int n)
{
    const QString t(n, u'0');
    return Valor([t](Contexto&) { return t; }, {}, QStringLiteral("zeros"));
}

Valor col(const QString& coluna)
{
    return Valor([coluna](Contexto& c) { return c.linha.texto(coluna); }, {coluna}, coluna);
}

Valor unico(const QString& nome)
{
    return Valor([nome](Contexto& c) { return c.valor(nome); }, {}, QStringLiteral("único(%1)").arg(nome));
}

Valor calcula(QStringList colunas, Valor::Funcao f, const QString& descricao)
{
    return Valor(std::move(f), std::move(colunas), descricao);
}

Valor soma(QStringList colunas)
{
    const QString desc = colunas.join(QStringLiteral(" + "));
    return Valor(
        [colunas](Contexto& c) {
            double s = 0;
            for (const QString& col : colunas)
                s += c.linha.numero(col);
            return kel::text::FloatToStr(s);
        },
        colunas, desc);
}

Valor fc(Valor v, QChar tipo, int n)
{
    const QString desc = QStringLiteral("FC(%1, %2, %3)").arg(v.descricao, QString(tipo)).arg(n);
    auto f = v.funcao;
    return deriva(v, [f = std::move(f), tipo, n](Contexto& c) { return TF_ArquivoRemessaDetalhe::FormataCampo(f(c), tipo, n, true); }, desc);
}

Valor quantia(Valor v, int n)
{
    const QString desc = QStringLiteral("quantia(%1, %2)").arg(v.descricao).arg(n);
    auto f = v.funcao;
    return deriva(v, [f = std::move(f), n](Contexto& c) {
        const QString t = apara(f(c));
        if (t.size() > n || t.contains(u'#'))
            c.recusaValor(t);
        return TF_ArquivoRemessaDetalhe::FormataCampo(t, u'N', n, true);
    }, desc);
}

Valor retZero(Valor v, int n)
{
    const QString desc = QStringLiteral("RetZero(%1, %2)").arg(v.descricao).arg(n);
    auto f = v.funcao;
    return deriva(v, [f = std::move(f), n](Contexto& c) { return TF_ArquivoRemessaDetalhe::RetZero(f(c), n); }, desc);
}

Valor retSpace(Valor v, int n)
{
    const QString desc = QStringLiteral("RetSpace(%1, %2)").arg(v.descricao).arg(n);
    auto f = v.funcao;
    return deriva(v, [f = std::move(f), n](Contexto& c) { return TF_ArquivoRemessaDetalhe::RetSpace(f(c), n); }, desc);
}

Valor primeiros(Valor v, int n)
{
    const QString desc = QStringLiteral("primeiros(%1, %2)").arg(v.descricao).arg(n);
    auto f = v.funcao;
    return deriva(v, [f = std::move(f), n](Contexto& c) { return f(c).left(n); }, desc);
}

namespace {

// The upper-case form of a letter of the file's code page, or the character itself.
inline char16_t maiuscula(char16_t u)
{
    if (u < u'a')
        return u;
    if (u <= u'z')
        return char16_t(u - 0x20);
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7)   // à..þ, not ÷
        return char16_t(u - 0x20);
    if (u == 0xFF)                              // ÿ
        return char16_t(0x178);
    if (u == 0x153 || u == 0x161 || u == 0x17E) // œ š ž
        return char16_t(u - 1);
    return u;
}

} // namespace

QString maiusculas(const QString& s)
{
    // a text without lower-case letters (codes, numbers) comes back as it is
    const QChar* p = s.constData();
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && maiuscula(p[i].unicode()) == p[i].unicode())
        ++i;
    if (i == n)
        return s;
    QString r = s;
    QChar* d = r.data();
    for (; i < n; ++i)
        d[i] = QChar(maiuscula(d[i].unicode()));
    return r;
}

QString upperAZ(const QString& s)
{
    return maiusculas(s);
}

Valor upper(Valor v)
{
    const QString desc = QStringLiteral("upper(%1)").arg(v.descricao);
    auto f = v.funcao;
    Valor r = deriva(v, [f = std::move(f)](Contexto& c) { return maiusculas(f(c)); }, desc);
    r.maiusculo = true;
    return r;
}

Valor limpa(Valor v)
{
    const QString desc = QStringLiteral("limpa(%1)").arg(v.descricao);
    auto f = v.funcao;
    if (v.maiusculo)
        return deriva(v, [f = std::move(f)](Contexto& c) { return maiusculas(kel::core::RemoveAcentos(f(c))); }, desc);
    return deriva(v, [f = std::move(f)](Contexto& c) { return kel::core::RemoveAcentos(f(c)); }, desc);
}

QString apara(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] <= u' ')
        ++b;
    while (e > b && s[e - 1] <= u' ')
        --e;
    return s.mid(b, e - b);
}

Valor apara(Valor v)
{
    const QString desc = QStringLiteral("apara(%1)").arg(v.descricao);
    auto f = v.funcao;
    return deriva(v, [f = std::move(f)](Contexto& c) { return apara(f(c)); }, desc);
}

Valor junta(std::vector<Valor> partes)
{
    QStringList cols;
    QStringList descs;
    bool maiusculo = !partes.empty();
    std::vector<Valor::Funcao> fs;
    for (const Valor& p : partes) {
        cols = uniao(cols, p.colunas);
        descs << p.descricao;
        maiusculo = maiusculo && p.maiusculo;
        fs.push_back(p.funcao);
    }
    return Valor(
        [fs = std::move(fs)](Contexto& c) {
            QString r;
            for (const Valor::Funcao& f : fs)
                r += f(c);
            return r;
        },
        cols, descs.join(QStringLiteral(" + ")), maiusculo);
}

Valor se(Condicao condicao, Valor sim, Valor nao)
{
    const QString desc =
        QStringLiteral("se %1: %2; senão %3").arg(condicao.descricao, sim.descricao, nao.descricao);
    const QStringList cols = uniao(uniao(condicao.colunas, sim.colunas), nao.colunas);
    return Valor(
        [cond = std::move(condicao.funcao), a = std::move(sim.funcao), b = std::move(nao.funcao)](Contexto& c) {
            return cond(c) ? a(c) : b(c);
        },
        cols, desc, sim.maiusculo && nao.maiusculo);
}

Valor tabela(const QString& coluna, std::vector<std::pair<QString, QString>> codigos, const QString& outro)
{
    QStringList partes;
    for (const auto& [chave, codigo] : codigos)
        partes << QStringLiteral("\"%1\" -> \"%2\"").arg(chave, codigo);
    partes << QStringLiteral("outro -> \"%1\"").arg(outro);
    return Valor(
        [coluna, codigos = std::move(codigos), outro](Contexto& c) {
            const QString v = c.linha.texto(coluna);
            for (const auto& [chave, codigo] : codigos)
                if (v == chave)
                    return codigo;
            return outro;
        },
        {coluna}, QStringLiteral("%1: %2").arg(coluna, partes.join(QStringLiteral(", "))));
}

Valor nome(Valor v, int n)
{
    return limpa(fcA(upper(std::move(v)), n));
}

Condicao flag(const QString& coluna)
{
    return Condicao([coluna](Contexto& c) { return c.linha.inteiro(coluna) == 1; }, {coluna},
                    QStringLiteral("%1 = 1").arg(coluna));
}

Condicao positivo(const QString& coluna)
{
    return Condicao([coluna](Contexto& c) { return c.linha.numero(coluna) > 0; }, {coluna},
                    QStringLiteral("%1 > 0").arg(coluna));
}

Condicao igual(const QString& coluna, const QString& texto)
{
    return Condicao([coluna, texto](Contexto& c) { return c.linha.texto(coluna) == texto; }, {coluna},
                    QStringLiteral("%1 = \"%2\"").arg(coluna, texto));
}

Condicao inteiroIgual(const QString& coluna, qint64 n)
{
    return Condicao([coluna, n](Contexto& c) { return c.linha.inteiro(coluna) == n; }, {coluna},
                    QStringLiteral("%1 = %2").arg(coluna).arg(n));
}

Condicao somaDesconto()
{
    return Condicao(
        [](Contexto& c) {
            return c.linha.numero(POSSUE_APENAS_INST_ABATIMENTO) == 0 && c.linha.numero(TIPO_COBRANCA) == 2;
        },
        {POSSUE_APENAS_INST_ABATIMENTO, TIPO_COBRANCA},
        QStringLiteral("%1 = 0 e %2 = 2").arg(POSSUE_APENAS_INST_ABATIMENTO, TIPO_COBRANCA));
}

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
            const double v = c.linha.numero(valor);
            const double d = c.linha.numero(desconto);
            const double a = c.linha.numero(abatimento);
            const double liquido = v - d - a;
            if (liquido < 0)
                c.recusa(QStringLiteral("O valor líquido do título %1 ficaria negativo: valor %2, desconto %3, abatimento %4 "
                                        "(em centavos). O arquivo de remessa não foi gerado.")
                             .arg(c.linha.titulo(), kel::text::FloatToStr(v), kel::text::FloatToStr(d),
                                  kel::text::FloatToStr(a)));
            return kel::core::SomenteNumeros(kel::text::FloatToStr(liquido));
        },
        QStringLiteral("%1 - %2 - %3").arg(valor, desconto, abatimento));
}

std::vector<Campo> juntaCampos(std::initializer_list<std::vector<Campo>> partes)
{
    std::vector<Campo> r;
    for (const auto& p : partes)
        r.insert(r.end(), p.begin(), p.end());
    return r;
}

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
    return Valor([n](Contexto& c) { return TF_ArquivoRemessaDetalhe::FormataCampo(QString::number(c.numeroLinha), u'N', n, true); },
                 {}, QStringLiteral("número da linha"));
}

std::optional<QString> numeroPeloDataset(Contexto& c, QString (*forma)(const QString& texto))
{
    // SEQUENCIAL_LINHA and TOTAL_LINHAS are declared by the engine for the
    // writers with dataset numbering (the only ones that read them here).
    if (c.numeracao != Numeracao::Dataset || !c.registro)
        return std::nullopt;
    switch (c.registro->papel) {
    case Papel::Header:
        return QStringLiteral("000001");
    case Papel::Detalhe:
        return forma(c.linha.texto(QStringLiteral("SEQUENCIAL_LINHA")));
    case Papel::Trailer:
        return forma(c.linha.texto(QStringLiteral("TOTAL_LINHAS")));
    default:
        return std::nullopt;
    }
}

Valor sequencial()
{
    return Valor(
        [](Contexto& c) -> QString {
            const auto fc6 = [](const QString& t) { return TF_ArquivoRemessaDetalhe::FormataCampo(t, u'N', 6, true); };
            if (std::optional<QString> n = numeroPeloDataset(c, fc6))
                return *n;
            // further records, and the other numberings: the line
            return fc6(QString::number(c.numeroLinha));
        },
        {}, QStringLiteral("sequencial"));
}

} // namespace kel::remessa::campos
