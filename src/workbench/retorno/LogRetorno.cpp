#include "workbench/retorno/LogRetorno.h"
#include "platform/db/Connection.h"

namespace kel::retorno {

void gravaItensLog(kel::db::Connection& c, double log, const std::vector<ItemLogRetorno>& itens)
{
    for (const ItemLogRetorno& i : itens)
        c.ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.LOG_RETORNO_ITEM (ID_LOG_RETORNO_ITEM, ID_LOG_RETORNO, "
                                 "SEQUENCIAL_TITULO_RECEBER, CODIGO_OCORRENCIA, DESCRICAO_OCORRENCIA, DATA_VENCIMENTO, "
                                 "DATA_LIQUIDACAO, ACRESCIMO, DESCONTO, VALOR_TITULO, VALOR_PAGO, MOTIVO, LIQUIDADO, "
                                 "CARTEIRA_BANCO) VALUES (TORVA_FIN.SQ_LOG_RETORNO_ITEM.NEXTVAL, :1, :2, :3, :4, :5, :6, "
                                 ":7, :8, :9, :10, :11, :12, :13)"),
                  {log, i.titulo, i.ocorrencia, i.descricao, i.vencimento, i.liquidacao, i.acrescimo, i.desconto,
                   i.valorTitulo, i.valorPago, i.motivo.isEmpty() ? QVariant() : QVariant(i.motivo), i.liquidado,
                   i.carteira});
}

void gravaErrosLog(kel::db::Connection& c, double log, const std::vector<ErroLogRetorno>& erros)
{
    for (const ErroLogRetorno& e : erros)
        c.ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.LOG_RETORNO_ERRO (ID_LOG_RETORNO_ERRO, ID_LOG_RETORNO, LINHA, "
                                 "MENSAGEM) VALUES (TORVA_FIN.SQ_LOG_RETORNO_ERRO.NEXTVAL, :1, :2, SUBSTR(:3, 1, 4000))"),
                  {log, e.linha, e.mensagem});
}

} // namespace kel::retorno
