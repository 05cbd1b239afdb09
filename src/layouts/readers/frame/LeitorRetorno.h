#pragma once
#include "layouts/readers/frame/Conversoes.h"
#include "layouts/readers/frame/Motivos.h"
#include "core/Error.h"
#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <array>
#include <bitset>
#include <functional>
#include <memory>
#include <vector>

class TF_ArquivoRetornoDetalhe;
namespace kel::retorno { class ContratoRetorno; }

// The return reader frame. A reader is a card of data, not a program:
//
//   const Cartao& cartao();   // built once (a function-local static)
//   void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form) { importa(cartao(), *form); }
//
// and one line RETORNO(ex_..., U_ImportaRetornoCobranca...) in
// src/host/LayoutExportsTable.h. See bradesco/ for the reference card.
//
// What the card holds (struct Cartao):
//  - exportacao, and the two messages as full texts: mensagemNome (file name
//    refused, kind alerta, then the silent abort) and mensagemCnab240 (layout
//    item 0 when the reader does not read it); mensagemNome() and
//    mensagemCnab240() build the usual forms from the bank's name;
//  - bancos: the bank code of each of the four uses (file-name check, title
//    lookup, account lookup, liquidation test); BancoDaJanela stands for the
//    window's codigo_banco and BancoDaLista for the return list's CODIGO_BANCO;
//  - itens: the layout items read (cnab400, cnab444, cnab240...);
//  - cabecalho: run on every line before the record filter (header dates:
//    cabecalhoData("02", 380, 6) keeps text (380, 6) of every "02" line in
//    Execucao::dataCabecalho);
//  - preLeitura: once, with all the lines, before the loop and outside the
//    per-line guard (a header pass such as an account number of the header or
//    the trailer, a question to the operator: throwing the silent abort ends
//    the import as a cancel);
//  - registros: the kinds of record that become lines, tried in order; the
//    first whose filtro accepts the line takes it (tipos("1") for CNAB 400;
//    a line no kind accepts is skipped: header, trailer, empty line). Each kind:
//      acao        Inclui (Append a new line) or AlteraAnterior (Edit the line
//                  the last Inclui record stored, as CNAB 240's segment U does
//                  for its segment T; when that record was not stored, the line
//                  is left out with an error row, never applied to another
//                  title's line; when it is cut short or its amounts are
//                  damaged, the line it would complete is taken out with it:
//                  see 5. below);
//      aguardaComplemento  an Inclui kind whose line is whole only with the
//                  AlteraAnterior record right after it (segment T and its U):
//                  any other line there, or the file's end, takes it out;
//      cortado     a line too short for any filter, that agrees with the kind
//                  as far as it goes (a detail cut before its segment letter):
//                  told as a line cut short; largura the kind's record width;
//      campos      the ordered field program (Passo), run after Append/Edit;
//      dadosTitulo whether the tail calls BuscaDadosTitulo (default true) and,
//                  optionally, chavesDados to pass other keys than the line's;
//      liquidacao  Liquidacao::instrucao() (BuscaInstrucaoBancoLiquida with the
//                  liquidation bank > 0), Liquidacao::conjunto({6, 15, 17}), or
//                  Liquidacao::nenhuma(); it only ever sets EXECUTA_MOV_BANCARIO 1;
//  - depoisGravar: after each stored line (the Itaú rejection row).
//
// The field program (Passo = std::function<void(Linha&)>), in the card's order:
//  texto / numero / valor / data6 / data8 (field, position, length) write a
//  field of the line by its conversion (data6 and data8 leave the field null
//  first, so a missing or bad date is null); every read as a number or a date
//  (these, the keys, dataCredito, a passo's Linha::numero, valor, data...)
//  needs the line to reach the field's end (Linha::campo), a text does not;
//  an amount (valor, somaValor, Linha::valor) holds digits, optionally with
//  blanks before them (all blanks is 0), or the line is damaged
//  (ValorDanificado, naming the line and the field); so does the occurrence
//  code: numero(CODIGO_OCORRENCIA, ...) reads it as Linha::codigoOcorrencia,
//  for every card;
//  somaValor adds to the value written before; limpa writes null; copia copies a field as it stands;
//  identificacaoTexto keeps an identification exactly as read (never through a
//  number, so 20 digits stay);
//  chaveTitulo, chaveConta, numeroConta, identificacao, carteira set the
//  arguments of the lookups; localizaTitulo() and localizaConta() run them and
//  write SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_CONTA_CORRENTE and
//  SEQUENCIAL_CONTA_ORIGINAL; dataCredito(...) is the common credit-date rule;
//  motivos(position, length, code width, table, joining) cuts and joins the
//  reasons into MOTIVO_REJEICAO; passo([](Linha& l) {...}) is any other step.
//  A Linha gives the line (texto, numero, valor, data6, ...), the values
//  written so far (le), the lookups' arguments and results, the run
//  (Execucao: header date, counters, values kept between records), the
//  services (lookups) and the card.
//
// The engine (importa, LeitorRetorno.cpp), for every reader, step by step:
//  1. confereNomeArquivo: the file-name check with the name bank: refused ->
//     mensagemNome, alerta, silent abort, nothing read;
//  2. itemDoLayout: the layout item: not read -> mensagemCnab240 for item 0, a
//     message of the same form naming the item otherwise, then the silent
//     abort (the import then ends without touching the return);
//     verificaArquivo, with ApenasVerificacao set: the file's bytes are checked
//     (Verificacao.h: a remittance, a header of a bank the card's files never
//     name, nothing the layout knows: a message naming the file and why, kind
//     erro, then the silent abort) and the run ends there, after the card's
//     pergunta (perguntaAoOperador) when it has one;
//  3. the whole file read (Windows-1252, lines at CR LF, LF or CR, divideLinhas);
//     preparaLeitura: pergunta, progress position 0 and maximum = the number
//     of lines, preLeitura;
//  4. Importacao::leLinha, every line: progress + 1, then inside the per-line
//     guard gravaRegistro: cabecalho, the record kind (registroDaLinha), Append
//     (the window's defaults) or Edit (editaAnterior), the program and the
//     values into the line (escreveCampos), BuscaDadosTitulo (buscaDadosTitulo),
//     EXECUTA_RET_INSTRUCAO 1 and the liquidation test (marcaExecucoes), Post
//     (stored at once); then depoisGravar;
//  5. Importacao::registraFalha: a failure inside a line cancels that line
//     alone; the line gets an error row (its file line number and the reason)
//     through ContratoRetorno::RegistraErroLinha and is counted in
//     LinhasIgnoradas; the loop goes on. A line damaged by the transfer
//     (LinhaDanificada: cut short before a field read as a number, a date or
//     an occurrence code, LinhaIncompleta; an amount that is no number,
//     ValorDanificado) is such a line: it is not stored.
//     The line an Inclui record stored, as its AlteraAnterior record finds it,
//     is a LinhaAnterior (there to edit; awaiting its completing record): a
//     damaged AlteraAnterior record takes the line it would have completed out
//     too (LinhaAnterior::saiCom, LinhaAnterior::retira through
//     ContratoRetorno::RetiraLinhaGravada: never stored, so never posted
//     without the amounts it did not carry); both file lines get an error row
//     (comAnterior; anteriorRetirado for a cut, anteriorNaoCompletado
//     otherwise) and count in LinhasIgnoradas, and LinhasGravadas drops by
//     that line. So does any failure of the record a line awaits
//     (aguardaComplemento), and any other line in its place or the file's end
//     (LinhaAnterior::semComplemento and fimDoArquivo, with semComplemento and
//     fimSemComplemento: the awaiting line's row alone).
//     The card's counter (Execucao::contador) keeps the title it counted, as
//     for an Inclui record that fails, so the other titles keep their
//     numbers. Any other failure of an AlteraAnterior record leaves that line
//     as its Inclui record stored it. A failure to take a line out stops the
//     run. The silent abort (a refusal the operator was already told, such as
//     the abatement setting of BuscaDadosTitulo) and a failure of the database
//     stop the run.
//  Every line starts afresh: the lookups' arguments and results, the
//  caucionada flag and the rejection text are 0 or empty on each line; only
//  the Execucao lasts for the run.
namespace kel::retorno::leitor {

// Layout items (rgLayout).
enum ItemLayout { cnab240 = 0, cnab400 = 1, cnab444 = 2, cnab240Autbank = 3 };

// Bank of a use taken from the window or the return list rather than a code.
constexpr double BancoDaJanela = -1;   // the window's codigo_banco
constexpr double BancoDaLista = -2;    // the return list's CODIGO_BANCO, read at each use

struct Bancos {
    double nome = 0;         // file-name check
    double titulo = 0;       // LocalizaSequencialTitulo
    double conta = 0;        // LocalizaChaveConta
    double liquidacao = 0;   // BuscaInstrucaoBancoLiquida
    static Bancos todos(double banco) { return {banco, banco, banco, banco}; }
};

// The fields of a return line that readers write.
enum Campo : int {
    SEU_NUMERO, NOSSO_NUMERO, NOSSO_NUMERO_CORRESPONDENTE, SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_CONTA_CORRENTE,
    SEQUENCIAL_CONTA_ORIGINAL, CODIGO_OCORRENCIA, DATA_MOVIMENTO, DATA_CREDITO, DATA_OPERACAO, VALOR_DESPESA,
    VALOR_PAGO, VALOR_DESCONTO, VALOR_ENCARGOS, MOTIVO_REJEICAO, MOTIVO_PROTESTO, LINHA, CODIGO_EMPRESA_BANCO,
    IDENTIFICACAO_EMPRESA, CARTEIRA_BANCO, TIPO_COBRANCA1, TIPO_COBRANCA2, NUMERO_TITULO, DATA_VENCIMENTO,
    IDENTIFICADOR_TITULO_BANCO,
    TotalCampos
};
const char* nomeCampo(Campo c);

// What a reader calls besides the line: the lookups of the contract (or a
// stand-in that finds nothing, to time the reading alone).
class Servicos {
public:
    virtual ~Servicos() = default;
    virtual double localizaTitulo(double banco, double chave, const QString& nossoNumero, double seqConta) = 0;
    virtual void localizaConta(double banco, double numeroConta, const QString& identificacao, double titulo,
                               double& conta, double& original, double& caucionada, double carteira) = 0;
    virtual double localizaTituloFactoring(double banco, double identificador) = 0;
    virtual int instrucaoLiquida(int ocorrencia, int banco) = 0;
    virtual double bancoDaJanela() = 0;
    virtual double bancoDaLista() = 0;
    virtual int mensagem(const QString& texto, int tipo) = 0;   // ExibeMensagem
    virtual kel::retorno::ContratoRetorno* contrato() { return nullptr; }
    // The window's SeqConta (the return's account as the import found it).
    virtual double seqConta() { return 0; }
    // BuscaRetornoCobrancaConta: the key of the account of the bank with that
    // number (any account of the bank for 0); 0 when none.
    virtual double contaRetornoCobranca(double banco, double numeroConta)
    {
        (void)banco;
        (void)numeroConta;
        return 0;
    }
};

// Services that find nothing and ask the operator nothing, as the window of
// `banco` would give them: only the record filters and the file's checks run
// (a file checked before any window asks, the reading timed alone).
class ServicosSemBusca : public Servicos {
public:
    explicit ServicosSemBusca(double banco = 0) : m_banco(banco) {}
    double localizaTitulo(double, double, const QString&, double) override { return 0; }
    void localizaConta(double, double, const QString&, double, double& conta, double& original, double&, double) override
    {
        conta = original = 0;
    }
    double localizaTituloFactoring(double, double) override { return 0; }
    int instrucaoLiquida(int, int) override { return 0; }
    double bancoDaJanela() override { return m_banco; }
    double bancoDaLista() override { return m_banco; }
    int mensagem(const QString&, int) override { return 0; }

private:
    double m_banco;
};

// What lasts for the whole run of a reader.
struct Execucao {
    int anoBase = 0;              // of the two-digit years
    QString dataCabecalho;        // the last header date kept (text as read)
    double contaCabecalho = 0;    // an account number read by a header pass
    int contador = 0;             // records counted by the reader
    // Of the last line an Inclui record stored, for the AlteraAnterior record
    // after it (retomaAnterior, chavesDados): its title, account and original
    // account. (Whether that line is there to edit, or awaits its completing
    // record, the engine keeps itself.)
    double tituloAnterior = 0, contaAnterior = 0, originalAnterior = 0;
    double caucionadaAnterior = 0;   // the caucionada flag of that line's account lookup
    QVariantHash valores;         // anything else a card keeps between records
    int item = cnab400;           // the layout item being read
    // The conversions of the run kept for the lines after (the same dates and
    // reasons recur line after line); built on first use.
    struct Memoria;
    std::shared_ptr<Memoria> memoria;
    Memoria& lembra();
};

struct Cartao;

// One line of the file while its record is read.
class Linha {
public:
    Linha(QByteArrayView bytes, int numeroArquivo, Execucao& exec, Servicos& srv, const Cartao& cartao)
        : bytes(bytes), numeroArquivo(numeroArquivo), exec(exec), srv(srv), cartao(cartao) {}

