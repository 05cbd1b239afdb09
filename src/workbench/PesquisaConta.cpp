/*
 * Fills the options of an account search: connection, message, statement, result columns, then the
 * widgets that take the pick.
 */
#include "workbench/PesquisaConta.h"
#include "ui/controls/TztPesquisa.h"

namespace kel::workbench {

void configuraPesquisaConta(TztPesquisa& pesquisa, kel::db::Connection* conexao, int programa, int resultado,
                            QLineEdit* retorno, QLabel* descricao)
{
    auto& o = *pesquisa.KelmoranOptions;
    o.Connection = conexao;
    o.MsgNotFound = QStringLiteral("Conta Não Encontrada");
    o.setSQL(QStringLiteral("SELECT /*PRG# %1*/ C.NUMERO_CONTA AS \"Conta\", C.NOME AS \"Nome\", C.SEQUENCIAL_CONTA_CORRENTE AS \"ID\""
                            " FROM TORVA_FIN.CONTA_CORRENTE C JOIN TORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA"
                            " WHERE C.ATIVA = 'S' AND A.CODIGO_BANCO = :CODIGO_BANCO AND (C.CODIGO_EMPRESA = :CODIGO_EMPRESA"
                            " OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM TORVA_FIS.FILIAL F"
                            " WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))")
                 .arg(programa));
    o.Result = resultado;
    // Columns count from 1, so 2 is "Nome".
    o.Default = 2;
    o.ResultDesc = 2;
    o.setReturn(retorno);
    o.setDescription(descricao);
}

} // namespace kel::workbench
