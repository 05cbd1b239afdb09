#pragma once
#include "ui/base/TCF_Dialog_Form7.h"
#include <QPointer>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class TztPesquisa;
class TF_ArquivoRemessaDetalhe;

// Links pending collection instructions to the current remittance of the list
// window with one UPDATE, by one of five criteria (and, for three of them, a
// title species). Cancelling links nothing.
class TF_ArquivoRemessaDetalheAdiciona : public TCF_Dialog_Form7 {
    Q_OBJECT
public:
    explicit TF_ArquivoRemessaDetalheAdiciona(QWidget* owner = nullptr, kel::db::Connection* connection = nullptr);

    // The detail window that opened the dialog (found through the list window
    // when not given).
    QPointer<TF_ArquivoRemessaDetalhe> Detalhe;

    QRadioButton* cxRadioButton1;   // "Todas instruções não enviadas"
    QRadioButton* cxRadioButton2;   // "Instruções geradas em"
    QRadioButton* cxRadioButton3;   // "Título Avulso"
    QRadioButton* cxRadioButton4;   // "Todos os Títulos de Pastas Fechadas"
    QRadioButton* cxRadioButton5;   // "Borderô"
    QDateEdit* cxDateEdit1;
    QDateEdit* cxDateEdit2;
    QLineEdit* Edit2;               // title number
    TztPesquisa* ztPesquisa1;
    QLineEdit* Edit3;               // borderô
    TztPesquisa* ztPesquisa3;
    QCheckBox* CheckBox1;           // "Espécie"
    QLineEdit* Edit1;
    TztPesquisa* ztPesquisa2;
    QLabel* Label1;

    // The statement of a criterion (1 to 5), as the dialog runs it: the
    // conditions of that criterion and the optional ones in force.
    static QString SqlCriterio(int criterio, bool especie, bool instrucaoUnica);
    // The account check of criterion 3.
    static QString SqlVerificaContaCorrente();

    void FormShow(QObject* Sender) override;
    void B_OKClick(QObject* Sender) override;
    void cxRadioButtonClick(int criterio);
    void CheckBox1Click();

    // Rows linked by the last OK.
    int Vinculadas() const { return m_vinculadas; }

private:
    int criterio() const;
    int m_vinculadas = 0;
};
