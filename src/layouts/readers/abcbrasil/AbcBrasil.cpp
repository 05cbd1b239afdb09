/*
 * Builds the cards of three related returns in one function: a switch sets messages and banks,
 * then the detail record's step list is put together from shared stretches and member-specific
 * ones. Keys are placed ahead of the lookups that need them. Each unit's cartao() builds its card
 * on first use, and the unit's entry hands it to importa with the window.
 */
#include "layouts/readers/abcbrasil/AbcBrasil.h"
#include "layouts/readers/CartaoBanco.h"

namespace kel::retorno::leitor {

namespace {

enum class Membro { AbcBrasil, AutBank, Indusval };

Cartao cartaoAbcBrasil(Membro m)
{
    Cartao c;
    c.itens = {cnab400};
    switch (m) {
    case Membro::AbcBrasil:
        c.exportacao = QStringLiteral("ex_importa_retorno_cobranca_abc_brasil");
        c.mensagemNome = mensagemNome(QStringLiteral("Abc Brasil"));
        c.mensagemCnab240 = mensagemCnab240(QStringLiteral("Abc Brasil"));
        c.bancos = Bancos::todos(246);
        break;
    case Membro::AutBank:
        c.exportacao = QStringLiteral("ex_importa_retorno_cobranca_correspondente_autbank");
        c.mensagemNome = QStringLiteral("Nome do arquivo fora do padrão para este Banco.\rVerifique os prefixos e extensões de "
                                        "retorno, cadastrados no Banco.");
        c.mensagemCnab240 = QStringLiteral("Layout \"CNAB240\" não disponível para este banco.");
        // The bank of the return being imported, read at each use.
        c.bancos = {BancoDaLista, BancoDaLista, BancoDaLista, 0};
        break;
    case Membro::Indusval:
        c.exportacao = QStringLiteral("ex_importa_retorno_cobranca_indusval");
        c.mensagemNome = QStringLiteral("Nome do arquivo fora do padrão para o Indusval.\rVerifique os prefixos e extensões de "
                                        "retorno, cadastrados no Banco.");
        c.mensagemCnab240 = mensagemCnab240(QStringLiteral("Indusval"));
        // The second of the four uses takes bank 246, as ABC Brasil does; the other three take
        // 653.
        c.bancos = {653, 246, 653, 653};
        break;
    }
    TipoRegistro detalhe;
    detalhe.filtro = tipos({QStringLiteral("1")});
    // A reference into detalhe: steps added through f land in the record itself.
    auto& f = detalhe.campos;
    // Columns 18 to 37 are read twice, once as a text field and once as the company's
    // identification.
    f = {
        limpa(CODIGO_EMPRESA_BANCO),
        identificacaoTexto(IDENTIFICACAO_EMPRESA, 18, 20),
        identificacao(18, 20),
        texto(SEU_NUMERO, 38, 25),
    };
    switch (m) {
    case Membro::AbcBrasil:
        f.insert(f.end(), {
            chaveTitulo(48, 15),
            texto(NOSSO_NUMERO_CORRESPONDENTE, 63, 8),
            texto(NOSSO_NUMERO, 95, 13),
            localizaTitulo(),
            chaveConta(38, 10),
            numero(CARTEIRA_BANCO, 108, 1),
            carteira(CARTEIRA_BANCO),
        });
        break;
    case Membro::AutBank:
        f.insert(f.end(), {chaveTitulo(48, 15), texto(NOSSO_NUMERO, 63, 8), localizaTitulo(), chaveConta(38, 10)});
        break;
    case Membro::Indusval:
        // The title key is columns 39 to 62 here, where the other two members use 48 to 62.
        f.insert(f.end(), {
            chaveTitulo(39, 24),
            texto(NOSSO_NUMERO, 63, 20),
            localizaTitulo(),
            // No account key; the nosso número read as a number is the account number.
            numeroConta(63, 20),
        });
        break;
    }
    f.insert(f.end(), {
        localizaConta(),
        numero(CODIGO_OCORRENCIA, 109, 2),
        data6(DATA_MOVIMENTO, 111),
    });
    // Needs DATA_MOVIMENTO, so it follows the step that reads it.
    if (m == Membro::AbcBrasil)
        f.push_back(copia(DATA_OPERACAO, DATA_MOVIMENTO));
    f.insert(f.end(), {valor(VALOR_DESPESA, 176, 13), valor(VALOR_PAGO, 254, 13)});
    // Indusval has its credit date at 315 and its reason at 334. The others take eight columns of
    // reasons from 378 to 385, right before the credit date at 386, and also read VALOR_ENCARGOS.
    if (m == Membro::Indusval)
        f.insert(f.end(), {data6(DATA_CREDITO, 315), motivos(334, 2, 2, motivosIndusval(), Juncao::Adiciona)});
    else
        f.insert(f.end(), {
            valor(VALOR_ENCARGOS, 267, 13),
            data6(DATA_CREDITO, 386),
            motivos(378, 8, 2, motivosAbcBrasil(), Juncao::Adiciona),
        });
    f.push_back(numero(LINHA, 395, 6));
    // AutBank counts occurrences 6 and 8 as a settlement; the other two members leave that to
    // Liquidacao::instrucao().
    detalhe.liquidacao = m == Membro::AutBank ? Liquidacao::conjunto({6, 8}) : Liquidacao::instrucao();
    // The record is copied into the card here, so its steps and settlement rule must be complete
    // by now.
    c.registros = {detalhe};
    return c;
}

} // namespace

} // namespace kel::retorno::leitor

using namespace kel::retorno::leitor;

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaAbcBrasil, cartaoAbcBrasil(Membro::AbcBrasil))

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaCorrespondenteAutBank, cartaoAbcBrasil(Membro::AutBank))

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaIndusval, cartaoAbcBrasil(Membro::Indusval))
