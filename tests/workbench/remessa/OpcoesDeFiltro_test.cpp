// The option groups of the two add windows (the service wizard's first page
// and the remittance's add dialog) worked as an operator works them: real
// focus, real mouse presses through the window system's road, the boxes in
// real modal loops. Exactly one option is chosen at every moment; Adiciona
// and OK act on the chosen one and check only its edit; an edit left for
// another option, or disabled, raises no box.
#include "CaixasReais.h"
#include "RemessaWindows.h"
#include "Teclado.h"
#include "platform/db/Connection.h"
#include "ui/controls/TztPesquisa.h"
#include "workbench/remessa/TF_RemessaPlugBoleto.h"
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace workbenchtest;

namespace {

// Runs lists of small operator steps against the two add windows and compares, after the last
// step, the option left checked, the boxes raised and the instructions linked in the database. A
// case is plain data: faz carries out one step and checks after it that one option is chosen. The
// assistente and adiciona helpers open the chain of windows down to the one under test and run the
// steps there. The constant is the moment both clocks are set to, and the queries and clean-ups
// count remittances from the start of that day as made by the test.
const QDateTime kAgora(QDate(2026, 12, 17), QTime(10, 0));

// One thing the operator does.
struct Passo {
    // Which fields a step uses depends on this: Digita types texto into alvo, Tecla and Atalho use
    // tecla and no alvo, and Pesquisa takes texto as the name of the button that leaves the
    // search, empty for Esc.
    enum Tipo { Clica, ClicaDeUmaVez, Digita, Tecla, Atalho, Pesquisa } tipo;
    const char* alvo;      // object name of the control
    QString texto = {};    // typed text
    Qt::Key tecla = Qt::Key_unknown;
};

// The fields not given keep their defaults, an empty text and no key.
Passo clique(const char* alvo) { return {Passo::Clica, alvo}; }
// Press and release delivered together.
Passo cliqueJunto(const char* alvo) { return {Passo::ClicaDeUmaVez, alvo}; }
// A click into the edit, then the text typed.
Passo digita(const char* alvo, const QString& texto) { return {Passo::Digita, alvo, texto}; }
// There is no target control: the key goes wherever the steps before have left the focus.
Passo aperta(Qt::Key k) { return {Passo::Tecla, "", {}, k}; }
// Alt and the underlined letter of a caption.
Passo atalho(Qt::Key k) { return {Passo::Atalho, "", {}, k}; }
// The lookup button: its search opens and the operator leaves it by Esc.
Passo pesquisa(const char* alvo) { return {Passo::Pesquisa, alvo}; }
// The same, the search left by a click on its Cancela button.
Passo pesquisaCancelada(const char* alvo) { return {Passo::Pesquisa, alvo, QStringLiteral("B_Cancela")}; }

struct Caso {
    // Shown through SCOPED_TRACE, so a failure inside the shared loop tells which case it belongs
    // to.
    const char* nome;
    QList<Passo> passos;
    const char* escolhida;        // the option checked at the end
    QStringList caixas;           // boxes the whole case raised, in order
    QList<int> vinculadas;        // instructions linked by the confirmation
};

class OpcoesDeFiltro : public RemessaWindowsTest {
protected:
    // Sets the clocks first and then lays down the data the cases share. The expected lists
    // further down are the keys of the instructions made here.
    OpcoesDeFiltro()
    {
        // Without fixed clocks, the remittances the windows make would not fall on the day that
        // vinculadas and the clean-ups look for.
        relogios(kAgora, kAgora);
        // Borderô 55 holds two service titles of account 77777 (13), borderô
        // 56 two titles of account 12345 (10); each title has one pending
        // instruction, numbered after it.
        for (int b : {55, 56})
            db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.BORDERO (SEQUENCIAL_BORDERO, CODIGO_EMPRESA, CODIGO_BANCO, DATA)"
                                        " VALUES (:1, 1, 237, :2)"),
                         {b, kAgora});
        // The service account's last remittance, of a month ago: the
        // wizard's lookups take its bank.
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA,"
                                    " NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE) VALUES (900, 1, 237, :1, 1, 13)"),
                     {kAgora.addMonths(-1)});
        // A null QVariant leaves the title outside any borderô. These titles get instructions 5000
        // and 5001, and the two with borderô 55 get 5002 and 5003.
        titulo(2000, 13, QVariant());
        titulo(2001, 13, QVariant());
        titulo(2002, 13, 55);
        titulo(2003, 13, 55);
        // The titles of account 12345 get instructions 5100 to 5102, next to that of the demo's
        // title 1000, which belongs to the same account.
        titulo(2100, 10, QVariant());
        titulo(2101, 10, 56);
        titulo(2102, 10, 56);
    }

    // A copy of the demo's pending title 1000 under another key, number
    // "T-<key>", account and borderô, with an instruction of code 1 whose key
    // is the title's plus 3000.
    void titulo(int chave, int conta, const QVariant& bordero)
    {
        // The SELECT supplies what is not replaced, so a copy is as fit for a remittance as title
        // 1000 itself. If that title did not exist, no row would be inserted.
        db().ExecSQL(QStringLiteral(
                         "INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO,"
                         " CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE,"
                         " ID_ESPECIE_COBRANCA, CODIGO_ESPECIE, VALOR, DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL,"
                         " SITUACAO_APROVACAO, CODIGO_INDICE, SEQUENCIAL_BORDERO)"
                         " SELECT :1, :2, :3, CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, :4,"
                         " ID_ESPECIE_COBRANCA, CODIGO_ESPECIE, VALOR, DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL,"
                         " SITUACAO_APROVACAO, CODIGO_INDICE, :5 FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000"),
                     {chave, QStringLiteral("T-%1").arg(chave), QString::number(chave), conta, bordero});
        // A null remittance is what makes the instruction pending. For example, title 2000 gets
        // instruction 5000.
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_REMESSA,"
                                    " CODIGO_INSTRUCAO_COBRANCA, SEQUENCIAL_TITULO_RECEBER, DATA, USUARIO, SITUACAO_APROVACAO)"
                                    " VALUES (:1, NULL, 1, :2, :3, 'KELMORAN', 'A')"),
                     {chave + 3000, chave, kAgora.addDays(-2)});
    }

    // The pending instruction of the demo's title 1000 (account 12345).
    int instrucaoDoTitulo1000()
    {
        // Looked up through the title, because this key comes from the demo data and is not set by
        // the fixture.
        return valor(QStringLiteral("SELECT SEQUENCIAL_INSTRUCAO_RECEBER FROM TORVA_FIN.INSTRUCAO_TITULO"
                                    " WHERE SEQUENCIAL_TITULO_RECEBER = 1000"))
            .toInt();
    }

    // Instructions linked to a remittance, by id.
    QList<int> vinculadas()
    {
        QList<int> r;
        kel::db::Query q(&db());
        // The join leaves out pending instructions, and the date leaves out links to older
        // remittances such as 900. The result comes in ascending order, so an expected list has to
        // be sorted too.
        q.setSQL(QStringLiteral("SELECT I.SEQUENCIAL_INSTRUCAO_RECEBER FROM TORVA_FIN.INSTRUCAO_TITULO I"
                                " JOIN TORVA_FIN.REMESSA R ON R.SEQUENCIAL_REMESSA = I.SEQUENCIAL_REMESSA"
                                " WHERE R.DATA >= :1 ORDER BY 1"));
        // Midnight of the test's day, so the hour at which a window stamps its remittance does not
        // matter.
        q.ParamByName(QStringLiteral("1")).setAsDateTime(QDateTime(kAgora.date(), QTime(0, 0)));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            r << q.Fields(0).AsInteger();
        return r;
    }

    // The names of the checked options of the window (not of a window it owns).
    static QStringList marcadas(QWidget& janela)
    {
        QStringList r;
        // findChildren also goes into dialogs owned by the window. Comparing window() keeps their
        // options out of the count.
        for (QRadioButton* b : janela.findChildren<QRadioButton*>())
            if (b->isChecked() && b->window() == &janela)
                r << b->objectName();
        return r;
    }

    template <class T>
    static T* controle(QWidget& janela, const char* nome)
    {
        // A name that is not found is recorded as a failure with that name, and the caller
        // receives null.
        T* c = janela.findChild<T*>(QLatin1String(nome));
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }

    // Does one step, then requires exactly one checked option.
    void faz(QWidget& janela, const Passo& p)
    {
        // Adds the step's target and text to the failure message, below the name of the case.
        SCOPED_TRACE(std::string(p.alvo) + " " + p.texto.toStdString());
        switch (p.tipo) {
        case Passo::Clica:
            clicaComPausa(controle<QWidget>(janela, p.alvo));
            break;
        case Passo::ClicaDeUmaVez:
            clicaDeUmaVez(controle<QWidget>(janela, p.alvo));
            break;
        case Passo::Digita: {
            auto* e = controle<QLineEdit>(janela, p.alvo);
            // The click is a real one, so it has to bring the focus into the edit just as it would
            // for an operator. An edit that is disabled does not take it.
            clicaComPausa(e);
            EXPECT_EQ(QApplication::focusWidget(), e);
            // Without the focus the typing is skipped, so the text cannot end up in an edit the
            // operator could not have reached.
            if (QApplication::focusWidget() != e)
                break;
            // With the old text selected, the typed one replaces it.
            e->selectAll();
            QTest::keyClicks(e, p.texto);
            QCoreApplication::processEvents();
            break;
        }
        case Passo::Tecla:
            // Tab, for instance, moves the focus out of an edit and so sets off its check.
            tecla(p.tecla);
            QCoreApplication::processEvents();
            break;
        case Passo::Atalho:
            alt(p.tecla);
            QCoreApplication::processEvents();
            break;
        case Passo::Pesquisa:
            // Stored before the click, because the search opens and is closed while the click is
            // being handled.
            m_saiDaPesquisaPor = p.texto;
            clicaComPausa(controle<QWidget>(janela, p.alvo));
            break;
        }
        // Lets events still queued run, so the count below sees the settled state of the options.
        QCoreApplication::processEvents();
        // Checked after each step and not just at the end: two options checked for a moment, or
        // none, would fail here. The message lists the names found.
        EXPECT_EQ(marcadas(janela).size(), 1) << marcadas(janela).join(QLatin1Char(',')).toStdString();
    }

    // Real boxes for a stretch of a case; a search is left as its step says.
    std::unique_ptr<CaixasReais> caixasReais()
    {
        // Takes over from the scripted answers of dialogs for as long as the returned object
        // lives; the callers hold it just for the steps of a case.
        auto caixas = std::make_unique<CaixasReais>(dialogs);
        // Decides how a window opened by a step is left. It reads the member when it is called, so
        // each search follows the step that opened it.
        caixas->fechaJanela = [this](QDialog& d) {
            if (m_saiDaPesquisaPor.isEmpty()) {
                // Sent to the native window and not to a widget, so the key takes the same road as
                // an operator's.
                QTest::keyClick(d.windowHandle(), Qt::Key_Escape);
                return;
            }
            auto* botao = d.findChild<QWidget*>(m_saiDaPesquisaPor);
            ASSERT_NE(botao, nullptr) << m_saiDaPesquisaPor.toStdString();
            // The press goes to the window at the button's position, so the button must really be
            // there to receive it.
            QTest::mouseClick(d.windowHandle(), Qt::LeftButton, {}, pontoDeClique(botao));
        };
        return caixas;
    }

    // The wizard of account 77777, where work runs.
    void assistente(const std::function<void(TF_RemessaPlugBoleto&)>& work)
    {
        // The list, the account and New are gone through for each call, so a case always gets a
        // new wizard. The callbacks hold copies of work.
        listaModal([this, work](TF_ArquivoRemessa& lista) {
            escolheConta(lista, QStringLiteral("77777"));
            // Queued after the account is chosen and just before New, which opens the wizard
            // inside its click.
            dialogs->answerModal([work](QDialog& d) {
                // The cast relies on New opening the wizard for this account; account 12345 would
                // bring another dialog here.
                work(static_cast<TF_RemessaPlugBoleto&>(d));
                return int(QDialog::Rejected);
            });
            lista.B_Novo->click();
        });
    }

    // The add dialog of a new remittance of account 12345, where work runs
    // (it ends the dialog, or the dialog is cancelled).
    void adiciona(const std::function<void(TF_ArquivoRemessaDetalheAdiciona&)>& work)
    {
        // Three windows deep: the list opens the detail, which opens the add dialog. Each callback
        // is queued before the click that needs it.
        listaModal([this, work](TF_ArquivoRemessa& lista) {
            escolheConta(lista, QStringLiteral("12345"));
            detalheModal([this, work](TF_ArquivoRemessaDetalhe& detalhe) {
                dialogs->answerModal([work](QDialog& d) {
                    auto& a = static_cast<TF_ArquivoRemessaDetalheAdiciona&>(d);
                    work(a);
                    // Hands back the result the steps left, so a dialog ended by OK counts as
                    // accepted and one ended by Cancela as rejected.
                    return a.result();
                });
                detalhe.b_Adiciona->click();
            });
            lista.B_Novo->click();
        });
    }

