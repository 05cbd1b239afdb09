#include "ui/base/AjusteColunas.h"
#include <QFont>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// The fit measures a repeated value once; its widths must be those of a
// fit that lays out every cell it measures.
class AjusteColunasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        modelo.setColumnCount(4);
        modelo.setRowCount(300);
        const QStringList textos = {QStringLiteral("abc"), QStringLiteral("Liquidação normal"), QStringLiteral("W"),
                                    QStringLiteral("0,00")};
        for (int r = 0; r < 300; ++r) {
            // Repeated texts of different widths, the widest one late.
            modelo.setData(modelo.index(r, 0), r == 180 ? QStringLiteral("Título baixado no banco") : textos[r % 4]);
            // The same text without a tick first, with one later.
            modelo.setData(modelo.index(r, 1), QStringLiteral("Marca"));
            if (r >= 100)
                modelo.setData(modelo.index(r, 1), r % 2 ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
            // The same text, a few cells in a large font.
            modelo.setData(modelo.index(r, 2), QStringLiteral("Fonte"));
            if (r == 150) {
                QFont grande = grade.font();
                grande.setPointSize(grande.pointSize() * 3);
                modelo.setData(modelo.index(r, 2), grande, Qt::FontRole);
            }
            // Numbers rather than texts.
            modelo.setData(modelo.index(r, 3), r == 120 ? 123456789 : r % 7);
        }
        grade.setModel(&modelo);
        grade.resize(900, 400);
    }

    // What the fit gives a column when every measured cell is laid out.
    int esperada(int c)
    {
        const int conteudo = std::min(static_cast<QAbstractItemView&>(grade).sizeHintForColumn(c), 260);
        return std::max(kel::ui::larguraTitulo(&grade, c), conteudo);
    }

    void confere(const char* quando)
    {
        for (int c = 0; c < modelo.columnCount(); ++c)
            EXPECT_EQ(grade.columnWidth(c), esperada(c)) << quando << ", coluna " << c;
    }

    QStandardItemModel modelo;
    QTableView grade;
};

TEST_F(AjusteColunasTest, LarguraDoValorRepetidoIgualAMedidaDeCadaCelula)
{
    kel::ui::ajustaColunas(&grade);
    confere("primeiro ajuste");
    // The widest text, the tick and the large font make their columns wider
    // than the plain repeated value would.
    EXPECT_GT(grade.columnWidth(0), grade.fontMetrics().horizontalAdvance(QStringLiteral("Liquidação normal")) + 2);
    EXPECT_GT(grade.columnWidth(2), 2 * grade.fontMetrics().horizontalAdvance(QStringLiteral("Fonte")));
}

TEST_F(AjusteColunasTest, NovoAjusteMedeDeNovoComAFonteDaGrade)
{
    kel::ui::ajustaColunas(&grade);
    const int antes = grade.columnWidth(0);
    QFont maior = grade.font();
    maior.setPointSize(maior.pointSize() * 2);
    grade.setFont(maior);
    kel::ui::ajustaColunas(&grade);
    confere("depois da fonte maior");
    EXPECT_GT(grade.columnWidth(0), antes);
}

} // namespace
