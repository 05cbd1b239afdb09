// The return windows driven by the keyboard alone, and what the detail
// window shows around an import: the focus it starts on, its layout group,
// the band of the lines grid, the file label and the progress bar.
#include "CaminhoRetorno.h"
#include "workbench/remessa/Teclado.h"
#include "platform/db/Connection.h"
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QAbstractButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

using namespace workbenchtest;

namespace {

class TecladoRetorno : public CaminhoRetornoTest {};

TEST_F(TecladoRetorno, TheReturnRoadFromNewToProcessingByKeysAlone)
{
    remessaDoTitulo1000();   // so that the return has something to post
    const QString arquivo = arquivoRetorno({DetalheRetorno{}});
    bool viuDetalhe = false;
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        ASSERT_TRUE(ativa(lista));
        alt(Qt::Key_L);                       // "&Localiza", the company's bank as it comes
        dialogs->answerModal([&](QDialog& janela) {
            auto& d = static_cast<TF_ArquivoRetornoDetalhe&>(janela);
            viuDetalhe = true;
            EXPECT_TRUE(ativa(d));
            // The account is typed first.
            EXPECT_EQ(QApplication::focusWidget(), d.DBEContaCorrente);
            digita(QStringLiteral("12345"));
            // Straight to the import: the typed account is taken first.
            dialogs->answerOpen(arquivo);
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Processo de Importação de títulos do Arquivo concluído!"));
            dialogs->answerMessage(kel::ui::mrNo, QStringLiteral("Deseja processar o retorno?"));
            alt(Qt::Key_I);                   // "&Importar Arquivo"
            EXPECT_EQ(d.SequencialContaCorrente(), 10);
            EXPECT_EQ(d.Label6->text(), QStringLiteral("Bradesco Cobrança Matriz"));
            EXPECT_EQ(d.cdsRetorno.RecordCount(), 1);
            // After the import: the file named, the bar gone, the buttons as wide as before.
            EXPECT_EQ(d.lblArquivo->text(), arquivo);
            EXPECT_FALSE(d.barraProgressao->isVisible());
            for (QPushButton* b : {d.B_Corrige, d.btnDetalhes, d.btnExcluir})
                EXPECT_EQ(b->width(), b->sizeHint().width()) << b->objectName().toStdString();

            dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar os títulos importados?"));
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Processamento concluído!\rForam processadas 1 linhas."));
            alt(Qt::Key_P);                   // "&Processar Retorno"
            EXPECT_FALSE(d.B_ProcessarRetorno->isEnabled());
            alt(Qt::Key_S);                   // "&Sair"
            return int(QDialog::Rejected);
        });
        alt(Qt::Key_N);                       // "&Novo"
    });
    EXPECT_TRUE(viuDetalhe);
    EXPECT_FALSE(dialogs->pending());
    EXPECT_EQ(valor("SELECT PROCESSADO FROM TORVA_FIN.LOG_RETORNO").toInt(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toInt(), 1);
}

TEST_F(TecladoRetorno, ANewReturnMadeBeforeAnyListingShowsInTheListOnceProcessed)
{
    remessaDoTitulo1000();   // so that the return has something to post
    const QString arquivo = arquivoRetorno({DetalheRetorno{}});
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        // "&Novo" straight away: the list was never located.
        ASSERT_FALSE(lista.Main_CDS->Active());
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, arquivo);
            processa(d, QStringLiteral("Processamento concluído!\rForam processadas 1 linhas."));
        });
        // The detail closed: the new return is the list's row, as the list's
        // query reads it, with no "Localiza" pressed.
        ASSERT_EQ(lista.Main_CDS->RecordCount(), 1);
        auto campo = [&](const char* nome) { return lista.Main_CDS->FieldByName(QLatin1String(nome)).AsString(); };
        EXPECT_EQ(campo("SEQUENCIAL_RETORNO"), valor("SELECT SEQUENCIAL_RETORNO FROM TORVA_FIN.RETORNO").toString());
        EXPECT_EQ(campo("SITUACAO"), QStringLiteral("Processada"));
        EXPECT_EQ(campo("REGISTROS_IMPORTADOS"), QStringLiteral("1"));
        EXPECT_EQ(campo("TOTAL_REGISTROS"), QStringLiteral("1"));
        EXPECT_EQ(lista.grdRetornoPrincipal->model()->rowCount(), 1);
    });
    EXPECT_FALSE(dialogs->pending());
}

