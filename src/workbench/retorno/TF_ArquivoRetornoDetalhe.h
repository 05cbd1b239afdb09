#pragma once
#include "ui/base/TCF_DetailGrid7.h"
#include "ui/controls/TRadioGroup.h"
#include "workbench/retorno/ContratoRetorno.h"

class QProgressBar;

// The return detail window: the return's lines, errors and log, and the
// members every return reader receives (ContratoRetorno). The window mirrors
// the reader's progress on its bar and answers the layout item with rgLayout.
class TF_ArquivoRetornoDetalhe : public TCF_DetailGrid7, public kel::retorno::ContratoRetorno {
    Q_OBJECT
public:
    explicit TF_ArquivoRetornoDetalhe(QWidget* owner = nullptr, kel::db::Connection* connection = nullptr);
    ~TF_ArquivoRetornoDetalhe() override;

    TRadioGroup* rgLayout;
    QProgressBar* barraProgressao;   // the bar of ProgressaoImportacao

    int rgLayoutItemIndex() const override;
};
