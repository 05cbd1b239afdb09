#include "layouts/readers/frame/LeitorRetorno.h"
#include "layouts/readers/frame/Verificacao.h"
#include "platform/db/DataSet.h"
#include "platform/text/Format.h"
#include "platform/ui/DialogService.h"
#include "workbench/retorno/ContratoRetorno.h"
#include "workbench/retorno/TF_ArquivoRetornoDetalhe.h"
#include "core/Error.h"
#include <QHash>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace kel::retorno::leitor {

namespace {

const char* const kNomes[TotalCampos] = {
    "SEU_NUMERO", "NOSSO_NUMERO", "NOSSO_NUMERO_CORRESPONDENTE", "SEQUENCIAL_TITULO_RECEBER", "SEQUENCIAL_CONTA_CORRENTE",
    "SEQUENCIAL_CONTA_ORIGINAL", "CODIGO_OCORRENCIA", "DATA_MOVIMENTO", "DATA_CREDITO", "DATA_OPERACAO", "VALOR_DESPESA",
    "VALOR_PAGO", "VALOR_DESCONTO", "VALOR_ENCARGOS", "MOTIVO_REJEICAO", "MOTIVO_PROTESTO", "LINHA", "CODIGO_EMPRESA_BANCO",
    "IDENTIFICACAO_EMPRESA", "CARTEIRA_BANCO", "TIPO_COBRANCA1", "TIPO_COBRANCA2", "NUMERO_TITULO", "DATA_VENCIMENTO",
    "IDENTIFICADOR_TITULO_BANCO"};

// Dates travel as the database layer keeps them: wall-clock time without zone.
QVariant comoData(const std::optional<QDate>& d)
{
    return d ? QVariant(kel::text::MakeDateTime(*d)) : QVariant();
}

// A character that trimming keeps.
bool umCaractere(char c)
{
    return static_cast<unsigned char>(c) > 32;
}

// Whether text (p, 1), trimmed, is c (a character that trimming keeps).
bool caractereEm(QByteArrayView linha, int p, char c)
{
    return p >= 1 && p <= linha.size() && linha[p - 1] == c;
}

const QStringList kItens = {QStringLiteral("CNAB240 Febraban"), QStringLiteral("CNAB 400"), QStringLiteral("CNAB 444"),
                            QStringLiteral("CNAB240 Autbank")};

} // namespace

// --- The run's memory ---------------------------------------------------------------

// The conversions a run has made, by their inputs: a date by its bytes, its form
// and the year window; the reasons joined from an empty text by the table, the
// occurrence's group, the code width, the joining and the bytes of the field.
// Both are pure functions of those, so a remembered result is the result.
struct Execucao::Memoria {
    struct Data {
        quint64 bytes = 0;
        int forma = 0;   // form * 16 + length; 0 for an empty slot
        int base = 0;
        QVariant valor;
    };
    static constexpr int kDatas = 8;
    std::array<Data, kDatas> datas;
    int proximaData = 0;

    struct ChaveMotivos {
        static constexpr int kMaximo = 48;
        quint64 tabela = 0;   // TabelaMotivos::identidade
        int grupo = 0;
        int largura = 0;
        int juncao = 0;
        int tamanho = 0;
        char bytes[kMaximo];
        bool operator==(const ChaveMotivos& o) const
        {
            return tabela == o.tabela && grupo == o.grupo && largura == o.largura && juncao == o.juncao &&
                   tamanho == o.tamanho && std::memcmp(bytes, o.bytes, size_t(tamanho)) == 0;
        }
        friend size_t qHash(const ChaveMotivos& k, size_t seed = 0)
        {
            return qHashMulti(seed, k.tabela, k.grupo, k.largura, k.juncao, QByteArrayView(k.bytes, k.tamanho));
        }
    };
    // Bounded: a file of ever new reason fields starts it afresh.
    static constexpr int kMotivos = 4096;
    QHash<ChaveMotivos, QString> motivos;
};

Execucao::Memoria& Execucao::lembra()
{
    if (!memoria)
        memoria = std::make_shared<Memoria>();
    return *memoria;
}

const char* nomeCampo(Campo c)
{
    return kNomes[c];
}

// --- Linha -------------------------------------------------------------------------

QVariant Linha::data(FormaData forma, QByteArrayView t) const
{
    const auto converte = [&] {
        switch (forma) {
        case DDMMAA:
            return comoData(dataDDMMAA(t, exec.anoBase));
        case DDMMAAAA:
            return comoData(dataDDMMAAAA(t, exec.anoBase));
        case AAAAMMDD:
            break;
        }
        return comoData(dataAAAAMMDD(t));
    };
    if (t.size() > 8)
        return converte();
    quint64 bytes = 0;
    // An empty view may carry no data at all: copying from its null pointer is undefined.
    if (!t.isEmpty())
        std::memcpy(&bytes, t.data(), size_t(t.size()));
    const int chave = int(forma) * 16 + int(t.size());
    Execucao::Memoria& m = exec.lembra();
    for (const Execucao::Memoria::Data& d : m.datas)
        if (d.forma == chave && d.bytes == bytes && d.base == exec.anoBase)
            return d.valor;
    Execucao::Memoria::Data& d = m.datas[size_t(m.proximaData)];
    m.proximaData = (m.proximaData + 1) % Execucao::Memoria::kDatas;
    d.valor = converte();
    d.bytes = bytes;
    d.forma = chave;
    d.base = exec.anoBase;
    return d.valor;
}

void Linha::alcanca(int p, int n) const
{
    if (qsizetype(p) + n - 1 > bytes.size())
        throw LinhaIncompleta(numeroArquivo, int(bytes.size()), largura);
}

