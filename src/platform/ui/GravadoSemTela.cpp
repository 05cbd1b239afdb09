/*
 * Words the notices shown when work was recorded but a later step failed. motivoDaFalha() reduces
 * the exception to a reason that fits inside a sentence; the two text builders put it after what
 * was recorded, and avisaGravadoSemTela() shows the screen-refresh text through the dialog
 * service.
 */
#include "platform/ui/GravadoSemTela.h"
#include "platform/db/DbError.h"
#include "platform/ui/DialogService.h"

namespace kel::ui {

QString motivoDaFalha(const std::exception_ptr& falha)
{
    try {
        // Needs a pointer that holds an exception: unlike exceptionText(), nothing here checks for
        // null.
        std::rethrow_exception(falha);
    } catch (const kel::db::LockError&) {
        return QStringLiteral("outro usuário está trabalhando com os mesmos dados neste momento");
    } catch (const kel::db::EngineFailure& e) {
        // The failure's own text begins with its reason; what follows it
        // (that nothing was recorded, what to do before running the step
        // again) is about a step that kept nothing.
        QString motivo = e.message().section(QLatin1Char('\r'), 0, 0).trimmed();
        // "Disco cheio: nada foi gravado." becomes "disco cheio": the ending goes first, then the
        // capital, since the reason follows a colon. At most one ending is cut.
        for (const QString& fim : {QStringLiteral(": nada foi gravado."), QStringLiteral(". Nada foi gravado.")})
            if (motivo.endsWith(fim, Qt::CaseInsensitive)) {
                motivo.chop(fim.size());
                break;
            }
        if (motivo.endsWith(QLatin1Char('.')))
            motivo.chop(1);
        if (!motivo.isEmpty())
            motivo[0] = motivo[0].toLower();
        return motivo;
    } catch (...) {
        QString motivo = exceptionText(std::current_exception()).trimmed();
        // Line breaks become spaces so that the reason stays within its sentence, and the final
        // full stop goes because the callers add their own.
        motivo.replace(QLatin1Char('\r'), QLatin1Char(' '));
        if (motivo.endsWith(QLatin1Char('.')))
            motivo.chop(1);
        return motivo;
    }
}

QString textoGravadoSemTela(const QString& gravado, const std::exception_ptr& falha, bool janelaFechada)
{
    return gravado + QStringLiteral(", mas a tela não pôde ser atualizada depois: ") + motivoDaFalha(falha)
           + QStringLiteral(".\rO que foi gravado está no banco de dados: não o faça de novo.\r")
           + (janelaFechada ? QStringLiteral("A janela foi fechada; abra-a de novo para ver o que o banco de dados guarda.")
                            : QStringLiteral("A janela mostra agora o que o banco de dados guarda."));
}

QString textoGravadoMasNaoFeito(const QString& gravado, const QString& naoFeito, const std::exception_ptr& falha)
{
    QString motivo = motivoDaFalha(falha);
    // Restores the capital that motivoDaFalha() lowers for an engine failure; the check keeps an
    // empty reason from being indexed.
    if (!motivo.isEmpty())
        motivo[0] = motivo[0].toUpper();
    return gravado + QStringLiteral("\rMas ") + naoFeito + QStringLiteral(": ") + motivo + QLatin1Char('.');
}

void avisaGravadoSemTela(const QString& gravado, const std::exception_ptr& falha, bool janelaFechada)
{
    dialogs().messageBox(QStringLiteral(".:: Advertência ::."), textoGravadoSemTela(gravado, falha, janelaFechada),
                         MsgIcon::Warning, MsgButtons::OK);
}

} // namespace kel::ui
