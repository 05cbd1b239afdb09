#pragma once
#include "workbench/retorno/LogRetorno.h"
#include <QString>
#include <QVariant>
#include <functional>
#include <stdexcept>
#include <vector>

namespace kel::db {
class Connection;
class Field;
}

// What a processing run does alike with each line, whether the line came
// from the bank's file or from the boleto web service: the company's
// collection settings it reads, what it holds back and what it posts, the
// receipt's keys and dates, and a failed line's count and error row.
namespace kel::retorno {

struct ParametrosProcessamento;
class BlocoProcessaRetorno;

// The company's collection settings and the return's bank, read once per run.
struct ParametrosCobranca {
    QVariant instrucaoAbatimento;
    QString tipoAcrescimo;   // in upper case
    QString tipoDesconto;    // as stored: only its "N" test ignores the case
    double banco = 0;
};

// What a run's lines leave: their counts, the failed lines and their error
// rows, the log's items, and the instruction whose complement did not fit.
struct ResultadoLinhas {
    int processadas = 0, ignoradas = 0;
    std::vector<double> falhas;
    std::vector<ErroLogRetorno> erros;
    std::vector<ItemLogRetorno> itens;
    int complementoInvalido = -1;
};

// The complement of the instruction does not fit its type: the run stops.
class ErroComplemento : public std::runtime_error {
public:
    explicit ErroComplemento(int codigo) : std::runtime_error("complemento"), codigo(codigo) {}
    int codigo;
};

// A line's log item with what every item takes from its line.
ItemLogRetorno ItemDaLinha(double titulo, QVariant ocorrencia, QVariant descricao, QVariant vencimento);

// The values of a line that decide what it posts.
struct LinhaALancar {
    double valorTitulo = 0, pago = 0, acrescimo = 0, desconto = 0;
    bool movimenta = false;    // it moves money (EXECUTA_MOV_BANCARIO 1)
    int vencido = 0;
    int insereInstrucao = 0;   // what the line asks for, when nothing holds it back
    int insereRecebimento = 0;
    bool tituloExiste = false;
};

// What the posting of a run's lines works with: the connection, the run's
// block, the company's settings, the return, and where the lines' outcome
// goes.
struct ExecucaoDasLinhas {
    kel::db::Connection& db;
    BlocoProcessaRetorno& bloco;
    const ParametrosCobranca& cobranca;
    const double retorno;
    ResultadoLinhas& resultado;
};

// What the line posts by the company's collection settings. A line that
// moves money the company does not take as it came (paid below the title's
// value where discounts are refused; a surcharge of a title not overdue where
// surcharges are refused, or any surcharge where they are taken apart) is held
// back: it posts nothing, and its item says why. Otherwise it posts the
// instruction and the receipt it asks for, the discount as an abatement or as
// a partial settlement where the company takes it so. Its item says whether
// it liquidates the title. Posting on a title that does not exist fails the
// line.
void DecideLancamentos(const ParametrosCobranca& cobranca, const LinhaALancar& linha, ParametrosProcessamento& parametros,
                       ItemLogRetorno& item);

// The receipt's keys; its dates: the credit and operation dates where the
// account settles its titles by the credit date, else the movement's date as
// the credit date; and its values.
struct RecebimentoDaLinha {
    QVariant empresa, conta, historico, especie, numeroTitulo;
    bool pelaDataCredito = false;
    QVariant credito, operacao, movimento;
    double bruto = 0, pago = 0, desconto = 0, acrescimo = 0;
};
void PreencheRecebimento(ParametrosProcessamento& parametros, RecebimentoDaLinha recebimento);

// Where a line's failure is told: its key, its number in the return, and
// the remark of its import; `complementoSemObservacao`, when the error row
// of a complement that does not fit leaves the remark out.
struct LinhaEmFalha {
    kel::db::Field& id;
    kel::db::Field& linha;
    kel::db::Field& obs;
    bool complementoSemObservacao = false;
};

// Posts a line (`posta`) under the guard that keeps the run going past a
// line that fails: the line counts as failed, the log's items so far are
// dropped (the run will not commit) and its error row names the title last
// given to the block. False when the run stops at the line: a complement that
// does not fit its instruction. The operator's abort and the database's
// failures pass on: they are no fault of the line.
bool PostaLinhaGuardada(ResultadoLinhas& resultado, const LinhaEmFalha& linha, const ParametrosProcessamento& parametros,
                        const std::function<void()>& posta);

} // namespace kel::retorno