    // The next line of the file: every value and argument starts afresh.
    void reinicia(QByteArrayView novaLinha, int numero);

    // --- The line ---------------------------------------------------------------
    QByteArrayView bytes;
    int numeroArquivo;   // 1-based line of the file
    QByteArrayView cru(int p, int n) const { return fatia(bytes, p, n); }       // untrimmed bytes
    QByteArrayView aparado(int p, int n) const { return apara(fatia(bytes, p, n)); }
    QString texto(int p, int n) const { return leitor::texto(bytes, p, n); }
    // A field read as a number, a date or an occurrence code, trimmed: the line
    // must reach the field's last character (p + n - 1). A line that ends
    // before it was cut short (an interrupted transfer) and its other fields
    // cannot be trusted: LinhaIncompleta is thrown, and the run leaves the
    // line out with its error row. Texts read beyond the end are empty.
    QByteArrayView campo(int p, int n) const;
    double numero(int p, int n) const { return leitor::numero(campo(p, n)); }
    // An amount (whole cents) of the field c at (p, n): the line must reach
    // it, and it must hold digits, optionally with blanks before them (all
    // blanks is 0). Any other character in it is damage of the transfer:
    // ValorDanificado names the line and the field, and the run leaves the
    // line out with its error row.
    double valor(Campo c, int p, int n) const;
    // The occurrence code of the field (p, n), as an amount is read: digits,
    // optionally with blanks before them (all blanks is 0); anything else
    // (a letter, a NUL, a comma, a blank between or after the digits) is
    // damage of the transfer, told as ValorDanificado naming the field. A
    // damaged code read as 0 would store a liquidation as an occurrence that
    // moves nothing, and the paid title would stay open without a word.
    double codigoOcorrencia(int p, int n) const;
    // The width of the record being read (its kind's, else the layout
    // item's): what a cut line's error row names.
    int largura = 400;
    QVariant data6(int p) const;        // null when no date
    QVariant data8(int p) const;
    QVariant data6(const QString& t) const;   // of a text already cut
    QVariant data6(QByteArrayView t) const;
    QVariant data8(const QString& t) const;   // date (DDMMYYYY) of a text already cut

