#include "layouts/readers/abcbrasil/AbcBrasil.h"
#include "layouts/readers/sofisa/Sofisa.h"

// The bank's texts exactly as its layout gives them (trailing blanks included).
namespace kel::retorno::leitor {

// ABC Brasil's tables; Sofisa's text of occurrence 3, code 42, ends in a blank.
const TabelaMotivos& motivosSofisa()
{
    static const TabelaMotivos tabela = motivosAbcBrasil().substitui(
        3, QStringLiteral("42"), QStringLiteral("Título já existente em nossos registros. Nosso número não aceito "));
    return tabela;
}

} // namespace kel::retorno::leitor
