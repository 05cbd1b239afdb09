#pragma once
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "ui/controls/TRadioGroup.h"
#include <QLabel>
#include <QWidget>
#include <memory>
#include <stdexcept>

// Layout of the remittance file: the item index of rgLayout, as stored in
// CONTA_CORRENTE.LAYOUT_REMESSA.
enum TLayoutArquivo { cnab240Febraban = 0, cnab400 = 1, cnab444 = 2, cnab240Autbank = 3 };

// Raised by the dispatch when a layout export name is empty or not exported.
class ErroCarregandoDll : public std::runtime_error {
public:
    ErroCarregandoDll() : std::runtime_error("erro tratado") {}
};

// The remittance detail window. The members below are what every remittance
// writer receives: the output path, the layout choice, the open datasets and
// the field-filling helpers. (The rest of the window comes with the workbench.)
class TF_ArquivoRemessaDetalhe : public QWidget {
    Q_OBJECT
public:
    // connection: the database of every dataset (the library's connection when null).
    explicit TF_ArquivoRemessaDetalhe(kel::db::Connection* connection = nullptr, QWidget* parent = nullptr);
    ~TF_ArquivoRemessaDetalhe() override;

    QString nome_arquivo;
    TRadioGroup* rgLayout;
    QLabel* lbGerando;   // "Gerando o Arquivo de Remessa. Por Favor, Aguarde..."

    kel::db::Query qryRemessaCNAB400;
    kel::db::Query Q_ArquivoReal;
    kel::db::Query Q_ArquivoItau;
    kel::db::Query Q_BradescoRegistro7;
    kel::db::Query Q_Banco;
    kel::db::Query Q_Parametros;
    kel::db::Query Q_Remessa;

    // Pads on the right with blanks to quant characters; never trims or cuts.
    static QString RetSpace(const QString& space, int quant);
    // Pads on the left with "0" to quant characters; never trims or cuts.
    static QString RetZero(const QString& zeros, int quant);
    // Trims; "A" pads right with blanks, "N" left with zeros; cuts to the width when cortar.
    static QString FormataCampo(const QString& dado, QChar tipoDado, int qtdPosicoes, bool cortar);
    int ExibeMensagem(const QString& msg, int tipoMensagem);

    kel::db::Connection* connection() const { return m_connection; }

private:
    kel::db::Connection* m_connection;
};

// Prepares the SQL texts and parameters of the writer datasets of the window
// (defined with the datasets themselves).
void PreparaDatasetsRemessa(TF_ArquivoRemessaDetalhe& form);

// The columns of qryRemessaCNAB400, in its order.
QStringList ColunasRemessaCNAB400();
// Sets the parameters of qryRemessaCNAB400 (the remittance's bank and key) and
// opens it. With columns named, the dataset computes those only (the others
// are left out, names it does not have are ignored): the generation opens it
// with the columns the resolved writer reads; with none, every column.
void AbreRemessaCNAB400(TF_ArquivoRemessaDetalhe& form, double banco, double remessa, const QStringList& colunas = {});
