// Leaving the return detail window as an operator leaves it, with both
// workbenches open as the host opens them and every window and box in its
// real modal loop, driven by keys: Sim keeps what the window holds in edit (a
// title just picked in a line), Não drops it, Cancelar keeps the window; each
// window or box that closes gives the keys back to the window that opened it,
// on the control that had them; a typed account that names none keeps the
// window open with the number to mend, and nothing is stored without it.
#include "CaminhoRetorno.h"
#include "workbench/remessa/CaixasReais.h"
#include "workbench/remessa/RoteiroModal.h"
#include "workbench/remessa/Teclado.h"
#include "ui/search/TF_PesquisaGlobal7.h"
#include "workbench/ExibeJanela.h"
#include "workbench/remessa/TF_ArquivoRemessa.h"
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QToolButton>

using namespace workbenchtest;

namespace {

using Detalhe = TF_ArquivoRetornoDetalhe;

// The window that has the keys and the control in it, once what the window
// system does with the activation has arrived.
bool temAsTeclas(QWidget& janela, QWidget* foco)
{
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == &janela && QApplication::focusWidget() == foco; },
                           3000);
}

std::string quemTem()
{
    QWidget* a = QApplication::activeWindow();
    QWidget* f = QApplication::focusWidget();
    return std::string("active: ") + (a ? a->metaObject()->className() : "none") + ", focus: "
           + (f ? (f->objectName().isEmpty() ? f->metaObject()->className() : f->objectName().toStdString().c_str()) : "none");
}

class SairDoDetalhe : public CaminhoRetornoTest {
protected:
    ~SairDoDetalhe() override
    {
        delete F_ArquivoRetorno;
        delete F_ArquivoRemessa;
    }

    // A return of one line whose title the bank's file names no title of
    // ours (its key 0), imported and not processed, through the scripted
    // answers.
    void retornoComTituloDesconhecido()
    {
        kel::ui::setDialogService(std::shared_ptr<kel::ui::ScriptedDialogs>(&*dialogs, [](kel::ui::ScriptedDialogs*) {}));
        DetalheRetorno desconhecido;
        desconhecido.seuNumero = "0000000010000000000009999";
        desconhecido.nossoNumero = "00000009999";
        const QString arquivo = arquivoRetorno({desconhecido});
        listaRetorno([&](TF_ArquivoRetorno& lista) { novoRetorno(lista, [&](Detalhe& d) { importa(d, arquivo); }); });
        ASSERT_EQ(chaveDaLinha(), 0);
    }

    int chaveDaLinha() { return valor("SELECT SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.ARQUIVO_RETORNO").toInt(); }

