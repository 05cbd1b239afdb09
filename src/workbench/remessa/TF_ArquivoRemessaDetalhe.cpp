#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include <algorithm>
#include "core/GlobalLibrary.h"
#include <QVBoxLayout>

TF_ArquivoRemessaDetalhe::TF_ArquivoRemessaDetalhe(kel::db::Connection* connection, QWidget* parent)
    : QWidget(parent),
      m_connection(connection ? connection : (Global_Library ? &Global_Library->DBXConnection : nullptr))
{
    setObjectName(QStringLiteral("F_ArquivoRemessaDetalhe"));
    auto* layout = new QVBoxLayout(this);
    rgLayout = new TRadioGroup(this);
    rgLayout->setObjectName(QStringLiteral("rgLayout"));
    rgLayout->setTitle(QStringLiteral(" Layout do Arquivo  "));
    rgLayout->setItems({QStringLiteral("CNAB240 Febraban"), QStringLiteral("CNAB 400"), QStringLiteral("CNAB 444"),
                        QStringLiteral("CNAB240 Autbank")});
    rgLayout->setItemIndex(cnab400);
    rgLayout->setEnabled(false);
    layout->addWidget(rgLayout);
    lbGerando = new QLabel(QStringLiteral("Gerando o Arquivo de Remessa. Por Favor, Aguarde..."), this);
    lbGerando->setVisible(false);
    layout->addWidget(lbGerando);

    qryRemessaCNAB400.Name = QStringLiteral("qryRemessaCNAB400");
    Q_ArquivoReal.Name = QStringLiteral("Q_ArquivoReal");
    Q_ArquivoItau.Name = QStringLiteral("Q_ArquivoItau");
    Q_BradescoRegistro7.Name = QStringLiteral("Q_BradescoRegistro7");
    Q_Banco.Name = QStringLiteral("Q_Banco");
    Q_Parametros.Name = QStringLiteral("Q_Parametros");
    Q_Remessa.Name = QStringLiteral("Q_Remessa");
    for (kel::db::Query* q : {&qryRemessaCNAB400, &Q_ArquivoReal, &Q_ArquivoItau, &Q_BradescoRegistro7, &Q_Banco,
                              &Q_Parametros, &Q_Remessa})
        q->setConnection(m_connection);
    PreparaDatasetsRemessa(*this);
}

TF_ArquivoRemessaDetalhe::~TF_ArquivoRemessaDetalhe() = default;

QString TF_ArquivoRemessaDetalhe::RetSpace(const QString& space, int quant)
{
    return space.size() >= quant ? space : space + QString(quant - space.size(), u' ');
}

QString TF_ArquivoRemessaDetalhe::RetZero(const QString& zeros, int quant)
{
    return zeros.size() >= quant ? zeros : QString(quant - zeros.size(), u'0') + zeros;
}

QString TF_ArquivoRemessaDetalhe::FormataCampo(const QString& dado, QChar tipoDado, int qtdPosicoes, bool cortar)
{
    // Trim as the run time did: every character up to the blank counts as space.
    qsizetype b = 0, e = dado.size();
    while (b < e && dado[b] <= u' ')
        ++b;
    while (e > b && dado[e - 1] <= u' ')
        --e;
    const qsizetype tamanho = e - b;
    const bool preenche = tamanho < qtdPosicoes && (tipoDado == u'A' || tipoDado == u'N');
    if (!preenche)
        return dado.mid(b, cortar && qtdPosicoes >= 0 ? qMin<qsizetype>(tamanho, qtdPosicoes) : tamanho);
    // Padded to the width in one piece: blanks on the right, zeros on the left.
    QString s(qtdPosicoes, Qt::Uninitialized);
    QChar* d = s.data();
    const qsizetype falta = qtdPosicoes - tamanho;
    if (tipoDado == u'A') {
        std::copy(dado.constData() + b, dado.constData() + e, d);
        std::fill(d + tamanho, d + qtdPosicoes, QChar(u' '));
    } else {
        std::fill(d, d + falta, QChar(u'0'));
        std::copy(dado.constData() + b, dado.constData() + e, d + falta);
    }
    return s;
}

int TF_ArquivoRemessaDetalhe::ExibeMensagem(const QString& msg, int tipoMensagem)
{
    return ::ExibeMensagem(msg, static_cast<TtipoMensagem>(tipoMensagem));
}
