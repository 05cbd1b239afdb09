// The review of a return's lines in the detail window: the grid, the title
// pick with its audit row, typed keys checked, ignoring and marking lines,
// colours, and the logs dropped with the last line.
#include "CaminhoRetorno.h"
#include "platform/data/DataSetTableModel.h"
#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include "ui/search/TF_PesquisaGlobal7.h"
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace workbenchtest;

namespace {

// Drives the detail window of an imported return and checks both what it shows and what reaches
// the tables. Each test goes through comRetorno, which imports a return of three lines, hands the
// open window to the test's lambda and afterwards checks that no dialog answer is left over.
// Answers to modal boxes are queued before the click or call that opens them, so their place in a
// test matters. Most results are read back by SQL, which sees a change to a line only once it is
// posted.
class Revisao : public CaminhoRetornoTest {
protected:
    // A return of three lines: title 1000, an unknown title, title 1000 again.
    void comRetorno(const std::function<void(TF_ArquivoRetornoDetalhe&)>& work)
    {
        DetalheRetorno conhecido;
        DetalheRetorno desconhecido;
        // Both numbers are replaced, so neither of them can lead to title 1000; the other values
        // stay equal to those of the known line.
        desconhecido.seuNumero = "0000000010000000000009999";
        desconhecido.nossoNumero = "00000009999";
        const QString arquivo = arquivoRetorno({conhecido, desconhecido, conhecido});
        listaRetorno([&](TF_ArquivoRetorno& lista) {
            novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
                importa(d, arquivo);
                // Inside a lambda ASSERT_EQ leaves only the lambda: after a bad import work is not
                // run, but the check for pending answers below still is.
                ASSERT_EQ(d.cdsRetorno.RecordCount(), 3);
                work(d);
            });
        });
        EXPECT_FALSE(dialogs->pending());
    }
    // Answers the title search with the row of the title key.
    void escolheTitulo(int chave)
    {
        // The answer is only queued here and runs when the search opens, so this helper must be
        // called before the search button. The key is captured by value because the call has
        // returned by then.
        dialogs->answerModal([chave](QDialog& dd) {
            auto& p = static_cast<TF_PesquisaGlobal7&>(dd);
            p.B_Localiza->click();
            // The key is the first column of the search's result and is found by position. The
            // click on B_Localiza has to come first, as it fills the rows that Locate looks
            // through.
            EXPECT_TRUE(p.cdsMain.Locate(p.cdsMain.Fields(0).FieldName(), chave));
            return int(QDialog::Accepted);
        });
    }
    // The value is bound as a parameter, so an empty QVariant stores a null. With no row in the
    // table the update changes nothing.
    void auditoria(const QVariant& ativa) { db().ExecSQL(QStringLiteral("UPDATE TORVA.CONFIG_TORVA SET ATIVA_LOG_AUDITORIA = :1"), {ativa}); }
    int auditorias() { return valor("SELECT COUNT(*) FROM TORVA.LOG_TORVA WHERE FORM = 'F_ArquivoRetornoDetalhe'").toInt(); }
};

TEST_F(Revisao, TheGridShowsTheLinesColumnsAndColours)
{
    comRetorno([&](TF_ArquivoRetornoDetalhe& d) {
        auto* m = static_cast<kel::data::DataSetTableModel*>(d.grdTitulos->model());
        ASSERT_EQ(m->columnCount(), 36);
        EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Chave Título"));
        EXPECT_EQ(m->headerData(14, Qt::Horizontal).toString(), QStringLiteral("Valor Aberto"));
        EXPECT_EQ(m->headerData(35, Qt::Horizontal).toString(), QStringLiteral("Identificador Título Factoring"));
        // Hidden columns still count among the 36, so the column numbers used in these tests are
        // the model's, not positions on the screen.
        for (int oculta : {29, 30, 32, 34})
            EXPECT_TRUE(d.grdTitulos->isColumnHidden(oculta));
        EXPECT_EQ(m->displayText(0, 15), QStringLiteral("R$ 150,00"));
        EXPECT_TRUE(m->flags(m->index(0, 2)) & Qt::ItemIsEditable);
        EXPECT_FALSE(m->flags(m->index(0, 15)) & Qt::ItemIsEditable);
        EXPECT_EQ(d.CorTextoLinha(0), QColor(Qt::black));
        testsupport::saveScreenshot(d, QStringLiteral("retorno_revisao"));

        // A title settled since: red; an ignored line: grey.
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET DATA_BAIXA = SYSDATE WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
        // The settlement was written straight to the title's table, so the window must read its
        // lines again before the colour can follow.
        d.AbreLinhas();
        EXPECT_EQ(d.CorTextoLinha(0), QColor(Qt::red));
        d.cdsRetorno.First();
        d.cdsRetorno.Edit();
        d.cdsRetorno.FieldByName(QStringLiteral("SELECIONA")).setAsInteger(1);
        d.cdsRetorno.Post();
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente excluir o registro selecionado?"));
        d.btnExcluir->click();
        // Title 1000 is still settled at this point, so the line is both settled and ignored: grey
        // wins over red.
        EXPECT_EQ(d.CorTextoLinha(0), QColor(Qt::gray));
        // Ignoring keeps the row and sets EXCLUIDO to 1; the next check shows that it also clears
        // the mark.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE EXCLUIDO = 1").toInt(), 1);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SELECIONA = 1").toInt(), 0);

        // None marked: refused.
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente excluir o registro selecionado?"));
        // One click brings two boxes: the question is asked even when nothing is marked, and the
        // refusal follows the Yes.
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Nenhum registro selecionado para ser excluído!"));
        d.btnExcluir->click();

        // Inverting: an empty mark becomes 1, a 1 becomes 0.
        d.b_InverterSelecaoClick();
        // All three lines are counted, so inverting also marks the line ignored above.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SELECIONA = 1").toInt(), 3);
        d.b_InverterSelecaoClick();
        // Counting zeros, and not just the absence of ones, shows that the second inversion writes
        // a 0 and does not go back to an empty mark.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SELECIONA = 0").toInt(), 3);
    });
}

