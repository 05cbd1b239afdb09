// Stands between the library and Qt's PBKDF2, so that a test can count the
// derivations a login costs, without changing what the call does.
#include "DigestProbe.h"

#include <QPasswordDigestor>
#include <dlfcn.h>

namespace digestprobe {

QList<int>& iterations()
{
    static QList<int> list;
    return list;
}

} // namespace digestprobe

QByteArray QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Algorithm algorithm, const QByteArray& data,
                                              const QByteArray& salt, int iterations, quint64 dkLen)
{
    using Fn = QByteArray (*)(QCryptographicHash::Algorithm, const QByteArray&, const QByteArray&, int, quint64);
    static const Fn real = reinterpret_cast<Fn>(
        dlsym(RTLD_NEXT, "_ZN17QPasswordDigestor15deriveKeyPbkdf2EN18QCryptographicHash9AlgorithmERK10QByteArrayS4_iy"));
    digestprobe::iterations().append(iterations);
    return real(algorithm, data, salt, iterations, dkLen);
}
