#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

class TF_ArquivoRemessaDetalhe;
namespace kel::db {
class Connection;
class DataSet;
} // namespace kel::db

// The homologation check of the bank parameters of a remittance: for every
// pair of account and collection species that has a homologation row, the key
// of the parameter values the writer would use is stored (enciphered) while
// the account is in homologation, or compared field by field with the stored
// one once it is homologated; differences become divergence rows, which make
// the generation refuse the remittance.
//
// The divergence rows are kept per database user: a check empties and fills
// only the rows of the user that runs it, and the generation and the report
// read only those.

// One homologation row (the pair under examination).
struct THomologacaoBoleto {
    double Id_homologacao_boleto = 0;
    QVariant Homologado;          // "1", "0" or empty (null)
    QString Chave_remessa;        // enciphered
    QString Data_chave_remessa;
    QString Usuario_chave_remessa;
    QString Versao_chave_remessa;
    QString Descricao_conta;
    double Sequencial_titulo_receber = 0;
    double Id_especie_cobranca = 0;
    double Sequencial_conta_corrente = 0;
    double Sequencial_remessa = 0;
};

// The fields of the key (version 1), in order: column and label.
struct CampoChaveHomologacao {
    const char* coluna;
    const char* rotulo;
    bool doBanco;   // read from Q_Banco (else from the generic dataset)
};
const QList<CampoChaveHomologacao>& CamposChaveHomologacao();   // 77 fields

void ValidaHomologacaoRemessa(TF_ArquivoRemessaDetalhe*& form);
// The 76 values joined with "|", plus "|" and the 77th when it is not empty.
void MontaChaveHomologacao(kel::db::DataSet& remessa, kel::db::DataSet& banco, QString& chave);
THomologacaoBoleto CarregaHomologacao(double conta, double especie);
void LimpaDivergencias();
bool ExistemDivergencias();
void GravaDivergencia(const QString& campo, const QString& antigo, const QString& novo);
void ComparaChaves(const QStringList& armazenada, const QStringList& nova);
void VerificaDivergencias(const QString& novaChave);
void GravaChaveHomologacao(const QString& chaveCifrada);
