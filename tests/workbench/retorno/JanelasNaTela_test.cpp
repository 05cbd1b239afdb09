// Both workbenches as an operator meets them on a 1366x768 screen: every
// window fits above the task bar, every grid column shows its caption whole,
// yes/no columns are check boxes, disabled buttons look disabled, Qt's own
// texts are Portuguese. Each window seen is kept as a screenshot.
#include "CaminhoRetorno.h"
#include "platform/data/DataSetTableModel.h"
#include "platform/ui/DialogService.h"
#include "support/TestSupport.h"
#include "workbench/remessa/TF_RemessaPlugBoleto.h"
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

using namespace workbenchtest;

namespace {

class JanelasNaTela : public CaminhoRetornoTest {
protected:
    // Every check of a window as the operator sees it; the window is
    // remembered under its class name.
    void olha(QDialog& w, const QString& foto)
    {
        vistas.insert(QString::fromLatin1(w.metaObject()->className()));
        SCOPED_TRACE(w.metaObject()->className());
        ASSERT_TRUE(w.isVisible());
        EXPECT_LE(w.width(), 1366);
        EXPECT_LE(w.height(), 720);
        for (QTableView* g : w.findChildren<QTableView*>()) {
            if (!g->isVisibleTo(&w) || g->objectName().startsWith(QLatin1String("qt_calendar")))
                continue;
            QHeaderView* h = g->horizontalHeader();
            // The captions are drawn in the grid's header font or the style
            // sheet's Verdana 11 px; the wider of the two counts.
            QFont verdana(QStringLiteral("Verdana"));
            verdana.setPixelSize(11);
            const QFontMetrics medidas[] = {h->fontMetrics(), QFontMetrics(verdana)};
            for (int c = 0; c < g->model()->columnCount(); ++c) {
                const QString titulo = g->model()->headerData(c, Qt::Horizontal).toString();
                if (g->isColumnHidden(c) || titulo.isEmpty())
                    continue;
                int texto = 0;
                for (const QFontMetrics& m : medidas)
                    texto = std::max(texto, m.horizontalAdvance(titulo));
                EXPECT_GE(g->columnWidth(c), texto) << g->objectName().toStdString() << ": " << titulo.toStdString();
            }
            EXPECT_FALSE(g->wordWrap()) << g->objectName().toStdString();
        }
        testsupport::saveScreenshot(w, foto);
    }

    QSet<QString> vistas;
};

// The grid's column is a yes/no column: a check box, no "0"/"1" text.
void marcaComCaixa(QTableView& g, int coluna)
{
    SCOPED_TRACE(g.objectName().toStdString());
    EXPECT_EQ(g.model()->headerData(coluna, Qt::Horizontal).toString(), QStringLiteral("Excluir"));
    for (int r = 0; r < g.model()->rowCount(); ++r) {
        const QModelIndex i = g.model()->index(r, coluna);
        EXPECT_TRUE(g.model()->data(i, Qt::CheckStateRole).isValid());
        EXPECT_TRUE(g.model()->data(i, Qt::DisplayRole).toString().isEmpty());
    }
}

// The share of a widget painted white.
double fracaoBranca(QWidget& w)
{
    const QImage img = w.grab().toImage();
    int brancos = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == QColor(Qt::white))
                ++brancos;
    return img.isNull() ? 1.0 : double(brancos) / (img.width() * img.height());
}

// How much of a widget is painted in navy (the captions' colour).
int pixelsMarinho(QWidget& w)
{
    const QImage img = w.grab().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.blue() > 100 && c.red() < 40 && c.green() < 40)
                ++n;
        }
    return n;
}

