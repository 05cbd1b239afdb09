#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"
#include <initializer_list>
#include <vector>

// Pieces the cards of the bank readers build alike, on top of the frame's
// building blocks.
namespace kel::retorno::leitor {

// The card of one bank's return: its export, the file-name message naming
// `nome`, the CNAB 240 message naming `nomeCnab240` (the texts name the bank
// as the bank's own layout documents do, so the two may differ) and the bank
// for all four uses. The items stay CNAB 400 unless the reader says otherwise.
Cartao cartaoDoBanco(const QString& exportacao, const QString& nome, const QString& nomeCnab240, double banco);

// The steps of a record as one list, from its parts in order.
std::vector<Passo> juntaPassos(std::initializer_list<std::vector<Passo>> partes);

// The middle of the usual CNAB 400 detail, after the title key and
// NOSSO_NUMERO are read: the title located, the account key at 38 (10), the
// company's identification at 18 (`digitosIdentificacao` digits), the account
// located, the occurrence at 109 (2) and the movement date at 111.
std::vector<Passo> localizaTituloEConta(int digitosIdentificacao);

} // namespace kel::retorno::leitor

class TF_ArquivoRetornoDetalhe;

// The entry of a reader unit: the unit's namespace with cartao(), the card
// `construcao` builds the first time it is asked for, and
// ImportaRetornoCobranca running that card on the window.
#define KELMORAN_UNIDADE_RETORNO(unidade, construcao)                                                  \
    namespace unidade {                                                                              \
    const kel::retorno::leitor::Cartao& cartao()                                                     \
    {                                                                                                \
        static const kel::retorno::leitor::Cartao c = construcao;                                    \
        return c;                                                                                    \
    }                                                                                                \
    void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form) { kel::retorno::leitor::importa(cartao(), form); } \
    }
