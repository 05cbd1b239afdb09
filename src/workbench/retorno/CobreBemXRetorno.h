#pragma once
#include <QList>
#include <QString>
#include <functional>
#include <memory>

// The outside boleto component that reads the return files of accounts with
// UTILIZA_COBREBEMX = 1, behind an interface of our own: the members the
// import uses, as the component names them. This platform has no such
// component; a host that has one installs a factory.
namespace kel::retorno {

struct MotivoOcorrenciaCobreBemX {
    QString Descricao;
};

struct OcorrenciaCobrancaCobreBemX {
    QString NumeroControle, ContaCorrente, NossoNumero, CodigoOcorrencia, DataOcorrencia, DataCredito;
    double ValorTaxaCobranca = 0, ValorOutrasDespesas = 0, ValorPago = 0;
    QList<MotivoOcorrenciaCobreBemX> MotivosOcorrencia;
    bool Pagamento = false;
};

struct ArquivoRetornoCobreBemX {
    QString Diretorio, Arquivo, Layout;
};

// "CobreBemX.ContaCorrente", return side.
class ContaCorrenteRetornoCobreBemX {
public:
    virtual ~ContaCorrenteRetornoCobreBemX() = default;
    QString CodigoAgencia, NumeroContaCorrente;
    ArquivoRetornoCobreBemX ArquivoRetorno;
    QList<OcorrenciaCobrancaCobreBemX> OcorrenciasCobranca;
    // Reads the file named by ArquivoRetorno into OcorrenciasCobranca; failures raise.
    virtual void CarregaArquivosRetorno() = 0;
};

using FabricaRetornoCobreBemX = std::function<std::unique_ptr<ContaCorrenteRetornoCobreBemX>()>;
FabricaRetornoCobreBemX& FabricaContaCorrenteRetornoCobreBemX();

} // namespace kel::retorno
