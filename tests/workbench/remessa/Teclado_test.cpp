// The remittance windows driven by the keyboard alone: the accelerators of
// the captions, Ctrl+Ins from any control, Enter in the file-name dialog,
// the focus each window starts on, and the road from the list to the file.
#include "RemessaWindows.h"
#include "Teclado.h"
#include "platform/data/ClientDataSet.h"
#include "ui/controls/TztDBEdit.h"
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

using namespace workbenchtest;

namespace {

class TecladoRemessa : public RemessaWindowsTest {};

TEST_F(TecladoRemessa, TheRemittanceRoadFromTheListToTheFileByKeysAlone)
{
    const QString saida = contaComDiretorio(10);
    const QString nome = QStringLiteral("CB") + QDate::currentDate().toString(QStringLiteral("ddMM")) + QStringLiteral("001.REM");
    bool adicionou = false, nomeou = false;

    listaModal([&](TF_ArquivoRemessa& lista) {
        ASSERT_TRUE(ativa(lista));
        // The company comes selected: the account is typed first.
        EXPECT_EQ(QApplication::focusWidget(), lista.EDT_ContaCorrente);
        digita(QStringLiteral("12345"));
        tecla(Qt::Key_Tab);
        EXPECT_EQ(lista.Sequencial_CT_Corrente(), 10);

        detalheModal([&](TF_ArquivoRemessaDetalhe& detalhe) {
            ASSERT_TRUE(ativa(detalhe));
            // An edit has the focus: Ctrl+Ins still adds instructions.
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_TRUE(detalhe.isAncestorOf(QApplication::focusWidget()));
            dialogs->answerModal([&](QDialog& a) {
                EXPECT_TRUE(ativa(a));
                adicionou = true;
                alt(Qt::Key_O);   // "&OK", the first criterion as it comes
                return a.result();
            });
            tecla(Qt::Key_Insert, Qt::ControlModifier);
            ASSERT_TRUE(adicionou);
            ASSERT_EQ(detalhe.CDS_InstrucaoTitulo->RecordCount(), 1);
            // The dialog gone, the window manager activates the window under it.
            ASSERT_TRUE(ativa(detalhe));

            dialogs->answerModal([&](QDialog& d) {
                EXPECT_TRUE(ativa(d));
                auto& arquivo = static_cast<TF_ArquivoRemessaDetalheArquivo&>(d);
                EXPECT_EQ(QApplication::focusWidget(), arquivo.edtArquivo);
                nomeou = true;
                tecla(Qt::Key_Return);
                return d.result();
            });
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Processo de Geração do Arquivo concluído!"));
            alt(Qt::Key_R);   // "Ge&rar Arquivo"
        });
        alt(Qt::Key_N);       // "&Novo"

        // Back in the list, the row shows its type and its titles at once.
        ASSERT_EQ(lista.Main_CDS->RecordCount(), 1);
        EXPECT_EQ(lista.Main_CDS->FieldByName(QStringLiteral("DESC_TIPO_REMESSA")).AsString(),
                  QStringLiteral("Kelmoran (Manual)"));
        EXPECT_EQ(lista.Main_CDS->FieldByName(QStringLiteral("TITULOS")).AsInteger(), 1);
        EXPECT_EQ(lista.Main_CDS->FieldByName(QStringLiteral("NOME_ARQUIVO")).AsString(), QDir(saida).filePath(nome));
    });
    EXPECT_TRUE(nomeou);
    EXPECT_TRUE(QFileInfo::exists(QDir(saida).filePath(nome)));
    EXPECT_TRUE(!dialogs->pending());
}

TEST_F(TecladoRemessa, EnterInTheFileNameDialogConfirmsAFilledSafeName)
{
    struct Caso {
        QString nome;
        bool confirma;
        QString recusa;   // the refusal's text, when there is one
    };
    const QList<Caso> casos{
        {QStringLiteral("CB1812001.REM"), true, {}},
        {QStringLiteral("../CB1812001.REM"), false, QStringLiteral("não pode conter diretório")},
        {QStringLiteral("sub/CB1812001.REM"), false, QStringLiteral("não pode conter diretório")},
        {QString(), false, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome.toStdString());
        TF_ArquivoRemessaDetalheArquivo d;
        d.fDiretorioArquivo = dir.path();
        d.fNomeArquivo = c.nome;
        d.show();
        ASSERT_TRUE(ativa(d));
        d.edtArquivo->setFocus();
        if (!c.recusa.isEmpty())
            dialogs->answerMessage(kel::ui::mrOK, c.recusa);
        tecla(Qt::Key_Return);
        EXPECT_EQ(d.result() == kel::ui::mrOK, c.confirma);
        EXPECT_EQ(d.isVisible(), !c.confirma);
        EXPECT_EQ(d.fNomeArquivo, c.nome);
        EXPECT_TRUE(!dialogs->pending());
    }
}

TEST_F(TecladoRemessa, FindingTheAccountMovesNeitherTheCompanyNorTheSearchButton)
{
    listaModal([&](TF_ArquivoRemessa& lista) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect empresa = lista.DBKLP_Empresa->geometry();
        const QRect botao = lista.B_Conta->geometry();
        escolheConta(lista, QStringLiteral("12345"));
        ASSERT_EQ(lista.Sequencial_CT_Corrente(), 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(lista.DBKLP_Empresa->geometry(), empresa);
        EXPECT_EQ(lista.B_Conta->geometry(), botao);
    });
}

} // namespace

