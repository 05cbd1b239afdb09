// A reader contract on the demo database: return 500 of Bradesco (237) for
// company 1 and account 10, its lines open and empty.
#pragma once
#include "support/TestSupport.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "platform/ui/DialogService.h"
#include "workbench/retorno/ContratoRetorno.h"
#include <gtest/gtest.h>
#include <memory>

// Gives each test a fresh in-memory database and a contract ready to use. SetUp stores one return
// in the database, builds the matching list row by hand, then hands the connection and the list to
// the contract before opening its lines.
class ContratoDemo : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dialogs = std::make_unique<testsupport::ScriptedDialogsGuard>();
        m_conn = hostdb::openDemoInMemory();
        executa("INSERT INTO TORVA_FIN.RETORNO (SEQUENCIAL_RETORNO, CODIGO_BANCO, CODIGO_EMPRESA, DATA, NOME_ARQUIVO, "
                "SEQUENCIAL_CONTA_CORRENTE, EXCLUIDO) VALUES (500, 237, 1, SYSDATE, '.', 10, 0)");
        using kel::db::FieldDef;
        using kel::db::FieldType;
        m_lista.setFields({FieldDef{QStringLiteral("SEQUENCIAL_RETORNO"), FieldType::Float},
                           FieldDef{QStringLiteral("CODIGO_BANCO"), FieldType::Float},
                           FieldDef{QStringLiteral("CODIGO_EMPRESA"), FieldType::Float},
                           FieldDef{QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"), FieldType::Float}});
        // Values follow the field order above, so 10.0 is the account. This row is not read from
        // the table: a change to the INSERT must be repeated here.
        m_lista.appendRow({500.0, 237.0, 1.0, 10.0});
        c = std::make_unique<kel::retorno::ContratoRetorno>(m_conn.get());
        c->ListaRetorno = &m_lista;
        c->codigo_banco = 237;
        c->AbreLinhas();
    }
    // Needs the connection, so it works only once SetUp has opened it.
    void executa(const char* sql) { m_conn->ExecSQL(QString::fromUtf8(sql)); }

    std::unique_ptr<testsupport::ScriptedDialogsGuard> m_dialogs;
    std::unique_ptr<kel::db::Connection> m_conn;
    kel::data::ClientDataSet m_lista;
    // Declared last and so destroyed first, while the connection and list it was given still
    // exist.
    std::unique_ptr<kel::retorno::ContratoRetorno> c;
};
