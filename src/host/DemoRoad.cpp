// The host stand-in's headless road: the main remittance job driven through
// the real windows with the operator's answers scripted.
#include "core/GlobalLibrary.h"
#include "host/Exports.h"
#include "host/Library.h"
#include "platform/data/ClientDataSet.h"
#include "platform/text/TextFile.h"
#include "platform/ui/ScriptedDialogs.h"
#include "workbench/ExibeJanela.h"
#include "workbench/remessa/TF_ArquivoRemessa.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalheAdiciona.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalheArquivo.h"
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

using kel::host::HostError;

namespace {

// The Bradesco account of company 1 in the demo data.
const char* const kContaDemo = "12345";

QStringList linhasDoArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw HostError(QStringLiteral("não foi possível ler ") + caminho);
    QStringList linhas = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

} // namespace

extern "C" {

void KelmoranDemoRoadRemessa(const char* outputDir, void (*say)(const char* utf8Line))
{
    kel::host::Library::process().requireConnected("KelmoranDemoRoadRemessa");
    const QString saida = QDir(QString::fromUtf8(outputDir ? outputDir : "")).absolutePath();
    if (!QDir().mkpath(saida))
        throw HostError(QStringLiteral("não foi possível criar a pasta ") + saida);
    const auto diz = [say](const QString& linha) {
        if (say)
            say(linha.toUtf8().constData());
    };
    kel::db::Connection& db = Global_Library->DBXConnection;
    // The road continues the demo's day: once its remittance has taken every
    // pending instruction of the account, a second run has nothing to send.
    const int pendentes =
        db.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO I JOIN TORVA_FIN.TITULO_RECEBER T"
                                        " ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER"
                                        " JOIN TORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE"
                                        " WHERE I.SEQUENCIAL_REMESSA IS NULL AND C.NUMERO_CONTA = :1 AND C.CODIGO_EMPRESA = 1"),
                         {QString::fromLatin1(kContaDemo)})
            .toInt();
    if (pendentes == 0)
        throw HostError(QStringLiteral("a conta %1 não tem instruções pendentes: a remessa do roteiro já foi gerada "
                                       "neste banco (--reset dá um banco de demonstração novo)")
                            .arg(QLatin1String(kContaDemo)));
    db.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET DIRETORIO_REMESSA_CONTA = :1"
                              " WHERE NUMERO_CONTA = :2 AND CODIGO_EMPRESA = 1"),
               {saida, QString::fromLatin1(kContaDemo)});

    // The operator's answers.
    auto roteiro = std::make_shared<kel::ui::ScriptedDialogs>();
    QStringList inesperados;
    roteiro->onUnexpected = [&inesperados](const QString& o) { inesperados << o; };
    kel::ui::setDialogService(roteiro);
    struct Restaura {
        ~Restaura() { kel::ui::setDialogService(kel::ui::makeQtDialogService()); }
    } restaura;

    QVariant remessa;
    roteiro->answerModal([&](QDialog& d) {
        auto& lista = static_cast<TF_ArquivoRemessa&>(d);
        diz(QStringLiteral("Janela \"%1\": empresa %2, conta %3").arg(lista.windowTitle()).arg(lista.EmpresaSelecionada())
                .arg(QLatin1String(kContaDemo)));
        lista.EDT_ContaCorrente->setText(QLatin1String(kContaDemo));
        lista.EDT_ContaCorrenteExit();
        roteiro->answerModal([&](QDialog& dd) {
            auto& detalhe = static_cast<TF_ArquivoRemessaDetalhe&>(dd);
            diz(QStringLiteral("Nova remessa número %1").arg(lista.Main_CDS->FieldByName(QStringLiteral("NUMERO_REMESSA")).AsString()));
            remessa = lista.Main_CDS->FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).Value();
            roteiro->answerModal([](QDialog& a) {
                auto& adiciona = static_cast<TF_ArquivoRemessaDetalheAdiciona&>(a);
                adiciona.cxRadioButton1->click();
                adiciona.B_OK->click();
                return adiciona.result();
            });
            detalhe.b_Adiciona->click();
            diz(QStringLiteral("Instruções adicionadas (todas as não enviadas): %1").arg(detalhe.CDS_InstrucaoTitulo->RecordCount()));
            roteiro->answerModal([](QDialog& n) {
                auto& nome = static_cast<TF_ArquivoRemessaDetalheArquivo&>(n);
                nome.B_OK->click();
                return nome.result();
            });
            roteiro->answerMessage(kel::ui::mrOK);
            detalhe.b_Enviar->click();
            for (const auto& m : roteiro->shown)
                if (m.kind == QLatin1String("message"))
                    diz(QStringLiteral("Mensagem: ") + QString(m.text).replace(QLatin1Char('\r'), QLatin1Char(' ')));
            return int(QDialog::Rejected);
        });
        lista.B_Novo->click();
        return int(QDialog::Rejected);
    });
    new TF_ArquivoRemessa();
    kel::workbench::ExibeJanela(F_ArquivoRemessa, true);

    if (!inesperados.isEmpty())
        throw HostError(QStringLiteral("o caminho parou: ") + inesperados.join(QStringLiteral("; ")));
    // The remittance this run made, and no other, must now be sent.
    const QVariant arquivo =
        remessa.isNull() ? QVariant()
                         : db.ExecSQLScalar(QStringLiteral("SELECT NOME_ARQUIVO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"
                                                           " AND DATA_ENVIO IS NOT NULL"),
                                            {remessa});
    if (arquivo.isNull())
        throw HostError(QStringLiteral("a remessa não foi gravada como enviada"));
    const QString caminho = arquivo.toString();
    const QStringList linhas = linhasDoArquivo(caminho);
    diz(QStringLiteral("Arquivo: ") + caminho);
    diz(QStringLiteral("Linhas: %1").arg(linhas.size()));
    diz(QStringLiteral("Primeira linha: ") + linhas.value(0));
}

} // extern "C"
