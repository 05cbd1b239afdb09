#include "layouts/readers/frame/Conversoes.h"
#include "platform/text/Cp1252.h"
#include <QtEndian>
#include <cstdlib>
#include <cstring>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kel::retorno::leitor {

QString decodifica(QByteArrayView bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return kel::text::decodeCp1252(bytes.toByteArray());
    return QString::fromLatin1(bytes);
}

void decodificaEm(QString& s, QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    if (n == 0) {
        s = decodifica(bytes);
        return;
    }
    s.resize(n);   // its own buffer, kept when large enough
    char16_t* d = reinterpret_cast<char16_t*>(s.data());
    const char* b = bytes.data();
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight characters at a time, widened to 16 bits; a byte of 0x80 or above
    // (no ASCII) leaves it to the decoding.
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i oito = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + i));
        if (_mm_movemask_epi8(oito) != 0) {
            s = decodifica(bytes);
            return;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_unpacklo_epi8(oito, zero));
    }
#endif
    for (; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(b[i]);
        if (c >= 0x80) {
            s = decodifica(bytes);
            return;
        }
        d[i] = c;
    }
}

QString texto(QByteArrayView linha, int p, int n)
{
    return decodifica(apara(fatia(linha, p, n)));
}

namespace {

bool digito(char c)
{
    return c >= '0' && c <= '9';
}

// Eight characters that are all digits, as their value; the first `zeros`
// of them taken as "0" whatever they are.
Q_ALWAYS_INLINE bool oitoAlgarismos(const char* p, quint64& valor, int zeros = 0)
{
    quint64 x;
    std::memcpy(&x, p, 8);
    x = qFromLittleEndian(x);   // the first character in the low byte
    if (zeros > 0) {
        const quint64 baixos = (quint64(1) << (8 * zeros)) - 1;   // zeros < 8
        x = (x & ~baixos) | (0x3030303030303030ULL & baixos);
    }
    // Every byte 0x30..0x39: its high half is 3, and still 3 after adding 6.
    if ((x & 0xF0F0F0F0F0F0F0F0ULL) != 0x3030303030303030ULL ||
        ((x + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) != 0x3030303030303030ULL)
        return false;
    x &= 0x0F0F0F0F0F0F0F0FULL;
    x = (x * 10 + (x >> 8)) & 0x00FF00FF00FF00FFULL;       // pairs
    x = (x * 100 + (x >> 16)) & 0x0000FFFF0000FFFFULL;     // fours
    valor = (x * 10000 + (x >> 32)) & 0xFFFFFFFFULL;       // eight
    return true;
}

// Checks the form of a number; true with the value of a plain run of digits
// (up to 18) in *inteiro when the text is only that.
bool formaNumero(QByteArrayView s, bool& soDigitos, qint64& inteiro)
{
    // The usual field, a plain run of digits, in one pass (eight at a time).
    if (s.size() > 0 && s.size() <= 18) {
        const char* d = s.data();
        qint64 v = 0;
        qsizetype k = 0;
        quint64 oito = 0;
        for (; k + 8 <= s.size() && oitoAlgarismos(d + k, oito); k += 8)
            v = v * 100000000 + qint64(oito);
        // The last few of a longer run: the eight characters that end it, the
        // ones already read taken as zeros.
        const qsizetype resto = s.size() - k;
        if (k >= 8 && resto > 0 && resto < 8 && oitoAlgarismos(d + s.size() - 8, oito, int(8 - resto))) {
            static constexpr qint64 potencias[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
            v = v * potencias[resto] + qint64(oito);
            k = s.size();
        }
        for (; k < s.size(); ++k) {
            const unsigned algarismo = unsigned(static_cast<unsigned char>(d[k])) - unsigned('0');
            if (algarismo > 9)
                break;
            v = v * 10 + algarismo;
        }
        if (k == s.size()) {
            soDigitos = true;
            inteiro = v;
            return true;
        }
    }
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-'))
        ++i;
    const qsizetype inicioInteira = i;
    while (i < n && digito(s[i]))
        ++i;
    qsizetype digitos = i - inicioInteira;
    soDigitos = inicioInteira == 0 && i == n && digitos > 0 && digitos <= 18;
    if (soDigitos) {
        inteiro = 0;
        for (char c : s)
            inteiro = inteiro * 10 + (c - '0');
        return true;
    }
    if (i < n && s[i] == ',') {
        ++i;
        const qsizetype inicioFracao = i;
        while (i < n && digito(s[i]))
            ++i;
        digitos += i - inicioFracao;
    }
    if (digitos == 0)
        return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            ++i;
        const qsizetype inicioExpoente = i;
        while (i < n && digito(s[i]))
            ++i;
        if (i == inicioExpoente)
            return false;
    }
    return i == n;
}

double converte(QByteArrayView s)
{
    std::string t(s.data(), size_t(s.size()));
    for (char& c : t)
        if (c == ',')
            c = '.';
    return std::strtod(t.c_str(), nullptr);
}

} // namespace

double numero(QByteArrayView s)
{
    bool soDigitos = false;
    qint64 inteiro = 0;
    if (!formaNumero(s, soDigitos, inteiro))
        return 0;
    return soDigitos ? double(inteiro) : converte(s);
}

double valor(QByteArrayView s)
{
    bool soDigitos = false;
    qint64 inteiro = 0;
    if (!formaNumero(s, soDigitos, inteiro))
        return 0;
    return soDigitos ? double(inteiro) / 100.0 : converte(s) / 100.0;
}

qsizetype foraDeValor(QByteArrayView s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    for (; i < s.size(); ++i)
        if (!digito(s[i]))
            return i;
    return -1;
}

int anoNaJanela(int aa, int base)
{
    int ano = aa + 100 * (base / 100);
    if (ano < base)
        ano += 100;
    return ano;
}

namespace {

// One part of a date: blanks before it ignored, then one or more digits and
// nothing else; -1 when it is not that.
int parte(QByteArrayView s, int& digitos)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    if (i == s.size())
        return -1;
    int v = 0;
    digitos = 0;
    for (; i < s.size(); ++i) {
        if (!digito(s[i]))
            return -1;
        v = v * 10 + (s[i] - '0');
        ++digitos;
    }
    return v;
}

std::optional<QDate> dataDe(QByteArrayView dia, QByteArrayView mes, QByteArrayView ano, int base)
{
    int nd = 0, nm = 0, na = 0;
    const int d = parte(dia, nd), m = parte(mes, nm);
    int a = parte(ano, na);
    if (d < 0 || m < 0 || a < 0)
        return std::nullopt;
    if (na <= 2)
        a = anoNaJanela(a, base);
    const QDate data(a, m, d);
    if (!data.isValid())
        return std::nullopt;
    return data;
}

QByteArrayView pedaco(QByteArrayView s, int inicio, int n)
{
    if (inicio >= s.size())
        return {};
    return s.sliced(inicio, std::min<qsizetype>(n, s.size() - inicio));
}

} // namespace

std::optional<QDate> dataDDMMAA(QByteArrayView t, int base)
{
    if (t == QByteArrayView("000000"))
        return std::nullopt;
    return dataDe(pedaco(t, 0, 2), pedaco(t, 2, 2), pedaco(t, 4, 2), base);
}

std::optional<QDate> dataDDMMAAAA(QByteArrayView t, int base)
{
    if (t == QByteArrayView("00000000"))
        return std::nullopt;
    return dataDe(pedaco(t, 0, 2), pedaco(t, 2, 2), pedaco(t, 4, 4), base);
}

std::optional<QDate> dataAAAAMMDD(QByteArrayView t)
{
    if (t.isEmpty() || t == QByteArrayView("000000") || t == QByteArrayView("00000000"))
        return std::nullopt;
    int na = 0, nm = 0, nd = 0;
    const int a = parte(pedaco(t, 0, 4), na), m = parte(pedaco(t, 4, 2), nm), d = parte(pedaco(t, 6, 2), nd);
    if (a < 0 || m < 0 || d < 0 || na != 4)
        return std::nullopt;
    const QDate data(a, m, d);
    if (!data.isValid())
        return std::nullopt;
    return data;
}

} // namespace kel::retorno::leitor
