// The service-remittance wizard of "PM" accounts, driven from the remittance
// list's New: remittances per service code, the options' selections, the
// result page, Cancela, failures, and the batch of a wizard remittance sent
// to the stand-in service with its failure list.
#include "AntesDaCaixa.h"
#include "RemessaWindows.h"
#include "RoteiroModal.h"
#include "Teclado.h"
#include "standins/ServicoPlugBoletoSimulado.h"
#include "boleto_service/U_PlugBoleto.h"
#include "core/CoreTestSupport.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "platform/ui/DialogService.h"
#include "workbench/ExibeJanela.h"
#include "workbench/remessa/TF_RemessaPlugBoleto.h"
#include <QCheckBox>
#include <algorithm>
#include <sqlite3.h>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

using namespace workbenchtest;

namespace {

// The moment most tests run at; the constructor sets both clocks to it. It lies after each
// instruction date the fixture writes (10 to 15 December 2026), so none of them is in the future
// when the wizard looks for pending instructions.
const QDateTime kAgora(QDate(2026, 12, 17), QTime(10, 0));

// Account 13 ("PM", number 77777, bank 237, company 1) with titles of its own.
// Service codes: 1, 2, 4 and 6 (the demo's occurrences).
class RemessaPlugBoletoTest : public RemessaWindowsTest {
protected:
    // Code 1 gets instructions 5000, 5001 and 5004, code 2 gets 5002 and 5005, code 6 gets 5003,
    // and code 4 gets none. A run over everything therefore yields three remittances with 3, 2 and
    // 1 instructions and one empty remittance for code 4. The expected strings throughout the
    // tests rest on this split.
    RemessaPlugBoletoTest()
    {
        // The first argument is the server's time and the second the computer's. They agree here;
        // the test of the result page's date sets them apart.
        relogios(kAgora, kAgora);
        // title, number, bordero, account
        titulo(2000, "PB-2000", QVariant(), 13);
        titulo(2001, "PB-2001", QVariant(), 13);
        titulo(2002, "PB-2002", QVariant(), 13);
        titulo(2003, "PB-2003", QVariant(), 13);
        // Borderô 55 belongs to the titles 2004 and 2005, not to their instructions. The borderô
        // option finds both through it, and as their codes differ (1 and 2) even this small
        // selection makes two remittances.
        titulo(2004, "PB-2004", 55, 13);
        titulo(2005, "PB-2005", 55, 13);
        // instruction, code, title, date, bordero of the instruction
        instrucao(5000, 1, 2000, QDateTime(QDate(2026, 12, 10), QTime(9, 0)));
        instrucao(5001, 1, 2001, QDateTime(QDate(2026, 12, 12), QTime(15, 30)));
        instrucao(5002, 2, 2002, QDateTime(QDate(2026, 12, 12), QTime(8, 0)));
        instrucao(5003, 6, 2003, QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
        // The instruction starts with borderô 7 while its title has 55. A run by borderô
        // overwrites the 7, so undoing it must bring back the old number and not just clear the
        // column; 5005, which starts with NULL, covers the other case.
        instrucao(5004, 1, 2004, QDateTime(QDate(2026, 12, 15), QTime(8, 0)), 7);
        instrucao(5005, 2, 2005, QDateTime(QDate(2026, 12, 15), QTime(8, 0)));
    }

    void titulo(int id, const char* numero, const QVariant& bordero, int conta)
    {
        db().ExecSQL(QStringLiteral(
                         "INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO,"
                         " CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE,"
                         " ID_ESPECIE_COBRANCA, CODIGO_ESPECIE, VALOR, DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL,"
                         " CODIGO_INDICE, ID_INTEGRACAO_PLUGBOLETO, SEQUENCIAL_BORDERO, SITUACAO_APROVACAO)"
                         " VALUES (:1, :2, :3, 237, 1, 1, 100, :4, 1, 'DM', :5, :6, :7, :7, 1, :8, :9, 'A')"),
                     {id, QString::fromLatin1(numero), QString::number(id), conta, 100.0 + id % 100,
                      QDateTime(QDate(2026, 12, 1), QTime(0, 0)), QDateTime(QDate(2027, 1, 20), QTime(0, 0)),
                      QStringLiteral("ID%1").arg(id), bordero});
    }

    // A NULL remittance is what makes the instruction pending, and status 'A' marks it approved.
    // The borderô here is the instruction's own column, separate from that of its title.
    void instrucao(int id, int codigo, int titulo, const QDateTime& data, const QVariant& bordero = QVariant())
    {
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_REMESSA,"
                                    " CODIGO_INSTRUCAO_COBRANCA, SEQUENCIAL_TITULO_RECEBER, DATA, USUARIO, SITUACAO_APROVACAO,"
                                    " SEQUENCIAL_BORDERO) VALUES (:1, NULL, :2, :3, :4, 'KELMORAN', 'A', :5)"),
                     {id, codigo, titulo, data, bordero});
    }

    // The list of account 77777; New opens the wizard, where work runs.
    void assistente(const std::function<void(TF_RemessaPlugBoleto&)>& work)
    {
        // Everything is scripted before it happens: the handler for the wizard has to be in place
        // before New is clicked, because the click does not return until the wizard's modal run
        // has ended. Checks after the click thus see the state the closed wizard left.
        listaModal([this, work](TF_ArquivoRemessa& lista) {
            escolheConta(lista, QStringLiteral("77777"));
            dialogs->answerModal([work](QDialog& d) {
                // The cast is unchecked, so the next modal dialog has to be the wizard; the
                // comparison with the global pointer catches another one.
                auto& w = static_cast<TF_RemessaPlugBoleto&>(d);
                EXPECT_EQ(F_RemessaPlugBoleto, &w);
                work(w);
                return int(QDialog::Rejected);
            });
            lista.B_Novo->click();
            // The global pointer must be cleared when the wizard goes, or later code would take a
            // closed wizard for an open one.
            EXPECT_EQ(F_RemessaPlugBoleto, nullptr);
        });
    }

    // Próximo, then the result page's driver.
    void proximo(TF_RemessaPlugBoleto& w, const std::function<void(TF_RemessaPlugBoleto_Detalhe&)>& work)
    {
        // Runs inside the wizard's own handler, so the result page is a modal nested in the
        // wizard's. The answer is queued before the click for the same reason as in assistente. If
        // Próximo opens no page, work does not run; callers that depend on it count the pages.
        dialogs->answerModal([work](QDialog& d) {
            work(static_cast<TF_RemessaPlugBoleto_Detalhe&>(d));
            return int(QDialog::Rejected);
        });
        w.B_Proximo->click();
    }

