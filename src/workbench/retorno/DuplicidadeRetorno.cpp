/*
 * Looks for an earlier, already processed return of the same account whose stored file equals the
 * given content, and builds the message that names it. SQL narrows the candidates by account and
 * log before any content is compared.
 */
#include "workbench/retorno/DuplicidadeRetorno.h"
#include "platform/db/BlobArmazenado.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include <QIODevice>
#include <vector>

namespace kel::retorno {

double RetornoProcessadoComConteudo(kel::db::Connection& c, double conta, double retorno,
                                    const std::function<QIODevice&()>& conteudo)
{
    // Keys are gathered first, so the query is gone before the comparisons use the same
    // connection.
    std::vector<double> processados;
    {
        kel::db::Query q(&c);
        // One log row with a nonzero PROCESSADO is enough; a null counts as 0.
        q.setSQL(QStringLiteral("SELECT R.SEQUENCIAL_RETORNO FROM TORVA_FIN.RETORNO R "
                                "WHERE R.SEQUENCIAL_CONTA_CORRENTE = :CONTA AND R.SEQUENCIAL_RETORNO <> :RETORNO "
                                "AND R.ARQUIVO_RETORNO IS NOT NULL AND EXISTS (SELECT 1 FROM TORVA_FIN.LOG_RETORNO L "
                                "WHERE L.SEQUENCIAL_RETORNO = R.SEQUENCIAL_RETORNO AND NVL(L.PROCESSADO, 0) <> 0) "
                                "ORDER BY R.SEQUENCIAL_RETORNO"));
        q.ParamByName(QStringLiteral("CONTA")).setAsFloat(conta);
        q.ParamByName(QStringLiteral("RETORNO")).setAsFloat(retorno);
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            processados.push_back(q.Fields(0).AsFloat());
    }
    // Without candidates, conteudo is never called.
    if (processados.empty())
        return 0;
    QIODevice& arquivo = conteudo();
    for (const double anterior : processados) {
        // One device serves every candidate, so each comparison needs it rewound.
        arquivo.seek(0);
        // Any result but Igual moves on; the lowest matching key wins.
        if (kel::db::comparaBlob(c, QStringLiteral("TORVA_FIN.RETORNO"), QStringLiteral("ARQUIVO_RETORNO"),
                                 QStringLiteral("SEQUENCIAL_RETORNO"), anterior, arquivo)
            == kel::db::ComparacaoBlob::Igual)
            return anterior;
    }
    return 0;
}

QString MensagemArquivoJaProcessado(double anterior, const QString& consequencia)
{
    // The trailing \r puts consequencia on its own line.
    return QStringLiteral("Este arquivo já foi processado nesta conta (retorno %1).\r").arg(kel::text::FloatToStr(anterior))
           + consequencia;
}

} // namespace kel::retorno
