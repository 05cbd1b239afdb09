/*
 * Adds conditions and value builders to the engine's field vocabulary, for use in the record
 * tables. The functions in campos run while a layout is built and give back callables that read
 * the current row later, when a line is written. Their lambdas capture column names and tables by
 * copy, since the layouts are static and outlive the call.
 */
#pragma once
// TEMPORARY: the vocabulary of the reshaped engine, until it lands.
#include "layouts/writers/engine/Campos.h"
#include "platform/text/Format.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"

namespace kel::remessa {
using Condicao = std::function<bool(Contexto&)>;
}

namespace kel::remessa::campos {
inline Valor calcula(QStringList, std::function<QString(Contexto&)> f, const QString& = {}) { return f; }
inline Valor nome(Valor v, int n) { return limpa(fcA(upper(std::move(v)), n)); }
inline Valor nome(const QString& c, int n) { return nome(col(c), n); }
inline Valor tabela(const QString& coluna, std::vector<std::pair<QString, QString>> t, const QString& outro)
{
    // Codes are compared as exact text in table order, so the first match wins and an unlisted or
    // empty value gives outro.
    return [coluna, t, outro](Contexto& c) {
        const QString v = c.linha.texto(coluna);
        for (const auto& [k, cod] : t)
            if (v == k)
                return cod;
        return outro;
    };
}
inline Condicao flag(const QString& c) { return [c](Contexto& x) { return x.linha.inteiro(c) == 1; }; }
inline Condicao positivo(const QString& c) { return [c](Contexto& x) { return x.linha.numero(c) > 0; }; }
inline Condicao somaDesconto()
{
    return [](Contexto& c) {
        return c.linha.numero("POSSUE_APENAS_INST_ABATIMENTO") == 0 && c.linha.numero("TIPO_COBRANCA") == 2;
    };
}
inline Valor soma(QStringList cols)
{
    return [cols](Contexto& c) {
        double s = 0;
        for (const QString& k : cols)
            s += c.linha.numero(k);
        return kel::text::FloatToStr(s);
    };
}
inline Valor descontoPelaRegra(int n)
{
    // Shares its condition with abatimentoPelaRegra, so the abatement is counted once: discount 10
    // and abatement 5 give 15 here and zeros there under the rule, otherwise 10 and 5.
    return se(somaDesconto(), quantia(soma({"VALOR_DESCONTO", "VALOR_ABATIMENTO"}), n), quantia(col("VALOR_DESCONTO"), n));
}
inline Valor abatimentoPelaRegra(int n) { return se(somaDesconto(), zeros(n), quantia(col("VALOR_ABATIMENTO"), n)); }
} // namespace kel::remessa::campos

namespace kel::remessa::formato400 {
inline bool linha444(Contexto& c) { return c.linha.inteiro("LAYOUT_REMESSA") == cnab444; }
}
