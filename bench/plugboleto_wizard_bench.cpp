// The service-remittance wizard at volume: 20,000 pending instructions of the
// demo "PM" account (half entries, half write-offs) selected and added in one
// run (one remittance per service code, one transaction), through the list
// window's New and the wizard's Adiciona with scripted answers; the run is
// then cancelled (every remittance and link discarded). Instructions per
// second of each step.
#include "bench/BenchDemo.h"
#include "bench/BenchRegistry.h"
#include "core/GlobalLibrary.h"
#include "host/Library.h"
#include "hostdb/HostDb.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/workbench/remessa/RemessaVolume.h"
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
    remessavolume::insereTitulos(
        c, count, QDate(2026, 12, 1), QDate(2027, 3, 1),
        "INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO,"
        " CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE,"
        " ID_ESPECIE_COBRANCA, CODIGO_ESPECIE, VALOR, DATA_EMISSAO, DATA_VENCIMENTO, SITUACAO_APROVACAO,"
        " CODIGO_INDICE, ID_INTEGRACAO_PLUGBOLETO)"
        " VALUES (:T, 'PB' || :T || '-1', :T, 237, 1, 1, 101, 13, 1, 'DM', 10, :E, :V, 'A', 1, 'ID' || :T)",
        "INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, CODIGO_INSTRUCAO_COBRANCA,"
        " SEQUENCIAL_TITULO_RECEBER, DATA, SITUACAO_APROVACAO) VALUES (:I, :C, :T, :E, 'A')",
        [](kel::db::Query& instrucao, int i) { instrucao.ParamByName("C").setAsInteger(i % 2 == 0 ? 1 : 2); });
}

void assistente(int count)
{
    QTemporaryDir dir;
    kel::host::Library library;
    kel::db::Connection& db = bench::conectaDemo(dir, library);
    pendentesDaConta(db, count);

    bench::Roteiro roteiro;
    double adicionar = 0, cancelar = 0;
    int adicionadas = 0;
    bench::novaRemessaNaConta(roteiro, QStringLiteral("77777"), [&](QDialog& w) {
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