TEST_F(Revisao, PickingOrTypingATitleIsCheckedAndAudited)
{
    auditoria(0);
    comRetorno([&](TF_ArquivoRetornoDetalhe& d) {
        // A line that has its title: the search does nothing.
        d.cdsRetorno.First();
        // No answer is queued for this call, because no search may open for a line whose title
        // number is filled.
        d.DtvRetornoSEQUENCIAL_TITULO_RECEBERPropertiesButtonClick();
        // The line of the unknown title.
        for (d.cdsRetorno.First(); !d.cdsRetorno.Eof(); d.cdsRetorno.Next())
            if (d.cdsRetorno.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString().isEmpty())
                break;
        // The empty number is what identifies the unknown title's line; reaching Eof would mean
        // that no line was left without one.
        ASSERT_FALSE(d.cdsRetorno.Eof());
        const QVariant id = d.cdsRetorno.FieldByName(QStringLiteral("ID_ARQUIVO_RETORNO")).Value();
        // A title without a number: the line it completes has none either,
        // and can be picked again.
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 1002"));
        escolheTitulo(1002);
        d.DtvRetornoSEQUENCIAL_TITULO_RECEBERPropertiesButtonClick();
        EXPECT_EQ(d.cdsRetorno.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsInteger(), 1002);
        // The pick only fills the line in edit. Post writes it, so the table is read after this.
        d.cdsRetorno.Post();
        EXPECT_EQ(valor("SELECT SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.ARQUIVO_RETORNO WHERE ID_ARQUIVO_RETORNO = :1", {id}).toInt(), 1002);
        // An ASSERT, because the two reads below take their text from this single audit row.
        ASSERT_EQ(auditorias(), 1);
        // The text is cut at 50 characters. The fixed part with its opening quote takes 40, which
        // leaves 10 for the file name, so no closing quote is expected.
        EXPECT_EQ(valor("SELECT OBSERVACAO FROM TORVA.LOG_TORVA").toString(),
                  QStringLiteral("Alterou registro de retorno do arquivo \"%1").arg(d.cdsLog.FieldByName(QStringLiteral("ARQUIVO")).AsString()).left(50));
        EXPECT_EQ(valor("SELECT ACTION FROM TORVA.LOG_TORVA").toString(), QStringLiteral("update"));

        // The same key again: no audit row. Auditing off: none either.
        escolheTitulo(1002);
        d.DtvRetornoSEQUENCIAL_TITULO_RECEBERPropertiesButtonClick();
        d.cdsRetorno.Post();
        EXPECT_EQ(auditorias(), 1);

        // Typed: a key the return's bank does not have is refused; a good one is audited.
        auto* m = d.grdTitulos->model();
        // RecNo counts from 1 and model rows from 0: record 2 is row 1.
        const int linha = d.cdsRetorno.RecNo() - 1;
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("não encontrado"));
        EXPECT_FALSE(m->setData(m->index(linha, 2), QStringLiteral("77777")));
        // A refused key leaves the field as it was, at 1002, so the next entry is a real change
        // from 1002 to 1000 and raises the count from 1 to 2.
        EXPECT_EQ(d.cdsRetorno.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsInteger(), 1002);
        EXPECT_TRUE(m->setData(m->index(linha, 2), QStringLiteral("1000")));
        d.cdsRetorno.Post();
        EXPECT_EQ(auditorias(), 2);
        // Completed from title 1000, the line has its number: the search does nothing.
        EXPECT_EQ(d.cdsRetorno.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString(), QStringLiteral("NF1000-1"));
        d.DtvRetornoSEQUENCIAL_TITULO_RECEBERPropertiesButtonClick();
        EXPECT_EQ(auditorias(), 2);
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("não encontrada"));
        EXPECT_FALSE(m->setData(m->index(linha, 3), QStringLiteral("99999")));
        // The setting changes while the window is open and already holds for the next entry: the
        // title goes from 1000 to 1002, yet the count stays at 2.
        auditoria(1);
        EXPECT_TRUE(m->setData(m->index(linha, 2), QStringLiteral("1002")));
        d.cdsRetorno.Post();
        EXPECT_EQ(auditorias(), 2);
    });
}

