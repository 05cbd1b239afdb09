#include "core/Cipher.h"

#include "core/Settings.h"

#include <QRandomGenerator>

namespace kel::core {

namespace {

QString fullKey(const QString& callerKey)
{
    QString installation;
    try {
        // Read as written: a blank at either end is part of the key.
        installation = requireSetting(QStringLiteral("cipher"), QStringLiteral("key"), "KELMORAN_CIPHER_KEY", Blanks::Kept,
                                      Kind::Secret);
    } catch (const UnsafeSettingsFile& e) {
        throw CipherError(e.message());
    } catch (const SettingsError& e) {
        throw CipherError(QStringLiteral("A chave de criptografia da instalação não está configurada. %1")
                              .arg(e.message()));
    }
    const QString key = callerKey + installation;
    for (QChar k : key)
        if (k.unicode() > 255)
            // The key is a secret: say what is wrong, never what it holds.
            throw CipherError(QStringLiteral("A chave de criptografia contém um caractere de código acima de 255."));
    return key;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// One value of one or two hexadecimal digits.
int hexValue(const QString& text, qsizetype pos)
{
    const QString pair = text.mid(pos, 2);
    int v = 0;
    for (QChar c : pair) {
        const int d = hexDigit(c);
        if (d < 0)
            throw CipherError(QStringLiteral("'%1' não é um valor hexadecimal válido (texto cifrado inválido).").arg(pair));
        v = v * 16 + d;
    }
    return v;
}

QString hex2(int v) { return QStringLiteral("%1").arg(v, 2, 16, QChar(u'0')).toUpper(); }

QString encipher(const QString& text, const QString& key, int r)
{
    QString out = hex2(r);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int c = text[i].unicode();
        if (c == 0 || c > 255)
            throw CipherError(QStringLiteral("O caractere de código %1 na posição %2 não pode ser cifrado "
                                             "(só caracteres de código 1 a 255).")
                                  .arg(c)
                                  .arg(i + 1));
        const int k = key[i % key.size()].unicode();
        const int t = ((r + c) % 255) ^ k;
        out += hex2(t);
        r = t;
    }
    return out;
}

QString decipher(const QString& text, const QString& key)
{
    if (text.size() < 2)
        throw CipherError(QStringLiteral("Texto cifrado inválido: falta o deslocamento inicial."));
    int r = hexValue(text, 0);
    QString out;
    int n = 0;
    // The first pair is always read (a lone digit there is a one-digit
    // value); every later pair only when it starts before the last character,
    // so a lone digit at the end of a longer text is not read.
    for (qsizetype pos = 2; pos < text.size() && (pos == 2 || pos + 1 < text.size()); pos += 2, ++n) {
        const int v = hexValue(text, pos);
        const int d = v ^ key[n % key.size()].unicode();
        int c = r < d ? d - r : d - r + 255;
        // Enciphering adds modulo 255, so code 255 after an offset of 255
        // comes out as 0; the plain text never holds code 0.
        if (c == 0)
            c = 255;
        out += QChar(char16_t(c));
        r = v;
    }
    return out;
}

} // namespace

QString Criptografia(const QString& modo, const QString& texto, const QString& chave, const CipherRandom& random)
{
    if (modo == QLatin1String("E")) {
        const QString key = fullKey(chave);
        const int r = random();
        if (r < 0 || r > 255)
            throw CipherError(QStringLiteral("Deslocamento inicial fora de 0 a 255: %1").arg(r));
        return encipher(texto, key, r);
    }
    if (modo == QLatin1String("D"))
        return decipher(texto, fullKey(chave));
    return QString();
}

QString Criptografia(const QString& modo, const QString& texto, const QString& chave)
{
    return Criptografia(modo, texto, chave, [] { return int(QRandomGenerator::global()->bounded(256)); });
}

} // namespace kel::core