QByteArrayView Linha::campo(int p, int n) const
{
    alcanca(p, n);
    return aparado(p, n);
}

QByteArrayView Linha::algarismos(Campo c, int p, int n) const
{
    alcanca(p, n);
    const QByteArrayView v = cru(p, n);
    const qsizetype fora = foraDeValor(v);
    if (fora >= 0)
        throw ValorDanificado(numeroArquivo, c, p, n, p + int(fora));
    return apara(v);
}

double Linha::valor(Campo c, int p, int n) const
{
    return leitor::valor(algarismos(c, p, n));
}

double Linha::codigoOcorrencia(int p, int n) const
{
    return leitor::numero(algarismos(CODIGO_OCORRENCIA, p, n));
}

QVariant Linha::data6(int p) const
{
    return data(DDMMAA, p, 6);
}

QVariant Linha::data8(int p) const
{
    return data(DDMMAAAA, p, 8);
}

QVariant Linha::data6(const QString& t) const
{
    const QByteArray b = t.toLatin1();
    return data(DDMMAA, apara(b));
}

QVariant Linha::data6(QByteArrayView t) const
{
    return data(DDMMAA, apara(t));
}

QVariant Linha::data8(const QString& t) const
{
    const QByteArray b = t.toLatin1();
    return data(DDMMAAAA, apara(b));
}

void Linha::reinicia(QByteArrayView novaLinha, int numero)
{
    bytes = novaLinha;
    numeroArquivo = numero;
    largura = larguraRegistro(exec.item);
    escritos.reset();
    chaveTitulo = seqContaTitulo = chaveConta = contaOriginal = caucionada = numeroConta = carteira = 0;
    if (!identificacao.isNull()) {
        m_reservaIdentificacao.swap(identificacao);
        identificacao = QString();
    }
    rejeicao.clear();
}

void Linha::gravaTexto(Campo c, QByteArrayView b)
{
    QVariant& v = valores[c];
    if (v.metaType() == QMetaType::fromType<QString>())
        decodificaEm(*static_cast<QString*>(v.data()), b);
    else
        v = decodifica(b);
    escritos.set(c);
}

void Linha::guardaIdentificacao(QByteArrayView b)
{
    if (identificacao.isNull())
        identificacao.swap(m_reservaIdentificacao);
    decodificaEm(identificacao, b);
}

int Linha::ocorrencia() const
{
    if (!escritos.test(CODIGO_OCORRENCIA))
        return 0;   // the new line's null
    const QVariant& v = valores[CODIGO_OCORRENCIA];
    // A number as QVariant::toInt gives it (rounded to the nearest, halves away
    // from zero), without its conversion machinery.
    if (v.metaType() == QMetaType::fromType<double>()) {
        const double d = *static_cast<const double*>(v.constData());
        if (d > -2147483648.0 && d < 2147483647.0)
            return int(qRound64(d));
    }
    return v.toInt();
}

QVariant Linha::le(Campo c) const
{
    if (escritos.test(c))
        return valores[c];
    // The new line's defaults.
    switch (c) {
    case VALOR_DESPESA:
    case VALOR_PAGO:
    case VALOR_DESCONTO:
    case VALOR_ENCARGOS:
        return 0.0;
    default:
        return {};
    }
}

double Linha::banco(double uso) const
{
    if (uso == BancoDaJanela)
        return srv.bancoDaJanela();
    if (uso == BancoDaLista)
        return srv.bancoDaLista();
    return uso;
}

int larguraRegistro(int item)
{
    switch (item) {
    case cnab240:
    case cnab240Autbank:
        return 240;
    case cnab444:
        return 444;
    default:
        return 400;
    }
}

LinhaIncompleta::LinhaIncompleta(int linha, int tamanho, int largura)
    : LinhaDanificada(QStringLiteral("a linha %1 está incompleta (tem %2 caracteres, e o registro tem %3).")
                           .arg(linha)
                           .arg(tamanho)
                           .arg(largura))
{
}

namespace {

QString nomeValor(Campo c)
{
    switch (c) {
    case VALOR_PAGO:
        return QStringLiteral("o valor pago");
    case VALOR_DESPESA:
        return QStringLiteral("o valor da despesa");
    case VALOR_DESCONTO:
        return QStringLiteral("o valor do desconto");
    case VALOR_ENCARGOS:
        return QStringLiteral("o valor dos encargos");
    case CODIGO_OCORRENCIA:
        return QStringLiteral("o código de ocorrência");
    default:
        return QStringLiteral("o campo ") + QLatin1StringView(nomeCampo(c));
    }
}

} // namespace

ValorDanificado::ValorDanificado(int linha, Campo campo, int p, int n, int posicao)
    : LinhaDanificada(QStringLiteral("a linha %1 tem %2 (posições %3 a %4) danificado: o caractere da posição %5 não é um "
                                     "algarismo.")
                          .arg(linha)
                          .arg(nomeValor(campo))
                          .arg(p)
                          .arg(p + n - 1)
                          .arg(posicao))
{
}

// --- Messages ------------------------------------------------------------------------

QString mensagemNome(const QString& banco)
{
    return QStringLiteral("Nome do arquivo fora do padrão para o Banco ") + banco +
           QStringLiteral(".\rVerifique os prefixos e extensões de retorno, cadastrados no Banco.");
}

QString mensagemCnab240(const QString& banco)
{
    return QStringLiteral("Layout \"CNAB240\" não disponível para o ") + banco + QStringLiteral(".");
}

// --- Building blocks -------------------------------------------------------------------

