// Every reader of the export table lets its own well-formed returns through
// the import's check and then reads them whole: with identification fields
// of digits, and with the company's inscription, the agreement, the account
// and the nosso número all zeros (a CNAB 400 detail that then begins
// "10200000" or "70000000" has the first characters of a CNAB 240 file
// header, and is still a detail), and with occurrence codes written as the
// bank does, all zeros or all blanks. A byte-order mark before the header, and a
// CNAB 240 return whose file header says "1" at 143 but whose batches are a
// return's, are read as the same files without them; a CNAB 240 remittance is
// refused by every reader of CNAB 240. Every byte of each amount and of the
// occurrence code is swept.
#include "fuzz/FuzzLeitores.h"
#include "layouts/readers/ReaderFixture.h"
#include "layouts/readers/frame/Verificacao.h"
#include <QRegularExpression>
#include <map>
#include <set>

using namespace readertest;
using namespace kel::retorno::leitor;

namespace {

// The records of a reader's file for a layout item: CNAB 240 segments T and
// U, or CNAB 400/444 details of the first record type the card takes.
struct Formato {
    bool cnab240 = false;
    char tipo = '1';
    int largura = 400;
};

bool cartaoToma(const Cartao& cartao, int item, const QByteArray& bytes)
{
    ServicosSemBusca srv(237);
    Execucao exec;
    exec.item = item;
    const Linha l(bytes, 1, exec, srv, cartao);
    return std::any_of(cartao.registros.begin(), cartao.registros.end(),
                       [&l](const TipoRegistro& t) { return t.filtro && t.filtro(l); });
}

QByteArray registroDe(QByteArray inicio, int largura)
{
    return inicio + QByteArray(largura - inicio.size(), ' ');
}

Formato formatoDe(const Cartao& cartao, int item)
{
    Formato f;
    QByteArray segmentoT = registroDe("23700013", 240);
    segmentoT[13] = 'T';
    f.cnab240 = cartaoToma(cartao, item, segmentoT);
    f.largura = f.cnab240 ? 240 : item == cnab444 ? 444 : 400;
    for (char tipo : {'1', '7', '8'})
        if (cartaoToma(cartao, item, registroDe(QByteArray(1, tipo), f.largura))) {
            f.tipo = tipo;
            break;
        }
    return f;
}

// What fills a detail's identification fields: digits, or zeros after the
// inscription type "02" (CNPJ), or zeros from position 2 on.
enum class Identificacao { Digitos, ZerosComTipo, Zeros };

// A CNAB 400 detail's body (zeros where no value is given), the occurrence 06
// and a movement date. With digits: an inscription, a company identification,
// an account and title key and a nosso número at the positions of the usual
// layout (other layouts read parts of them as their own fields).
QByteArray corpo400(Identificacao id, int largura)
{
    QByteArray l(largura, '0');
    if (id == Identificacao::Digitos) {
        poe(l, 4, "12345678000195");
        poe(l, 21, "00090123400123456");
        poe(l, 38, "0000000010000000000001000");
        poe(l, 71, "00000001000");
    }
    if (id != Identificacao::Zeros)
        poe(l, 2, "02");
    poe(l, 109, "06");
    poe(l, 111, "150125");
    return l;
}

// A whole return of the reader's format: header naming `banco`, `detalhes`
// titles, trailer(s).
QList<QByteArray> arquivoDe(const Formato& f, const QByteArray& banco, Identificacao id, int detalhes)
{
    QList<QByteArray> linhas;
    if (f.cnab240) {
        QByteArray cabecalho = registroDe(banco + "00000", 240);
        poe(cabecalho, 143, "2");
        QByteArray lote = registroDe(banco + "00011", 240);
        poe(lote, 200, "15012025");
        linhas << cabecalho << lote;
        int sequencia = 0;
        for (int i = 0; i < detalhes; ++i)
            for (char segmento : {'T', 'U'}) {
                QByteArray l = id == Identificacao::Digitos ? corpo400(id, 240) : QByteArray(240, '0');
                poe(l, 1, banco + "00013" + QByteArray::number(++sequencia).rightJustified(5, '0'));
                poe(l, 14, QByteArray(1, segmento) + " 06");
                if (segmento == 'U') {
                    poe(l, 138, "15012025");
                    poe(l, 146, "16012025");
                }
                linhas << l;
            }
        linhas << registroDe(banco + "00015", 240) << registroDe(banco + "99999", 240);
        return linhas;
    }
    QByteArray cabecalho = registroDe("02RETORNO01COBRANCA", f.largura);
    poe(cabecalho, 27, QByteArray(20, id == Identificacao::Digitos ? '1' : '0'));
    poe(cabecalho, 77, banco);
    poe(cabecalho, 395, "000001");
    linhas << cabecalho;
    for (int i = 0; i < detalhes; ++i) {
        QByteArray l = corpo400(id, f.largura);
        l[0] = f.tipo;
        poe(l, 395, QByteArray::number(i + 2).rightJustified(6, '0'));
        linhas << l;
    }
    QByteArray trailer = registroDe("9", f.largura);
    poe(trailer, 395, QByteArray::number(detalhes + 2).rightJustified(6, '0'));
    linhas << trailer;
    return linhas;
}

// The CNAB 240 remittance of a bank: "1" at 143 of the file header, a batch
// header with "R" at 9, segments P and Q.
QList<QByteArray> remessa240(const QByteArray& banco)
{
    QByteArray cabecalho = registroDe(banco + "00000", 240);
    poe(cabecalho, 143, "1");
    QList<QByteArray> linhas{cabecalho, registroDe(banco + "00011R01", 240)};
    int sequencia = 0;
    for (int i = 0; i < 3; ++i)
        for (char segmento : {'P', 'Q'}) {
            QByteArray l = corpo400(Identificacao::Digitos, 240);
            poe(l, 1, banco + "00013" + QByteArray::number(++sequencia).rightJustified(5, '0'));
            poe(l, 14, QByteArray(1, segmento) + " 01");
            linhas << l;
        }
    return linhas << registroDe(banco + "00015", 240) << registroDe(banco + "99999", 240);
}

const QByteArray kMarcaDeOrdem = "\xEF\xBB\xBF";

// The stored lines without their keys, which each read draws afresh.
QList<QVariantMap> semChaves(QList<QVariantMap> linhas)
{
    for (QVariantMap& l : linhas)
        l.remove(QStringLiteral("ID_ARQUIVO_RETORNO"));
    return linhas;
}

// What a reader makes of one record: read, skipped, stopped at a damaged
// amount or occurrence code (naming the field), or failed otherwise.
enum Leitura { Lida, Pulada, Danificada, Falhou };

struct Dano {
    bool ocorrencia = false;    // the occurrence code, else an amount
    int primeira = 0, ultima = 0;
    int posicao = 0;            // the character told
    QString texto;              // what a failure said
};

Leitura leRegistro(const Cartao& cartao, int item, const QByteArray& bytes, Dano* dano = nullptr,
                   QVariant* ocorrencia = nullptr)
{
    static const QRegularExpression danificado(
        QStringLiteral("^a linha 1 tem (o valor [a-z ]+|o código de ocorrência) \\(posições (\\d+) a (\\d+)\\) danificado: o "
                       "caractere da posição (\\d+) não é um algarismo\\.$"));
    ServicosSemBusca srv(237);
    Execucao exec;
    exec.item = item;
    exec.anoBase = 1975;
    Linha l(bytes, 1, exec, srv, cartao);
    Dano d;
    Leitura r = Falhou;
    try {
        r = interpreta(cartao, l) ? Lida : Pulada;
        if (ocorrencia)
            *ocorrencia = l.le(CODIGO_OCORRENCIA);
    } catch (const kel::core::Error& e) {
        const QRegularExpressionMatch m = danificado.match(e.message());
        d.texto = e.message();
        if (m.hasMatch()) {
            r = Danificada;
            d.ocorrencia = m.captured(1) == QStringLiteral("o código de ocorrência");
            d.primeira = m.captured(2).toInt();
            d.ultima = m.captured(3).toInt();
            d.posicao = m.captured(4).toInt();
        }
    } catch (const std::exception& e) {
        d.texto = QString::fromUtf8(e.what());
    }
    if (dano)
        *dano = d;
    return r;
}

// The fields of a record its reader refuses a letter in, found by putting one
// at every position in turn: (first, last position) of each amount and of
// the occurrence code.
struct CamposVerificados {
    std::set<std::pair<int, int>> valores, ocorrencias;
};

CamposVerificados camposVerificados(const Cartao& cartao, int item, const QByteArray& detalhe)
{
    CamposVerificados c;
    for (int p = 1; p <= detalhe.size(); ++p) {
        QByteArray mudado = detalhe;
        mudado[p - 1] = 'A';
        Dano d;
        const Leitura r = leRegistro(cartao, item, mudado, &d);
        EXPECT_NE(r, Falhou) << p << ": " << d.texto.toStdString();
        if (r != Danificada)
            continue;
        EXPECT_EQ(d.posicao, p);
        EXPECT_TRUE(d.primeira <= p && p <= d.ultima) << p;
        (d.ocorrencia ? c.ocorrencias : c.valores).insert({d.primeira, d.ultima});
    }
    return c;
}

// The details of a reader's file: a segment T and its U, or the CNAB
// 400/444 details, after the header (and the batch header).
QList<QByteArray> detalhesDe(const Formato& f, const QList<QByteArray>& arquivo)
{
    return f.cnab240 ? arquivo.mid(2, arquivo.size() - 4) : arquivo.mid(1, arquivo.size() - 2);
}

class VerificacaoLeitoresTest : public LeitorTest {
protected:
    // The import's check of the file: nothing told, nothing refused.
    void passaNaVerificacao(const Cartao& cartao, const QList<QByteArray>& linhas, int item)
    {
        (*m_dialogs)->shown.clear();
        m_contrato->ApenasVerificacao = true;
        EXPECT_NO_THROW(importa(cartao, arquivo(linhas), item));
        m_contrato->ApenasVerificacao = false;
        for (const auto& s : (*m_dialogs)->shown)
            ADD_FAILURE() << "told: " << s.text.toStdString();
    }
    // The file read whole by the card: `titulos` lines stored, no error row.
    QList<QVariantMap> leInteiro(const Cartao& cartao, const QList<QByteArray>& linhas, int item, int titulos)
    {
        const QList<QVariantMap> g = leArquivo(cartao, linhas, item);
        EXPECT_EQ(g.size(), titulos);
        EXPECT_EQ(m_contrato->LinhasGravadas, titulos);
        EXPECT_EQ(m_contrato->LinhasIgnoradas, 0);
        for (const QVariantMap& e : erros())
            ADD_FAILURE() << e["LINHA"].toInt() << ": " << e["MENSAGEM"].toString().toStdString();
        return g;
    }
    // Each reader of the export table with each of its layout items.
    void paraCadaLeitor(const std::function<void(const Cartao&, int, const Formato&, const QByteArray&)>& f)
    {
        const QStringList leitores = kel::fuzz::leitoresRegistrados();
        ASSERT_EQ(leitores.size(), 53);
        for (const QString& exportacao : leitores) {
            const Cartao* cartao = kel::fuzz::cartaoDoLeitor(exportacao);
            ASSERT_NE(cartao, nullptr) << exportacao.toStdString();
            ServicosSemBusca srv(m_contrato->codigo_banco);
            const QList<int> bancos = bancosDoCartao(*cartao, srv);
            const QByteArray banco = QByteArray::number(bancos.value(0, 237)).rightJustified(3, '0');
            for (int item : cartao->itens) {
                SCOPED_TRACE(exportacao.toStdString() + " item " + std::to_string(item));
                f(*cartao, item, formatoDe(*cartao, item), banco);
            }
        }
    }
};

} // namespace

