// Every lookup and search of the workbench windows, opened on the demo
// database as the operator opens it: its list shows the captions of its
// query, and the row taken is written back into its edit or field. The
// lookup buttons are found in the windows themselves, so a new one is opened
// here without being named.
#include "CaminhoRetorno.h"
#include "platform/data/DataSource.h"
#include "platform/db/Connection.h"
#include "ui/controls/TztPesquisa.h"
#include "ui/search/TF_PesquisaGlobal7.h"
#include "ui/search/TF_PesquisaGlobal_zt.h"
#include "workbench/remessa/TF_RemessaPlugBoleto.h"
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <set>
#include <sqlite3.h>

using namespace workbenchtest;

// Readable texts in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The double-quoted texts of a query, each once, in order: the captions its
// list must show.
QStringList legendasDoTexto(const QString& sql)
{
    QStringList legendas;
    static const QRegularExpression aspas(QStringLiteral("\"([^\"]*)\""));
    for (auto m = aspas.globalMatch(sql); m.hasNext();) {
        const QString l = m.next().captured(1);
        if (!legendas.contains(l))
            legendas << l;
    }
    return legendas;
}

QStringList titulosDaGrade(const QTableView& grade)
{
    QStringList titulos;
    for (int c = 0; c < grade.model()->columnCount(); ++c)
        if (!grade.isColumnHidden(c))
            titulos << grade.model()->headerData(c, Qt::Horizontal).toString();
    return titulos;
}

// What an edit holds: the field of a data-aware edit, else its text.
QString valorDoEdit(QLineEdit& edit)
{
    auto* fonte = qobject_cast<kel::data::DataSource*>(edit.property("DataSource").value<QObject*>());
    const QString campo = edit.property("DataField").toString();
    if (fonte && fonte->DataSet() && !campo.isEmpty())
        return fonte->DataSet()->FieldByName(campo).AsString();
    return edit.text().trimmed();
}

// A search the window opens with the generic search dialog: how the operator
// opens it, and where the window writes the row taken.
struct Busca {
    QString nome;
    std::function<void()> abre;
    QString colunaEscrita;                 // caption of the column whose value is written
    std::function<QString()> escrito;      // what the window holds afterwards
};

class Pesquisas;
using Visita = std::function<void(QWidget&, const QList<Busca>&)>;

struct Janela {
    const char* nome;
    // Opens the window (and puts it in the states that reach its lookups),
    // visiting it in each state.
    std::function<void(Pesquisas&, const Visita&)> abre;
};

class Pesquisas : public CaminhoRetornoTest, public ::testing::WithParamInterface<Janela> {
public:
    // The windows' drivers, for the table's openers.
    using CaminhoRetornoTest::arquivoRetorno;
    using CaminhoRetornoTest::importa;
    using CaminhoRetornoTest::listaRetorno;
    using CaminhoRetornoTest::novoRetorno;
    using RemessaWindowsTest::adicionaModal;
    using RemessaWindowsTest::contaComDiretorio;
    using RemessaWindowsTest::detalheModal;
    using RemessaWindowsTest::escolheConta;
    using RemessaWindowsTest::listaModal;
    using RemessaWindowsTest::nomeArquivoModal;
    using WorkbenchTest::dialogs;

