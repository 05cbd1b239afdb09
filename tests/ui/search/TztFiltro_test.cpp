/*
 * Tests a filter panel that feeds a query's parameter, reopens a dataset and can be cleared again.
 * A click on the search button calls OnParam, which copies an input's text into the query, and the
 * dataset then reads its rows from that query through the provider. The clearing tests fill inputs
 * of several kinds and check which are reset and which keep their text. The last test drives a
 * second panel from a form's menu items, over the same query and dataset.
 */
#include "SearchFixture.h"
#include "platform/data/DataSetProvider.h"
#include "platform/db/Query.h"
#include "ui/base/TCF_Single_Form7.h"
#include "ui/controls/TNumEdit.h"
#include "ui/controls/TztFiltro.h"
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace searchtest;

namespace {

// An edit of a class derived from the plain edit: the clear leaves it alone.
class CodigoEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
};

} // namespace

// A list window's filter strip over the clients of one state.
class Filtro : public SearchTest {
protected:
    void SetUp() override
    {
        // The base must run first: the query below is built on the connection it opens.
        SearchTest::SetUp();
        query = std::make_unique<kel::db::Query>(db.get());
        query->setSQL(QStringLiteral("SELECT CODIGO_CLIENTE, RAZAO_SOCIAL FROM TORVA_FIN.CLIENTE WHERE UF = :UF"));
        provider = std::make_unique<kel::data::DataSetProvider>(query.get());
        cds.setProvider(provider.get());

        auto* layout = new QVBoxLayout(&window);
        filtro = new TztFiltro(&window);
        layout->addWidget(filtro);
        elsewhere = new QLineEdit(&window);
        layout->addWidget(elsewhere);
        ufEdit = new QLineEdit(filtro);
        filtro->addInput(ufEdit);
        // The edit is read when the search runs, not now, so each click takes the state typed at
        // that moment.
        filtro->OnParam = [this](TztFiltro*) { query->ParamByName(QStringLiteral("UF")).setAsString(ufEdit->text()); };
        filtro->KelmoranOptions->MainTable = &cds;
        filtro->KelmoranOptions->MsgNotFound = QStringLiteral("Nenhum cliente neste estado");
    }

    kel::data::ClientDataSet cds;
    std::unique_ptr<kel::db::Query> query;
    std::unique_ptr<kel::data::DataSetProvider> provider;
    // Declared after the dataset, query and provider, so it is destroyed before them and takes the
    // panel that points to them along.
    QWidget window;
    // This pointer and the two below own nothing: the widgets are deleted with the window through
    // their Qt parents.
    TztFiltro* filtro = nullptr;
    QLineEdit* ufEdit = nullptr;
    QLineEdit* elsewhere = nullptr;
};

TEST_F(Filtro, SearchReopensTheMainTableWithTheInputs)
{
    ufEdit->setText(QStringLiteral("SP"));
    filtro->Button->click();
    QStringList codes = values(cds, QStringLiteral("CODIGO_CLIENTE"));
    // The query has no ORDER BY, so the codes are sorted before they are compared.
    codes.sort();
    EXPECT_EQ(codes, (QStringList{"100", "201", "202"}));
    ufEdit->setText(QStringLiteral("RJ"));
    filtro->Button->click();
    // RJ holds 101 and 200. A table left open with the old parameter would still count the three
    // clients of SP.
    EXPECT_EQ(cds.RecordCount(), 2);
    EXPECT_TRUE(dialogs->shown.isEmpty());
}

TEST_F(Filtro, EmptyResultIsReportedOnlyWhenAsked)
{
    // No client lives in AM, so the search opens an empty table; with ShowMessage untouched it
    // does so silently.
    ufEdit->setText(QStringLiteral("AM"));
    filtro->Button->click();
    EXPECT_TRUE(cds.Active());
    EXPECT_TRUE(dialogs->shown.isEmpty());

    filtro->KelmoranOptions->ShowMessage = true;
    // The answer is queued before the click because the message is raised, and must be answered,
    // inside it.
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Nenhum cliente neste estado"));
    filtro->Button->click();
    ASSERT_EQ(dialogs->shown.size(), 1);
    EXPECT_EQ(dialogs->shown[0].icon, kel::ui::MsgIcon::Error);
    // The empty list stays shown.
    EXPECT_TRUE(cds.Active());
    EXPECT_TRUE(cds.IsEmpty());
}

TEST_F(Filtro, WithoutMainTableTheSearchSaysSo)
{
    filtro->KelmoranOptions->MainTable = nullptr;
    int calls = 0;
    // Counts the calls, to show that the missing table is noticed before any parameter is asked
    // for.
    filtro->OnParam = [&](TztFiltro*) { ++calls; };
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Propriedade MainTable não Informada"));
    filtro->Button->click();
    EXPECT_EQ(calls, 0);
    // Called directly, the same lack surfaces as an exception instead of a message.
    EXPECT_THROW(filtro->Param(), std::exception);
}

