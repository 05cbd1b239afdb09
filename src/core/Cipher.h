#pragma once
#include "core/Error.h"
#include <QString>
#include <functional>

// The reversible text scrambler that stores the homologation keys.
//
// Mode "E" turns a text into upper-case hexadecimal digits: a random starting
// offset, then one two-digit value per character. Mode "D" turns such digits
// back into the text. Any other mode gives "". The key used is the caller's key
// followed by the installation's key, read at every call from the setting
// [cipher] key= (environment variable KELMORAN_CIPHER_KEY first, see
// core/Settings.h); it must be the value the stored texts were made with.
namespace kel::core {

class CipherError : public Error {
public:
    using Error::Error;
};

// Source of the starting offset: a number from 0 to 255.
using CipherRandom = std::function<int()>;

// Errors (CipherError): the installation key is not set; in mode "E" a
// character of code 0 or above 255 (it could not come back as it was); a key
// character above 255; in mode "D" a text that is not such hexadecimal digits.
// Mode "D" of just the two offset digits gives "".
QString Criptografia(const QString& modo, const QString& texto, const QString& chave);
// Same with the offset drawn from `random` (tests).
QString Criptografia(const QString& modo, const QString& texto, const QString& chave, const CipherRandom& random);

} // namespace kel::core
