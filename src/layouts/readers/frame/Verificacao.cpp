#include "layouts/readers/frame/Verificacao.h"
#include "platform/text/TextFile.h"
#include <QDir>
#include <QFile>
#include <algorithm>

namespace kel::retorno::leitor {

namespace {

QString caminhoExibido(const QString& caminho)
{
    return QDir::toNativeSeparators(caminho);
}

// A size as an operator reads it: bytes, or MB/GB with one decimal (comma).
QString tamanhoExibido(qint64 bytes)
{
    const auto comDecimal = [](double v, const char* unidade) {
        return QString::number(v, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')) + QLatin1Char(' ') +
               QLatin1String(unidade);
    };
    if (bytes >= 1024LL * 1024 * 1024)
        return comDecimal(double(bytes) / (1024.0 * 1024 * 1024), "GB");
    if (bytes >= 1024LL * 1024)
        return comDecimal(double(bytes) / (1024.0 * 1024), "MB");
    return QString::number(bytes) + QStringLiteral(" bytes");
}

// A size in bytes with "." between the thousands: 268.435.457 bytes.
QString bytesExibidos(qint64 bytes)
{
    QString digitos = QString::number(bytes);
    for (qsizetype i = digitos.size() - 3; i > 0; i -= 3)
        digitos.insert(i, QLatin1Char('.'));
    return digitos + QStringLiteral(" bytes");
}

bool emBranco(QByteArrayView linha)
{
    return std::all_of(linha.begin(), linha.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

bool digitos(QByteArrayView t)
{
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool em(QByteArrayView linha, int p, char c)
{
    return p >= 1 && p <= linha.size() && linha[p - 1] == c;
}

// A CNAB 240 record: the bank code at 1-3 and the record type at 8.
bool registro240(QByteArrayView linha, char tipo)
{
    return digitos(fatia(linha, 1, 3)) && fatia(linha, 1, 3).size() == 3 && em(linha, 8, tipo);
}

bool cabecalhoArquivo240(QByteArrayView linha)
{
    return registro240(linha, '0') && fatia(linha, 4, 4) == QByteArrayView("0000");
}

// Whether a CNAB 240 file's batches are a return's: a batch header with the
// operation "T" at 9, or a segment T or U (a remittance's batches carry "R"
// and segments P, Q, R...). The batches tell the file's kind: a return whose
// file header carries "1" at 143 is still a return.
bool lotesDeRetorno(const QList<QByteArrayView>& linhas)
{
    return std::any_of(linhas.begin(), linhas.end(), [](QByteArrayView l) {
        return (registro240(l, '1') && em(l, 9, 'T')) || (registro240(l, '3') && (em(l, 14, 'T') || em(l, 14, 'U')));
    });
}

// A CNAB 400/444 header: record type "0". What follows (the operation "2",
// "RETORNO", the service's code and name) each bank writes its own way; a
// remittance's "01REMESSA" is told apart before. A CNAB 240 file header of a
// bank whose code begins with "0" is no CNAB 400 header.
bool cabecalho400(QByteArrayView linha)
{
    return linha.startsWith("0") && !cabecalhoArquivo240(linha);
}

// A record that may stand anywhere after the file's header: a trailer of
// either family, or a CNAB 240 batch header or trailer. (A header is the
// file's first line, and only it.)
bool trailerOuLote(QByteArrayView linha)
{
    return linha.startsWith("9") || registro240(linha, '1') || registro240(linha, '5') || registro240(linha, '9');
}

// Whether one of the card's kinds of record takes the line for the item.
bool detalheDoCartao(const Cartao& cartao, Linha& linha, QByteArrayView bytes, int numero)
{
    linha.reinicia(bytes, numero);
    return std::any_of(cartao.registros.begin(), cartao.registros.end(),
                       [&linha](const TipoRegistro& tipo) { return tipo.filtro && tipo.filtro(linha); });
}

// The families of layouts whose files the card reads with the item, told by
// the details its kinds of record take: a CNAB 400/444 detail (types "1",
// "7", "8") or a CNAB 240 segment T. A card that takes neither is given both.
struct Familias {
    bool cnab400 = true;
    bool cnab240 = true;
};

Familias familiasDoCartao(const Cartao& cartao, Linha& linha)
{
    Familias f;
    QByteArray segmentoT(240, ' ');
    segmentoT.replace(0, 8, "00000013");
    segmentoT[13] = 'T';
    f.cnab240 = detalheDoCartao(cartao, linha, segmentoT, 1);
    f.cnab400 = false;
    for (char tipo : {'1', '7', '8'}) {
        QByteArray detalhe(400, ' ');
        detalhe[0] = tipo;
        f.cnab400 = f.cnab400 || detalheDoCartao(cartao, linha, detalhe, 1);
    }
    if (!f.cnab400 && !f.cnab240)
        f.cnab400 = f.cnab240 = true;
    return f;
}

QString nomeFamilias(const Familias& f, int item)
{
    if (f.cnab400 && f.cnab240)
        return QStringLiteral("CNAB 400, 444 ou 240");
    if (f.cnab240)
        return QStringLiteral("CNAB 240");
    return item == cnab444 ? QStringLiteral("CNAB 444") : QStringLiteral("CNAB 400");
}

// The bank a return header names; 0 for any other line or a code that is no number.
int bancoDoCabecalho(QByteArrayView linha)
{
    QByteArrayView codigo;
    if (linha.startsWith("02RETORNO"))
        codigo = fatia(linha, 77, 3);
    else if (cabecalhoArquivo240(linha))
        codigo = fatia(linha, 1, 3);
    if (codigo.size() != 3 || !digitos(codigo))
        return 0;
    return codigo.toInt();
}

QString listaBancos(const QList<int>& bancos)
{
    QStringList textos;
    for (int b : bancos)
        textos << QString::number(b).rightJustified(3, QLatin1Char('0'));
    if (textos.size() == 1)
        return QStringLiteral("do banco ") + textos[0];
    const QString ultimo = textos.takeLast();
    return QStringLiteral("dos bancos ") + textos.join(QStringLiteral(", ")) + QStringLiteral(" e ") + ultimo;
}

} // namespace

QByteArray leArquivoRetorno(const QString& caminho, qint64 maximo)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw kel::text::TextFileError(
            QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(caminhoExibido(caminho), arquivo.errorString()));
    const auto grandeDemais = [&](qint64 tamanho) {
        // Sizes that read alike once rounded (a byte past the limit) are told to the byte.
        QString tem = tamanhoExibido(tamanho), limite = tamanhoExibido(maximo);
        if (tem == limite) {
            tem = bytesExibidos(tamanho);
            limite = bytesExibidos(maximo);
        }
        return kel::text::TextFileError(
            mensagemRecusa(caminho, QStringLiteral("tem %1, mais que os %2 que um arquivo de retorno pode ter.").arg(tem, limite)));
    };
    // Refused before a byte is read when its size says so. The bytes are read
    // into a buffer of the file's size, grown (never past the limit) for a
    // file that grows or tells no size; one byte past the limit refuses it.
    if (arquivo.size() > maximo)
        throw grandeDemais(arquivo.size());
    QByteArray conteudo(std::min(arquivo.size(), maximo) + 1, Qt::Uninitialized);
    qint64 bytesLidos = 0;
    for (;;) {
        if (bytesLidos == conteudo.size()) {
            if (bytesLidos > maximo)
                throw grandeDemais(std::max(bytesLidos, arquivo.size()));
            conteudo.resize(std::min<qint64>(conteudo.size() * 2, maximo + 1));
        }
        const qint64 n = arquivo.read(conteudo.data() + bytesLidos, conteudo.size() - bytesLidos);
        if (n < 0)
            throw kel::text::TextFileError(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                                               .arg(caminhoExibido(caminho), arquivo.errorString()));
        if (n == 0)
            break;
        bytesLidos += n;
    }
    conteudo.resize(bytesLidos);
    return conteudo;
}

QList<int> bancosDoCartao(const Cartao& cartao, Servicos& srv)
{
    QList<int> bancos;
    if (!cartao.bancosConhecidos)
        return bancos;
    const auto junta = [&bancos](double b) {
        const int codigo = int(b);
        if (codigo > 0 && !bancos.contains(codigo))
            bancos << codigo;
    };
    for (double uso : {cartao.bancos.nome, cartao.bancos.titulo, cartao.bancos.conta, cartao.bancos.liquidacao}) {
        if (uso == BancoDaJanela)
            junta(srv.bancoDaJanela());
        else if (uso == BancoDaLista)
            junta(srv.bancoDaLista());
        else
            junta(uso);
    }
    for (int b : cartao.bancosFormato)
        junta(b);
    return bancos;
}

QString recusaConteudo(const Cartao& cartao, int item, Servicos& srv, const QList<QByteArrayView>& linhas)
{
    const auto primeira = std::find_if(linhas.begin(), linhas.end(), [](QByteArrayView l) { return !emBranco(l); });
    if (primeira == linhas.end())
        return QStringLiteral("o arquivo está vazio ou só tem espaços em branco.");
    if (primeira->startsWith("01REMESSA"))
        return QStringLiteral("é um arquivo de remessa (CNAB 400), não um arquivo de retorno.");
    if (cabecalhoArquivo240(*primeira) && em(*primeira, 143, '1') && !lotesDeRetorno(linhas))
        return QStringLiteral("é um arquivo de remessa (CNAB 240), não um arquivo de retorno.");

    // The header is the first line, and only it: a later line whose first
    // characters look like a header (a CNAB 400 detail "1" + "02" + an
    // inscription of zeros reads "10200000", a CNAB 240 file header's form) is
    // a detail. Every layout the readers read begins with its header.
    Execucao exec;
    exec.item = item;
    Linha linha(QByteArrayView(), 0, exec, srv, cartao);
    const Familias familias = familiasDoCartao(cartao, linha);
    const bool cabecalho =
        (familias.cnab400 && cabecalho400(*primeira)) || (familias.cnab240 && cabecalhoArquivo240(*primeira));
    const int numeroPrimeira = int(primeira - linhas.begin()) + 1;
    if (!cabecalho) {
        // A record the layout knows, anywhere: the card's own details (tried
        // as the run tries them, for the layout item chosen) or a trailer.
        bool conhecida = false;
        for (qsizetype i = 0; i < linhas.size() && !conhecida; ++i)
            conhecida = trailerOuLote(linhas[i]) || detalheDoCartao(cartao, linha, linhas[i], int(i + 1));
        if (!conhecida)
            return QStringLiteral("nenhuma linha é um registro de retorno que este leitor conheça "
                                  "(cabeçalho, detalhe ou trailer).");
        return QStringLiteral("a primeira linha do arquivo (linha %1) não é o cabeçalho de um arquivo de retorno %2.")
            .arg(numeroPrimeira)
            .arg(nomeFamilias(familias, item));
    }

    const QList<int> bancos = bancosDoCartao(cartao, srv);
    const int banco = bancoDoCabecalho(*primeira);
    if (bancos.isEmpty() || banco == 0 || bancos.contains(banco))
        return {};
    return QStringLiteral("o cabeçalho (linha %1) é de um retorno do banco %2, e este leitor lê retornos %3.")
        .arg(numeroPrimeira)
        .arg(QString::number(banco).rightJustified(3, QLatin1Char('0')), listaBancos(bancos));
}

QString recusaConteudo(const Cartao& cartao, int item, const QList<QByteArrayView>& linhas)
{
    // Nothing of the window or the list is asked: the card names its banks.
    ServicosSemBusca srv;
    return recusaConteudo(cartao, item, srv, linhas);
}

Cartao cartaoDeLayout(double banco)
{
    Cartao c;
    c.bancos = Bancos::todos(banco);
    c.itens = {cnab240, cnab400, cnab444, cnab240Autbank};
    TipoRegistro detalhe400;
    detalhe400.filtro = tipos({QStringLiteral("1")});
    TipoRegistro t;
    t.filtro = segmento(QStringLiteral("T"));
    TipoRegistro u;
    u.filtro = segmento(QStringLiteral("U"));
    c.registros = {detalhe400, t, u};
    return c;
}

QString mensagemRecusa(const QString& caminho, const QString& motivo)
{
    return QStringLiteral("O arquivo \"%1\" não foi importado: %2\rNada foi alterado no retorno.")
        .arg(caminhoExibido(caminho), motivo);
}

} // namespace kel::retorno::leitor
