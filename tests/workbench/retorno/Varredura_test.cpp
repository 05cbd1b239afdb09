// The money rules of the return road, swept rather than picked: one detail of
// each record family (Bradesco 400, Banco do Brasil 400, a 444 reader, CNAB
// 240 segment T and segment U) cut at every length from 0 to its width, and
// every byte of each of its amounts and of its occurrence code replaced by a
// character no number holds (a damaged occurrence code read as 0 would leave
// a liquidation stored as an occurrence that moves nothing),
// all in one file per family, each damaged title followed by a whole one,
// imported and processed through the windows. Nothing the bank did not move
// is ever posted: no receipt or bank movement of 0,00, no title with another
// line's amounts, every title not posted told by an error row on its lines,
// and every whole title (and every line that carries all its reader reads)
// posted as before.
#include "CaminhoRetorno.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include <QFile>
#include <QSet>
#include <map>
#include <ostream>

using namespace workbenchtest;

namespace {

QByteArray digitos(qint64 v, int n)
{
    return QByteArray::number(v).rightJustified(n, '0');
}

QByteArray registro(int largura, std::initializer_list<std::pair<int, QByteArray>> campos)
{
    QByteArray l(largura, ' ');
    for (const auto& [p, v] : campos)
        l.replace(p - 1, v.size(), v);
    return l;
}

// A record family as one reader reads it: the account's reader and layout
// item, the banks its lookups use, its header and trailer, a title's lines,
// the line of a title that is swept, its amounts and the shortest cut of that
// line that still carries every field read as a number or a date.
struct Familia {
    const char* nome;
    const char* leitor;
    int layout;
    int largura;
    int bancoTitulo;        // the bank under which the reader looks the title up
    int bancoLiquidacao;    // the bank of its liquidation lookup (0: a fixed set)
    QList<QByteArray> (*cabecalho)();
    QList<QByteArray> (*rodape)();
    QList<QByteArray> (*titulo)(int titulo, int centavos);
    int linhaVarrida;       // of the title's lines
    int inteira;            // a cut at this length or more reads whole
    QList<std::pair<int, int>> valores;   // (position, length) of each amount and of the occurrence code
};

QList<QByteArray> cabecalho400(const QByteArray& banco, int largura)
{
    return {registro(largura, {{1, "02RETORNO"}, {77, banco}, {395, "000001"}})};
}

QList<QByteArray> rodape400(int largura)
{
    return {registro(largura, {{1, "9"}})};
}

QList<QByteArray> bradesco(int titulo, int centavos, int largura)
{
    DetalheRetorno d;
    d.seuNumero = "0000000010" + digitos(titulo, 15);
    d.nossoNumero = digitos(titulo, 11);
    d.pago = digitos(centavos, 13);
    QByteArray l = d.linha();
    l.append(QByteArray(largura - l.size(), ' '));
    return {l};
}

QList<QByteArray> brasil(int titulo, int centavos)
{
    const QByteArray hoje = QDate::currentDate().toString(QStringLiteral("ddMMyy")).toLatin1();
    return {registro(400, {{1, "7"},
                           {23, "00012345"},
                           {39, "0000000010" + digitos(titulo, 15)},
                           {64, digitos(titulo, 17)},
                           {81, "11"},
                           {87, "00"},
                           {109, "06"},
                           {111, hoje},
                           {176, hoje},
                           {189, "0000000000000"},
                           {254, digitos(centavos, 13)},
                           {395, "000002"}})};
}

QList<QByteArray> cnab240(int titulo, int centavos)
{
    const QByteArray hoje = QDate::currentDate().toString(QStringLiteral("ddMMyyyy")).toLatin1();
    return {registro(240, {{1, "2370001"}, {8, "3"}, {14, "T"}, {16, "06"}, {24, "000000012345"}, {38, digitos(titulo, 11)},
                           {106, "0000000010" + digitos(titulo, 15)}}),
            registro(240, {{1, "2370001"}, {8, "3"}, {14, "U"}, {78, digitos(centavos, 15)}, {108, "000000000000000"},
                           {138, hoje}, {146, hoje}})};
}

QList<QByteArray> cabecalho240()
{
    const QByteArray hoje = QDate::currentDate().toString(QStringLiteral("ddMMyyyy")).toLatin1();
    return {registro(240, {{1, "2370000"}, {8, "0"}, {143, "2"}}), registro(240, {{1, "2370001"}, {8, "1"}, {200, hoje}})};
}

QList<QByteArray> rodape240()
{
    return {registro(240, {{1, "2370001"}, {8, "5"}}), registro(240, {{1, "2379999"}, {8, "9"}})};
}

const Familia kFamilias[] = {
    {"Bradesco400", "ex_importa_retorno_cobranca_bradesco", 1, 400, 237, 237, [] { return cabecalho400("237", 400); },
     [] { return rodape400(400); }, [](int t, int c) { return bradesco(t, c, 400); }, 0, 400,
     {{109, 2}, {176, 13}, {189, 13}, {254, 13}}},
    {"BancoDoBrasil400", "ex_importa_retorno_cobranca_brasil", 1, 400, 1, 1, [] { return cabecalho400("001", 400); },
     [] { return rodape400(400); }, brasil, 0, 400, {{109, 2}, {189, 13}, {254, 13}}},
    {"BocomBBM444", "ex_importa_retorno_cobranca_bocombbm", 2, 444, 33, 107, [] { return cabecalho400("107", 444); },
     [] { return rodape400(444); }, [](int t, int c) { return bradesco(t, c, 444); }, 0, 400,
     {{109, 2}, {176, 13}, {189, 13}, {254, 13}}},
    {"Cnab240SegmentoT", "ex_importa_retorno_cobranca_cnab240", 0, 240, 237, 0, cabecalho240, rodape240, cnab240, 0, 130, {{16, 2}}},
    {"Cnab240SegmentoU", "ex_importa_retorno_cobranca_cnab240", 0, 240, 237, 0, cabecalho240, rodape240, cnab240, 1, 153,
     {{78, 15}, {108, 15}}},
};

// One damaged title of the sweep: what is done to its swept line, and whether
// the reader still reads it whole (a cut after its last number, a blank before
// the digits of an amount).
struct Dano {
    enum Tipo { Corte, Caractere, Brancos } tipo;
    int n;            // the cut's length; the character's position; the blanks
    char c = 0;       // the character
    bool inteira = false;
    int posicao = 0;  // the amount's (position, length)
    int largura = 0;
    QString descricao() const
    {
        switch (tipo) {
        case Corte:
            return QStringLiteral("cut at %1").arg(n);
        case Caractere:
            return QStringLiteral("byte %1 at %2 of the number at %3").arg(int(uchar(c))).arg(n).arg(posicao);
        case Brancos:
            break;
        }
        return QStringLiteral("%1 blanks before the number at %2").arg(n).arg(posicao);
    }
    void aplica(QByteArray& l) const
    {
        if (tipo == Corte)
            l.truncate(n);
        else if (tipo == Caractere)
            l[n - 1] = c;
        else
            l.replace(posicao - 1, n, QByteArray(n, ' '));
    }
    // A line cut to nothing: a blank line.
    bool vazia() const { return tipo == Corte && n == 0; }
};

// Tests named by their case, not by its bytes.
void PrintTo(const Familia& c, std::ostream* os)
{
    *os << c.nome;
}

class Varredura : public CaminhoRetornoTest, public ::testing::WithParamInterface<Familia> {
};

TEST_P(Varredura, NothingTheBankDidNotMoveIsPosted)
{
    const Familia& f = GetParam();
    // The company takes what the payer paid as the title's settlement.
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.PARAMETROS SET TIPO_DESCONTO_COBRANCA = 'S' WHERE CODIGO_EMPRESA = 1"));
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET LAYOUT_RETORNO = :1, RETORNO_COBRANCA_ELETRONICA = :2 "
                                "WHERE SEQUENCIAL_CONTA_CORRENTE = 10"),
                 {f.layout, QString::fromLatin1(f.leitor)});
    if (f.bancoLiquidacao > 0 && conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_BANCO WHERE CODIGO_BANCO = :1 "
                                                      "AND CODIGO_INSTRUCAO = 6 AND LIQUIDA_TITULO = 1"),
                                       {f.bancoLiquidacao}) == 0)
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.INSTRUCAO_BANCO (CODIGO_BANCO, CODIGO_INSTRUCAO, CODIGO_INSTRUCAO_COBRANCA, "
                                    "DESCRICAO, NAO_ENVIAR, AGUARDA_CONFIRMACAO_ENTRADA, LIQUIDA_TITULO, RETORNA_TIT_CARTEIRA_COBRANCA) "
                                    "VALUES (:1, 6, 20, 'Liquidação', 0, 0, 1, 0)"),
                     {f.bancoLiquidacao});

    // The damages of the swept line of a title (paid 100,00 as a sample).
    const QByteArray modelo = f.titulo(5000, 10000)[f.linhaVarrida];
    QList<Dano> danos;
    for (int k = 0; k <= f.largura; ++k)
        danos.append({Dano::Corte, k, 0, k >= f.inteira});
    for (const auto& [p, n] : f.valores) {
        for (int j = 0; j < n; ++j)
            for (const char c : {'\0', 'A', ',', ' '}) {
                // A blank before the digits is allowed; between them it is damage.
                danos.append({Dano::Caractere, p + j, c, c == ' ' && j == 0, p, n});
            }
        // Blanks in place of the leading zeros, as many as there are.
        const QByteArray campo = modelo.mid(p - 1, n);
        for (int k = 1; k <= n && campo[k - 1] == '0'; ++k)
            danos.append({Dano::Brancos, k, 0, true, p, n});
    }

    // The file: each damaged title (the even keys) followed by a whole one;
    // every title its own key and its own amount paid.
    const int primeiro = 6000;
    const int titulos = 2 * int(danos.size());
    copiasDoTitulo1000(primeiro, titulos);
    if (f.bancoTitulo != 237)
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET BANCO_CORRESPONDENTE = :1 "
                                    "WHERE SEQUENCIAL_TITULO_RECEBER >= :2"),
                     {f.bancoTitulo, primeiro});
    const auto centavos = [&](int t) { return 10000 + (t - primeiro); };
    QList<QByteArray> linhas = f.cabecalho();
    std::map<int, QList<int>> linhasDoTitulo;   // the file lines of each title
    std::map<int, const Dano*> danoDoTitulo;
    int esperadas = 0;   // stored lines
    for (qsizetype i = 0; i < danos.size(); ++i) {
        const Dano& d = danos[i];
        for (const int t : {primeiro + 2 * int(i), primeiro + 2 * int(i) + 1}) {
            QList<QByteArray> doTitulo = f.titulo(t, centavos(t));
            const bool danificado = t % 2 == 0;
            if (danificado) {
                danoDoTitulo[t] = &d;
                d.aplica(doTitulo[f.linhaVarrida]);
            }
            for (const QByteArray& l : doTitulo) {
                linhas.append(l);
                linhasDoTitulo[t].append(int(linhas.size()));
            }
            if (!danificado || d.inteira)
                ++esperadas;
        }
    }
    linhas += f.rodape();
    const QString arquivo = dir.filePath(QStringLiteral("CB%1.RET").arg(f.layout));
    {
        QFile arq(arquivo);
        ASSERT_TRUE(arq.open(QIODevice::WriteOnly));
        arq.write(linhas.join("\r\n") + "\r\n");
    }
    // Every title not read whole is told on its lines: one row for a cut
    // CNAB 400 detail (a detail cut to nothing is a blank line, and no
    // record), two for a CNAB 240 title (its segment T taken out with its U,
    // or a U whose T was not stored; a blank line in place of a segment
    // tells only the title's other line).
    int ignoradas = 0;
    for (const auto& [t, d] : danoDoTitulo) {
        if (d->inteira)
            continue;
        if (f.layout != 0)
            ignoradas += d->vazia() ? 0 : 1;
        else
            ignoradas += d->vazia() ? 1 : 2;
    }

    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, arquivo, ignoradas);
            EXPECT_EQ(d.cdsRetorno.RecordCount(), esperadas);
            processa(d, QStringLiteral("Processamento concluído!\rForam processadas %1 linhas.").arg(esperadas));
        });
    });
    EXPECT_FALSE(dialogs->pending());
    // What was told and what was posted, by line and by title.
    std::map<int, QStringList> erros = errosPorLinha();
    std::map<int, QList<std::pair<double, double>>> recebimentos;   // net and gross of each receipt
    {
        kel::db::Query q(&db());
        q.setSQL(QStringLiteral("SELECT SEQUENCIAL_TITULO_RECEBER, VALOR_LIQUIDO, VALOR_BRUTO FROM TORVA_FIN.RECEBIMENTO_TITULO"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            recebimentos[q.Fields(0).AsInteger()].append({q.Fields(1).AsFloat(), q.Fields(2).AsFloat()});
    }
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE VALOR_LIQUIDO <= 0 OR VALOR_BRUTO <= 0")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO WHERE NVL(VALOR, 0) <= 0")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO")), esperadas);

    for (int t = primeiro; t < primeiro + titulos; ++t) {
        const auto dano = danoDoTitulo.find(t);
        const bool inteiro = dano == danoDoTitulo.end() || dano->second->inteira;
        SCOPED_TRACE(QStringLiteral("title %1: %2").arg(t).arg(dano == danoDoTitulo.end() ? QStringLiteral("whole") : dano->second->descricao())
                         .toStdString());
        const QList<std::pair<double, double>> r = recebimentos[t];
        bool contado = false;
        for (const int l : linhasDoTitulo[t])
            contado = contado || erros.count(l) > 0;
        if (inteiro) {
            // Posted once, with its own amount paid.
            ASSERT_EQ(r.size(), 1);
            EXPECT_DOUBLE_EQ(r[0].first, centavos(t) / 100.0);
            EXPECT_FALSE(contado) << erros[linhasDoTitulo[t].first()].value(0).toStdString();
            continue;
        }
        EXPECT_TRUE(r.isEmpty());
        EXPECT_TRUE(valor(QStringLiteral("SELECT DATA_BAIXA FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :1"), {t})
                        .isNull());
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = :1"), {t}),
                  0);
        const Dano& d = *dano->second;
        const int varrida = linhasDoTitulo[t][f.linhaVarrida];
        if (d.vazia() && f.layout != 0) {
            EXPECT_FALSE(contado);   // a blank line
            continue;
        }
        EXPECT_TRUE(contado);
        if (d.tipo == Dano::Caractere) {
            // The damaged field is named with its positions.
            ASSERT_EQ(erros[varrida].size(), 1);
            EXPECT_TRUE(erros[varrida][0].contains(QStringLiteral("(posições %1 a %2) danificado").arg(d.posicao).arg(d.posicao + d.largura - 1)))
                << erros[varrida][0].toStdString();
        }
        // A damaged segment U tells its segment T it took out.
        if (f.layout == 0 && f.linhaVarrida == 1) {
            EXPECT_EQ(erros.count(linhasDoTitulo[t][0]), 1u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Familias, Varredura, ::testing::ValuesIn(kFamilias),
                         [](const ::testing::TestParamInfo<Familia>& i) { return std::string(i.param.nome); });

} // namespace
