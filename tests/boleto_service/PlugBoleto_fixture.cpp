#include "PlugBoletoFixture.h"

namespace plugboletotest {

// servico is declared before config in the class, so it already exists when config takes its
// settings.
PlugBoletoTest::PlugBoletoTest()
    : db(hostdb::openDemoInMemory()), config(servico.configuracao())
{
    // Integration ids of the demo's titles: a leading zero, letters, a quote
    // and an accent.
    db->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = '00123' WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
    db->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = '12ab' WHERE SEQUENCIAL_TITULO_RECEBER = 1001"));
    db->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = :1 WHERE SEQUENCIAL_TITULO_RECEBER = 1002"),
                {QStringLiteral("a\"b é")});
}

kel::plugboleto::Ambiente PlugBoletoTest::ambiente()
{
    kel::plugboleto::Ambiente a;
    a.conexao = db.get();
    a.configuracao = [this] { return config; };
    a.espera = [this](int ms) { esperas.append(ms); };
    a.pastaDados = pasta.path();
    a.hoje = [this] { return hoje; };
    return a;
}

int PlugBoletoTest::novaRemessa(int chave)
{
    db->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA, "
                               "NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE) VALUES (:1, 1, 237, SYSDATE, 1, 13)"),
                {chave});
    return chave;
}

void PlugBoletoTest::novoRetorno(int chave, const QString& token)
{
    db->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RETORNO (SEQUENCIAL_RETORNO, CODIGO_BANCO, CODIGO_EMPRESA, DATA, "
                               "SEQUENCIAL_CONTA_CORRENTE, TOKEN_RETORNO_PLUGBOLETO) VALUES (:1, 237, 1, SYSDATE, 13, :2)"),
                {chave, token});
}

QVariant PlugBoletoTest::valor(const QString& sql, const QVariantList& valores)
{
    return db->ExecSQLScalar(sql, valores);
}

int PlugBoletoTest::contagem(const QString& sql, const QVariantList& valores)
{
    return db->ExecSQLScalar(sql, valores).toInt();
}

const kel::plugboleto::RequisicaoRecebida* PlugBoletoTest::requisicao(const QString& caminho, int n)
{
    // n drops only when the path matches, because && stops earlier; n = 1 passes over the first
    // match and returns the second.
    for (const auto& r : servico.recebidas())
        if (r.caminho == QStringLiteral("/api/v1/") + caminho && n-- == 0)
            return &r;
    return nullptr;
}

} // namespace plugboletotest
