// The service-remittance wizard at volume: 20,000 pending instructions of the
// demo "PM" account (half entries, half write-offs) selected and added in one
// run (one remittance per service code, one transaction), through the list
// window's New and the wizard's Adiciona with scripted answers; the run is
// then cancelled (every remittance and link discarded). Instructions per
// second of each step.
#include "bench/BenchRegistry.h"
#include "core/GlobalLibrary.h"
#include "host/Library.h"
#include "hostdb/HostDb.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/ScriptedDialogs.h"
#include "workbench/ExibeJanela.h"
#include "workbench/remessa/TF_ArquivoRemessa.h"
#include "workbench/remessa/TF_RemessaPlugBoleto.h"
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>

namespace {

// count titles of account 13, each with one pending instruction of code 1 or 2.
void pendentesDaConta(kel::db::Connection& c, int count)
{
    const QVariant emissao = QDateTime(QDate(2026, 12, 1), QTime(0, 0));
    const QVariant vencimento = QDateTime(QDate(2027, 3, 1), QTime(0, 0));
    c.StartTransaction();
    kel::db::Query titulo(&c), instrucao(&c);
    titulo.setSQL("INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO,"
                  " CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE,"
                  " ID_ESPECIE_COBRANCA, CODIGO_ESPECIE, VALOR, DATA_EMISSAO, DATA_VENCIMENTO, SITUACAO_APROVACAO,"
                  " CODIGO_INDICE, ID_INTEGRACAO_PLUGBOLETO)"
                  " VALUES (:T, 'PB' || :T || '-1', :T, 237, 1, 1, 101, 13, 1, 'DM', 10, :E, :V, 'A', 1, 'ID' || :T)");
    instrucao.setSQL("INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, CODIGO_INSTRUCAO_COBRANCA,"
                     " SEQUENCIAL_TITULO_RECEBER, DATA, SITUACAO_APROVACAO) VALUES (:I, :C, :T, :E, 'A')");
    titulo.Prepare();
    instrucao.Prepare();
    for (int i = 0; i < count; ++i) {
        titulo.ParamByName("T").setAsInteger(100000 + i);
        titulo.ParamByName("E").setValue(emissao);
        titulo.ParamByName("V").setValue(vencimento);
        titulo.ExecSQL();
        instrucao.ParamByName("I").setAsInteger(200000 + i);
        instrucao.ParamByName("C").setAsInteger(i % 2 == 0 ? 1 : 2);
        instrucao.ParamByName("T").setAsInteger(100000 + i);
        instrucao.ParamByName("E").setValue(emissao);
        instrucao.ExecSQL();
    }
    c.Commit();
}

void assistente(int count)
{
    QTemporaryDir dir;
    const QString banco = dir.filePath(QStringLiteral("kelmoran_demo.db"));
    hostdb::createDemoDatabase(banco);
    qputenv("KELMORAN_ROLE_PASSWORD", hostdb::demoRolePassword().toLatin1());
    kel::host::Library library;
    library.start("bench");
    library.dbSync(QStringLiteral("SERVER NAME=") + banco
                   + QStringLiteral("\r\nUSER NAME=KELMORAN\r\nPASSWORD=demo\r\nDEFAULT COMPANY=1"));
    kel::db::Connection& db = Global_Library->DBXConnection;
    pendentesDaConta(db, count);

    auto roteiro = std::make_shared<kel::ui::ScriptedDialogs>();
    roteiro->onUnexpected = [](const QString& o) { std::fprintf(stderr, "diálogo inesperado: %s\n", o.toUtf8().constData()); };
    kel::ui::setDialogService(roteiro);
    double adicionar = 0, cancelar = 0;
    int adicionadas = 0;
    roteiro->answerModal([&](QDialog& d) {
        auto& lista = static_cast<TF_ArquivoRemessa&>(d);
        lista.EDT_ContaCorrente->setText(QStringLiteral("77777"));
        lista.EDT_ContaCorrenteExit();
        roteiro->answerModal([&](QDialog& w) {
            auto& assistente = static_cast<TF_RemessaPlugBoleto&>(w);
            assistente.RB_Todas->click();
            QElapsedTimer t;
            t.start();
            assistente.B_Adiciona->click();
            adicionar = t.nsecsElapsed() / 1e9;
            adicionadas = assistente.CDS_InstrucaoTitulo->RecordCount();
            t.restart();
            assistente.B_Sair->click();
            cancelar = t.nsecsElapsed() / 1e9;
            return int(QDialog::Rejected);
        });
        lista.B_Novo->click();
        return int(QDialog::Rejected);
    });
    new TF_ArquivoRemessa();
    kel::workbench::ExibeJanela(F_ArquivoRemessa, true);
    kel::ui::setDialogService(kel::ui::makeQtDialogService());

    const int restantes = db.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_REMESSA IS NOT NULL")).toInt();
    if (adicionadas != count || restantes != 0)
        std::fprintf(stderr, "esperadas %d instruções: adicionadas %d, ainda vinculadas após cancelar %d\n", count, adicionadas,
                     restantes);
    bench::report("assistente PlugBoleto: selecionar e adicionar instruções (Todas, B_AdicionaClick)", adicionadas, adicionar);
    bench::report("assistente PlugBoleto: cancelar a execução (B_SairClick)", adicionadas, cancelar);
}

} // namespace

KELMORAN_BENCH(plugboleto_wizard)
{
    assistente(20000);
}
