#pragma once
// Rows of the remittance dataset tests and the benchmark. A large remittance: `count` titles of
// client 101 on the Bradesco account 10 (species 900, a company-printed
// portfolio), one approved registration each, in remittance `remessa`.
// criaCarteiraEmpresa adds that portfolio and species to the demo database.
#include "platform/db/Query.h"
#include <QDateTime>

namespace remessavolume {

// Portfolio 900: Bradesco 09 printed by the company (discounted collection),
// and its collection species 900.
inline void criaCarteiraEmpresa(kel::db::Connection& c)
{
    c.ExecSQL("INSERT INTO TORVA_FIN.CARTEIRA (CODIGO_CARTEIRA, DESCRICAO, CARTEIRA_REMESSA, CARTEIRA_IMPRESSAO, TIPO_COBRANCA,"
              " INSTRUCAO_1, INSTRUCAO_2, IMPRIME_BOLETO, DIAS_DEVOLUCAO, ESPECIE_BOLETO, DIAS_PROTESTO)"
              " VALUES (900, 'Bradesco 09 emitida pela empresa', '09', '09', 2, '06', '00', 1, 0, 'DM', 5)");
    c.ExecSQL("INSERT INTO TORVA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, CODIGO_CARTEIRA, COBRANCA_REGISTRADA,"
              " IMPRESSAO_VENCIMENTO_FAT) VALUES (900, 'Emitida pela empresa', 900, 1, 'N')");
}

inline void preencheRemessa(kel::db::Connection& c, int remessa, int count)
{
    const QVariant emissao = QDateTime(QDate(2025, 2, 1), QTime(0, 0));
    const QVariant vencimento = QDateTime(QDate(2025, 3, 1), QTime(0, 0));
    c.StartTransaction();
    kel::db::Query titulo(&c), instrucao(&c);
    titulo.setSQL("INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO,"
                  " CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA,"
                  " CODIGO_ESPECIE, VALOR, MULTA, MORA_DIARIA, DESCONTO, DATA_EMISSAO, DATA_VENCIMENTO, SITUACAO_APROVACAO)"
                  " VALUES (:T, 'NF' || :T || '-1', :T, 237, 1, 101, 10, 900, 'DM', 10, 2, 0.1, 0, :E, :V, 'A')");
    instrucao.setSQL("INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_REMESSA,"
                     " CODIGO_INSTRUCAO_COBRANCA, SEQUENCIAL_TITULO_RECEBER, DATA, SITUACAO_APROVACAO)"
                     " VALUES (:I, :R, 1, :T, :E, 'A')");
    titulo.Prepare();
    instrucao.Prepare();
    for (int i = 0; i < count; ++i) {
        titulo.ParamByName("T").setAsInteger(100000 + i);
        titulo.ParamByName("E").setValue(emissao);
        titulo.ParamByName("V").setValue(vencimento);
        titulo.ExecSQL();
        instrucao.ParamByName("I").setAsInteger(200000 + i);
        instrucao.ParamByName("R").setAsInteger(remessa);
        instrucao.ParamByName("T").setAsInteger(100000 + i);
        instrucao.ParamByName("E").setValue(emissao);
        instrucao.ExecSQL();
    }
    c.Commit();
}

} // namespace remessavolume