Filtro tipos(const QStringList& tiposRegistro, int p, int n)
{
    std::vector<QByteArray> aceitos;
    for (const QString& t : tiposRegistro)
        aceitos.push_back(t.toLatin1());
    // Types of one character: the line's character compared, as the trimmed
    // text of one character is that character or nothing.
    if (n == 1 && std::all_of(aceitos.begin(), aceitos.end(), [](const QByteArray& a) { return a.size() == 1 && umCaractere(a[0]); })) {
        QByteArray caracteres;
        for (const QByteArray& a : aceitos)
            caracteres += a;
        return [caracteres, p](const Linha& l) {
            return p >= 1 && p <= l.bytes.size() && caracteres.contains(l.bytes[p - 1]);
        };
    }
    return [aceitos, p, n](const Linha& l) {
        const QByteArrayView t = l.aparado(p, n);
        if (t.isEmpty())
            return false;
        for (const QByteArray& a : aceitos)
            if (t == QByteArrayView(a))
                return true;
        return false;
    };
}

Passo cabecalhoData(const QString& prefixo, int p, int n)
{
    const QByteArray pre = prefixo.toLatin1();
    return [pre, p, n](Linha& l) {
        if (l.aparado(1, int(pre.size())) == QByteArrayView(pre))
            l.exec.dataCabecalho = l.texto(p, n);
    };
}

Passo texto(Campo c, int p, int n)
{
    return [c, p, n](Linha& l) { l.gravaTexto(c, l.aparado(p, n)); };
}

Passo identificacaoTexto(Campo c, int p, int n)
{
    return texto(c, p, n);
}

Passo numero(Campo c, int p, int n)
{
    // The occurrence code decides what the line moves: it is read with the
    // amounts' check, whichever card reads it.
    if (c == CODIGO_OCORRENCIA)
        return [p, n](Linha& l) { l.grava(CODIGO_OCORRENCIA, l.codigoOcorrencia(p, n)); };
    return [c, p, n](Linha& l) { l.grava(c, l.numero(p, n)); };
}

Passo valor(Campo c, int p, int n)
{
    return [c, p, n](Linha& l) { l.grava(c, l.valor(c, p, n)); };
}

Passo somaValor(Campo c, int p, int n)
{
    // Sums in whole cents, as the amounts are.
    return [c, p, n](Linha& l) {
        const double antes = l.escrito(c) ? l.valores[c].toDouble() : l.le(c).toDouble();
        const double soma = std::round((antes + l.valor(c, p, n)) * 100.0) / 100.0;
        l.grava(c, soma);
    };
}

Passo data6(Campo c, int p)
{
    return [c, p](Linha& l) { l.grava(c, l.data6(p)); };
}

Passo data8(Campo c, int p)
{
    return [c, p](Linha& l) { l.grava(c, l.data8(p)); };
}

Passo dataAnoPrimeiro(Campo c, int p)
{
    return [c, p](Linha& l) { l.grava(c, l.data(Linha::AAAAMMDD, p, 8)); };
}

Passo limpa(Campo c)
{
    return [c](Linha& l) { l.limpa(c); };
}

Passo vazio(Campo c)
{
    return [c](Linha& l) { l.grava(c, QString()); };
}

Passo copia(Campo destino, Campo origem)
{
    return [destino, origem](Linha& l) { l.grava(destino, l.le(origem)); };
}

Passo chaveTitulo(int p, int n)
{
    return [p, n](Linha& l) { l.chaveTitulo = l.numero(p, n); };
}

Passo chaveConta(int p, int n)
{
    return [p, n](Linha& l) { l.chaveConta = l.numero(p, n); };
}

Passo numeroConta(int p, int n)
{
    return [p, n](Linha& l) { l.numeroConta = l.numero(p, n); };
}

Passo identificacao(int p, int n)
{
    return [p, n](Linha& l) { l.guardaIdentificacao(l.aparado(p, n)); };
}

Passo carteira(Campo campoEscrito)
{
    return [campoEscrito](Linha& l) { l.carteira = l.le(campoEscrito).toDouble(); };
}

Passo localizaTitulo()
{
    return [](Linha& l) {
        const QString nossoNumero = l.escrito(NOSSO_NUMERO) ? l.valores[NOSSO_NUMERO].toString() : l.le(NOSSO_NUMERO).toString();
        l.chaveTitulo = l.srv.localizaTitulo(l.banco(l.cartao.bancos.titulo), l.chaveTitulo, nossoNumero, l.seqContaTitulo);
        l.grava(SEQUENCIAL_TITULO_RECEBER, l.chaveTitulo);
    };
}

Passo localizaConta()
{
    return [](Linha& l) {
        l.srv.localizaConta(l.banco(l.cartao.bancos.conta), l.numeroConta, l.identificacao, l.chaveTitulo, l.chaveConta,
                            l.contaOriginal, l.caucionada, l.carteira);
        l.grava(SEQUENCIAL_CONTA_CORRENTE, l.chaveConta);
        l.grava(SEQUENCIAL_CONTA_ORIGINAL, l.contaOriginal);
    };
}

Passo dataCredito(int p, int pCaucionada, bool usaCabecalho)
{
    return [p, pCaucionada, usaCabecalho](Linha& l) {
        const QByteArrayView t = l.campo(l.caucionada == 1 ? pCaucionada : p, 6);
        l.limpa(DATA_CREDITO);
        if (t.isEmpty() && usaCabecalho && !l.exec.dataCabecalho.isEmpty())
            l.grava(DATA_CREDITO, l.data6(l.exec.dataCabecalho));
        else
            l.grava(DATA_CREDITO, l.data6(t));
    };
}

