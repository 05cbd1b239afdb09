#pragma once
#include "layouts/readers/ReaderFixture.h"
#include <QDateTime>
#include <QHash>
#include <functional>
#include <initializer_list>
#include <utility>

namespace readertest {

// A contract that records what the reader asks of its lookups and messages and
// answers as the test says, without the database's titles and accounts.
class ContratoGravado : public kel::retorno::ContratoRetorno {
public:
    using ContratoRetorno::ContratoRetorno;
    struct Titulo {
        double banco, chave;
        QString nossoNumero;
        double seqConta;
    };
    struct Conta {
        double banco, numeroConta;
        QString identificacao;
        double titulo, chaveConta, carteira;
    };
    QList<Titulo> titulos;
    QList<Conta> contas;
    QStringList mensagens;
    QList<int> tipos;
    QHash<QString, double> tituloPorNossoNumero;   // the title found for a nosso número (else 0)
    double contaAchada = 0;                         // the account found (0: none)
    double caucionada = 0;                          // its caucionada flag
    int resposta = 6;                               // the answer to a question (6 Yes, 7 No)
    int falhaDados = 0;                             // BuscaDadosTitulo fails on this call (1-based; 0 never)
    int chamadasDados = 0;

    double LocalizaSequencialTitulo(double banco, double chave, const QString& nn, double seqConta) override;
    void LocalizaChaveConta(double banco, double numeroConta, const QString& ident, double titulo, double& conta,
                            double& original, double& cauc, double carteira) override;
    int ExibeMensagem(const QString& msg, TtipoMensagem tipo) override;
    bool BuscaDadosTitulo(double conta, double original, double titulo, bool a, bool b, bool c, bool d, bool e) override;
};

class LeitoresIITest : public LeitorTest {
protected:
    void SetUp() override;
    ContratoGravado& c() { return *static_cast<ContratoGravado*>(m_contrato.get()); }
    // A record of `largura` blanks of type `tipo` with the texts at their positions.
    static QByteArray linha(std::initializer_list<std::pair<int, QByteArray>> campos, QByteArray tipo = "1", int largura = 400);
    // Runs the card on the lines (afresh) and gives the one stored line.
    QVariantMap umaLinha(const kel::retorno::leitor::Cartao& cartao, const QByteArray& l);
};

// The table's text of a code for an occurrence; "<sem texto>" when it has none.
QString textoMotivo(const kel::retorno::leitor::TabelaMotivos& t, int ocorrencia, const char* codigo);

} // namespace readertest
