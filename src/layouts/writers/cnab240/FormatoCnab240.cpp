/*
 * Builds the seven record kinds of a CNAB 240 remittance and the writer that puts them out.
 * Formato::de runs once per variant and settles the bank differences while the records are built;
 * the layout item and the row's columns are looked at only when a line is written. For each row,
 * Variantes::de reads the bank number and picks the ready-made set, whose segments P, Q and R are
 * then written in that order. Every alternative of a field must keep the same width, since
 * positions are fixed and a line has 240 characters.
 */
#include "layouts/writers/cnab240/FormatoCnab240.h"
#include "layouts/writers/engine/Notacao.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"

namespace kel::remessa::cnab240 {

using namespace kel::remessa::notacao;

namespace {

const QString kBanco = QStringLiteral("CODIGO_BANCO_REMESSA");

// The second character of an inscription type ("01"/"02"), zeros 1.
Valor segundoCaractere(const QString& coluna)
{
    // With "02" in the column the field holds "2".
    return z(trecho(col(coluna), 2, 1), 1);
}

// Chooses by the bank of the row at hand.
Valor porBanco(qint64 banco, qint64 numero, Valor sim, Valor nao)
{
    // The bank given here is the one the records are built for, so the choice is made at build
    // time and the losing value is dropped. The row's bank acts later, by selecting a whole
    // Formato.
    return banco == numero ? std::move(sim) : std::move(nao);
}

// Agreement field: blanks for banks 756 and 341, else the agreement code.
Valor convenio(qint64 banco)
{
    // Both forms take 20 positions, so the fields after it start at the same place in every
    // variant.
    return banco == 756 || banco == 341 ? brancos(20) : bc(QStringLiteral("IDENTIFICACAO_EMPRESA_COBRANCA"), 20);
}

// Account block: item 1 the agreement zero-padded; item 0 agency and account,
// in bank 341's form or the plain one.
Valor blocoConta(qint64 banco, const QString& fecho)
{
    // The pieces add up to the block's 20 positions: 1 + 4 + 1 + 7 + 5 + 1 + 1. The branch and
    // account digits are not written in this form.
    const Valor itau = junta({lit("0"), zp(QStringLiteral("PREFIXO_AGENCIA"), 4), brancos(1), lit("0000000"),
                              zp(QStringLiteral("CONTA_CORRENTE"), 5), brancos(1), lit(fecho)});
    // Two choices at different times: the bank is settled now, while the item is tested for each
    // line written. One set of records can therefore serve both layout items.
    return se(Condicao([](Contexto& c) { return c.item == cnab400; }, {}, QStringLiteral("item 1")), zc(QStringLiteral("IDENTIFICACAO_EMPRESA_COBRANCA"), 20),
              porBanco(banco, 341, itau, agenciaConta(fecho)));
}

// The first 13 positions of a segment: bank, batch, type, segment number.
std::vector<Campo> inicioSegmento(const Valor& codigoBanco, const QString& segmento)
{
    // These fields run through position 17, the instruction code included, so the list of each
    // segment has to begin at 18. The segment number is taken from the context when the line is
    // written, not when the record is built.
    return {
        {1, 3, codigoBanco},
        {4, 4, lit("0001")},
        {8, 1, lit("3")},
        {9, 5, z(contador(&Contexto::segmento, QStringLiteral("número do segmento")), 5)},
        {14, 1, lit(segmento)},
        {15, 1, brancos(1)},
        {16, 2, zc(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"), 2)},
    };
}

// Joins the common start of a segment with its own fields into one 240-character record. Both
// lists carry absolute positions, so nothing is shifted in the joining.
Registro registro(const QString& nome, Papel papel, std::vector<Campo> inicio, std::vector<Campo> resto)
{
    inicio.insert(inicio.end(), resto.begin(), resto.end());
    return Registro{nome, papel, 240, std::move(inicio)};
}

} // namespace

// Folds the banks without a form of their own into 0; bank 237, for one, gives 0 and ends in the
// default case of Variantes::de.
qint64 variante(qint64 banco)
{
    return banco == 756 || banco == 341 || banco == 1 ? banco : 0;
}

Valor agenciaConta(const QString& fecho)
{
    // The widths give 5 + 1 + 12 + 1 + 1 = 20, the same as the other forms of the block. A `fecho`
    // longer than one character would break that sum.
    return junta({zp(QStringLiteral("PREFIXO_AGENCIA"), 5), bpu(QStringLiteral("DIGITO_AGENCIA"), 1),
                  zp(QStringLiteral("CONTA_CORRENTE"), 12), bp(QStringLiteral("DIGITO_CONTA_CORRENTE"), 1), lit(fecho)});
}

// Builds the full set for one variant. The bank is only compared with 756, 341 and 1, so any other
// number gives the plain form. `codigoBanco` goes into the records as a value still to be worked
// out per line, which lets one set serve many banks.
Formato Formato::de(const Valor& codigoBanco, qint64 banco)
{
    // Shorthand for fields where only bank 341 differs; the first argument is its value, the
    // second everyone else's.
    const auto itau = [banco](Valor sim, Valor nao) { return porBanco(banco, 341, std::move(sim), std::move(nao)); };

    // Batch "0000" and type "0" mark the file header. The last field starts at 172 and takes 69
    // positions, which closes the line at 240; bank 341's version keeps that width with 54 + 3 +
    // 12.
    Registro headerArquivo{QStringLiteral("header de arquivo"), Papel::Header, 240, {
        {1, 3, codigoBanco},
        {4, 4, lit("0000")},
        {8, 1, lit("0")},
        {9, 9, brancos(9)},
        {18, 1, segundoCaractere(QStringLiteral("TIPO_INSCRICAO_EMPRESA"))},
        {19, 14, zc(QStringLiteral("INSCRICAO_EMPRESA"), 14)},
        {33, 20, convenio(banco)},
        {53, 20, blocoConta(banco, QStringLiteral("0"))},
        {73, 30, texto(QStringLiteral("NOME_EMPRESA"), 30)},
        {103, 30, texto(QStringLiteral("NOME_BANCO_REMESSA"), 30)},
        {133, 10, brancos(10)},
        {143, 1, lit("1")},
        {144, 14, zc(QStringLiteral("DATA_HORA_REMESSA_240"), 14)},
        {158, 6, zc(QStringLiteral("NUMERO_REMESSA"), 6)},
        {164, 3, zc(QStringLiteral("VERSAO_LEIAUTE_ARQUIVO"), 3)},
        {167, 5, zc(QStringLiteral("DENSIDADE_GRAVACAO"), 5)},
        {172, 69, itau(junta({brancos(54), lit("000"), brancos(12)}), brancos(69))},
    }};

    // The company's inscription takes 15 positions here against 14 in the file header, so
    // agreement, account and name start one position later: 34, 54 and 74 instead of 33, 53 and
    // 73. The batch is always "0001", as the writer opens a single one.
    Registro headerLote{QStringLiteral("header de lote"), Papel::HeaderLote, 240, {
        {1, 3, codigoBanco},
        {4, 4, lit("0001")},
        {8, 1, lit("1")},
        {9, 1, lit("R")},
        {10, 2, lit("01")},
        {12, 2, itau(lit("00"), brancos(2))},
        {14, 3, zc(QStringLiteral("VERSAO_LEIAUTE_LOTE"), 3)},
        {17, 1, brancos(1)},
        {18, 1, segundoCaractere(QStringLiteral("TIPO_INSCRICAO_EMPRESA"))},
        {19, 15, zc(QStringLiteral("INSCRICAO_EMPRESA"), 15)},
        {34, 20, convenio(banco)},
        {54, 20, blocoConta(banco, QStringLiteral(" "))},
        {74, 30, texto(QStringLiteral("NOME_EMPRESA"), 30)},
        {104, 80, brancos(80)},
        {184, 8, zc(QStringLiteral("NUMERO_REMESSA"), 8)},
        {192, 8, zc(QStringLiteral("DATA_REMESSA_240"), 8)},
        {200, 8, zeros(8)},
        {208, 33, brancos(33)},
    }};

    // Sicoob's nosso número: number, instalment "01", modality, form "4", 5 blanks.
    const Valor nossoNumeroSicoob = junta({zpu(QStringLiteral("NOSSO_NUMERO"), 10), lit("01"),
                                           se(numeroIgual(QStringLiteral("TIPO_COBRANCA"), 1), lit("03"), lit("01")), lit("4"),
                                           brancos(5)});
    // Only two variants fill this field. 756 uses the composed number of 10 + 2 + 2 + 1 + 5 = 20
    // positions; 1 writes the first 17 characters under item 0 and blanks under item 1. Bank 341
    // and the plain form leave all 20 positions blank.
    const Valor nossoNumero = porBanco(banco, 756, nossoNumeroSicoob,
        banco == 1 ? se(Condicao([](Contexto& c) { return c.item == cnab240Febraban; }, {}, QStringLiteral("item 0")),
                        b(upper(primeiros(col(QStringLiteral("NOSSO_NUMERO")), 17)), 20), brancos(20))
                   : brancos(20));
    // who issues and who distributes the boleto: "1" the bank, "2" the company
    const Valor emissao = se(numeroIgual(QStringLiteral("IMPRIME_BOLETO"), 0), lit("11"), lit("22"));

    // Carries the title itself. Bank 341 gets zeros for portfolio, registration and issue (58 to
    // 62) and a "0" as the kind of interest and discount, though the amounts are still written.
    // For the others, 118 tests the daily percentage while 127 to 141 hold the monthly one.
    // Protest days of 5 put "205" in 221 to 223; without protest days the field is "300".
    Registro segmentoP = registro(QStringLiteral("segmento P"), Papel::Segmento, inicioSegmento(codigoBanco, QStringLiteral("P")), {
        {18, 20, blocoConta(banco, QStringLiteral(" "))},
        {38, 20, nossoNumero},
        {58, 1, itau(zeros(1), z(apara(primeiros(col(QStringLiteral("CARTEIRA_IMPRESSAO")), 1)), 1))},
        {59, 1, itau(zeros(1), lit("0"))},
        {60, 1, itau(zeros(1), brancos(1))},
        {61, 2, itau(zeros(2), emissao)},
        {63, 15, itau(junta({bpu(QStringLiteral("NUMERO_TITULO"), 10), brancos(5)}), bpu(QStringLiteral("NUMERO_TITULO"), 15))},
        {78, 8, zc(QStringLiteral("DATA_VENCIMENTO_240"), 8)},
        {86, 15, quantia(col(QStringLiteral("VALOR")), 15)},
        {101, 5, zeros(5)},
        {106, 1, brancos(1)},
        {107, 2, lit("02")},
        {109, 1, se(comecaComS(QStringLiteral("ACEITE_COBRANCA")), lit("A"), lit("N"))},
        {110, 8, zc(QStringLiteral("DATA_EMISSAO_240"), 8)},
        {118, 1, itau(lit("0"), se(positivo(QStringLiteral("PORCENTAGEM_MORA_DIARIA")), lit("2"), lit("0")))},
        {119, 8, zc(QStringLiteral("DATA_VENCIMENTO_240"), 8)},
        {127, 15, itau(quantia(col(QStringLiteral("VALOR_MORA_DIARIA")), 15), quantia(col(QStringLiteral("PORCENTAGEM_MORA_MES")), 15))},
        {142, 1, itau(lit("0"), se(positivo(QStringLiteral("VALOR_DESCONTO")), lit("1"), lit("0")))},
        {143, 8, zc(QStringLiteral("DATA_DESCONTO_240"), 8)},
        {151, 15, quantia(col(QStringLiteral("VALOR_DESCONTO")), 15)},
        {166, 15, zeros(15)},
        {181, 15, quantia(col(QStringLiteral("VALOR_ABATIMENTO")), 15)},
        {196, 25, bpu(QStringLiteral("SEU_NUMERO"), 25)},
        {221, 3, se(positivo(QStringLiteral("DIAS_PROTESTO")), junta({lit("2"), zc(QStringLiteral("DIAS_PROTESTO"), 2)}), lit("300"))},
        {224, 1, lit("0")},
        {225, 15, itau(junta({brancos(2), zeros(13)}), junta({brancos(3), zc(QStringLiteral("MOEDA"), 2), zeros(10)}))},
        {240, 1, brancos(1)},
    });

    // Inscription type, number and name make 1 + 15 + 40 = 56 positions, the same as the blanks
    // segment Q writes when the guarantor is not to be printed. Change one and the other must
    // follow.
    const Valor sacador = junta({segundoCaractere(QStringLiteral("TIPO_INSCRICAO_SAC_AVAL_240")),
                                 zc(QStringLiteral("CPF_CNPJ_AVALISTA"), 15),
                                 limpa(fcA(upper(col(QStringLiteral("SACADOR_AVALISTA"))), 40))});
    // Carries the drawee and, by flag, the guarantor. Bank 341's name is cut to 30 positions and
    // followed by 10 blanks, so the address still starts at 74.
    Registro segmentoQ = registro(QStringLiteral("segmento Q"), Papel::Segmento, inicioSegmento(codigoBanco, QStringLiteral("Q")), {
        {18, 1, segundoCaractere(QStringLiteral("TIPO_INSCRICAO_CLIENTE"))},
        {19, 15, zc(QStringLiteral("CPF_CNPJ_CLIENTE"), 15)},
        {34, 40, itau(junta({texto(QStringLiteral("RAZAO_SOCIAL_CLIENTE"), 30), brancos(10)}), texto(QStringLiteral("RAZAO_SOCIAL_CLIENTE"), 40))},
        {74, 40, texto(QStringLiteral("ENDERECO_CLIENTE"), 40)},
        {114, 15, texto(QStringLiteral("BAIRRO_CLIENTE"), 15)},
        {129, 8, zc(QStringLiteral("CEP_CLIENTE"), 8)},
        {137, 15, texto(QStringLiteral("CIDADE_CLIENTE"), 15)},
        {152, 2, texto(QStringLiteral("UF_CLIENTE"), 2)},
        {154, 56, se(flag(QStringLiteral("IMPRIME_SACADOR_AVALISTA")), sacador, brancos(56))},
        {210, 3, itau(lit("000"), zc(QStringLiteral("BANCO_CORRESPONDENTE"), 3))},
        {213, 20, itau(brancos(20), zpu(QStringLiteral("NOSSO_NUMERO_BCOCORRESPONDENTE"), 20))},
        {233, 8, brancos(8)},
    });

    // Carries the fine, with the due date as its date. Kind "2" is written for a positive
    // percentage, else "0"; the date and the amount field are written in both cases. No field here
    // depends on the variant, apart from the bank code passed in.
    Registro segmentoR = registro(QStringLiteral("segmento R"), Papel::Segmento, inicioSegmento(codigoBanco, QStringLiteral("R")), {
        {18, 24, zeros(24)},
        {42, 24, zeros(24)},
        {66, 1, se(positivo(QStringLiteral("PORCENTAGEM_MULTA")), lit("2"), lit("0"))},
        {67, 8, zc(QStringLiteral("DATA_VENCIMENTO_240"), 8)},
        {75, 15, quantia(col(QStringLiteral("PORCENTAGEM_MULTA_2C")), 15)},
        {90, 110, brancos(110)},
        {200, 8, zeros(8)},
        {208, 3, zeros(3)},
        {211, 5, zeros(5)},
        {216, 1, brancos(1)},
        {217, 12, zeros(12)},
        {229, 2, brancos(2)},
        {231, 1, lit("0")},
        {232, 9, brancos(9)},
    });

    const auto total = [](const char* coluna, int n) { return quantia(col(QLatin1String(coluna)), n); };
    // Four pairs of count and amount, (6 + 17) x 4 = 92 positions. Bank 341 has zeros for the last
    // two pairs, 46 positions, and variant 1 leaves the whole stretch blank.
    const Valor totais = porBanco(banco, 1, brancos(92), junta({
        total("QTDE_COBRANCA_SIMPLES", 6), total("VALOR_COBRANCA_SIMPLES", 17),
        total("QTDE_COBRANCA_VINCULADA", 6), total("VALOR_COBRANCA_VINCULADA", 17),
        itau(zeros(46), junta({total("QTDE_COBRANCA_CAUCIONADA", 6), total("VALOR_COBRANCA_CAUCIONADA", 17),
                               total("QTDE_COBRANCA_DESCONTADA", 6), total("VALOR_COBRANCA_DESCONTADA", 17)}))}));
    Registro trailerLote{QStringLiteral("trailer de lote"), Papel::TrailerLote, 240, {
        {1, 3, codigoBanco},
        {4, 4, lit("0001")},
        {8, 1, lit("5")},
        {9, 9, brancos(9)},
        {18, 6, z(contador(&Contexto::linhasLote, QStringLiteral("registros do lote")), 6)},
        {24, 92, totais},
        {116, 125, brancos(125)},
    }};

    // The batch count is the fixed "000001" because exactly one batch is written; a second batch
    // would need a counter here.
    Registro trailerArquivo{QStringLiteral("trailer de arquivo"), Papel::Trailer, 240, {
        {1, 3, codigoBanco},
        {4, 4, lit("9999")},
        {8, 1, lit("9")},
        {9, 9, brancos(9)},
        {18, 6, lit("000001")},
        // the records of the file counted so far, plus this one
        {24, 6, z(contador(&Contexto::numeroLinha, QStringLiteral("registros do arquivo")), 6)},
        {30, 6, zeros(6)},
        {36, 205, brancos(205)},
    }};

    // The order must follow the members of Formato. All seven have the same type, so two swapped
    // records would still compile and be written in each other's place.
    return Formato{std::move(headerArquivo), std::move(headerLote), std::move(segmentoP), std::move(segmentoQ),
                   std::move(segmentoR), std::move(trailerLote), std::move(trailerArquivo)};
}

// Opens the file and then its only batch; must come before any segment.
void cabecalho(const Formato& f, Escritor& e)
{
    e.escreve(f.headerArquivo);
    e.escreve(f.headerLote);
}

// One row gives three lines, each with its own segment number taken as it is written.
void segmentos(const Formato& f, Escritor& e)
{
    e.escreve(f.segmentoP);
    e.escreve(f.segmentoQ);
    e.escreve(f.segmentoR);
}

// Closes the batch before the file, the reverse of the opening.
void rodape(const Formato& f, Escritor& e)
{
    e.escreve(f.trailerLote);
    e.escreve(f.trailerArquivo);
}

// Returns a reference into this object, valid only as long as it lives. The number is reduced by
// variante first, so the default case takes every bank without its own form.
const Formato& Variantes::de(Contexto& c) const
{
    switch (variante(qint64(c.linha.numero(kBanco)))) {
    case 756: return sicoob;
    case 341: return itau;
    case 1: return brasil;
    default: return outro;
    }
}

// The three functions keep a reference to v, and the extras keep pointers into it, so v must
// neither move nor be destroyed while the writer is in use.
Gerador gerador(const Variantes& v)
{
    Gerador g;
    g.recusaCnab240 = kRecusaBancoInformado;   // never shown: item 0 is written
    g.recusaOutros = kRecusaBancoInformado;
    g.itensAceitos = {cnab240Febraban, cnab400};
    g.numeracao = Numeracao::Cnab240;
    // The variant choice reads this column directly, outside the fields of the records, so it is
    // named here.
    g.colunas = {kBanco};
    // the variant of each record by the bank of the row at hand (the first
    // row for the headers and trailers)
    g.cabecalho = [&v](Contexto& c, Escritor& e) { cabecalho(v.de(c), e); };
    g.detalhes = [&v](Contexto& c, Escritor& e) { segmentos(v.de(c), e); };
    g.rodape = [&v](Contexto& c, Escritor& e) { rodape(v.de(c), e); };
    // Lists all 28 records, seven for each of four variants, since the functions above may write
    // any of them.
    for (const Formato* f : {&v.sicoob, &v.itau, &v.brasil, &v.outro})
        g.extras.insert(g.extras.end(), {&f->headerArquivo, &f->headerLote, &f->segmentoP, &f->segmentoQ, &f->segmentoR,
                                         &f->trailerLote, &f->trailerArquivo});
    return g;
}

} // namespace kel::remessa::cnab240