Passo motivos(int p, int n, int largura, const TabelaMotivos& tabela, Juncao juncao, bool continua)
{
    const TabelaMotivos* t = &tabela;
    return [p, n, largura, t, juncao, continua](Linha& l) {
        if (!continua)
            l.rejeicao.clear();
        // An occurrence without a table gives no text, whatever the codes; only
        // the separators after a text already begun (a second pass) remain.
        const int grupo = t->grupo(l.ocorrencia());
        if (grupo >= 0 || (juncao == Juncao::Descricao && !l.rejeicao.isEmpty())) {
            // The pieces of the trimmed stretch, each trimmed; empty ones left out.
            const QByteArrayView trecho = l.aparado(p, n);
            // Joined from an empty text, the same field of the same group gives
            // the same text: joined once per run.
            using Chave = Execucao::Memoria::ChaveMotivos;
            Chave chave;
            bool guarda = false;
            if (l.rejeicao.isEmpty() && grupo >= 0 && trecho.size() <= Chave::kMaximo) {
                chave.tabela = t->identidade();
                chave.grupo = grupo;
                chave.largura = largura;
                chave.juncao = int(juncao);
                chave.tamanho = int(trecho.size());
                if (!trecho.isEmpty())
                    std::memcpy(chave.bytes, trecho.data(), size_t(trecho.size()));
                auto& memoria = l.exec.lembra().motivos;
                const auto it = memoria.constFind(chave);
                if (it != memoria.constEnd()) {
                    l.rejeicao = *it;
                    l.grava(MOTIVO_REJEICAO, l.rejeicao);
                    return;
                }
                guarda = true;
            }
            for (qsizetype i = 0; i < trecho.size(); i += largura) {
                const QByteArrayView codigo = apara(trecho.sliced(i, std::min<qsizetype>(largura, trecho.size() - i)));
                if (codigo.isEmpty())
                    continue;
                if (grupo < 0) {
                    junta(l.rejeicao, nullptr, juncao);
                    continue;
                }
                bool ascii = true;
                for (char c : codigo)
                    ascii = ascii && static_cast<unsigned char>(c) < 0x80;
                junta(l.rejeicao,
                      ascii ? t->descreveNoGrupo(grupo, QLatin1StringView(codigo)) : t->descreve(l.ocorrencia(), decodifica(codigo)),
                      juncao);
            }
            if (guarda) {
                auto& memoria = l.exec.lembra().motivos;
                if (memoria.size() >= Execucao::Memoria::kMotivos)
                    memoria.clear();
                memoria.insert(chave, l.rejeicao);
            }
        }
        l.grava(MOTIVO_REJEICAO, l.rejeicao);
    };
}

Passo passo(Passo f)
{
    return f;
}

// --- FEBRABAN CNAB 240 -------------------------------------------------------------------

Passo cabecalhoLote()
{
    return [](Linha& l) {
        if (l.aparado(8, 1) == QByteArrayView("1"))
            l.exec.dataCabecalho = l.texto(200, 8);
    };
}

Filtro segmento(const QString& letra)
{
    const QByteArray s = letra.toLatin1();
    if (s.size() == 1 && umCaractere(s[0]))
        return [c = s[0]](const Linha& l) { return caractereEm(l.bytes, 8, '3') && caractereEm(l.bytes, 14, c); };
    return [s](const Linha& l) { return l.aparado(8, 1) == QByteArrayView("3") && l.aparado(14, 1) == QByteArrayView(s); };
}

Passo contaRegistro()
{
    return [](Linha& l) { ++l.exec.contador; };
}

Passo contador(Campo c)
{
    return [c](Linha& l) { l.grava(c, l.exec.contador); };
}

Passo retomaAnterior()
{
    return [](Linha& l) {
        l.chaveTitulo = l.exec.tituloAnterior;
        l.chaveConta = l.exec.contaAnterior;
        l.contaOriginal = l.exec.originalAnterior;
        l.caucionada = l.exec.caucionadaAnterior;
    };
}

Passo creditoCaucionada(bool oitoDigitos)
{
    return [oitoDigitos](Linha& l) {
        if (l.caucionada != 1)
            return;
        const QVariant movimento = l.le(DATA_MOVIMENTO);
        if (!movimento.isNull()) {
            l.grava(DATA_CREDITO, movimento);
            return;
        }
        const QString& cabecalho = l.exec.dataCabecalho;
        if (cabecalho == QLatin1StringView(oitoDigitos ? "00000000" : "000000"))
            return;
        const QVariant data = oitoDigitos ? l.data8(cabecalho) : l.data6(cabecalho);
        if (!data.isNull())
            l.grava(DATA_CREDITO, data);
    };
}

std::function<void(Execucao&, Servicos&, const QList<QByteArrayView>&)>
contaDoCabecalho(const QString& tipo, int p, int n, int pTipo, int nTipo)
{
    const QByteArray t = tipo.toLatin1();
    return [t, p, n, pTipo, nTipo](Execucao& exec, Servicos&, const QList<QByteArrayView>& linhas) {
        exec.contaCabecalho = 0;
        for (QByteArrayView linha : linhas)
            if (apara(fatia(linha, pTipo, nTipo)) == QByteArrayView(t))
                exec.contaCabecalho = numero(apara(fatia(linha, p, n)));
    };
}

Passo numeroContaCabecalho()
{
    return [](Linha& l) { l.numeroConta = l.exec.contaCabecalho; };
}

// --- Lines of a file ---------------------------------------------------------------------

namespace {
constexpr QByteArrayView kMarcaDeOrdem("\xEF\xBB\xBF");
} // namespace

