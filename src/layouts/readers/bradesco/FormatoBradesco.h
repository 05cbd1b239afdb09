#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

// The Bradesco CNAB 400 return layout, read by Bradesco and by the banks,
// funds and factoring companies whose collection runs on it. A reader of the
// format is its settings; whatever they do not name is Bradesco's.
namespace kel::retorno::leitor {

struct AjustesBradesco {
    QString exportacao;
    QString mensagemNome;
    QString mensagemCnab240;
    Bancos bancos = Bancos::todos(237);
    QList<int> itens{cnab400, cnab444};
    Liquidacao liquidacao = Liquidacao::instrucao();
    int pDataCabecalho = 380;               // of the "02" header line
    int pNossoNumero = 71, nNossoNumero = 11;
    int pIdentificacao = 21, nIdentificacao = 17;
    bool dataOperacao = true;               // DATA_OPERACAO := DATA_MOVIMENTO
    bool despesa = true;                    // VALOR_DESPESA := 176/13 + 189/13
    bool creditoSempreMovimento = false;    // credit date text 111/6 on every line
    const TabelaMotivos* motivos = nullptr; // Bradesco's when null
};

Cartao cartaoFormatoBradesco(const AjustesBradesco& a);

} // namespace kel::retorno::leitor
