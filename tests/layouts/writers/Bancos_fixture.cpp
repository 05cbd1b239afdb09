/*
 * Feeds bank-file writers a dataset whose every value the test controls. Rows gathered in m_linhas
 * by adiciona stay in memory until gera calls abre, which turns them into the table
 * REMESSA_BANCOS, points the form's qryRemessaCNAB400 at it and lets the writer run on the form.
 * esperaRecusa wraps the same path for writers that must refuse. Rows therefore have to be added
 * before gera.
 */
#include "BancosFixture.h"
#include "platform/ui/DialogService.h"

namespace bancostest {

QString txt(const QVariant& v)
{
    // The null test comes first because a null QVariant of a numeric type would convert to "0"
    // rather than to an empty text.
    return v.isNull() ? QString() : v.toString();
}

QVariantMap BancoTest::linhaPadrao(int n)
{
    // Only the title's key, numbers and value depend on n, so rows can be told apart in the file.
    // For n = 1 the key is 1001, NOSSO_NUMERO is 250000001, NUMERO_TITULO is NF1-1 and VALOR is
    // 0000000100001. The zero padding holds VALOR at 13 digits up to n = 99999.
    const QString chave = QString::number(1000 + n);
    return {
        // the remittance's bank and account
        {"CODIGO_BANCO_REMESSA", 756},
        {"NOME_BANCO_REMESSA", "Banco Cooperativo do Brasil"},
        {"VERSAO_LEIAUTE_ARQUIVO", "087"},
        {"VERSAO_LEIAUTE_LOTE", "045"},
        {"DENSIDADE_GRAVACAO", 1600},
        {"TIPO_INSCRICAO_EMPRESA", "02"},
        {"INSCRICAO_EMPRESA", "07526557000100"},
        {"IDENTIFICACAO_EMPRESA_COBRANCA", "9988776"},
        {"CODIGO_EMPRESA_BANCO", "1234567"},
        {"PREFIXO_AGENCIA", 3069},
        {"DIGITO_AGENCIA", "x"},
        {"CONTA_CORRENTE", "12345"},
        {"DIGITO_CONTA_CORRENTE", "6"},
        {"CODIGO_CEDENTE", "123456"},
        {"DIGITO_CEDENTE", "7"},
        {"CODIGO_CEDENTE_FORMATADO", "54321"},
        {"NOME_EMPRESA", "Kelmoran Fomento Mercantil Ltda"},
        {"TIPO_CNPJ_REMESSA", "N"},
        {"TIPO_INSCRICAO_SACADOR3", "01"},
        {"INSCRICAO_EMPRESA_SACADOR", "12345678909"},
        {"LOGRADOURO_SACADOR", "Av Brasil 500"},
        {"CIDADE_SACADOR", "Porto Alegre"},
        {"CEP_SACADOR", "90010000"},
        {"ESTADO_SACADOR", "RS"},
        // the remittance
        {"DATA_REMESSA", "050225"},
        {"DATA_REMESSA_240", "05022025"},
        {"DATA_HORA_REMESSA_240", "05022025140709"},
        {"NUMERO_REMESSA", 42},
        // the instruction and the portfolio
        {"CODIGO_INSTRUCAO_COBRANCA", "01"},
        {"DATA_INSTRUCAO", "20250205"},
        {"CARTEIRA_IMPRESSAO", "17"},
        {"VARIACAO_CARTEIRA", "019"},
        {"TIPO_COBRANCA", 1},
        {"IMPRIME_BOLETO", 1},
        {"COBRANCA_REGISTRADA", 1},
        {"INSTRUCAO_1", "00"},
        {"INSTRUCAO_2", "00"},
        {"PROTESTAR", 2},
        {"DIAS_PROTESTO", 0},
        {"DIAS_DEVOLUCAO", 30},
        {"ESPECIE_BOLETO", "01"},
        {"ACEITE_COBRANCA", "S"},
        {"MOEDA", 9},
        {"POSSUE_APENAS_INST_ABATIMENTO", 0},
        // the title
        {"CHAVE", esquerda(chave, 11)},
        {"SEU_NUMERO", QStringLiteral("0000000012") + esquerda(chave, 15)},
        {"NOSSO_NUMERO", QStringLiteral("2500%1").arg(n, 5, 10, QChar(u'0'))},
        {"NUMERO_TITULO", QStringLiteral("NF%1-1").arg(n)},
        {"DATA_VENCIMENTO", "300425"},
        {"DATA_VENCIMENTO_240", "30042025"},
        {"DATA_EMISSAO", "010325"},
        {"DATA_EMISSAO_240", "01032025"},
        {"DATA_DESCONTO", "000000"},
        {"DATA_DESCONTO_240", "00000000"},
        {"DATA_MULTA", "010525"},
        {"DATA_MULTA_240", "01052025"},
        {"DATA_MORA", "300425"},
        {"VALOR", QStringLiteral("00000001%1").arg(n, 5, 10, QChar(u'0'))},
        {"VALOR_DESCONTO", "0000000000000"},
        {"VALOR_ABATIMENTO", "0000000000000"},
        {"VALOR_MORA_DIARIA", "0000000000050"},
        {"PORCENTAGEM_MORA_DIARIA", 0.033},
        {"PORCENTAGEM_MORA_MES", "0000000000099"},
        {"PORCENTAGEM_MULTA", 2.0},
        {"PORCENTAGEM_MULTA_CHAR", "0200"},
        {"PORCENTAGEM_MULTA_2C", "000000000000200"},
        {"VALOR_MULTA_FORMATADO", "0000000250"},
        {"DIAS_RECEB_APOS_VENCIMENTO", "030"},
        {"OBSERVACAO", "Entregar no balcão"},
        {"BANCO_CORRESPONDENTE", 0},
        {"NOSSO_NUMERO_BCOCORRESPONDENTE", QVariant()},
        // the payer
        {"CODIGO_CLIENTE", 1234},
        {"TIPO_INSCRICAO_CLIENTE", "02"},
        {"CPF_CNPJ_CLIENTE", "12345678000199"},
        {"RAZAO_SOCIAL_CLIENTE", "Comercial São João Ltda"},
        {"ENDERECO_CLIENTE", "Rua das Flores 100"},
        {"BAIRRO_CLIENTE", "Centro"},
        {"CEP_CLIENTE", "13010100"},
        {"CIDADE_CLIENTE", "Campinas"},
        {"UF_CLIENTE", "SP"},
        // the drawer-guarantor
        {"IMPRIME_SACADOR_AVALISTA", 0},
        {"TIPO_INSCRICAO_SAC_AVAL_240", "02"},
        {"CPF_CNPJ_AVALISTA", "98765432000110"},
        {"SACADOR_AVALISTA", "Fundo Garantidor"},
        // totals of the remittance per collection type
        {"QTDE_COBRANCA_SIMPLES", "000002"},
        {"VALOR_COBRANCA_SIMPLES", "00000000000024690"},
        {"QTDE_COBRANCA_VINCULADA", "000001"},
        {"VALOR_COBRANCA_VINCULADA", "00000000000001000"},
        {"QTDE_COBRANCA_CAUCIONADA", "000003"},
        {"VALOR_COBRANCA_CAUCIONADA", "00000000000003000"},
        {"QTDE_COBRANCA_DESCONTADA", "000004"},
        {"VALOR_COBRANCA_DESCONTADA", "00000000000004000"},
    };
}

void BancoTest::adiciona(const QVariantMap& mudancas)
{
    // Counted before the row is stored, so the first row added gets n = 1. Going through the
    // virtual padrao lets a derived fixture supply its own defaults.
    QVariantMap l = padrao(int(m_linhas.size()) + 1);
    // A change replaces the default under the same key, and a null QVariant makes that column null
    // for the row.
    for (auto it = mudancas.begin(); it != mudancas.end(); ++it)
        l.insert(it.key(), it.value());
    m_linhas.push_back(l);
}

namespace {

// The first row with a non-null value decides the column's type, and later rows are not looked at.
// If the first row sets PORCENTAGEM_MULTA to the integer 2, the column becomes NUMBER(10) even
// when the next row holds 2.0.
QString tipoDaColuna(const std::vector<QVariantMap>& linhas, const QString& coluna)
{
    for (const QVariantMap& l : linhas) {
        const QVariant v = l.value(coluna);
        // A key absent from the row also yields a null value here, so it is passed over in the
        // same way.
        if (v.isNull())
            continue;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            return QStringLiteral("NUMBER(10)");
        case QMetaType::Double:
            return QStringLiteral("NUMBER(15,4)");
        default:
            return QStringLiteral("VARCHAR2(4000)");
        }
    }
    // Reached when no row has a value, as for the two line-number columns when no row sets them.
    return QStringLiteral("VARCHAR2(4000)");
}

} // namespace