    // remittance id of each linked instruction, by instruction
    QMap<int, int> vinculos()
    {
        // The map is keyed by instruction, so keys() comes out in ascending order and can be
        // compared directly with an ascending list of ids. Instructions without a remittance are
        // left out, which makes an empty map mean that nothing is linked.
        QMap<int, int> r;
        kel::db::Query q(&db());
        q.setSQL(QStringLiteral("SELECT SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_REMESSA FROM TORVA_FIN.INSTRUCAO_TITULO"
                                " WHERE SEQUENCIAL_REMESSA IS NOT NULL ORDER BY 1"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            r.insert(q.FieldByName(QStringLiteral("SEQUENCIAL_INSTRUCAO_RECEBER")).AsInteger(),
                     q.FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsInteger());
        return r;
    }

    // The code and number of each remittance of account 13, by id.
    QStringList remessas()
    {
        // Each entry reads number:code x count; "2:1x3" is remittance number 2 holding three
        // instructions of code 1. MAX picks the code, which is enough because a remittance is
        // expected to hold a single code. An empty remittance left behind still gives an entry,
        // with count 0, so the comparisons catch it.
        QStringList r;
        kel::db::Query q(&db());
        q.setSQL(QStringLiteral(
            "SELECT R.NUMERO_REMESSA, (SELECT MAX(I.CODIGO_INSTRUCAO_COBRANCA) FROM TORVA_FIN.INSTRUCAO_TITULO I"
            " WHERE I.SEQUENCIAL_REMESSA = R.SEQUENCIAL_REMESSA) AS CODIGO,"
            " (SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO I WHERE I.SEQUENCIAL_REMESSA = R.SEQUENCIAL_REMESSA) AS QTDE"
            " FROM TORVA_FIN.REMESSA R WHERE R.SEQUENCIAL_CONTA_CORRENTE = 13 ORDER BY R.NUMERO_REMESSA"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            r << QStringLiteral("%1:%2x%3")
                     .arg(q.FieldByName(QStringLiteral("NUMERO_REMESSA")).AsString(),
                          q.FieldByName(QStringLiteral("CODIGO")).AsString(), q.FieldByName(QStringLiteral("QTDE")).AsString());
        return r;
    }

    // Counts the working rows kept under one key. The tests use keys 99 and 77: each has four rows
    // while a full run is open, one per service code, and none once the run is concluded or given
    // up.
    int chave(int k) { return valor(QStringLiteral("SELECT COUNT(*) FROM TORVA.CLAUSULA_IN WHERE CHAVE = :1"), {k}).toInt(); }

    // Everything a run may change, as text.
    QString estado()
    {
        // Dumps the instructions' links and borderôs, the remittances and the working keys into
        // one text. Comparing the text from before and after a run proves that it was undone in
        // all these places at once. Each query has a fixed order, so equal data gives equal text.
        QString s;
        for (const char* sql : {"SELECT SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_REMESSA, SEQUENCIAL_BORDERO FROM "
                                "TORVA_FIN.INSTRUCAO_TITULO ORDER BY 1",
                                "SELECT SEQUENCIAL_REMESSA, NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE FROM TORVA_FIN.REMESSA ORDER BY 1",
                                "SELECT CHAVE, NUMERO FROM TORVA.CLAUSULA_IN WHERE CHAVE IN (77, 99, 0) ORDER BY 1, 2"}) {
            kel::db::Query q(&db());
            q.setSQL(QString::fromLatin1(sql));
            q.Open();
            for (q.First(); !q.Eof(); q.Next()) {
                // Each field ends with a bar and each row with a line break, so values of
                // neighbouring columns cannot run together: 1 and 23 differ from 12 and 3.
                for (int i = 0; i < q.FieldCount(); ++i)
                    s += q.Fields(i).AsString() + QLatin1Char('|');
                s += QLatin1Char('\n');
            }
        }
        return s;
    }
};

// One way of choosing instructions and what must come of it after the run is concluded.
struct CasoOpcao {
    const char* nome;
    // Sets the option and its inputs on the first page; the test itself presses Adiciona
    // afterwards.
    std::function<void(TF_RemessaPlugBoleto&)> escolhe;
    QList<int> vinculadas;        // instructions linked by the run
    QStringList remessas;         // "number:code xcount" of account 13
};

// For each option: reset the links, choose, add, go to the result page, conclude, then compare the
// database with the case. While the run is open there is one remittance per service code, even for
// codes with nothing selected; after Concluir just those with instructions remain.
TEST_F(RemessaPlugBoletoTest, EachOptionLinksItsInstructionsOneRemittancePerCode)
{
    // The numbers of the remaining remittances have no gaps: with everything selected, code 6 gets
    // number 3 although the empty remittance of code 4 existed during the run.
    const QList<CasoOpcao> casos{
        {"Todas", [](TF_RemessaPlugBoleto& w) { w.RB_Todas->click(); }, {5000, 5001, 5002, 5003, 5004, 5005},
         {"1:1x3", "2:2x2", "3:6x1"}},
        {"GeradasEm, whole last day",
         [](TF_RemessaPlugBoleto& w) {
             // First and last day are the same. Instruction 5001 is dated 15:30 on the 12th, so it
             // is found only if the end of the range covers the whole day and not just its
             // midnight; 5000 (the 10th) and 5003 (the 14th) fall outside.
             w.RB_GeradasEm->click();
             w.CXD_DataInicial->setDate(QDate(2026, 12, 12));
             w.CXD_DataFinal->setDate(QDate(2026, 12, 12));
         },
         {5001, 5002}, {"1:1x1", "2:2x1"}},
        {"TituloAvulso",
         [](TF_RemessaPlugBoleto& w) {
             // PB-2002 has a single instruction, of code 2. Its remittance gets number 1, which
             // shows that the empty one of code 1 takes no number from the final sequence.
             w.RB_TituloAvuslo->click();
             w.EDT_Avulso->setText(QStringLiteral("PB-2002"));
         },
         {5002}, {"1:2x1"}},
        {"Bordero",
         [](TF_RemessaPlugBoleto& w) {
             // Matches the borderô of the titles: 5004 is found although its own borderô column
             // says something else at this point.
             w.RB_Bordero->click();
             w.EDT_Bordero->setText(QStringLiteral("55"));
         },
         {5004, 5005}, {"1:1x1", "2:2x1"}},
        {"PastaFechada with species",
         [](TF_RemessaPlugBoleto& w) {
             // The fixture's titles all have species DM, so the filter lets each of them through
             // and the result equals that of "Todas". The box is clicked first because its edit is
             // disabled until then.
             w.RB_PastaFechada->click();
             w.CHK_Especie->click();
             w.EDT_Especie->setText(QStringLiteral("DM"));
         },
         {5000, 5001, 5002, 5003, 5004, 5005}, {"1:1x3", "2:2x2", "3:6x1"}},
    };
    // The cases share one database, so each starts by clearing the links and deleting the
    // remittances. Without the deletion the numbering would go on from the previous case and the
    // expected "1:" would not match.
    for (const CasoOpcao& c : casos) {
        SCOPED_TRACE(c.nome);
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = NULL"));
        db().ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.REMESSA"));
        // Counts the visits to the result page. The checks inside its handler would pass silently
        // if the page did not open; the count of 1 after the run rules that out.
        int paginas = 0;
        assistente([&](TF_RemessaPlugBoleto& w) {
            c.escolhe(w);
            w.B_Adiciona->click();
            // The grid holds the instructions of all codes together, so its count is that of the
            // whole selection and not of one remittance.
            EXPECT_EQ(w.CDS_InstrucaoTitulo->RecordCount(), c.vinculadas.size());
            // Every service code got a remittance; the empty ones are gone again.
            EXPECT_EQ(w.ListaRemessas().size(), 4);
            // Both working keys have a row for each of the four remittances, the empty ones
            // included.
            EXPECT_EQ(chave(99), 4);
            EXPECT_EQ(chave(77), 4);
            if (QString::fromLatin1(c.nome) == QLatin1String("Todas"))
                testsupport::saveScreenshot(w, QStringLiteral("remessa_plugboleto_instrucoes"));
            proximo(w, [&](TF_RemessaPlugBoleto_Detalhe& p) {
                ++paginas;
                // The first page is hidden, not closed, while the result page is up; w stays valid
                // and can be asked for its state in here.
                EXPECT_FALSE(w.isVisible());
                EXPECT_EQ(p.CDS_Geradas->RecordCount(), c.remessas.size());
                if (QString::fromLatin1(c.nome) == QLatin1String("Todas"))
                    testsupport::saveScreenshot(p, QStringLiteral("remessa_plugboleto_geradas"));
                p.B_Concluir->click();
                // Read right after the click, while the result page's handler is still running:
                // Concluir marks the run as concluded at once, and that mark is what keeps the
                // wizard from undoing it on closing.
                EXPECT_TRUE(w.ConcluiuWizard());
            });
        });
        EXPECT_EQ(paginas, 1);
        // Both sides are in ascending order, so the comparison covers exactly which instructions
        // were linked, with none too many.
        EXPECT_EQ(vinculos().keys(), c.vinculadas);
        EXPECT_EQ(remessas(), c.remessas);
        // Concluding has to clean up the working rows as well; leftovers would be seen by the next
        // run.
        EXPECT_EQ(chave(99), 0);
        EXPECT_EQ(chave(77), 0);
    }
    // The other account's and the other banks' instructions stay pending.
    EXPECT_TRUE(valor("SELECT SEQUENCIAL_REMESSA FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1000").isNull());
}

// Follows the borderô through a run that is cancelled: 5004 goes from 7 to 55 when it is added and
// back to 7 at the end, and 5005 from NULL to 55 and back to NULL. The comparison of the whole
// state also covers links, remittances and working keys.
TEST_F(RemessaPlugBoletoTest, BorderoOptionWritesTheBorderoAndCancelaGivesEverythingBack)
{
    const QString antes = estado();
    assistente([&](TF_RemessaPlugBoleto& w) {
        w.RB_Bordero->click();
        w.EDT_Bordero->setText(QStringLiteral("55"));
        w.B_Adiciona->click();
        // An ASSERT inside a lambda returns from that lambda alone. The modal still ends through
        // the surrounding handler, and the checks after the run are still made.
        ASSERT_EQ(w.CDS_InstrucaoTitulo->RecordCount(), 2);
        EXPECT_EQ(valor("SELECT SEQUENCIAL_BORDERO FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_INSTRUCAO_RECEBER = 5004").toInt(), 55);
        // A second Adiciona with another option adds to the same run.
        w.RB_TituloAvuslo->click();
        w.EDT_Avulso->setText(QStringLiteral("PB-2000"));
        w.B_Adiciona->click();
        // Two instructions of borderô 55 plus 5000, which belongs to PB-2000: Adiciona adds to the
        // selection instead of replacing it.
        EXPECT_EQ(w.CDS_InstrucaoTitulo->RecordCount(), 3);
        w.B_Sair->click();
    });
    EXPECT_EQ(estado(), antes);
}

TEST_F(RemessaPlugBoletoTest, RemoveTakesTheMarkedInstructionByItsOwnKey)
{
    // Two instructions of the same title: removing one keeps the other.
    instrucao(5010, 1, 2002, QDateTime(QDate(2026, 12, 13), QTime(8, 0)));
    // No option is chosen here. The count of 7 (the fixture's six and 5010) shows that the page
    // opens with the option that takes everything.
    assistente([&](TF_RemessaPlugBoleto& w) {
        w.B_Adiciona->click();
        ASSERT_EQ(w.CDS_InstrucaoTitulo->RecordCount(), 7);
        // Locate is both the check that the row is there and the move of the cursor to it; Edit
        // below works on the current row, so the tick would land elsewhere without it.
        ASSERT_TRUE(w.CDS_InstrucaoTitulo->Locate(QStringLiteral("SEQUENCIAL_INSTRUCAO_RECEBER"), 5010));
        w.CDS_InstrucaoTitulo->Edit();
        // SELECIONA is the grid's mark: 1 for a ticked row, 0 for a clear one. Removal works on
        // the ticked rows, not on the current one.
        w.CDS_InstrucaoTitulo->FieldByName(QStringLiteral("SELECIONA")).setAsInteger(1);
        w.CDS_InstrucaoTitulo->Post();
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja remover o(s) registro(s) selecionado(s) ?"));
        w.B_Remove->click();
        EXPECT_EQ(w.CDS_InstrucaoTitulo->RecordCount(), 6);
        // Six rows left and 5010 gone means that 5002 of the same title stayed. A removal by title
        // would have left five.
        EXPECT_FALSE(w.CDS_InstrucaoTitulo->Locate(QStringLiteral("SEQUENCIAL_INSTRUCAO_RECEBER"), 5010));
        // Selection: all, none, inverted.
        w.B_SelecionarTodos->click();
        // With all rows ticked, inverting must clear each one. The loop adds up the marks, so a
        // sum of 0 covers the whole grid.
        w.B_InverterSelecao->click();
        int marcadas = 0;
        for (w.CDS_InstrucaoTitulo->First(); !w.CDS_InstrucaoTitulo->Eof(); w.CDS_InstrucaoTitulo->Next())
            marcadas += w.CDS_InstrucaoTitulo->FieldByName(QStringLiteral("SELECIONA")).AsInteger();
        EXPECT_EQ(marcadas, 0);
        w.B_Sair->click();
    });
    // Leaving by the cancel button gives back the instruction that stayed in the run, too.
    EXPECT_TRUE(valor("SELECT SEQUENCIAL_REMESSA FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_INSTRUCAO_RECEBER = 5002").isNull());
    EXPECT_TRUE(vinculos().isEmpty());
    EXPECT_EQ(remessas(), QStringList());
}

// One of this run's remittances becomes another operator's while the run is
// open: its send to the service begins (the mark of its registration batch),
// or it is sent.
struct CasoDeOutro {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* nome;
    // True: the remittance is sent right after Adiciona and no removal is tried. False: just the
    // mark that sending has begun is set, from within the removal's confirmation.
    bool enviada;
    bool bordero;         // the run takes borderô 55 (its instructions 5004 and 5005 then hold it)
    const char* mantida;  // the box when the run lets it go
};

class RemessaDeOutro : public RemessaPlugBoletoTest, public ::testing::WithParamInterface<CasoDeOutro> {};

// Between the grid's read and the removal (at its confirmation) the other
// operator begins sending the remittance: the removal of its ticked
// instruction is refused. Leaving the run gives the other remittances'
// instructions back and lets that one keep its instructions (and its mark or
// its send), saying so.
TEST_P(RemessaDeOutro, ItKeepsItsInstructionsWhenTheRunEnds)
{
    // Four stages: the wizard takes its instructions, the other user seizes the remittance of code
    // 1, a removal is tried (unless it was sent), and the wizard is left. At the end exactly the
    // seized remittance and its instructions must remain.
    const CasoDeOutro& c = GetParam();
    // A second connection to the same database under another user. The wizard has to notice
    // changes that reach it from outside its own connection.
    kel::db::Connection outro;
    coretest::openAsAnotherUser(outro, database);
    kel::plugboleto::ServicoPlugBoletoSimulado servico;
    // The service's defaults are global and this function refers to the local servico. They must
    // be reset before servico goes out of scope, which Devolve sees to.
    kel::plugboleto::padroes().configuracao = [&servico] { return servico.configuracao(); };
    // Restores the global dialog service and the global defaults. As it is a destructor it also
    // runs when an ASSERT leaves the test early. It is declared after servico and so destroyed
    // before it, which keeps the defaults from referring to a dead object.
    struct Devolve {
        kel::ui::ScriptedDialogs& d;
        ~Devolve()
        {
            kel::ui::setDialogService(semDono(d));
            kel::plugboleto::padroes() = {};
        }
    } devolve{*dialogs};
    QMap<int, int> doOutro;
    int remessa = 0;
    // Captures by reference because remessa and doOutro are filled later, once Adiciona has made
    // the remittances. It must not be called earlier: with remessa still 0 the update would hit
    // nothing.
    const auto tomaDoOutro = [&] {
        if (c.enviada)
            outro.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET DATA_ENVIO = SYSDATE, SITUACAO = 'G', USUARIO = 'OUTRO'"
                                         " WHERE SEQUENCIAL_REMESSA = :1"),
                          {remessa});
        else
            kel::plugboleto::PlugBoleto(kel::plugboleto::ambienteDe(&outro))
                .MarcaEnvio(remessa, QStringLiteral("registro de %1 boleto(s)").arg(doOutro.size()));
    };
    // Both candidates are of code 1. Without a borderô the seized remittance holds 5000, 5001 and
    // 5004; with borderô 55 it holds 5004 alone and 5005 is in the other one.
    const int primeira = c.bordero ? 5004 : 5000;
    assistente([&](TF_RemessaPlugBoleto& w) {
        if (c.bordero) {
            w.RB_Bordero->click();
            w.EDT_Bordero->setText(QStringLiteral("55"));
        }
        w.B_Adiciona->click();
        const QMap<int, int> antes = vinculos();
        // value() gives 0 for an instruction that was not linked, and the assertion below stops
        // the test before anything is done with that 0.
        remessa = antes.value(primeira);
        ASSERT_GT(remessa, 0);
        for (auto it = antes.cbegin(); it != antes.cend(); ++it)
            if (it.value() == remessa)
                doOutro.insert(it.key(), it.value());
        // At least one instruction must be in another remittance (3 of 6 are seized, or 1 of 2),
        // otherwise the run would have nothing to give back and the final comparison would prove
        // little.
        ASSERT_LT(doOutro.size(), antes.size());
        if (c.enviada) {
            tomaDoOutro();
        } else {
            // The tick is set before the remittance is seized, so the grid the wizard works from
            // is out of date when the removal is confirmed.
            ASSERT_TRUE(w.CDS_InstrucaoTitulo->Locate(QStringLiteral("SEQUENCIAL_INSTRUCAO_RECEBER"), primeira));
            w.CDS_InstrucaoTitulo->Edit();
            w.CDS_InstrucaoTitulo->FieldByName(QStringLiteral("SELECIONA")).setAsInteger(1);
            w.CDS_InstrucaoTitulo->Post();
            // Stands in front of the scripted dialogs and runs tomaDoOutro when the confirmation
            // comes up. The seizure thus falls between the wizard's read of its grid and the
            // removal itself.
            auto passo = std::make_shared<AntesDaCaixa>(*dialogs, QStringLiteral("Deseja remover o(s) registro(s) selecionado(s) ?"),
                                                        tomaDoOutro);
            kel::ui::setDialogService(passo);
            // Two answers in the order the boxes come: yes to the confirmation, then OK to the
            // refusal.
            dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja remover o(s) registro(s) selecionado(s) ?"));
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("nenhuma instrução foi removida. As instruções de uma "
                                                                 "remessa em envio ficam nela"));
            w.B_Remove->click();
            // Without this check a step that did not run would make the rest of the test
            // meaningless, as nothing would have been seized.
            EXPECT_TRUE(passo->rodou());
            EXPECT_EQ(vinculos(), antes);
            // A refused removal must also end its transaction; one left open would block the other
            // user's writes.
            EXPECT_FALSE(db().InTransaction());
        }
        // Leaving the run brings up a box of its own, because it cannot give back everything it
        // took.
        dialogs->answerMessage(kel::ui::mrOK, QString::fromUtf8(c.mantida));
        w.B_Sair->click();
    });
    // No scripted answer is left over, so each of the expected boxes did appear.
    EXPECT_FALSE(dialogs->pending());
    // Exactly the seized instructions are still linked, and to the same remittance. In the first
    // case these are 5000, 5001 and 5004, while 5002, 5003 and 5005 are pending again.
    EXPECT_EQ(vinculos(), doOutro);
    EXPECT_EQ(remessas().size(), 1);
    if (c.bordero) {
        // What the other operator's remittance holds stays; the rest is given back.
        const QString bordero = QStringLiteral("SELECT SEQUENCIAL_BORDERO FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_INSTRUCAO_RECEBER = :1");
        // 5004 had 7 before the run. It keeps the 55 because it stays in the seized remittance,
        // while 5005, which was given back, returns to NULL.
        EXPECT_EQ(valor(bordero, {5004}).toInt(), 55);
        EXPECT_TRUE(valor(bordero, {5005}).isNull());
    }
    // What the other user wrote must outlive the end of the run: the send date in one case, the
    // message that sending has begun in the other.
    if (c.enviada)
        EXPECT_FALSE(valor(QStringLiteral("SELECT DATA_ENVIO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {remessa}).isNull());
    else
        EXPECT_TRUE(valor(QStringLiteral("SELECT MENSAGEM FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {remessa})
                        .toString()
                        .startsWith(QStringLiteral("Enviando ao PlugBoleto")));
}

// Two cases seize the remittance of a full run, one by beginning to send it and one by sending it.
// The third repeats the first with borderô 55, to see which borderôs are given back.
INSTANTIATE_TEST_SUITE_P(
    Outro, RemessaDeOutro,
    ::testing::Values(CasoDeOutro{"envio_comecado", false, false, "a remessa ficou com as suas instruções. As instruções de uma remessa em envio"},
                      CasoDeOutro{"enviada", true, false, "foi excluída ou enviada por outro usuário: a remessa ficou com as suas instruções"},
                      CasoDeOutro{"bordero_envio_comecado", false, true,
                                  "a remessa ficou com as suas instruções. As instruções de uma remessa em envio"}),
    [](const auto& i) { return std::string(i.param.nome); });

// The other operator's step at the very moment the removal begins its
// transaction, after everything the removal read and checked before it.
struct NoInicioDaTransacao {
    // Called once, inside the trace callback. It has to work through another connection, since the
    // traced one is just about to run its statement.
    std::function<void()> passo;
    // Off until the test switches it on, so that the transactions of Adiciona go by without
    // setting off the step.
    bool armado = false;
    // Has the signature of an SQLite trace callback. For statement events the third argument is
    // the prepared statement, and the call comes as the statement starts to run. BEGIN IMMEDIATE
    // has not yet taken the write lock then, so the other connection can still write and commit.
    static int aoComecar(unsigned, void* ctx, void* stmt, void*)
    {
        auto* self = static_cast<NoInicioDaTransacao*>(ctx);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        // Compares the complete text apart from case and surrounding spaces. If the removal opened
        // its transaction with different words, the step would stay armed, which the test checks
        // for.
        if (self->armado && sql && QByteArray(sql).trimmed().toUpper() == "BEGIN IMMEDIATE") {
            // Disarmed before the step runs, so that it happens once and a later transaction does
            // not repeat it.
            self->armado = false;
            self->passo();
        }
        return 0;
    }
};

struct CasoNaTransacao {
    // Part of the test's name; letters, digits and underscores only.
    const char* nome;
    bool enviada;       // sent (else: its send to the service begun)
    const char* caixa;  // the removal's refusal
    // The box shown on leaving the run, which must say that the seized remittance kept its
    // instructions.
    const char* mantida;
};

class RemocaoDeOutro : public RemessaPlugBoletoTest, public ::testing::WithParamInterface<CasoNaTransacao> {
protected:
    // The fixture's scripted answers, each box's text seen first by `olha`.
    void olhaAsCaixas(std::function<void(const QString&)> olha)
    {
        // Passes each call on to the fixture's scripted dialogs, so queued answers work as before.
        // Message boxes alone are shown to olha first.
        struct Olhando : kel::ui::DialogService {
            kel::ui::ScriptedDialogs& roteiro;
            std::function<void(const QString&)> olha;
            Olhando(kel::ui::ScriptedDialogs& r, std::function<void(const QString&)> o) : roteiro(r), olha(std::move(o)) {}
            int messageBox(const QString& c, const QString& t, kel::ui::MsgIcon i, kel::ui::MsgButtons b) override
            {
                // Looks before the answer is given. A confirmation can thus arm a step before the
                // wizard learns of the yes, and a refusal is examined while its box is still open.
                olha(t);
                return roteiro.messageBox(c, t, i, b);
            }
            QString openFile(const kel::ui::FileDialogOptions& o) override { return roteiro.openFile(o); }
            QString saveFile(const kel::ui::FileDialogOptions& o) override { return roteiro.saveFile(o); }
            QString chooseDirectory(const QString& t, const QString& d) override { return roteiro.chooseDirectory(t, d); }
            int execModal(QDialog& d) override { return roteiro.execModal(d); }
        };
        // The dialog service now holds olha, which may refer to the caller's locals. The caller
        // has to put another service in place before those locals are gone.
        kel::ui::setDialogService(std::make_shared<Olhando>(*dialogs, std::move(olha)));
    }
};

// Between the removal's confirmation and its transaction the other operator
// sends the remittance of the ticked instruction, or begins sending it: the
// removal, looking under the write lock, refuses in Portuguese and removes
// nothing; no lock is held while the operator reads why.
TEST_P(RemocaoDeOutro, TheRemovalLooksUnderTheLock)
{
    // Same seizure as in RemessaDeOutro, but later: the wizard has already confirmed and made its
    // first checks when the other user writes. Only a second look inside the transaction can
    // notice it.
    const CasoNaTransacao& c = GetParam();
    kel::db::Connection outro;
    coretest::openAsAnotherUser(outro, database);
    kel::plugboleto::ServicoPlugBoletoSimulado servico;
    kel::plugboleto::padroes().configuracao = [&servico] { return servico.configuracao(); };
    // The trace is given this object's address. It is declared before Devolve and so destroyed
    // after it, when tracing is already off.
    NoInicioDaTransacao gancho;
    struct Devolve {
        kel::ui::ScriptedDialogs& d;
        sqlite3* h;
        ~Devolve()
        {
            // An empty mask and a null callback switch tracing off. This must happen while gancho
            // is still alive, or a later statement on the connection would call into a dead
            // object.
            sqlite3_trace_v2(h, 0, nullptr, nullptr);
            kel::ui::setDialogService(semDono(d));
            kel::plugboleto::padroes() = {};
        }
    } devolve{*dialogs, db().handle()};
    int remessa = 0;
    QMap<int, int> doOutro;
    // Reads remessa and doOutro at the time it runs, after the wizard has filled them.
    gancho.passo = [&] {
        if (c.enviada)
            outro.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET DATA_ENVIO = SYSDATE, SITUACAO = 'G', USUARIO = 'OUTRO'"
                                         " WHERE SEQUENCIAL_REMESSA = :1"),
                          {remessa});
        else
            kel::plugboleto::PlugBoleto(kel::plugboleto::ambienteDe(&outro))
                .MarcaEnvio(remessa, QStringLiteral("registro de %1 boleto(s)").arg(doOutro.size()));
    };
    // Traces the wizard's connection, not that of the other user, whose own statements therefore
    // do not reach the callback. Registering early does no harm because the step is not armed yet.
    sqlite3_trace_v2(db().handle(), SQLITE_TRACE_STMT, &NoInicioDaTransacao::aoComecar, &gancho);
    assistente([&](TF_RemessaPlugBoleto& w) {
        w.B_Adiciona->click();
        const QMap<int, int> antes = vinculos();
        remessa = antes.value(5000);
        ASSERT_GT(remessa, 0);
        // Gathers the instructions that share the remittance of 5000: by the fixture's data 5000,
        // 5001 and 5004.
        for (auto it = antes.cbegin(); it != antes.cend(); ++it)
            if (it.value() == remessa)
                doOutro.insert(it.key(), it.value());
        ASSERT_TRUE(w.CDS_InstrucaoTitulo->Locate(QStringLiteral("SEQUENCIAL_INSTRUCAO_RECEBER"), 5000));
        w.CDS_InstrucaoTitulo->Edit();
        w.CDS_InstrucaoTitulo->FieldByName(QStringLiteral("SELECIONA")).setAsInteger(1);
        w.CDS_InstrucaoTitulo->Post();
        // The confirmation arms the other operator's step; the refusal's box
        // is looked at for a lock still held.
        bool recusou = false;
        // Stays false if the refusal does not appear, so the check below cannot pass by accident.
        bool livre = false;
        // From the confirmation on, the next BEGIN IMMEDIATE on this connection sets off the other
        // user's step. When the refusal shows up, InTransaction must already be false: a lock held
        // while someone reads a box would keep the other users waiting.
        olhaAsCaixas([&](const QString& texto) {
            if (texto.contains(QStringLiteral("Deseja remover")))
                gancho.armado = true;
            if (texto.contains(QString::fromUtf8(c.caixa))) {
                recusou = true;
                livre = !db().InTransaction();
            }
        });
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja remover o(s) registro(s) selecionado(s) ?"));
        dialogs->answerMessage(kel::ui::mrOK, QString::fromUtf8(c.caixa));
        w.B_Remove->click();
        // Puts the plain scripted dialogs back before the box on leaving, which needs no watching;
        // the watcher refers to recusou and livre, which live just as long as this lambda.
        kel::ui::setDialogService(semDono(*dialogs));
        // The step disarms itself on running, so false proves that the removal did begin its
        // transaction and that the seizure took place there.
        EXPECT_FALSE(gancho.armado);
        EXPECT_TRUE(recusou);
        EXPECT_TRUE(livre);
        EXPECT_EQ(vinculos(), antes);
        EXPECT_FALSE(db().InTransaction());
        dialogs->answerMessage(kel::ui::mrOK, QString::fromUtf8(c.mantida));
        w.B_Sair->click();
    });
    EXPECT_FALSE(dialogs->pending());
    // After the end of the run just the seized remittance still has its instructions.
    EXPECT_EQ(vinculos(), doOutro);
    if (c.enviada)
        EXPECT_FALSE(valor(QStringLiteral("SELECT DATA_ENVIO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {remessa}).isNull());
}

// The two refusals differ: a remittance already sent is reported by the number of the ticked
// instruction, one whose sending has begun by a message about the removal as a whole.
INSTANTIATE_TEST_SUITE_P(
    Outro, RemocaoDeOutro,
    ::testing::Values(CasoNaTransacao{"enviada", true, "Não é permitida a exclusão da instrução 5000 pois já foi gerado o arquivo!",
                                      "foi excluída ou enviada por outro usuário: a remessa ficou com as suas instruções"},
                      CasoNaTransacao{"envio_comecado", false,
                                      "nenhuma instrução foi removida. As instruções de uma remessa em envio ficam nela",
                                      "a remessa ficou com as suas instruções. As instruções de uma remessa em envio"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(RemessaPlugBoletoTest, FailureInTheMiddleOfAdicionaLeavesNothingHalfMade)
{
    // The link of code 2 fails after code 1's remittance was stored.
    char* erro = nullptr;
    // Runs on the raw SQLite handle, so it uses the table's name as SQLite holds it. RAISE(ABORT)
    // undoes just the failing statement and leaves the transaction open. Undoing the remittance of
    // code 1, already stored with its links, is thus up to the wizard.
    ASSERT_EQ(sqlite3_exec(db().handle(),
                           "CREATE TRIGGER FALHA_CODIGO_2 BEFORE UPDATE OF SEQUENCIAL_REMESSA"
                           " ON TORVA_FIN__INSTRUCAO_TITULO WHEN NEW.CODIGO_INSTRUCAO_COBRANCA = 2"
                           " BEGIN SELECT RAISE(ABORT, 'falha simulada'); END",
                           nullptr, nullptr, &erro),
              SQLITE_OK)
        << erro;
    const QString antes = estado();
    assistente([&](TF_RemessaPlugBoleto& w) {
        // The database's own error text has to reach the user; the answer is matched against it.
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("falha simulada"));
        w.B_Adiciona->click();
        EXPECT_FALSE(w.LBL_Aviso->isVisible());
        EXPECT_EQ(chave(99), 0);
        // Both a closed grid and an empty one are accepted. Active is asked first so that a closed
        // dataset is not asked for its count.
        EXPECT_FALSE(w.CDS_InstrucaoTitulo->Active() && w.CDS_InstrucaoTitulo->RecordCount() > 0);
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Não existem títulos para gerar essa remessa. Por Favor, Verifique."));
        // With nothing added, Próximo answers with a box instead of opening the result page, and
        // the first page stays usable for the cancel that follows.
        w.B_Proximo->click();
        w.B_Sair->click();
    });
    EXPECT_EQ(estado(), antes);
}

TEST_F(RemessaPlugBoletoTest, BadInputIsRefusedAndMakesNothing)
{
    // No eligible instruction at all.
    db().ExecSQL(QStringLiteral("UPDATE TORVA.CONFIG_TORVA SET APROVACAO_PAGAMENTO = 1"));
    // With the approval setting at 1, the status 'P' in place of the fixture's 'A' takes each
    // instruction out of the selection.
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SITUACAO_APROVACAO = 'P'"));
    assistente([&](TF_RemessaPlugBoleto& w) {
        w.B_Adiciona->click();
        // Finding nothing raises no box in Adiciona; the complaint comes with Próximo.
        EXPECT_EQ(w.CDS_InstrucaoTitulo->RecordCount(), 0);
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Não existem títulos para gerar essa remessa. Por Favor, Verifique."));
        w.B_Proximo->click();
        // Option inputs.
        w.RB_GeradasEm->click();
        w.CXD_DataInicial->setDate(QDate(2026, 12, 15));
        // The last day, the 10th, is before the first, the 15th. Each bad input below has its own
        // box, and the queue of answers fixes which one must come.
        w.CXD_DataFinal->setDate(QDate(2026, 12, 10));
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("A Data Inicial não pode ser maior que a final."));
        w.B_Adiciona->click();
        w.RB_Bordero->click();
        w.EDT_Bordero->clear();
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("É necessário informar o título Bordero para continuar."));
        w.B_Adiciona->click();
        // Back to "Todas" first: the borderô option leaves the species box disabled, and a click
        // on a disabled box would do nothing.
        w.RB_Todas->click();
        w.CHK_Especie->click();
        w.EDT_Especie->setText(QStringLiteral("ZZ"));
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Espécie inexistente !"));
        w.B_Adiciona->click();
        w.B_Sair->click();
    });
    // After five refusals and a cancel there must be no remittance, not even an empty one of a
    // service code.
    EXPECT_EQ(remessas(), QStringList());
    EXPECT_TRUE(vinculos().isEmpty());
}

TEST_F(RemessaPlugBoletoTest, SingleTitleOfAnotherAccountIsRefused)
{
    // The account's newest remittance holds an instruction of account 13;
    // title PB-9 has pending instructions on account 13 and on account 10.
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA,"
                                " NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE) VALUES (900, 1, 237, :1, 1, 13)"),
                 {kAgora});
    // Gives remittance 900 an instruction of account 13, against which the account of the title to
    // be added is compared.
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = 900 WHERE SEQUENCIAL_INSTRUCAO_RECEBER = 5000"));
    // The number PB-9 belongs here to a title of account 10, while the wizard was opened for
    // account 13.
    titulo(2009, "PB-9", QVariant(), 10);
    instrucao(5009, 1, 2009, kAgora.addDays(-2));
    // Taken after the extra rows are in, so remittance 900 and its link are part of what must be
    // left unchanged.
    const QString antes = estado();
    assistente([&](TF_RemessaPlugBoleto& w) {
        w.RB_TituloAvuslo->click();
        w.EDT_Avulso->setText(QStringLiteral("PB-9"));
        dialogs->answerMessage(kel::ui::mrOK,
                               QStringLiteral("A conta da instrução a ser inserida é diferente das que já foram inseridas !"));
        w.B_Adiciona->click();
        w.B_Sair->click();
    });
    EXPECT_EQ(estado(), antes);
}

// The whole way from the wizard to the service: the run makes the remittances, the list opens the
// one of code 1, its detail window sends it, and the failures are read from the label. The service
// refuses all three titles, so the remittance must not count as sent.
TEST_F(RemessaPlugBoletoTest, WizardRemittanceGoesToTheServiceAndItsFailuresAreListed)
{
    auto& p = kel::plugboleto::padroes();
    kel::plugboleto::ServicoPlugBoletoSimulado servico;
    p.configuracao = [&servico] { return servico.configuracao(); };
    // Replaces the waiting between calls to the service, so the test does not spend real time on
    // it.
    p.espera = [](int) {};
    // Keeps whatever the service layer stores inside the test's own directory.
    p.pastaDados = dir.path();
    // Resets the global defaults even if the test ends early, and before servico is destroyed, as
    // it is declared after it.
    struct Restaura {
        ~Restaura() { kel::plugboleto::padroes() = {}; }
    } restaura;
    // Code 1 registers at the service; it refuses every title.
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_COBRANCA SET OCORRENCIA_PLUGBOLETO = 99 WHERE CODIGO_INSTRUCAO_COBRANCA = 1"));
    // The ids are those titulo derives from 2000, 2001 and 2004, the titles of the three
    // instructions of code 1.
    for (const char* id : {"ID2000", "ID2001", "ID2004"})
        servico.falhas.insert(QString::fromLatin1(id), QStringLiteral(" - CEP inválido"));

    // Does not use assistente, because the same list has to stay open to go on to the detail
    // window.
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("77777"));
        dialogs->answerModal([&](QDialog& d) {
            auto& w = static_cast<TF_RemessaPlugBoleto&>(d);
            w.B_Adiciona->click();
            proximo(w, [&](TF_RemessaPlugBoleto_Detalhe& pg) { pg.B_Concluir->click(); });
            return int(QDialog::Rejected);
        });
        lista.B_Novo->click();
        // Number 1 is the remittance of code 1. Locate also makes it the current row, which is the
        // one B_Altera opens.
        ASSERT_TRUE(lista.Main_CDS->Locate(QStringLiteral("NUMERO_REMESSA"), 1));
        detalheModal([&](TF_ArquivoRemessaDetalhe& detalhe) {
            ASSERT_EQ(detalhe.CDS_InstrucaoTitulo->RecordCount(), 3);
            detalhe.b_Enviar->click();
            // The label counts the refused titles and is also what the failure list is opened
            // from.
            EXPECT_EQ(detalhe.LBL_Msgs->text(), QStringLiteral("Existem 3 falha(s)"));
            dialogs->answerModal([&](QDialog& d) {
                auto& f = static_cast<TF_RelacaoFalhas&>(d);
                EXPECT_EQ(F_RelacaoFalhas, &f);
                EXPECT_EQ(f.windowTitle(), QStringLiteral("Relação de Falhas - Remessa"));
                EXPECT_EQ(f.CDS_RelacaoFalhas->RecordCount(), 3);
                testsupport::saveScreenshot(f, QStringLiteral("remessa_plugboleto_falhas"));
                return int(QDialog::Rejected);
            });
            // The label reacts to the release of the mouse button. sendEvent delivers the event
            // directly and returns when it has been handled, so the failure window has opened and
            // closed again by the next check.
            QMouseEvent solta(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(detalhe.LBL_Msgs, &solta);
            EXPECT_EQ(F_RelacaoFalhas, nullptr);
        });
        // Everything in the detail handler above runs during this click; the handler had to be
        // queued first.
        lista.B_Altera->click();
    });
    // The three titles went to the service in a single batch.
    ASSERT_EQ(servico.lotes.size(), 1);
    QStringList enviados = servico.lotes.at(0);
    // Sorted because the order within the batch is not part of what is tested.
    enviados.sort();
    EXPECT_EQ(enviados, (QStringList{QStringLiteral("ID2000"), QStringLiteral("ID2001"), QStringLiteral("ID2004")}));
    // Nothing was marked as sent.
    EXPECT_TRUE(valor("SELECT SITUACAO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_CONTA_CORRENTE = 13 AND NUMERO_REMESSA = 1").isNull());
    EXPECT_TRUE(valor("SELECT DATA_ENVIO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_CONTA_CORRENTE = 13 AND NUMERO_REMESSA = 1").isNull());
}

TEST_F(RemessaPlugBoletoTest, VoltarKeepsTheRunAndTheTitleBarCloseDiscardsIt)
{
    // Two visits are expected: one left by Voltar, one by closing the page.
    int paginas = 0;
    assistente([&](TF_RemessaPlugBoleto& w) {
        w.RB_TituloAvuslo->click();
        w.EDT_Avulso->setText(QStringLiteral("PB-2000"));
        w.B_Adiciona->click();
        proximo(w, [&](TF_RemessaPlugBoleto_Detalhe& p) {
            ++paginas;
            EXPECT_EQ(p.CDS_Geradas->RecordCount(), 1);
            p.B_Voltar->click();
        });
        // Going back is not concluding: the run stays open and can still be undone.
        EXPECT_FALSE(w.ConcluiuWizard());
        EXPECT_TRUE(w.isVisible());
        // Back on the first page, the same run goes on.
        w.RB_TituloAvuslo->click();
        w.EDT_Avulso->setText(QStringLiteral("PB-2002"));
        w.B_Adiciona->click();
        // PB-2000 (code 1) from before and PB-2002 (code 2) now. The second visit therefore shows
        // two remittances where the first showed one.
        EXPECT_EQ(w.CDS_InstrucaoTitulo->RecordCount(), 2);
        proximo(w, [&](TF_RemessaPlugBoleto_Detalhe& p) {
            ++paginas;
            EXPECT_EQ(p.CDS_Geradas->RecordCount(), 2);
            // Closing the result page by its title bar counts as going back: the first page is
            // visible again and the working rows are still there.
            p.close();
        });
        EXPECT_TRUE(w.isVisible());
        EXPECT_GT(chave(99), 0);
        // Closing the first page ends the run. The working rows are checked inside the handler, so
        // the cleaning has to be done by the time close() returns.
        w.close();
        EXPECT_EQ(chave(99), 0);
        EXPECT_EQ(chave(77), 0);
    });
    EXPECT_EQ(paginas, 2);
    // Closed by its title bar, the run is undone as by Cancela: no remittance
    // is left holding instructions without a file.
    EXPECT_EQ(remessas(), QStringList());
    EXPECT_TRUE(vinculos().isEmpty());
}

TEST_F(RemessaPlugBoletoTest, ResultPageFindsTheRemittancesByTheServersDate)
{
    // The server is still on the 17th while the computer is already on the 18th.
    relogios(QDateTime(QDate(2026, 12, 17), QTime(23, 59, 50)), QDateTime(QDate(2026, 12, 18), QTime(0, 0, 5)));
    // The remittances carry the server's date, the 17th. If the result page searched by the
    // computer's date, the 18th, it would show none of the three.
    assistente([&](TF_RemessaPlugBoleto& w) {
        w.B_Adiciona->click();
        proximo(w, [&](TF_RemessaPlugBoleto_Detalhe& p) {
            EXPECT_EQ(p.CDS_Geradas->RecordCount(), 3);
            p.B_Concluir->click();
        });
    });
    EXPECT_EQ(remessas().size(), 3);
}

TEST_F(RemessaPlugBoletoTest, DetailWindowsNewOpensTheWizardToo)
{
    // A remittance with number 1 exists already, so the run's own have to begin with 2.
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA,"
                                " NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE) VALUES (900, 1, 237, :1, 1, 13)"),
                 {kAgora});
    // Takes the one instruction of code 6 out of the pending ones. The run is left with codes 1
    // and 2, hence two remittances on its result page.
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = 900 WHERE SEQUENCIAL_INSTRUCAO_RECEBER = 5003"));
    int paginas = 0;
    // Three modals nest here: the list, the detail window opened by B_Altera, and the wizard
    // opened by the detail's New. Each handler is queued before the click that opens its window.
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("77777"));
        detalheModal([&](TF_ArquivoRemessaDetalhe& detalhe) {
            dialogs->answerModal([&](QDialog& d) {
                auto& w = static_cast<TF_RemessaPlugBoleto&>(d);
                EXPECT_EQ(F_RemessaPlugBoleto, &w);
                w.B_Adiciona->click();
                proximo(w, [&](TF_RemessaPlugBoleto_Detalhe& p) {
                    ++paginas;
                    EXPECT_EQ(p.LBL_Conta->text(), QStringLiteral("77777 - Bradesco PlugBoleto"));
                    EXPECT_EQ(p.CDS_Geradas->RecordCount(), 2);
                    p.B_Concluir->click();
                });
                return int(QDialog::Rejected);
            });
            detalhe.B_Novo->click();
            EXPECT_EQ(F_RemessaPlugBoleto, nullptr);
        });
        lista.B_Altera->click();
    });
    EXPECT_EQ(paginas, 1);
    // "1:6x1" is the remittance from before the run, untouched; the wizard added numbers 2 and 3.
    EXPECT_EQ(remessas(), (QStringList{QStringLiteral("1:6x1"), QStringLiteral("2:1x3"), QStringLiteral("3:2x2")}));
}

