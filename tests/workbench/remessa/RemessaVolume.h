#pragma once
// Rows of the remittance dataset tests and the benchmark. A large remittance: `count` titles of
// client 101 on the Bradesco account 10 (species 900, a company-printed
// portfolio), one approved registration each, in remittance `remessa`.
// criaCarteiraEmpresa adds that portfolio and species to the demo database.
#include "platform/db/Query.h"
#include <QDateTime>
#include <functional>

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

// `count` titles (keys from 100000), each with one instruction (keys from
// 200000) when `sqlInstrucao` is given, inserted in one transaction. The title
// statement takes :T (its key), :E (emissao) and :V (vencimento); the
// instruction statement :I (its key), :T and :E, and whatever else
// `porInstrucao` sets for the i-th one.
inline void insereTitulos(kel::db::Connection& c, int count, const QDate& emissao, const QDate& vencimento,
                          const char* sqlTitulo, const char* sqlInstrucao = nullptr,
                          const std::function<void(kel::db::Query& instrucao, int i)>& porInstrucao = {})
{
    const QVariant e = QDateTime(emissao, QTime(0, 0));
    const QVariant v = QDateTime(vencimento, QTime(0, 0));
    c.StartTransaction();
    kel::db::Query titulo(&c), instrucao(&c);
    titulo.setSQL(sqlTitulo);
    titulo.Prepare();
    if (sqlInstrucao) {
        instrucao.setSQL(sqlInstrucao);
        instrucao.Prepare();
    }
    for (int i = 0; i < count; ++i) {
        titulo.ParamByName("T").setAsInteger(100000 + i);
        titulo.ParamByName("E").setValue(e);
        titulo.ParamByName("V").setValue(v);
        titulo.ExecSQL();
        if (!sqlInstrucao)
            continue;
        instrucao.ParamByName("I").setAsInteger(200000 + i);
        if (porInstrucao)
            porInstrucao(instrucao, i);
        instrucao.ParamByName("T").setAsInteger(100000 + i);
        instrucao.ParamByName("E").setValue(e);
        instrucao.ExecSQL();
    }
    c.Commit();
}

inline void preencheRemessa(kel::db::Connection& c, int remessa, int count)
{
    insereTitulos(c, count, QDate(2025, 2, 1), QDate(2025, 3, 1),
                  "INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO,"
                  " CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA,"
                  " CODIGO_ESPECIE, VALOR, MULTA, MORA_DIARIA, DESCONTO, DATA_EMISSAO, DATA_VENCIMENTO, SITUACAO_APROVACAO)"
                  " VALUES (:T, 'NF' || :T || '-1', :T, 237, 1, 101, 10, 900, 'DM', 10, 2, 0.1, 0, :E, :V, 'A')",
                  "INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_REMESSA,"
                  " CODIGO_INSTRUCAO_COBRANCA, SEQUENCIAL_TITULO_RECEBER, DATA, SITUACAO_APROVACAO)"
                  " VALUES (:I, :R, 1, :T, :E, 'A')",
                  [remessa](kel::db::Query& instrucao, int) { instrucao.ParamByName("R").setAsInteger(remessa); });
}

// The demo remittance the writers' runs on the window's dataset read:
// remittance 900 (number 7, status "G") of account 10 and bank 237, dated now,
// with `count` registrations on portfolio 900 (which this adds).
inline void remessaDemo(kel::db::Connection& c, int count)
{
    criaCarteiraEmpresa(c);
    c.ExecSQL("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA,"
              " NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE, SITUACAO) VALUES (900, 1, 237, SYSDATE, 7, 10, 'G')");
    preencheRemessa(c, 900, count);
}

} // namespace remessavolume
