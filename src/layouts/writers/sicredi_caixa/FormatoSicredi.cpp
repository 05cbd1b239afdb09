/*
 * Builds Sicredi's CNAB 400 records in two variants, selected by one flag, and the generator that
 * writes them. Each row produces a detail and then, depending on its data, a message, a guarantor
 * and a discount record, each a line of its own. The flag picks between values while the records
 * are built and is also stored with them, because the generator needs it again to decide on the
 * message record. Since the lines per row vary, every record after the header is numbered by the
 * writer's own counter.
 */
#include "layouts/writers/sicredi_caixa/FormatoSicredi.h"
#include "core/TextUtils.h"
#include "layouts/writers/engine/Notacao.h"
#include "layouts/writers/sicredi_caixa/ObservacaoBoleto.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"

namespace kel::remessa::sicredi {

using namespace kel::remessa::notacao;

namespace {

constexpr int kBanco = 748;

const Condicao registrada = numeroIgual(QStringLiteral("COBRANCA_REGISTRADA"), 1);
const Condicao empresaImprime = numeroIgual(QStringLiteral("IMPRIME_BOLETO"), 1);
// Decides both the guarantor part of the detail at 335 and whether record 6 is written.
const Condicao comSacador = flag(QStringLiteral("IMPRIME_SACADOR_AVALISTA"));

Valor contadorLinha()
{
    return z(contador(&Contexto::numeroLinha, QStringLiteral("número da linha")), 6);
}

// The title number from its second character, 10 characters, zeros 10.
Valor tituloDoSegundo()
{
    // An 11-character "01234567890" gives "1234567890"; a ten-character "0123456789" leaves nine
    // characters, and the zero fill restores "0123456789".
    return z(trecho(col(QStringLiteral("NUMERO_TITULO")), 2, 10), 10);
}

// The bank's title number: its first nine characters, written as they are.
Valor nossoNumero9()
{
    return primeiros(col(QStringLiteral("NOSSO_NUMERO")), 9);
}

// The observation text of the row's title (bank 748, key CHAVE, abatement in reais).
QString observacao(Contexto& c)
{
    QString texto;
    // Fills texto through the reference. The abatement column is in cents, so 1050 is passed as
    // 10.5.
    observacao::MontaObservacaoBoleto(c.form.connection(), texto, kBanco, c.linha.numero(QStringLiteral("CHAVE")),
                                      c.linha.numero(QStringLiteral("VALOR_ABATIMENTO")) / 100);
    return texto;
}

// Fills the piece to 80 with blanks, so an empty piece becomes a blank slot and the pieces after
// it keep their positions.
QString fatia80(const QString& s)
{
    return kel::core::RemoveAcentos(TF_ArquivoRemessaDetalhe::RetSpace(s, 80));
}

// Four slices of 80 characters from positions 1, 81, 161 and 241.
QString quatroFatias(Contexto& c)
{
    // The text is built once, before the loop, because building it uses the form's database
    // connection.
    const QString texto = observacao(c);
    QString r;
    // Cuts at fixed positions, even in the middle of a word. A text of 100 characters gives one
    // full slice, one of 20 characters and 60 blanks, and two blank ones; what lies beyond 320 is
    // dropped.
    for (int i = 0; i < 4; ++i)
        r += fatia80(texto.mid(i * 80, 80));
    return r;
}

// The text wrapped into lines of 80, blank lines skipped, at most four; the
// slots left over are blanks.
QString quatroLinhas(Contexto& c)
{
    QStringList escritas;
    // Lines "A", "" and "B" leave "A" and "B", so the blank one takes no slot; non-blank lines
    // after the fourth are dropped.
    for (const QString& l : observacao::quebraLinhas(observacao(c), 80))
        if (!l.trimmed().isEmpty() && escritas.size() < 4)
            escritas << l;
    QString r;
    // The loop runs over the four slots and not over the lines found, so the result fills 320
    // positions even when the observation is empty.
    for (int i = 0; i < 4; ++i)
        r += fatia80(i < escritas.size() ? escritas[i].left(80) : QString());
    return r;
}

} // namespace

// The flag is read while the tables are built, so one Formato serves a single variant. For the
// customer code, v1 takes the last five characters, so "1234567" gives "34567".
Formato Formato::de(bool v1)
{
    // the customer code, and the company's inscription as the drawer-guarantor's
    const Valor codigoCliente = v1 ? z(ultimos(col(QStringLiteral("CODIGO_CLIENTE")), 5), 5)
                                   : zc(QStringLiteral("CODIGO_CLIENTE"), 5);
    // In v1 the guarantor's own inscription is used, with the company's as the fallback when the
    // column is empty; otherwise it is the company's in every case. The detail and records 6 and 7
    // share this value.
    const Valor inscricaoSacador = v1
        ? se(igual(QStringLiteral("INSCRICAO_EMPRESA_SACADOR"), QString()), zc(QStringLiteral("INSCRICAO_EMPRESA"), 14),
             zc(QStringLiteral("INSCRICAO_EMPRESA_SACADOR"), 14))
        : zc(QStringLiteral("INSCRICAO_EMPRESA"), 14);

    // The remittance date takes eight positions here, 95-102, where the document dates in the
    // detail take six.
    Registro header{QStringLiteral("header"), Papel::Header, 400, juntaCampos({inicioHeader400(lit("COBRANCA       ")), {
        {27, 5, limpa(zp(QStringLiteral("CODIGO_CEDENTE_FORMATADO"), 5))},
        {32, 14, zc(QStringLiteral("INSCRICAO_EMPRESA"), 14)},
        {46, 31, brancos(31)},
        {77, 18, b(lit("748SICREDI"), 18)},
        {95, 8, zc(QStringLiteral("DATA_REMESSA"), 8)},
        {103, 8, brancos(8)},
        {111, 7, zc(QStringLiteral("NUMERO_REMESSA"), 7)},
        {118, 273, brancos(273)},
        {391, 4, lit("2.00")},
        {395, 6, lit("000001")},
    }})};

    // Composite fields have to add up in each branch. At 48 the parts are 9 + 6 + 8 + 4 = 27. At
    // 335 the 60 positions are 5 + 14 + 41 when the company prints, with zeros and blanks when
    // there is no guarantor, and 25 + 2 + 5 + 28 when the bank prints. The customer code therefore
    // sits at 335 in one case and at 362 in the other.
    Registro detalhe{QStringLiteral("detalhe"), Papel::Detalhe, 400, juntaCampos({{
        {1, 1, lit("1")},
        {2, 2, se(registrada, lit("AA"), lit("C "))},
        {4, 1, lit("A")},
        {5, 12, brancos(12)},
        {17, 3, lit("AAA")},
        {20, 28, brancos(28)},
        // when the bank prints the boleto it numbers the title itself: blanks
        {48, 27, se(empresaImprime,
                    junta({nossoNumero9(), brancos(6), zc(QStringLiteral("DATA_INSTRUCAO"), 8), lit(" N B")}),
                    brancos(27))},
        {75, 4, lit("0000")},
        {79, 4, brancos(4)},
        {83, 10, zeros(10)},
        {93, 4, quantia(formata(QStringLiteral("0000"), QStringLiteral("PORCENTAGEM_MULTA"), 100), 4)},
        {97, 12, brancos(12)},
        {109, 2, zc(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"), 2)},
        {111, 10, v1 ? zp(QStringLiteral("NUMERO_TITULO"), 10) : tituloDoSegundo()},
        {121, 6, zc(QStringLiteral("DATA_VENCIMENTO"), 6)},
        {127, 13, quantia(col(QStringLiteral("VALOR")), 13)},
        {140, 9, brancos(9)},
        {149, 1, zc(QStringLiteral("ESPECIE_BOLETO"), 1)},
        {150, 1, se(registrada, bc(QStringLiteral("ACEITE_COBRANCA"), 1), brancos(1))},
        {151, 6, zc(QStringLiteral("DATA_EMISSAO"), 6)},
        {157, 4, se(registrada,
                    junta({se(numeroIgual(QStringLiteral("PROTESTAR"), 1), lit("06"), lit("00")), zc(QStringLiteral("DIAS_PROTESTO"), 2)}),
                    brancos(4))},
    }, blocoEncargos(Quantias::Conferidas), {
        {219, 1, z(numeroCurto(QStringLiteral("TIPO_INSCRICAO_CLIENTE")), 1)},
        {220, 1, lit("0")},
        {221, 14, zc(QStringLiteral("CPF_CNPJ_CLIENTE"), 14)},
        {235, 40, texto(QStringLiteral("RAZAO_SOCIAL_CLIENTE"), 40)},
        {275, 40, texto(QStringLiteral("ENDERECO_CLIENTE"), 40)},
        {315, 5, zeros(5)},
        {320, 6, zeros(6)},
        {326, 1, brancos(1)},
        {327, 8, zc(QStringLiteral("CEP_CLIENTE"), 8)},
        {335, 60, se(empresaImprime,
                     junta({codigoCliente,
                            se(comSacador, junta({inscricaoSacador, texto(QStringLiteral("SACADOR_AVALISTA"), 41)}),
                               junta({zeros(14), brancos(41)}))}),
                     junta({texto(QStringLiteral("CIDADE_CLIENTE"), 25), texto(QStringLiteral("UF_CLIENTE"), 2), codigoCliente,
                            brancos(28)}))},
        {395, 6, contadorLinha()},
    }})};

    // Both observation functions return four slots of 80, so the title number at 342 stays in
    // place whichever variant is chosen.
    Registro mensagem{QStringLiteral("registro 2"), Papel::Opcional, 400, {
        {1, 1, lit("2")},
        {2, 11, brancos(11)},
        {13, 9, nossoNumero9()},
        {22, 320, calcula({QStringLiteral("CHAVE"), QStringLiteral("VALOR_ABATIMENTO")}, v1 ? Valor::Funcao(quatroLinhas) : Valor::Funcao(quatroFatias),
                           v1 ? QStringLiteral("observação em até 4 linhas de 80") : QStringLiteral("observação em 4 × 80"))},
        {342, 10, zp(QStringLiteral("NUMERO_TITULO"), 10)},
        {352, 43, brancos(43)},
        {395, 6, contadorLinha()},
    }};

    // Zeros fill the number to 9 and blanks then fill it to 15: "12345" becomes "000012345" and
    // six blanks. Records 6 and 7 share it, so they refer to the title in the same way.
    const Valor nossoNumero15 = b(zp(QStringLiteral("NOSSO_NUMERO"), 9), 15);
    Registro sacador{QStringLiteral("registro 6"), Papel::Opcional, 400, {
        {1, 1, lit("6")},
        {2, 15, nossoNumero15},
        {17, 10, tituloDoSegundo()},
        {27, 5, codigoCliente},
        {32, 14, inscricaoSacador},
        {46, 41, texto(QStringLiteral("SACADOR_AVALISTA"), 41)},
        {87, 45, texto(QStringLiteral("LOGRADOURO_SACADOR"), 45)},
        {132, 20, texto(QStringLiteral("CIDADE_SACADOR"), 20)},
        {152, 8, texto(QStringLiteral("CEP_SACADOR"), 8)},
        {160, 2, texto(QStringLiteral("ESTADO_SACADOR"), 2)},
        {162, 233, brancos(233)},
        {395, 6, contadorLinha()},
    }};

    // Its inscription starts at 27, where record 6 has the customer code first and the inscription
    // at 32.
    Registro desconto{QStringLiteral("registro 7"), Papel::Opcional, 400, {
        {1, 1, lit("7")},
        {2, 15, nossoNumero15},
        {17, 10, tituloDoSegundo()},
        {27, 14, inscricaoSacador},
        {41, 6, zc(QStringLiteral("DATA_DESCONTO"), 6)},
        {47, 13, quantia(col(QStringLiteral("VALOR_DESCONTO")), 13)},
        {60, 38, zeros(38)},
        {98, 297, brancos(297)},
        {395, 6, contadorLinha()},
    }};

    Registro trailer{QStringLiteral("trailer"), Papel::Trailer, 400, {
        {1, 1, lit("9")},
        {2, 1, lit("1")},
        {3, 3, lit("748")},
        {6, 5, zc(QStringLiteral("CODIGO_CEDENTE"), 5)},
        {11, 384, brancos(384)},
        {395, 6, contadorLinha()},
    }};

    // The order has to follow the members of Formato; the six records have the same type, so a
    // swap would still compile.
    return Formato{std::move(header), std::move(detalhe), std::move(mensagem), std::move(sacador),
                   std::move(desconto), std::move(trailer), v1};
}

// The generator points into f and its callback captures f by reference, so f has to stay alive as
// long as the generator is used.
Gerador gerador(const Formato& f)
{
    Gerador g;
    g.recusaCnab240 = recusaCnab240Para(QStringLiteral("o Banco Sicredi"));
    g.recusaOutros = recusaLayoutPara(QStringLiteral("o Banco Santander Banespa"));
    g.itensAceitos = {cnab400};
    g.numeracao = Numeracao::ContadorProprio;
    // The three columns that the callback's conditions read directly, outside the field tables.
    g.colunas = {QStringLiteral("IMPRIME_BOLETO"), QStringLiteral("IMPRIME_SACADOR_AVALISTA"), QStringLiteral("VALOR_DESCONTO")};
    g.header = &f.header;
    g.detalhe = &f.detalhe;
    g.trailer = &f.trailer;
    g.extras = {&f.mensagem, &f.sacador, &f.desconto};
    // The order is fixed as detail, message, guarantor, discount, and each optional record is
    // decided on its own. A row printed by the bank, with a guarantor and a discount, takes four
    // lines.
    g.detalhes = [&f](Contexto& c, Escritor& e) {
        e.escreve(f.detalhe);
        // In v1 the message follows every detail; otherwise it is written when the column is 0.
        if (f.v1 || c.linha.numero(QStringLiteral("IMPRIME_BOLETO")) == 0)
            e.escreve(f.mensagem);
        if (comSacador(c))
            e.escreve(f.sacador);
        // A zero discount writes no record 7, so that record appears just for rows with an amount
        // to report.
        if (c.linha.numero(QStringLiteral("VALOR_DESCONTO")) > 0)
            e.escreve(f.desconto);
    };
    return g;
}

} // namespace kel::remessa::sicredi