// A removed instruction is no longer in the grid, so the undoing cannot rely on the grid to know
// whose borderô to restore.
TEST_F(RemessaPlugBoletoTest, CancelaGivesTheBorderoBackToInstructionsRemovedDuringTheRun)
{
    assistente([&](TF_RemessaPlugBoleto& w) {
        w.RB_Bordero->click();
        w.EDT_Bordero->setText(QStringLiteral("55"));
        w.B_Adiciona->click();
        ASSERT_EQ(w.CDS_InstrucaoTitulo->RecordCount(), 2);
        w.B_SelecionarTodos->click();
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja remover o(s) registro(s) selecionado(s) ?"));
        w.B_Remove->click();
        EXPECT_EQ(w.CDS_InstrucaoTitulo->RecordCount(), 0);
        // Removal gives back the link but not yet the borderô; 55 stays until the run ends.
        EXPECT_EQ(valor("SELECT SEQUENCIAL_BORDERO FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_INSTRUCAO_RECEBER = 5004").toInt(), 55);
        w.B_Sair->click();
    });
    // The value from before the run is back, 7 and not NULL, while 5005 below had none and has
    // none again.
    EXPECT_EQ(valor("SELECT SEQUENCIAL_BORDERO FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_INSTRUCAO_RECEBER = 5004").toInt(), 7);
    EXPECT_TRUE(valor("SELECT SEQUENCIAL_BORDERO FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_INSTRUCAO_RECEBER = 5005").isNull());
    EXPECT_EQ(remessas(), QStringList());
}