TEST_F(TecladoRetorno, AWindowShownAgainStartsWhereTheOperatorTypesFirst)
{
    const QString arquivo = arquivoRetorno({DetalheRetorno{}});
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        lista.B_LocalizaClick(lista.B_Localiza);
        // A first return, left with the focus on a selection button.
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, arquivo);
            d.btnSelecionarTodos->setFocus();
        });
        // A new one starts on its account, typed at once.
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            EXPECT_EQ(d.focusWidget(), d.DBEContaCorrente);
        });
        // One with lines (its account fixed) starts on its lines.
        ASSERT_TRUE(lista.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_RETORNO"),
                                           valor("SELECT MIN(SEQUENCIAL_RETORNO) FROM TORVA_FIN.RETORNO")));
        alteraRetorno(dialogs, lista, [&](TF_ArquivoRetornoDetalhe& d) {
            EXPECT_FALSE(d.DBEContaCorrente->isEnabled());
            EXPECT_EQ(d.focusWidget(), d.grdTitulos);
        });
    });
    EXPECT_FALSE(dialogs->pending());
}

TEST_F(TecladoRetorno, TheDetailShowsItsLayoutGroupWholeAndTheGridsBand)
{
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        lista.B_LocalizaClick(lista.B_Localiza);
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QList<QRadioButton*> itens = d.rgLayout->findChildren<QRadioButton*>();
            ASSERT_EQ(itens.size(), 4);
            // Each item as high as it asks to be: a squeezed one cuts its circle.
            for (QRadioButton* r : itens)
                EXPECT_GE(r->height(), r->sizeHint().height()) << r->text().toStdString();
            EXPECT_TRUE(d.lblBandaTitulos->isVisibleTo(&d));
            EXPECT_EQ(d.lblBandaTitulos->text(), QStringLiteral("Pressione <F3> para pesquisar nas colunas Destacadas"));
            // Enter moves on: no button waits as the default one.
            for (QPushButton* b : d.findChildren<QPushButton*>())
                EXPECT_FALSE(b->autoDefault() || b->isDefault()) << b->objectName().toStdString();
            testsupport::saveScreenshot(d, QStringLiteral("retorno_detalhe_novo"));
        });
    });
}

} // namespace

namespace {

TEST_F(TecladoRetorno, AReturnClosedWithoutAFileShowsItsStatusAndNoNameInTheList)
{
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        lista.B_LocalizaClick(lista.B_Localiza);
        novoRetorno(lista, [](TF_ArquivoRetornoDetalhe&) {});
        ASSERT_EQ(lista.Main_CDS->RecordCount(), 1);
        // Its status is there at once, without reading the list again.
        EXPECT_EQ(lista.Main_CDS->FieldByName(QStringLiteral("SITUACAO")).AsString(), QStringLiteral("Pendente"));
        // Stored as the placeholder, drawn as no name.
        EXPECT_EQ(valor("SELECT NOME_ARQUIVO FROM TORVA_FIN.RETORNO").toString(), QStringLiteral("."));
        auto* modelo = lista.grdRetornoPrincipal->model();
        int coluna = -1;
        for (int c = 0; c < modelo->columnCount(); ++c)
            if (modelo->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Nome do Arquivo"))
                coluna = c;
        ASSERT_GE(coluna, 0);
        const QModelIndex celula = modelo->index(0, coluna);
        auto* delegado = qobject_cast<QStyledItemDelegate*>(lista.grdRetornoPrincipal->itemDelegateForIndex(celula));
        ASSERT_NE(delegado, nullptr);
        EXPECT_EQ(delegado->displayText(celula.data(), QLocale()), QString());
    });
}

} // namespace

namespace {

// The accelerators of a window's visible buttons: each caption with "&"
// has one, and no two buttons share one (Qt would only move the focus
// between them, clicking neither).
void aceleradoresUnicos(QWidget& janela)
{
    SCOPED_TRACE(janela.objectName().toStdString());
    QHash<QString, QString> dono;
    for (QAbstractButton* b : janela.findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(&janela) || b->window() != &janela)
            continue;
        const QString texto = b->text();
        const bool temLetra = texto.contains(QRegularExpression(QStringLiteral("&[^&]")));
        if (temLetra)
            EXPECT_FALSE(b->shortcut().isEmpty()) << texto.toStdString();
        if (b->shortcut().isEmpty())
            continue;
        const QString tecla = b->shortcut().toString();
        EXPECT_FALSE(dono.contains(tecla)) << tecla.toStdString() << ": " << dono.value(tecla).toStdString() << " and "
                                           << texto.toStdString();
        dono.insert(tecla, texto);
    }
}

TEST_F(TecladoRetorno, EveryAcceleratorOfTheWorkbenchesReachesOneButton)
{
    contaComDiretorio(10);
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("12345"));
        aceleradoresUnicos(lista);
        detalheModal([&](TF_ArquivoRemessaDetalhe& detalhe) {
            aceleradoresUnicos(detalhe);
            dialogs->answerModal([&](QDialog& a) {
                aceleradoresUnicos(a);
                return int(QDialog::Rejected);
            });
            detalhe.b_Adiciona->click();
        });
        lista.B_Novo->click();
    });
    TF_ArquivoRemessaDetalheArquivo nome;
    nome.show();
    aceleradoresUnicos(nome);
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        lista.B_LocalizaClick(lista.B_Localiza);
        aceleradoresUnicos(lista);
        novoRetorno(lista, [](TF_ArquivoRetornoDetalhe& d) { aceleradoresUnicos(d); });
    });
    EXPECT_FALSE(dialogs->pending());
}