TEST_F(JanelasNaTela, EveryWindowFitsTheScreenAndEveryGridColumnShowsItsCaption)
{
    contaComDiretorio(10);
    // A return left pending, for the pending-returns window.
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RETORNO (SEQUENCIAL_RETORNO, CODIGO_BANCO, CODIGO_EMPRESA, DATA, "
                                "NOME_ARQUIVO, SEQUENCIAL_CONTA_CORRENTE, EXCLUIDO) VALUES (905, 237, 1, SYSDATE - 3, '.', 10, 0)"));

    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("12345"));
        olha(lista, QStringLiteral("tela_remessa_lista"));
        detalheModal([&](TF_ArquivoRemessaDetalhe& detalhe) {
            adicionaModal(1, &detalhe, [&](TF_ArquivoRemessaDetalheAdiciona& a) {
                olha(a, QStringLiteral("tela_remessa_adicionar"));
                // The dates' calendar keeps its own colours under the entry's
                // background: its month and year stand out on their bar.
                a.cxRadioButton2->click();
                auto* barra = a.cxDateEdit1->calendarWidget()->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
                ASSERT_NE(barra, nullptr);
                EXPECT_LT(fracaoBranca(*barra), 0.5);
                a.cxRadioButton1->click();
            });
            // Before the generation nothing can be undone: the button looks it.
            ASSERT_FALSE(detalhe.b_cancela->isEnabled());
            EXPECT_EQ(pixelsMarinho(*detalhe.b_cancela), 0);
            detalhe.b_Adiciona->click();
            olha(detalhe, QStringLiteral("tela_remessa_detalhe"));
            detalhe.Paginas->setCurrentIndex(1);   // "Resumo"
            olha(detalhe, QStringLiteral("tela_remessa_detalhe_resumo"));
            detalhe.Paginas->setCurrentIndex(0);
            ASSERT_TRUE(detalhe.b_Enviar->isEnabled());
            EXPECT_GT(pixelsMarinho(*detalhe.b_Enviar), 0);
            marcaComCaixa(*detalhe.cxGrid1, 0);
            nomeArquivoModal([&](TF_ArquivoRemessaDetalheArquivo& d) {
                olha(d, QStringLiteral("tela_remessa_nome_arquivo"));
                d.B_OK->click();
            });
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Processo de Geração do Arquivo concluído!"));
            detalhe.b_Enviar->click();
        });
        lista.B_Novo->click();
        olha(lista, QStringLiteral("tela_remessa_lista_com_remessa"));
        // The printed list of the remittance.
        dialogs->answerModal([&](QDialog& d) {
            olha(d, QStringLiteral("tela_remessa_relatorio"));
            return int(QDialog::Rejected);
        });
        lista.B_Print->click();
    });

    // A title of the web-service account (13, number 77777) with an instruction to send.
    db().ExecSQL(QStringLiteral(
        "INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO,"
        " CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE,"
        " ID_ESPECIE_COBRANCA, CODIGO_ESPECIE, VALOR, DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL,"
        " CODIGO_INDICE, ID_INTEGRACAO_PLUGBOLETO, SITUACAO_APROVACAO)"
        " VALUES (2000, 'PB-2000', '2000', 237, 1, 1, 100, 13, 1, 'DM', 150, SYSDATE, SYSDATE + 30, SYSDATE + 30, 1, 'ID2000', 'A')"));
    db().ExecSQL(QStringLiteral(
        "INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_REMESSA, CODIGO_INSTRUCAO_COBRANCA,"
        " SEQUENCIAL_TITULO_RECEBER, DATA, USUARIO, SITUACAO_APROVACAO) VALUES (5000, NULL, 1, 2000, SYSDATE, 'KELMORAN', 'A')"));
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("77777"));
        dialogs->answerModal([&](QDialog& d) {
            auto& w = static_cast<TF_RemessaPlugBoleto&>(d);
            w.B_Adiciona->click();
            olha(w, QStringLiteral("tela_remessa_assistente"));
            marcaComCaixa(*w.CXG_Titulos, 0);
            dialogs->answerModal([&](QDialog& p) {
                olha(p, QStringLiteral("tela_remessa_assistente_resultado"));
                static_cast<TF_RemessaPlugBoleto_Detalhe&>(p).B_Concluir->click();
                return int(QDialog::Rejected);
            });
            w.B_Proximo->click();
            return int(QDialog::Rejected);
        });
        lista.B_Novo->click();
    });

    const QString arquivo = arquivoRetorno({DetalheRetorno()});
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        olha(lista, QStringLiteral("tela_retorno_lista"));
        dialogs->answerModal([&](QDialog& d) {
            olha(d, QStringLiteral("tela_retorno_pendentes"));
            return int(QDialog::Rejected);
        });
        lista.btnVerAtencao->click();
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            olha(d, QStringLiteral("tela_retorno_detalhe_novo"));
            importa(d, arquivo);
            ASSERT_EQ(d.cdsRetorno.RecordCount(), 1);
            olha(d, QStringLiteral("tela_retorno_detalhe_importado"));
            // "Excluir" of the review: a check box, ticked with a click.
            marcaComCaixa(*d.grdTitulos, 0);
            auto* revisao = d.grdTitulos->model();
            ASSERT_TRUE(revisao->flags(revisao->index(0, 0)) & Qt::ItemIsUserCheckable);
            ASSERT_TRUE(revisao->setData(revisao->index(0, 0), Qt::Checked, Qt::CheckStateRole));
            EXPECT_EQ(d.cdsRetorno.FieldByName(QStringLiteral("SELECIONA")).AsInteger(), 1);
            EXPECT_EQ(revisao->data(revisao->index(0, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
        });
    });

    const QStringList esperadas{"TF_ArquivoRemessa", "TF_ArquivoRemessaDetalhe", "TF_ArquivoRemessaDetalheAdiciona",
                                "TF_ArquivoRemessaDetalheArquivo", "TCF_Preview7", "TF_RemessaPlugBoleto", "TF_RemessaPlugBoleto_Detalhe", "TF_ArquivoRetorno",
                                "TF_ArquivoRetornoAtencao", "TF_ArquivoRetornoDetalhe"};
    for (const QString& e : esperadas)
        EXPECT_TRUE(vistas.contains(e)) << e.toStdString();
}

