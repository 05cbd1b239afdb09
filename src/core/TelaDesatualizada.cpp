/*
 * Builds the operator's message for a step that was saved but whose screen refresh failed, first
 * reducing the failure's text to its bare reason.
 */
#include "core/TelaDesatualizada.h"
#include "platform/db/DbError.h"

namespace kel::core {

QString MotivoDaFalha(const QString& mensagem)
{
    QString m = mensagem;
    // The database's failures tell what the step kept behind their reason.
    const int nada = m.indexOf(QLatin1String("nada foi gravado"), 0, Qt::CaseInsensitive);
    // "Tabela em uso: nada foi gravado." is cut to "Tabela em uso: " and ends as "Tabela em uso".
    if (nada >= 0)
        m.truncate(nada);
    else if (m == kel::db::LockError::text())
        m.truncate(m.indexOf(QLatin1Char('\r')));
    m = m.trimmed();
    while (m.endsWith(QLatin1Char(':')) || m.endsWith(QLatin1Char('.')) || m.endsWith(QLatin1Char(',')))
        m.chop(1);
    return m.trimmed();
}

QString MotivoDaFalha(const std::exception& falha)
{
    if (const auto* db = dynamic_cast<const kel::db::DbError*>(&falha))
        return MotivoDaFalha(db->message());
    return MotivoDaFalha(QString::fromUtf8(falha.what()));
}

QString TextoGravadoTelaDesatualizada(const QString& gravado, const QString& motivo, const QString& naoFeito)
{
    // Adds the final full stop itself, so motivo should come from MotivoDaFalha, which strips
    // closing punctuation.
    return gravado + QStringLiteral("\rMas ") + naoFeito + QStringLiteral(": ") + motivo + QLatin1Char('.');
}

} // namespace kel::core