// The wizard in real modal loops (the Qt dialog service), driven from the
// event loop by keys as an operator drives it, from the remittance list shown
// modally as the host shows it.
class AssistenteEmLacoModal : public RemessaPlugBoletoTest {
protected:
    using Lista = TF_ArquivoRemessa;
    using Primeira = TF_RemessaPlugBoleto;
    using Resultado = TF_RemessaPlugBoleto_Detalhe;

    // Shows the list modally and walks the script's steps.
    void percorre(RoteiroModal& roteiro)
    {
        // The script must be started before the list is shown: ExibeJanela holds the call until
        // the list is closed, and the steps run from the event loop meanwhile.
        roteiro.inicia();
        new TF_ArquivoRemessa();
        kel::workbench::ExibeJanela(F_ArquivoRemessa, true);
        // Names the steps that did not get their turn. An empty text means the script ran to its
        // end, so the checks inside the steps were really made.
        EXPECT_EQ(roteiro.pendentes().join(QStringLiteral(", ")).toStdString(), "");
        EXPECT_EQ(F_RemessaPlugBoleto, nullptr);
    }

    // The account typed and left by Tab, then Alt+N opens the wizard.
    static void abreAssistente(RoteiroModal& roteiro)
    {
        // Tab has to come before Alt+N: leaving the field is what makes the typed account the
        // list's current one.
        roteiro.passo<Lista>("list: account 77777, Alt+N", [](Lista& lista) {
            ASSERT_TRUE(ativa(lista));
            lista.EDT_ContaCorrente->setFocus();
            digita(QStringLiteral("77777"));
            tecla(Qt::Key_Tab);
            tecla(Qt::Key_N, Qt::AltModifier);
        });
    }

