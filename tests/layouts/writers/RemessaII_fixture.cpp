/*
 * Supplies the rows, the expected texts and the checks that the CNAB 400 writer tests share. A
 * test adds rows, each made of the defaults of padrao with its own changes over them, then runs a
 * writer through arquivo and compares fields of the lines it returns. The parameterised checks
 * follow the same path from their case: one compares a single field, the other expects a refusal.
 * Rows have to be added before the writer runs.
 */
#include "RemessaIIFixture.h"
#include "layouts/writers/engine/Registro.h"
#include "support/TestSupport.h"

namespace remessaii {

// Only some columns depend on n: the document numbers and the amount. For n = 1 the row has
// NOSSO_NUMERO 2500001, NOSSO_NUMERO_BRADESCO 7700001, NUMERO_TITULO NF1-1 and VALOR
// 0000000100001. The different prefixes show in a file which of the number columns a writer took.
QVariantMap RemessaIITest::padrao(int n) const
{
    // A key of four digits, 1001 for the first row; filled to 15 and put after ten fixed digits it
    // makes the 25 characters of SEU_NUMERO.
    const QString chave = QString::number(1000 + n);
    return {
        // the company and its account
        {"TIPO_INSCRICAO_EMPRESA", "02"},
        {"INSCRICAO_EMPRESA", "07526557000100"},
        {"IDENTIFICACAO_EMPRESA_COBRANCA", "9988776"},
        {"CODIGO_EMPRESA_BANCO", "1234567"},
        {"USO_BANCO_COBRANCA", "07"},
        {"PREFIXO_AGENCIA", 3069},
        {"DIGITO_AGENCIA", "4"},
        {"CONTA_CORRENTE", "12345"},
        {"DIGITO_CONTA_CORRENTE", "6"},
        {"NOME_EMPRESA", "Kelmoran Fomento Mercantil Ltda"},
        {"ACEITE_COBRANCA", "S"},
        {"LAYOUT_REMESSA", 1},
        // the remittance
        {"DATA_REMESSA", "050225"},
        {"NUMERO_REMESSA", 42},
        {"QTD_TITULOS", 1},
        {"VALOR_TOTAL_TITULOS", 123.45},
        // the portfolio and the instruction
        {"CODIGO_INSTRUCAO_COBRANCA", "01"},
        {"CARTEIRA_IMPRESSAO", "1"},
        {"CARTEIRA_REMESSA", "4"},
        {"TIPO_COBRANCA", 1},
        {"IMPRIME_BOLETO", 1},
        {"INSTRUCAO_1", "06"},
        {"INSTRUCAO_2", "07"},
        {"DIAS_PROTESTO", 0},
        {"ESPECIE_BOLETO", "DM"},
        {"MOEDA", 0},
        {"OBSERVACAO", "Entregar no balcao"},
        // the title
        {"CODIGO_BANCO", 224},
        {"DESC_BANCO", ""},
        {"DESC_BANCO_CORRESPONDENTE", ""},
        {"SEU_NUMERO", QStringLiteral("0000000012") + esquerda(chave, 15)},
        {"NOSSO_NUMERO", QStringLiteral("25%1").arg(n, 5, 10, QChar(u'0'))},
        {"NOSSO_NUMERO_BRADESCO", QStringLiteral("77%1").arg(n, 5, 10, QChar(u'0'))},
        {"NOSSO_NUMERO_BCOCORRESPONDENTE", QVariant()},
        {"NUMERO_TITULO", QStringLiteral("NF%1-1").arg(n)},
        {"NUMERO_TITULO_BANCO", QStringLiteral("88%1").arg(n, 5, 10, QChar(u'0'))},
        {"DATA_VENCIMENTO", "300425"},
        {"DATA_EMISSAO", "010325"},
        {"DATA_DESCONTO", "000000"},
        {"DATA_MULTA", "010525"},
        {"VALOR", QStringLiteral("00000001%1").arg(n, 5, 10, QChar(u'0'))},
        {"VALOR_DESCONTO", "0000000000000"},
        {"VALOR_ABATIMENTO", "0000000000000"},
        {"VALOR_MORA_DIARIA", "0000000000050"},
        {"VALOR_MORA_DIARIA_S_FORMATO", 0.5},
        {"PORCENTAGEM_MORA_DIARIA", "0000000000033"},
        {"VALOR_MULTA", 0.0},
        {"VALOR_MULTA_DIARIA", 0.0},
        {"PORCENTAGEM_MULTA", 0.0},
        {"PORCENTAGEM_MULTA_4C", "0000000000000"},
        // the payer
        {"TIPO_INSCRICAO_CLIENTE", "02"},
        {"CPF_CNPJ_CLIENTE", "12345678000199"},
        {"RAZAO_SOCIAL_CLIENTE", "Comercial Flores Ltda"},
        {"ENDERECO_CLIENTE", "Rua das Flores 100"},
        {"BAIRRO_CLIENTE", "Centro"},
        {"CEP_CLIENTE", "13010100"},
        {"CIDADE_CLIENTE", "Campinas"},
        {"UF_CLIENTE", "SP"},
        // the drawer-guarantor
        {"IMPRIME_SACADOR_AVALISTA", 0},
        {"SACADOR_AVALISTA", "Fundo Garantidor"},
        {"SACADOR_AVALISTA_PREENCHIDO", "Kelmoran Fomento Mercantil Ltda"},
        {"TIPO_INSCRICAO_SACADOR", "02"},
        {"TIPO_INSCRICAO_SACADOR2", "02"},
        {"TIPO_INSCRICAO_SACADOR4", "02"},
        {"INSCRICAO_EMPRESA_SACADOR", "07526557000100"},
        {"TIPO_INSCRICAO_SAC_AVALISTA637", "02"},
        {"CPF_CNPJ_AVALISTA", "98765432000110"},
        {"LOGRADOURO_SACADOR", "Av. Brasil, 500"},
        {"BAIRRO_SACADOR", "Centro"},
        {"CEP_SACADOR", "90010000"},
        {"CIDADE_SACADOR", "Porto Alegre"},
        {"ESTADO_SACADOR", "RS"},
        // the invoice (none unless NOTA_SAIDA is given)
        {"NOTA_SAIDA", QVariant()},
        {"VALOR_TOTAL_NOTA_FORMATADO", "0000000100000"},
        {"DATA_EMISSAO_NOTA", "01032025"},
        {"CHAVE_ACESSO_NFE", "35250307526557000100550010000012341000012345"},
    };
}

// A line of a wrong width is reported with its size and text, but the lines are still returned, so
// the caller's own checks run as well. With aceita444 each line may have either width; nothing
// asks that one file keep to a single width.
QStringList RemessaIITest::arquivo(Entrada entrada, int item, bool aceita444)
{
    gera(entrada, item);
    const QStringList l = linhas();
    for (const QString& s : l)
        EXPECT_TRUE(s.size() == 400 || (aceita444 && s.size() == 444)) << s.size() << ": " << s.toStdString();
    return l;
}

// The faults of the records are gathered in one text, a line for each, so that a failed comparison
// with the empty string names them together instead of stopping at the first.
QString tabelasInvalidas(const kel::remessa::Gerador& g)
{
    QString r;
    for (const kel::remessa::Registro* reg : g.registros()) {
        const QString e = kel::remessa::posicoesInvalidas(*reg);
        if (!e.isEmpty())
            r += reg->nome + QStringLiteral(": ") + e + u'\n';
        // The width is checked apart from the positions, so one record can give two lines.
        if (reg->largura != 400 && reg->largura != 444)
            r += reg->nome + QStringLiteral(": largura %1\n").arg(reg->largura);
    }
    return r;
}

QString a(const QString& s, int n)
{
    // Cutting comes before padding, so a long text never passes n: "Centro" at 12 gives CENTRO and
    // six blanks, while a name of 33 characters at 30 loses its last three.
    return direita(s.left(n).toUpper(), n);
}

QString recusaDeLayout(int item, const QString& banco)
{
    return item == cnab240Febraban ? QStringLiteral("Layout \"CNAB240\" não disponível para %1.").arg(banco)
                                               : QStringLiteral("Layout não disponível para %1.").arg(banco);
}

// A file with one detail gives "0000001 1000002 9000003": the first digit of each group is the
// record type, the other six its number.
QString tiposENumeros(const QStringList& linhas)
{
    QString r;
    for (const QString& s : linhas)
        r += testsupport::field(s, 1, 1) + testsupport::field(s, 395, 6) + u' ';
    return r.trimmed();
}

// The first map is taken by value, so the caller's stays as it was. A key in both takes the value
// of b, even when that value is null, which is how a case can empty a column.
QVariantMap sobre(QVariantMap a, const QVariantMap& b)
{
    for (auto it = b.begin(); it != b.end(); ++it)
        a.insert(it.key(), it.value());
    return a;
}

void PosicaoTest::verificaCampo(int item, bool aceita444)
{
    const CasoPosicao& c = GetParam();
    adiciona(c.mudancas);
    const QStringList l = arquivo(c.entrada, item, aceita444);
    // Stops before the index below would run past the end when the file came out shorter than the
    // case expects.
    ASSERT_GT(l.size(), c.linha);
    EXPECT_EQ(testsupport::field(l[c.linha], c.posicao, c.tamanho), c.esperado);
}

void LayoutRecusadoTest::verificaRecusa(const QString& banco)
{
    const CasoLayoutRecusado& c = GetParam();
    // A row is present, so the refusal can't be put down to an empty remittance.
    adiciona();
    esperaRecusa(c.entrada, c.item, recusaDeLayout(c.item, banco));
}

} // namespace remessaii
