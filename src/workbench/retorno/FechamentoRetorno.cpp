/*
 * Closes a processing run: it stores the run's counters, sets the file aside, tells the operator
 * the outcome, and saves or drops the pending edit of the list row. Data sets and widgets come in
 * by reference or raw pointer and stay the caller's, so the functions share no state. Only the
 * control guard keeps some: it records enabled flags when built and puts them back once, either on
 * request or on destruction.
 */
#include "workbench/retorno/FechamentoRetorno.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "platform/ui/DialogService.h"
#include <QFile>
#include <QFileInfo>
#include <QWidget>

using kel::ui::dialogs;
using kel::ui::MsgButtons;
using kel::ui::MsgIcon;

namespace kel::retorno {

// The answer comes from whether the query throws; a type other than "D" or "N" runs no query and
// returns true.
bool ComplementoConverte(kel::db::Connection& c, const QString& tipo, const QString& complemento)
{
    try {
        if (tipo == QStringLiteral("D"))
            c.ExecSQLScalar(QStringLiteral("SELECT TO_DATE(:1) FROM DUAL"), {complemento});
        else if (tipo == QStringLiteral("N"))
            c.ExecSQLScalar(QStringLiteral("SELECT TO_NUMBER(:1) FROM DUAL"), {complemento});
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// The log must already be in edit or insert state. Without `excluidos`, EXCLUIDO keeps the value
// it had.
double GravaContadoresLog(kel::data::ClientDataSet& log, int importados, int rejeitados, int processado,
                          std::optional<int> excluidos)
{
    log.FieldByName(QStringLiteral("IMPORTADOS")).setAsInteger(importados);
    log.FieldByName(QStringLiteral("REJEITADOS")).setAsInteger(rejeitados);
    log.FieldByName(QStringLiteral("PROCESSADO")).setAsInteger(processado);
    if (excluidos)
        log.FieldByName(QStringLiteral("EXCLUIDO")).setAsInteger(*excluidos);
    log.Post();
    return log.FieldByName(QStringLiteral("ID_LOG_RETORNO")).AsFloat();
}

void RenomeiaArquivoProcessado(const QString& arquivo)
{
    const QFileInfo fi(arquivo);
    if (arquivo.isEmpty() || !fi.exists())
        return;
    // Only the last suffix is replaced: "RET.0512.TXT" becomes "RET.0512.BAK".
    const QString bak = fi.path() + QStringLiteral("/") + fi.completeBaseName() + QStringLiteral(".BAK");
    if (!QFileInfo::exists(bak))
        QFile::rename(arquivo, bak);
}

// Rethrowing is how the type held by an exception_ptr can be examined; `falha` must not be null.
bool AbortoSilencioso(const std::exception_ptr& falha)
{
    try {
        std::rethrow_exception(falha);
    } catch (const kel::ui::SilentAbort&) {
        return true;
    } catch (...) {
        return false;
    }
}

void AvisaProcessamentoConcluido(int processadas)
{
    dialogs().messageBox(QStringLiteral(".:: Confirma Processamento Retorno ::."),
                         QStringLiteral("Processamento concluído!\rForam processadas ") + QString::number(processadas)
                             + QStringLiteral(" linhas."),
                         MsgIcon::Information, MsgButtons::OK);
}

void AvisaInconsistencias(int complementoInvalido, std::size_t rejeitadas)
{
    // Zero counts as an instruction code, so a negative value means that no complement stopped the
    // run.
    if (complementoInvalido >= 0)
        dialogs().messageBox(QStringLiteral(".:: Erro ::."),
                             QStringLiteral("Erro na Formatação do Tipo do Complemento da Instrução de Código ")
                                 + QString::number(complementoInvalido) + QStringLiteral("! Por favor, verifique o Cadastro! "),
                             MsgIcon::Error, MsgButtons::OK);
    dialogs().messageBox(QStringLiteral(".:: Inconsistências no Processamento de Retorno ::."),
                         QStringLiteral("Existe ") + QString::number(rejeitadas)
                             + QStringLiteral(" linha(s) com inconsistência no Retorno.\rAcerte essas inconsistências e tente "
                                              "processar novamente."),
                         MsgIcon::Warning, MsgButtons::OK);
}

void GravaLinhaDaLista(kel::data::ClientDataSet* lista)
{
    // A row that is merely being browsed is left alone, even if it has changes still to apply.
    if (lista && lista->Active()
        && (lista->State() == kel::data::DataSetState::Edit || lista->State() == kel::data::DataSetState::Insert)) {
        lista->Post();
        lista->ApplyUpdates(0);
    }
}

void DesfazLinhaDaLista(kel::data::ClientDataSet* lista)
{
    if (!lista || !lista->Active())
        return;
    // The open edit is cancelled first, then the changes already posted in memory are dropped.
    if (lista->State() == kel::data::DataSetState::Edit || lista->State() == kel::data::DataSetState::Insert)
        lista->Cancel();
    if (lista->ChangeCount() > 0)
        lista->CancelUpdates();
}

ControlesDaExecucao::ControlesDaExecucao(std::initializer_list<QWidget*> controles, std::initializer_list<QWidget*> daJanela)
    : m_daJanela(daJanela.size())
{
    m_antes.reserve(daJanela.size() + controles.size());
    // The window's controls go in first, so that `devolve` can pick them out by count alone.
    for (const auto& lista : {daJanela, controles})
        for (QWidget* w : lista) {
            // The state is read before disabling. A widget listed twice would be recorded as
            // disabled the second time and end up so.
            m_antes.emplace_back(w, w->isEnabled());
            w->setEnabled(false);
        }
}

ControlesDaExecucao::~ControlesDaExecucao()
{
    devolve();
}

void ControlesDaExecucao::devolve()
{
    // The destructor calls this again after an explicit call; the flag keeps it from overwriting
    // states set since then.
    if (m_devolvidos)
        return;
    m_devolvidos = true;
    // With 4 window controls and 3 others, 4 are restored after `entrega`, otherwise all 7.
    const std::size_t n = m_entregues ? m_daJanela : m_antes.size();
    for (std::size_t i = 0; i < n; ++i)
        m_antes[i].first->setEnabled(m_antes[i].second);
}

} // namespace kel::retorno
