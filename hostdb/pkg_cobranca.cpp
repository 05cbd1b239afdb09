// TORVA_FIN collection packages: instruction mapping per bank, instructions of
// titles and remittances, and the remittance helpers
// POSSUE_INSTRUCAO_REMESSA, VALOR_ABATIMENTO_REMESSA, APENAS_INSTRUCAO_ABATIMENTO, PARCELA.
#include "hostdb/HostInternal.h"
#include "hostdb/Registry.h"
#include <cmath>

namespace hostdb {
namespace {

using kel::db::Connection;
using kel::db::DbError;
using namespace detail;

// TROCA_INSTRUCAO_COBRANCA(bank, code, 'REM'|'RET').
// REM: the system's instruction -> the bank's code as two digits ('01').
// RET: the bank's occurrence -> the system's instruction.
// One bank code can stand for a remittance instruction and a return occurrence
// (Bradesco's 06 is "alteração de vencimento" going out and "liquidação" coming
// back), so REM prefers instructions that generate remittances and RET those
// that do not.
QVariant trocaInstrucao(Connection& c, const QVariantList& args)
{
    if (isNull(args.value(0)) || isNull(args.value(1)))
        return {};
    const qint64 bank = toInt(args[0]);
    const qint64 code = toInt(args[1]);
    const QString kind = toText(args.value(2)).trimmed().toUpper();
    if (kind == QLatin1String("REM")) {
        const QVariant v = scalar(c, QStringLiteral(
            "SELECT IB.CODIGO_INSTRUCAO FROM TORVA_FIN.INSTRUCAO_BANCO IB "
            "JOIN TORVA_FIN.INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = IB.CODIGO_INSTRUCAO_COBRANCA "
            "WHERE IB.CODIGO_BANCO = :1 AND IB.CODIGO_INSTRUCAO_COBRANCA = :2 "
            "ORDER BY NVL(IC.GERA_REMESSA, 0) DESC"), {bank, code});
        if (isNull(v))
            return {};
        return QString::number(toInt(v)).rightJustified(2, QLatin1Char('0'));
    }
    if (kind == QLatin1String("RET")) {
        const QVariant v = scalar(c, QStringLiteral(
            "SELECT IB.CODIGO_INSTRUCAO_COBRANCA FROM TORVA_FIN.INSTRUCAO_BANCO IB "
            "JOIN TORVA_FIN.INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = IB.CODIGO_INSTRUCAO_COBRANCA "
            "WHERE IB.CODIGO_BANCO = :1 AND IB.CODIGO_INSTRUCAO = :2 "
            "ORDER BY NVL(IC.GERA_REMESSA, 0), IB.CODIGO_INSTRUCAO_COBRANCA"), {bank, code});
        return isNull(v) ? QVariant() : QVariant(toInt(v));
    }
    throw DbError(QStringLiteral("ORA-20002: tipo de troca de instrução inválido: %1").arg(kind.left(10)));
}

// REMOVE_INSTRUCAO_REMESSA: without argument, the instructions listed under
// key 0 of TORVA.CLAUSULA_IN; with a remittance key, all of its instructions.
// Removing only unlinks them: the instructions stay pending. An instruction
// of a remittance already sent stays where it is, whoever asks: the bank has
// it, and a pending copy would go out again in the next remittance. Such a
// call is refused whole (the block undoes nothing else, it changed nothing).
void recusaSeEnviada(Connection& c, const QString& enviadas, const QVariantList& valores)
{
    const QVariant numero = scalar(c, enviadas, valores);
    if (!numero.isNull())
        throw DbError(QStringLiteral("ORA-20001: a remessa %1 já foi enviada: suas instruções não podem ser removidas")
                          .arg(toInt(numero)));
}

void removeInstrucaoRemessa(Connection& c, QVariantList& args)
{
    if (args.isEmpty()) {
        const QString listadas = QStringLiteral("SEQUENCIAL_INSTRUCAO_RECEBER IN (SELECT NUMERO FROM TORVA.CLAUSULA_IN WHERE CHAVE = 0)");
        recusaSeEnviada(c, QStringLiteral(
            "SELECT MIN(R.NUMERO_REMESSA) FROM TORVA_FIN.INSTRUCAO_TITULO I "
            "JOIN TORVA_FIN.REMESSA R ON R.SEQUENCIAL_REMESSA = I.SEQUENCIAL_REMESSA "
            "WHERE R.DATA_ENVIO IS NOT NULL AND I.") + listadas, {});
        c.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = NULL WHERE ") + listadas);
        return;
    }
    if (args.size() != 1)
        throw DbError(QStringLiteral("PLS-00306: número ou tipos de argumentos errados na chamada para 'REMOVE_INSTRUCAO_REMESSA'"));
    if (isNull(args[0]))
        return;
    const qint64 remessa = toInt(args[0]);
    recusaSeEnviada(c, QStringLiteral("SELECT NUMERO_REMESSA FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"
                                      " AND DATA_ENVIO IS NOT NULL"), {remessa});
    c.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = NULL WHERE SEQUENCIAL_REMESSA = :1"),
              {remessa});
}

// 1 when the bank already received this instruction of the title: it stands
// in another remittance of the title that was sent (DATA_ENVIO set), so
// sending it again would repeat it; else 0.
QVariant possueInstrucaoRemessa(Connection& c, const QVariantList& args)
{
    if (isNull(args.value(0)) || isNull(args.value(1)) || isNull(args.value(2)))
        return qint64(0);
    const QVariant n = scalar(c, QStringLiteral(
        "SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO I "
        "JOIN TORVA_FIN.REMESSA R ON R.SEQUENCIAL_REMESSA = I.SEQUENCIAL_REMESSA "
        "WHERE I.SEQUENCIAL_REMESSA <> :1 AND I.SEQUENCIAL_TITULO_RECEBER = :2 "
        "AND I.CODIGO_INSTRUCAO_COBRANCA = :3 AND R.DATA_ENVIO IS NOT NULL"),
        {toInt(args[0]), toInt(args[1]), toInt(args[2])});
    return qint64(toInt(n) > 0 ? 1 : 0);
}

// The amount of an abatement instruction (its complement, a number written
// with "," or "." as decimal separator); 0 for other instructions.
double complementAmount(const QString& text)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return 0;
    if (s.contains(QLatin1Char(','))) {
        s.remove(QLatin1Char('.'));
        s.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (!ok)
        throw DbError(QStringLiteral("ORA-01722: número inválido (%1)").arg(text.left(40)));
    return d;
}

QVariant valorAbatimentoRemessa(Connection& c, const QVariantList& args)
{
    if (isNull(args.value(2)))
        return 0.0;
    const QVariant complement = scalar(c, QStringLiteral(
        "SELECT I.COMPLEMENTO FROM TORVA_FIN.INSTRUCAO_TITULO I "
        "JOIN TORVA_FIN.INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA "
        "WHERE I.SEQUENCIAL_INSTRUCAO_RECEBER = :1 AND IC.CAMPO_MODIFICACAO = 'A'"), {toInt(args[2])});
    return complementAmount(toText(complement));
}

// 1 when every instruction of the title in the remittance is an abatement.
QVariant apenasInstrucaoAbatimento(Connection& c, const QVariantList& args)
{
    if (isNull(args.value(0)) || isNull(args.value(1)))
        return qint64(0);
    const QVariant others = scalar(c, QStringLiteral(
        "SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO I "
        "JOIN TORVA_FIN.INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA "
        "WHERE I.SEQUENCIAL_REMESSA = :1 AND I.SEQUENCIAL_TITULO_RECEBER = :2 AND NVL(IC.CAMPO_MODIFICACAO, ' ') <> 'A'"),
        {toInt(args[0]), toInt(args[1])});
    const QVariant abatements = scalar(c, QStringLiteral(
        "SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO I "
        "JOIN TORVA_FIN.INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA "
        "WHERE I.SEQUENCIAL_REMESSA = :1 AND I.SEQUENCIAL_TITULO_RECEBER = :2 AND IC.CAMPO_MODIFICACAO = 'A'"),
        {toInt(args[0]), toInt(args[1])});
    return qint64(toInt(others) == 0 && toInt(abatements) > 0 ? 1 : 0);
}

// The installment of a title as "-NN": the digits after the last separator
// ("-", "/", ".", "\" or blank) of its number; "-01" when it has none.
QVariant parcela(Connection& c, const QVariantList& args)
{
    if (isNull(args.value(0)))
        return {};
    const QVariant number = scalar(c, QStringLiteral(
        "SELECT NVL(NUMERO_TITULO, ' ') FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :1"), {toInt(args[0])});
    if (number.isNull())
        return {};
    const QString text = toText(number).trimmed();
    int cut = -1;
    for (int i = text.size() - 1; i >= 0 && cut < 0; --i)
        if (QStringLiteral("-/.\\ ").contains(text[i]))
            cut = i;
    const QString digits = cut < 0 ? QString() : digitsOnly(text.mid(cut + 1));
    const qint64 n = digits.isEmpty() ? 1 : digits.right(2).toLongLong();
    return QStringLiteral("-") + QString::number(n).rightJustified(2, QLatin1Char('0'));
}

PackageRegistration cobranca("TORVA_FIN cobranca", [](Connection& c) {
    c.registerFunction(QStringLiteral("TORVA_FIN.PKG_INSTRUCAO_COBRANCA.TROCA_INSTRUCAO_COBRANCA"), 3, trocaInstrucao);
    c.registerProcedure(QStringLiteral("TORVA_FIN.PKG_INSTRUCAO_TITULO.REMOVE_INSTRUCAO_REMESSA"), removeInstrucaoRemessa);
    c.registerFunction(QStringLiteral("TORVA_FIN.POSSUE_INSTRUCAO_REMESSA"), 3, possueInstrucaoRemessa);
    c.registerFunction(QStringLiteral("TORVA_FIN.VALOR_ABATIMENTO_REMESSA"), 4, valorAbatimentoRemessa);
    c.registerFunction(QStringLiteral("TORVA_FIN.APENAS_INSTRUCAO_ABATIMENTO"), 3, apenasInstrucaoAbatimento);
    c.registerFunction(QStringLiteral("TORVA_FIN.PARCELA"), 1, parcela);
});

} // namespace
} // namespace hostdb