    // A button without an accelerator: focused, then the space bar.
    static void aperta(QAbstractButton* botao)
    {
        // A hidden or disabled button does not take the focus, so the assertion catches a button
        // that cannot be pressed, where a call to click() might hide the problem.
        botao->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), botao);
        tecla(Qt::Key_Space);
    }

    // The instructions the first page's grid shows.
    static QList<int> grade(Primeira& w)
    {
        // Gives an empty list for a closed dataset. Sorted, so that it can be compared with todas
        // whatever the grid's order. Walking through the rows moves the dataset's cursor to the
        // end; code that needs a certain current row must set it afterwards.
        QList<int> r;
        if (!w.CDS_InstrucaoTitulo->Active())
            return r;
        for (w.CDS_InstrucaoTitulo->First(); !w.CDS_InstrucaoTitulo->Eof(); w.CDS_InstrucaoTitulo->Next())
            r << w.CDS_InstrucaoTitulo->FieldByName(QStringLiteral("SEQUENCIAL_INSTRUCAO_RECEBER")).AsInteger();
        std::sort(r.begin(), r.end());
        return r;
    }

    // Back in the list once the wizard is gone: it is the active window and
    // its grid takes the keys.
    static void listaComFoco(Lista& lista)
    {
        // Activation arrives through the event loop after the wizard has closed, so it is waited
        // for instead of checked at once.
        EXPECT_TRUE(QTest::qWaitFor([&lista] { return QApplication::activeWindow() == &lista; }))
            << "active: " << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
        EXPECT_EQ(QApplication::focusWidget(), lista.cxGrid1)
            << "focus: " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    }

    // Presses Tab (or Shift+Tab) until alvo has the focus, at most a lap's
    // worth of presses; the controls the focus stood on, in order.
    static QList<QWidget*> tabAte(QWidget* alvo, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The target is the last entry of the path, and the path is empty if the focus was there
        // already. After 40 presses the search gives up without failing, so callers check the
        // focus themselves.
        QList<QWidget*> caminho;
        for (int i = 0; i < 40 && QApplication::focusWidget() != alvo; ++i) {
            tecla(Qt::Key_Tab, mods);
            caminho << QApplication::focusWidget();
        }
        return caminho;
    }

    // With the focus in grade no button of the page is drawn as the one a
    // key would press.
    static void focoNaGradeVisivel(QWidget& pagina, QTableView* grade)
    {
        ASSERT_EQ(QApplication::focusWidget(), grade);
        // Qt dialogs can pass the default state to a button when the focus is elsewhere; here it
        // must rest on none of them.
        for (QPushButton* b : pagina.findChildren<QPushButton*>())
            EXPECT_FALSE(b->isDefault()) << nome(b) << " stands out while the grid has the focus";
    }

    // Accepts null because the focus can be on nothing.
    static std::string nome(QWidget* w) { return w ? w->objectName().toStdString() : "(none)"; }

    // In ascending order, as grade() and the keys of vinculos() come out.
    const QList<int> todas{5000, 5001, 5002, 5003, 5004, 5005};
};