    Pesquisas()
    {
        // A borderô for the pending title of account 10 (company 1), and a
        // pending title of the web-service account 13 with a borderô of its own.
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.BORDERO (SEQUENCIAL_BORDERO, CODIGO_EMPRESA, CODIGO_BANCO, DATA)"
                                    " VALUES (:1, 1, 237, :2)"),
                     {1, QDateTime(QDate(2026, 12, 1), QTime(0, 0))});
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.BORDERO (SEQUENCIAL_BORDERO, CODIGO_EMPRESA, CODIGO_BANCO, DATA)"
                                    " VALUES (:1, 1, 237, :2)"),
                     {2, QDateTime(QDate(2026, 12, 2), QTime(0, 0))});
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET SEQUENCIAL_BORDERO = 1 WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
        db().ExecSQL(QStringLiteral(
            "INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO,"
            " CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE,"
            " ID_ESPECIE_COBRANCA, CODIGO_ESPECIE, VALOR, DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL,"
            " CODIGO_INDICE, ID_INTEGRACAO_PLUGBOLETO, SEQUENCIAL_BORDERO, SITUACAO_APROVACAO)"
            " VALUES (2000, 'PB-2000', '2000', 237, 1, 1, 100, 13, 1, 'DM', 120, :1, :2, :2, 1, 'ID2000', 2, 'A')"),
                     {QDateTime(QDate(2026, 12, 1), QTime(0, 0)), QDateTime(QDate(2027, 1, 20), QTime(0, 0))});
        instrucao(5000, QVariant(), 1, 2000);
        // A remittance of each account with an instruction in it (the list
        // keeps only those): the wizard's lists read the bank of the list's
        // current remittance, and the detail of an existing remittance is
        // where its account can be chosen again.
        remessa(900, 13);
        instrucao(5001, 900, 2, 2000);
        remessa(901, 10);
        instrucao(5002, 901, 2, 1000);
    }

    void remessa(int chave, int conta)
    {
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA,"
                                    " NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE) VALUES (:1, 1, 237, SYSDATE, :1, :2)"),
                     {chave, conta});
    }
    void instrucao(int chave, const QVariant& remessa, int codigo, int titulo)
    {
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_REMESSA,"
                                    " CODIGO_INSTRUCAO_COBRANCA, SEQUENCIAL_TITULO_RECEBER, DATA, USUARIO, SITUACAO_APROVACAO)"
                                    " VALUES (:1, :2, :3, :4, :5, 'KELMORAN', 'A')"),
                     {chave, remessa, codigo, titulo, QDateTime(QDate(2026, 12, 10), QTime(9, 0))});
    }

    // The window in its current state: each lookup the operator can reach
    // is opened with F3 in its edit, its last row taken, the code typed
    // validated; then the window's searches.
    void visita(QWidget& janela, const QList<Busca>& buscas)
    {
        ++visitas;
        for (TztPesquisa* p : janela.findChildren<TztPesquisa*>()) {
            const QString nome = QString::fromLatin1(janela.metaObject()->className()) + u'.' + p->objectName();
            SCOPED_TRACE(nome.toStdString());
            EXPECT_FALSE(p->objectName().isEmpty()) << "a lookup button without a name";
            encontradas.insert(nome);
            if (p->isEnabled() && p->isVisibleTo(&janela) && !abertas.count(nome)) {
                abreLookup(*p);
                abertas.insert(nome);
            }
        }
        for (const Busca& b : buscas) {
            SCOPED_TRACE(b.nome.toStdString());
            abreBusca(b);
        }
    }

    std::set<QString> encontradas, abertas;
    int visitas = 0;

private:
    void abreLookup(TztPesquisa& p)
    {
        TKelmoranPesquisa& o = *p.KelmoranOptions;
        QLineEdit* edit = o.Return();
        ASSERT_NE(edit, nullptr);
        const QStringList legendas = legendasDoTexto(o.SQL().join(u'\n'));
        ASSERT_FALSE(legendas.isEmpty());
        QString escolhido, descricao;
        bool abriu = false;
        dialogs->answerModal([&](QDialog& d) {
            auto* z = dynamic_cast<TF_PesquisaGlobal_zt*>(&d);
            if (!z) {
                ADD_FAILURE() << "another dialog: " << d.metaObject()->className();
                return int(QDialog::Rejected);
            }
            abriu = true;
            EXPECT_EQ(titulosDaGrade(*z->cxGrid1), legendas);
            QStringList colunas;
            for (int i = 0; i < z->ComboBox1->count(); ++i)
                colunas << z->ComboBox1->itemText(i);
            EXPECT_EQ(colunas, legendas);
            EXPECT_GT(z->cdsPesquisa.RecordCount(), 0);
            if (z->cdsPesquisa.IsEmpty())
                return int(QDialog::Rejected);
            z->cdsPesquisa.Last();
            escolhido = z->cdsPesquisa.Fields(o.Result - 1).AsString();
            if (o.ResultDesc > 0)
                descricao = z->cdsPesquisa.Fields(o.ResultDesc - 1).AsString();
            return int(QDialog::Accepted);
        });
        QTest::keyClick(edit, Qt::Key_F3);
        EXPECT_TRUE(abriu);
        EXPECT_FALSE(dialogs->pending());
        if (!abriu || escolhido.isEmpty())
            return;
        EXPECT_EQ(valorDoEdit(*edit), escolhido);
        if (o.Description())
            EXPECT_EQ(o.Description()->text(), descricao);

        // The code as typed, and the operator leaves the edit: it is found
        // with the same query and values.
        if (o.Description())
            o.Description()->clear();
        QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit, &saida);
        QCoreApplication::processEvents();
        EXPECT_FALSE(dialogs->pending());
        if (o.Description())
            EXPECT_EQ(o.Description()->text(), descricao);
    }

    void abreBusca(const Busca& b)
    {
        QString escolhido;
        bool abriu = false;
        dialogs->answerModal([&](QDialog& d) {
            auto* p = dynamic_cast<TF_PesquisaGlobal7*>(&d);
            if (!p) {
                ADD_FAILURE() << "another dialog: " << d.metaObject()->className();
                return int(QDialog::Rejected);
            }
            abriu = true;
            const QStringList legendas = legendasDoTexto(p->linhas().join(u'\n'));
            EXPECT_EQ(titulosDaGrade(*p->DBGrid1), legendas);
            EXPECT_TRUE(legendas.contains(b.colunaEscrita));
            EXPECT_GT(p->cdsMain.RecordCount(), 0);
            if (p->cdsMain.IsEmpty() || !legendas.contains(b.colunaEscrita))
                return int(QDialog::Rejected);
            p->cdsMain.Last();
            escolhido = p->cdsMain.FieldByName(b.colunaEscrita).AsString();
            return int(QDialog::Accepted);
        });
        b.abre();
        EXPECT_TRUE(abriu);
        EXPECT_FALSE(dialogs->pending());
        if (abriu && !escolhido.isEmpty())
            EXPECT_EQ(b.escrito(), escolhido);
    }
};

