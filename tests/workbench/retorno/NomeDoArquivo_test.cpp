// The return list's "Nome do Arquivo" as the operator reads it, on screen and
// on paper: a file's whole name, from its folder to the day and sequence at
// its end, however long the folder.
#include "CaminhoRetorno.h"
#include "platform/db/Connection.h"
#include "ui/base/AjusteColunas.h"
#include "ui/preview/GridReport.h"
#include "ui/preview/TCF_Preview7.h"
#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>

using namespace workbenchtest;

namespace {

class NomeDoArquivo : public CaminhoRetornoTest {
protected:
    void retorno(int chave, const QString& nome)
    {
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RETORNO (SEQUENCIAL_RETORNO, CODIGO_BANCO, CODIGO_EMPRESA, DATA,"
                                    " NOME_ARQUIVO, SEQUENCIAL_CONTA_CORRENTE, EXCLUIDO) VALUES (:1, 237, 1, SYSDATE, :2, 10, 0)"),
                     {chave, nome});
    }

    static int colunaDoNome(QAbstractItemModel& modelo)
    {
        for (int c = 0; c < modelo.columnCount(); ++c)
            if (modelo.headerData(c, Qt::Horizontal).toString() == QStringLiteral("Nome do Arquivo"))
                return c;
        return -1;
    }
};

TEST_F(NomeDoArquivo, TheWholeNameShowsInTheListAndOnItsPrintout)
{
    // Names as installations keep them: a share of the network, a folder per
    // company and bank; a short one; a return with no file yet.
    const QStringList nomes{
        QStringLiteral("\\\\servidor\\cobranca\\retornos\\Kelmoran Demonstração\\CB2512001.RET"),
        dir.filePath(QStringLiteral("retornos/CB2412003.RET")),
        QStringLiteral("CB2312001.RET"),
        QStringLiteral("."),
    };
    for (int i = 0; i < nomes.size(); ++i)
        retorno(900 + i, nomes[i]);
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        lista.B_LocalizaClick(lista.B_Localiza);
        QTableView& grade = *lista.grdRetornoPrincipal;
        QAbstractItemModel& modelo = *grade.model();
        ASSERT_EQ(modelo.rowCount(), nomes.size());
        const int coluna = colunaDoNome(modelo);
        ASSERT_GE(coluna, 0);
        // On screen: every cell of the column as wide as its text asks,
        // measured by the grid's own delegate with its style and font; the
        // other columns keep their room.
        QStyleOptionViewItem opcao;
        opcao.initFrom(&grade);
        opcao.font = grade.font();
        int maisLargo = 0;
        for (int r = 0; r < modelo.rowCount(); ++r) {
            const QModelIndex celula = modelo.index(r, coluna);
            const int largura = grade.itemDelegateForIndex(celula)->sizeHint(opcao, celula).width();
            maisLargo = std::max(maisLargo, largura);
            EXPECT_GE(grade.columnWidth(coluna), largura) << celula.data().toString().toStdString();
        }
        EXPECT_GT(maisLargo, 300) << "the longest name is long enough to be cut";
        for (int c = 0; c < modelo.columnCount(); ++c)
            if (c != coluna && !grade.isColumnHidden(c))
                EXPECT_GE(grade.columnWidth(c), kel::ui::larguraTitulo(&grade, c)) << c;
        testsupport::saveScreenshot(lista, QStringLiteral("retorno_lista_nomes_longos"));

        // On paper, through the list's own print: every text of every column
        // printed whole, the long name included.
        lista.B_Print->click();
        TCF_Preview7* preview = lista.PrintGrid->PreviewWindow();
        ASSERT_NE(preview, nullptr);
        auto* relatorio = dynamic_cast<kel::report::GridReport*>(preview->report());
        ASSERT_NE(relatorio, nullptr);
        ASSERT_GE(kel::report::saveReportPdf(*relatorio, dir.filePath(QStringLiteral("lista.pdf"))), 1);
        QStringList impressos;
        for (int r = 0; r < modelo.rowCount(); ++r) {
            impressos << relatorio->cellText(r, coluna);
            for (int c = 0; c < modelo.columnCount(); ++c) {
                SCOPED_TRACE(r * 100 + c);
                EXPECT_EQ(relatorio->shownText(r, c), relatorio->cellText(r, c));
            }
        }
        EXPECT_TRUE(impressos.contains(nomes[0]));
        preview->close();
    });
}

} // namespace