TEST_F(Filtro, ClearEmptiesThePanelsOwnInputsAndClosesTheTable)
{
    auto* combo = new QComboBox(filtro);
    combo->addItems({QStringLiteral("Todos"), QStringLiteral("Ativos"), QStringLiteral("Inativos")});
    combo->setCurrentIndex(2);
    filtro->addInput(combo);
    auto* date = new QDateEdit(QDate(2026, 3, 15), filtro);
    filtro->addInput(date);
    auto* number = new TNumEdit(filtro);
    number->setValue(42);
    filtro->addInput(number);
    auto* derived = new CodigoEdit(filtro);
    derived->setText(QStringLiteral("123"));
    filtro->addInput(derived);
    elsewhere->setText(QStringLiteral("fora do painel"));
    ufEdit->setText(QStringLiteral("SP"));
    filtro->KelmoranOptions->setHintButton(QStringLiteral("Localizar clientes"));
    filtro->Button->click();
    // The table must be open here, or the later check that the clear closes it would prove
    // nothing.
    ASSERT_TRUE(cds.Active());
    window.resize(620, 90);
    window.show();
    saveScreenshot(window, QStringLiteral("TztFiltro"));

    filtro->BtnClear->click();
    EXPECT_FALSE(cds.Active());
    EXPECT_TRUE(ufEdit->text().isEmpty());
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_TRUE(number->text().isEmpty());
    EXPECT_EQ(number->Value(), 0);
    // A date edit always holds a date, so its minimum stands for empty.
    EXPECT_EQ(date->date(), date->minimumDate());
    EXPECT_EQ(derived->text(), QStringLiteral("123"));
    EXPECT_EQ(elsewhere->text(), QStringLiteral("fora do painel"));
    EXPECT_EQ(filtro->Button->toolTip(), QStringLiteral("Localizar clientes"));
    EXPECT_EQ(filtro->BtnClear->toolTip(), QStringLiteral("Limpar Filtro"));
    // The window was resized to a height of 90, yet the panel keeps 50: its size does not follow
    // the window.
    EXPECT_EQ(filtro->height(), 50);
    EXPECT_EQ(filtro->Panel->width(), 29);
}

// A window groups its inputs on the panel in containers of its own: the clear
// reaches them there, by the same exact classes, and never reaches into an
// input's own parts nor past the panel.
TEST_F(Filtro, ClearReachesTheInputsWhereverTheyStandOnThePanel)
{
    auto* campos = new QWidget(filtro);
    auto* grade = new QGridLayout(campos);
    auto* grupo = new QGroupBox(QStringLiteral("Período"), campos);
    auto* noGrupo = new QVBoxLayout(grupo);
    grade->addWidget(grupo, 0, 0);
    // Only the outer container is added as an input. The fields inside it, some a level deeper in
    // the group box, have to be found through the widget tree.
    filtro->addInput(campos);

    auto* conta = new QLineEdit(QStringLiteral("12345"), campos);
    grade->addWidget(conta, 0, 1);
    auto* situacao = new QComboBox(campos);
    situacao->addItems({QStringLiteral("Todas"), QStringLiteral("Abertas")});
    situacao->setCurrentIndex(1);
    grade->addWidget(situacao, 0, 2);
    // An editable combo has a QLineEdit of its own as a child. If the clear emptied that one as it
    // empties conta, the combo would show blank text while its index said 0.
    auto* editavel = new QComboBox(campos);
    editavel->setEditable(true);
    editavel->addItems({QStringLiteral("Primeira"), QStringLiteral("Segunda")});
    editavel->setCurrentIndex(1);
    grade->addWidget(editavel, 0, 3);
    auto* numero = new TNumEdit(grupo);
    numero->setValue(7);
    noGrupo->addWidget(numero);
    auto* data = new QDateEdit(QDate(2026, 3, 15), grupo);
    noGrupo->addWidget(data);
    auto* derivado = new CodigoEdit(grupo);
    derivado->setText(QStringLiteral("123"));
    noGrupo->addWidget(derivado);
    elsewhere->setText(QStringLiteral("fora do painel"));

    filtro->BtnClear->click();
    EXPECT_TRUE(conta->text().isEmpty());
    EXPECT_EQ(situacao->currentIndex(), 0);
    // The editable combo back at its first item, its own edit showing it.
    EXPECT_EQ(editavel->currentIndex(), 0);
    EXPECT_EQ(editavel->currentText(), QStringLiteral("Primeira"));
    EXPECT_TRUE(numero->text().isEmpty());
    EXPECT_EQ(data->date(), data->minimumDate());
    EXPECT_EQ(derivado->text(), QStringLiteral("123"));
    EXPECT_EQ(elsewhere->text(), QStringLiteral("fora do painel"));
}

TEST_F(Filtro, TheWindowsSearchAndClearMenuItemsDriveThePanel)
{
    TCF_Single_Form7 form(nullptr, db.get());
    // Nothing here connects the form's menu items to this panel; the form has to find it among its
    // own widgets.
    auto* panel = new TztFiltro(&form);
    form.clientLayout()->addWidget(panel);
    auto* uf = new QLineEdit(panel);
    panel->addInput(uf);
    panel->KelmoranOptions->MainTable = &cds;
    panel->OnParam = [&](TztFiltro*) { query->ParamByName(QStringLiteral("UF")).setAsString(uf->text()); };
    form.show();
    ASSERT_TRUE(form.Localizar->isVisible());

    uf->setText(QStringLiteral("MG"));
    form.Localizar->trigger();
    // 102 is the only client in MG, which shows that this panel's edit supplied the state and not
    // the fixture's empty one.
    EXPECT_EQ(values(cds, QStringLiteral("CODIGO_CLIENTE")), QStringList{"102"});
    form.LimparFiltro->trigger();
    EXPECT_FALSE(cds.Active());
    EXPECT_TRUE(uf->text().isEmpty());
}