private:
    // The control that leaves the search a step opens (none: Esc).
    QString m_saiDaPesquisaPor;
};

// --- The wizard's first page ------------------------------------------------------------------

TEST_F(OpcoesDeFiltro, WizardOptionsStayOneAndAdicionaActsOnTheChosenOne)
{
    // Todas and Pasta Fechada are expected to link the four instructions of account 77777, 5000 to
    // 5003, and borderô 55 just 5002 and 5003. The edits hold numbers that would raise a box if
    // checked, so a case with no boxes shows that the edit left behind was ignored. The last three
    // cases show when a check does happen: on Tab within the option, and on Adiciona for the
    // chosen option.
    const QList<Caso> casos{
        {"the operator's road: single title, its search, Esc, Borderô, Todas",
         {clique("RB_TituloAvuslo"), pesquisa("ztP_Avulsos"), clique("RB_Bordero"), clique("RB_Todas"), clique("B_Adiciona")},
         "RB_Todas", {}, (QList<int>{5000, 5001, 5002, 5003})},
        {"the road twice over: each choice shows at once and Adiciona acts on the last",
         {clique("RB_TituloAvuslo"), pesquisa("ztP_Avulsos"), clique("RB_Bordero"), clique("RB_Todas"), clique("RB_Bordero"),
          clique("RB_Todas"), clique("B_Adiciona")},
         "RB_Todas", {}, (QList<int>{5000, 5001, 5002, 5003})},
        {"the search left by its Cancela button, then Borderô, Todas and Borderô with a number",
         {clique("RB_TituloAvuslo"), pesquisaCancelada("ztP_Avulsos"), clique("RB_Bordero"), clique("RB_Todas"),
          clique("RB_Bordero"), digita("EDT_Bordero", QStringLiteral("55")), clique("B_Adiciona")},
         "RB_Bordero", {}, (QList<int>{5002, 5003})},
        {"a title not found left for Borderô: no box, Borderô's number links",
         {clique("RB_TituloAvuslo"), digita("EDT_Avulso", QStringLiteral("abc")), clique("RB_Bordero"),
          digita("EDT_Bordero", QStringLiteral("55")), clique("B_Adiciona")},
         "RB_Bordero", {}, (QList<int>{5002, 5003})},
        {"the same with press and release delivered together",
         {cliqueJunto("RB_TituloAvuslo"), digita("EDT_Avulso", QStringLiteral("abc")), cliqueJunto("RB_Bordero"),
          digita("EDT_Bordero", QStringLiteral("55")), cliqueJunto("B_Adiciona")},
         "RB_Bordero", {}, (QList<int>{5002, 5003})},
        {"a borderô not found left for Todas: Todas links, no box",
         {clique("RB_Bordero"), digita("EDT_Bordero", QStringLiteral("abc")), clique("RB_Todas"), clique("B_Adiciona")},
         "RB_Todas", {}, (QList<int>{5000, 5001, 5002, 5003})},
        {"a disabled title edit keeps its earlier number and is not checked by Adiciona",
         {clique("RB_TituloAvuslo"), digita("EDT_Avulso", QStringLiteral("999")), cliqueJunto("RB_PastaFechada"),
          cliqueJunto("B_Adiciona")},
         "RB_PastaFechada", {}, (QList<int>{5000, 5001, 5002, 5003})},
        {"tabbing out of the borderô within its option still checks it",
         {clique("RB_Bordero"), digita("EDT_Bordero", QStringLiteral("abc")), aperta(Qt::Key_Tab)},
         "RB_Bordero", {QStringLiteral("Borderô Não Encontrado")}, {}},
        {"Adiciona checks the chosen option's edit: a borderô not found links nothing",
         {clique("RB_Bordero"), digita("EDT_Bordero", QStringLiteral("abc")), clique("B_Adiciona")},
         "RB_Bordero", {QStringLiteral("Borderô Não Encontrado")}, {}},
        {"an empty borderô is refused once, and the title edit's old number raises nothing",
         {clique("RB_TituloAvuslo"), digita("EDT_Avulso", QStringLiteral("abc")), clique("RB_Bordero"), clique("B_Adiciona")},
         "RB_Bordero", {QStringLiteral("É necessário informar o título Bordero para continuar.")}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Frees the instructions linked by the case before. It must come before the deletion,
        // since it finds them through the remittances about to go.
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = NULL WHERE SEQUENCIAL_REMESSA IN"
                                    " (SELECT SEQUENCIAL_REMESSA FROM TORVA_FIN.REMESSA WHERE DATA >= :1)"),
                     {QDateTime(kAgora.date(), QTime(0, 0))});
        // The date spares remittance 900 of a month earlier, which the wizard needs for its bank.
        db().ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.REMESSA WHERE DATA >= :1"), {QDateTime(kAgora.date(), QTime(0, 0))});
        // Tells whether the wizard opened at all. If it did not, none of the checks in the
        // callback would run and the case would pass unnoticed.
        bool abriu = false;
        assistente([&](TF_RemessaPlugBoleto& w) {
            abriu = true;
            // Real key presses go to the active window, so nothing below makes sense unless the
            // wizard is active.
            ASSERT_TRUE(ativa(w));
            // Created once the wizard is open, so it handles what the steps raise and not the
            // windows that led here.
            const std::unique_ptr<CaixasReais> caixasDoCaso = caixasReais();
            CaixasReais& caixas = *caixasDoCaso;
            // A refusal does not stand under "Adicionando os Títulos".
            caixas.comACaixaAberta = [&w] { EXPECT_FALSE(w.LBL_Aviso->isVisible()); };
            // The steps run in order in one wizard, so the text typed in an edit is still there
            // after another option is chosen.
            for (const Passo& p : c.passos)
                faz(w, p);
            // Compares the whole list, so it fails on a second checked option as well as on a
            // wrong one.
            EXPECT_EQ(marcadas(w), QStringList{QString::fromLatin1(c.escolhida)});
            // Same texts, same order and same number: a refusal shown twice would fail here.
            EXPECT_EQ(caixas.textos, c.caixas);
            // A box that opened on top of another would push this above 1.
            EXPECT_LE(caixas.maisAbertas, 1);
            EXPECT_FALSE(w.LBL_Aviso->isVisible());
            // Read with the wizard still open, because Adiciona has already stored the links by
            // then.
            EXPECT_EQ(vinculadas(), c.vinculadas);
        });
        EXPECT_TRUE(abriu);
    }
}