QList<QByteArrayView> divideLinhas(QByteArrayView conteudo)
{
    QList<QByteArrayView> linhas;
    const char* inicio = conteudo.data();
    const char* fim = inicio + conteudo.size();
    // A UTF-8 byte-order mark that an editor put before the first line is no
    // part of it: the files are Windows-1252, and no bank writes those bytes
    // there. Only the file's very first bytes are passed over.
    if (conteudo.startsWith(kMarcaDeOrdem))
        inicio += kMarcaDeOrdem.size();
    if (inicio == fim)
        return linhas;
    linhas.reserve(conteudo.size() / 402 + 1);
    // The next of each end byte, or the file's end when there is none more.
    // Each is sought again only once the lines have passed it, so every byte
    // is scanned at most once per kind, whichever ends the file uses.
    const auto proximo = [fim](const char* de, char c) {
        const void* p = std::memchr(de, c, size_t(fim - de));
        return p ? static_cast<const char*>(p) : fim;
    };
    const char* lf = proximo(inicio, '\n');
    const char* cr = proximo(inicio, '\r');
    while (inicio < fim) {
        if (lf < inicio)
            lf = proximo(inicio, '\n');
        if (cr < inicio)
            cr = proximo(inicio, '\r');
        const char* quebra = std::min(lf, cr);
        linhas.append(QByteArrayView(inicio, quebra - inicio));
        if (quebra == fim)
            break;
        // A carriage return with its line feed is one end.
        inicio = (quebra == cr && lf < fim && cr + 1 == lf) ? lf + 1 : quebra + 1;
    }
    return linhas;
}

// --- The engine ------------------------------------------------------------------------------

namespace {

// The lookups of a contract.
class ServicosContrato : public Servicos {
public:
    explicit ServicosContrato(ContratoRetorno& c) : m_c(c) {}
    double localizaTitulo(double banco, double chave, const QString& nn, double seqConta) override
    {
        return m_c.LocalizaSequencialTitulo(banco, chave, nn, seqConta);
    }
    void localizaConta(double banco, double numeroConta, const QString& ident, double titulo, double& conta,
                       double& original, double& caucionada, double carteira) override
    {
        m_c.LocalizaChaveConta(banco, numeroConta, ident, titulo, conta, original, caucionada, carteira);
    }
    double localizaTituloFactoring(double banco, double id) override { return m_c.LocalizaTituloFactoring(banco, id); }
    int instrucaoLiquida(int ocorrencia, int banco) override { return m_c.BuscaInstrucaoBancoLiquida(ocorrencia, banco); }
    double bancoDaJanela() override { return m_c.codigo_banco; }
    double bancoDaLista() override { return m_c.CampoRetorno(QStringLiteral("CODIGO_BANCO")).toDouble(); }
    int mensagem(const QString& texto, int tipo) override { return m_c.ExibeMensagem(texto, TtipoMensagem(tipo)); }
    ContratoRetorno* contrato() override { return &m_c; }
    double seqConta() override { return m_c.SeqConta; }
    double contaRetornoCobranca(double banco, double numeroConta) override
    {
        double seq = 0;
        m_c.BuscaRetornoCobrancaConta(banco, numeroConta, seq);
        return seq;
    }

private:
    ContratoRetorno& m_c;
};

QString mensagemItem(const Cartao& cartao, int item)
{
    if (item == cnab240)
        return cartao.mensagemCnab240;
    if (item < 0 || item >= kItens.size())
        return QStringLiteral("Nenhum layout do arquivo foi selecionado na conta corrente.");
    // The CNAB240 message's own form, naming the item.
    QString m = cartao.mensagemCnab240;
    if (m.contains(QStringLiteral("\"CNAB240\"")))
        return m.replace(QStringLiteral("\"CNAB240\""), QStringLiteral("\"") + kItens[item] + QStringLiteral("\""));
    return QStringLiteral("Layout \"") + kItens[item] + QStringLiteral("\" não disponível para este leitor.");
}

bool liquida(const Liquidacao& regra, Linha& l, int ocorrencia)
{
    switch (regra.tipo) {
    case Liquidacao::Instrucao:
        return l.srv.instrucaoLiquida(ocorrencia, int(l.banco(l.cartao.bancos.liquidacao))) > 0;
    case Liquidacao::Conjunto:
        return regra.ocorrencias.contains(ocorrencia);
    case Liquidacao::Funcao:
        return regra.funcao && regra.funcao(l);
    case Liquidacao::Nenhuma:
        break;
    }
    return false;
}

// Fields of cdsRetorno by the frame's field numbers, found once per run.
struct CamposLinha {
    explicit CamposLinha(kel::data::ClientDataSet& ds)
    {
        for (int c = 0; c < TotalCampos; ++c)
            campos[c] = &ds.FieldByName(QString::fromLatin1(kNomes[c]));
        retInstrucao = &ds.FieldByName(QStringLiteral("EXECUTA_RET_INSTRUCAO"));
        movBancario = &ds.FieldByName(QStringLiteral("EXECUTA_MOV_BANCARIO"));
        id = &ds.FieldByName(QStringLiteral("ID_ARQUIVO_RETORNO"));
    }
    std::array<kel::db::Field*, TotalCampos> campos{};
    kel::db::Field* retInstrucao;
    kel::db::Field* movBancario;
    kel::db::Field* id;
};

QString motivoFalha(const std::exception_ptr& e)
{
    QString m = kel::ui::exceptionText(e).trimmed();
    if (m.isEmpty())
        m = QStringLiteral("erro sem descrição");
    return QStringLiteral("Linha não importada: ") + m;
}

// What failed a line: damage of the transfer (a line cut short, an amount
// that is no number), after which the line cannot be trusted at all, or
// anything else.
enum class Falha { Outra, Cortada, Danificada };

Falha falhaDe(const std::exception_ptr& e)
{
    try {
        std::rethrow_exception(e);
    } catch (const LinhaIncompleta&) {
        return Falha::Cortada;
    } catch (const LinhaDanificada&) {
        return Falha::Danificada;
    } catch (...) {
        return Falha::Outra;
    }
}

// The record kind of a line, with the line's width set to its records'.
struct Registro {
    const TipoRegistro* tipo = nullptr;
    // The line is a record of tipo cut before its kind shows.
    bool cortado = false;
};

// `aguardando`: a stored line awaits its completing record here.
Registro registroDaLinha(const Cartao& cartao, Linha& l, bool aguardando)
{
    l.largura = larguraRegistro(l.exec.item);
    Registro r;
    for (const TipoRegistro& t : cartao.registros)
        if (t.filtro && t.filtro(l)) {
            r.tipo = &t;
            break;
        }
    if (!r.tipo) {
        // Cut before its kind shows: in the place of an awaited completing
        // record, taken as that record.
        for (const TipoRegistro& t : cartao.registros) {
            if (!t.cortado || !t.cortado(l))
                continue;
            const bool completa = aguardando && t.acao == TipoRegistro::AlteraAnterior;
            if (!r.tipo || completa)
                r.tipo = &t;
            if (completa || !aguardando)
                break;
        }
        r.cortado = r.tipo != nullptr;
    }
    if (r.tipo && r.tipo->largura > 0)
        l.largura = r.tipo->largura;
    return r;
}

// Whether a line of that kind completes the line stored before it (or, cut
// short, stands in the place of the record that does).
bool completaAnterior(const TipoRegistro* tipo)
{
    return tipo && tipo->acao == TipoRegistro::AlteraAnterior;
}

} // namespace