    // Both workbenches' lists, modeless as the host's menu opens them, the
    // return list in front, located, the keys on its grid; from here on every
    // window and box runs in its real modal loop.
    TF_ArquivoRetorno& asDuasAbertas()
    {
        roteiro = std::make_unique<RoteiroModal>();
        new TF_ArquivoRemessa();
        kel::workbench::ExibeJanela(F_ArquivoRemessa, false);
        new TF_ArquivoRetorno();
        kel::workbench::ExibeJanela(F_ArquivoRetorno, false);
        TF_ArquivoRetorno& lista = *F_ArquivoRetorno;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(F_ArquivoRemessa));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&lista));
        EXPECT_TRUE(ativa(lista));
        lista.grdRetornoPrincipal->setFocus();
        alt(Qt::Key_L);   // "&Localiza"
        lista.grdRetornoPrincipal->setFocus();
        EXPECT_TRUE(temAsTeclas(lista, lista.grdRetornoPrincipal)) << quemTem();
        return lista;
    }

    // The title picked by keys: F3 in the line's "Chave Título", the title's
    // number typed in the search, Enter takes its only row. Back in the
    // detail, the keys are on its grid again.
    void escolheOTitulo(const char* numero)
    {
        roteiro->passo<Detalhe>("detail: F3 in the line's title key", [this](Detalhe& d) {
            ASSERT_TRUE(ativa(d));
            // Something moves the list's focus while the detail is up: the
            // list still gets back the control it had when the detail opened.
            F_ArquivoRetorno->comboEmpresas->setFocus(Qt::OtherFocusReason);
            d.grdTitulos->setFocus();
            d.grdTitulos->setCurrentIndex(d.grdTitulos->model()->index(0, 2));
            tecla(Qt::Key_F3);
            EXPECT_TRUE(temAsTeclas(d, d.grdTitulos)) << "after the search: " << quemTem();
        });
        roteiro->passo<TF_PesquisaGlobal7>("search: the title's number, Enter", [numero](TF_PesquisaGlobal7& p) {
            ASSERT_TRUE(ativa(p));
            EXPECT_EQ(QApplication::focusWidget(), p.Word_Search);
            digita(QString::fromLatin1(numero));
            tecla(Qt::Key_Return);
        });
    }

    // A step on the question "Deseja gravar os dados alterados ?", answered
    // by the letter of its button as the operator types it.
    void responde(const char* nome, Qt::Key letra, Qt::KeyboardModifiers mods)
    {
        roteiro->passo<QMessageBox>(nome, [letra, mods](QMessageBox& caixa) {
            ASSERT_TRUE(ativa(caixa));
            EXPECT_EQ(caixa.text(), QStringLiteral("Deseja gravar os dados alterados ?"));
            tecla(letra, mods);
        });
    }

    // Walks the script from the list: Alt and the letter of "&Altera" or
    // "&Novo" open the detail, and come back once it has closed.
    void percorre(TF_ArquivoRetorno& lista, Qt::Key letra)
    {
        roteiro->inicia();
        alt(letra);
        EXPECT_EQ(roteiro->pendentes().join(QStringLiteral(", ")).toStdString(), "");
        EXPECT_TRUE(temAsTeclas(lista, lista.grdRetornoPrincipal)) << "after the detail: " << quemTem();
    }

    std::unique_ptr<RoteiroModal> roteiro;
};