void BancoTest::abre()
{
    // the columns of the default row, typed by the rows and then by the default
    std::vector<QVariantMap> todas = m_linhas;
    // Placed last, the default row only settles types the added rows leave open. It also keeps
    // front() valid when no row was added, which gives an open but empty dataset.
    todas.push_back(padrao(1));
    // Column names are taken from the first row alone, so a key found only in a later row gets no
    // column and its value is not inserted.
    QStringList colunas = todas.front().keys();
    colunas << QStringLiteral("SEQUENCIAL_LINHA") << QStringLiteral("TOTAL_LINHAS");
    QStringList defs{QStringLiteral("ORDEM NUMBER(9)")};
    for (const QString& c : colunas)
        defs << QStringLiteral("%1 %2").arg(c, tipoDaColuna(todas, c));
    // The table is created without dropping an earlier one, so abre, and with it gera, can run
    // once per connection.
    m_conn->ExecSQL(QStringLiteral("CREATE TABLE REMESSA_BANCOS (%1)").arg(defs.join(u", ")));

    QStringList marcas;
    // The bound is inclusive because ORDEM needs a marker too: three columns give :1 to :4.
    for (int i = 0; i <= colunas.size(); ++i)
        marcas << QStringLiteral(":%1").arg(i + 1);
    const QString insert = QStringLiteral("INSERT INTO REMESSA_BANCOS (ORDEM, %1) VALUES (%2)")
                               .arg(colunas.join(u", "), marcas.join(u", "));
    const int total = int(m_linhas.size());
    for (int i = 0; i < total; ++i) {
        QVariantMap l = m_linhas[i];
        // Numbering leaves room for one line before the rows and one after. With two rows they are
        // numbered 2 and 3, and the total is 4.
        if (!l.contains(QStringLiteral("SEQUENCIAL_LINHA")))
            l.insert(QStringLiteral("SEQUENCIAL_LINHA"), esquerda(QString::number(i + 2), 6));
        if (!l.contains(QStringLiteral("TOTAL_LINHAS")))
            l.insert(QStringLiteral("TOTAL_LINHAS"), esquerda(QString::number(total + 2), 6));
        // The row index goes first, bound to ORDEM, and the other values follow the order of
        // colunas, matching the column list of the INSERT.
        QVariantList valores{i};
        for (const QString& c : colunas)
            valores << l.value(c);
        m_conn->ExecSQL(insert, valores);
    }
    auto& q = m_form->qryRemessaCNAB400;
    q.Close();
    // Sorting by ORDEM guarantees the order in which the rows were added, which a plain SELECT
    // would not.
    q.setSQL(QStringLiteral("SELECT * FROM REMESSA_BANCOS ORDER BY ORDEM"));
    q.Open();
}