// The library's start puts Qt's own texts in Portuguese (a file dialog, the
// calendar of a window's date) and its end takes them away again.
TEST_F(JanelasNaTela, QtsOwnTextsArePortugueseWhileTheLibraryLives)
{
    const auto textosDoDialogo = [] {
        QFileDialog d(nullptr, QStringLiteral("Abrir"), QStringLiteral("."));
        d.setOption(QFileDialog::DontUseNativeDialog);
        QStringList textos;
        for (const QLabel* l : d.findChildren<QLabel*>())
            textos << l->text();
        for (const QPushButton* b : d.findChildren<QPushButton*>())
            textos << b->text();
        return textos;
    };
    const QStringList dialogo = textosDoDialogo();
    EXPECT_TRUE(dialogo.contains(QStringLiteral("Procurar em:"))) << dialogo.join(" | ").toStdString();
    EXPECT_TRUE(dialogo.contains(QStringLiteral("Cancelar")));
    EXPECT_FALSE(dialogo.contains(QStringLiteral("Cancel")));

    listaRetorno([&](TF_ArquivoRetorno& lista) {
        lista.cxDataInicial->setDate(QDate(2026, 12, 18));
        QCalendarWidget* calendario = lista.cxDataInicial->calendarWidget();
        ASSERT_NE(calendario, nullptr);
        EXPECT_EQ(calendario->firstDayOfWeek(), Qt::Sunday);
        auto* mes = calendario->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        ASSERT_NE(mes, nullptr);
        EXPECT_EQ(mes->text(), QStringLiteral("dezembro"));
        // The field itself keeps the library's own date form.
        EXPECT_EQ(lista.cxDataInicial->text(), QStringLiteral("18/12/2026"));
    });

    library.reset();
    EXPECT_TRUE(textosDoDialogo().contains(QStringLiteral("Cancel")));
}

} // namespace