// Sim, by Alt+S or S alone, stores the title just picked in the line; Não,
// by Alt+N or N, drops it; Cancelar keeps the window with the line still in
// edit, and the next Sim or Não decides. A title is stored only on Sim.
TEST_F(SairDoDetalhe, SimStoresThePickedTitleNaoDropsItCancelarKeepsTheWindow)
{
    struct Caso {
        const char* nome;
        QList<std::pair<Qt::Key, Qt::KeyboardModifiers>> respostas;
        int chave;
    };
    const Qt::KeyboardModifiers alt = Qt::AltModifier, so = Qt::NoModifier;
    const Caso casos[] = {
        {"Alt+S", {{Qt::Key_S, alt}}, 1002},
        {"S", {{Qt::Key_S, so}}, 1002},
        {"Alt+N", {{Qt::Key_N, alt}}, 0},
        {"N", {{Qt::Key_N, so}}, 0},
        {"Alt+C, then Alt+S", {{Qt::Key_C, alt}, {Qt::Key_S, alt}}, 1002},
        {"C, then N", {{Qt::Key_C, so}, {Qt::Key_N, so}}, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        retornoComTituloDesconhecido();
        TF_ArquivoRetorno& lista = asDuasAbertas();
        escolheOTitulo("NF12-2");
        for (int i = 0; i < c.respostas.size(); ++i) {
            roteiro->passo<Detalhe>("detail: Alt+S", [this, i](Detalhe& d) {
                EXPECT_EQ(d.cdsRetorno.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsInteger(), 1002);
                // Still in the line's edit: nothing stored yet.
                EXPECT_EQ(chaveDaLinha(), 0);
                if (i > 0)
                    EXPECT_TRUE(temAsTeclas(d, d.grdTitulos)) << "after Cancelar: " << quemTem();
                workbenchtest::alt(Qt::Key_S);
            });
            responde("the question", c.respostas[i].first, c.respostas[i].second);
        }
        percorre(lista, Qt::Key_A);
        EXPECT_EQ(chaveDaLinha(), c.chave);
        // Opened again, the line shows what was stored.
        roteiro->passo<Detalhe>("detail opened again: the line's title, Alt+S", [&c](Detalhe& d) {
            ASSERT_TRUE(ativa(d));
            EXPECT_EQ(d.cdsRetorno.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsInteger(), c.chave);
            workbenchtest::alt(Qt::Key_S);
        });
        percorre(lista, Qt::Key_A);
        EXPECT_EQ(chaveDaLinha(), c.chave);
        delete F_ArquivoRetorno;
        delete F_ArquivoRemessa;
        db().ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.ARQUIVO_RETORNO"));
    }
}

// Novo, an account number that names no account, Tab: its two boxes, the
// number stays. Every way out then shows the account's box again and leaves
// the operator in the window with the number: nothing is stored. The number
// mended, the same way out closes the window and stores the return with its
// account, asking nothing.
TEST_F(SairDoDetalhe, AnAccountThatNamesNoneKeepsTheWindowOpenUntilItIsMended)
{
    const std::pair<const char*, std::function<void(Detalhe&)>> saidas[] = {
        {"Alt+S", [](Detalhe&) { alt(Qt::Key_S); }},
        {"a click on Sair", [](Detalhe& d) { clicaDeUmaVez(d.B_Sair); }},
        {"the window's close button", [](Detalhe& d) { d.close(); }},
    };
    const QString semConta = QStringLiteral("Não existe uma conta com esse número, por favor, verifique!");
    for (const auto& [nome, sai] : saidas) {
        SCOPED_TRACE(nome);
        TF_ArquivoRetorno& lista = asDuasAbertas();
        const auto caixa = [this](const char* passo, const QString& texto) {
            roteiro->passo<QMessageBox>(passo, [texto](QMessageBox& b) {
                ASSERT_TRUE(ativa(b));
                EXPECT_EQ(b.text(), texto);
                tecla(Qt::Key_Return);
            });
        };
        roteiro->passo<Detalhe>("detail: 99999 typed, Tab", [](Detalhe& d) {
            ASSERT_TRUE(ativa(d));
            EXPECT_EQ(QApplication::focusWidget(), d.DBEContaCorrente);
            digita(QStringLiteral("99999"));
            tecla(Qt::Key_Tab);
        });
        caixa("box: no account of that number", semConta);
        caixa("box: the lookup's", QStringLiteral("Conta Não Encontrada"));
        roteiro->passo<Detalhe>("detail: the way out", [&sai](Detalhe& d) {
            EXPECT_TRUE(temAsTeclas(d, d.DBEContaCorrente)) << quemTem();
            EXPECT_EQ(d.DBEContaCorrente->text(), QStringLiteral("99999"));
            sai(d);
        });
        caixa("box: no account of that number, again", semConta);
        roteiro->passo<Detalhe>("detail: still open with the number; mended, the way out again", [this, &sai](Detalhe& d) {
            EXPECT_TRUE(d.isVisible());
            EXPECT_TRUE(temAsTeclas(d, d.DBEContaCorrente)) << quemTem();
            EXPECT_EQ(d.DBEContaCorrente->text(), QStringLiteral("99999"));
            EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.RETORNO").toInt(), 0);
            d.DBEContaCorrente->selectAll();
            digita(QStringLiteral("12345"));
            sai(d);
        });
        percorre(lista, Qt::Key_N);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.RETORNO").toInt(), 1);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.RETORNO WHERE SEQUENCIAL_CONTA_CORRENTE IS NULL").toInt(), 0);
        EXPECT_EQ(valor("SELECT SEQUENCIAL_CONTA_CORRENTE FROM TORVA_FIN.RETORNO").toInt(), 10);
        delete F_ArquivoRetorno;
        delete F_ArquivoRemessa;
        db().ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.RETORNO"));
    }
}

} // namespace
