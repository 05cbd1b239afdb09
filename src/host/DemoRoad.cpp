// The host stand-in's headless road: the main remittance job driven through
// the real windows with the operator's answers scripted.
#include "host/DemoRoad.h"
#include "core/GlobalLibrary.h"
#include "platform/ui/GravadoSemTela.h"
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
// Serves twice: to answer the closing message box and, later, as the sign that the recording
// committed. A message must contain this exact text, or the road ends in HostError even after a
// recording.
const char* const kConcluido = "Processo de Geração do Arquivo concluído!";

// Throws HostError when the file can't be opened; an empty file gives an empty list.
QStringList linhasDoArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw HostError(QStringLiteral("não foi possível ler ") + caminho);
    // Latin-1 turns each byte into one character, so columns of a fixed-width line keep their
    // positions.
    QStringList linhas = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    // A closing CR LF leaves an empty last piece: "A", CR LF, "B", CR LF splits into "A", "B" and
    // "", and must count as 2 lines.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

// The scripted answers of one road: each modal answer acts only on the
// window it was meant for (any other is named and closed), and each step
// tells whether it ended with an error box.
class Roteiro {
public:
    // The handler keeps `this`, so the dialogs must stop being used before this object is
    // destroyed.
    Roteiro() : m_dialogos(std::make_shared<kel::ui::ScriptedDialogs>())
    {
        m_dialogos->onUnexpected = [this](const QString& o) { inesperados << o; };
    }
    std::shared_ptr<kel::ui::ScriptedDialogs> dialogos() const { return m_dialogos; }

    // Queues the answer for a modal window of class W; it must be queued before the click that
    // opens the window. `acao` is copied into the answer, but `nome` is kept as a bare pointer, so
    // pass a string literal.
    template <class W>
    void janela(const char* nome, std::function<int(W&)> acao)
    {
        m_dialogos->answerModal([this, nome, acao](QDialog& d) {
            if (auto* w = dynamic_cast<W*>(&d))
                return acao(*w);
            inesperados << QStringLiteral("a janela %1 apareceu no lugar de %2")
                               .arg(QLatin1String(d.metaObject()->className()), QLatin1String(nome));
            return int(QDialog::Rejected);
        });
    }
    // Runs a step; false when it showed an error box (the step failed).
    bool passo(const std::function<void()>& acao)
    {
        // The mark is taken before the action, so errors of earlier steps don't count against this
        // one: with 3 boxes already shown, only those from index 3 on are examined.
        const qsizetype antes = marca();
        acao();
        return semErroDesde(antes);
    }
    // The boxes shown so far, and whether none of those after `marca` was an
    // error (a window whose opening failed is a step that failed too).
    qsizetype marca() const { return m_dialogos->shown.size(); }
    // Looks only at message boxes with the error icon; warnings, questions and other dialogs don't
    // fail a step. With nothing shown since the mark the result is true.
    bool semErroDesde(qsizetype marca) const
    {
        for (qsizetype i = marca; i < m_dialogos->shown.size(); ++i)
            if (m_dialogos->shown[i].kind == QLatin1String("message") && m_dialogos->shown[i].icon == kel::ui::MsgIcon::Error)
                return false;
        return true;
    }
    // Whether a box holding `texto` was shown.
    bool mostrou(const QString& texto) const
    {
        for (const auto& m : m_dialogos->shown)
            if (m.kind == QLatin1String("message") && m.text.contains(texto))
                return true;
        return false;
    }

    // Dialogs no answer was meant for, and windows of the wrong class. Along with `paradas`, the
    // reasons a step gave for stopping, they become the text of the final HostError.
    QStringList inesperados;
    QStringList paradas;

private:
    std::shared_ptr<kel::ui::ScriptedDialogs> m_dialogos;
};

} // namespace