TEST_F(VerificacaoLeitoresTest, EveryReaderPassesTheCheckOnItsOwnFilesAndReadsThemWhole)
{
    const struct {
        const char* nome;
        Identificacao id;
    } variantes[] = {
        {"identification of digits", Identificacao::Digitos},
        {"inscription type 02, identification of zeros", Identificacao::ZerosComTipo},
        {"identification of zeros", Identificacao::Zeros},
    };
    constexpr int kDetalhes = 3;
    paraCadaLeitor([&](const Cartao& cartao, int item, const Formato& f, const QByteArray& banco) {
        // Where each kind of detail (its record type, or its segment) carries
        // the occurrence code, as the reader refuses a letter there.
        const auto tipo = [&f](const QByteArray& detalhe) { return f.cnab240 ? detalhe[13] : detalhe[0]; };
        std::map<char, std::set<std::pair<int, int>>> ocorrenciaDe;
        for (const QByteArray& d : detalhesDe(f, arquivoDe(f, banco, Identificacao::Digitos, 1)))
            ocorrenciaDe[tipo(d)] = camposVerificados(cartao, item, d).ocorrencias;
        for (const auto& v : variantes)
            // The occurrence code as the bank writes it, all zeros, all blanks.
            for (const QByteArray& codigo : {QByteArray("06"), QByteArray("00"), QByteArray("  ")}) {
                SCOPED_TRACE(std::string(v.nome) + ", occurrence \"" + codigo.toStdString() + "\"");
                QList<QByteArray> linhas = arquivoDe(f, banco, v.id, kDetalhes);
                const qsizetype primeiro = f.cnab240 ? 2 : 1;
                for (qsizetype i = primeiro; i < primeiro + (f.cnab240 ? 2 : 1) * kDetalhes; ++i)
                    for (const auto& [a, b] : ocorrenciaDe[tipo(linhas[i])])
                        linhas[i].replace(a - 1, b - a + 1, codigo);
                passaNaVerificacao(cartao, linhas, item);
                for (const QVariantMap& l : leInteiro(cartao, linhas, item, kDetalhes))
                    EXPECT_EQ(l.value(QStringLiteral("CODIGO_OCORRENCIA")).toInt(), codigo.trimmed().toInt());
            }
    });
}