// The audit is on only when the setting holds 0: 1, 2, a null or no row at
// all write nothing.
TEST_F(Revisao, APickedTitleIsAuditedOnlyWhenTheSettingIsZero)
{
    struct Caso {
        QVariant ativa;
        bool semLinha;
        int esperadas;
    };
    const Caso casos[] = {{0, false, 1}, {1, false, 0}, {2, false, 0}, {QVariant(), false, 0}, {QVariant(), true, 0}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.semLinha ? QStringLiteral("sem linha").toStdString() : caso.ativa.toString().toStdString());
        // The cases share one database and expect absolute counts, so audit rows of an earlier
        // case would be added to the next one's.
        db().ExecSQL(QStringLiteral("DELETE FROM TORVA.LOG_TORVA"));
        db().ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.ARQUIVO_RETORNO"));
        db().ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.LOG_RETORNO"));
        auditoria(caso.ativa);
        // This case has to stay last: auditoria only updates, so once the row is gone a later case
        // could not set its value.
        if (caso.semLinha)
            db().ExecSQL(QStringLiteral("DELETE FROM TORVA.CONFIG_TORVA"));
        comRetorno([&](TF_ArquivoRetornoDetalhe& d) {
            for (d.cdsRetorno.First(); !d.cdsRetorno.Eof(); d.cdsRetorno.Next())
                if (d.cdsRetorno.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString().isEmpty())
                    break;
            ASSERT_FALSE(d.cdsRetorno.Eof());
            escolheTitulo(1002);
            d.DtvRetornoSEQUENCIAL_TITULO_RECEBERPropertiesButtonClick();
            d.cdsRetorno.Post();
            // The title is stored whatever the setting says; only the audit row depends on it.
            EXPECT_EQ(d.cdsRetorno.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsInteger(), 1002);
            EXPECT_EQ(auditorias(), caso.esperadas);
        });
    }
}

TEST_F(Revisao, DeletingTheLastLineDropsTheLogs)
{
    comRetorno([&](TF_ArquivoRetornoDetalhe& d) {
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO").toInt(), 1);
        d.cdsRetorno.First();
        d.cdsRetorno.Delete();
        // Two of the three lines remain, so the import's single log must still be there.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO").toInt(), 1);
        while (!d.cdsRetorno.IsEmpty())
            d.cdsRetorno.Delete();
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO").toInt(), 0);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO").toInt(), 0);
    });
}

// Marking, unmarking, inverting and ignoring the marked lines post every line:
// the grid is brought up to date once per action, not once per line (on a
// return of many thousand lines each would take minutes), and shows the result.
TEST_F(Revisao, MarkingEveryLineRefreshesTheGridOnce)
{
    comRetorno([&](TF_ArquivoRetornoDetalhe& d) {
        QAbstractItemModel* modelo = d.grdTitulos->model();
        ASSERT_NE(modelo, nullptr);
        int recargas = 0;
        // modelReset fires once per complete refresh, so a refresh for every posted line would
        // count 3 here.
        QObject::connect(modelo, &QAbstractItemModel::modelReset, modelo, [&] { ++recargas; });
        const auto marcadas = [&] {
            return valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SELECIONA = 1").toInt();
        };
        const int coluna = 0;   // "Excluir", the mark
        // The cases build on each other: marks go 3, 0, 3, 0. Inverting needs the zeros left by
        // "nenhuma", and "exclui" needs the three marks left by "inverte".
        const struct {
            const char* acao;
            std::function<void()> executa;
            int marcadas;
        } casos[] = {
            {"todas", [&] { d.b_SelecionarTodosClick(); }, 3},
            {"nenhuma", [&] { d.b_DesmarcarTodosClick(); }, 0},
            {"inverte", [&] { d.b_InverterSelecaoClick(); }, 3},
            {"exclui", [&] {
                 dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente excluir o registro selecionado?"));
                 d.btnExcluirClick();
             }, 0},
        };
        for (const auto& c : casos) {
            recargas = 0;
            c.executa();
            EXPECT_LE(recargas, 1) << c.acao;
            EXPECT_EQ(marcadas(), c.marcadas) << c.acao;
            // Row 2 is the last of the three lines, so a grid left stale, or updated only at its
            // start, fails here even when the table is right.
            EXPECT_EQ(modelo->data(modelo->index(2, coluna), Qt::CheckStateRole).toInt() == Qt::Checked, c.marcadas > 0) << c.acao;
        }
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE EXCLUIDO = 1").toInt(), 3);
    });
}

