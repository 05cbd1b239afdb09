/*
 * Defines the Banco do Brasil CNAB 400 records and the writer that puts them out. The records are
 * tables of position, size and value, evaluated against the current row as a line is written.
 * gerador ties them together: the agreement code is checked by verificaConvenio, and each
 * registration's detail is followed by a record 5 for the fine. The instruction code, the protest
 * days and INSTRUCAO_1 together decide two separate detail fields, so instrucaoProtesto and
 * diasProtesto have to be changed with each other in mind.
 */
#include "layouts/writers/brasil/FormatoBrasil.h"
#include "layouts/writers/engine/Notacao.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"

namespace kel::remessa::brasil {

using namespace kel::remessa::notacao;

namespace {

const QString CODIGO_INSTRUCAO_COBRANCA = QStringLiteral("CODIGO_INSTRUCAO_COBRANCA");
const QString DIAS_PROTESTO = QStringLiteral("DIAS_PROTESTO");
const QString INSTRUCAO_1 = QStringLiteral("INSTRUCAO_1");

// The row's instruction, zero-padded to 2, is "01" (registration).
bool registro(Contexto& c)
{
    return TF_ArquivoRemessaDetalhe::RetZero(c.linha.texto(CODIGO_INSTRUCAO_COBRANCA), 2) == u"01";
}

bool protestaPelaCarteira(Contexto& c)
{
    // Padding first makes "6" and "06" equal.
    return TF_ArquivoRemessaDetalhe::RetZero(c.linha.texto(INSTRUCAO_1), 2) == u"06";
}

// Detail 102-106: the collection type of the portfolio, first match wins.
QString tipoCobranca(Contexto& c)
{
    const double tipo = c.linha.numero(QStringLiteral("TIPO_COBRANCA"));
    if (tipo != 2 && tipo != 3 && tipo != 4)
        return QString(5, u' ');
    const qint64 carteira = c.linha.inteiro(QStringLiteral("CARTEIRA_IMPRESSAO"));
    if (tipo == 2 && (carteira == 11 || carteira == 17))
        return QStringLiteral("04DSC");
    if (tipo == 3 && (carteira == 11 || carteira == 17))
        return QStringLiteral("08VDR");
    if (tipo == 4 && carteira == 17)
        return QStringLiteral("02VIN");
    // Reached, for example, by type 4 with carteira 11; the five blanks keep the field's width.
    return QString(5, u' ');
}

// Detail 157-158: the protest instruction of a registration.
QString instrucaoProtesto(Contexto& c)
{
    // Instructions other than a registration carry no protest order, whatever the row's days say.
    if (!registro(c))
        return QStringLiteral("00");
    const qint64 dias = c.linha.inteiro(DIAS_PROTESTO);
    if (dias == 0)
        return QStringLiteral("07");
    switch (dias) {
    // For these day counts the code is the number itself in two digits, so 5 days give "05".
    case 3: case 4: case 5: case 10: case 15: case 20: case 25: case 30: case 45:
        return TF_ArquivoRemessaDetalhe::RetZero(QString::number(dias), 2);
    default:
        // Other counts have no code of their own. With 12 days and INSTRUCAO_1 "06" this gives
        // "06", and diasProtesto writes the 12 at 392-393; without that instruction the result is
        // "00".
        return protestaPelaCarteira(c) ? QStringLiteral("06") : QStringLiteral("00");
    }
}

Valor contadorLinha()
{
    // The counter is read when the line is written, not when the table is built, so detail, record
    // 5 and trailer can share this definition.
    return z(contador(&Contexto::numeroLinha, QStringLiteral("número da linha")), 6);
}

} // namespace

// Gives the days field of a registration whose INSTRUCAO_1 asks for protest, and semDias in other
// cases. The caller chooses through escrito how the days are formatted; escrito is called once,
// while the layout is built.
Valor diasProtesto(std::function<Valor(const QString& coluna)> escrito, Valor semDias)
{
    const Valor dias = escrito(DIAS_PROTESTO);
    QStringList colunas{CODIGO_INSTRUCAO_COBRANCA, INSTRUCAO_1, DIAS_PROTESTO, QStringLiteral("NUMERO_TITULO")};
    // The columns of semDias are collected here, before it is moved into the lambda below.
    colunas << semDias.colunas;
    return calcula(colunas, [dias, semDias = std::move(semDias)](Contexto& c) -> QString {
        if (c.linha.numero(CODIGO_INSTRUCAO_COBRANCA) != 1 || !protestaPelaCarteira(c))
            return semDias(c);
        const qint64 d = c.linha.inteiro(DIAS_PROTESTO);
        // 12 days are written as they are, while 2 days end in the refusal below.
        if ((d >= 6 && d <= 29) || d == 35 || d == 40)
            return dias(c);
        // The lambda returns nothing after this call, so it relies on recusa not coming back.
        c.recusa(QStringLiteral("Dias de Protesto Inválido para a Instrução 01 - Registro de titulos") + u'\r'
                 + QStringLiteral("Título: ")
                 + TF_ArquivoRemessaDetalhe::RetSpace(maiusculas(c.linha.texto(QStringLiteral("NUMERO_TITULO")).left(10)), 10)
                 + u'\r' + QStringLiteral("Dias Protesto informado: ") + c.linha.texto(DIAS_PROTESTO) + u'\r'
                 + QStringLiteral("Dias Protesto Permitido: 0,3,4,5,6 a 30,35,40 e 45"));
    }, QStringLiteral("dias de protesto"));
}

void verificaConvenio(Contexto& c)
{
    // Header and detail both give this code a field of exactly 7 positions, so other lengths are
    // refused.
    const QString convenio = c.linha.texto(QStringLiteral("CODIGO_EMPRESA_BANCO"));
    if (convenio.size() == 7)
        return;
    // A 6-digit code has a text of its own; recusa must not return here, or the general text would
    // follow.
    if (convenio.size() == 6)
        c.recusa(QStringLiteral("Layout \"CNAB400\" não disponível para convênios de 6 dígitos do Banco do Brasil."));
    c.recusa(QStringLiteral("Layout \"CNAB400\" para convênios de %1 dígitos não disponível para o Banco do Brasil.")
                 .arg(convenio.size())
             + u'\r' + QStringLiteral("Convênio informado: ") + convenio);
}

Registro header()
{
    // The header is the first line of the file, which is why its number is a literal and not the
    // counter.
    return Registro{QStringLiteral("header"), Papel::Header, 400, {
        {1, 1, lit("0")},
        {2, 1, lit("1")},
        {3, 7, lit("REMESSA")},
        {10, 2, lit("01")},
        {12, 8, lit("COBRANCA")},
        {20, 7, brancos(7)},
        {27, 4, zp(QStringLiteral("PREFIXO_AGENCIA"), 4)},
        {31, 1, bpu(QStringLiteral("DIGITO_AGENCIA"), 1)},
        {32, 8, zp(QStringLiteral("CONTA_CORRENTE"), 8)},
        {40, 1, bp(QStringLiteral("DIGITO_CONTA_CORRENTE"), 1)},
        {41, 6, zeros(6)},
        {47, 30, texto(QStringLiteral("NOME_EMPRESA"), 30)},
        {77, 18, lit("001BANCO DO BRASIL")},
        {95, 6, zc(QStringLiteral("DATA_REMESSA"), 6)},
        {101, 7, zc(QStringLiteral("NUMERO_REMESSA"), 7)},
        {108, 22, brancos(22)},
        {130, 7, zp(QStringLiteral("CODIGO_EMPRESA_BANCO"), 7)},
        {137, 258, brancos(258)},
        {395, 6, lit("000001")},
    }};
}

Registro detalhe()
{
    // Three parts are joined: the fields up to 160, the block from blocoEncargos, and the fields
    // from 219. That block therefore has to cover 161-218 for the line to have no gap.
    return Registro{QStringLiteral("detalhe 7"), Papel::Detalhe, 400, juntaCampos({{
        {1, 1, lit("7")},
        {2, 2, zp(QStringLiteral("TIPO_INSCRICAO_EMPRESA"), 2)},
        {4, 14, zc(QStringLiteral("INSCRICAO_EMPRESA"), 14)},
        {18, 4, zp(QStringLiteral("PREFIXO_AGENCIA"), 4)},
        {22, 1, bpu(QStringLiteral("DIGITO_AGENCIA"), 1)},
        {23, 8, zp(QStringLiteral("CONTA_CORRENTE"), 8)},
        {31, 1, bp(QStringLiteral("DIGITO_CONTA_CORRENTE"), 1)},
        {32, 7, zp(QStringLiteral("CODIGO_EMPRESA_BANCO"), 7)},
        {39, 25, bpu(QStringLiteral("SEU_NUMERO"), 25)},
        {64, 17, zpu(QStringLiteral("NOSSO_NUMERO"), 17)},
        {81, 2, lit("00")},
        {83, 2, lit("00")},
        {85, 3, brancos(3)},
        {88, 1, brancos(1)},
        // carteira prefix
        {89, 3, se(Condicao([](Contexto& c) {
                                 const QString carteira = c.linha.texto(QStringLiteral("CARTEIRA_IMPRESSAO"));
                                 // Compared as text, so just these exact spellings give "SD "; an
                                 // empty carteira gets "AI ".
                                 return carteira == u"31" || carteira == u"51";
                             },
                             {QStringLiteral("CARTEIRA_IMPRESSAO")}, QStringLiteral("CARTEIRA_IMPRESSAO \"31\" ou \"51\"")),
                   lit("SD "), lit("AI "))},
        {92, 3, zp(QStringLiteral("VARIACAO_CARTEIRA"), 3)},
        {95, 1, lit("0")},
        {96, 6, zeros(6)},
        {102, 5, calcula({QStringLiteral("TIPO_COBRANCA"), QStringLiteral("CARTEIRA_IMPRESSAO")}, tipoCobranca,
                          QStringLiteral("tipo de cobrança"))},
        {107, 2, z(apara(col(QStringLiteral("CARTEIRA_IMPRESSAO"))), 2)},
        {109, 2, zc(CODIGO_INSTRUCAO_COBRANCA, 2)},
        {111, 10, bpu(QStringLiteral("NUMERO_TITULO"), 10)},
        {121, 6, zc(QStringLiteral("DATA_VENCIMENTO"), 6)},
        {127, 13, quantia(col(QStringLiteral("VALOR")), 13)},
        {140, 3, lit("001")},
        {143, 5, lit("00000")},
        {148, 2, lit("01")},
        {150, 1, se(comecaComS(QStringLiteral("ACEITE_COBRANCA")), lit("A"), lit("N"))},
        {151, 6, zc(QStringLiteral("DATA_EMISSAO"), 6)},
        {157, 2, calcula({CODIGO_INSTRUCAO_COBRANCA, DIAS_PROTESTO, INSTRUCAO_1}, instrucaoProtesto,
                          QStringLiteral("instrução de protesto"))},
        {159, 2, lit("00")},
    }, blocoEncargos(Quantias::Conferidas), {
        {219, 2, bc(QStringLiteral("TIPO_INSCRICAO_CLIENTE"), 2)},
        {221, 14, zc(QStringLiteral("CPF_CNPJ_CLIENTE"), 14)},
        {235, 37, texto(QStringLiteral("RAZAO_SOCIAL_CLIENTE"), 37)},
        {272, 3, brancos(3)},
        {275, 37, texto(QStringLiteral("ENDERECO_CLIENTE"), 37)},
        {312, 15, brancos(15)},
        {327, 8, zc(QStringLiteral("CEP_CLIENTE"), 8)},
        {335, 15, texto(QStringLiteral("CIDADE_CLIENTE"), 15)},
        {350, 2, texto(QStringLiteral("UF_CLIENTE"), 2)},
        {352, 40, texto(QStringLiteral("OBSERVACAO"), 40)},
        {392, 2, diasProtesto([](const QString& coluna) { return zc(coluna, 2); }, brancos(2))},
        {394, 1, brancos(1)},
        {395, 6, contadorLinha()},
    }})};
}

Registro multa()
{
    // One condition governs the code, the date and the percentage, so they agree: "2" with both
    // filled in, or "9" with zeros. It tests PORCENTAGEM_MULTA, while the amount written comes
    // from PORCENTAGEM_MULTA_CHAR.
    const Condicao comMulta([](Contexto& c) { return c.linha.inteiro(QStringLiteral("PORCENTAGEM_MULTA")) >= 1; },
                            {QStringLiteral("PORCENTAGEM_MULTA")}, QStringLiteral("PORCENTAGEM_MULTA (inteiro) >= 1"));
    return Registro{QStringLiteral("registro 5"), Papel::Opcional, 400, {
        {1, 1, lit("5")},
        {2, 2, lit("99")},
        {4, 1, se(comMulta, lit("2"), lit("9"))},
        {5, 6, se(comMulta, zc(QStringLiteral("DATA_MULTA"), 6), zeros(6))},
        {11, 12, se(comMulta, zc(QStringLiteral("PORCENTAGEM_MULTA_CHAR"), 12), zeros(12))},
        {23, 3, zc(QStringLiteral("DIAS_RECEB_APOS_VENCIMENTO"), 3)},
        {26, 369, brancos(369)},
        {395, 6, contadorLinha()},
    }};
}

Registro trailer()
{
    // Written last, so its counter is also the number of lines in the file.
    return Registro{QStringLiteral("trailer"), Papel::Trailer, 400, {
        {1, 1, lit("9")},
        {2, 393, brancos(393)},
        {395, 6, contadorLinha()},
    }};
}

Gerador gerador(const Formato& f, const QString& recusaCnab240, const QString& recusaOutros)
{
    Gerador g;
    g.recusaCnab240 = recusaCnab240;
    g.recusaOutros = recusaOutros;
    g.itensAceitos = {cnab400};
    // Record 5 adds lines that are not rows of the dataset, so the writer counts for itself: two
    // registrations give header 1, detail 2, fine 3, detail 4, fine 5 and trailer 6.
    g.numeracao = Numeracao::ContadorProprio;
    g.verificacoes = verificaConvenio;
    // verificaConvenio and registro read these outside the record tables, so they are named here.
    g.colunas = {QStringLiteral("CODIGO_EMPRESA_BANCO"), CODIGO_INSTRUCAO_COBRANCA};
    // The addresses of the records, and the reference in the lambda below, stay in the returned
    // writer, so f must outlive it.
    g.header = &f.header;
    g.detalhe = &f.detalhe;
    g.trailer = &f.trailer;
    g.extras = {&f.multa};
    g.detalhes = [&f](Contexto& c, Escritor& e) {
        e.escreve(f.detalhe);
        // Record 5 follows every registration, even one with no fine, where it carries "9" and
        // zeros; other instructions write the detail alone.
        if (registro(c))
            e.escreve(f.multa);
    };
    return g;
}

} // namespace kel::remessa::brasil