    // --- The values written so far (the line's defaults where none) ---------------
    void grava(Campo c, const QVariant& v) { valores[c] = v; escritos.set(c); }
    void grava(Campo c, QVariant&& v) { valores[c] = std::move(v); escritos.set(c); }
    // A text of the line's bytes (Windows-1252), in the field's own buffer when it has one.
    void gravaTexto(Campo c, QByteArrayView bytes);
    void limpa(Campo c) { grava(c, QVariant()); }
    QVariant le(Campo c) const;
    bool escrito(Campo c) const { return escritos.test(c); }
    // A field not written on this line may hold an earlier line's value (kept for
    // its buffer): read through le() or where escritos says.
    std::array<QVariant, TotalCampos> valores;
    std::bitset<TotalCampos> escritos;

    // --- Arguments and results of the lookups (afresh on every line) ----------------
    double chaveTitulo = 0;     // key read, then the title found
    double seqContaTitulo = 0;  // SeqConta of the title lookup
    double chaveConta = 0;      // key read, then the account to use
    double contaOriginal = 0;
    double caucionada = 0;
    double numeroConta = 0;
    QString identificacao;
    double carteira = 0;
    QString rejeicao;           // the rejection text being joined

    // The bank code of a use (resolving BancoDaJanela / BancoDaLista).
    double banco(double uso) const;
    int ocorrencia() const;