// Goes to the result page, back and there again, then concludes. The same run must survive the way
// back: same window, same grid, same working rows, and the same three remittances the second time.
TEST_F(AssistenteEmLacoModal, VoltarShowsTheFirstPageAgainWithItsGridAndTheRunGoesOnToConcluir)
{
    RoteiroModal roteiro;
    abreAssistente(roteiro);
    roteiro.passo<Primeira>("first page: Adiciona, Próximo", [&](Primeira& w) {
        ASSERT_TRUE(ativa(w));
        aperta(w.B_Adiciona);
        ASSERT_EQ(grade(w), todas);
        aperta(w.B_Proximo);
    });
    roteiro.passo<Resultado>("result page: Voltar", [&](Resultado& p) {
        EXPECT_EQ(p.CDS_Geradas->RecordCount(), 3);
        EXPECT_FALSE(F_RemessaPlugBoleto->isVisible());
        ASSERT_TRUE(ativa(p));
        aperta(p.B_Voltar);
    });
    roteiro.passo<Primeira>("first page again: Próximo", [&](Primeira& w) {
        // Voltar brings back the first page's own window and not a fresh one, which would have
        // lost the run.
        EXPECT_EQ(&w, F_RemessaPlugBoleto);
        EXPECT_TRUE(QTest::qWaitFor([&w] { return QApplication::activeWindow() == &w; }));
        EXPECT_FALSE(w.ConcluiuWizard());
        EXPECT_EQ(grade(w), todas);
        // The first word of the footer is the number of instructions; it must be right again after
        // the return, not just the grid.
        EXPECT_EQ(w.LBL_Rodape->text().section(QLatin1Char(' '), 0, 0), QStringLiteral("6"));
        EXPECT_EQ(chave(99), 4);
        aperta(w.B_Proximo);
    });
    roteiro.passo<Resultado>("result page again: Concluir", [&](Resultado& p) {
        EXPECT_EQ(p.CDS_Geradas->RecordCount(), 3);
        ASSERT_TRUE(ativa(p));
        aperta(p.B_Concluir);
    });
    roteiro.passo<Lista>("list: focus, then closed", [&](Lista& lista) {
        listaComFoco(lista);
        lista.close();
    });
    // The steps above were merely registered; they run in here. The locals they refer to live
    // until this call has returned.
    percorre(roteiro);
    EXPECT_EQ(remessas(), (QStringList{QStringLiteral("1:1x3"), QStringLiteral("2:2x2"), QStringLiteral("3:6x1")}));
    EXPECT_EQ(vinculos().keys(), todas);
    EXPECT_EQ(chave(99), 0);
    EXPECT_EQ(chave(77), 0);
}

