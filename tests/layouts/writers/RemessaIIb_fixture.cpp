/*
 * Extends the shared rows and the run for writers that need further columns and the remittance's
 * bank as a query parameter. A case's changes go over the defaults, arquivoBanco reopens the
 * dataset with the bank and runs the writer, and verifica compares one field of the resulting
 * file.
 */
#include "RemessaIIbFixture.h"
#include "support/TestSupport.h"

namespace remessaiib {

QVariantMap RemessaIIbTest::padrao(int n) const
{
    QVariantMap l = RemessaIITest::padrao(n);
    const QVariantMap mais{
        {"TIPO_CNPJ_REMESSA", "E"},
        {"NOME_BANCO", "Banco Agente SA"},
        {"TIPO_INSCRICAO_AGENCIA", "02"},
        {"INSCRICAO_AGENCIA", "11222333000144"},
        {"PORCENTAGEM_MULTA_CHAR", "0000"},
        {"VALOR_MULTA_FORMATADO", "0000000000"},
        {"NOME_EMPRESA_MAE", QVariant()},
        {"TIPO_CARTEIRA", "I"},
        {"TIPO_INSCRICAO_CLIENTE_NA", "02"},
        {"POSSUE_APENAS_INST_ABATIMENTO", 0},
        {"VALOR_ABERTO", QStringLiteral("00000000%1").arg(900 + n, 5, 10, QChar(u'0'))},
        {"CODIGO_CARTEIRA", "109"},
        {"NOTA_FISCAL", QStringLiteral("%1").arg(4400 + n)},
        {"FONE_CLIENTE", "1932345678"},
        {"TIPO_INSCRICAO_SAC_AVALISTA", "02"},
    };
    // Inserted over the base row, so a name present in both would take the value given here.
    for (auto it = mais.begin(); it != mais.end(); ++it)
        l.insert(it.key(), it.value());
    return l;
}

QStringList RemessaIIbTest::arquivoBanco(Entrada entrada, int banco, int item, bool aceita444)
{
    abre();
    auto& q = m_form->qryRemessaCNAB400;
    q.Close();
    // The condition gives the query its CODIGO_BANCO parameter without filtering by it: a row with
    // ORDEM of zero or more is taken for any bank. The parameter can be set only after this text
    // has named it.
    q.setSQL(QStringLiteral("SELECT * FROM REMESSA_BANCOS WHERE ORDEM >= 0 OR :CODIGO_BANCO = 0 ORDER BY ORDEM"));
    q.ParamByName(QStringLiteral("CODIGO_BANCO")).setAsInteger(banco);
    q.Open();
    m_form->rgLayout->setItemIndex(item);
    TF_ArquivoRemessaDetalhe* janela = m_form.get();
    entrada(janela);
    const QStringList l = linhas();
    for (const QString& s : l)
        EXPECT_TRUE(s.size() == 400 || (aceita444 && s.size() == 444)) << s.size() << ": " << s.toStdString();
    return l;
}

void CampoIIbTest::verifica(const CasoCampo& c)
{
    adiciona(c.mudancas);
    const QStringList l = arquivoBanco(c.entrada, c.banco, c.item, true);
    // The exact count catches records too many or too few, and protects the index below.
    ASSERT_EQ(l.size(), c.linhas);
    EXPECT_EQ(testsupport::field(l[c.linha], c.posicao, c.tamanho).toStdString(), c.esperado.toStdString());
}

} // namespace remessaiib