// The remittance list of account 12345.
void listaRemessa(Pesquisas& t, const std::function<void(TF_ArquivoRemessa&)>& work);
// The return detail of a new return of account 12345 (Bradesco).
void detalheRetorno(Pesquisas& t, const std::function<void(TF_ArquivoRetornoDetalhe&)>& work);

void listaRemessa(Pesquisas& t, const std::function<void(TF_ArquivoRemessa&)>& work)
{
    t.listaModal([&t, work](TF_ArquivoRemessa& lista) {
        t.escolheConta(lista, QStringLiteral("12345"));
        work(lista);
    });
}

void detalheRemessa(Pesquisas& t, const std::function<void(TF_ArquivoRemessa&, TF_ArquivoRemessaDetalhe&)>& work)
{
    listaRemessa(t, [&t, work](TF_ArquivoRemessa& lista) {
        t.detalheModal([&lista, work](TF_ArquivoRemessaDetalhe& d) { work(lista, d); });
        lista.B_Novo->click();
    });
}



void detalheRetorno(Pesquisas& t, const std::function<void(TF_ArquivoRetornoDetalhe&)>& work)
{
    t.listaRetorno([&t, work](TF_ArquivoRetorno& lista) { t.novoRetorno(lista, work); });
}

const Janela kJanelas[] = {
    {"ListaRemessa",
     [](Pesquisas& t, const Visita& visita) {
         listaRemessa(t, [&visita](TF_ArquivoRemessa& lista) {
             visita(lista, {{QStringLiteral("conta (F3)"),
                             [&lista] { QTest::keyClick(lista.EDT_ContaCorrente, Qt::Key_F3); },
                             QStringLiteral("Número Conta"), [&lista] { return lista.EDT_ContaCorrente->text(); }}});
         });
     }},
    {"DetalheRemessa",
     [](Pesquisas& t, const Visita& visita) {
         // The detail offers its own account lookup when the list's account
         // edit was emptied after the list was read.
         t.listaModal([&t, &visita](TF_ArquivoRemessa& lista) {
             t.escolheConta(lista, QStringLiteral("12345"));
             lista.EDT_ContaCorrente->clear();
             t.detalheModal([&t, &visita](TF_ArquivoRemessaDetalhe& d) {
                 visita(d, {});
                 t.dialogs->answerMessage(kel::ui::mrNo, QStringLiteral("Deseja gravar os dados alterados ?"));
             });
             lista.B_Altera->click();
         });
     }},
    {"AdicionaInstrucoes",
     [](Pesquisas& t, const Visita& visita) {
         detalheRemessa(t, [&t, &visita](TF_ArquivoRemessa&, TF_ArquivoRemessaDetalhe& d) {
             t.dialogs->answerModal([&visita](QDialog& dd) {
                 auto& a = static_cast<TF_ArquivoRemessaDetalheAdiciona&>(dd);
                 // Each criterion that has a lookup, then the species filter.
                 a.cxRadioButton3->click();
                 visita(a, {});
                 a.cxRadioButton5->click();
                 visita(a, {});
                 a.cxRadioButton1->click();
                 a.CheckBox1->click();
                 visita(a, {});
                 return int(QDialog::Rejected);
             });
             d.b_Adiciona->click();
         });
     }},
    {"NomeArquivo",
     [](Pesquisas& t, const Visita& visita) {
         t.contaComDiretorio(10);
         detalheRemessa(t, [&t, &visita](TF_ArquivoRemessa&, TF_ArquivoRemessaDetalhe& d) {
             t.adicionaModal(1, &d);
             d.b_Adiciona->click();
             t.nomeArquivoModal([&visita](TF_ArquivoRemessaDetalheArquivo& a) {
                 visita(a, {});
                 a.B_Cancela->click();
             });
             d.b_Enviar->click();
         });
     }},
    {"AssistenteServico",
     [](Pesquisas& t, const Visita& visita) {
         t.listaModal([&t, &visita](TF_ArquivoRemessa& lista) {
             t.escolheConta(lista, QStringLiteral("77777"));
             t.dialogs->answerModal([&visita](QDialog& dd) {
                 auto& w = static_cast<TF_RemessaPlugBoleto&>(dd);
                 w.RB_TituloAvuslo->click();
                 visita(w, {});
                 w.RB_Bordero->click();
                 visita(w, {});
                 w.RB_Todas->click();
                 w.CHK_Especie->click();
                 visita(w, {});
                 return int(QDialog::Rejected);
             });
             lista.B_Novo->click();
         });
     }},
    {"ListaRetorno",
     [](Pesquisas& t, const Visita& visita) {
         t.listaRetorno([&visita](TF_ArquivoRetorno& lista) { visita(lista, {}); });
     }},
    {"DetalheRetorno",
     [](Pesquisas& t, const Visita& visita) {
         detalheRetorno(t, [&visita](TF_ArquivoRetornoDetalhe& d) { visita(d, {}); });
     }},
    {"RevisaoRetorno",
     [](Pesquisas& t, const Visita& visita) {
         DetalheRetorno desconhecido;
         desconhecido.seuNumero = "0000000010000000000009999";
         desconhecido.nossoNumero = "00000009999";
         const QString arquivo = t.arquivoRetorno({desconhecido});
         detalheRetorno(t, [&t, &visita, arquivo](TF_ArquivoRetornoDetalhe& d) {
             // Its account, before the lines lock it; then the Bradesco account again.
             visita(d, {});
             d.DBEContaCorrente->setText(QStringLiteral("12345"));
             d.DBEContaCorrenteExit();
             t.importa(d, arquivo);
             ASSERT_EQ(d.cdsRetorno.RecordCount(), 1);
             const int coluna = 2;   // the title key
             visita(d, {{QStringLiteral("título (F3 na chave)"),
                         [&d, coluna] {
                             d.grdTitulos->setCurrentIndex(d.grdTitulos->model()->index(0, coluna));
                             QTest::keyClick(d.grdTitulos, Qt::Key_F3);
                         },
                         QStringLiteral("Chave Título"),
                         [&d] { return d.cdsRetorno.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsString(); }}});
             // The picked title stays in its line's edit: leaving asks about it.
             t.dialogs->answerMessage(kel::ui::mrNo, QStringLiteral("Deseja gravar os dados alterados ?"));
         });
     }},
};

