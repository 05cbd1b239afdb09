/*
 * Turns one return line into the flags, receipt values and log item of its posting, and keeps the
 * run's tally when a posting fails. DecideLancamentos and PreencheRecebimento write to a
 * ParametrosProcessamento the caller owns, and neither resets it: a field they skip keeps its
 * earlier value. PostaLinhaGuardada runs the caller's callback and sorts what it throws into a
 * recorded failure, a recorded stop or an exception passed on. ResultadoLinhas gathers the outcome
 * across lines.
 */
#include "workbench/retorno/LancamentoDaLinha.h"
#include "core/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/text/Format.h"
#include "platform/ui/DialogService.h"
#include "workbench/retorno/BlocoProcessaRetorno.h"

namespace kel::retorno {

ItemLogRetorno ItemDaLinha(double titulo, QVariant ocorrencia, QVariant descricao, QVariant vencimento)
{
    ItemLogRetorno item;
    item.titulo = titulo;
    item.ocorrencia = std::move(ocorrencia);
    item.descricao = std::move(descricao);
    item.vencimento = std::move(vencimento);
    return item;
}

void DecideLancamentos(const ParametrosCobranca& cobranca, const LinhaALancar& linha, ParametrosProcessamento& parametros,
                       ItemLogRetorno& item)
{
    const QString& tipoDesconto = cobranca.tipoDesconto;
    const QString& tipoAcrescimo = cobranca.tipoAcrescimo;
    // With a discount type of "N", a title of 100 paid with 90 is held back. With a surcharge type
    // of "N", a surcharge of 5 holds the line back only while vencido is 0; with "T" it does so
    // either way. A line that moves no money is never held back.
    const bool retido = linha.movimenta &&
                        ((tipoDesconto.toUpper() == QStringLiteral("N") && linha.valorTitulo > linha.pago) ||
                         (tipoAcrescimo == QStringLiteral("N") && linha.acrescimo > 0 && linha.vencido == 0) ||
                         (tipoAcrescimo == QStringLiteral("T") && linha.acrescimo > 0));
    const bool parcial = tipoDesconto == QStringLiteral("P") && linha.desconto > 0;
    if (retido) {
        // The surcharge wins when both apply: a line held back for its discount still reads as a
        // surcharge if acrescimo is above zero.
        item.motivo = linha.acrescimo > 0 ? QStringLiteral("Titulo com acréscimo") : QStringLiteral("Titulo com desconto");
    } else {
        parametros.INSERE_INSTRUCAO = linha.insereInstrucao;
        parametros.INSERE_RECEBIMENTO = linha.insereRecebimento;
        parametros.INSERE_INSTRUCAO_ABATIMENTO = tipoDesconto == QStringLiteral("I") ? 1 : 0;
        if (parcial) {
            parametros.LIQUIDACAO_PARCIAL = 1;
            item.motivo = QStringLiteral("Liquidação Parcial");
        }
    }
    // Read from the block, not from the line: for a line held back, this and the check below see
    // the flags the caller left there, so they must arrive cleared.
    item.liquidado = parcial ? 0 : (parametros.INSERE_RECEBIMENTO == 1 ? 1 : 0);
    if ((parametros.INSERE_INSTRUCAO == 1 || parametros.INSERE_RECEBIMENTO == 1) && !linha.tituloExiste)
        throw kel::core::Error(QStringLiteral("Título não encontrado."));
}

void PreencheRecebimento(ParametrosProcessamento& parametros, RecebimentoDaLinha recebimento)
{
    parametros.CODIGO_EMPRESA = std::move(recebimento.empresa);
    parametros.SEQUENCIAL_CONTA_CORRENTE = std::move(recebimento.conta);
    parametros.CODIGO_HISTORICO = std::move(recebimento.historico);
    parametros.CODIGO_ESPECIE_MOVIMENTO = std::move(recebimento.especie);
    parametros.NUMERO_TITULO = std::move(recebimento.numeroTitulo);
    // Without the credit date, DATA_OPERACAO is not touched.
    if (recebimento.pelaDataCredito) {
        parametros.DATA_CREDITO = std::move(recebimento.credito);
        parametros.DATA_OPERACAO = std::move(recebimento.operacao);
    } else {
        parametros.DATA_CREDITO = std::move(recebimento.movimento);
    }
    parametros.VALOR_BRUTO = recebimento.bruto;
    parametros.VALOR_PAGO = recebimento.pago;
    parametros.VALOR_DESCONTO = recebimento.desconto;
    parametros.VALOR_ACRESCIMO = recebimento.acrescimo;
}

namespace {

// The failures that are no fault of the line: the operator's abort and the
// database's (another user's lock, a full disk, a damaged file) stop the run.
bool ParaAExecucao(const std::exception_ptr& falha)
{
    // An exception_ptr can't be asked its type, so it is rethrown for the catch clauses to sort.
    // It must not be null.
    try {
        std::rethrow_exception(falha);
    } catch (const kel::ui::SilentAbort&) {
        return true;
    } catch (const kel::db::EngineFailure&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

bool PostaLinhaGuardada(ResultadoLinhas& resultado, const LinhaEmFalha& linha, const ParametrosProcessamento& parametros,
                        const std::function<void()>& posta)
{
    try {
        posta();
        ++resultado.processadas;
    } catch (const ErroComplemento& e) {
        // Unlike the general failure below, this one keeps the log items gathered so far.
        resultado.complementoInvalido = e.codigo;
        resultado.falhas.push_back(linha.id.AsFloat());
        const QString observacao =
            linha.complementoSemObservacao ? QString() : linha.obs.AsString().trimmed() + QStringLiteral(" ");
        resultado.erros.push_back({linha.linha.Value(), observacao + QStringLiteral("Chave Tit(") +
                                                    kel::text::FloatToStr(parametros.SEQUENCIAL_TITULO_RECEBER) +
                                                    QStringLiteral(")Complemento inválido para a instrução ") +
                                                    QString::number(e.codigo)});
        return false;
    } catch (...) {
        // Tested before anything is recorded, so an exception passed on leaves the result as it
        // was.
        if (ParaAExecucao(std::current_exception()))
            throw;
        resultado.falhas.push_back(linha.id.AsFloat());
        resultado.itens.clear();
        resultado.erros.push_back({linha.linha.Value(), linha.obs.AsString().trimmed() + QStringLiteral(" Chave Tit(") +
                                                    kel::text::FloatToStr(parametros.SEQUENCIAL_TITULO_RECEBER) +
                                                    QStringLiteral(")") + kel::ui::exceptionText(std::current_exception())});
    }
    // Also reached after a recorded failure: true means the run may go on, not that the line was
    // posted.
    return true;
}

} // namespace kel::retorno
