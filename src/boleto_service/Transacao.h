#pragma once
#include "platform/db/Connection.h"

namespace kel::plugboleto {

// A transaction of its own unless the caller already holds one; rolled back
// when not committed.
class Transacao {
public:
    explicit Transacao(kel::db::Connection& c) : m_c(c), m_propria(!c.InTransaction())
    {
        if (m_propria)
            m_c.StartTransaction();
    }
    ~Transacao()
    {
        if (m_propria && !m_feita && m_c.InTransaction()) {
            try {
                m_c.Rollback();
            } catch (...) {
            }
        }
    }
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;
    void confirma()
    {
        if (m_propria)
            m_c.Commit();
        m_feita = true;
    }

private:
    kel::db::Connection& m_c;
    bool m_propria;
    bool m_feita = false;
};

} // namespace kel::plugboleto