namespace {

TEST_F(TecladoRemessa, TheDetailShownAgainStartsWhereTheOperatorTypesFirst)
{
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("12345"));
        // A first remittance, left with the focus on a button.
        novaRemessa(lista, [](TF_ArquivoRemessaDetalhe& d) {
            EXPECT_EQ(d.focusWidget(), d.DBEditNUMERO_REMESSA);
            d.B_SelecionarTodos->setFocus();
        });
        ASSERT_EQ(lista.Main_CDS->RecordCount(), 1);
        // Opened again, it starts on its instructions (its header is fixed).
        detalheModal([](TF_ArquivoRemessaDetalhe& d) { EXPECT_EQ(d.focusWidget(), static_cast<QWidget*>(d.cxGrid1)); });
        lista.B_Altera->click();
        // A new one starts on its number again.
        detalheModal([this](TF_ArquivoRemessaDetalhe& d) {
            EXPECT_EQ(d.focusWidget(), d.DBEditNUMERO_REMESSA);
            dialogs->answerMessage(kel::ui::mrNo, QStringLiteral("Deseja gravar os dados alterados ?"));
        });
        lista.B_Novo->click();
    });
    EXPECT_FALSE(dialogs->pending());
}

// Ctrl+Ins asks for instructions from each control of the detail window
// that takes the focus.
TEST_F(TecladoRemessa, CtrlInsAddsInstructionsFromEveryControl)
{
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("12345"));
        detalheModal([&](TF_ArquivoRemessaDetalhe& d) {
            ASSERT_TRUE(ativa(d));
            QList<QWidget*> controles;
            for (QWidget* w : d.findChildren<QWidget*>())
                if (w->isVisibleTo(&d) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
                    controles << w;
            ASSERT_GE(controles.size(), 4);
            for (QWidget* w : controles) {
                SCOPED_TRACE(w->objectName().toStdString() + " " + w->metaObject()->className());
                w->setFocus();
                bool pediu = false;
                dialogs->answerModal([&pediu](QDialog&) {
                    pediu = true;
                    return int(QDialog::Rejected);
                });
                tecla(Qt::Key_Insert, Qt::ControlModifier);
                EXPECT_TRUE(pediu);
                ASSERT_TRUE(ativa(d));
            }
        });
        lista.B_Novo->click();
    });
}

} // namespace

namespace {

// "&Novo" is enabled once the typed account is found, on leaving its edit:
// its letter pressed in the edit leaves it first, then opens the new one.
TEST_F(TecladoRemessa, AltNInTheAccountEditFindsTheAccountThenOpensANewRemittance)
{
    contaComDiretorio(10);
    bool abriu = false;
    listaModal([&](TF_ArquivoRemessa& lista) {
        ASSERT_TRUE(ativa(lista));
        ASSERT_EQ(QApplication::focusWidget(), lista.EDT_ContaCorrente);
        ASSERT_FALSE(lista.B_Novo->isEnabled());
        digita(QStringLiteral("12345"));
        detalheModal([&](TF_ArquivoRemessaDetalhe& d) {
            abriu = true;
            EXPECT_EQ(lista.Main_CDS->State(), kel::data::DataSetState::Insert);
            (void)d;
            EXPECT_EQ(lista.Sequencial_CT_Corrente(), 10);
            dialogs->answerMessage(kel::ui::mrNo, QStringLiteral("Deseja gravar os dados alterados ?"));
        });
        alt(Qt::Key_N);
        EXPECT_EQ(lista.EDT_ContaCorrente->text(), QStringLiteral("12345"));
        EXPECT_EQ(lista.Sequencial_CT_Corrente(), 10);
    });
    EXPECT_TRUE(abriu);
    EXPECT_FALSE(dialogs->pending());
}

// The letter of a button that stays disabled is typed into no edit.
TEST_F(TecladoRemessa, TheLetterOfADisabledButtonIsTypedIntoNoEdit)
{
    listaModal([&](TF_ArquivoRemessa& lista) {
        ASSERT_TRUE(ativa(lista));
        escolheConta(lista, QStringLiteral("12345"));
        ASSERT_EQ(lista.Main_CDS->RecordCount(), 0);
        ASSERT_FALSE(lista.B_Altera->isEnabled());
        // Each edit of the list: its text as shown before and after.
        QList<std::pair<QWidget*, std::function<QString()>>> edits;
        for (QLineEdit* e : lista.findChildren<QLineEdit*>())
            if (e->isVisibleTo(&lista) && e->isEnabled() && !e->isReadOnly() && !e->parentWidget()->inherits("QAbstractSpinBox"))
                edits.append({e, [e] { return e->text(); }});
        for (QAbstractSpinBox* e : lista.findChildren<QAbstractSpinBox*>())
            if (e->isVisibleTo(&lista) && e->isEnabled() && !e->isReadOnly())
                edits.append({e, [e] { return e->text(); }});
        for (const auto& [e, texto] : edits) {
            SCOPED_TRACE(e->objectName().toStdString());
            e->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), e);
            const QString antes = texto();
            alt(Qt::Key_A);   // "&Altera"
            alt(Qt::Key_Q);   // no button's letter
            EXPECT_EQ(texto(), antes);
            EXPECT_FALSE(lista.B_Altera->isEnabled());
        }
        ASSERT_FALSE(edits.isEmpty());
        EXPECT_EQ(lista.EDT_ContaCorrente->text(), QStringLiteral("12345"));
    });
    EXPECT_FALSE(dialogs->pending());
}

} // namespace