// Keys only: the first page opens on Adiciona, so Space adds; Tab leaves each
// grid for the controls after it and Shift+Tab for those before it, in the
// order the pages are laid out; Space presses the buttons without an
// accelerator (Próximo, Voltar, Concluir).
TEST_F(AssistenteEmLacoModal, TheWholeRoadRunsByKeysWithTabLeavingTheGrids)
{
    RoteiroModal roteiro;
    abreAssistente(roteiro);
    roteiro.passo<Primeira>("first page: Space adds, Tab to Próximo, Space", [&](Primeira& w) {
        ASSERT_TRUE(ativa(w));
        // Compared by name so that a failure tells which control had the focus instead.
        ASSERT_EQ(nome(QApplication::focusWidget()), "B_Adiciona");
        EXPECT_TRUE(w.B_Adiciona->hasFocus());
        tecla(Qt::Key_Space);
        ASSERT_EQ(grade(w), todas);
        // Walks from Adiciona to Próximo and records the stops. The grid appears once in the path:
        // a single Tab leaves it instead of moving from cell to cell.
        const QList<QWidget*> ida = tabAte(w.B_Proximo);
        ASSERT_EQ(QApplication::focusWidget(), w.B_Proximo) << "Tab never reached Próximo";
        EXPECT_EQ(ida, (QList<QWidget*>{w.B_Remove, w.CXG_Titulos, w.B_SelecionarTodos, w.B_DesmarcarTodos,
                                        w.B_InverterSelecao, w.B_Proximo}));
        // Back by Shift+Tab through the grid to Remove, then the options.
        const QList<QWidget*> volta = tabAte(w.B_Remove, Qt::ShiftModifier);
        EXPECT_EQ(volta, (QList<QWidget*>{w.B_InverterSelecao, w.B_DesmarcarTodos, w.B_SelecionarTodos,
                                          w.CXG_Titulos, w.B_Remove}));
        tecla(Qt::Key_Tab, Qt::ShiftModifier);
        // One step back from Remove is Adiciona. The next goes among the options, and which of
        // them takes the focus depends on the one chosen, so any of the six is accepted.
        EXPECT_EQ(QApplication::focusWidget(), w.B_Adiciona);
        tecla(Qt::Key_Tab, Qt::ShiftModifier);
        const QList<QWidget*> opcoes{w.RB_Todas, w.RB_GeradasEm, w.RB_TituloAvuslo, w.RB_Bordero, w.CHK_Especie, w.RB_PastaFechada};
        EXPECT_TRUE(opcoes.contains(QApplication::focusWidget())) << nome(QApplication::focusWidget());
        // In the grid the arrows move between rows and Space ticks and
        // clears the current row's "Excluir" mark. The grid shows that it
        // has the focus, and no button stands out meanwhile as the one a
        // key would press.
        tabAte(w.CXG_Titulos);
        ASSERT_EQ(QApplication::focusWidget(), w.CXG_Titulos);
        focoNaGradeVisivel(w, w.CXG_Titulos);
        // Starts in row 0 but in column 1, beside the tick column. Space therefore has to tick the
        // row's mark although the current cell is another one.
        w.CXG_Titulos->setCurrentIndex(w.CXG_Titulos->model()->index(0, 1));
        tecla(Qt::Key_Down);
        EXPECT_EQ(w.CXG_Titulos->currentIndex().row(), 1);
        tecla(Qt::Key_Space);
        // Reads the check state of column 0 for each row: 0 for clear, Qt::Checked for ticked.
        const auto marcas = [&w] {
            QList<int> r;
            for (int i = 0; i < w.CXG_Titulos->model()->rowCount(); ++i)
                r << w.CXG_Titulos->model()->index(i, 0).data(Qt::CheckStateRole).toInt();
            return r;
        };
        // Down moved from row 0 to row 1, so the second mark alone is set. Space must not move the
        // current row either.
        EXPECT_EQ(marcas(), (QList<int>{0, Qt::Checked, 0, 0, 0, 0}));
        EXPECT_EQ(w.CXG_Titulos->currentIndex().row(), 1);
        tecla(Qt::Key_Space);
        // The second Space clears the mark, so the run goes on with nothing ticked.
        EXPECT_EQ(marcas(), (QList<int>{0, 0, 0, 0, 0, 0}));
        tabAte(w.B_Proximo);
        ASSERT_EQ(QApplication::focusWidget(), w.B_Proximo);
        tecla(Qt::Key_Space);
    });
    roteiro.passo<Resultado>("result page: Tab to Voltar, Space", [&](Resultado& p) {
        EXPECT_EQ(p.CDS_Geradas->RecordCount(), 3);
        ASSERT_TRUE(ativa(p));
        tabAte(p.CXG_Remessas);
        ASSERT_EQ(QApplication::focusWidget(), p.CXG_Remessas);
        focoNaGradeVisivel(p, p.CXG_Remessas);
        // A path with one entry: a single Tab leads from the grid to Voltar, past no other
        // control.
        EXPECT_EQ(tabAte(p.B_Voltar), (QList<QWidget*>{p.B_Voltar}));
        ASSERT_EQ(QApplication::focusWidget(), p.B_Voltar) << "Tab never reached Voltar";
        tecla(Qt::Key_Space);
    });
    roteiro.passo<Primeira>("first page again: Tab to Próximo, Space", [&](Primeira& w) {
        EXPECT_TRUE(QTest::qWaitFor([&w] { return QApplication::activeWindow() == &w; }));
        EXPECT_EQ(grade(w), todas);
        // Checked once more after the return, since showing the page again could have changed how
        // its grid treats Tab.
        tabAte(w.CXG_Titulos);
        ASSERT_EQ(QApplication::focusWidget(), w.CXG_Titulos);
        tabAte(w.B_Proximo);
        ASSERT_EQ(QApplication::focusWidget(), w.B_Proximo) << "Tab never left the grid";
        tecla(Qt::Key_Space);
    });
    roteiro.passo<Resultado>("result page again: Tab to Concluir, Space", [&](Resultado& p) {
        ASSERT_TRUE(ativa(p));
        tabAte(p.CXG_Remessas);
        ASSERT_EQ(QApplication::focusWidget(), p.CXG_Remessas);
        // The stops after the grid are Voltar and then Concluir, so two Shift+Tab lead from
        // Concluir back into the grid.
        EXPECT_EQ(tabAte(p.B_Concluir), (QList<QWidget*>{p.B_Voltar, p.B_Concluir}));
        ASSERT_EQ(QApplication::focusWidget(), p.B_Concluir) << "Tab never reached Concluir";
        // And back: Shift+Tab from Voltar goes into the grid.
        tecla(Qt::Key_Tab, Qt::ShiftModifier);
        tecla(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), p.CXG_Remessas);
        tabAte(p.B_Concluir);
        tecla(Qt::Key_Space);
    });
    roteiro.passo<Lista>("list: focus, then closed", [&](Lista& lista) {
        listaComFoco(lista);
        lista.close();
    });
    percorre(roteiro);
    EXPECT_EQ(remessas(), (QStringList{QStringLiteral("1:1x3"), QStringLiteral("2:2x2"), QStringLiteral("3:6x1")}));
    EXPECT_EQ(vinculos().keys(), todas);
    EXPECT_EQ(chave(99), 0);
    EXPECT_EQ(chave(77), 0);
}

// One way of leaving a run without concluding it, made of up to two exits.
struct CasoSaida {
    const char* nome;
    // How the result page is left (none: the run ends on the first page).
    std::function<void(TF_RemessaPlugBoleto_Detalhe&)> saiDoResultado;
    // How the wizard is left from its first page.
    std::function<void(TF_RemessaPlugBoleto&)> sai;
};

