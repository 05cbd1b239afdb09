// The remittance list window: account entry, identifiers of new rows, the
// purge of today's empty remittances, the delete guard, the numbering and the
// boleto-service accounts.
#include "RemessaWindows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "hostdb/HostDb.h"
#include "ui/controls/TztFiltro.h"
#include <QRegularExpression>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

using namespace workbenchtest;

namespace {

// Drives the real list window inside listaModal: a test puts rows in the database, opens the
// window, types an account with escolheConta and then reads both the window's state and the
// tables. Answers to message boxes and inner dialogs are queued on dialogs before the click or
// typing that raises them, since those run inside that call. Checks on stored rows mostly stand
// after listaModal returns, so they also cover what closing the window does. The remessa and
// remessas helpers insert a remittance directly and count the table.
class ListaRemessa : public RemessaWindowsTest {
protected:
    // A remittance row of company 1 on account 10 (bank 237).
    void remessa(int chave, const QDateTime& data, int numero = 1, int conta = 10, int banco = 237)
    {
        // The values are bound by position and their order is not that of the parameters: key,
        // bank, date, number, account. The company is the literal 1.
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA,"
                                    " NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE) VALUES (:1, 1, :2, :3, :4, :5)"),
                     {chave, banco, data, numero, conta});
    }
    // Counts the whole table, whatever the company or account. The tests that expect 0 therefore
    // rely on a database that starts with no remittance.
    int remessas() { return valor(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.REMESSA")).toInt(); }
};

// With outraNaMesmaData set, a remittance of the same bank and the same instant is stored
// beforehand, on account 11 instead of 10, so the identifier must react to a row outside the
// listed account.
struct CasoIdentificador {
    const char* nome;
    int banco;
    bool outraNaMesmaData;
    const char* esperado;
};

// Joins the window fixture to the parameter interface, which is what lets the TEST_P body call
// both GetParam and the remittance helpers.
class IdentificadorTest : public ListaRemessa, public ::testing::WithParamInterface<CasoIdentificador> {};

// The identifier is never assigned by the test: it is read back after Post, so it must come from
// the window's own handling of the row. The row lives only in the client dataset, while the
// default bank is checked in the database.
TEST_P(IdentificadorTest, NewRowGetsItsBanksIdentifier)
{
    // A fixed date keeps the expected identifiers literal: 5 October 2024 gives 0510 for day and
    // month and 05102024 with the year.
    const QDateTime data(QDate(2024, 10, 5), QTime(9, 30, 0));
    if (GetParam().outraNaMesmaData)
        remessa(900, data, 1, 11, GetParam().banco);
    // The other remittance has to be stored before this point, so that it is already there when
    // the new row is posted.
    listaModal([&](TF_ArquivoRemessa& lista) {
        // An account must be chosen first, because its entry is what opens the dataset that Append
        // works on.
        escolheConta(lista, QStringLiteral("12345"));
        kel::data::ClientDataSet& cds = *lista.Main_CDS;
        cds.Append();
        // The bank of the case replaces the one of account 12345, which is 237, so one account
        // serves for the four banks tried.
        cds.FieldByName(QStringLiteral("CODIGO_BANCO")).setAsInteger(GetParam().banco);
        cds.FieldByName(QStringLiteral("DATA")).setAsDateTime(data);
        // Account 10 is set by hand after the bank. A row given another bank and no account is
        // refused on Post, as a later test shows.
        cds.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).setAsInteger(10);
        cds.Post();
        EXPECT_EQ(cds.FieldByName(QStringLiteral("IDENTIFICADOR_REMESSA")).AsString(), QLatin1String(GetParam().esperado));
        // Drops the posted row from the pending changes, so nothing of it is left to be stored
        // when the window closes.
        cds.CancelUpdates();
    });
    // Read after CancelUpdates and after the window has closed: the bank was stored by the posting
    // itself and does not depend on the row being kept.
    EXPECT_EQ(valor(QStringLiteral("SELECT BANCO_PADRAO FROM TORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = 1")).toInt(),
              GetParam().banco);
}

