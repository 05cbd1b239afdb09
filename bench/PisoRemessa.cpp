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
#include <map>
#include <sqlite3.h>
#include <string>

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

// Upper case (a-z and the accented letters of Latin-1).
unsigned maiuscula(unsigned c)
{
    if (c >= 'a' && c <= 'z')
        return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 32;
    return c;
}

// An upper-case letter without its accent.
unsigned semAcento(unsigned c)
{
    if (c >= 0xC0 && c <= 0xC6) return 'A';
    if (c == 0xC7) return 'C';
    if (c >= 0xC8 && c <= 0xCB) return 'E';
    if (c >= 0xCC && c <= 0xCF) return 'I';
    if (c == 0xD1) return 'N';
    if ((c >= 0xD2 && c <= 0xD6) || c == 0xD8) return 'O';
    if (c >= 0xD9 && c <= 0xDC) return 'U';
    if (c == 0xDD) return 'Y';
    return c;
}

// The text as code points: upper-cased and cleaned of accents when asked.
std::u32string pontos(const char* t, bool limpa)
{
    std::u32string r;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(t); *p;) {
        unsigned c = proximo(p);
        if (limpa)
            c = semAcento(maiuscula(c));
        r += char32_t(c);
    }
    return r;
}

// Trimmed of every character up to the blank, on both ends.
std::u32string apara(const std::u32string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && s[b] <= U' ')
        ++b;
    while (e > b && s[e - 1] <= U' ')
        --e;
    return s.substr(b, e - b);
}

// The field: trimmed, cut to n, padded on the right with blanks (A) or on the
// left with zeros (N); as Windows-1252 bytes ("?" outside it).
void campo(std::string& linha, const std::u32string& valor, int n, bool numerico)
{
    const std::u32string t = apara(valor);
    const size_t usados = t.size() < size_t(n) ? t.size() : size_t(n);
    if (numerico)
        linha.append(size_t(n) - usados, '0');
    for (size_t i = 0; i < usados; ++i)
        linha += t[i] < 0x100 ? char(t[i]) : '?';
    if (!numerico)
        linha.append(size_t(n) - usados, ' ');
}

void alfa(std::string& l, const char* t, int n) { campo(l, pontos(t, true), n, false); }
void num(std::string& l, const std::string& t, int n) { campo(l, pontos(t.c_str(), false), n, true); }

std::string digitos(const char* t)
{
    std::string r;
    for (; *t; ++t)
        if (*t >= '0' && *t <= '9')
            r += *t;
    return r;
}

std::string zeros(long long v, int n)
{
    char b[32];
    std::snprintf(b, sizeof b, "%0*lld", n, v);
    return b;
}

long long centavos(double v) { return std::llround(v * 100); }

// A Julian day of the engine as DDMMYY.
std::string ddmmaa(double jd)
{
    const long long z = std::llround(jd + 0.5 - 0.0000001 > 0 ? std::floor(jd + 0.5) : 0);
    long long a = z + 32044, b = (4 * a + 3) / 146097, c = a - 146097 * b / 4;
    long long d = (4 * c + 3) / 1461, e = c - 1461 * d / 4, m = (5 * e + 2) / 153;
    const long long dia = e - (153 * m + 2) / 5 + 1, mes = m + 3 - 12 * (m / 10), ano = 100 * b + d - 4800 + m / 10;
    char r[8];
    std::snprintf(r, sizeof r, "%02lld%02lld%02lld", dia, mes, ano % 100);
    return r;
}

