/*
 * Supplies the shared parts from which CNAB 400 writers are assembled: a ready-wired Gerador,
 * standard header and trailer, and field blocks to be joined into a detail. Blocks carry fixed
 * column positions, so those combined in one record have to meet without gaps or overlaps.
 * Conditions and wrappers carry the dataset columns they need into the writer. Record numbers are
 * worked out while writing, from the dataset or from a counter whose seed lives in the run's
 * context, so one static writer can serve many runs.
 */
#include "layouts/writers/skeleton/Esqueleto.h"

namespace kel::remessa::esqueleto {

namespace {

const QString SEQUENCIAL_LINHA = QStringLiteral("SEQUENCIAL_LINHA");
const QString IMPRIME_SACADOR_AVALISTA = QStringLiteral("IMPRIME_SACADOR_AVALISTA");
const QString PORCENTAGEM_MULTA = QStringLiteral("PORCENTAGEM_MULTA");
const QString PORCENTAGEM_MULTA_4C = QStringLiteral("PORCENTAGEM_MULTA_4C");
// the counter's first value, kept in the run's counters
const QString kSemente = QStringLiteral("esqueleto.semente");

// Adds the names `a` does not have yet, ignoring letter case and keeping the order, so a column
// requested by several conditions is listed once.
void acrescenta(QStringList& a, const QStringList& b)
{
    for (const QString& s : b)
        if (!a.contains(s, Qt::CaseInsensitive))
            a << s;
}

} // namespace

Valor numero()
{
    return Valor(
        [](Contexto& c) -> QString {
            const auto z6 = [](const QString& t) { return TF_ArquivoRemessaDetalhe::RetZero(t, 6); };
            if (std::optional<QString> n = numeroPeloDataset(c, z6))
                return *n;
            // the counter: its first value after the header, then one more per record
            const qint64 semente = c.contadores.value(kSemente, 2);
            return TF_ArquivoRemessaDetalhe::RetZero(QString::number(semente + c.numeroLinha - 2), 6);
        },
        {}, QStringLiteral("número do registro, RetZero 6"));
}

Gerador comSemente(Gerador g)
{
    acrescenta(g.colunas, {SEQUENCIAL_LINHA});
    // The existing hook is copied before being replaced and runs first inside the new one, so what
    // a writer had already set up there is kept.
    auto antes = g.valoresUnicos;
    g.valoresUnicos = [antes](Contexto& c) {
        if (antes)
            antes(c);
        // the first row's number; without rows there is nothing to read and
        // the counter starts where a first detail would have stood
        c.contadores[kSemente] = c.linha.temLinha() ? c.linha.inteiro(SEQUENCIAL_LINHA) : 2;
    };
    return g;
}

// Wraps the row's writing step instead of replacing it, so calls can be stacked: records from a
// later call follow those of an earlier one. The optional records come out in list order, each
// condition being tested against the current row.
Gerador comOpcionais(Gerador g, std::vector<Opcional> opcionais)
{
    if (opcionais.empty())
        return g;
    // Has to run before the list is moved into the lambda below. It registers each record with the
    // writer and adds the columns its condition reads.
    for (const Opcional& o : opcionais) {
        g.extras.push_back(o.registro);
        acrescenta(g.colunas, o.quando.colunas);
    }
    // The detail pointer is captured at this moment, so `g.detalhe` must already be set unless the
    // writer has its own `detalhes`; changing it afterwards has no effect on this step.
    g.detalhes = [anterior = g.detalhes, detalhe = g.detalhe, opcionais = std::move(opcionais)](Contexto& c, Escritor& e) {
        if (anterior)
            anterior(c, e);
        else
            e.escreve(*detalhe);
        for (const Opcional& o : opcionais)
            if (o.quando(c))
                e.escreve(*o.registro);
    };
    return g;
}

Gerador gerador(const QString& frase, Numeracao numeracao, const Registro& header, const Registro& detalhe,
                const Registro& trailer, std::vector<Opcional> opcionais, QList<int> itens)
{
    Gerador g;
    g.recusaCnab240 = recusaCnab240Para(frase);
    g.recusaOutros = recusaLayoutPara(frase);
    g.itensAceitos = std::move(itens);
    g.numeracao = numeracao;
    g.header = &header;
    g.detalhe = &detalhe;
    g.trailer = &trailer;
    // Comes last because comOpcionais captures the detail pointer assigned above.
    return comOpcionais(std::move(g), std::move(opcionais));
}

Valor bancoLiteral(const QString& banco)
{
    return b(lit(banco), 18);
}

Registro headerPadrao(Valor empresa20, Valor banco18)
{
    return Registro{QStringLiteral("header"), Papel::Header, 400, juntaCampos({inicioHeader400(lit("COBRANCA       ")), {
        {27, 20, std::move(empresa20)},
        {47, 30, texto("NOME_EMPRESA", 30)},
        {77, 18, std::move(banco18)},
        {95, 6, zc("DATA_REMESSA", 6)},
        {101, 294, brancos(294)},
        {395, 6, lit("000001")},
    }})};
}

Registro trailerPadrao()
{
    return Registro{QStringLiteral("trailer"), Papel::Trailer, 400, {
        {1, 1, lit("9")},
        {2, 393, brancos(393)},
        {395, 6, numero()},
    }};
}

// Tests for a database null, not for an empty text or a zero. The column name travels with the
// condition so that comOpcionais can add it to the writer's columns.
Condicao naoNulo(const QString& coluna)
{
    return Condicao([coluna](Contexto& c) { return !c.linha.nulo(coluna); }, {coluna},
                    QStringLiteral("%1 não nulo").arg(coluna));
}

Condicao temNota()
{
    return naoNulo(QStringLiteral("NOTA_SAIDA"));
}

Registro notaFiscal(FormaNota forma)
{
    std::vector<Campo> c{
        {1, 1, lit("4")},
        {2, 15, bp("NOTA_SAIDA", 15)},
        {17, 13, zc("VALOR_TOTAL_NOTA_FORMATADO", 13)},
        {30, 8, bp("DATA_EMISSAO_NOTA", 8)},
        {38, 44, bc("CHAVE_ACESSO_NFE", 44)},
    };
    if (forma == FormaNota::Curta) {
        c.push_back({82, 313, brancos(313)});
    } else {
        // two empty invoice slots of 80 characters: number, value, date, key
        const bool zerados = forma == FormaNota::SlotsZeros;
        // Each slot repeats the 15 + 13 + 8 + 44 layout of the real invoice at 2-81. The one
        // starting at 82 ends at 161, the one at 162 ends at 241, and the blanks resume at 242.
        for (int inicio : {82, 162}) {
            c.push_back({inicio, 15, brancos(15)});
            c.push_back({inicio + 15, 13, zeros(13)});
            c.push_back({inicio + 28, 8, zerados ? zeros(8) : brancos(8)});
            c.push_back({inicio + 36, 44, zerados ? zeros(44) : brancos(44)});
        }
        c.push_back({242, 153, brancos(153)});
    }
    c.push_back({395, 6, numero()});
    return Registro{QStringLiteral("registro 4"), Papel::Opcional, 400, std::move(c)};
}

std::vector<Campo> blocoCliente(int larguraNome, RegraTexto endereco)
{
    std::vector<Campo> c{
        {219, 2, zc("TIPO_INSCRICAO_CLIENTE", 2)},
        {221, 14, zc("CPF_CNPJ_CLIENTE", 14)},
    };
    // The full width is handled apart because the other branch would add a blank field of width
    // zero. With 30, the name takes 235-264 and the blanks 265-274, so the address starts at 275
    // either way.
    if (larguraNome == 40) {
        c.push_back({235, 40, texto("RAZAO_SOCIAL_CLIENTE", 40)});
    } else {
        c.push_back({235, larguraNome, texto("RAZAO_SOCIAL_CLIENTE", larguraNome)});
        c.push_back({235 + larguraNome, 40 - larguraNome, brancos(40 - larguraNome)});
    }
    c.push_back({275, 40, endereco("ENDERECO_CLIENTE", 40)});
    c.push_back({315, 12, endereco("BAIRRO_CLIENTE", 12)});
    c.push_back({327, 8, zc("CEP_CLIENTE", 8)});
    c.push_back({335, 15, endereco("CIDADE_CLIENTE", 15)});
    c.push_back({350, 2, texto("UF_CLIENTE", 2)});
    return c;
}

std::vector<Campo> blocoClienteSemBairro(Valor tipoInscricao)
{
    return {
        {219, 2, std::move(tipoInscricao)},
        {221, 14, zc("CPF_CNPJ_CLIENTE", 14)},
        {235, 40, texto("RAZAO_SOCIAL_CLIENTE", 40)},
        {275, 40, texto("ENDERECO_CLIENTE", 40)},
        {315, 12, brancos(12)},
        {327, 8, zc("CEP_CLIENTE", 8)},
        {335, 15, texto("CIDADE_CLIENTE", 15)},
        {350, 2, texto("UF_CLIENTE", 2)},
    };
}

std::vector<Campo> blocoTituloItau()
{
    // The title number is cut from the left before it is padded: "123456789012" becomes
    // "3456789012". VALOR gets no padding here, so the dataset must deliver it 13 characters wide.
    return {
        {108, 1, bc("TIPO_CARTEIRA", 1)},
        {109, 2, zc("CODIGO_INSTRUCAO_COBRANCA", 2)},
        {111, 10, b(ultimos(col("NUMERO_TITULO"), 10), 10)},
        {121, 6, zc("DATA_VENCIMENTO", 6)},
        {127, 13, col("VALOR")},
    };
}

Valor sacador(int n, RegraTexto regra)
{
    return se(flag(IMPRIME_SACADOR_AVALISTA), regra(QStringLiteral("SACADOR_AVALISTA"), n), brancos(n));
}

std::vector<Campo> blocoFechamento(Valor sacador30, Valor moeda)
{
    return {
        {352, 30, std::move(sacador30)},
        {382, 10, brancos(10)},
        {392, 2, zc("DIAS_PROTESTO", 2)},
        {394, 1, std::move(moeda)},
        {395, 6, numero()},
    };
}

std::vector<Campo> blocoMulta(FormaMulta forma)
{
    // The decision reads PORCENTAGEM_MULTA, while the amount written comes from
    // PORCENTAGEM_MULTA_4C, so the row needs both columns to agree.
    const Condicao multa = positivo(PORCENTAGEM_MULTA);
    if (forma == FormaMulta::MultaFibra)
        return {
            {90, 1, se(multa, lit("2"), lit("0"))},
            {91, 13, zc(PORCENTAGEM_MULTA_4C, 13)},
            {104, 2, se(multa, lit("01"), lit("00"))},
            {106, 2, brancos(2)},
        };
    // One condition switches the whole block, and both branches add up to 18: 1 + 13 + 2 + 2 with
    // a fine, 16 + 2 without.
    return {
        {90, 18, se(multa, junta({lit("2"), zpu(PORCENTAGEM_MULTA_4C, 13), lit("01"), brancos(2)}),
                    junta({zeros(16), brancos(2)}))},
    };
}

Valor aceite(const QString& senao)
{
    return se(igual(QStringLiteral("ACEITE_COBRANCA"), QStringLiteral("S")), lit("A"), lit(senao));
}

} // namespace kel::remessa::esqueleto