// Each case ends a run in its own way and then opens a second one from the same list. The second
// run must find all six instructions again; a link left by the first would keep its instruction
// out of the grid.
TEST_F(AssistenteEmLacoModal, EveryWayOutOfARunNotConcludedFreesItsInstructions)
{
    const auto cancela = [](TF_RemessaPlugBoleto&) { tecla(Qt::Key_C, Qt::AltModifier); };
    // Takes a plain QWidget, as fecha does, so that the same lambda serves for both pages'
    // function types.
    const auto esc = [](QWidget&) { tecla(Qt::Key_Escape); };
    const auto fecha = [](QWidget& w) { w.close(); };   // the title bar's close button
    const auto voltar = [](TF_RemessaPlugBoleto_Detalhe& p) { aperta(p.B_Voltar); };
    const QList<CasoSaida> casos{
        {"Alt+C (Cancela) on the first page", {}, cancela},
        {"Esc on the first page", {}, esc},
        {"close button of the first page", {}, fecha},
        {"modal run ended without a close", {}, [](TF_RemessaPlugBoleto& w) { w.reject(); }},
        {"Voltar, then Alt+C", voltar, cancela},
        {"Voltar, then the close button", voltar, fecha},
        {"Esc on the result page, then Esc", esc, esc},
        {"close button of the result page, then of the first page", fecha, fecha},
    };
    for (const CasoSaida& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new script and a new list for each case, so that a step left over from one cannot run
        // in the next.
        RoteiroModal roteiro;
        abreAssistente(roteiro);
        roteiro.passo<Primeira>("first page: Adiciona", [&](Primeira& w) {
            ASSERT_TRUE(ativa(w));
            aperta(w.B_Adiciona);
            ASSERT_EQ(grade(w), todas);
            // An empty function tests as false: the run is then left from the first page, below.
            if (c.saiDoResultado) {
                aperta(w.B_Proximo);
                return;
            }
            ASSERT_TRUE(ativa(w));
            c.sai(w);
        });
        // These steps are registered just for the cases that reach the result page. A step that
        // cannot run would stay pending and make percorre report it.
        if (c.saiDoResultado) {
            roteiro.passo<Resultado>("result page: left", [&](Resultado& p) {
                EXPECT_EQ(p.CDS_Geradas->RecordCount(), 3);
                ASSERT_TRUE(ativa(p));
                c.saiDoResultado(p);
            });
            roteiro.passo<Primeira>("first page again: left", [&](Primeira& w) {
                // The first page becomes active through the event loop once the result page has
                // gone, and keys sent earlier would miss it.
                EXPECT_TRUE(QTest::qWaitFor([&w] { return QApplication::activeWindow() == &w; }));
                EXPECT_EQ(grade(w), todas);
                // Still the same run: its remittances are there until it ends.
                EXPECT_EQ(remessas().size(), 3);
                c.sai(w);
            });
        }
        roteiro.passo<Lista>("list: nothing of the run is left; a new run", [&](Lista& lista) {
            listaComFoco(lista);
            EXPECT_EQ(remessas(), QStringList());
            EXPECT_TRUE(vinculos().isEmpty());
            EXPECT_EQ(chave(99), 0);
            EXPECT_EQ(chave(77), 0);
            // The list must still have its account, as New is pressed without typing it again.
            tecla(Qt::Key_N, Qt::AltModifier);
        });
        roteiro.passo<Primeira>("new run: finds every instruction", [&](Primeira& w) {
            ASSERT_TRUE(ativa(w));
            aperta(w.B_Adiciona);
            EXPECT_EQ(grade(w), todas);
            // The second run is cancelled too, so the final checks find an empty database
            // whichever exit was tried.
            tecla(Qt::Key_C, Qt::AltModifier);
        });
        roteiro.passo<Lista>("list: closed", [](Lista& lista) { lista.close(); });
        percorre(roteiro);
        EXPECT_EQ(remessas(), QStringList());
        EXPECT_TRUE(vinculos().isEmpty());
    }
}

// An edit that a tick or an option enables is the next Tab stop after it:
// Space on "Espécie" enables its edit and leaves the focus on the box, so Tab
// goes into the edit; an option chosen with the arrows keeps the focus, also
// with the box ticked, so Tab goes into the option's own edits. A disabled
// edit is passed over. A click on the box hands the focus to its edit.
TEST_F(AssistenteEmLacoModal, AnEditThatATickOrAnOptionEnablesIsTheNextTabStop)
{
    // A date editor can hand the focus to a control inside it, so a child of the wanted edit
    // counts as well.
    const auto dentro = [](QWidget* w) {
        QWidget* f = QApplication::focusWidget();
        return f && (f == w || w->isAncestorOf(f));
    };
    RoteiroModal roteiro;
    abreAssistente(roteiro);
    roteiro.passo<Primeira>("first page: the options and the species box by keys", [&](Primeira& w) {
        ASSERT_TRUE(ativa(w));
        // Back from Adiciona into the options, then up to the first one.
        for (int i = 0; i < 20 && !qobject_cast<QRadioButton*>(QApplication::focusWidget()); ++i)
            tecla(Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_TRUE(qobject_cast<QRadioButton*>(QApplication::focusWidget())) << nome(QApplication::focusWidget());
        // At most six presses, so a focus that does not move makes the assertion below fail
        // instead of looping for ever.
        for (int i = 0; i < 6 && QApplication::focusWidget() != w.RB_Todas; ++i)
            tecla(Qt::Key_Up);
        ASSERT_EQ(QApplication::focusWidget(), w.RB_Todas);
        // Within a group of radio buttons the arrows choose as well as move, so the focused option
        // has to be the checked one.
        ASSERT_TRUE(w.RB_Todas->isChecked());
        // The box unticked: its edit is no stop.
        tecla(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), w.CHK_Especie);
        ASSERT_FALSE(w.EDT_Especie->isEnabled());
        tecla(Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), w.EDT_Especie);
        // Tab went past the disabled edit to some later control; Shift+Tab returns to the box from
        // there.
        tabAte(w.CHK_Especie, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), w.CHK_Especie);
        // Ticked by Space: the focus stays, Tab goes into the edit, typing fills it.
        tecla(Qt::Key_Space);
        ASSERT_TRUE(w.CHK_Especie->isChecked());
        EXPECT_TRUE(w.EDT_Especie->isEnabled());
        // Ticking by key must leave the focus where it is. A mouse click on the box, tested at the
        // end, moves it on to the edit.
        EXPECT_EQ(QApplication::focusWidget(), w.CHK_Especie) << nome(QApplication::focusWidget());
        tecla(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), w.EDT_Especie) << nome(QApplication::focusWidget());
        digita(QStringLiteral("DM"));
        EXPECT_EQ(w.EDT_Especie->text(), QStringLiteral("DM"));
        // Each option chosen by Down keeps the focus, and Tab goes into its
        // own edits: the dates (the box stays ticked meanwhile), the title,
        // the borderô (the box unticked and disabled by them).
        const struct {
            QRadioButton* opcao;
            QWidget* edit;
            // Whether the species box is still ticked once this option is chosen.
            bool especie;
        } opcoes[] = {{w.RB_GeradasEm, w.CXD_DataInicial, true},
                      {w.RB_TituloAvuslo, w.EDT_Avulso, false},
                      {w.RB_Bordero, w.EDT_Bordero, false}};
        // Down moves by one option, so each round has to start from the one before: Todas, then
        // the dates, then the title, then the borderô.
        QRadioButton* anterior = w.RB_Todas;
        for (const auto& o : opcoes) {
            SCOPED_TRACE(nome(o.opcao));
            // The focus is in an edit at this point, after the option's controls, so the way back
            // to the previous option is by Shift+Tab.
            tabAte(anterior, Qt::ShiftModifier);
            ASSERT_EQ(QApplication::focusWidget(), anterior);
            tecla(Qt::Key_Down);
            ASSERT_TRUE(o.opcao->isChecked());
            EXPECT_EQ(w.CHK_Especie->isChecked(), o.especie);
            EXPECT_EQ(QApplication::focusWidget(), o.opcao) << nome(QApplication::focusWidget());
            tecla(Qt::Key_Tab);
            EXPECT_TRUE(dentro(o.edit)) << nome(QApplication::focusWidget());
            anterior = o.opcao;
        }
        // Back on "Todas", a click on the box ticks it and hands the focus to its edit.
        tabAte(w.RB_Bordero, Qt::ShiftModifier);
        for (int i = 0; i < 6 && QApplication::focusWidget() != w.RB_Todas; ++i)
            tecla(Qt::Key_Up);
        ASSERT_TRUE(w.RB_Todas->isChecked());
        // Returning to "Todas" does not bring the tick back, so the click below ticks the box
        // rather than clearing it.
        ASSERT_FALSE(w.CHK_Especie->isChecked());
        // Clicks near the left edge at half height, on the box itself; the middle of a wide
        // control could lie beyond its text, where a click has no effect.
        QTest::mouseClick(w.CHK_Especie, Qt::LeftButton, Qt::NoModifier, QPoint(6, w.CHK_Especie->height() / 2));
        ASSERT_TRUE(w.CHK_Especie->isChecked());
        EXPECT_EQ(QApplication::focusWidget(), w.EDT_Especie) << nome(QApplication::focusWidget());
        // Leaves by cancel; Adiciona was not pressed, so there is nothing to undo and no
        // remittance may exist at the end.
        tecla(Qt::Key_C, Qt::AltModifier);
    });
    roteiro.passo<Lista>("list: closed", [](Lista& lista) { lista.close(); });
    percorre(roteiro);
    EXPECT_EQ(remessas(), QStringList());
}

} // namespace