// The account's first run: the list shows no remittance, so the bank key of
// the look-ups holds 0 and they list nothing; a title or borderô number
// typed into its edit is what Adiciona uses, with no not-found box on the way
// and no click lost.
TEST_F(OpcoesDeFiltro, OnTheAccountsFirstRunTheTypedNumberIsWhatAdicionaUses)
{
    // Takes away the one remittance the fixture gave account 13, which turns the account into one
    // that has never sent anything.
    db().ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_CONTA_CORRENTE = 13"));
    // The typed text itself must reach Adiciona: T-2000 links 5000, T-2001 links 5001 and borderô
    // 55 links 5002 and 5003. T-9999 matches no title, so it links nothing and raises no box.
    const QList<Caso> casos{
        {"a title typed, then Adiciona",
         {clique("RB_TituloAvuslo"), digita("EDT_Avulso", QStringLiteral("T-2000")), clique("B_Adiciona")},
         "RB_TituloAvuslo", {}, QList<int>{5000}},
        {"the same with press and release delivered together",
         {cliqueJunto("RB_TituloAvuslo"), digita("EDT_Avulso", QStringLiteral("T-2001")), cliqueJunto("B_Adiciona")},
         "RB_TituloAvuslo", {}, QList<int>{5001}},
        {"a title typed and left by Tab, then Adiciona",
         {clique("RB_TituloAvuslo"), digita("EDT_Avulso", QStringLiteral("T-2000")), aperta(Qt::Key_Tab), clique("B_Adiciona")},
         "RB_TituloAvuslo", {}, QList<int>{5000}},
        {"a number no title has: no box either, and nothing to link",
         {clique("RB_TituloAvuslo"), digita("EDT_Avulso", QStringLiteral("T-9999")), clique("B_Adiciona")},
         "RB_TituloAvuslo", {}, {}},
        {"a borderô typed, then Adiciona",
         {clique("RB_Bordero"), digita("EDT_Bordero", QStringLiteral("55")), clique("B_Adiciona")},
         "RB_Bordero", {}, (QList<int>{5002, 5003})},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Brings the account back to its first run: the links go first, then the remittances made
        // today. Otherwise the second case would already find an earlier remittance.
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = NULL WHERE SEQUENCIAL_REMESSA IN"
                                    " (SELECT SEQUENCIAL_REMESSA FROM TORVA_FIN.REMESSA WHERE DATA >= :1)"),
                     {QDateTime(kAgora.date(), QTime(0, 0))});
        db().ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.REMESSA WHERE DATA >= :1"), {QDateTime(kAgora.date(), QTime(0, 0))});
        bool abriu = false;
        assistente([&](TF_RemessaPlugBoleto& w) {
            abriu = true;
            ASSERT_TRUE(ativa(w));
            const std::unique_ptr<CaixasReais> caixas = caixasReais();
            // Includes the Tab case, where leaving the edit sets off its check and must still
            // raise no box.
            for (const Passo& p : c.passos)
                faz(w, p);
            EXPECT_EQ(marcadas(w), QStringList{QString::fromLatin1(c.escolhida)});
            EXPECT_EQ(caixas->textos, c.caixas);
            EXPECT_EQ(vinculadas(), c.vinculadas);
        });
        EXPECT_TRUE(abriu);
    }
}

