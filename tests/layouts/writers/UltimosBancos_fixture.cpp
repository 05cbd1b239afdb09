/*
 * Runs one writer on the test's rows, with a dataset that carries the remittance's bank. padrao()
 * supplies the default values of a row; geraDoBanco() stores the rows, applies the statements of
 * m_ajustes, reopens qryRemessaCNAB400 with the bank bound and calls the writer; arquivoDoBanco()
 * then reads the file back. SetUp() fills Q_Parametros and Q_Banco through parametros(), which a
 * test can call again before it runs the writer.
 */
#include "UltimosBancosFixture.h"

namespace ultimos {

void UltimosTest::SetUp()
{
    // The base creates m_form, so it must run before parametros() touches the window's queries.
    RemessaIITest::SetUp();
    parametros(QStringLiteral("Kelmoran Fomento Mercantil Ltda"), 453);
}

QVariantMap UltimosTest::padrao(int n) const
{
    QVariantMap l = RemessaIITest::padrao(n);
    const QVariantMap mais{
        {"NOME_BANCO", "Banco Paulista SA"},
        {"TIPO_CNPJ_REMESSA", "E"},
        {"TIPO_CARTEIRA", "I"},
        {"SEQUENCIAL_TITULO_RECEBER", 5000 + n},
        {"NOSSO_NUMERO_CREDIT_PARTNERS", QStringLiteral("CP%1").arg(n, 6, 10, QChar(u'0'))},
        {"IDENTIFICADOR_TITULO_BANCO", 4321},
        {"TIPO_INSCRICAO_SAC_AVALISTA", "02"},
        {"SERIE", "1"},
        {"DATA_EMISSAO_NS", "010325"},
        {"PORCENTAGEM_MULTA_CHAR", "0000"},
        {"DESC_BANCO", "623BANCO PAN"},
        {"DESC_BANCO_CORRESPONDENTE", QVariant()},
    };
    // insert() replaces a key the base row already has, so these values win; n = 1 gives title
    // 5001 and CP000001.
    for (auto it = mais.begin(); it != mais.end(); ++it)
        l.insert(it.key(), it.value());
    return l;
}

void UltimosTest::geraDoBanco(Entrada entrada, qint64 banco, int item)
{
    abre();
    for (const QString& sql : m_ajustes)
        m_conn->ExecSQL(sql);
    // the generation's dataset carries the remittance's bank as a parameter
    auto& q = m_form->qryRemessaCNAB400;
    // A bank number is never null, so the WHERE keeps every row and just gives the query its
    // parameter. Reopening after m_ajustes makes the dataset read the changed rows.
    q.Close();
    q.setSQL(QStringLiteral("SELECT * FROM REMESSA_BANCOS WHERE :CODIGO_BANCO IS NOT NULL ORDER BY ORDEM"));
    q.ParamByName(QStringLiteral("CODIGO_BANCO")).setAsInteger(banco);
    q.Open();
    m_form->rgLayout->setItemIndex(item);
    TF_ArquivoRemessaDetalhe* janela = m_form.get();
    entrada(janela);
}

QStringList UltimosTest::arquivoDoBanco(Entrada entrada, qint64 banco, int item)
{
    geraDoBanco(entrada, banco, item);
    const QStringList l = linhas();
    // A line of the wrong length is reported without ending the test, so the later lines are
    // checked too.
    for (const QString& s : l)
        EXPECT_EQ(s.size(), 400) << s.toStdString();
    return l;
}

void UltimosTest::parametros(const QString& razaoSocial, int codigoBanco)
{
    m_form->Q_Parametros.Close();
    m_form->Q_Parametros.setSQL(QStringLiteral("SELECT :RAZAO AS RAZAO_SOCIAL FROM DUAL"));
    m_form->Q_Parametros.ParamByName(QStringLiteral("RAZAO")).setAsString(razaoSocial);
    m_form->Q_Parametros.Open();
    m_form->Q_Banco.Close();
    m_form->Q_Banco.setSQL(QStringLiteral("SELECT %1 AS CODIGO_BANCO FROM DUAL").arg(codigoBanco));
    m_form->Q_Banco.Open();
}

void UltimosTest::mensagem(double titulo, const QString& criacao, const QVariant& texto)
{
    m_conn->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.TITULO_RECEBER_BOLETO VALUES (:1, TO_DATE(:2, 'DD/MM/YYYY HH24:MI'), :3)"),
                    {titulo, criacao, texto});
}

} // namespace ultimos
