// The host stand-in's headless road on the return side: a bank's return file
// imported and processed through the real windows with the operator's
// answers scripted.
#include "core/GlobalLibrary.h"
#include "host/Exports.h"
#include "host/Library.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Connection.h"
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
    roteiro->answerModal([&](QDialog& d) {
        auto& lista = static_cast<TF_ArquivoRetorno&>(d);
        diz(QStringLiteral("Janela \"%1\": empresa %2, banco %3")
                .arg(lista.windowTitle())
                .arg(lista.EmpresaSelecionada())
                .arg(lista.lblBanco->text()));
        roteiro->answerModal([&](QDialog& dd) {
            auto& detalhe = static_cast<TF_ArquivoRetornoDetalhe&>(dd);
            retorno = detalhe.SequencialRetorno();
            diz(QStringLiteral("Novo retorno %1").arg(retorno));
            detalhe.DBEContaCorrente->setText(QStringLiteral("12345"));
            detalhe.DBEContaCorrenteExit();
            diz(QStringLiteral("Conta 12345: %1").arg(detalhe.Label6->text()));
            roteiro->answerOpen(arquivo);
            roteiro->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja processar o retorno?"));
            roteiro->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar os títulos importados?"));
            roteiro->answerMessage(kel::ui::mrYes, QStringLiteral("contém títulos já liquidados"));
            kel::ui::guarded([&] { detalhe.B_ImportarArquivoClick(); });
            if (lista.Main_CDS->State() != kel::data::DataSetState::Browse) {
                lista.Main_CDS->Post();
                lista.Main_CDS->ApplyUpdates(0);
            }
            return int(QDialog::Rejected);
        });
        lista.B_Novo->click();
        // A file refused (or one that gave no line) leaves no empty return
        // behind: the list deletes it, as the operator would.
        if (retorno > 0 && semLinhas(db, retorno) && lista.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_RETORNO"), retorno)) {
            // The answers of an import that stopped early go unused.
            roteiro->discardPending();
            roteiro->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja excluir registro?"));
            lista.btnIgnorado->click();
            if (!existeRetorno(db, retorno))
                descartado = true;
        }
        return int(QDialog::Rejected);
    });
    Ex_F_ArquivoRetorno(nullptr, true);

    for (const auto& m : roteiro->shown)
        if (m.kind == QLatin1String("message"))
            diz(QStringLiteral("Mensagem: ") + QString(m.text).replace(QLatin1Char('\r'), QLatin1Char(' ')));
    if (retorno <= 0)
        throw HostError(QStringLiteral("o retorno não foi criado"));
    if (descartado) {
        // Nothing refers to the road's copy of the file any more.
        QFile::remove(arquivo);
        diz(QStringLiteral("Nenhuma linha importada."));
        diz(QStringLiteral("O retorno %1 foi excluído e a cópia do arquivo, apagada: nada fica desta execução.").arg(retorno));
        throw HostError(QStringLiteral("o retorno não foi importado"));
    }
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
    if (log.value(3).toInt() != 1)
        throw HostError(QStringLiteral("o retorno não foi processado"));
}

} // extern "C"