    Execucao& exec;
    Servicos& srv;
    const Cartao& cartao;

    // A date of a trimmed text by its form (null when none), through the run's memory.
    enum FormaData { DDMMAA = 1, DDMMAAAA, AAAAMMDD };
    QVariant data(FormaData forma, QByteArrayView aparado) const;
    // The date of the field (p, n) of the line by its form (the line must reach it).
    QVariant data(FormaData forma, int p, int n) const { return data(forma, campo(p, n)); }

    // The identification read on this line, in the buffer of an earlier line's.
    void guardaIdentificacao(QByteArrayView bytes);

private:
    // LinhaIncompleta unless the line reaches the field's last character.
    void alcanca(int p, int n) const;
    // The field c at (p, n), trimmed, once the line reaches it and it holds
    // digits with blanks before them at most (ValorDanificado otherwise).
    QByteArrayView algarismos(Campo c, int p, int n) const;
    QString m_reservaIdentificacao;   // the buffer of the last identification read
};

// A line the transfer damaged: none of its fields can be trusted, and a line
// it would have completed is taken out with it.
class LinhaDanificada : public kel::core::Error {
public:
    using kel::core::Error::Error;
};

// A line that ends before a field its reader reads as a number, a date or an
// occurrence code. Its text names the line, its length and the width of
// its record.
class LinhaIncompleta : public LinhaDanificada {
public:
    LinhaIncompleta(int linha, int tamanho, int largura);
};

// A line whose amount field, or occurrence code, holds a character that
// neither has. Its text names the line, the field, its positions and the
// first such character's.
class ValorDanificado : public LinhaDanificada {
public:
    ValorDanificado(int linha, Campo campo, int p, int n, int posicao);
};

// The width of a record of the layout item: 240, 400 or 444 characters.
int larguraRegistro(int item);

using Passo = std::function<void(Linha&)>;
using Filtro = std::function<bool(const Linha&)>;

struct Liquidacao {
    enum Tipo { Nenhuma, Instrucao, Conjunto, Funcao } tipo = Instrucao;
    QSet<int> ocorrencias;
    std::function<bool(Linha&)> funcao;
    static Liquidacao instrucao() { return {Instrucao, {}, {}}; }
    static Liquidacao conjunto(std::initializer_list<int> codigos) { return {Conjunto, QSet<int>(codigos), {}}; }
    static Liquidacao nenhuma() { return {Nenhuma, {}, {}}; }
    static Liquidacao por(std::function<bool(Linha&)> f) { return {Funcao, {}, std::move(f)}; }
};

struct TipoRegistro {
    enum Acao { Inclui, AlteraAnterior } acao = Inclui;
    Filtro filtro;
    // A line too short for the filter to tell its kind, that agrees with this
    // kind as far as it goes (a detail cut before its segment letter): it is
    // a record cut short and gets the cut line's error row.
    Filtro cortado;
    // The width of the records of this kind; 0: the layout item's.
    int largura = 0;
    // An Inclui record whose line is whole only with the AlteraAnterior record
    // that comes right after it (CNAB 240's segment T and its U). Any other
    // line in that place (a blank line, a record of another kind, the file's
    // end) ends the line's claim: it is taken out of the return
    // (ContratoRetorno::RetiraLinhaGravada) with the error row semComplemento
    // (%1: the line that came instead) or fimSemComplemento, and a record
    // that would complete it after that belongs to no stored line. Its
    // completing record completes it once, and any failure of that record
    // takes it out too.
    bool aguardaComplemento = false;
    QString semComplemento =
        QStringLiteral("Linha não importada: o registro que completa o título não veio em seguida (a linha %1 não é ele).");
    QString fimSemComplemento = QStringLiteral("Linha não importada: o arquivo termina sem o registro que completa o título.");
    std::vector<Passo> campos;
    bool dadosTitulo = true;
    // Keys for BuscaDadosTitulo (account, original account, title) other than
    // the line's own (chaveConta, contaOriginal, chaveTitulo).
    std::function<void(const Linha&, double& conta, double& original, double& titulo)> chavesDados;
    Liquidacao liquidacao = Liquidacao::instrucao();
    // The error row of an AlteraAnterior record without its stored line.
    QString semAnterior = QStringLiteral("Registro sem o registro anterior do título gravado; não importado.");
    // An AlteraAnterior record damaged by the transfer takes the line it
    // completes out with it. Its own error row goes on with comAnterior (%1:
    // the file line of the record that stored that line); when it was cut
    // short, that record's line gets the row anteriorRetirado (%1: the cut
    // record's file line).
    QString comAnterior = QStringLiteral("O registro anterior do título, na linha %1, também não foi importado.");
    QString anteriorRetirado =
        QStringLiteral("Linha não importada: o registro que completa o título, na linha %1, está incompleto.");
    // The row of that line when its completing record failed otherwise (an
    // amount damaged; any failure of the record a line awaits; %1: its file
    // line).
    QString anteriorNaoCompletado =
        QStringLiteral("Linha não importada: o registro que completa o título, na linha %1, não foi importado.");
};

struct Cartao {
    QString exportacao;
    QString mensagemNome;
    // When set, the file-name message is built from the bank of the check as
    // resolved for the run (a reader of whatever bank the return belongs to).
    std::function<QString(double banco)> mensagemNomeBanco;
    QString mensagemCnab240;
    Bancos bancos;
    // The banks a return header of the card's files may name besides its own
    // (bancos): those of the layout it reads, when that is another bank's.
    // A card of a layout of its own whose files may name any code (a
    // factoring's) sets bancosConhecidos false, and no header is checked.
    QList<int> bancosFormato;
    bool bancosConhecidos = true;
    QList<int> itens{cnab400};
    Passo cabecalho;
    std::function<void(Execucao&, Servicos&, const QList<QByteArrayView>& linhas)> preLeitura;
    std::function<QString(Execucao&, Servicos&, const QList<QByteArrayView>& linhas)> pergunta;
    std::vector<TipoRegistro> registros;
    Passo depoisGravar;
};

// The usual messages: "Nome do arquivo fora do padrão para o Banco " + banco +
// ".\rVerifique os prefixos e extensões de retorno, cadastrados no Banco." and
// "Layout \"CNAB240\" não disponível para o " + banco + ".".
QString mensagemNome(const QString& banco);
QString mensagemCnab240(const QString& banco);

// --- Building blocks of a card ----------------------------------------------------
Filtro tipos(const QStringList& tiposRegistro, int p = 1, int n = 1);
Passo cabecalhoData(const QString& prefixo, int p, int n);

Passo texto(Campo c, int p, int n);
Passo numero(Campo c, int p, int n);
Passo valor(Campo c, int p, int n);
Passo somaValor(Campo c, int p, int n);
Passo data6(Campo c, int p);
Passo data8(Campo c, int p);
Passo dataAnoPrimeiro(Campo c, int p);   // date written year first (YYYYMMDD), null first
Passo limpa(Campo c);
Passo vazio(Campo c);   // the empty text (a reader that reads no reasons)
Passo copia(Campo destino, Campo origem);
Passo identificacaoTexto(Campo c, int p, int n);   // text exactly as read

Passo chaveTitulo(int p, int n);
Passo chaveConta(int p, int n);
Passo numeroConta(int p, int n);
Passo identificacao(int p, int n);
Passo carteira(Campo campoEscrito);  // carteirabanco from a field written before
Passo localizaTitulo();             // NOSSO_NUMERO as written, the title key, seqContaTitulo
Passo localizaConta();

// The credit date: text (pCaucionada, 6) for a caucionada line, else text (p, 6);
// an empty text takes the header date when there is one (never "000000");
// then date (DDMMYY) into DATA_CREDITO, null first.
Passo dataCredito(int p, int pCaucionada = 111, bool usaCabecalho = true);

// Reasons: text (p, n) cut into codes of `largura`, each looked up for the
// line's occurrence and joined; MOTIVO_REJEICAO := the joined text. With
// continua, the rejection text of an earlier motivos step of the same line is
// joined on (a second pass over a reason field) instead of starting empty.
Passo motivos(int p, int n, int largura, const TabelaMotivos& tabela, Juncao juncao = Juncao::Descricao,
              bool continua = false);

Passo passo(Passo f);

// --- FEBRABAN CNAB 240 -----------------------------------------------------------------
// Record type text (8, 1): "1" batch header, "3" detail (segment letter text
// (14, 1)); the file header "0" and the trailers "5" and "9" are skipped.
//  - cabecalhoLote(): a batch header keeps its date text (200, 8) in
//    Execucao::dataCabecalho (tested on every line);
//  - segmento("T"): the detail records of a segment;
//  - contaRegistro() as a segment T's first step counts the title right after
//    its Append (also when the rest of the line fails); contador(LINHA) writes
//    the count;
//  - a segment U is an AlteraAnterior record: retomaAnterior() gives it the
//    title, account, original account and caucionada flag of the segment T
//    that stored its line.
Passo cabecalhoLote();
Filtro segmento(const QString& letra);
Passo contaRegistro();
Passo contador(Campo c);
Passo retomaAnterior();

// The credit date of a caucionada account (flag 1): DATA_CREDITO := DATA_MOVIMENTO
// when there is one; else the header date (Execucao::dataCabecalho) when it is
// not the zero text, as date (DDMMYYYY) when oitoDigitos, else (DDMMYY); a header
// date that is no date leaves DATA_CREDITO as it stands. Any other flag: as it stands.
Passo creditoCaucionada(bool oitoDigitos);

// A header pass: the number (p, n) of the last line whose text (pTipo, nTipo)
// is `tipo` goes to Execucao::contaCabecalho (0 when there is none or it is no
// number). numeroContaCabecalho() makes it the account number of the lookup.
std::function<void(Execucao&, Servicos&, const QList<QByteArrayView>&)>
contaDoCabecalho(const QString& tipo, int p, int n, int pTipo = 1, int nTipo = 1);
Passo numeroContaCabecalho();

// --- Running a card -----------------------------------------------------------------
// The reader's run on the window (or any contract).
void importa(const Cartao& cartao, kel::retorno::ContratoRetorno& contrato);
void importa(const Cartao& cartao, TF_ArquivoRetornoDetalhe*& form);

// The field program of one line without any dataset (the record kind that
// takes it and its values), with the services given: for tests and timing.
// Returns the record kind, or nullptr when the line is skipped; a line cut
// short throws LinhaIncompleta and an amount that is no number
// ValorDanificado, as in the run.
const TipoRegistro* interpreta(const Cartao& cartao, Linha& linha);

// Lines of a file's bytes: at CR LF, LF or a lone CR; a last line without its
// end counts; an empty file has none. A UTF-8 byte-order mark at the file's
// start is passed over (the first line begins after it).
QList<QByteArrayView> divideLinhas(QByteArrayView conteudo);

} // namespace kel::retorno::leitor