// The pending-returns window shows a list and nothing to edit: in its own
// modal loop Esc closes it as its "&Sair" (Alt+S) and Ctrl+F4 do; Enter does
// not close it.
TEST_F(TecladoRetorno, EscClosesThePendingReturnsWindowAsItsExitDoes)
{
    const std::pair<const char*, std::function<void()>> fechamentos[] = {
        {"Esc", [] { tecla(Qt::Key_Escape); }},
        {"Alt+S", [] { alt(Qt::Key_S); }},
        {"Ctrl+F4", [] { tecla(Qt::Key_F4, Qt::ControlModifier); }},
    };
    for (const auto& [nome, fecha] : fechamentos) {
        SCOPED_TRACE(nome);
        TF_ArquivoRetornoAtencao atencao(nullptr, &db());
        bool agiu = false;
        bool abertaAposEnter = false;
        bool vencida = false;
        QTimer passo;
        QObject::connect(&passo, &QTimer::timeout, [&] {
            if (agiu || QApplication::activeModalWidget() != &atencao)
                return;
            agiu = true;
            // The keys act before they return (Alt+S once its button is let
            // go): a window still open afterwards is one the key left open,
            // and the loop is ended here for the test to go on.
            struct Encerra {
                QDialog& janela;
                bool& vencida;
                ~Encerra()
                {
                    if (janela.isVisible()) {
                        vencida = true;
                        janela.done(QDialog::Accepted);
                    }
                }
            } encerra{atencao, vencida};
            ASSERT_TRUE(ativa(atencao));
            tecla(Qt::Key_Return);
            abertaAposEnter = atencao.isVisible();
            fecha();
        });
        passo.start(10);
        atencao.exec();
        EXPECT_TRUE(agiu);
        EXPECT_TRUE(abertaAposEnter);
        EXPECT_FALSE(vencida);
        EXPECT_FALSE(atencao.isVisible());
        EXPECT_EQ(atencao.result(), int(kel::ui::mrCancel));
    }
}

} // namespace

namespace {

// "Detalhes do Título" of a return's line shows a title and nothing to edit:
// in its own modal loop Esc closes it as its "&Sair" (Alt+S) does, as on the
// other small windows of the return road; Enter does not close it.
TEST_F(TecladoRetorno, EscClosesTheTitleDetailsAsItsExitDoes)
{
    const QString arquivo = arquivoRetorno({DetalheRetorno{}});
    const std::pair<const char*, std::function<void()>> fechamentos[] = {
        {"Esc", [] { tecla(Qt::Key_Escape); }},
        {"Alt+S", [] { alt(Qt::Key_S); }},
    };
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, arquivo);
            ASSERT_EQ(d.cdsRetorno.RecordCount(), 1);
            for (const auto& [nome, fecha] : fechamentos) {
                SCOPED_TRACE(nome);
                // The window's own modal loop, as the operator meets it.
                const std::shared_ptr<kel::ui::ScriptedDialogs> roteiro(&*dialogs, [](kel::ui::ScriptedDialogs*) {});
                kel::ui::setDialogService(kel::ui::makeQtDialogService());
                QPointer<QDialog> detalhes;
                bool viu = false;
                bool abertaAposEnter = false;
                bool vencida = false;
                QTimer passo;
                QObject::connect(&passo, &QTimer::timeout, [&] {
                    auto* janela = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                    if (viu || !janela || janela->windowTitle() != QStringLiteral("Detalhes do Título"))
                        return;
                    viu = true;
                    detalhes = janela;
                    if (!ativa(*janela))
                        return;
                    tecla(Qt::Key_Return);
                    abertaAposEnter = janela->isVisible();
                    fecha();
                });
                // Only when the key did nothing: the loop must end for the test to go on.
                QTimer guarda;
                guarda.setSingleShot(true);
                QObject::connect(&guarda, &QTimer::timeout, [&] {
                    if (detalhes && detalhes->isVisible()) {
                        vencida = true;
                        detalhes->done(QDialog::Accepted);
                    }
                });
                passo.start(10);
                guarda.start(10000);
                d.btnDetalhes->click();
                kel::ui::setDialogService(roteiro);
                EXPECT_TRUE(viu);
                EXPECT_TRUE(abertaAposEnter);
                EXPECT_FALSE(vencida);
            }
        });
    });
}

} // namespace
