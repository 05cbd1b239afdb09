#include "HostRun.h"
#include <QCoreApplication>
#include <QList>
#include <QProcess>
#include <QSet>

namespace hosttest {

HostRun runHost(const QStringList& args, const QProcessEnvironment& env)
{
    QProcess host;
    host.setProcessEnvironment(env);
    host.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kelmoran_host"), args);
    HostRun run;
    // A start that fails or a run past 60 seconds leaves exitCode at -1 and both texts empty;
    // destroying the QProcess kills a child still running.
    if (!host.waitForFinished(60000))
        return run;
    run.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    run.out = QString::fromUtf8(host.readAllStandardOutput());
    run.err = QString::fromUtf8(host.readAllStandardError());
    return run;
}

QProcessEnvironment hostEnvironment()
{
    // The rest of the caller's environment is kept, so the child still finds its libraries and
    // paths.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("KELMORAN_ROLE_PASSWORD"));
    env.remove(QStringLiteral("KELMORAN_SETTINGS"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

QString amostraRetorno()
{
    return QStringLiteral(KELMORAN_SOURCE_DIR "/hostdb/demo/CB1612001.RET");
}

namespace {

// One fixed-width record being filled at 1-based positions.
class Registro {
public:
    Registro() : m_linha(400, ' ') {}
    Registro& poe(int posicao, const QByteArray& valor)
    {
        // The line keeps its 400 bytes only while the value ends by position 400, since replace
        // would lengthen it.
        m_linha.replace(posicao - 1, valor.size(), valor);
        return *this;
    }
    Registro& numero(int posicao, int tamanho, qint64 valor)
    {
        // Zeros fill on the left, so 5 in five positions gives 00005. A longer number is not cut
        // and would run over the next field.
        return poe(posicao, QByteArray::number(valor).rightJustified(tamanho, '0'));
    }
    const QByteArray& linha() const { return m_linha; }

private:
    QByteArray m_linha;
};

QByteArray ddmmaa(const QDate& d)
{
    return d.toString(QStringLiteral("ddMMyy")).toLatin1();
}

// Bradesco's check digit of a nosso número: portfolio and number, weights 2
// to 7 from the right, modulo 11 ("P" for a remainder of 1).
QByteArray digitoNossoNumero(const QByteArray& carteira, const QByteArray& numero)
{
    // For portfolio 09 and number 00000000001 the sum is 1*2 + 9*7 = 65, remainder 10, digit 1.
    // Number 00000000002 gives 67, remainder 1, hence P; 00000000010 gives 66, remainder 0, hence
    // 0.
    const QByteArray base = carteira + numero;
    int soma = 0;
    int peso = 2;
    for (qsizetype i = base.size() - 1; i >= 0; --i) {
        soma += (base[i] - '0') * peso;
        peso = peso == 7 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    if (resto == 0)
        return "0";
    if (resto == 1)
        return "P";
    return QByteArray::number(11 - resto);
}

} // namespace

QByteArray retornoQueLiquida(const QByteArray& remessa, const QDate& movimento, const QDate& credito, const QByteArray& inscricao)
{
    QList<QByteArray> linhas = remessa.split('\n');
    for (QByteArray& l : linhas)
        if (l.endsWith('\r'))
            l.chop(1);
    const QByteArray cabecalhoRemessa = linhas.value(0);

    QByteArray saida;
    int sequencia = 1;
    Registro cabecalho;
    cabecalho.poe(1, "02RETORNO01COBRANCA       ")
        .poe(27, cabecalhoRemessa.mid(26, 20))   // the company's code at the bank
        .poe(47, cabecalhoRemessa.mid(46, 30))   // the company's name
        .poe(77, "237BRADESCO       ")
        .poe(95, ddmmaa(movimento))
        .poe(101, "01600000")
        .numero(109, 5, 1)
        .poe(380, ddmmaa(credito))
        .numero(395, 6, sequencia++);
    saida += cabecalho.linha() + "\r\n";

    QSet<QByteArray> vistos;
    qint64 total = 0;
    int titulos = 0;
    for (const QByteArray& l : linhas) {
        // Skips the header, the trailer and the empty piece after the last line break; the length
        // check keeps the fixed offsets below inside the line.
        if (!l.startsWith('1') || l.size() < 400)
            continue;
        const QByteArray seuNumero = l.mid(37, 25);
        if (vistos.contains(seuNumero))
            continue;   // a title named twice is liquidated once
        vistos.insert(seuNumero);
        const QByteArray nossoNumero = l.mid(70, 11);
        const qint64 valor = l.mid(126, 13).toLongLong();
        const qint64 abatimento = l.mid(205, 13).toLongLong();
        // The discount, granted to a payment up to its date.
        const QDate ate = QDate::fromString(QString::fromLatin1(l.mid(173, 6)), QStringLiteral("ddMMyy")).addYears(100);
        // A two-digit year is read as 19yy, hence the hundred years added above. A blank or zero
        // date is invalid and grants no discount; a payment on the limit day itself still gets it.
        const qint64 desconto = ate.isValid() && movimento <= ate ? l.mid(179, 13).toLongLong() : 0;
        // A title of 100000 with abatement 5000 and discount 2000 is paid 93000, and that net
        // amount is what the trailer sums.
        const qint64 pago = valor - abatimento - desconto;
        total += pago;
        ++titulos;
        Registro d;
        d.poe(1, "102")
            .poe(4, inscricao)         // the company's CNPJ
            .poe(18, "000")
            .poe(21, l.mid(20, 17))    // the company's identification
            .poe(38, seuNumero)        // account key and title key, as sent
            .poe(63, "00000000")
            .poe(71, nossoNumero)
            .poe(82, digitoNossoNumero("09", nossoNumero))
            .poe(83, QByteArray(22, '0'))
            .poe(108, "1")
            .poe(109, "06")            // liquidation
            .poe(111, ddmmaa(movimento))
            .poe(117, l.mid(110, 10))  // the document number
            .poe(127, (nossoNumero + digitoNossoNumero("09", nossoNumero)).rightJustified(20, '0'))
            .poe(147, l.mid(120, 6))   // due date
            .numero(153, 13, valor)
            .poe(166, "23701234")
            .poe(174, "01")
            .numero(176, 13, 0)        // collection charges
            .numero(189, 13, 0)        // other charges
            .numero(202, 13, 0)
            .numero(215, 13, 0)
            .numero(228, 13, abatimento)
            .numero(241, 13, desconto)
            .numero(254, 13, pago)
            .numero(267, 13, 0)
            .numero(280, 13, 0)
            .poe(296, ddmmaa(credito))
            .poe(319, "00")
            .numero(395, 6, sequencia++);
        saida += d.linha() + "\r\n";
    }
    Registro trailer;
    // The trailer takes the number after the last detail: with two titles the header is 1, the
    // details 2 and 3, and the trailer 4.
    trailer.poe(1, "9201237")
        .numero(18, 8, titulos)
        .numero(26, 14, total)
        .numero(40, 8, 1)
        .numero(395, 6, sequencia);
    saida += trailer.linha() + "\r\n";
    return saida;
}

} // namespace hosttest
