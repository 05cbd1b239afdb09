#pragma once
#include "ui/base/TCF_Dialog_Form7.h"

class QLabel;
class QLineEdit;

// The file-name dialog of a remittance generated into its account's
// directory: the directory is shown, fixed; only the name can be changed,
// and a name that would leave the directory (a path separator, "..") is refused.
class TF_ArquivoRemessaDetalheArquivo : public TCF_Dialog_Form7 {
    Q_OBJECT
public:
    explicit TF_ArquivoRemessaDetalheArquivo(QWidget* owner = nullptr);

    QString fDiretorioArquivo;
    QString fNomeArquivo;

    QLabel* lblDiretorio;
    QLineEdit* edtArquivo;
    QLabel* lblAtencao;

    void FormShow(QObject* Sender) override;
    void B_OKClick(QObject* Sender) override;
    // Enter in a filled name confirms it, as OK does.
    bool FormKeyPress(QObject* Sender, QKeyEvent* Key) override;
};

extern TF_ArquivoRemessaDetalheArquivo* F_ArquivoRemessaDetalheArquivo;
