// The host stand-in's headless road on the return side: a bank's return file
// imported and processed through the real windows with the operator's
// answers scripted.
#include "core/GlobalLibrary.h"
#include "host/Exports.h"
#include "host/Library.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "platform/ui/GravadoSemTela.h"
#include "platform/ui/ScriptedDialogs.h"
#include "workbench/retorno/TF_ArquivoRetorno.h"
#include "workbench/retorno/TF_ArquivoRetornoDetalhe.h"
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using kel::host::HostError;

namespace {

bool semLinhas(kel::db::Connection& db, double retorno)
{
    return db.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :1"),
                            {retorno})
               .toInt()
           == 0;
}

bool existeRetorno(kel::db::Connection& db, double retorno)
{
    return db.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = :1"), {retorno})
               .toInt()
           > 0;
}

// The return's counters and postings, as the road prints them.
void contaRetorno(kel::db::Connection& db, double retorno, const std::function<void(const QString&)>& diz)
{
    const QVariantList log = db.ExecSQLFirstRow(
        QStringLiteral("SELECT REGISTROS, IMPORTADOS, REJEITADOS, PROCESSADO, EXCLUIDO FROM TORVA_FIN.LOG_RETORNO "
                       "WHERE SEQUENCIAL_RETORNO = :1"),
        {retorno});
    if (log.isEmpty()) {
        diz(QStringLiteral("Nenhuma linha importada."));
        throw HostError(QStringLiteral("o retorno não foi importado"));
    }
    diz(QStringLiteral("Linhas importadas: %1").arg(log.value(0).toInt()));
    diz(QStringLiteral("Linhas processadas: %1").arg(log.value(1).toInt()));
    diz(QStringLiteral("Linhas rejeitadas: %1").arg(log.value(2).toInt()));
    diz(QStringLiteral("Linhas ignoradas: %1").arg(log.value(4).toInt()));
    diz(QStringLiteral("Processado: %1").arg(log.value(3).toInt() == 1 ? QStringLiteral("sim") : QStringLiteral("não")));
    diz(QStringLiteral("Erros de linha: %1")
            .arg(db.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ERRO E JOIN TORVA_FIN.LOG_RETORNO L "
                                                 "ON L.ID_LOG_RETORNO = E.ID_LOG_RETORNO WHERE L.SEQUENCIAL_RETORNO = :1"),
                                  {retorno})
                     .toInt()));
    const QVariantList recebimentos = db.ExecSQLFirstRow(
        QStringLiteral("SELECT COUNT(*), SUM(R.VALOR_LIQUIDO) FROM TORVA_FIN.RECEBIMENTO_TITULO R WHERE R.SEQUENCIAL_TITULO_RECEBER IN "
                       "(SELECT A.SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.ARQUIVO_RETORNO A WHERE A.SEQUENCIAL_RETORNO = :1)"),
        {retorno});
    diz(QStringLiteral("Recebimentos: %1 (total %2)")
            .arg(recebimentos.value(0).toInt())
            .arg(QString::number(recebimentos.value(1).toDouble(), 'f', 2)));
    diz(QStringLiteral("Movimentos bancários: %1")
            .arg(db.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'R'")).toInt()));
    diz(QStringLiteral("Instruções do retorno: %1")
            .arg(db.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_RETORNO = :1"),
                                  {retorno})
                     .toInt()));
}

// Whether the script has shown an error box since `desde` boxes were shown:
// a step that failed, after which the road goes no further.
bool houveErro(const kel::ui::ScriptedDialogs& roteiro, qsizetype desde = 0)
{
    for (qsizetype i = desde; i < roteiro.shown.size(); ++i)
        if (roteiro.shown[i].kind == QLatin1String("message") && roteiro.shown[i].icon == kel::ui::MsgIcon::Error)
            return true;
    return false;
}

} // namespace

