/*
 * Describes the bank's return as a card with one record type, chosen by "1", whose steps read
 * fixed columns, locate the title and the account, and take amounts and dates. Rejection reasons
 * come as a row of flags instead of codes, so a step of the unit's own, descreveErros, turns them
 * into text at the end of the list. The macro on the last line wraps the card into the unit's
 * entry.
 */
#include "layouts/readers/banconordeste/U_ImportaRetornoCobrancaBancoNordeste.h"
#include "layouts/readers/CartaoBanco.h"

namespace U_ImportaRetornoCobrancaBancoNordeste {

using namespace kel::retorno::leitor;

namespace {

// The errors of the 77 flags of 280-356: flag i (counted in the trimmed
// field) set to "1" stands for the error code i, "01" to "77".
const char* const kErros[77] = {
    "Falta valor do IOC",
    "Não permite desconto / abatimento",
    "Código do serviço inválido",
    "Novo vencimento igual/menor que o da Entrada",
    "Novo vencimento igual ao do Título",
    "Espécie documento inválida",
    "Espécie documento inexistente",
    "Tipo operação inválida",
    "Tipo operação inexistente",
    "Contrato proibido para esta carteira",
    "Falta número do contrato",
    "Proibido informar tipo de conta",
    "Tipo de Conta do Contrato Inexistente",
    "Dígito de Contrato não confere",
    "Contrato inexistente",
    "Data de Emissão Inválida",
    "Falta valor do título",
    "Vencimento Inválido",
    "Data vencimento anterior a emissão",
    "Falta vencimento desconto",
    "Data desconto inválida",
    "Data desconto posterior ao vencimento",
    "Falta valor desconto",
    "Falta mora 1 dia",
    "Banco / Agência cobrador inexistente",
    "Banco / Agência cobrador não cadastrado",
    "Código pessoa inválido",
    "Falta CEP, Banco e Agência cobrador",
    "Falta nome do sacado",
    "Falta endereço",
    "Falta cidade",
    "Falta estado",
    "Estado inválido",
    "Falta CPF/CGC do sacado",
    "Falta numeração - Bloquete emitido",
    "Título Pré-Numerado já existente",
    "Dígito do Título não confere",
    "Proibido Protestar",
    "Proibido título pré-numerado p/ correspondente",
    "Dígito Cliente/Contrato com erro",
    "Dígito nosso número com erro",
    "Título inexistente",
    "Título liquidado",
    "Título não pode ser baixado",
    "Valor nominal incorreto",
    "Proibido taxa/multa para correspondente",
    "Falta tipo de conta do contrato",
    "Tipo de conta inexistente",
    "Dígito contrato não confere",
    "Dígito do título não confere",
    "Título inexistente ou liquidado",
    "Valor abatimento inválido",
    "Data vencimento inválida",
    "Estado inválido",
    "Fata tipo de pessoa p/ alteração de CGC/CPF",
    "CPF/CGC com erro",
    "Data emissão inválida",
    "Data vencimento desconto inválida",
    "Aceite inválido para Espécie do Documento",
    "Não Aceite inválido para Espécie do Documento",
    "Banco/Agência Cobrador inválido",
    "Limite Operacional não cadastrado",
    "Título já em situação de protesto",
    "Proibido alterar vencimento título descontado",
    "Proibido informar nosso número p/ cod. carteira",
    "Falta vencimento desconto 2",
    "Data desconto 2 inválida",
    "Data desconto 2 posterior ao vencimento",
    "Falta valor desconto 2",
    "Data vencimento desconto 2 inválida",
    "IOC maior que o valor do título",
    "CEP não pertence ao Estado",
    "Seu número já existente",
    "Moeda inválida para o tipo de Operação",
    "Moeda inexistente",
    "Nosso número/dígito com erro",
    "Dias vencidos superior ao prazo de devolução",
};

// Appends the text of each flag that is set to l.rejeicao, then stores the result in
// MOTIVO_REJEICAO. With flags starting "0101", i = 1 and i = 3 match, giving error 02, "Não
// permite desconto / abatimento", and error 04, "Novo vencimento igual/menor que o da Entrada".
void descreveErros(Linha& l)
{
    // Converted from UTF-8 once, at the first call, and kept for later records.
    static const std::vector<QString> erros = [] {
        std::vector<QString> v;
        for (const char* e : kErros)
            v.push_back(QString::fromUtf8(e));
        return v;
    }();
    // Starts from empty, so texts gathered earlier do not mix with this record's.
    l.rejeicao.clear();
    const QByteArrayView flags = l.aparado(280, 77);
    // Trimming can leave fewer than 77 characters, or none for a blank field, so the loop ends at
    // the shorter of the two lengths.
    for (qsizetype i = 0; i < flags.size() && i < qsizetype(erros.size()); ++i)
        if (flags[i] == '1')
            junta(l.rejeicao, &erros[size_t(i)], Juncao::Descricao);
    // Runs even when no flag is set, with an empty text then.
    l.grava(MOTIVO_REJEICAO, l.rejeicao);
}

} // namespace

namespace {

Cartao montaCartao()
{
    Cartao c;
    c.exportacao = QStringLiteral("ex_importa_retorno_cobranca_banconordeste");
    c.mensagemNome = mensagemNome(QStringLiteral("Nordeste"));
    // Without a full stop.
    c.mensagemCnab240 = QStringLiteral("Layout \"CNAB240\" não disponível para o Banco Nordeste");
    c.bancos = Bancos::todos(4);
    TipoRegistro detalhe;
    detalhe.filtro = tipos({QStringLiteral("1")});
    // Column 38 serves three steps: 25 wide as SEU_NUMERO and as the identification, 10 wide as
    // the account key. The expense is the sum of two amounts, at 176 to 188 and 189 to 201, so
    // 1.50 and 2.25 give 3.75; valor has to set it before somaValor adds to it.
    detalhe.campos = {
        limpa(CODIGO_EMPRESA_BANCO),
        texto(SEU_NUMERO, 38, 25),
        chaveTitulo(48, 15),
        texto(NOSSO_NUMERO, 63, 8),
        localizaTitulo(),
        chaveConta(38, 10),
        numeroConta(24, 7),
        identificacao(38, 25),
        localizaConta(),
        numero(CODIGO_OCORRENCIA, 109, 2),
        data6(DATA_MOVIMENTO, 111),
        valor(VALOR_DESPESA, 176, 13),
        somaValor(VALOR_DESPESA, 189, 13),
        valor(VALOR_PAGO, 254, 13),
        data6(DATA_CREDITO, 296),
        numero(LINHA, 395, 6),
        passo(descreveErros),
    };
    c.registros = {detalhe};
    return c;
}

} // namespace

} // namespace U_ImportaRetornoCobrancaBancoNordeste

// The macro reopens the unit's namespace, which is why montaCartao() is found here without a
// qualifier.
KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaBancoNordeste, montaCartao())
