/*
 * Puts a recording contract in place of the one the base fixture builds, so reader tests can
 * inspect lookups and messages and choose their answers. SetUp must run before a test uses c(),
 * whose cast relies on that replacement. Title data still comes from the real contract unless a
 * failure is requested.
 */
#include "layouts/readers/LeitoresII.h"
#include "platform/db/DbError.h"

namespace readertest {

double ContratoGravado::LocalizaSequencialTitulo(double banco, double chave, const QString& nn, double seqConta)
{
    titulos.append({banco, chave, nn, seqConta});
    return tituloPorNossoNumero.value(nn, 0);
}

void ContratoGravado::LocalizaChaveConta(double banco, double numeroConta, const QString& ident, double titulo, double& conta,
                                         double& original, double& cauc, double carteira)
{
    // Logged before the outputs are set, so it keeps the account value the reader passed in.
    contas.append({banco, numeroConta, ident, titulo, conta, carteira});
    conta = contaAchada;
    original = contaAchada;
    // Without an account found, the caller's flag stays as it was.
    if (contaAchada > 0)
        cauc = caucionada;
}

int ContratoGravado::ExibeMensagem(const QString& msg, TtipoMensagem tipo)
{
    mensagens.append(msg);
    tipos.append(int(tipo));
    return tipo == confirmacao ? resposta : 1;
}

bool ContratoGravado::BuscaDadosTitulo(double conta, double original, double titulo, bool a, bool b, bool c, bool d, bool e)
{
    // The count rises before the comparison, so 1 fails the first call and 0 never matches.
    if (++chamadasDados == falhaDados)
        throw kel::db::DbError(QStringLiteral("ORA-01013: o usuário solicitou o cancelamento da operação"));
    return ContratoRetorno::BuscaDadosTitulo(conta, original, titulo, a, b, c, d, e);
}

void LeitoresIITest::SetUp()
{
    LeitorTest::SetUp();
    auto gravado = std::make_unique<ContratoGravado>(m_conn.get());
    gravado->ListaRetorno = &m_lista;
    gravado->codigo_banco = 237;
    gravado->HojeDatas = QDate(2025, 6, 1);
    gravado->AbreLinhas();
    gravado->AbreErros();
    gravado->AbreLog();
    m_contrato = std::move(gravado);
}

QByteArray LeitoresIITest::linha(std::initializer_list<std::pair<int, QByteArray>> campos, QByteArray tipo, int largura)
{
    QByteArray l = registro(largura);
    poe(l, 1, tipo);
    for (const auto& [p, v] : campos)
        poe(l, p, v);
    return l;
}

QVariantMap LeitoresIITest::umaLinha(const kel::retorno::leitor::Cartao& cartao, const QByteArray& l)
{
    // Only the lookup logs restart; messages and the call count carry on across reads.
    c().titulos.clear();
    c().contas.clear();
    const QList<QVariantMap> g = leArquivo(cartao, {l});
    EXPECT_EQ(g.size(), 1) << cartao.exportacao.toStdString();
    // The size check above does not stop the test, so an empty result must not be indexed.
    return g.isEmpty() ? QVariantMap() : g[0];
}

QString textoMotivo(const kel::retorno::leitor::TabelaMotivos& t, int ocorrencia, const char* codigo)
{
    const QString* s = t.descreve(ocorrencia, QString::fromLatin1(codigo));
    return s ? *s : QStringLiteral("<sem texto>");
}

} // namespace readertest
