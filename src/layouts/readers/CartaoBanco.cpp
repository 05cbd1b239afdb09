/*
 * Builds parts that bank readers have in common: a filled card, a joined step list and the usual
 * middle of a detail record.
 */
#include "layouts/readers/CartaoBanco.h"

namespace kel::retorno::leitor {

Cartao cartaoDoBanco(const QString& exportacao, const QString& nome, const QString& nomeCnab240, double banco)
{
    Cartao c;
    c.exportacao = exportacao;
    c.mensagemNome = mensagemNome(nome);
    c.mensagemCnab240 = mensagemCnab240(nomeCnab240);
    c.bancos = Bancos::todos(banco);
    return c;
}

std::vector<Passo> juntaPassos(std::initializer_list<std::vector<Passo>> partes)
{
    std::vector<Passo> r;
    for (const auto& p : partes)
        r.insert(r.end(), p.begin(), p.end());
    return r;
}

std::vector<Passo> localizaTituloEConta(int digitosIdentificacao)
{
    // Order matters: the keys are read before the lookups, so chaveConta and identificacao come
    // ahead of localizaConta.
    return {
        localizaTitulo(),
        chaveConta(38, 10),
        identificacao(18, digitosIdentificacao),
        localizaConta(),
        numero(CODIGO_OCORRENCIA, 109, 2),
        data6(DATA_MOVIMENTO, 111),
    };
}

} // namespace kel::retorno::leitor
