#pragma once
#include <QString>
#include <functional>

class QIODevice;

namespace kel::db {
class Connection;
}

// A bank's file posted once per account: whatever name a copy of it carries,
// its contents are those of a return already processed in the account. Both
// the import and the processing ask it inside their transaction, holding the
// write lock, so that another user's run cannot land between the question
// and the step that relies on the answer.
namespace kel::retorno {

// The key of a processed return of account `conta`, other than `retorno`,
// whose stored contents are the bytes `conteudo` gives from its start; 0
// when there is none. `conteudo` is asked for only when the account has such
// a return to compare with; each comparison reads the stored contents in
// pieces, and a return of another size is told apart without reading them.
double RetornoProcessadoComConteudo(kel::db::Connection& c, double conta, double retorno,
                                    const std::function<QIODevice&()>& conteudo);

// "Este arquivo já foi processado nesta conta (retorno N)." followed by what
// the refused step does not do.
QString MensagemArquivoJaProcessado(double anterior, const QString& consequencia);

} // namespace kel::retorno