// Leaving either add window by its Cancela (or the wizard by Esc) with an
// edit holding a number not found: the window closes without a box, and
// nothing is linked.
TEST_F(OpcoesDeFiltro, CancelaLeavesBothAddWindowsWithoutCheckingTheEditLeftBehind)
{
    // No expected values here, because the outcome is the same for the four cases: window closed,
    // no box, nothing linked.
    const struct {
        const char* nome;
        QList<Passo> passos;
    } doAssistente[] = {
        {"a title not found, then Cancela", {clique("RB_TituloAvuslo"), digita("EDT_Avulso", QStringLiteral("abc")), clique("B_Sair")}},
        {"the same with press and release delivered together",
         {clique("RB_Bordero"), digita("EDT_Bordero", QStringLiteral("999")), cliqueJunto("B_Sair")}},
        {"a borderô not found, then Esc", {clique("RB_Bordero"), digita("EDT_Bordero", QStringLiteral("999")), aperta(Qt::Key_Escape)}},
        {"a title not found, then Alt+C", {clique("RB_TituloAvuslo"), digita("EDT_Avulso", QStringLiteral("abc")), atalho(Qt::Key_C)}},
    };
    for (const auto& c : doAssistente) {
        SCOPED_TRACE(c.nome);
        bool abriu = false;
        assistente([&](TF_RemessaPlugBoleto& w) {
            abriu = true;
            ASSERT_TRUE(ativa(w));
            const std::unique_ptr<CaixasReais> caixas = caixasReais();
            // The last step closes the window, yet faz can still count its options afterwards, as
            // the window object lives until the callback returns.
            for (const Passo& p : c.passos)
                faz(w, p);
            // whatever a check left waiting would have shown by now
            QTest::qWait(50);
            // Shows that the last step really left the wizard. A check that refused to let the
            // focus go would keep it open.
            EXPECT_FALSE(w.isVisible());
            EXPECT_EQ(caixas->textos, QStringList());
        });
        EXPECT_TRUE(abriu);
        // Needs no clean-up between cases, since a case that passes has linked nothing.
        EXPECT_EQ(vinculadas(), QList<int>());
    }
    // In this dialog cxRadioButton5 goes with Edit3 for the borderô and cxRadioButton3 with Edit2
    // for the title.
    const struct {
        const char* nome;
        QList<Passo> passos;
    } doAdiciona[] = {
        {"a borderô not found, then Cancela", {clique("cxRadioButton5"), digita("Edit3", QStringLiteral("999")), clique("B_Cancela")}},
        {"a title not found, then Cancela pressed and released together",
         {clique("cxRadioButton3"), digita("Edit2", QStringLiteral("abc")), cliqueJunto("B_Cancela")}},
        {"a borderô not found, then Alt+C", {clique("cxRadioButton5"), digita("Edit3", QStringLiteral("999")), atalho(Qt::Key_C)}},
    };
    for (const auto& c : doAdiciona) {
        SCOPED_TRACE(c.nome);
        bool abriu = false;
        adiciona([&](TF_ArquivoRemessaDetalheAdiciona& a) {
            abriu = true;
            ASSERT_TRUE(ativa(a));
            {
                // Lives in a block of its own, so the real boxes are over before the fallback
                // below.
                const std::unique_ptr<CaixasReais> caixas = caixasReais();
                for (const Passo& p : c.passos)
                    faz(a, p);
                // Gives a check that was put off the time to show its box before the texts are
                // compared.
                QTest::qWait(50);
                EXPECT_FALSE(a.isVisible());
                EXPECT_EQ(caixas->textos, QStringList());
            }
            // Reached if the steps did not close the dialog: it is ended here so that the windows
            // beneath can close too and the next case can run.
            if (a.isVisible())
                a.B_Cancela->click();
        });
        EXPECT_TRUE(abriu);
        EXPECT_EQ(vinculadas(), QList<int>());
    }
}

