#include "layouts/writers/engine/Campos.h"
#include "core/TextUtils.h"
#include "platform/text/Format.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"

namespace kel::remessa::campos {

Valor lit(const QString& texto)
{
    return [texto](Contexto&) { return texto; };
}

Valor brancos(int n)
{
    return lit(QString(n, u' '));
}

Valor zeros(int n)
{
    return lit(QString(n, u'0'));
}

Valor col(const QString& coluna)
{
    return [coluna](Contexto& c) { return c.linha.texto(coluna); };
}

Valor unico(const QString& nome)
{
    return [nome](Contexto& c) { return c.valor(nome); };
}

Valor fc(Valor v, QChar tipo, int n)
{
    return [v = std::move(v), tipo, n](Contexto& c) { return TF_ArquivoRemessaDetalhe::FormataCampo(v(c), tipo, n, true); };
}

Valor quantia(Valor v, int n)
{
    return [v = std::move(v), n](Contexto& c) {
        const QString t = apara(v(c));
        if (t.size() > n || t.contains(u'#'))
            c.recusaValor(t);
        return TF_ArquivoRemessaDetalhe::FormataCampo(t, u'N', n, true);
    };
}

Valor retZero(Valor v, int n)
{
    return [v = std::move(v), n](Contexto& c) { return TF_ArquivoRemessaDetalhe::RetZero(v(c), n); };
}

Valor retSpace(Valor v, int n)
{
    return [v = std::move(v), n](Contexto& c) { return TF_ArquivoRemessaDetalhe::RetSpace(v(c), n); };
}

Valor primeiros(Valor v, int n)
{
    return [v = std::move(v), n](Contexto& c) { return v(c).left(n); };
}

QString upperAZ(const QString& s)
{
    QString r = s;
    for (QChar& ch : r) {
        const char16_t u = ch.unicode();
        if (u >= u'a' && u <= u'z')
            ch = QChar(char16_t(u - (u'a' - u'A')));
    }
    return r;
}

Valor upper(Valor v)
{
    return [v = std::move(v)](Contexto& c) { return upperAZ(v(c)); };
}

Valor limpa(Valor v)
{
    return [v = std::move(v)](Contexto& c) { return kel::core::RemoveAcentos(v(c)); };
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
    return [v = std::move(v)](Contexto& c) { return apara(v(c)); };
}

Valor junta(std::vector<Valor> partes)
{
    return [partes = std::move(partes)](Contexto& c) {
        QString r;
        for (const Valor& p : partes)
            r += p(c);
        return r;
    };
}

Valor se(std::function<bool(Contexto&)> condicao, Valor sim, Valor nao)
{
    return [condicao = std::move(condicao), sim = std::move(sim), nao = std::move(nao)](Contexto& c) {
        return condicao(c) ? sim(c) : nao(c);
    };
}

Valor valorLiquido(const QString& valor, const QString& desconto, const QString& abatimento)
{
    return [=](Contexto& c) {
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
    };
}

Valor numeroLinha(int n)
{
    return [n](Contexto& c) { return TF_ArquivoRemessaDetalhe::FormataCampo(QString::number(c.numeroLinha), u'N', n, true); };
}

Valor sequencial()
{
    return [](Contexto& c) -> QString {
        if (c.numeracao == Numeracao::Dataset && c.registro) {
            switch (c.registro->papel) {
            case Papel::Header:
                return QStringLiteral("000001");
            case Papel::Detalhe:
                return TF_ArquivoRemessaDetalhe::FormataCampo(c.linha.texto(QStringLiteral("SEQUENCIAL_LINHA")), u'N', 6, true);
            case Papel::Trailer:
                return TF_ArquivoRemessaDetalhe::FormataCampo(c.linha.texto(QStringLiteral("TOTAL_LINHAS")), u'N', 6, true);
            default:
                break;   // further records are numbered by their line
            }
        }
        return TF_ArquivoRemessaDetalhe::FormataCampo(QString::number(c.numeroLinha), u'N', 6, true);
    };
}

} // namespace kel::remessa::campos
