#pragma once
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace kel::db {
class Connection;
}

// The rows a processing run leaves under its log: one item per posted line
// (LOG_RETORNO_ITEM) or, when the run is rejected, one error per line
// (LOG_RETORNO_ERRO). Both the file's lines and the web-service lines use them.
namespace kel::retorno {

// A log item of the run, kept until the commit.
struct ItemLogRetorno {
    QVariant titulo, ocorrencia, descricao, vencimento, liquidacao;
    double acrescimo = 0, desconto = 0;
    QVariant valorTitulo, valorPago;
    QString motivo;   // empty: stored as null
    int liquidado = 0;
    QVariant carteira;
};

// The error of one line of the run.
struct ErroLogRetorno {
    QVariant linha;
    QString mensagem;   // stored cut to 4000 characters
};

// The run's items under the log row `log`; `aCadaItens`, when given, is
// called every few hundred items (the window processes its events).
void gravaItensLog(kel::db::Connection& c, double log, const std::vector<ItemLogRetorno>& itens,
                   const std::function<void()>& aCadaItens = {});
void gravaErrosLog(kel::db::Connection& c, double log, const std::vector<ErroLogRetorno>& erros);

} // namespace kel::retorno