// --- The remittance's add dialog -------------------------------------------------------------

TEST_F(OpcoesDeFiltro, AddDialogOptionsStayOneAndOkActsOnTheChosenOne)
{
    // The key of the demo's instruction is read from the database, so its place among 5100 to 5102
    // is not known beforehand.
    QList<int> todas{instrucaoDoTitulo1000(), 5100, 5101, 5102};
    // vinculadas returns the keys in ascending order, and the comparison is by position.
    std::sort(todas.begin(), todas.end());
    // T-2100 is expected to link 5100 and borderô 56 to link 5101 and 5102. Unlike the wizard's
    // Adiciona, OK raises no not-found box: 999 closes the dialog with nothing linked, while abc
    // fails its conversion to a number. The not-found box comes from leaving the edit by Tab
    // within the option. The Alt+O cases repeat the click cases, since a shortcut must not change
    // the outcome.
    const QList<Caso> casos{
        {"a borderô not found left for Título Avulso: the title links, no box",
         {clique("cxRadioButton5"), digita("Edit3", QStringLiteral("abc")), clique("cxRadioButton3"),
          digita("Edit2", QStringLiteral("T-2100")), clique("B_OK")},
         "cxRadioButton3", {}, QList<int>{5100}},
        {"the title's search left by Esc, then Borderô, Todas, Borderô, Pastas Fechadas: OK acts on the last",
         {clique("cxRadioButton3"), pesquisa("ztPesquisa1"), clique("cxRadioButton5"), clique("cxRadioButton1"),
          clique("cxRadioButton5"), clique("cxRadioButton4"), clique("B_OK")},
         "cxRadioButton4", {}, todas},
        {"the borderô's search left by its Cancela button, then Título Avulso with a number",
         {clique("cxRadioButton5"), pesquisaCancelada("ztPesquisa3"), clique("cxRadioButton3"),
          digita("Edit2", QStringLiteral("T-2100")), clique("B_OK")},
         "cxRadioButton3", {}, QList<int>{5100}},
        {"after the borderô's not-found box, Título Avulso is chosen and OK acts on it",
         {clique("cxRadioButton5"), digita("Edit3", QStringLiteral("999")), aperta(Qt::Key_Tab), clique("cxRadioButton3"),
          digita("Edit2", QStringLiteral("T-2100")), clique("B_OK")},
         "cxRadioButton3", {QStringLiteral("Borderô Não Encontrado")}, QList<int>{5100}},
        {"the same with press and release delivered together",
         {cliqueJunto("cxRadioButton5"), digita("Edit3", QStringLiteral("abc")), cliqueJunto("cxRadioButton3"),
          digita("Edit2", QStringLiteral("T-2100")), cliqueJunto("B_OK")},
         "cxRadioButton3", {}, QList<int>{5100}},
        {"a disabled borderô edit holding a number is not checked by OK",
         {clique("cxRadioButton5"), digita("Edit3", QStringLiteral("999")), cliqueJunto("cxRadioButton4"),
          cliqueJunto("B_OK")},
         "cxRadioButton4", {}, todas},
        {"OK keeps the focus in the borderô: a text that is no number fails its conversion, nothing linked",
         {clique("cxRadioButton5"), digita("Edit3", QStringLiteral("abc")), clique("B_OK")},
         "cxRadioButton5", {QStringLiteral("'abc' não é um valor de ponto flutuante válido")}, {}},
        {"a borderô not found, checked by leaving it, then OK: one box, then nothing linked",
         {clique("cxRadioButton5"), digita("Edit3", QStringLiteral("999")), aperta(Qt::Key_Tab), clique("B_OK")},
         "cxRadioButton5", {QStringLiteral("Borderô Não Encontrado")}, {}},
        {"a borderô found links its titles",
         {clique("cxRadioButton5"), digita("Edit3", QStringLiteral("56")), clique("B_OK")},
         "cxRadioButton5", {}, (QList<int>{5101, 5102})},
        // OK's letter does what the click does, from the edit as it stands.
        {"a borderô found, then Alt+O: its titles link",
         {clique("cxRadioButton5"), digita("Edit3", QStringLiteral("56")), atalho(Qt::Key_O)},
         "cxRadioButton5", {}, (QList<int>{5101, 5102})},
        {"a borderô not found, then OK: the dialog closes, no box, nothing linked",
         {clique("cxRadioButton5"), digita("Edit3", QStringLiteral("999")), clique("B_OK")}, "cxRadioButton5", {}, {}},
        {"a borderô not found, then Alt+O: as the click",
         {clique("cxRadioButton5"), digita("Edit3", QStringLiteral("999")), atalho(Qt::Key_O)}, "cxRadioButton5", {}, {}},
        {"a borderô that is no number, then Alt+O: its conversion fails as on the click",
         {clique("cxRadioButton5"), digita("Edit3", QStringLiteral("abc")), atalho(Qt::Key_O)},
         "cxRadioButton5", {QStringLiteral("'abc' não é um valor de ponto flutuante válido")}, {}},
        {"a title typed, then Alt+O: it links",
         {clique("cxRadioButton3"), digita("Edit2", QStringLiteral("T-2100")), atalho(Qt::Key_O)},
         "cxRadioButton3", {}, QList<int>{5100}},
        {"a borderô not found, checked by leaving it, then Alt+O: one box, then nothing linked",
         {clique("cxRadioButton5"), digita("Edit3", QStringLiteral("999")), aperta(Qt::Key_Tab), atalho(Qt::Key_O)},
         "cxRadioButton5", {QStringLiteral("Borderô Não Encontrado")}, {}},
        {"tabbing out of the borderô within its option still checks it",
         {clique("cxRadioButton5"), digita("Edit3", QStringLiteral("abc")), aperta(Qt::Key_Tab)},
         "cxRadioButton5", {QStringLiteral("Borderô Não Encontrado")}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        bool abriu = false;
        adiciona([&](TF_ArquivoRemessaDetalheAdiciona& a) {
            abriu = true;
            ASSERT_TRUE(ativa(a));
            {
                // The inner block ends the real boxes before the dialog is closed by the fallback.
                const std::unique_ptr<CaixasReais> caixasDoCaso = caixasReais();
                CaixasReais& caixas = *caixasDoCaso;
                for (const Passo& p : c.passos)
                    faz(a, p);
                // Holds for cases that ended in OK as well, since the closed dialog keeps its
                // options until the callback returns.
                EXPECT_EQ(marcadas(a), QStringList{QString::fromLatin1(c.escolhida)});
                EXPECT_EQ(caixas.textos, c.caixas);
                EXPECT_LE(caixas.maisAbertas, 1);
            }
            // The links are already stored when OK has been handled, before the detail window gets
            // control back.
            EXPECT_EQ(vinculadas(), c.vinculadas);
            // Cases that end in a failed conversion or a Tab leave the dialog open, and it has to
            // be cancelled for the windows beneath to close.
            if (a.isVisible())
                a.B_Cancela->click();
        });
        EXPECT_TRUE(abriu);
        // The detail window asks nothing of a remittance left empty.
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = NULL WHERE SEQUENCIAL_REMESSA IN"
                                    " (SELECT SEQUENCIAL_REMESSA FROM TORVA_FIN.REMESSA WHERE DATA >= :1)"),
                     {QDateTime(kAgora.date(), QTime(0, 0))});
        // Comes after the unlinking, which finds its rows through these remittances. The clean-up
        // follows the case here, with the windows already closed, so the next case starts with its
        // instructions pending again.
        db().ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.REMESSA WHERE DATA >= :1"), {QDateTime(kAgora.date(), QTime(0, 0))});
    }
}

} // namespace