// Bradesco's check digit over portfolio (2) and number (11), weights 2..7.
char dvBradesco(const std::string& base)
{
    int soma = 0, peso = 2;
    for (size_t i = base.size(); i-- > 0;) {
        soma += (base[i] - '0') * peso;
        peso = peso == 7 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return r == 0 ? '0' : r == 1 ? 'P' : char('0' + 11 - r);
}

std::string esquerda(const std::string& d, size_t n)
{
    return d.size() >= n ? d.substr(d.size() - n) : std::string(n - d.size(), '0') + d;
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

// The first n characters of UTF-8 text.
std::string primeiros(const char* t, long long n)
{
    const char* p = t;
    for (long long i = 0; *p && i <= n; ++p)
        if ((*p & 0xC0) != 0x80 && ++i > n)
            break;
    return std::string(t, size_t(p - t));
}

} // namespace

long long pisoRemessaBradesco(sqlite3* db, long long banco, long long remessa, const char* arquivo)
{
    // The bank's code of each instruction, once per code.
    std::map<long long, std::string> codigos;
    sqlite3_stmt* tr = prepara(db,
        "SELECT IB.CODIGO_INSTRUCAO_COBRANCA, IB.CODIGO_INSTRUCAO FROM TORVA_FIN__INSTRUCAO_BANCO IB"
        " JOIN TORVA_FIN__INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = IB.CODIGO_INSTRUCAO_COBRANCA"
        " WHERE IB.CODIGO_BANCO = ? ORDER BY COALESCE(IC.GERA_REMESSA, 0)");
    sqlite3_bind_int64(tr, 1, banco);
    while (sqlite3_step(tr) == SQLITE_ROW)
        codigos[sqlite3_column_int64(tr, 0)] = nulo(tr, 1) ? "" : zeros(sqlite3_column_int64(tr, 1), 2);
    sqlite3_finalize(tr);

    sqlite3_stmt* st = prepara(db, kSql);
    sqlite3_bind_int64(st, 1, banco);
    sqlite3_bind_int64(st, 2, remessa);
    std::FILE* f = std::fopen(arquivo, "wb");
    if (!f)
        falha(arquivo, "não abre");
    std::string l;
    l.reserve(512);
    long long linhas = 0;
    std::string id;
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (sqlite3_column_int64(st, kCobreBemX) != 0 || sqlite3_column_int64(st, kLayout) == 2 ||
            sqlite3_column_int64(st, kSacador) == 1 || std::strcmp(texto(st, kModificacao), "A") == 0)
            falha("linha", "caso que o piso não faz");
        const std::string carteira = [&] {
            const std::u32string r = apara(pontos(texto(st, kCarteiraRemessa), false));
            return r.empty() ? std::string(texto(st, kCarteiraImpressao)) : std::string(texto(st, kCarteiraRemessa));
        }();
        if (linhas == 0) {
            std::string dataRemessa = ddmmaa(sqlite3_column_double(st, kDataRemessa));
            l.assign("01REMESSA01COBRANCA       ");
            num(l, texto(st, kEmpresaBanco), 20);
            alfa(l, texto(st, kNomeEmpresa), 30);
            alfa(l, "237BRADESCO", 18);
            l += dataRemessa;
            l.append(8, ' ');
            l += "MX";
            num(l, texto(st, kNumeroRemessa), 7);
            l.append(277, ' ');
            l += "000001\r\n";
            std::fwrite(l.data(), 1, l.size(), f);
            linhas = 1;
            // the company's identification at the bank, from the first row
            num(id, carteira, 4);
            num(id, texto(st, kAgencia), 5);
            num(id, texto(st, kNumeroConta), 7);
            num(id, texto(st, kDigitoConta), 1);
        }
        ++linhas;
        l.assign("1");
        l.append(19, '0');
        l += id;
        alfa(l, (esquerda(std::to_string(sqlite3_column_int64(st, kConta)), 10) +
                 esquerda(std::to_string(sqlite3_column_int64(st, kTitulo)), 15)).c_str(), 25);
        l += "000";
        const double valor = sqlite3_column_double(st, kValor), multa = sqlite3_column_double(st, kMulta);
        const double pct = std::strcmp(texto(st, kCalculoMulta), "METODO_A") == 0 ? multa : multa / valor * 100;
        const long long multaPct = std::llround(std::round(pct * 100) / 100 * 100);
        if (multaPct > 0) {
            l += '2';
            num(l, zeros(multaPct, 4), 4);
        } else {
            l += "00000";
        }
        // the bank's title number with its check digit
        const bool imprime = sqlite3_column_int64(st, kImprimeBoleto) == 1;
        std::string nosso;
        if (!imprime) {
            nosso = nulo(st, kNumeroBanco) || std::strcmp(texto(st, kNumeroBanco), ".") == 0 ? "0" : texto(st, kNumeroBanco);
        } else if (!nulo(st, kNumeroBanco)) {
            std::string nb = digitos(texto(st, kNumeroBanco));
            if (nb.empty())
                nb = "0";
            const std::string n = esquerda(nb, 11);
            nosso = n + dvBradesco(esquerda(digitos(carteira.c_str()), 2) + n);
        }
        if (nosso.empty() || nosso == "." || nosso == "0")
            l.append(12, '0');
        else
            alfa(l, nosso.c_str(), 12);
        l.append(10, '0');
        l += imprime ? '2' : '1';
        l += 'N';
        l.append(11, ' ');
        l += '2';
        l += "  ";
        auto codigo = codigos.find(sqlite3_column_int64(st, kCodigo));
        num(l, codigo == codigos.end() ? std::string() : codigo->second, 2);
        alfa(l, texto(st, kNumeroTitulo), 10);
        double vencimento = sqlite3_column_double(st, std::strcmp(texto(st, kVencimentoFat), "O") == 0 ? kVencimentoOriginal : kVencimento);
        if (sqlite3_column_int64(st, kCodigo) == 6)
            falha("linha", "alteração de vencimento: o piso não a faz");
        l += ddmmaa(vencimento);
        l += zeros(centavos(valor), 13);
        l.append(8, '0');
        const char* especie = texto(st, kEspecie);
        l += std::strcmp(especie, "DM") == 0 ? "01" : std::strcmp(especie, "NP") == 0 ? "02" : "99";
        l += std::strcmp(texto(st, kAceite), "S") == 0 ? 'A' : 'N';
        l += ddmmaa(sqlite3_column_double(st, kEmissao));
        num(l, texto(st, kInstrucao1), 2);
        num(l, texto(st, kInstrucao2), 2);
        const double moraDiaria = sqlite3_column_double(st, kMora);
        const double mora = std::strcmp(texto(st, kCalculoMora), "METODO_C") == 0 ? valor * moraDiaria / 100 : moraDiaria;
        l += zeros(std::llround(mora * 100), 13);
        l += nulo(st, kDataDesconto) ? std::string("000000") : ddmmaa(sqlite3_column_double(st, kDataDesconto));
        // the discount (and the abatement, which an abatement instruction alone has) by the rule of the discounted collection
        const long long desconto = std::llround(valor * sqlite3_column_double(st, kDesconto) / 100 * 100);
        l += zeros(desconto, 13);
        l.append(13, '0');
        l.append(13, '0');
        const char* tipo = texto(st, kTipoPessoa);
        l += std::strcmp(tipo, "F") == 0 ? "01" : std::strcmp(tipo, "J") == 0 ? "02" : "03";
        num(l, digitos(texto(st, kCgc)), 14);
        alfa(l, texto(st, kRazao), 40);
        const bool cobranca = !nulo(st, kCobranca);
        const char* rua = texto(st, cobranca ? kEnderecoCob : kEndereco);
        const char* numero = texto(st, cobranca ? kNumeroCob : kNumero);
        alfa(l, (primeiros(rua, 24 - caracteres(numero)) + " " + numero).c_str(), 25);
        alfa(l, cobranca ? (nulo(st, kCidadeCob) ? " " : texto(st, kCidadeCob)) : texto(st, kCidade), 13);
        alfa(l, cobranca ? texto(st, nulo(st, kUfCob) ? kUf : kUfCob) : texto(st, kUfCidade), 2);
        l.append(12, ' ');
        num(l, digitos(texto(st, cobranca ? kCepCob : kCep)), 8);
        l.append(60, ' ');
        l += zeros(linhas, 6);
        l += "\r\n";
        std::fwrite(l.data(), 1, l.size(), f);
    }
    sqlite3_finalize(st);
    ++linhas;
    l.assign("9");
    l.append(393, ' ');
    l += zeros(linhas, 6);
    l += "\r\n";
    std::fwrite(l.data(), 1, l.size(), f);
    std::fclose(f);
    return linhas;
}

} // namespace bench