// The date is the same in the six cases. Bank 329 gives 05102024 plus 001, 707 gives 0510 plus 1,
// and 237 gives 0510 plus 001, but bare 0510 when another remittance has that date. Bank 748 gives
// O05 either way. The last argument names the cases from nome, which must therefore be unique and
// hold only characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(PorBanco, IdentificadorTest,
                         ::testing::Values(CasoIdentificador{"Sicredi748", 748, false, "O05"},
                                           CasoIdentificador{"Banco329", 329, false, "05102024001"},
                                           CasoIdentificador{"Banco707", 707, false, "05101"},
                                           CasoIdentificador{"Bradesco237", 237, false, "0510001"},
                                           CasoIdentificador{"Bradesco237MesmaData", 237, true, "0510"},
                                           CasoIdentificador{"Sicredi748MesmaData", 748, true, "O05"}),
                         [](const ::testing::TestParamInfo<CasoIdentificador>& i) { return std::string(i.param.nome); });

TEST_F(ListaRemessa, NothingListedUntilAnAccountIsChosen)
{
    // Three days old, so the purge of today's empty remittances leaves it in place to be listed.
    remessa(900, QDateTime::currentDateTime().addDays(-3));
    listaModal([&](TF_ArquivoRemessa& lista) {
        // The row exists by now, so a count of 0 shows that the missing account, not an empty
        // table, keeps the list empty.
        EXPECT_EQ(lista.Main_CDS->RecordCount(), 0);
        EXPECT_FALSE(lista.B_Novo->isEnabled());
        escolheConta(lista, QStringLiteral("12345"));
        EXPECT_EQ(lista.Main_CDS->RecordCount(), 1);
        EXPECT_EQ(lista.LBL_NomeBanco->text(), QStringLiteral("Bradesco Cobrança Matriz"));
        EXPECT_EQ(lista.LBL_DescBanco->text(), QStringLiteral("237      Banco Bradesco S.A."));
        // The description joins the number typed and the account's own name, not the name of the
        // bank shown in LBL_DescBanco.
        EXPECT_EQ(lista.DescricaoContaBanco(), QStringLiteral("12345 - Bradesco Cobrança Matriz"));
        // The list's identifiers follow the account's bank.
        EXPECT_EQ(lista.Main_CDS->FieldByName(QStringLiteral("IDENTIFICADOR_REMESSA")).AsString().size(), 8);
    });
}

// The three numbers are tried one after another in the same window, so each refusal must leave a
// state from which the next number can be typed and refused in the same way.
TEST_F(ListaRemessa, UnknownOrForeignAccountIsRefusedAndClearsTheAccount)
{
    listaModal([&](TF_ArquivoRemessa& lista) {
        // 23456 is an account of company 2; 12a45 is not a number.
        for (const QString& numero : {QStringLiteral("99999"), QStringLiteral("23456"), QStringLiteral("12a45")}) {
            // One wrong number raises two boxes: first the refusal, then the request for an
            // account, as the edit has been emptied. Both answers are queued beforehand because
            // the boxes come up inside escolheConta.
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Conta não encontrada ou não pertence a esta empresa"));
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Informe uma conta corrente!"));
            escolheConta(lista, numero);
            // 0 stands for no account chosen.
            EXPECT_EQ(lista.Sequencial_CT_Corrente(), 0);
            EXPECT_TRUE(lista.EDT_ContaCorrente->text().isEmpty());
            EXPECT_FALSE(lista.B_Novo->isEnabled());
            // The dataset is closed, not just empty, so a reader of Main_CDS must test Active
            // before touching its fields.
            EXPECT_FALSE(lista.Main_CDS->Active());
            // A dash is what the labels show while no account is known.
            EXPECT_EQ(lista.LBL_DescBanco->text(), QStringLiteral("-"));
        }
    });
}