// "Detalhes do Título" of a line: the title's data, its client in the group
// "Cliente", and the base window's "&Sair", which closes it.
TEST_F(Revisao, TheTitleDetailsShowTheClientInItsGroupAndCloseWithSair)
{
    // The expected texts come from the database, so the test does not repeat the fixture's values.
    const QVariantList esperado = db().ExecSQLFirstRow(
        QStringLiteral("SELECT C.RAZAO_SOCIAL, C.NOME_FANTAZIA, T.VALOR FROM TORVA_FIN.TITULO_RECEBER T JOIN TORVA_FIN.CLIENTE C"
                       " ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE WHERE T.SEQUENCIAL_TITULO_RECEBER = 1000"));
    ASSERT_EQ(esperado.size(), 3);
    bool viu = false;
    comRetorno([&](TF_ArquivoRetornoDetalhe& d) {
        d.cdsRetorno.First();
        dialogs->answerModal([&](QDialog& janela) {
            viu = true;
            EXPECT_EQ(janela.windowTitle(), QStringLiteral("Detalhes do Título"));
            auto* cliente = janela.findChild<QGroupBox*>();
            // The ASSERT macros return without a value and cannot be used in a lambda that returns
            // int, hence ADD_FAILURE and an explicit return.
            if (!cliente) {
                ADD_FAILURE() << "no group";
                return int(QDialog::Rejected);
            }
            EXPECT_EQ(cliente->title(), QStringLiteral("Cliente"));
            // The value labels carry their caption as object name. Searching from the group, not
            // the window, also proves that they stand inside it.
            auto* razao = cliente->findChild<QLabel*>(QStringLiteral("Razão Social"));
            auto* fantasia = cliente->findChild<QLabel*>(QStringLiteral("Nome Fantasia"));
            if (!razao || !fantasia) {
                ADD_FAILURE() << "the client's labels stand in the group";
                return int(QDialog::Rejected);
            }
            EXPECT_EQ(razao->text(), esperado.value(0).toString());
            EXPECT_EQ(fantasia->text(), esperado.value(1).toString());
            // The visible captions are checked by text, separately from the value labels found by
            // name above.
            QStringList legendas;
            for (QLabel* l : cliente->findChildren<QLabel*>())
                legendas << l->text();
            EXPECT_TRUE(legendas.contains(QStringLiteral("Razão Social"))) << legendas.join(u'|').toStdString();
            EXPECT_TRUE(legendas.contains(QStringLiteral("Nome Fantasia"))) << legendas.join(u'|').toStdString();
            // Searched from the whole window, since the amount must stand outside the client's
            // group. Within this block valor is the label and hides the query helper.
            if (auto* valor = janela.findChild<QLabel*>(QStringLiteral("Valor"))) {
                EXPECT_FALSE(cliente->isAncestorOf(valor));
                EXPECT_EQ(valor->text(), kel::text::FormatFloat(QStringLiteral("###,###,##0.00"), esperado.value(2).toDouble()));
            } else {
                ADD_FAILURE() << "no amount";
            }
            for (QAbstractButton* b : janela.findChildren<QAbstractButton*>())
                EXPECT_NE(b->text(), QStringLiteral("Fechar"));
            testsupport::saveScreenshot(janela, QStringLiteral("retorno_detalhes_titulo"));
            auto* sair = janela.findChild<QToolButton*>(QStringLiteral("B_Sair"));
            if (!sair) {
                ADD_FAILURE() << "no B_Sair";
                return int(QDialog::Rejected);
            }
            EXPECT_EQ(sair->text(), QStringLiteral("&Sair"));
            sair->click();
            // Checked before the answer returns, so it is the click on B_Sair that closed the
            // window and not the result handed back below.
            EXPECT_FALSE(janela.isVisible());
            return int(QDialog::Rejected);
        });
        d.btnDetalhes->click();
    });
    // The checks on the details run only inside the queued answer; this proves that the window
    // really opened.
    EXPECT_TRUE(viu);
}

} // namespace
