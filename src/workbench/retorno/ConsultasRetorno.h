#pragma once
#include "workbench/retorno/ContratoRetorno.h"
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

    kel::db::Query& sequencia(kel::db::Connection* c, const QString& nome)
    {
        auto& q = m_sequencias[nome];
        if (!q) {
            q = std::make_unique<kel::db::Query>(c);
            q->setSQL(QStringLiteral("SELECT ") + nome + QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL"));
            q->Prepare();
        }
        return *q;
    }

    // The insert or the update by key of a line, over the fields of the
    // dataset that are written (in camposGravados' order; the update's last
    // parameter is the old key).
    kel::db::Query& gravacao(kel::db::Connection* c, kel::data::ClientDataSet& ds, bool inclusao);

    std::vector<int> camposGravados;

private:
    std::map<std::string, std::unique_ptr<kel::db::Query>> m_porChave;
    std::map<QString, std::unique_ptr<kel::db::Query>> m_sequencias;
    std::unique_ptr<kel::db::Query> m_insert, m_update;
    QStringList m_assinatura;   // names of the written fields the statements were built for
};

} // namespace kel::retorno
