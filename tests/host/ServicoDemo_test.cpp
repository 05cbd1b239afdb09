// The host stand-in's window run starts a stand-in of the boleto web service
// for that run only: on 127.0.0.1, answering with the demo's identification,
// its settings in a file of the run that only its owner reads, and nothing
// of it left once the run ends.
#include "HostRun.h"
#include "standins/ServicoPlugBoletoSimulado.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using kel::plugboleto::ServicoPlugBoletoSimulado;

struct Resposta {
    int status = 0;
    QNetworkReply::NetworkError erro = QNetworkReply::NoError;
    QByteArray corpo;
};

// A GET as the library makes it, with the demo's identification headers.
Resposta pede(const QString& url)
{
    QNetworkAccessManager rede;
    QNetworkRequest pedido{QUrl(url)};
    pedido.setRawHeader("cnpj-sh", ServicoPlugBoletoSimulado::kCnpjSh);
    pedido.setRawHeader("token-sh", ServicoPlugBoletoSimulado::kToken);
    pedido.setRawHeader("cnpj-cedente", ServicoPlugBoletoSimulado::kCnpjCedente);
    pedido.setTransferTimeout(20000);
    QNetworkReply* r = rede.get(pedido);
    QEventLoop espera;
    QObject::connect(r, &QNetworkReply::finished, &espera, &QEventLoop::quit);
    if (!r->isFinished())
        espera.exec();
    Resposta resposta{r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), r->error(), r->readAll()};
    delete r;
    return resposta;
}

// The run-only folders the host made under `tmp` (Qt's own runtime folder aside).
QStringList pastasDaExecucao(const QString& tmp)
{
    return QDir(tmp).entryList({QStringLiteral("kelmoran_host-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

TEST(HostProgram, TheWindowsRunStartsTheServiceStandInForThatRunOnly)
{
    QTemporaryDir dir;
    const QString demo = dir.filePath(QStringLiteral("demo"));
    const QString tmp = dir.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(tmp));
    QProcessEnvironment env = hosttest::hostEnvironment();
    // A platform with windows and no screen: the host opens its window.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("minimal"));
    env.insert(QStringLiteral("TMPDIR"), tmp);
    // The operator's own token would win over the run's settings.
    env.insert(QStringLiteral("KELMORAN_PLUGBOLETO_TOKEN"), QStringLiteral("token do operador"));

    QProcess host;
    host.setProcessEnvironment(env);
    host.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kelmoran_host"), {QStringLiteral("--demo"), demo});
    QByteArray saida;
    const QDeadlineTimer prazo(60000);
    while (!saida.contains("Janela do host aberta") && host.state() != QProcess::NotRunning && !prazo.hasExpired()) {
        host.waitForReadyRead(int(std::max<qint64>(1, prazo.remainingTime())));
        saida += host.readAllStandardOutput();
    }
    ASSERT_TRUE(saida.contains("Janela do host aberta")) << saida.toStdString() << host.readAllStandardError().toStdString();
    const auto m = QRegularExpression(QStringLiteral("PlugBoleto de demonstração \\(conta 77777\\) em "
                                                     "(http://127\\.0\\.0\\.1:\\d+/api/v1/), só nesta execução\\."))
                       .match(QString::fromUtf8(saida));
    ASSERT_TRUE(m.hasMatch()) << saida.toStdString();
    const QString endereco = m.captured(1);

    // The service's protocol, with the demo's identification.
    const Resposta r = pede(endereco + QStringLiteral("boletos?IdIntegracao=ID3061"));
    EXPECT_EQ(r.status, 200) << r.corpo.toStdString();
    EXPECT_EQ(r.corpo, QByteArray(R"({"_dados":[]})"));

    // The settings that point at it: a file of the run, its owner's alone;
    // the demo's own settings file holds none of them.
    const QStringList pastas = pastasDaExecucao(tmp);
    ASSERT_EQ(pastas.size(), 1) << pastas.join(u' ').toStdString();
    const QString arquivo = QDir(QDir(tmp).filePath(pastas.first())).filePath(QStringLiteral("kelmoran.ini"));
    EXPECT_EQ(QFile::permissions(arquivo) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("EnderecoServico=" + endereco.toUtf8() + '\n'));
    QFile ini(demo + QStringLiteral("/kelmoran.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray daDemo = ini.readAll();
    EXPECT_FALSE(daDemo.contains(ServicoPlugBoletoSimulado::kToken));
    EXPECT_FALSE(daDemo.toLower().contains("[plugboleto]"));

    // A TERM signal ends the run as "Sair" does; nothing of the stand-in stays.
    host.terminate();
    ASSERT_TRUE(host.waitForFinished(60000));
    saida += host.readAllStandardOutput();
    const QByteArray erros = host.readAllStandardError();
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0) << erros.toStdString();
    EXPECT_TRUE(saida.contains("LibExit concluída")) << saida.toStdString();
    EXPECT_FALSE(saida.contains(ServicoPlugBoletoSimulado::kToken));
    EXPECT_FALSE(erros.contains(ServicoPlugBoletoSimulado::kToken));
    EXPECT_EQ(pastasDaExecucao(tmp), QStringList());
    EXPECT_EQ(pede(endereco + QStringLiteral("boletos?IdIntegracao=ID3061")).erro, QNetworkReply::ConnectionRefusedError);
}

} // namespace
