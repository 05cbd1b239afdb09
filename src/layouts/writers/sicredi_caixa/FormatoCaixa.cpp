/*
 * Builds Caixa's CNAB 400 records and the generator that writes them. Two settings of the row,
 * whether the collection is registered and who prints the boleto, decide the codes in the detail
 * and whether a message line follows it. Detail and message share their identification, title
 * number and portfolio values, so the pair agrees. A row can therefore take one line or two, which
 * is why line numbers come from the writer's own counter and not from the dataset.
 */
#include "layouts/writers/sicredi_caixa/FormatoCaixa.h"
#include "core/TextUtils.h"
#include "layouts/writers/engine/Notacao.h"
#include "layouts/writers/sicredi_caixa/ObservacaoBoleto.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"

namespace kel::remessa::caixa {

using namespace kel::remessa::notacao;

namespace {

// The template printed on Caixa's boletos is the one of Caixa's own bank row.
constexpr int kBanco = 104;

const Condicao registrada = numeroIgual(QStringLiteral("COBRANCA_REGISTRADA"), 1);
// The generator tests this same column for 0 when it decides on the message record, so the two
// tests are exact opposites for the values 0 and 1.
const Condicao empresaImprime = numeroIgual(QStringLiteral("IMPRIME_BOLETO"), 1);
const Condicao protesta = numeroIgual(QStringLiteral("PROTESTAR"), 1);

// Nosso número block (17): who prints and whether the collection is registered.
Valor nossoNumero()
{
    // Two code digits and 15 more make the 17 positions. When the company prints, "14"
    // (registered) or "24" is followed by the title's number; otherwise "11" or "21" is followed
    // by zeros.
    const Valor numero = zpu(QStringLiteral("NOSSO_NUMERO"), 15);
    return se(empresaImprime, junta({se(registrada, lit("14"), lit("24")), numero}),
              junta({se(registrada, lit("11"), lit("21")), zeros(15)}));
}

// Six slices of 40 characters of the title's observation.
QString seisFatias(Contexto& c)
{
    QString texto;
    // Fills texto through the reference; the abatement column is in cents, so 1050 is passed as
    // 10.5.
    observacao::MontaObservacaoBoleto(c.form.connection(), texto, kBanco, c.linha.numero(QStringLiteral("CHAVE")),
                                      c.linha.numero(QStringLiteral("VALOR_ABATIMENTO")) / 100);
    QString r;
    // Slices past the end of the text are empty and get filled with blanks, so the result still
    // covers the 240 positions. A text of 100 characters gives two full slices, one of 20
    // characters and 20 blanks, and three blank ones; what lies beyond 240 is dropped.
    for (int i = 0; i < 6; ++i)
        r += kel::core::RemoveAcentos(TF_ArquivoRemessaDetalhe::RetSpace(texto.mid(i * 40, 40), 40));
    return r;
}

Valor contadorLinha()
{
    return z(contador(&Contexto::numeroLinha, QStringLiteral("número da linha")), 6);
}

// Positions 2-27 are the same in the detail and the message, so a change here alters both.
std::vector<Campo> identificacao()
{
    return {
        {2, 2, zp(QStringLiteral("TIPO_INSCRICAO_EMPRESA"), 2)},
        {4, 14, zc(QStringLiteral("INSCRICAO_EMPRESA"), 14)},
        {18, 4, zp(QStringLiteral("PREFIXO_AGENCIA"), 4)},
        {22, 6, zc(QStringLiteral("CODIGO_EMPRESA_BANCO"), 6)},
    };
}

// Joins two lists and sorts them by start position, because the identification starts at 2 and is
// passed ahead of the field at 1. Gaps and overlaps are not checked here, so the callers have to
// supply lists that fit together.
Registro com(const QString& nome, Papel papel, std::vector<Campo> a, std::vector<Campo> b)
{
    a.insert(a.end(), b.begin(), b.end());
    std::stable_sort(a.begin(), a.end(), [](const Campo& x, const Campo& y) { return x.inicio < y.inicio; });
    return Registro{nome, papel, 400, std::move(a)};
}

} // namespace

Formato Formato::de()
{
    // The service name is passed already filled to 15 characters, and the shared beginning has to
    // cover everything before 27.
    Registro header{QStringLiteral("header"), Papel::Header, 400, juntaCampos({inicioHeader400(lit("COBRANCA       ")), {
        {27, 4, zp(QStringLiteral("PREFIXO_AGENCIA"), 4)},
        {31, 6, zc(QStringLiteral("CODIGO_EMPRESA_BANCO"), 6)},
        {37, 10, brancos(10)},
        {47, 30, texto(QStringLiteral("NOME_EMPRESA"), 30)},
        {77, 18, b(lit("104C ECON FEDERAL"), 18)},
        {95, 6, zc(QStringLiteral("DATA_REMESSA"), 6)},
        {101, 289, brancos(289)},
        {390, 5, zc(QStringLiteral("NUMERO_REMESSA"), 5)},
        {395, 6, lit("000001")},
    }})};

    // Held in one value because the detail and the message both write it at 107.
    const Valor carteira = se(registrada, lit("01"), lit("02"));
    // The protest setting is used twice and has to stay consistent: it selects "01" or "02" at 157
    // and decides whether 392 holds the protest days or the return days. The fine's date at 352 is
    // zeros unless the fine amount is positive.
    Registro detalhe = com(QStringLiteral("detalhe"), Papel::Detalhe, identificacao(), juntaCampos({{
        {1, 1, lit("1")},
        {28, 2, se(empresaImprime, lit("20"), lit("11"))},
        {30, 2, lit("00")},
        {32, 25, bpu(QStringLiteral("SEU_NUMERO"), 25)},
        {57, 17, nossoNumero()},
        {74, 33, brancos(33)},
        {107, 2, carteira},
        {109, 2, zc(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"), 2)},
        {111, 10, bp(QStringLiteral("NUMERO_TITULO"), 10)},
        {121, 6, zc(QStringLiteral("DATA_VENCIMENTO"), 6)},
        {127, 13, quantia(col(QStringLiteral("VALOR")), 13)},
        {140, 3, lit("104")},
        {143, 5, lit("00000")},
        {148, 2, zc(QStringLiteral("ESPECIE_BOLETO"), 2)},
        {150, 1, se(registrada, bc(QStringLiteral("ACEITE_COBRANCA"), 1), brancos(1))},
        {151, 6, zc(QStringLiteral("DATA_EMISSAO"), 6)},
        {157, 2, se(protesta, lit("01"), lit("02"))},
        {159, 2, lit("00")},
    }, blocoEncargos(Quantias::Conferidas), {
        {219, 2, z(numeroCurto(QStringLiteral("TIPO_INSCRICAO_CLIENTE")), 2)},
        {221, 14, zc(QStringLiteral("CPF_CNPJ_CLIENTE"), 14)},
        {235, 40, texto(QStringLiteral("RAZAO_SOCIAL_CLIENTE"), 40)},
        {275, 40, texto(QStringLiteral("ENDERECO_CLIENTE"), 40)},
        {315, 12, texto(QStringLiteral("BAIRRO_CLIENTE"), 12)},
        {327, 8, zc(QStringLiteral("CEP_CLIENTE"), 8)},
        {335, 15, texto(QStringLiteral("CIDADE_CLIENTE"), 15)},
        {350, 2, texto(QStringLiteral("UF_CLIENTE"), 2)},
        {352, 6, se(positivo(QStringLiteral("VALOR_MULTA_FORMATADO")), zc(QStringLiteral("DATA_MULTA"), 6), zeros(6))},
        {358, 10, quantia(col(QStringLiteral("VALOR_MULTA_FORMATADO")), 10)},
        {368, 22, texto(QStringLiteral("SACADOR_AVALISTA"), 22)},
        {390, 2, lit("00")},
        {392, 2, se(protesta, zc(QStringLiteral("DIAS_PROTESTO"), 2), zc(QStringLiteral("DIAS_DEVOLUCAO"), 2))},
        {394, 1, zc(QStringLiteral("MOEDA"), 1)},
        {395, 6, contadorLinha()},
    }}));

    // The observation fills 143-382, so seisFatias has to return 240 characters for the blanks at
    // 383 to fall in place.
    Registro mensagem = com(QStringLiteral("registro 2"), Papel::Opcional, identificacao(), {
        {1, 1, lit("2")},
        {28, 29, brancos(29)},
        {57, 17, nossoNumero()},
        {74, 33, brancos(33)},
        {107, 2, carteira},
        {109, 2, zc(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"), 2)},
        {111, 29, brancos(29)},
        {140, 3, lit("104")},
        {143, 240, calcula({QStringLiteral("CHAVE"), QStringLiteral("VALOR_ABATIMENTO")}, seisFatias, QStringLiteral("observação em 6 × 40"))},
        {383, 12, brancos(12)},
        {395, 6, contadorLinha()},
    });

    Registro trailer{QStringLiteral("trailer"), Papel::Trailer, 400, {
        {1, 1, lit("9")},
        {2, 393, brancos(393)},
        {395, 6, contadorLinha()},
    }};

    // The order has to follow the members of Formato; all four have the same type, so a swap would
    // still compile.
    return Formato{std::move(header), std::move(detalhe), std::move(mensagem), std::move(trailer)};
}

// The generator keeps pointers and a reference into f, so f has to outlive it; a temporary must
// not be passed.
Gerador gerador(const Formato& f)
{
    Gerador g;
    g.recusaCnab240 = recusaCnab240Para(QStringLiteral("o Banco Caixa"));
    g.recusaOutros = recusaLayoutPara(QStringLiteral("o Banco Caixa"));
    g.itensAceitos = {cnab400};
    g.numeracao = Numeracao::ContadorProprio;
    // Named here because the callback below reads this column directly and not through a field.
    g.colunas = {QStringLiteral("IMPRIME_BOLETO")};
    g.header = &f.header;
    g.detalhe = &f.detalhe;
    g.trailer = &f.trailer;
    g.extras = {&f.mensagem};
    // The detail goes first and its message directly after it. Three rows, two of them printed by
    // the bank, make five lines between header and trailer, seven in the file.
    g.detalhes = [&f](Contexto& c, Escritor& e) {
        e.escreve(f.detalhe);
        if (c.linha.numero(QStringLiteral("IMPRIME_BOLETO")) == 0)
            e.escreve(f.mensagem);
    };
    return g;
}

} // namespace kel::remessa::caixa