const TipoRegistro* interpreta(const Cartao& cartao, Linha& l)
{
    if (cartao.cabecalho)
        cartao.cabecalho(l);
    const Registro r = registroDaLinha(cartao, l, false);
    if (r.cortado)
        throw LinhaIncompleta(l.numeroArquivo, int(l.bytes.size()), l.largura);
    if (r.tipo)
        for (const Passo& p : r.tipo->campos)
            p(l);
    return r.tipo;
}

namespace {

// The line the last Inclui record stored, which the AlteraAnterior record
// after it edits (CNAB 240's segment T, and its U). When its kind awaits its
// completing record (TipoRegistro::aguardaComplemento), the line stays in the
// return only once that record has completed it: anything else in its place
// takes it out, as it would be posted without the amounts and dates it lacks.
class LinhaAnterior {
public:
    explicit LinhaAnterior(ContratoRetorno& contrato) : m_contrato(contrato) {}

    // There to be edited by an AlteraAnterior record.
    bool gravada() const { return m_gravada; }
    // Still awaiting its completing record.
    bool aguarda() const { return m_aguarda; }
    const QVariant& id() const { return m_id; }
    int linha() const { return m_linha; }
    // A take-out under way: a failure now is no line's, and stops the run.
    bool retirando() const { return m_retirando; }

    // An Inclui record begins: no line stands before it any more.
    void esquece() { m_gravada = false; }
    // An Inclui record of that kind stored the line `id` from the file line
    // l; its title, account and caucionada flag go to the run for the record after.
    void guarda(const TipoRegistro& tipo, const QVariant& id, const Linha& l)
    {
        m_gravada = true;
        m_aguarda = tipo.aguardaComplemento;
        m_tipo = &tipo;
        m_id = id;
        m_linha = l.numeroArquivo;
        l.exec.tituloAnterior = l.chaveTitulo;
        l.exec.contaAnterior = l.chaveConta;
        l.exec.originalAnterior = l.contaOriginal;
        l.exec.caucionadaAnterior = l.caucionada;
    }
    // Its completing record was stored: a second one belongs to no line.
    void completada()
    {
        if (m_aguarda)
            m_gravada = m_aguarda = false;
    }
    // Whether a failure of its completing record takes it out too: any
    // failure while it awaits that record, damage of the transfer otherwise.
    bool saiCom(Falha falha) const { return m_gravada && (m_aguarda || falha != Falha::Outra); }

    // File line `numero` is no completing record, where one was awaited.
    void semComplemento(int numero) { retira(m_tipo->semComplemento.arg(numero)); }
    // The file ends where the completing record belongs.
    void fimDoArquivo()
    {
        if (m_aguarda)
            retira(m_tipo->fimSemComplemento);
    }
    // Taken out of the return with its error row (`motivo`), and no longer
    // counted among the stored lines.
    void retira(const QString& motivo)
    {
        m_retirando = true;
        m_contrato.RetiraLinhaGravada(m_id);
        m_retirando = false;
        m_gravada = m_aguarda = false;
        --m_contrato.LinhasGravadas;
        m_contrato.RegistraErroLinha(m_linha, motivo);
    }

private:
    ContratoRetorno& m_contrato;
    bool m_gravada = false;
    bool m_aguarda = false;
    bool m_retirando = false;
    const TipoRegistro* m_tipo = nullptr;   // the kind that stored it
    QVariant m_id;
    int m_linha = 0;   // its line of the file
};

// The run over the file's lines: each stored at once as a line of the
// return, or left out with its error row.
class Importacao {
public:
    Importacao(const Cartao& cartao, ContratoRetorno& contrato, Execucao& exec, Servicos& srv)
        : m_cartao(cartao), m_contrato(contrato), m_ds(linhasAbertas(contrato)), m_campos(m_ds), m_controles(m_ds),
          m_instrucoes(contrato), m_cadastros(contrato), m_linha(QByteArrayView(), 0, exec, srv, cartao),
          m_anterior(contrato)
    {
    }