namespace kel::host {

// First settles from the database whether to make a new remittance or resume an unsent one, then
// queues nested answers and opens the list window. The outcome is judged afterwards from the
// messages shown and the stored row, since the window answers return Rejected on success too.
void RoteiroRemessa(const QString& pastaSaida, const std::function<void(const QString&)>& diz)
{
    // Made absolute because this path is stored in the account's row below, where a relative one
    // would depend on the current directory.
    const QString saida = QDir(pastaSaida).absolutePath();
    if (!QDir().mkpath(saida))
        throw HostError(QStringLiteral("não foi possível criar a pasta ") + saida);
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
    // A run stopped between the add and the recording (killed, or a step
    // that failed) left its remittance unsent with every instruction it
    // took: with nothing pending, this run takes that remittance up and
    // generates it, instead of leaving them in a remittance no run sends.
    const QVariantList naoEnviada = pendentes > 0 ? QVariantList() : db.ExecSQLFirstRow(
        QStringLiteral("SELECT R.SEQUENCIAL_REMESSA, R.NUMERO_REMESSA, COUNT(*) FROM TORVA_FIN.REMESSA R"
                       " JOIN TORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = R.SEQUENCIAL_CONTA_CORRENTE"
                       " JOIN TORVA_FIN.INSTRUCAO_TITULO I ON I.SEQUENCIAL_REMESSA = R.SEQUENCIAL_REMESSA"
                       " WHERE R.DATA_ENVIO IS NULL AND R.CODIGO_EMPRESA = 1 AND C.NUMERO_CONTA = :1 AND C.CODIGO_EMPRESA = 1"
                       " GROUP BY R.SEQUENCIAL_REMESSA, R.NUMERO_REMESSA ORDER BY R.SEQUENCIAL_REMESSA"),
        {QString::fromLatin1(kContaDemo)});
    // Null means "make a new remittance": the list is empty when instructions are pending or when
    // no unsent remittance was found, and value(0) then gives a null variant. Otherwise it holds
    // the lowest sequence number among the unsent ones.
    const QVariant retomada = naoEnviada.value(0);
    if (pendentes == 0 && retomada.isNull())
        throw HostError(QStringLiteral("a conta %1 não tem instruções pendentes: a remessa do roteiro já foi gerada "
                                       "neste banco (--reset dá um banco de demonstração novo)")
                            .arg(QLatin1String(kContaDemo)));
    // Done before any window opens, so that the windows find the output folder already in the
    // account's row.
    db.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET DIRETORIO_REMESSA_CONTA = :1"
                              " WHERE NUMERO_CONTA = :2 AND CODIGO_EMPRESA = 1"),
               {saida, QString::fromLatin1(kContaDemo)});
    if (!retomada.isNull())
        diz(QStringLiteral("A remessa número %1 da conta %2 não foi enviada e tem %3 instrução(ões): o roteiro gera o seu arquivo")
                .arg(naoEnviada.value(1).toString(), QLatin1String(kContaDemo), naoEnviada.value(2).toString()));

    // The operator's answers.
    Roteiro roteiro;
    kel::ui::setDialogService(roteiro.dialogos());
    // Declared after `roteiro`, hence destroyed before it: the normal dialog service is back, on a
    // return or an exception, before the object used by the scripted handlers goes away.
    struct Restaura {
        ~Restaura() { kel::ui::setDialogService(kel::ui::makeQtDialogService()); }
    } restaura;

    // Filled in by the detail window's answer; still null at the end if the road never got that
    // far.
    QVariant remessa;
    roteiro.janela<TF_ArquivoRemessa>("TF_ArquivoRemessa", [&](TF_ArquivoRemessa& lista) {
        // Counting from 0 takes in the boxes shown while this window was being opened, before its
        // answer ran.
        if (!roteiro.semErroDesde(0)) {
            roteiro.paradas << QStringLiteral("a janela de remessas não abriu");
            return int(QDialog::Rejected);
        }
        diz(QStringLiteral("Janela \"%1\": empresa %2, conta %3").arg(lista.windowTitle()).arg(lista.EmpresaSelecionada())
                .arg(QLatin1String(kContaDemo)));
        // Setting the text moves no focus, so the exit handler is called by hand. An account
        // counts as accepted only if no error box appeared and B_Novo is enabled.
        lista.EDT_ContaCorrente->setText(QLatin1String(kContaDemo));
        if (!roteiro.passo([&] { kel::ui::guarded([&] { lista.EDT_ContaCorrenteExit(); }); }) || !lista.B_Novo->isEnabled()) {
            roteiro.paradas << QStringLiteral("a conta %1 não foi aceita").arg(QLatin1String(kContaDemo));
            return int(QDialog::Rejected);
        }
        // The list must stand on the remittance being resumed before B_Altera is clicked, as the
        // detail answer reads the sequence number from the current row.
        if (!retomada.isNull() && !lista.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_REMESSA"), retomada)) {
            roteiro.paradas << QStringLiteral("a remessa número %1 não está na lista").arg(naoEnviada.value(1).toString());
            return int(QDialog::Rejected);
        }
        // Marks the boxes shown before the detail window is asked for, so that its answer can tell
        // an error raised by its own opening.
        const qsizetype antesDoNovo = roteiro.marca();
        roteiro.janela<TF_ArquivoRemessaDetalhe>("TF_ArquivoRemessaDetalhe", [&](TF_ArquivoRemessaDetalhe& detalhe) {
            if (!roteiro.semErroDesde(antesDoNovo)) {
                roteiro.paradas << (retomada.isNull() ? QStringLiteral("a janela da nova remessa não abriu")
                                                      : QStringLiteral("a janela da remessa não abriu"));
                return int(QDialog::Rejected);
            }
            if (retomada.isNull())
                diz(QStringLiteral("Nova remessa número %1").arg(lista.Main_CDS->FieldByName(QStringLiteral("NUMERO_REMESSA")).AsString()));
            // Taken from the list's current row, either the new remittance or the one located
            // above, and kept for the database check after the windows close.
            remessa = lista.Main_CDS->FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).Value();
            // A resumed remittance already holds its instructions, so only a new one goes through
            // the add window.
            if (retomada.isNull()) {
                // Becomes true only if the add window really came up; another window in its place
                // is rejected and leaves it false, even when no error box was shown.
                bool adicionou = false;
                roteiro.janela<TF_ArquivoRemessaDetalheAdiciona>("TF_ArquivoRemessaDetalheAdiciona",
                                                                 [&](TF_ArquivoRemessaDetalheAdiciona& adiciona) {
                                                                     adicionou = true;
                                                                     adiciona.cxRadioButton1->click();
                                                                     adiciona.B_OK->click();
                                                                     // Hands back the result the OK click left in the
                                                                     // dialog, so a refused OK isn't reported as
                                                                     // accepted.
                                                                     return adiciona.result();
                                                                 });
                const bool ok = roteiro.passo([&] { detalhe.b_Adiciona->click(); });
                // The absence of an error box isn't enough: the add window must have run, and the
                // detail window must still be visible with its instruction set open.
                if (!ok || !adicionou || !detalhe.isVisible() || !detalhe.CDS_InstrucaoTitulo->Active()) {
                    // An add answer that was never used would otherwise wait for the next modal
                    // window.
                    roteiro.dialogos()->discardPending();
                    roteiro.paradas << QStringLiteral("as instruções não foram adicionadas");
                    return int(QDialog::Rejected);
                }
            }
            // A closed dataset counts as 0. This matters for a resumed remittance, which skips the
            // check made after adding.
            const int naRemessa = detalhe.CDS_InstrucaoTitulo->Active() ? detalhe.CDS_InstrucaoTitulo->RecordCount() : 0;
            diz((retomada.isNull() ? QStringLiteral("Instruções adicionadas (todas as não enviadas): %1")
                                   : QStringLiteral("Instruções na remessa: %1"))
                    .arg(naRemessa));
            if (naRemessa == 0) {
                roteiro.paradas << QStringLiteral("nenhuma instrução foi adicionada");
                return int(QDialog::Rejected);
            }
            // Both answers below are queued before b_Enviar is clicked, because the file window
            // and the closing message appear during that click. The file window is accepted as it
            // stands.
            roteiro.janela<TF_ArquivoRemessaDetalheArquivo>("TF_ArquivoRemessaDetalheArquivo",
                                                            [](TF_ArquivoRemessaDetalheArquivo& nome) {
                                                                nome.B_OK->click();
                                                                return nome.result();
                                                            });
            roteiro.dialogos()->answerMessage(kel::ui::mrOK, QString::fromUtf8(kConcluido));
            // The reason is only noted here. If the success message was shown as well, the road
            // still counts as recorded and this reason is not reported.
            if (!roteiro.passo([&] { detalhe.b_Enviar->click(); }))
                roteiro.paradas << QStringLiteral("o arquivo não foi gerado");
            roteiro.dialogos()->discardPending();
            return int(QDialog::Rejected);
        });
        // The click opens the detail window and runs its answer before returning. The step's
        // result is ignored because that answer notes its own reasons for stopping.
        if (retomada.isNull())
            roteiro.passo([&] { lista.B_Novo->click(); });
        else
            roteiro.passo([&] { lista.B_Altera->click(); });
        // If the detail window never opened, its answer is still queued and is dropped here.
        roteiro.dialogos()->discardPending();
        return int(QDialog::Rejected);
    });
    // The answers above capture local variables by reference, so the window has to be run within
    // this function, while they exist.
    new TF_ArquivoRemessa();
    kel::workbench::ExibeJanela(F_ArquivoRemessa, true);

    // Messages are passed on whether the road succeeded or not, before any exception below;
    // carriage returns become blanks to keep each on one line.
    for (const auto& m : roteiro.dialogos()->shown)
        if (m.kind == QLatin1String("message"))
            diz(QStringLiteral("Mensagem: ") + QString(m.text).replace(QLatin1Char('\r'), QLatin1Char(' ')));
    // The recording committed once "concluído" was shown: from then on the
    // road's own checks can only warn.
    const bool gravada = roteiro.mostrou(QString::fromUtf8(kConcluido));
    // Reasons noted by the steps come first, then unexpected dialogs, joined by "; ". With
    // neither, the general text is used, as when the list window never ran its answer.
    if (!gravada) {
        QStringList porque = roteiro.paradas + roteiro.inesperados;
        throw HostError(porque.isEmpty() ? QStringLiteral("a remessa não foi gravada como enviada")
                                         : QStringLiteral("o caminho parou: ") + porque.join(QStringLiteral("; ")));
    }
    // The remittance this run made, and no other, must now be sent.
    QVariant arquivo;
    try {
        // Without a sequence number no query is made and `arquivo` stays null, which ends in the
        // HostError below. The DATA_ENVIO condition keeps a remittance not marked as sent from
        // passing.
        arquivo = remessa.isNull() ? QVariant()
                                   : db.ExecSQLScalar(QStringLiteral("SELECT NOME_ARQUIVO FROM TORVA_FIN.REMESSA"
                                                                     " WHERE SEQUENCIAL_REMESSA = :1 AND DATA_ENVIO IS NOT NULL"),
                                                      {remessa});
    } catch (const std::exception&) {
        diz(QStringLiteral("Aviso: ")
            + kel::ui::textoGravadoMasNaoFeito(QStringLiteral("A remessa foi gravada como enviada."),
                                               QStringLiteral("o roteiro não pôde lê-la de novo"), std::current_exception())
                  .replace(QLatin1Char('\r'), QLatin1Char(' ')));
        // Ends normally without the file's details, since its name couldn't be read.
        return;
    }
    if (arquivo.isNull())
        throw HostError(QStringLiteral("a remessa não foi gravada como enviada"));
    const QString caminho = arquivo.toString();
    // Reading the file back also proves that it exists under the recorded name; if it can't be
    // opened, HostError is thrown before its path is printed.
    const QStringList linhas = linhasDoArquivo(caminho);
    diz(QStringLiteral("Arquivo: ") + caminho);
    diz(QStringLiteral("Linhas: %1").arg(linhas.size()));
    // value(0) gives an empty text for a file without lines, where an index would be out of range.
    diz(QStringLiteral("Primeira linha: ") + linhas.value(0));
}

} // namespace kel::host

extern "C" {

// Needs a connected library, which is checked before anything else. A null `outputDir` is taken as
// an empty path, which QDir treats as the current directory; a null `say` runs the road silently.
void KelmoranDemoRoadRemessa(const char* outputDir, void (*say)(const char* utf8Line))
{
    kel::host::Library::process().requireConnected("KelmoranDemoRoadRemessa");
    // The UTF-8 bytes live only until `say` returns, so a callback that wants to keep the line
    // must copy it.
    kel::host::RoteiroRemessa(QString::fromUtf8(outputDir ? outputDir : ""), [say](const QString& linha) {
        if (say)
            say(linha.toUtf8().constData());
    });
}

} // extern "C"