// The number alone no longer identifies an account, so the window warns and then opens a search.
// The test leaves that search without choosing and checks that no account has been taken.
TEST_F(ListaRemessa, DuplicateAccountNumberOpensTheSearchOnThatNumber)
{
    // A second account with number 12345 in company 1, under key 30. The demo's own account of
    // that number has key 10.
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA,"
                                " CODIGO_EMPRESA, NUMERO_CONTA, NOME, ATIVA, TIPO_REMESSA, LAYOUT_REMESSA)"
                                " VALUES (30, 2, 1, 12345, 'Outra 12345', 'S', 'QK', 1)"));
    // Starts at -1 so that a search that never opened, or one with no table, cannot be mistaken
    // for a search that listed something.
    int linhas = -1;
    listaModal([&](TF_ArquivoRemessa& lista) {
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Existe mais de uma conta com esse número"));
        // Runs while the search is open, after the box above has been answered. It takes the row
        // count there, since the dialog may be gone once it returns, and Rejected leaves it with
        // no account picked.
        dialogs->answerModal([&](QDialog& d) {
            auto* grade = d.findChild<QTableView*>();
            linhas = grade ? grade->model()->rowCount() : -1;
            return int(QDialog::Rejected);
        });
        escolheConta(lista, QStringLiteral("12345"));
        EXPECT_TRUE(lista.FContaDuplicada);
        EXPECT_FALSE(lista.B_Novo->isEnabled());
    });
    // Accounts 10 and 30: the search opened already narrowed to the typed number.
    EXPECT_EQ(linhas, 2);
}

// The four rows differ in one point each, date or attached data, so a purge with a condition
// missing would take a row too many. The purge runs when the account is listed, not when the
// window opens or closes.
TEST_F(ListaRemessa, ListingDeletesOnlyTodaysEmptyRemittances)
{
    // Read from the real clock, because what counts as today is what is being tested.
    const QDateTime agora = QDateTime::currentDateTime();
    remessa(901, agora, 1);                   // today, empty: deleted
    remessa(902, agora.addDays(-1), 2);       // yesterday: stays
    remessa(903, agora, 3);                   // today, with an instruction: stays
    remessa(904, agora, 4);                   // today, with collection parameters: stays
    // The demo's instruction of title 1000 is borrowed and linked to 903, which makes that
    // remittance non-empty.
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = 903"
                                " WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
    // Collection parameters count as content too: 904 has no instruction, and this row is what
    // saves it.
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.PARAMETROS_COBRANCA (ID_PARAMETRO_COBRANCA, SEQUENCIAL_REMESSA)"
                                " VALUES (1, 904)"));
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("12345"));
        // Four rows stored less 901 gives 3, which shows that the purge comes before the rows are
        // read.
        EXPECT_EQ(lista.Main_CDS->RecordCount(), 3);
    });
    // Looked up by key, since a total of 3 would not tell which of the four had gone.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 901")).toInt(), 0);
    EXPECT_EQ(remessas(), 3);
    // The list must leave no rows behind in this table under key 22.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TORVA.CLAUSULA_IN WHERE CHAVE = 22")).toInt(), 0);
}

// The same window first refuses the deletion and then, once the instruction is unlinked, carries
// it out, so a refusal must leave the row selected and the button usable.
TEST_F(ListaRemessa, RemittanceWithInstructionsCannotBeDeleted)
{
    // Two days old, so its disappearance at the end can only come from the button and not from the
    // purge of today's empty rows.
    remessa(905, QDateTime::currentDateTime().addDays(-2));
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = 905"
                                " WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
    listaModal([&](TF_ArquivoRemessa& lista) {
        // The first click uses two answers, the question and the refusal; the third answer is for
        // the question of the second click.
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja excluir registro?"));
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Não é possível excluir esta Remessa pois existem instruções "
                                                             "adicionadas.\r\nExclua as instruções para continuar."));
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja excluir registro?"));
        escolheConta(lista, QStringLiteral("12345"));
        lista.B_Exclui->click();
        // Counted in the database with the window still open: the confirmed question alone has
        // deleted nothing.
        EXPECT_EQ(remessas(), 1);
        // Changed behind the window's back, so the second click succeeds only if the guard looks
        // at the database again. There is no WHERE clause: the instructions of all titles are
        // unlinked.
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = NULL"));
        lista.B_Exclui->click();
    });
    EXPECT_EQ(remessas(), 0);
}

