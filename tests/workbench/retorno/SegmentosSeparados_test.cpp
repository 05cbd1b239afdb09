// A CNAB 240 title whose segments came apart, through the import and the
// processing of the windows: a segment T whose own U does not come right
// after it (a blank line, another title's T, a U cut before its segment
// letter, another segment, a batch trailer, the file's end) is taken out with
// its error row and never posted; a U whose T was not stored edits no other
// title's line. Both CNAB 240 readers (the generic one on several banks, and
// Sicoob's item 0), under every discount rule of the company.
#include "CaminhoRetorno.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "ui/controls/TNumEdit.h"
#include <QFile>
#include <map>
#include <ostream>

using namespace workbenchtest;

namespace {

struct Caso {
    const char* nome;
    const char* leitor;
    int banco;
    const char* desconto;   // the company's TIPO_DESCONTO_COBRANCA
};

std::vector<Caso> casos()
{
    struct Leitor {
        const char* nome;
        const char* exportacao;
        int banco;
    };
    const Leitor leitores[] = {
        {"Generico001", "ex_importa_retorno_cobranca_cnab240", 1},
        {"Generico341", "ex_importa_retorno_cobranca_cnab240", 341},
        {"Generico756", "ex_importa_retorno_cobranca_cnab240", 756},
        {"Sicoob", "ex_importa_retorno_cobranca_sicoob", 756},
    };
    static const char* const regras[] = {"S", "I", "N", "P"};
    static std::vector<std::string> nomes;
    std::vector<Caso> c;
    nomes.reserve(std::size(leitores) * std::size(regras));
    for (const Leitor& l : leitores)
        for (const char* r : regras) {
            nomes.push_back(std::string(l.nome) + "Desconto" + r);
            c.push_back({nomes.back().c_str(), l.exportacao, l.banco, r});
        }
    return c;
}

// Tests named by their case, not by its bytes.
void PrintTo(const Caso& c, std::ostream* os)
{
    *os << c.nome;
}

class SegmentosSeparados : public CaminhoRetornoTest, public ::testing::WithParamInterface<Caso> {
};

TEST_P(SegmentosSeparados, ATitleWithoutItsOwnSegmentUIsToldAndNeverPosted)
{
    const Caso& k = GetParam();
    const QByteArray banco = QByteArray::number(k.banco).rightJustified(3, '0');
    // The account of the bank, reading with the card; the bank's return instructions.
    if (conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.BANCO WHERE CODIGO_BANCO = :1"), {k.banco}) == 0)
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.BANCO (CODIGO_BANCO, NOME, PREFIXO_RETORNO, EXTENSAO_RETORNO) "
                                    "VALUES (:1, 'Banco Cooperativo', 'CB', 'RET')"),
                     {k.banco});
    if (conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_BANCO WHERE CODIGO_BANCO = :1"), {k.banco}) == 0)
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.INSTRUCAO_BANCO (CODIGO_BANCO, CODIGO_INSTRUCAO, CODIGO_INSTRUCAO_COBRANCA, "
                                    "DESCRICAO, NAO_ENVIAR, AGUARDA_CONFIRMACAO_ENTRADA, LIQUIDA_TITULO, RETORNA_TIT_CARTEIRA_COBRANCA) "
                                    "SELECT :1, CODIGO_INSTRUCAO, CODIGO_INSTRUCAO_COBRANCA, DESCRICAO, NAO_ENVIAR, "
                                    "AGUARDA_CONFIRMACAO_ENTRADA, LIQUIDA_TITULO, RETORNA_TIT_CARTEIRA_COBRANCA "
                                    "FROM TORVA_FIN.INSTRUCAO_BANCO WHERE CODIGO_BANCO = 237"),
                     {k.banco});
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO, NOME) "
                                "VALUES (90, :1, 4321, '0', 'Agência da cobrança')"),
                 {k.banco});
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET SEQUENCIAL_AGENCIA = 90, LAYOUT_RETORNO = 0, "
                                "RETORNO_COBRANCA_ELETRONICA = :1, VALIDA_PREFIXO_EXT_RETORNO = 0 "
                                "WHERE SEQUENCIAL_CONTA_CORRENTE = 10"),
                 {QString::fromLatin1(k.leitor)});
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.PARAMETROS SET TIPO_DESCONTO_COBRANCA = :1 WHERE CODIGO_EMPRESA = 1"),
                 {QString::fromLatin1(k.desconto)});

    // Titles 7000 to 7011 of the bank, each of its own value; each whole
    // title pays its value, so a title posted with another's segment U is
    // posted with another amount.
    const int primeiro = 7000;
    copiasDoTitulo1000(primeiro, 12);
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET BANCO_CORRESPONDENTE = :1, "
                                "VALOR = 100 + SEQUENCIAL_TITULO_RECEBER - 7000 + (SEQUENCIAL_TITULO_RECEBER - 7000) / 100.0 "
                                "WHERE SEQUENCIAL_TITULO_RECEBER >= 7000"),
                 {k.banco});
    const auto centavos = [&](int t) { return 100 * (100 + t - primeiro) + (t - primeiro); };
    const QByteArray hoje = QDate::currentDate().toString(QStringLiteral("ddMMyyyy")).toLatin1();
    const auto registro = [&](char tipo, std::initializer_list<std::pair<int, QByteArray>> campos) {
        QByteArray l(240, ' ');
        l.replace(0, 3, banco);
        l.replace(3, 4, tipo == '0' ? "0000" : tipo == '9' ? "9999" : "0001");
        l[7] = tipo;
        for (const auto& [p, v] : campos)
            l.replace(p - 1, v.size(), v);
        return l;
    };
    const auto t = [&](int titulo) {
        return registro('3', {{14, "T"}, {16, "06"}, {24, "000000012345"}, {38, QByteArray::number(titulo).rightJustified(20, '0')},
                              {106, "0000000010" + QByteArray::number(titulo).rightJustified(15, '0')}});
    };
    const auto u = [&](int titulo) {
        return registro('3', {{14, "U"}, {78, QByteArray::number(centavos(titulo)).rightJustified(15, '0')},
                              {108, "000000000000000"}, {138, hoje}, {146, hoje}});
    };
    QList<QByteArray> linhas{registro('0', {{143, "2"}}), registro('1', {{200, hoje}})};
    std::map<int, QList<int>> doTitulo;   // the file lines of each title
    const auto poe = [&](int titulo, const QByteArray& l) {
        linhas << l;
        if (titulo)
            doTitulo[titulo] << int(linhas.size());
    };
    // 7000 whole; 7001 a blank line before its U; 7002 whole; 7003 followed
    // by 7004's T; 7004 whole; 7005 its U cut before the segment letter;
    // 7006 whole; 7007 its T cut before the segment letter (after a title
    // whose U came); 7008 another segment between T and U; 7009 whole; 7010
    // followed by the batch trailer; 7011 the file ends after its T.
    QByteArray y = registro('3', {{14, "Y"}, {16, "01"}});
    poe(7000, t(7000)), poe(7000, u(7000));
    poe(7001, t(7001)), poe(0, ""), poe(7001, u(7001));
    poe(7002, t(7002)), poe(7002, u(7002));
    poe(7003, t(7003));
    poe(7004, t(7004)), poe(7004, u(7004));
    poe(7005, t(7005)), poe(7005, u(7005).left(10));
    poe(7006, t(7006)), poe(7006, u(7006));
    poe(7007, t(7007).left(10)), poe(7007, u(7007));
    poe(7008, t(7008)), poe(0, y), poe(7008, u(7008));
    poe(7009, t(7009)), poe(7009, u(7009));
    poe(7010, t(7010)), poe(0, registro('5', {}));
    poe(7011, t(7011));
    const QList<int> inteiros{7000, 7002, 7004, 7006, 7009};
    const QString arquivo = dir.filePath(QStringLiteral("CB0101A.RET"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(linhas.join("\r\n"));
    }

    listaRetorno([&](TF_ArquivoRetorno& lista) {
        lista.nedtCodBanco->setValue(k.banco);
        lista.nedtCodBancoExit();
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, arquivo, 11);
            EXPECT_EQ(d.cdsRetorno.RecordCount(), inteiros.size());
            processa(d, QStringLiteral("Processamento concluído!\rForam processadas %1 linhas.").arg(inteiros.size()));
        });
    });
    EXPECT_FALSE(dialogs->pending());
    EXPECT_EQ(conta(QStringLiteral("SELECT CODIGO_BANCO FROM TORVA_FIN.RETORNO R JOIN TORVA_FIN.LOG_RETORNO L "
                                   "ON L.SEQUENCIAL_RETORNO = R.SEQUENCIAL_RETORNO")),
              k.banco);

    // The error rows, by file line.
    std::map<int, QStringList> erros = errosPorLinha();
    const auto erro = [&](int titulo, int i) { return erros[doTitulo[titulo][i]].value(0); };
    const QString semU = QStringLiteral("Linha não importada: o segmento U do título não veio em seguida (a linha %1 não é ele).");
    const QString semT = QStringLiteral("Segmento U sem o segmento T do título gravado; não importado.");
    const auto cortada = [](int linha) {
        return QStringLiteral("Linha não importada: a linha %1 está incompleta (tem 10 caracteres, e o registro tem 240).").arg(linha);
    };
    EXPECT_EQ(erro(7001, 0), semU.arg(doTitulo[7001][0] + 1));
    EXPECT_EQ(erro(7001, 1), semT);
    EXPECT_EQ(erro(7003, 0), semU.arg(doTitulo[7004][0]));
    EXPECT_EQ(erro(7005, 0), QStringLiteral("Linha não importada: o segmento U do título, na linha %1, está incompleto.")
                                 .arg(doTitulo[7005][1]));
    EXPECT_EQ(erro(7005, 1), cortada(doTitulo[7005][1]) +
                                 QStringLiteral(" O segmento T do título, na linha %1, também não foi importado.").arg(doTitulo[7005][0]));
    EXPECT_EQ(erro(7007, 0), cortada(doTitulo[7007][0]));
    EXPECT_EQ(erro(7007, 1), semT);
    EXPECT_EQ(erro(7008, 0), semU.arg(doTitulo[7008][0] + 1));
    EXPECT_EQ(erro(7008, 1), semT);
    EXPECT_EQ(erro(7010, 0), semU.arg(doTitulo[7010][0] + 1));
    EXPECT_EQ(erro(7011, 0), QStringLiteral("Linha não importada: o arquivo termina sem o segmento U do título."));
    int linhasComErro = 0;
    for (const auto& [linha, m] : erros)
        linhasComErro += int(m.size());
    EXPECT_EQ(linhasComErro, 11);
    EXPECT_EQ(conta(QStringLiteral("SELECT REGISTROS FROM TORVA_FIN.LOG_RETORNO")), inteiros.size());

    // Only the whole titles are posted, each once with its own amount; no
    // receipt or bank movement of 0,00; the others are left open.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE VALOR_LIQUIDO <= 0 OR VALOR_BRUTO <= 0")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO WHERE NVL(VALOR, 0) <= 0")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO")), inteiros.size());
    for (int titulo = primeiro; titulo < primeiro + 12; ++titulo) {
        SCOPED_TRACE(titulo);
        const QVariantList p{titulo};
        if (inteiros.contains(titulo)) {
            EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = :1"), p), 1);
            EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT VALOR_LIQUIDO FROM TORVA_FIN.RECEBIMENTO_TITULO "
                                                  "WHERE SEQUENCIAL_TITULO_RECEBER = :1"),
                                   p)
                                 .toDouble(),
                             centavos(titulo) / 100.0);
            for (const int l : doTitulo[titulo])
                EXPECT_EQ(erros.count(l), 0u) << l;
            continue;
        }
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_TITULO_RECEBER = :1"), p), 0);
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = :1"), p), 0);
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = :1"), p), 0);
        EXPECT_TRUE(valor(QStringLiteral("SELECT DATA_BAIXA FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :1"), p)
                        .isNull());
        EXPECT_EQ(erros.count(doTitulo[titulo][0]), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(LeitoresERegras, SegmentosSeparados, ::testing::ValuesIn(casos()),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

} // namespace
