#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

// The Itaú CNAB 400 return layout, read by Itaú and by the banks whose
// collection runs on it. A reader of the format is its settings.
namespace kel::retorno::leitor {

struct AjustesItau {
    QString exportacao;
    QString mensagemNome;
    QString mensagemCnab240;
    Bancos bancos = Bancos::todos(341);
    Liquidacao liquidacao = Liquidacao::instrucao();
    bool numeroConta = true;        // the account number 24/5 (else 0)
    bool dataOperacao = true;       // DATA_OPERACAO := DATA_MOVIMENTO
    bool desconto = true;           // VALOR_DESCONTO 241/13
    bool pagoComDespesa = true;     // VALOR_PAGO includes the charges
    bool creditoCaucionada = false; // credit date 111/6 for a caucionada account
    bool erroTituloNaoRegistrado = false;   // the rejected-instruction error row
    const TabelaMotivos* motivos = nullptr; // Itaú's when null
};

Cartao cartaoFormatoItau(const AjustesItau& a);

// The note on a rejected instruction for a title the bank does not know.
extern const char* const kInstrucaoRejeitada;

} // namespace kel::retorno::leitor