    void leLinhas(const QList<QByteArrayView>& linhas)
    {
        for (int i = 0; i < linhas.size(); ++i)
            leLinha(linhas[i], i + 1);
        m_anterior.fimDoArquivo();
    }

private:
    static kel::data::ClientDataSet& linhasAbertas(ContratoRetorno& contrato)
    {
        if (!contrato.cdsRetorno.Active())
            contrato.AbreLinhas();
        return contrato.cdsRetorno;
    }

    // One line of the file: stored, skipped, or left out with its error row.
    void leLinha(QByteArrayView bytes, int numero)
    {
        m_contrato.ProgressaoImportacao.passo();
        m_linha.reinicia(bytes, numero);
        const TipoRegistro* tipo = nullptr;
        try {
            if (!gravaRegistro(tipo))
                return;
        } catch (const kel::ui::SilentAbort&) {
            m_ds.Cancel();
            throw;
        } catch (const kel::db::EngineFailure&) {
            // A failure of the database (another user's lock, a full disk, a
            // damaged file) is no fault of the line: the import stops.
            m_ds.Cancel();
            throw;
        } catch (...) {
            const std::exception_ptr falha = std::current_exception();
            m_ds.Cancel();
            if (m_anterior.retirando())
                throw;
            registraFalha(falha, tipo);
            return;
        }
        // After a stored line (its failure is no line's: it stops the run).
        if (m_cartao.depoisGravar)
            m_cartao.depoisGravar(m_linha);
    }

    // The line's record (its kind in `tipo` once known) stored: true; false
    // for a line no kind takes and a completing record without its line.
    bool gravaRegistro(const TipoRegistro*& tipo)
    {
        Linha& l = m_linha;
        if (m_cartao.cabecalho)
            m_cartao.cabecalho(l);
        const Registro registro = registroDaLinha(m_cartao, l, m_anterior.aguarda());
        tipo = registro.tipo;
        const bool completa = completaAnterior(tipo);
        // Any other line where the completing record belongs ends the claim.
        if (m_anterior.aguarda() && !completa)
            m_anterior.semComplemento(l.numeroArquivo);
        if (registro.cortado)
            throw LinhaIncompleta(l.numeroArquivo, int(l.bytes.size()), l.largura);
        if (!tipo)
            return false;
        if (completa) {
            if (!editaAnterior(*tipo))
                return false;
        } else {
            m_anterior.esquece();
            m_ds.Append();
        }
        escreveCampos(*tipo);
        buscaDadosTitulo(*tipo);
        marcaExecucoes(*tipo);
        m_ds.Post();
        if (completa) {
            m_anterior.completada();
        } else {
            ++m_contrato.LinhasGravadas;
            m_anterior.guarda(*tipo, m_campos.id->Value(), l);
        }
        return true;
    }

    // The line stored before, in edit for the record that completes it; false
    // (with the error row) when that record's line was not stored.
    bool editaAnterior(const TipoRegistro& tipo)
    {
        if (!m_anterior.gravada()) {
            m_contrato.RegistraErroLinha(m_linha.numeroArquivo, tipo.semAnterior);
            return false;
        }
        if (m_campos.id->Value() != m_anterior.id() && !m_ds.Locate(QStringLiteral("ID_ARQUIVO_RETORNO"), m_anterior.id()))
            throw kel::core::Error(tipo.semAnterior);
        m_ds.Edit();
        return true;
    }

    // The kind's field program, then the fields it wrote into the line at once.
    void escreveCampos(const TipoRegistro& tipo)
    {
        Linha& l = m_linha;
        for (const Passo& p : tipo.campos)
            p(l);
        int indices[TotalCampos];
        const QVariant* valores[TotalCampos];
        int n = 0;
        for (int c = 0; c < TotalCampos; ++c)
            if (l.escritos.test(c)) {
                indices[n] = m_campos.campos[c]->Index();
                valores[n++] = &l.valores[c];
            }
        m_ds.setFieldValues(indices, valores, n);
    }

    void buscaDadosTitulo(const TipoRegistro& tipo)
    {
        if (!tipo.dadosTitulo)
            return;
        const Linha& l = m_linha;
        double conta = l.chaveConta, original = l.contaOriginal, titulo = l.chaveTitulo;
        if (tipo.chavesDados)
            tipo.chavesDados(l, conta, original, titulo);
        m_contrato.BuscaDadosTitulo(conta, original, titulo, true, true, true, true, true);
    }

    // The instruction's return always, the bank movement when the occurrence settles.
    void marcaExecucoes(const TipoRegistro& tipo)
    {
        static const QVariant um(qint64(1));
        const bool movimento = liquida(tipo.liquidacao, m_linha, m_campos.campos[CODIGO_OCORRENCIA]->AsInteger());
        const int execucoes[] = {m_campos.retInstrucao->Index(), m_campos.movBancario->Index()};
        const QVariant* valores[] = {&um, &um};
        m_ds.setFieldValues(execucoes, valores, movimento ? 2 : 1);
    }

