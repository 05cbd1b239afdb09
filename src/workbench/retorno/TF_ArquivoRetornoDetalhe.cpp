#include "workbench/retorno/TF_ArquivoRetornoDetalhe.h"
#include <QProgressBar>
#include <QVBoxLayout>

TF_ArquivoRetornoDetalhe::TF_ArquivoRetornoDetalhe(QWidget* owner, kel::db::Connection* connection)
    : TCF_DetailGrid7(owner, connection), kel::retorno::ContratoRetorno(connection)
{
    setObjectName(QStringLiteral("F_ArquivoRetornoDetalhe"));
    setWindowTitle(QStringLiteral("Importação do Arquivo Retorno"));
    rgLayout = new TRadioGroup(this);
    rgLayout->setObjectName(QStringLiteral("rgLayout"));
    rgLayout->setTitle(QStringLiteral("Layout do Arquivo"));
    rgLayout->setItems({QStringLiteral("CNAB240 Febraban"), QStringLiteral("CNAB 400"), QStringLiteral("CNAB 444"),
                        QStringLiteral("CNAB240 Autbank")});
    rgLayout->setItemIndex(1);
    rgLayout->setEnabled(false);
    barraProgressao = new QProgressBar(this);
    barraProgressao->setObjectName(QStringLiteral("ProgressaoImportacao"));
    barraProgressao->setVisible(false);
    ProgressaoImportacao.aoMudar = [this](int posicao, int maximo) {
        if (barraProgressao->maximum() != maximo)
            barraProgressao->setMaximum(maximo);
        barraProgressao->setValue(posicao);
    };
}

TF_ArquivoRetornoDetalhe::~TF_ArquivoRetornoDetalhe() = default;

int TF_ArquivoRetornoDetalhe::rgLayoutItemIndex() const
{
    return rgLayout->ItemIndex();
}
