#include "layouts/readers/industrial/Industrial.h"
#include "layouts/readers/CartaoBanco.h"

namespace kel::retorno::leitor {

namespace {

enum class Membro { Industrial, Banestes, Paulista, Rendimento };

// The reason code of Industrial do Brasil and Banestes stands at 87/2.
constexpr int kMotivo = 87;

// Banco Paulista tells its rejections by the occurrence code itself (109/2):
// occurrence 3 and those from 50 up are described by the pair table (03/53 to
// 40/90); any other occurrence has no text.
Passo motivosPaulistaLinha()
{
    return [](Linha& l) {
        l.rejeicao.clear();
        const QString codigo = l.texto(109, 2);
        if (!codigo.isEmpty()) {
            const int ocorrencia = l.ocorrencia();
            junta(l.rejeicao,
                  ocorrencia == 3 || ocorrencia >= 50 ? motivosPaulista().descreve(TabelaMotivos::QualquerOcorrencia, codigo) : nullptr,
                  Juncao::Descricao);
        }
        l.grava(MOTIVO_REJEICAO, l.rejeicao);
    };
}

// Industrial do Brasil's title lookup: by the nosso número 127/8 and the key;
// when that finds nothing, by the nosso número 63/10 alone, which the line keeps.
Passo localizaTituloEmDoisPassos()
{
    const Passo primeiro = localizaTitulo();
    return [primeiro](Linha& l) {
        primeiro(l);
        if (l.chaveTitulo != 0)
            return;
        l.gravaTexto(NOSSO_NUMERO, l.aparado(63, 10));
        l.chaveTitulo = 0;
        primeiro(l);
    };
}

Cartao cartaoIndustrial(Membro m)
{
    Cartao c;
    TipoRegistro detalhe;
    detalhe.filtro = tipos({QStringLiteral("1")});
    auto& f = detalhe.campos;
    switch (m) {
    case Membro::Industrial:
        c.exportacao = QStringLiteral("ex_importa_retorno_cobranca_industrial_brasil");
        c.mensagemNome = mensagemNome(QStringLiteral("Industrial do Brasil"));
        c.mensagemCnab240 = mensagemCnab240(QStringLiteral("Banco Industrial do Brasil"));
        c.bancos = Bancos::todos(604);
        break;
    case Membro::Banestes:
        c.exportacao = QStringLiteral("ex_importa_retorno_cobranca_banestes");
        c.mensagemNome = mensagemNome(QStringLiteral("Banestes"));
        c.mensagemCnab240 = mensagemCnab240(QStringLiteral("Banco Banestes"));
        c.bancos = {21, 604, 604, 21};
        break;
    case Membro::Paulista:
        c.exportacao = QStringLiteral("ex_importa_retorno_cobranca_paulista");
        c.mensagemNome = mensagemNome(QStringLiteral("Paulista"));
        c.mensagemCnab240 = mensagemCnab240(QStringLiteral("Banco Paulista"));
        c.bancos = {611, 604, 604, 611};
        break;
    case Membro::Rendimento:
        c.exportacao = QStringLiteral("ex_importa_retorno_cobranca_rendimento");
        c.mensagemNome = mensagemNome(QStringLiteral("Rendimento"));
        c.mensagemCnab240 = mensagemCnab240(QStringLiteral("Rendimento"));
        c.bancos = Bancos::todos(633);
        f.push_back(limpa(CODIGO_EMPRESA_BANCO));
        break;
    }
    c.itens = {cnab400};
    const bool paulista = m == Membro::Paulista;
    f.insert(f.end(), {
        texto(SEU_NUMERO, 38, paulista ? 21 : 25),
        paulista ? chaveTitulo(46, 13) : chaveTitulo(48, 15),
    });
    switch (m) {
    case Membro::Industrial:
        f.insert(f.end(), {texto(NOSSO_NUMERO, 127, 8), localizaTituloEmDoisPassos()});
        break;
    case Membro::Banestes:
        f.insert(f.end(), {texto(NOSSO_NUMERO, 127, 8), localizaTitulo()});
        break;
    case Membro::Paulista:
        f.insert(f.end(), {texto(NOSSO_NUMERO, 59, 11), localizaTitulo()});
        break;
    case Membro::Rendimento:
        f.insert(f.end(), {texto(NOSSO_NUMERO, 95, 13), localizaTitulo()});
        break;
    }
    f.push_back(paulista ? chaveConta(38, 8) : chaveConta(38, 10));
    if (m == Membro::Rendimento)
        f.push_back(numeroConta(31, 6));
    f.insert(f.end(), {
        identificacao(18, paulista ? 14 : 20),
        localizaConta(),
        numero(CODIGO_OCORRENCIA, 109, 2),
        data6(DATA_MOVIMENTO, 111),
    });
    // Dates copied from the movement date stay empty when it has none.
    if (m == Membro::Banestes)
        f.push_back(copia(DATA_CREDITO, DATA_MOVIMENTO));
    if (paulista)
        f.push_back(copia(DATA_OPERACAO, DATA_MOVIMENTO));
    f.push_back(valor(VALOR_DESPESA, 176, 13));
    if (m == Membro::Rendimento)
        f.push_back(somaValor(VALOR_DESPESA, 189, 13));
    f.push_back(valor(VALOR_PAGO, 254, 13));
    if (paulista)
        f.push_back(data6(DATA_CREDITO, 296));
    else if (m != Membro::Banestes)
        f.push_back(data6(DATA_CREDITO, 386));
    switch (m) {
    case Membro::Industrial:
    case Membro::Banestes:
        // Banestes describes the bank's reason code too, not its own occurrence.
        f.push_back(motivos(kMotivo, 2, 2, motivosIndustrial(), Juncao::Descricao));
        break;
    case Membro::Paulista:
        f.push_back(motivosPaulistaLinha());
        break;
    case Membro::Rendimento:
        f.push_back(motivos(378, 8, 2, motivosRendimento(), Juncao::Descricao));
        break;
    }
    // The record's sequence number: 395/6 (what follows on a longer line is no part of it).
    f.push_back(numero(LINHA, 395, 6));
    detalhe.liquidacao = Liquidacao::instrucao();
    c.registros = {detalhe};
    return c;
}

} // namespace

} // namespace kel::retorno::leitor

using namespace kel::retorno::leitor;

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaIndustrialBrasil, cartaoIndustrial(Membro::Industrial))

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaBanestes, cartaoIndustrial(Membro::Banestes))

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaPaulista, cartaoIndustrial(Membro::Paulista))

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaRendimento, cartaoIndustrial(Membro::Rendimento))