// The number is proposed when the row is appended and settled when it is stored. Between the two
// another row takes the proposed number, and the new row must move on instead of repeating it.
TEST_F(ListaRemessa, NumbersRunPerCompanyAndAccountAndNeverRepeat)
{
    // Number 41 on a row of 2020 shows that the numbering goes on from the highest one and does
    // not restart with the day or the year.
    remessa(906, QDateTime(QDate(2020, 1, 2), QTime(8, 0)), 41, 10, 237);
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("12345"));
        kel::data::ClientDataSet& cds = *lista.Main_CDS;
        cds.Append();
        // 41 plus 1, already visible right after Append and before anything is posted.
        EXPECT_EQ(cds.FieldByName(QStringLiteral("NUMERO_REMESSA")).AsInteger(), 42);
        // Another session stores number 42 meanwhile: this row takes 43.
        remessa(907, QDateTime::currentDateTime().addDays(-1), 42);
        // The row still carries 42 here, which is now taken by 907, so the change to 43 has to
        // happen during this call.
        lista.GravaRemessa();
    });
    // The three rows hold 41, 42 and 43. The distinct count would drop to 2 if the new row had
    // kept 42.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(DISTINCT NUMERO_REMESSA) FROM TORVA_FIN.REMESSA")).toInt(), 3);
    EXPECT_EQ(valor(QStringLiteral("SELECT MAX(NUMERO_REMESSA) FROM TORVA_FIN.REMESSA")).toInt(), 43);
}

// Fixes the order inside Post: the default bank is stored first and the account is checked
// afterwards, so a refused row still leaves its bank as the default.
TEST_F(ListaRemessa, PostWithoutAnAccountOfTheBankIsRefusedAfterTheDefaultBank)
{
    listaModal([&](TF_ArquivoRemessa& lista) {
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Conta Corrente não informada ou inválida para o banco informado !"));
        escolheConta(lista, QStringLiteral("12345"));
        kel::data::ClientDataSet& cds = *lista.Main_CDS;
        cds.Append();
        // Just the bank is changed. No account is set for it, in contrast to the identifier test,
        // and this is what makes Post refuse the row.
        cds.FieldByName(QStringLiteral("CODIGO_BANCO")).setAsInteger(341);
        // The box has already told the operator the reason, so the exception merely stops the
        // posting and carries no message of its own to show.
        EXPECT_THROW(cds.Post(), kel::ui::SilentAbort);
        // The refused row is still being edited, so it is cancelled before the window closes.
        cds.Cancel();
    });
    EXPECT_EQ(dialogs->shown.last().caption, QStringLiteral(".:: Advertência ::."));
    // 341 stays stored although no remittance was.
    EXPECT_EQ(valor(QStringLiteral("SELECT BANCO_PADRAO FROM TORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = 1")).toInt(), 341);
    EXPECT_EQ(remessas(), 0);
}

// Account 77777 takes another road than 12345: New opens the wizard straight away and does not
// append a row to the list's dataset.
TEST_F(ListaRemessa, ServiceAccountsOpenTheWizardAndInsertNoRow)
{
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("77777"));
        EXPECT_TRUE(lista.B_Novo->isEnabled());
        // Queued before the click, because the wizard runs its modal loop inside it. Rejected
        // leaves the wizard with nothing added.
        dialogs->answerModal([](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Adicionar Instruções na Remessa"));
            return int(QDialog::Rejected);
        });
        lista.B_Novo->click();
        // A state of Insert here would mean that New had begun a row, as it does for the other
        // accounts.
        EXPECT_EQ(lista.Main_CDS->State(), kel::data::DataSetState::Browse);
    });
    EXPECT_EQ(remessas(), 0);
}

