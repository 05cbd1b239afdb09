#pragma once
#include "workbench/retorno/ContratoRetorno.h"
#include <QHash>
#include <map>
#include <string>

namespace kel::retorno {

// The statements of a contract, prepared once and run again for every line of
// an import (a file of many thousand lines runs each lookup that often).
struct ContratoRetorno::Consultas {
    // A closed query with the given text, prepared on first use.
    kel::db::Query& consulta(kel::db::Connection* c, const char* chave, const QString& sql)
    {
        auto& q = m_porChave[chave];
        if (!q) {
            q = std::make_unique<kel::db::Query>(c);
            q->setSQL(sql);
            q->Prepare();
        }
        q->Close();
        return *q;
    }

    // The insert or the update by key of a line, over the fields of the
    // dataset that are written (in camposGravados' order; the update's last
    // parameter is the old key).
    kel::db::Query& gravacao(kel::db::Connection* c, kel::data::ClientDataSet& ds, bool inclusao);

    std::vector<int> camposGravados;

    // Instruction mappings read during a reader's run (see CacheInstrucoes).
    bool cacheAtivo = false;
    QHash<qint64, int> instrucao, liquida;
    QHash<int, QString> descricao;
    static qint64 chave(int a, int b) { return (qint64(a) << 32) ^ quint32(b); }

private:
    std::map<std::string, std::unique_ptr<kel::db::Query>> m_porChave;
    std::unique_ptr<kel::db::Query> m_insert, m_update;
    QStringList m_assinatura;   // names of the written fields the statements were built for
};

} // namespace kel::retorno