// A file an editor saved with a UTF-8 byte-order mark before its header: the
// mark is passed over, by the check and by the reader, so the header is line 1
// and every field is read from the positions of the file without the mark.
TEST_F(VerificacaoLeitoresTest, AByteOrderMarkBeforeTheHeaderIsPassedOverByEveryReader)
{
    constexpr int kDetalhes = 3;
    paraCadaLeitor([&](const Cartao& cartao, int item, const Formato& f, const QByteArray& banco) {
        const QList<QByteArray> linhas = arquivoDe(f, banco, Identificacao::Digitos, kDetalhes);
        const QList<QVariantMap> semMarca = leInteiro(cartao, linhas, item, kDetalhes);
        QList<QByteArray> comMarca = linhas;
        comMarca[0].prepend(kMarcaDeOrdem);
        passaNaVerificacao(cartao, comMarca, item);
        EXPECT_EQ(semChaves(leInteiro(cartao, comMarca, item, kDetalhes)), semChaves(semMarca));
    });
}

// The batches tell a CNAB 240 return from a remittance: a return whose file
// header carries "1" at 143 is read whole when a batch header says "T" at 9
// or its details are segments T and U (a segment U cut short in it is told
// as in any return); a remittance ("R" at 9, segments P and Q) is still
// refused before anything is read.
TEST_F(VerificacaoLeitoresTest, ACnab240FileIsAReturnOrARemittanceByItsBatches)
{
    constexpr int kDetalhes = 3;
    int leitores240 = 0;
    paraCadaLeitor([&](const Cartao& cartao, int item, const Formato& f, const QByteArray& banco) {
        if (!f.cnab240)
            return;
        ++leitores240;
        const QList<QByteArray> linhas = arquivoDe(f, banco, Identificacao::Digitos, kDetalhes);
        const QList<QVariantMap> comDois = leInteiro(cartao, linhas, item, kDetalhes);
        for (const bool loteT : {true, false}) {
            SCOPED_TRACE(loteT ? "T at 9 of the batch header" : "segments T and U");
            QList<QByteArray> comUm = linhas;
            poe(comUm[0], 143, "1");
            if (loteT)
                poe(comUm[1], 9, "T");
            passaNaVerificacao(cartao, comUm, item);
            EXPECT_EQ(semChaves(leInteiro(cartao, comUm, item, kDetalhes)), semChaves(comDois));
            // The second title's segment U (line 6) cut in its amount paid:
            // it and its segment T get their error rows, the others are read.
            QList<QByteArray> cortado = comUm;
            cortado[5].truncate(90);
            passaNaVerificacao(cartao, cortado, item);
            const QList<QVariantMap> g = leArquivo(cartao, cortado, item);
            EXPECT_EQ(semChaves(g), semChaves({comDois[0], comDois[2]}));
            EXPECT_EQ(linhasIncompletas(), QSet<int>{6});
            QList<int> comErro;
            for (const QVariantMap& e : erros())
                comErro << e["LINHA"].toInt();
            EXPECT_EQ(comErro, (QList<int>{6, 5}));
            EXPECT_EQ(m_contrato->LinhasIgnoradas, 2);
        }
        SCOPED_TRACE("a remittance");
        const QString caminho = arquivo(remessa240(banco), QStringLiteral("CB0101R.RET"));
        (*m_dialogs)->shown.clear();
        (*m_dialogs)->answerMessage(kel::ui::mrOK, mensagemRecusa(caminho, QStringLiteral("é um arquivo de remessa (CNAB 240), "
                                                                                           "não um arquivo de retorno.")));
        m_contrato->ApenasVerificacao = true;
        EXPECT_THROW(importa(cartao, caminho, item), kel::ui::SilentAbort);
        m_contrato->ApenasVerificacao = false;
        EXPECT_FALSE((*m_dialogs)->pending());
        EXPECT_EQ((*m_dialogs)->shown.size(), 1);
    });
    EXPECT_GE(leitores240, 3);
}