// The "Data" column shows what the list's query reads: the date and time the
// remittance was made. A new row read again when its detail closes, one found
// by "Localiza" and the demo's earlier remittances all show it alike.
TEST_F(ListaRemessa, EveryRowShowsItsDateAndTimeReadAgainOrLocated)
{
    // Brings the earlier remittance of account 12345 that the list is asserted to show before the
    // new one is made.
    hostdb::loadDemoShowcase(db(), dir.path());
    contaComDiretorio(10);
    // Anchored at both ends, so a date with no time, or one with fractions of a second, does not
    // match; 05/10/2024 09:30:00 does.
    const QRegularExpression dataHora(QStringLiteral("^\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}:\\d{2}$"));
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("12345"));
        ASSERT_EQ(lista.Main_CDS->RecordCount(), 1);
        // Makes a second remittance through the detail window, file included, so that closing the
        // detail makes the list read that row again.
        novaRemessa(lista, [&](TF_ArquivoRemessaDetalhe& detalhe) {
            nomeArquivoModal([](TF_ArquivoRemessaDetalheArquivo& d) { d.B_OK->click(); });
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Processo de Geração do Arquivo concluído!"));
            detalhe.b_Enviar->click();
        });
        // The grid's model is read instead of the dataset, since the displayed text is what
        // matters here.
        QAbstractItemModel* modelo = lista.cxGrid1->model();
        ASSERT_EQ(modelo->rowCount(), 2);
        // The helper below reads column 1 by position, so the test stops if that column is not the
        // date.
        ASSERT_EQ(modelo->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Data"));
        // Once the detail has closed, the new row is the current one, which gives its key.
        const QString chaveNova = lista.Main_CDS->FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsString();
        // Maps the key in column 0 to the date text in column 1. Comparing maps leaves out the row
        // order, which may differ after a new reading.
        const auto textos = [&] {
            QMap<QString, QString> porChave;
            for (int linha = 0; linha < modelo->rowCount(); ++linha)
                porChave.insert(modelo->index(linha, 0).data().toString(), modelo->index(linha, 1).data().toString());
            return porChave;
        };
        const QMap<QString, QString> relidos = textos();
        for (const QString& texto : relidos)
            EXPECT_TRUE(dataHora.match(texto).hasMatch()) << texto.toStdString();
        // The expected text is formatted from the stored value, so a row showing the right pattern
        // with another instant would still fail.
        EXPECT_EQ(relidos.value(chaveNova),
                  valor(QStringLiteral("SELECT DATA FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {chaveNova})
                      .toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        lista.B_Localiza->click();
        // Locating may read rows again, and their texts must come out just as before.
        EXPECT_EQ(textos(), relidos);
    });
}

// Whatever empties the list takes with it the buttons that need a row; the
// filter's clear (its button or "Limpar Filtro", F10) also forgets the account
// with its bank and agency, and keeps the company.
TEST_F(ListaRemessa, EmptyingTheListDisablesWhatNeedsARowAndTheClearForgetsTheAccount)
{
    // Old enough to survive the purge in the three windows opened below, each of which lists it
    // twice.
    remessa(900, QDateTime::currentDateTime().addDays(-3));
    struct Caso {
        const char* nome;
        std::function<void(TF_ArquivoRemessa&)> esvazia;
        bool limpaFiltro;
    };
    // The first two cases clear the filter, from the menu action and from the panel button; the
    // third empties the list through a refused account, which is why it queues its own two
    // answers.
    const Caso casos[] = {
        {"Limpar Filtro (F10)", [](TF_ArquivoRemessa& l) { l.LimparFiltro->trigger(); }, true},
        {"botão do painel", [](TF_ArquivoRemessa& l) { l.ztFiltro1->BtnClear->click(); }, true},
        {"conta desconhecida",
         [&](TF_ArquivoRemessa& l) {
             dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Conta não encontrada ou não pertence a esta empresa"));
             dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Informe uma conta corrente!"));
             escolheConta(l, QStringLiteral("99999"));
         },
         false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A new window for each case, so no case starts from what the one before left.
        listaModal([&](TF_ArquivoRemessa& lista) {
            ASSERT_TRUE(lista.LimparFiltro->isVisible());
            escolheConta(lista, QStringLiteral("12345"));
            ASSERT_EQ(lista.Main_CDS->RecordCount(), 1);
            // The buttons must be enabled first, or finding them disabled later would prove
            // nothing.
            for (QToolButton* b : {lista.B_Novo, lista.B_Altera, lista.B_Exclui, lista.B_Print})
                ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
            // Noted before the clearing and compared after it: the clear must not move the
            // company.
            const int empresa = lista.DBKLP_Empresa->currentIndex();

            caso.esvazia(lista);
            EXPECT_FALSE(lista.Main_CDS->Active());
            for (QToolButton* b : {lista.B_Novo, lista.B_Altera, lista.B_Exclui, lista.B_Print})
                EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
            // The menu actions have to follow the buttons, or the menu would still offer work on a
            // row that is gone.
            for (QAction* a : {lista.Altera1, lista.Exclui1, lista.Imprime1})
                EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
            EXPECT_TRUE(lista.EDT_ContaCorrente->text().isEmpty());
            EXPECT_EQ(lista.Sequencial_CT_Corrente(), 0);
            for (QLabel* l : {lista.LBL_NomeBanco, lista.LBL_DescBanco, lista.LBL_DescAgencia})
                EXPECT_EQ(l->text(), QStringLiteral("-")) << l->objectName().toStdString();
            EXPECT_EQ(lista.DBKLP_Empresa->currentIndex(), empresa);
            EXPECT_EQ(lista.EmpresaSelecionada(), 1);
            if (caso.limpaFiltro)
                testsupport::saveScreenshot(lista, QStringLiteral("remessa_lista_filtro_limpo"));

            // The account typed again lists and enables them again.
            escolheConta(lista, QStringLiteral("12345"));
            EXPECT_EQ(lista.Main_CDS->RecordCount(), 1);
            for (QToolButton* b : {lista.B_Novo, lista.B_Altera, lista.B_Exclui, lista.B_Print})
                EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        });
        // Shows that the scripted answers were used up, so the expected boxes did appear.
        EXPECT_FALSE(dialogs->pending());
    }
}

// The filter panel's search (its button, or Localizar, F9) with no account
// typed says "Informe uma conta corrente!", as the account edit does, closes
// the list and reads nothing; with an account it lists the account's rows.
TEST_F(ListaRemessa, PanelSearchWithoutAnAccountAsksForOne)
{
    // The single row that both searches must find once the account is typed.
    remessa(900, QDateTime::currentDateTime().addDays(-3));
    const std::pair<const char*, std::function<void(TF_ArquivoRemessa&)>> buscas[] = {
        {"botão do painel", [](TF_ArquivoRemessa& l) { l.ztFiltro1->Button->click(); }},
        {"Localizar (F9)", [](TF_ArquivoRemessa& l) { l.Localizar->trigger(); }},
    };
    for (const auto& [nome, busca] : buscas) {
        SCOPED_TRACE(nome);
        listaModal([&](TF_ArquivoRemessa& lista) {
            // never an account, then an account emptied by hand
            for (int vez = 0; vez < 2; ++vez) {
                // The number of boxes shown so far. One more is expected from the search with no
                // account, and none from the search that follows with one.
                const int antes = int(dialogs->shown.size());
                dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Informe uma conta corrente!"));
                busca(lista);
                // Stops here if no box came, since the next line reads the last one shown.
                ASSERT_EQ(int(dialogs->shown.size()), antes + 1);
                EXPECT_EQ(dialogs->shown.last().text, QStringLiteral("Informe uma conta corrente!"));
                EXPECT_FALSE(lista.Main_CDS->Active());
                EXPECT_FALSE(dialogs->pending());

                escolheConta(lista, QStringLiteral("12345"));
                // The account is chosen now, so the same search must list its row and leave the
                // count at antes + 1.
                busca(lista);
                EXPECT_EQ(int(dialogs->shown.size()), antes + 1);
                EXPECT_TRUE(lista.Main_CDS->Active());
                EXPECT_EQ(lista.Main_CDS->RecordCount(), 1);
                // Empties the edit with the list still open. The second pass therefore begins with
                // an account chosen earlier, and the search must go by the empty edit.
                lista.EDT_ContaCorrente->setText(QString());
            }
        });
        EXPECT_FALSE(dialogs->pending());
    }
}

// Checks the guard behind the button, which holds even if the button has been enabled by mistake.
TEST_F(ListaRemessa, NewWithoutAccountIsRefused)
{
    listaModal([&](TF_ArquivoRemessa& lista) {
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("É Obrigatório informar a conta corrente para gerar uma nova remessa."));
        // With no account the button is disabled and a click would do nothing, so it is enabled by
        // force to reach the guard.
        lista.B_Novo->setEnabled(true);
        lista.B_Novo->click();
    });
    EXPECT_EQ(dialogs->shown.last().caption, QStringLiteral("Atenção"));
    EXPECT_EQ(remessas(), 0);
}

} // namespace
