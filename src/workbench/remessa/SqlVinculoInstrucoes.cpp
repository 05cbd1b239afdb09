/*
 * Supplies the SQL pieces and checks used to put collection instructions into a remittance. The
 * fragments share table aliases, above all T for the title, which FromInstrucoes declares and the
 * conditions refer to. The state of the remittance is tested twice: RecusaDeInstrucoes reads it to
 * word a refusal, and the update of SqlVinculaInstrucoes tests it again as it writes.
 */
#include "workbench/remessa/SqlVinculoInstrucoes.h"
#include "boleto_service/MarcaRemessa.h"
#include "platform/db/Connection.h"

namespace kel::remessa {

const char* const kNotaDoTitulo =
    "SELECT 1 FROM TORVA_FIN.RELACIONAMENTO_TITULO_RECEBER RT"
    " JOIN TORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = RT.SEQUENCIAL_NOTA_SAIDA"
    " WHERE RT.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER";

// An instruction whose title has no bank survives only with bancoOpcional. The correspondent bank
// wins: 20 there and 10 in CODIGO_BANCO joins bank 20, and a null there joins 10. The cross join
// relies on CONFIG_TORVA having a single row; two would double each instruction and none would
// empty the result.
QString FromInstrucoes(bool bancoOpcional)
{
    return QStringLiteral(R"SQL(
  FROM TORVA_FIN.INSTRUCAO_TITULO I
    JOIN TORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER
    JOIN TORVA_FIN.ESPECIE_TITULO E ON E.CODIGO_ESPECIE = T.CODIGO_ESPECIE
    JOIN TORVA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA
    JOIN TORVA_FIN.CARTEIRA CA ON CA.CODIGO_CARTEIRA = EC.CODIGO_CARTEIRA
    JOIN TORVA_FIN.INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA
    )SQL")
           + (bancoOpcional ? QStringLiteral("LEFT JOIN") : QStringLiteral("JOIN"))
           + QStringLiteral(R"SQL( TORVA_FIN.BANCO B ON B.CODIGO_BANCO = NVL(T.BANCO_CORRESPONDENTE, T.CODIGO_BANCO)
    JOIN TORVA_FIN.PARAMETROS PR ON PR.CODIGO_EMPRESA = T.CODIGO_EMPRESA
    CROSS JOIN TORVA.CONFIG_TORVA S)SQL");
}

// One romaneio with DATA_BAIXA is enough, even if the title's orders are also in others without
// it.
QString CondicaoPastaFechada()
{
    return QStringLiteral(
        "EXISTS (SELECT 1 FROM TORVA_FIN.RELACIONAMENTO_TITULO_RECEBER RR"
        " JOIN TORVA_VEN.ITEM_ROMANEIO IR ON IR.SEQUENCIAL_PEDIDO = RR.SEQUENCIAL_PEDIDO"
        " JOIN TORVA_VEN.ROMANEIO RO ON RO.SEQUENCIAL_ROMANEIO = IR.SEQUENCIAL_ROMANEIO"
        " WHERE RR.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER AND RO.DATA_BAIXA IS NOT NULL)");
}

// Not the opposite of CondicaoPastaFechada: a title whose romaneios all lack DATA_BAIXA meets
// neither condition.
QString CondicaoSemRomaneio()
{
    return QStringLiteral(
        "NOT EXISTS (SELECT 1 FROM TORVA_FIN.RELACIONAMENTO_TITULO_RECEBER RR"
        " JOIN TORVA_VEN.ITEM_ROMANEIO IR ON IR.SEQUENCIAL_PEDIDO = RR.SEQUENCIAL_PEDIDO"
        " WHERE RR.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)");
}

// subSelecao goes in as it is and must return a single column of instruction keys.
// SEQUENCIAL_BORDERO exists as a parameter only when bordero is true. A remittance that no longer
// qualifies gives zero updated rows, not an error.
QString SqlVinculaInstrucoes(const QString& subSelecao, bool bordero)
{
    QString sets = QStringLiteral("SEQUENCIAL_REMESSA = :SEQUENCIAL_REMESSA");
    if (bordero)
        sets += QStringLiteral(", SEQUENCIAL_BORDERO = :SEQUENCIAL_BORDERO");
    // The remittance is looked at by the statement itself, under its write
    // lock: one deleted or sent since the window read it takes nothing.
    return QStringLiteral("UPDATE /*PRG# 7574*/ TORVA_FIN.INSTRUCAO_TITULO SET ") + sets
           + QStringLiteral("\nWHERE SEQUENCIAL_INSTRUCAO_RECEBER IN (") + subSelecao + QStringLiteral(")")
           + QStringLiteral("\nAND EXISTS (SELECT 1 FROM TORVA_FIN.REMESSA RV WHERE RV.SEQUENCIAL_REMESSA = :SEQUENCIAL_REMESSA"
                            " AND RV.DATA_ENVIO IS NULL)");
}

EstadoRemessa LeEstadoRemessa(kel::db::Connection& db, double sequencialRemessa)
{
    const QVariantList r = db.ExecSQLFirstRow(
        QStringLiteral("SELECT /*PRG# 7572*/ CASE WHEN DATA_ENVIO IS NULL THEN 0 ELSE 1 END AS ENVIADA"
                       " FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"),
        {sequencialRemessa});
    if (r.isEmpty())
        return EstadoRemessa::Excluida;
    return r.first().toInt() == 0 ? EstadoRemessa::Aberta : EstadoRemessa::Enviada;
}

QString MensagemRemessaDeOutroUsuario(const QString& numeroRemessa, const QString& feito)
{
    return QStringLiteral("A remessa %1 foi excluída ou enviada por outro usuário: %2.\r"
                          "Feche esta janela e consulte as remessas novamente.")
        .arg(numeroRemessa, feito);
}

QString RecusaDeInstrucoes(kel::db::Connection& db, double sequencialRemessa, const QString& numeroRemessa,
                           const QString& feito)
{
    // Deleted or sent is answered first, so the check for an occupied remittance runs only on an
    // open one.
    if (LeEstadoRemessa(db, sequencialRemessa) != EstadoRemessa::Aberta)
        return MensagemRemessaDeOutroUsuario(numeroRemessa, feito);
    return kel::plugboleto::MensagemRemessaOcupada(db, int(sequencialRemessa), feito);
}

void EmTransacao(kel::db::Connection& db, const std::function<void()>& passo)
{
    // Inside a caller's transaction the step just joins it: commit and rollback stay with the
    // caller, who also receives any exception.
    if (db.InTransaction()) {
        passo();
        return;
    }
    db.StartTransaction();
    try {
        passo();
        db.Commit();
    } catch (...) {
        // The failure may already have ended the transaction, so rollback is tried only while one
        // is open; the original exception then goes on.
        if (db.InTransaction())
            db.Rollback();
        throw;
    }
}

// Both selects must name their column CONTA. Accounts 10, 10 and 20 give one row holding 2; only
// 10s give no row. Null accounts are not counted.
QString SqlContasDivergentes(const QString& candidatas, const QString& naRemessa)
{
    return QStringLiteral("SELECT /*PRG# 7574*/ CONTAS FROM (SELECT COUNT(DISTINCT CONTA) AS CONTAS FROM (") + candidatas
           + QStringLiteral(" UNION ALL ") + naRemessa + QStringLiteral(")) WHERE CONTAS > 1");
}

} // namespace kel::remessa