// Every reader's amounts and its occurrence code, and only they, hold digits
// with blanks before them at most: a letter anywhere in such a field of a
// reader's own detail stops the line, naming the field and its positions; a
// letter in any other field (keys, dates, texts) is read as before. Every
// byte of the field is checked; a field of blanks reads 0, and blanks in
// place of its leading zeros read the same number.
TEST_F(VerificacaoLeitoresTest, EveryReadersAmountsAndOccurrenceAloneRefuseWhatNoNumberHolds)
{
    int valores = 0, ocorrencias = 0;
    for (const QString& exportacao : kel::fuzz::leitoresRegistrados()) {
        const Cartao* cartao = kel::fuzz::cartaoDoLeitor(exportacao);
        ASSERT_NE(cartao, nullptr);
        for (int item : cartao->itens) {
            const Formato f = formatoDe(*cartao, item);
            const QList<QByteArray> detalhes = detalhesDe(f, arquivoDe(f, "237", Identificacao::Digitos, 1));
            for (const QByteArray& detalhe : detalhes) {
                SCOPED_TRACE(exportacao.toStdString() + " item " + std::to_string(item) + " record " + detalhe.left(14).toStdString());
                ASSERT_EQ(leRegistro(*cartao, item, detalhe), Lida);
                const CamposVerificados campos = camposVerificados(*cartao, item, detalhe);
                for (const auto& [a, b] : campos.valores) {
                    SCOPED_TRACE(QStringLiteral("amount at %1-%2").arg(a).arg(b).toStdString());
                    ++valores;
                    // The whole field is checked, every one of its characters.
                    for (int p = a; p <= b; ++p) {
                        QByteArray mudado = detalhe;
                        mudado[p - 1] = ',';
                        EXPECT_EQ(leRegistro(*cartao, item, mudado), Danificada) << p;
                    }
                    // Blanks read: the whole field, or before its digits.
                    QByteArray brancos = detalhe;
                    brancos.replace(a - 1, b - a + 1, QByteArray(b - a + 1, ' '));
                    EXPECT_EQ(leRegistro(*cartao, item, brancos), Lida);
                    QByteArray antes = detalhe;
                    antes.replace(a - 1, b - a + 1, QByteArray((b - a + 1) / 2, ' ') + QByteArray(b - a + 1 - (b - a + 1) / 2, '7'));
                    EXPECT_EQ(leRegistro(*cartao, item, antes), Lida);
                    QByteArray depois = antes;
                    depois[b - 1] = ' ';
                    EXPECT_EQ(leRegistro(*cartao, item, depois), Danificada);
                }
                // Every reader reads an amount paid; a segment T reads none.
                const bool segmentoT = f.cnab240 && detalhe[13] == 'T';
                const bool segmentoU = f.cnab240 && detalhe[13] == 'U';
                EXPECT_EQ(campos.valores.empty(), segmentoT);

                // The occurrence code: one field, where the reader's layout
                // puts it (CNAB 400/444 at 109-110, Votorantim's at 101-102;
                // CNAB 240 in the segment T, at 16-17).
                EXPECT_EQ(campos.ocorrencias.size(), segmentoU ? 0u : 1u);
                for (const auto& [a, b] : campos.ocorrencias) {
                    SCOPED_TRACE(QStringLiteral("occurrence at %1-%2").arg(a).arg(b).toStdString());
                    ++ocorrencias;
                    const std::set<std::pair<int, int>> onde = segmentoT ? std::set<std::pair<int, int>>{{16, 17}}
                                                                         : std::set<std::pair<int, int>>{{109, 110}, {101, 102}};
                    EXPECT_TRUE(onde.count({a, b})) << a << "-" << b;
                    const auto com = [&](const QByteArray& codigo, QVariant* lido) {
                        QByteArray mudado = detalhe;
                        mudado.replace(a - 1, b - a + 1, codigo);
                        Dano d;
                        const Leitura r = leRegistro(*cartao, item, mudado, &d, lido);
                        if (r == Danificada) {
                            EXPECT_TRUE(d.ocorrencia) << d.texto.toStdString();
                            EXPECT_EQ(d.primeira, a);
                            EXPECT_EQ(d.ultima, b);
                        }
                        return r;
                    };
                    // Every byte of the field, each byte no code holds: the
                    // line stops; a blank only before the digit reads.
                    for (int j = 0; j < b - a + 1; ++j)
                        for (int c = 0; c < 256; ++c) {
                            QByteArray codigo = detalhe.mid(a - 1, b - a + 1);
                            codigo[j] = char(c);
                            const bool digito = c >= '0' && c <= '9';
                            const bool brancoAntes = c == ' ' && j == 0;
                            QVariant lido;
                            EXPECT_EQ(com(codigo, &lido), digito || brancoAntes ? Lida : Danificada) << j << " byte " << c;
                            if (digito || brancoAntes)
                                EXPECT_EQ(lido.toInt(), (digito ? codigo : codigo.mid(1)).toInt());
                        }
                    // A field of blanks or of zeros reads 0; a blank after the digit stops.
                    for (const QByteArray& zero : {QByteArray(b - a + 1, ' '), QByteArray(b - a + 1, '0')}) {
                        QVariant lido;
                        EXPECT_EQ(com(zero, &lido), Lida);
                        EXPECT_EQ(lido.toInt(), 0);
                    }
                    EXPECT_EQ(com(QByteArray("6") + QByteArray(b - a, ' '), nullptr), Danificada);
                }
            }
        }
    }
    EXPECT_GT(valores, 100);
    EXPECT_GE(ocorrencias, 53);
}