extern "C" {

void KelmoranDemoRoadRetorno(const char* returnFile, void (*say)(const char* utf8Line))
{
    kel::host::Library::process().requireConnected("KelmoranDemoRoadRetorno");
    const QString arquivo = QFileInfo(QString::fromUtf8(returnFile ? returnFile : "")).absoluteFilePath();
    if (!QFileInfo(arquivo).isFile())
        throw HostError(QStringLiteral("arquivo de retorno não encontrado: ") + arquivo);
    const auto diz = [say](const QString& linha) {
        if (say)
            say(linha.toUtf8().constData());
    };
    kel::db::Connection& db = Global_Library->DBXConnection;

    auto roteiro = std::make_shared<kel::ui::ScriptedDialogs>();
    roteiro->onUnexpected = [](const QString&) {};
    kel::ui::setDialogService(roteiro);
    struct Restaura {
        ~Restaura() { kel::ui::setDialogService(kel::ui::makeQtDialogService()); }
    } restaura;

    double retorno = 0;
    bool descartado = false;
    // What the steps committed: from the processing's commit on, the road
    // ends as a processed return whatever the screen or a read says next.
    bool processado = false;
    // Warnings of the road itself, printed with the windows' messages.
    QStringList avisos;
    roteiro->answerModal([&](QDialog& d) {
        auto& lista = static_cast<TF_ArquivoRetorno&>(d);
        diz(QStringLiteral("Janela \"%1\": empresa %2, banco %3")
                .arg(lista.windowTitle())
                .arg(lista.EmpresaSelecionada())
                .arg(lista.lblBanco->text()));
        // A list that could not be opened is no list to work on.
        if (houveErro(*roteiro))
            return int(QDialog::Rejected);
        roteiro->answerModal([&](QDialog& dd) {
            auto& detalhe = static_cast<TF_ArquivoRetornoDetalhe&>(dd);
            retorno = detalhe.SequencialRetorno();
            diz(QStringLiteral("Novo retorno %1").arg(retorno));
            if (houveErro(*roteiro))
                return int(QDialog::Rejected);
            detalhe.DBEContaCorrente->setText(QStringLiteral("12345"));
            kel::ui::guarded([&] { detalhe.DBEContaCorrenteExit(); });
            diz(QStringLiteral("Conta 12345: %1").arg(detalhe.Label6->text()));
            // A step that failed stops the road: nothing is imported on a
            // window that could not be brought up.
            if (houveErro(*roteiro))
                return int(QDialog::Rejected);
            roteiro->answerOpen(arquivo);
            roteiro->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja processar o retorno?"));
            roteiro->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar os títulos importados?"));
            roteiro->answerMessage(kel::ui::mrYes, QStringLiteral("contém títulos já liquidados"));
            kel::ui::guarded([&] { detalhe.B_ImportarArquivoClick(); });
            processado = detalhe.processamentoGravado;
            // The list's row, in a transaction of its own: the return's
            // lines and postings are kept whether it is written or not.
            try {
                if (lista.Main_CDS->State() != kel::data::DataSetState::Browse) {
                    lista.Main_CDS->Post();
                    lista.Main_CDS->ApplyUpdates(0);
                }
            } catch (...) {
                if (!detalhe.importacaoGravada)
                    throw;
                avisos << kel::ui::textoGravadoSemTela(QStringLiteral("O retorno %1 foi gravado").arg(retorno),
                                                       std::current_exception(), true);
            }
            return int(QDialog::Rejected);
        });
        lista.B_Novo->click();
        // A file refused (or one that gave no line) leaves no empty return
        // behind: the list deletes it, as the operator would.
        if (!processado && retorno > 0 && semLinhas(db, retorno)
            && lista.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_RETORNO"), retorno)) {
            // The answers of an import that stopped early go unused.
            roteiro->discardPending();
            roteiro->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja excluir registro?"));
            lista.btnIgnorado->click();
            if (!existeRetorno(db, retorno))
                descartado = true;
        }
        return int(QDialog::Rejected);
    });
    // A failure that left the windows before anything was processed: the
    // road stops with it, once what it leaves behind is settled below.
    std::exception_ptr falha;
    try {
        Ex_F_ArquivoRetorno(nullptr, true);
    } catch (...) {
        if (!processado)
            falha = std::current_exception();
        else
            // The processing is kept: what failed after it is told, not the run.
            avisos << kel::ui::textoGravadoSemTela(QStringLiteral("O retorno %1 foi processado e gravado").arg(retorno),
                                                   std::current_exception(), true);
    }

    for (const auto& m : roteiro->shown)
        if (m.kind == QLatin1String("message"))
            diz(QStringLiteral("Mensagem: ") + QString(m.text).replace(QLatin1Char('\r'), QLatin1Char(' ')));
    for (const QString& a : avisos)
        diz(QStringLiteral("Aviso: ") + QString(a).replace(QLatin1Char('\r'), QLatin1Char(' ')));
    // Nothing refers to the road's copy of the file when no return was kept:
    // it goes too, so that nothing is left of the run.
    const auto apagaCopia = [&] {
        QFile::remove(arquivo);
        diz(QStringLiteral("Nenhuma linha importada."));
    };
    if (!processado) {
        bool existe = false;
        if (retorno > 0 && !descartado) {
            try {
                existe = existeRetorno(db, retorno);
            } catch (...) {
                // Unknown: the copy stays beside a return that may exist.
                throw HostError(QStringLiteral("o retorno não foi processado: ") + kel::ui::motivoDaFalha(std::current_exception()));
            }
        }
        if (retorno <= 0 || !existe) {
            apagaCopia();
            if (descartado)
                diz(QStringLiteral("O retorno %1 foi excluído e a cópia do arquivo, apagada: nada fica desta execução.").arg(retorno));
            else
                diz(QStringLiteral("Nenhum retorno foi criado e a cópia do arquivo foi apagada: nada fica desta execução."));
            const QString motivo = falha ? QStringLiteral(": ") + kel::ui::motivoDaFalha(falha) : QString();
            throw HostError((retorno <= 0 || !descartado ? QStringLiteral("o retorno não foi criado")
                                                        : QStringLiteral("o retorno não foi importado"))
                            + motivo);
        }
        // The return stays, with the copy beside it: the failure is the run's.
        if (falha)
            std::rethrow_exception(falha);
    }
    // The counters as the database holds them. After the processing's
    // commit a failure to read them is a warning, never the run's failure.
    try {
        contaRetorno(db, retorno, diz);
    } catch (...) {
        if (!processado)
            throw;
        diz(QStringLiteral("Aviso: ")
            + kel::ui::textoGravadoSemTela(QStringLiteral("O retorno %1 foi processado e gravado").arg(retorno),
                                           std::current_exception(), true)
                  .replace(QLatin1Char('\r'), QLatin1Char(' ')));
        return;
    }
    if (!processado)
        throw HostError(QStringLiteral("o retorno não foi processado"));
}

} // extern "C"