void BancoTest::gera(Entrada entrada, int item)
{
    abre();
    m_form->rgLayout->setItemIndex(item);
    // The writer takes a reference to a pointer, so it needs a named variable; m_form keeps
    // ownership of the window.
    TF_ArquivoRemessaDetalhe* janela = m_form.get();
    entrada(janela);
}

void BancoTest::esperaRecusa(Entrada entrada, int item, const QString& mensagem)
{
    // The earlier file must exist before the writer runs. The macro also ends this check if that
    // setup fails, which a fatal failure inside a called function would not do by itself.
    ASSERT_NO_FATAL_FAILURE(arquivoAnterior("arquivo anterior\r\n"));
    (*m_dialogs)->answerMessage(1);
    // The dialog's answer is queued beforehand because the box is shown while gera is still
    // running.
    EXPECT_THROW(gera(entrada, item), kel::ui::SilentAbort);
    // Fatal on a wrong count, since the next checks index the first box.
    ASSERT_EQ((*m_dialogs)->shown.size(), 1);
    EXPECT_EQ((*m_dialogs)->shown[0].caption, QStringLiteral(".:: Erro ::."));
    EXPECT_EQ((*m_dialogs)->shown[0].text, mensagem);
    EXPECT_EQ(bytes(), QByteArray("arquivo anterior\r\n"));
    // Together with the unchanged bytes, a count of one shows that the refused run left no
    // additional file in the directory.
    EXPECT_EQ(arquivosNoDiretorio(), 1);
}

} // namespace bancostest
