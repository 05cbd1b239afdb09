/*
 * Asks for the name under which a remittance file is saved. The constructor builds the widgets and
 * empties fDiretorioArquivo and fNomeArquivo, so both have to be filled afterwards; FormShow then
 * copies them to the screen. The directory goes one way, into a label, while the name comes back
 * through B_OKClick, which refuses some names before storing one and handing over to the base
 * dialog.
 */
#include "workbench/remessa/TF_ArquivoRemessaDetalheArquivo.h"
#include "platform/ui/DialogService.h"
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TF_ArquivoRemessaDetalheArquivo* F_ArquivoRemessaDetalheArquivo = nullptr;

TF_ArquivoRemessaDetalheArquivo::TF_ArquivoRemessaDetalheArquivo(QWidget* owner)
    : TCF_Dialog_Form7(owner)
{
    setObjectName(QStringLiteral("F_ArquivoRemessaDetalheArquivo"));
    setWindowTitle(QStringLiteral("Remessa Detalhe Salvar Arquivo"));
    auto* area = new QWidget(clientArea());
    auto* g = new QGridLayout(area);
    g->addWidget(new QLabel(QStringLiteral("Diretório"), area), 0, 0);
    lblDiretorio = new QLabel(area);
    lblDiretorio->setObjectName(QStringLiteral("lblDiretorio"));
    g->addWidget(lblDiretorio, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Nome Arquivo"), area), 1, 0);
    edtArquivo = new QLineEdit(area);
    edtArquivo->setObjectName(QStringLiteral("edtArquivo"));
    edtArquivo->setMinimumWidth(260);
    g->addWidget(edtArquivo, 1, 1);
    lblAtencao = new QLabel(QStringLiteral("ATENÇÃO: O caminho destino só poderá ser alterado na parametrização da conta "
                                           "corrente por motivos de segurança e consistência na geração do arquivo"),
                            area);
    lblAtencao->setWordWrap(true);
    lblAtencao->setStyleSheet(QStringLiteral("color: red;"));
    g->addWidget(lblAtencao, 2, 0, 1, 2);
    clientLayout()->addWidget(area);
    fDiretorioArquivo.clear();
    fNomeArquivo.clear();
}

void TF_ArquivoRemessaDetalheArquivo::FormShow(QObject* Sender)
{
    TCF_Dialog_Form7::FormShow(Sender);
    lblDiretorio->setText(fDiretorioArquivo);
    edtArquivo->setText(fNomeArquivo);
}

bool TF_ArquivoRemessaDetalheArquivo::FormKeyPress(QObject* Sender, QKeyEvent* Key)
{
    // A name made only of blanks falls through to the base's key handling. Otherwise the key goes
    // through click(), so the checks of B_OKClick apply here too, and true marks it as handled.
    if (Sender == edtArquivo && !edtArquivo->text().trimmed().isEmpty()) {
        B_OK->click();
        return true;
    }
    return TCF_Dialog_Form7::FormKeyPress(Sender, Key);
}

void TF_ArquivoRemessaDetalheArquivo::B_OKClick(QObject* Sender)
{
    const QString nome = edtArquivo->text();
    if (nome.isEmpty()) {
        kel::ui::dialogs().messageBox(QString::fromUtf8(kel::ui::kApplicationTitle),
                                      QStringLiteral("Nome de Arquivo não pode ser vazio! Por favor Verifique."),
                                      kel::ui::MsgIcon::Warning, kel::ui::MsgButtons::OK);
        return;
    }
    // The file stays in the account's directory.
    if (nome.contains(QLatin1Char('/')) || nome.contains(QLatin1Char('\\')) || nome.contains(QLatin1String(".."))) {
        // The test looks for ".." anywhere in the name, so "a..b" is refused as well. The typed
        // text stays in the edit.
        kel::ui::dialogs().messageBox(QString::fromUtf8(kel::ui::kApplicationTitle),
                                      QStringLiteral("O nome do arquivo não pode conter diretório (\"/\", \"\\\" ou \"..\")."
                                                     " Por favor Verifique."),
                                      kel::ui::MsgIcon::Warning, kel::ui::MsgButtons::OK);
        return;
    }
    // The field changes only past both checks, so after a refusal or a cancel it still holds the
    // name given before. It is stored before the base's OK handling runs.
    fNomeArquivo = nome;
    TCF_Dialog_Form7::B_OKClick(Sender);
}
