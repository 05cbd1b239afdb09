// The floor of the Bradesco remittance: plain C over the SQLite API, no
// library code. It reads the remittance's instructions through the same
// joins and filters as the generation's dataset (only the columns the
// Bradesco records print), formats each line itself and writes the file.
// What the floor does not implement (a COM account, CNAB 444, an abatement
// or a drawer-guarantor) makes it stop with a message rather than write other
// bytes: the benchmark compares its file with the generation's byte by byte.
#include "bench/PisoRemessa.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>
#include <sqlite3.h>

namespace bench {
namespace {

[[noreturn]] void falha(const char* onde, const char* msg)
{
    std::fprintf(stderr, "piso da remessa: %s: %s\n", onde, msg);
    std::exit(1);
}

sqlite3_stmt* prepara(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        falha(sql, sqlite3_errmsg(db));
    return st;
}

const char* texto(sqlite3_stmt* st, int i)
{
    const unsigned char* t = sqlite3_column_text(st, i);
    return t ? reinterpret_cast<const char*>(t) : "";
}

bool nulo(sqlite3_stmt* st, int i) { return sqlite3_column_type(st, i) == SQLITE_NULL; }

// A code point of UTF-8 text; p advances past it.
unsigned proximo(const unsigned char*& p)
{
    unsigned c = *p++;
    if (c < 0x80)
        return c;
    int mais = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    c &= (0x3F >> mais);
    while (mais-- > 0 && (*p & 0xC0) == 0x80)
        c = (c << 6) | (*p++ & 0x3F);
    return c;
}

// Upper case without accents, for the letters of Latin-1; a-z upper-cased.
unsigned limpo(unsigned c)
{
    if (c >= 'a' && c <= 'z')
        return c - 32;
    if (c < 0xC0 || c > 0xFE || c == 0xD7 || c == 0xF7)
        return c;
    if (c >= 0xE0)
        c -= 32;
    static const char kBase[] = "AAAAAAACEEEEIIIIDNOOOOO*OUUUUYTS";
    const char b = kBase[c - 0xC0];
    return b == 'D' || b == 'T' || b == 'S' || b == '*' ? c : unsigned(char(b));
}

// The field of n positions at l: the text (UTF-8; upper-cased and cleaned of
// accents for an alphanumeric field) trimmed of everything up to the blank,
// cut to n, padded on the right with blanks (A) or on the left with zeros
// (N); as Windows-1252 bytes ("?" outside it). Returns the end.
char* campo(char* l, const char* texto, int n, bool numerico)
{
    char b[512];
    int k = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(texto); *p && k < int(sizeof b);) {
        unsigned c = proximo(p);
        if (!numerico)
            c = limpo(c);
        b[k++] = c < 0x100 ? char(c) : '?';
    }
    int i = 0;
    while (i < k && static_cast<unsigned char>(b[i]) <= ' ')
        ++i;
    while (k > i && static_cast<unsigned char>(b[k - 1]) <= ' ')
        --k;
    const int usados = k - i < n ? k - i : n;
    if (numerico)
        for (int z = 0; z < n - usados; ++z)
            *l++ = '0';
    std::memcpy(l, b + i, size_t(usados));
    l += usados;
    if (!numerico)
        for (int z = 0; z < n - usados; ++z)
            *l++ = ' ';
    return l;
}

char* alfa(char* l, const char* t, int n) { return campo(l, t, n, false); }
char* num(char* l, const char* t, int n) { return campo(l, t, n, true); }

char* repete(char* l, char c, int n)
{
    std::memset(l, c, size_t(n));
    return l + n;
}

char* copia(char* l, const char* t)
{
    const size_t n = std::strlen(t);
    std::memcpy(l, t, n);
    return l + n;
}

// v in n digits (its last n when longer).
char* zeros(char* l, long long v, int n)
{
    for (int i = n - 1; i >= 0; --i, v /= 10)
        l[i] = char('0' + v % 10);
    return l + n;
}

// The digits of UTF-8 text, into d (at most 63).
const char* digitos(const char* t, char (&d)[64])
{
    int k = 0;
    for (; *t && k < 63; ++t)
        if (*t >= '0' && *t <= '9')
            d[k++] = *t;
    d[k] = 0;
    return d;
}

long long centavos(double v) { return std::llround(v * 100); }

// A number the database holds as a decimal of at most `casas` places (an
// amount, a rate) as the whole number of its 10^-casas parts: the binary
// value scaled and rounded, which is exact for such numbers of this size, so
// that 9,075 is 9075 thousandths, not the binary neighbour below it.
long long partes(double v, int casas)
{
    static const double escala[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    return std::llround(v * escala[casas]);
}

// ROUND(a × b / 100 × 100) of two decimals, half away from zero, in cents:
// the product of exact parts (the amount in cents, the rate in millionths).
long long centavosDoProduto(double valor, double taxa)
{
    const __int128 p = __int128(partes(valor, 2)) * partes(taxa, 6);   // in 10^-8 of the amount's unit × 100
    const __int128 meio = 50000000;
    const __int128 r = p >= 0 ? (p + meio) / 100000000 : -((-p + meio) / 100000000);
    return (long long)r;
}

// A Julian day of the engine as DDMMYY.
char* ddmmaa(char* l, double jd)
{
    const long long z = (long long)std::floor(jd + 0.5);
    const long long a = z + 32044, b = (4 * a + 3) / 146097, c = a - 146097 * b / 4;
    const long long d = (4 * c + 3) / 1461, e = c - 1461 * d / 4, m = (5 * e + 2) / 153;
    const long long dia = e - (153 * m + 2) / 5 + 1, mes = m + 3 - 12 * (m / 10), ano = 100 * b + d - 4800 + m / 10;
    l = zeros(l, dia, 2);
    l = zeros(l, mes, 2);
    return zeros(l, ano % 100, 2);
}

// Bradesco's check digit over portfolio (2) and number (11), weights 2..7.
char dvBradesco(const char* base, int n)
{
    int soma = 0, peso = 2;
    for (int i = n; i-- > 0;) {
        soma += (base[i] - '0') * peso;
        peso = peso == 7 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return r == 0 ? '0' : r == 1 ? 'P' : char('0' + 11 - r);
}

// The last n digits of d, zeros on the left when shorter.
char* esquerda(char* l, const char* d, int n)
{
    const int k = int(std::strlen(d));
    for (int i = 0; i < n; ++i)
        l[i] = k - n + i >= 0 ? d[k - n + i] : '0';
    return l + n;
}

bool vazio(const char* t)
{
    for (; *t; ++t)
        if (static_cast<unsigned char>(*t) > ' ')
            return false;
    return true;
}

const char* const kSql =
    "SELECT I.SEQUENCIAL_INSTRUCAO_RECEBER, I.CODIGO_INSTRUCAO_COBRANCA, I.COMPLEMENTO, IC.CAMPO_MODIFICACAO,"
    " T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO, T.NUMERO_TITULO_BANCO, T.VALOR, T.MULTA, T.MORA_DIARIA, T.DESCONTO,"
    " T.DATA_EMISSAO, T.DATA_VENCIMENTO, T.DATA_VENCIMENTO_ORIGINAL, T.DATA_DESCONTO, EC.IMPRESSAO_VENCIMENTO_FAT,"
    " CA.CARTEIRA_REMESSA, CA.CARTEIRA_IMPRESSAO, CA.IMPRIME_BOLETO, CA.ESPECIE_BOLETO, CA.INSTRUCAO_1, CA.INSTRUCAO_2,"
    " CA.TIPO_COBRANCA, C.RAZAO_SOCIAL, C.TIPO_PESSOA, C.CGC, C.ENDERECO, C.NUMERO, C.CEP, CI.NOME, CI.UF,"
    " CB.CODIGO_CLIENTE, C.ENDERECO_COBRANCA, C.NUMERO_COBRANCA, C.CIDADE_COBRANCA, C.UF_COBRANCA, C.UF, C.CEP_COBRANCA,"
    " S.CALCULO_MULTA, S.CALCULO_MORA, CC.SEQUENCIAL_CONTA_CORRENTE, CC.ACEITE_COBRANCA, CC.IMPRIME_SACADOR_AVALISTA,"
    " CC.UTILIZA_COBREBEMX, CC.LAYOUT_REMESSA, CC.CODIGO_EMPRESA_BANCO, EMP.RAZAO_SOCIAL, R.DATA, R.NUMERO_REMESSA,"
    " AG.CODIGO_AGENCIA, CC.NUMERO_CONTA, CC.DIGITO"
    " FROM TORVA_FIN__INSTRUCAO_TITULO I"
    " CROSS JOIN TORVA_FIN__TITULO_RECEBER T"
    " JOIN TORVA_FIN__INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA AND IC.GERA_REMESSA = 1"
    " JOIN TORVA_FIN__CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE"
    " JOIN TORVA_FIN__REMESSA R ON R.SEQUENCIAL_REMESSA = I.SEQUENCIAL_REMESSA"
    " JOIN TORVA_FIN__ESPECIE_TITULO E ON E.CODIGO_ESPECIE = T.CODIGO_ESPECIE"
    " JOIN TORVA_FIN__CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = R.SEQUENCIAL_CONTA_CORRENTE"
    " JOIN TORVA_FIN__AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA"
    " JOIN TORVA_FIS__EMPRESA EMP ON EMP.CODIGO_EMPRESA = CC.CODIGO_EMPRESA"
    " JOIN TORVA_FIN__ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA"
    " JOIN TORVA_FIN__CARTEIRA CA ON CA.CODIGO_CARTEIRA = EC.CODIGO_CARTEIRA"
    " JOIN TORVA_FIN__PARAMETROS P ON P.CODIGO_EMPRESA = T.CODIGO_EMPRESA"
    " CROSS JOIN TORVA__CONFIG_TORVA S"
    " JOIN TORVA_FIN__INSTRUCAO_BANCO IB ON IB.CODIGO_BANCO = ?1 AND IB.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA"
    " LEFT JOIN TORVA_FIN__CEP CEP ON CEP.CEP = C.CEP"
    " LEFT JOIN TORVA_FIN__CLIENTE CB ON CB.CODIGO_CLIENTE = C.CODIGO_CLIENTE"
    "   AND (TRIM(CB.ENDERECO_COBRANCA) <> '' OR TRIM(CB.NUMERO_COBRANCA) <> '')"
    " LEFT JOIN TORVA_FIN__CIDADE CI ON CI.CODIGO_CIDADE = CEP.CODIGO_CIDADE"
    " WHERE I.SEQUENCIAL_REMESSA = ?2 AND T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER"
    "   AND I.SITUACAO_APROVACAO = 'A' AND COALESCE(IB.NAO_ENVIAR, 0) <> 1"
    "   AND NOT EXISTS (SELECT 1 FROM TORVA_FIN__INSTRUCAO_TITULO I2"
    "     JOIN TORVA_FIN__REMESSA R2 ON R2.SEQUENCIAL_REMESSA = I2.SEQUENCIAL_REMESSA"
    "     WHERE I2.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER"
    "       AND I2.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA"
    "       AND +I2.SEQUENCIAL_REMESSA <> I.SEQUENCIAL_REMESSA AND R2.DATA_ENVIO IS NOT NULL)"
    " ORDER BY I.SEQUENCIAL_INSTRUCAO_RECEBER";

enum {
    kInstrucao, kCodigo, kComplemento, kModificacao, kTitulo, kNumeroTitulo, kNumeroBanco, kValor, kMulta, kMora,
    kDesconto, kEmissao, kVencimento, kVencimentoOriginal, kDataDesconto, kVencimentoFat, kCarteiraRemessa,
    kCarteiraImpressao, kImprimeBoleto, kEspecie, kInstrucao1, kInstrucao2, kTipoCobranca, kRazao, kTipoPessoa, kCgc,
    kEndereco, kNumero, kCep, kCidade, kUfCidade, kCobranca, kEnderecoCob, kNumeroCob, kCidadeCob, kUfCob, kUf, kCepCob,
    kCalculoMulta, kCalculoMora, kConta, kAceite, kSacador, kCobreBemX, kLayout, kEmpresaBanco, kNomeEmpresa, kDataRemessa,
    kNumeroRemessa, kAgencia, kNumeroConta, kDigitoConta,
};

// Length in characters of UTF-8 text.
long long caracteres(const char* t)
{
    long long n = 0;
    for (; *t; ++t)
        n += (*t & 0xC0) != 0x80;
    return n;
}

// The end of the first n characters of UTF-8 text.
const char* primeiros(const char* t, long long n)
{
    const char* p = t;
    for (long long i = 0; *p && i <= n; ++p)
        if ((*p & 0xC0) != 0x80 && ++i > n)
            break;
    return p;
}

} // namespace

long long pisoRemessaBradesco(sqlite3* db, long long banco, long long remessa, const char* arquivo)
{
    // The bank's code of each instruction, once per code.
    std::map<long long, int> codigos;
    sqlite3_stmt* tr = prepara(db,
        "SELECT IB.CODIGO_INSTRUCAO_COBRANCA, IB.CODIGO_INSTRUCAO FROM TORVA_FIN__INSTRUCAO_BANCO IB"
        " JOIN TORVA_FIN__INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = IB.CODIGO_INSTRUCAO_COBRANCA"
        " WHERE IB.CODIGO_BANCO = ? ORDER BY COALESCE(IC.GERA_REMESSA, 0)");
    sqlite3_bind_int64(tr, 1, banco);
    while (sqlite3_step(tr) == SQLITE_ROW)
        codigos[sqlite3_column_int64(tr, 0)] = nulo(tr, 1) ? -1 : int(sqlite3_column_int64(tr, 1));
    sqlite3_finalize(tr);

    sqlite3_stmt* st = prepara(db, kSql);
    sqlite3_bind_int64(st, 1, banco);
    sqlite3_bind_int64(st, 2, remessa);
    std::FILE* f = std::fopen(arquivo, "wb");
    if (!f)
        falha(arquivo, "não abre");
    char linha[402];
    long long linhas = 0;
    char id[17];
    char d[64], d2[64];
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (sqlite3_column_int64(st, kCobreBemX) != 0 || sqlite3_column_int64(st, kLayout) == 2 ||
            sqlite3_column_int64(st, kSacador) == 1 || std::strcmp(texto(st, kModificacao), "A") == 0 ||
            sqlite3_column_int64(st, kCodigo) == 6)
            falha("linha", "caso que o piso não faz");
        const char* carteira = vazio(texto(st, kCarteiraRemessa)) ? texto(st, kCarteiraImpressao) : texto(st, kCarteiraRemessa);
        char* l = linha;
        if (linhas == 0) {
            l = copia(l, "01REMESSA01COBRANCA       ");
            l = num(l, texto(st, kEmpresaBanco), 20);
            l = alfa(l, texto(st, kNomeEmpresa), 30);
            l = alfa(l, "237BRADESCO", 18);
            l = ddmmaa(l, sqlite3_column_double(st, kDataRemessa));
            l = repete(l, ' ', 8);
            l = copia(l, "MX");
            l = num(l, texto(st, kNumeroRemessa), 7);
            l = repete(l, ' ', 277);
            l = copia(l, "000001\r\n");
            std::fwrite(linha, 1, size_t(l - linha), f);
            linhas = 1;
            // the company's identification at the bank, from the first row
            char* i = num(id, carteira, 4);
            i = num(i, texto(st, kAgencia), 5);
            i = num(i, texto(st, kNumeroConta), 7);
            num(i, texto(st, kDigitoConta), 1);
            l = linha;
        }
        ++linhas;
        *l++ = '1';
        l = repete(l, '0', 19);
        std::memcpy(l, id, 17);
        l += 17;
        // the company's number of the title: account (10) and title (15)
        l = zeros(l, sqlite3_column_int64(st, kConta), 10);
        l = zeros(l, sqlite3_column_int64(st, kTitulo), 15);
        l = repete(l, '0', 3);
        const double valor = sqlite3_column_double(st, kValor), multa = sqlite3_column_double(st, kMulta);
        const double pct = std::strcmp(texto(st, kCalculoMulta), "METODO_A") == 0 ? multa : multa / valor * 100;
        const long long multaPct = std::llround(std::round(pct * 100) / 100 * 100);
        if (multaPct > 0) {
            *l++ = '2';
            l = zeros(l, multaPct, 4);
        } else {
            l = repete(l, '0', 5);
        }
        // the bank's title number with its check digit
        const bool imprime = sqlite3_column_int64(st, kImprimeBoleto) == 1;
        if (!imprime) {
            const char* nb = texto(st, kNumeroBanco);
            if (vazio(nb) || std::strcmp(nb, ".") == 0 || std::strcmp(nb, "0") == 0)
                l = repete(l, '0', 12);
            else
                l = alfa(l, nb, 12);
        } else if (nulo(st, kNumeroBanco)) {
            l = repete(l, '0', 12);
        } else {
            digitos(texto(st, kNumeroBanco), d);
            if (!*d)
                std::strcpy(d, "0");
            char base[13];
            esquerda(base, digitos(carteira, d2), 2);
            esquerda(base + 2, d, 11);
            l = esquerda(l, d, 11);
            *l++ = dvBradesco(base, 13);
        }
        l = repete(l, '0', 10);
        *l++ = imprime ? '2' : '1';
        *l++ = 'N';
        l = repete(l, ' ', 11);
        *l++ = '2';
        l = repete(l, ' ', 2);
        auto codigo = codigos.find(sqlite3_column_int64(st, kCodigo));
        l = codigo == codigos.end() || codigo->second < 0 ? repete(l, '0', 2) : zeros(l, codigo->second, 2);
        l = alfa(l, texto(st, kNumeroTitulo), 10);
        l = ddmmaa(l, sqlite3_column_double(st, std::strcmp(texto(st, kVencimentoFat), "O") == 0 ? kVencimentoOriginal : kVencimento));
        l = zeros(l, centavos(valor), 13);
        l = repete(l, '0', 8);
        const char* especie = texto(st, kEspecie);
        l = copia(l, std::strcmp(especie, "DM") == 0 ? "01" : std::strcmp(especie, "NP") == 0 ? "02" : "99");
        *l++ = std::strcmp(texto(st, kAceite), "S") == 0 ? 'A' : 'N';
        l = ddmmaa(l, sqlite3_column_double(st, kEmissao));
        l = num(l, texto(st, kInstrucao1), 2);
        l = num(l, texto(st, kInstrucao2), 2);
        const double moraDiaria = sqlite3_column_double(st, kMora);
        l = zeros(l, std::strcmp(texto(st, kCalculoMora), "METODO_C") == 0 ? centavosDoProduto(valor, moraDiaria)
                                                                            : (partes(moraDiaria, 3) + 5) / 10,
                  13);
        l = nulo(st, kDataDesconto) ? repete(l, '0', 6) : ddmmaa(l, sqlite3_column_double(st, kDataDesconto));
        // the discount (an abatement only an abatement instruction has, which the floor does not write)
        l = zeros(l, centavosDoProduto(valor, sqlite3_column_double(st, kDesconto)), 13);
        l = repete(l, '0', 26);
        const char* tipo = texto(st, kTipoPessoa);
        l = copia(l, std::strcmp(tipo, "F") == 0 ? "01" : std::strcmp(tipo, "J") == 0 ? "02" : "03");
        l = num(l, digitos(texto(st, kCgc), d), 14);
        l = alfa(l, texto(st, kRazao), 40);
        const bool cobranca = !nulo(st, kCobranca);
        const char* rua = texto(st, cobranca ? kEnderecoCob : kEndereco);
        const char* numero = texto(st, cobranca ? kNumeroCob : kNumero);
        {
            // the street cut to leave room for the number, a blank, the number
            char endereco[600];
            const char* fimRua = primeiros(rua, 24 - caracteres(numero));
            const size_t nr = std::min<size_t>(size_t(fimRua - rua), 290), nn = std::min<size_t>(std::strlen(numero), 290);
            std::memcpy(endereco, rua, nr);
            endereco[nr] = ' ';
            std::memcpy(endereco + nr + 1, numero, nn);
            endereco[nr + 1 + nn] = 0;
            l = alfa(l, endereco, 25);
        }
        l = alfa(l, cobranca ? (nulo(st, kCidadeCob) ? " " : texto(st, kCidadeCob)) : texto(st, kCidade), 13);
        l = alfa(l, cobranca ? texto(st, nulo(st, kUfCob) ? kUf : kUfCob) : texto(st, kUfCidade), 2);
        l = repete(l, ' ', 12);
        l = num(l, digitos(texto(st, cobranca ? kCepCob : kCep), d), 8);
        l = repete(l, ' ', 60);
        l = zeros(l, linhas, 6);
        *l++ = '\r';
        *l++ = '\n';
        std::fwrite(linha, 1, size_t(l - linha), f);
    }
    sqlite3_finalize(st);
    ++linhas;
    char* l = linha;
    *l++ = '9';
    l = repete(l, ' ', 393);
    l = zeros(l, linhas, 6);
    *l++ = '\r';
    *l++ = '\n';
    std::fwrite(linha, 1, size_t(l - linha), f);
    std::fclose(f);
    return linhas;
}

} // namespace bench
