/*
 * Inserts the detail rows of a processing run under a log row whose key the caller already has:
 * the items of a posted run, or the errors of a rejected one. Neither function begins or commits a
 * transaction, so a failure midway leaves the rows already inserted for the caller to roll back.
 */
#include "workbench/retorno/LogRetorno.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

namespace kel::retorno {

void gravaItensLog(kel::db::Connection& c, double log, const std::vector<ItemLogRetorno>& itens,
                  const std::function<void()>& aCadaItens)
{
    // One statement, prepared once, each item's values set by position; the
    // item's key taken from its sequence here, as the statement would.
    kel::db::Query q(&c);
    // :ITEM comes first in VALUES, so it takes position 0 and each numbered marker falls on the
    // index of its own number: :1 on Params(1), :13 on Params(13). A column added in the middle
    // shifts the indexes below.
    q.setSQL(QStringLiteral("INSERT INTO TORVA_FIN.LOG_RETORNO_ITEM (ID_LOG_RETORNO_ITEM, ID_LOG_RETORNO, "
                            "SEQUENCIAL_TITULO_RECEBER, CODIGO_OCORRENCIA, DESCRICAO_OCORRENCIA, DATA_VENCIMENTO, "
                            "DATA_LIQUIDACAO, ACRESCIMO, DESCONTO, VALOR_TITULO, VALOR_PAGO, MOTIVO, LIQUIDADO, "
                            "CARTEIRA_BANCO) VALUES (:ITEM, :1, :2, :3, :4, :5, :6, :7, :8, :9, :10, :11, :12, :13)"));
    if (q.ParamCount() != 14)
        throw kel::db::DbError(QStringLiteral("LOG_RETORNO_ITEM: parâmetros inesperados"));
    // Set once: the value stays bound through every execution in the loop.
    q.Params(1).setValue(log);
    const QString sequencia = QStringLiteral("TORVA_FIN.SQ_LOG_RETORNO_ITEM");
    unsigned n = 0;
    for (const ItemLogRetorno& i : itens) {
        // True at items 256, 512 and so on, before that item is stored; 600 items give two calls.
        if (aCadaItens && (++n & 255) == 0)
            aCadaItens();
        q.Params(0).setValue(c.nextVal(sequencia));
        q.Params(2).setValue(i.titulo);
        q.Params(3).setValue(i.ocorrencia);
        q.Params(4).setValue(i.descricao);
        q.Params(5).setValue(i.vencimento);
        q.Params(6).setValue(i.liquidacao);
        q.Params(7).setValue(i.acrescimo);
        q.Params(8).setValue(i.desconto);
        q.Params(9).setValue(i.valorTitulo);
        q.Params(10).setValue(i.valorPago);
        q.Params(11).setValue(i.motivo.isEmpty() ? QVariant() : QVariant(i.motivo));
        q.Params(12).setValue(i.liquidado);
        q.Params(13).setValue(i.carteira);
        q.ExecSQL();
    }
}

// Runs one statement per error, its key drawn inside the statement; an empty list writes nothing.
void gravaErrosLog(kel::db::Connection& c, double log, const std::vector<ErroLogRetorno>& erros)
{
    for (const ErroLogRetorno& e : erros)
        c.ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.LOG_RETORNO_ERRO (ID_LOG_RETORNO_ERRO, ID_LOG_RETORNO, LINHA, "
                                 "MENSAGEM) VALUES (TORVA_FIN.SQ_LOG_RETORNO_ERRO.NEXTVAL, :1, :2, SUBSTR(:3, 1, 4000))"),
                  {log, e.linha, e.mensagem});
}

} // namespace kel::retorno