TEST_P(Pesquisas, EveryLookupAndSearchOpensWithItsCaptionsAndAPickWritesBack)
{
    GetParam().abre(*this, [this](QWidget& janela, const QList<Busca>& buscas) { visita(janela, buscas); });
    EXPECT_GT(visitas, 0) << "the window was never shown";
    // Every lookup of the window was reached in one of its states.
    for (const QString& nome : encontradas)
        EXPECT_TRUE(abertas.count(nome)) << nome.toStdString() << " was never enabled to be opened";
    EXPECT_FALSE(dialogs->pending());
}

void PrintTo(const Janela& j, std::ostream* os)
{
    *os << j.nome;
}

// A lookup whose query fails: F3 in the edit shows the error in a box and the
// window goes on (the error never leaves the key handler).
class PesquisaComErro : public CaminhoRetornoTest {};

TEST_F(PesquisaComErro, F3ShowsTheLookupsErrorAndTheWindowGoesOn)
{
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            auto executa = [&](const char* sql) {
                ASSERT_EQ(sqlite3_exec(db().handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
            };
            executa("ALTER TABLE TORVA_FIS__FILIAL RENAME TO FILIAL_FORA");
            const int antes = int(dialogs->shown.size());
            dialogs->answerMessage(kel::ui::mrOK);
            EXPECT_NO_THROW(QTest::keyClick(d.DBEContaCorrente, Qt::Key_F3));
            EXPECT_FALSE(dialogs->pending());
            ASSERT_EQ(dialogs->shown.size(), antes + 1);
            EXPECT_EQ(dialogs->shown.last().kind, QStringLiteral("message"));
            EXPECT_EQ(dialogs->shown.last().icon, kel::ui::MsgIcon::Error);
            EXPECT_EQ(d.DBEContaCorrente->text(), QStringLiteral("12345"));
            executa("ALTER TABLE FILIAL_FORA RENAME TO TORVA_FIS__FILIAL");
        });
    });
}

INSTANTIATE_TEST_SUITE_P(Janelas, Pesquisas, ::testing::ValuesIn(kJanelas),
                         [](const ::testing::TestParamInfo<Janela>& i) { return std::string(i.param.nome); });

} // namespace