    // The failed line's error row. A failure of the record that completes the
    // line before it takes that line out too when LinhaAnterior::saiCom says
    // so: the title's line without it would be posted with amounts and dates
    // the file did not give.
    void registraFalha(const std::exception_ptr& falha, const TipoRegistro* tipo)
    {
        const int numero = m_linha.numeroArquivo;
        const Falha qual = falhaDe(falha);
        if (!completaAnterior(tipo) || !m_anterior.saiCom(qual)) {
            m_contrato.RegistraErroLinha(numero, motivoFalha(falha));
            return;
        }
        m_contrato.RegistraErroLinha(numero, motivoFalha(falha) + QLatin1Char(' ') + tipo->comAnterior.arg(m_anterior.linha()));
        m_anterior.retira((qual == Falha::Cortada ? tipo->anteriorRetirado : tipo->anteriorNaoCompletado).arg(numero));
    }

    const Cartao& m_cartao;
    ContratoRetorno& m_contrato;
    kel::data::ClientDataSet& m_ds;
    const CamposLinha m_campos;
    // The grid learns of the lines once, at the end.
    const kel::data::ScopedDisableControls m_controles;
    ContratoRetorno::CacheInstrucoes m_instrucoes;
    ContratoRetorno::CacheCadastros m_cadastros;
    Linha m_linha;
    LinhaAnterior m_anterior;
};

// The file-name check with the name bank: a name refused is told, and nothing is read.
void confereNomeArquivo(const Cartao& cartao, ContratoRetorno& contrato, Execucao& exec, Servicos& srv)
{
    const Linha ref(QByteArrayView(), 0, exec, srv, cartao);
    const double bancoNome = ref.banco(cartao.bancos.nome);
    if (contrato.NomeArquivoPadraoBanco(bancoNome, contrato.ArquivoImportado))
        return;
    contrato.ExibeMensagem(cartao.mensagemNomeBanco ? cartao.mensagemNomeBanco(bancoNome) : cartao.mensagemNome, alerta);
    throw kel::ui::SilentAbort();
}

// The layout item chosen, when the card reads it.
int itemDoLayout(const Cartao& cartao, ContratoRetorno& contrato)
{
    const int item = contrato.rgLayoutItemIndex();
    if (cartao.itens.contains(item))
        return item;
    contrato.ExibeMensagem(mensagemItem(cartao, item), alerta);
    throw kel::ui::SilentAbort();
}

// The card's question to the operator, before anything of the return is
// deleted or read: any answer but yes ends the import.
void perguntaAoOperador(const Cartao& cartao, ContratoRetorno& contrato, Execucao& exec, Servicos& srv,
                        const QList<QByteArrayView>& linhas)
{
    const QString texto = cartao.pergunta(exec, srv, linhas);
    if (texto.isEmpty())
        return;
    if (contrato.ExibeMensagem(texto, confirmacao) != 6) {
        contrato.PerguntaConfirmada = false;
        throw kel::ui::SilentAbort();
    }
}

// The check alone (ApenasVerificacao): a file that is plainly no return of
// this card is refused here, before the import deletes anything of the return.
void verificaArquivo(const Cartao& cartao, ContratoRetorno& contrato, Execucao& exec, Servicos& srv)
{
    contrato.PerguntaConfirmada = false;
    const QByteArray conteudo = contrato.ConteudoDoArquivo();
    const QList<QByteArrayView> linhas = divideLinhas(conteudo);
    const QString recusa = recusaConteudo(cartao, exec.item, srv, linhas);
    if (!recusa.isEmpty()) {
        contrato.ExibeMensagem(mensagemRecusa(contrato.ArquivoImportado, recusa), erro);
        throw kel::ui::SilentAbort();
    }
    if (cartao.pergunta) {
        perguntaAoOperador(cartao, contrato, exec, srv, linhas);
        contrato.PerguntaConfirmada = true;
    }
}

// Before the first line: the question (answered in the check, its values
// taken again for the run), the counters and progress, the header pass.
void preparaLeitura(const Cartao& cartao, ContratoRetorno& contrato, Execucao& exec, Servicos& srv,
                    const QList<QByteArrayView>& linhas)
{
    if (cartao.pergunta) {
        if (contrato.PerguntaConfirmada)
            cartao.pergunta(exec, srv, linhas);
        else
            perguntaAoOperador(cartao, contrato, exec, srv, linhas);
        contrato.PerguntaConfirmada = false;
    }
    contrato.LinhasArquivo = int(linhas.size());
    contrato.ProgressaoImportacao.setPosition(0);
    contrato.ProgressaoImportacao.setMax(int(linhas.size()));
    if (cartao.preLeitura)
        cartao.preLeitura(exec, srv, linhas);
}

} // namespace

void importa(const Cartao& cartao, TF_ArquivoRetornoDetalhe*& form)
{
    importa(cartao, static_cast<ContratoRetorno&>(*form));
}

void importa(const Cartao& cartao, ContratoRetorno& contrato)
{
    contrato.LinhasArquivo = 0;
    contrato.LinhasGravadas = 0;
    contrato.LinhasIgnoradas = 0;
    ServicosContrato srv(contrato);
    Execucao exec;
    exec.anoBase = anoBase(contrato.HojeDatas.isValid() ? contrato.HojeDatas : QDate::currentDate());
    confereNomeArquivo(cartao, contrato, exec, srv);
    exec.item = itemDoLayout(cartao, contrato);
    if (contrato.ApenasVerificacao) {
        verificaArquivo(cartao, contrato, exec, srv);
        return;
    }
    const QByteArray conteudo = contrato.ConteudoDoArquivo();
    const QList<QByteArrayView> linhas = divideLinhas(conteudo);
    preparaLeitura(cartao, contrato, exec, srv, linhas);
    Importacao(cartao, contrato, exec, srv).leLinhas(linhas);
}

} // namespace kel::retorno::leitor
