#pragma once
#include <QString>
#include <QVariant>
#include <deque>
#include <functional>
#include <memory>

// The outside boleto component that writes the remittance files of accounts
// with UTILIZA_COBREBEMX = 1, behind an interface of our own: the properties
// and methods the generation uses, as the component names them. This
// platform has no such component; a host that has one installs a factory.
namespace kel::remessa {

// A collection of the component: Clear, Add (returns the new item), Count.
template <class T>
class ColecaoCobreBemX {
public:
    void Clear() { m_itens.clear(); }
    T& Add()
    {
        m_itens.emplace_back();
        return m_itens.back();
    }
    int Count() const { return int(m_itens.size()); }
    const T& operator[](int i) const { return m_itens.at(size_t(i)); }

private:
    std::deque<T> m_itens;
};

struct ItemMeusDadosCobreBemX {
    QString Nome;
    QString Valor;
};

struct DocumentoCobrancaCobreBemX {
    ColecaoCobreBemX<ItemMeusDadosCobreBemX> MeusDados;   // the component's "add"
    QString AcaoCobrancaRemessa, NumeroDocumento, NumeroControle, NossoNumero, TipoDocumentoCobranca;
    QString CPFSacado, CNPJSacado, NomeSacado, EnderecoSacado, BairroSacado, CidadeSacado, EstadoSacado, CepSacado;
    QString DataDocumento, DataVencimento, DataProcessamento, InstrucaoCobranca3, SacadorAvalista;
    bool BancoEmiteBoleto = true;
    QVariant ValorDocumento, ValorJurosDiaAtraso, PercentualJurosDiaAtraso, ValorMultaAtraso, PercentualMultaAtraso;
    QVariant ValorDesconto, PercentualDesconto, ValorAbatimento, ValorInstrucaoCobranca3;
    int DiasProtesto = 0;
    struct {
        QString Demonstrativo;
        QString InstrucoesCaixa;
    } PadroesBoleto;
    struct {
        int GravaRemessa = 0;
    } ControleProcessamentoDocumento;
};

struct ArquivoRemessaCobreBemX {
    QString Diretorio, Arquivo, Layout, DataGravacao;
    int Sequencia = 0;
};

// "CobreBemX.ContaCorrente".
class ContaCorrenteCobreBemX {
public:
    virtual ~ContaCorrenteCobreBemX() = default;
    QString CodigoAgencia, NumeroContaCorrente, CodigoCedente;
    ArquivoRemessaCobreBemX ArquivoRemessa;
    ColecaoCobreBemX<DocumentoCobrancaCobreBemX> DocumentosCobranca;
    // Writes the remittance file; failures raise.
    virtual void GravaArquivoRemessa() = 0;
};

// Creates the component; the default raises, as creating an automation
// object that is not installed does.
using FabricaCobreBemX = std::function<std::unique_ptr<ContaCorrenteCobreBemX>()>;
FabricaCobreBemX& FabricaContaCorrenteCobreBemX();
std::unique_ptr<ContaCorrenteCobreBemX> CriaContaCorrenteCobreBemX();

} // namespace kel::remessa
