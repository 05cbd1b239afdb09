/*
 * Keeps one replaceable factory for the whole program and creates accounts through it.
 */
#include "workbench/remessa/CobreBemX.h"
#include "core/Error.h"

namespace kel::remessa {

FabricaCobreBemX& FabricaContaCorrenteCobreBemX()
{
    static FabricaCobreBemX fabrica;
    return fabrica;
}

std::unique_ptr<ContaCorrenteCobreBemX> CriaContaCorrenteCobreBemX()
{
    const FabricaCobreBemX& fabrica = FabricaContaCorrenteCobreBemX();
    // Calling an empty std::function would throw std::bad_function_call instead of this message.
    if (!fabrica)
        throw kel::core::Error(QStringLiteral("Componente \"CobreBemX.ContaCorrente\" não instalado."));
    auto conta = fabrica();
    // A factory may also return null; callers never receive it.
    if (!conta)
        throw kel::core::Error(QStringLiteral("Componente \"CobreBemX.ContaCorrente\" não instalado."));
    return conta;
}

} // namespace kel::remessa
