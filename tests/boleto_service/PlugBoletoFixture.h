#pragma once
#include "standins/ServicoPlugBoletoSimulado.h"
#include "boleto_service/U_PlugBoleto.h"
#include "hostdb/HostDb.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "support/TestSupport.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace plugboletotest {

using kel::plugboleto::ServicoPlugBoletoSimulado;

// The demo database, a stand-in service, scripted dialogs and recorded
// pauses. Account 13 ("PM", Bradesco 237) is served by the service.
class PlugBoletoTest : public ::testing::Test {
protected:
    PlugBoletoTest();

    kel::plugboleto::Ambiente ambiente();
    kel::plugboleto::PlugBoleto pb() { return kel::plugboleto::PlugBoleto(ambiente()); }

    // A remittance of account 13, company 1; returns its key.
    int novaRemessa(int chave = 900);
    // A return of account 13 (bank 237, company 1).
    void novoRetorno(int chave = 500, const QString& token = {});
    QVariant valor(const QString& sql, const QVariantList& valores = {});
    int contagem(const QString& sql, const QVariantList& valores = {});
    // The body of the n-th request to a path (after "/api/v1/").
    const kel::plugboleto::RequisicaoRecebida* requisicao(const QString& caminho, int n = 0);

    std::unique_ptr<kel::db::Connection> db;
    ServicoPlugBoletoSimulado servico;
    kel::plugboleto::ConfiguracaoServico config;
    testsupport::ScriptedDialogsGuard dialogs;
    QList<int> esperas;
    QTemporaryDir pasta;
    QDate hoje{2027, 1, 5};
};

} // namespace plugboletotest
