// The collection species of a title found by its key is read apart from the
// title and kept through a reader's run: the line gets the same values, of
// the same types, as the title's own lookup gives it, and a run sees the
// species as they stand when it starts.
#include "ContratoDemo.h"
#include "support/TestSupport.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include "platform/ui/DialogService.h"
#include "workbench/retorno/ContratoRetorno.h"
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>

using kel::db::FieldDef;
using kel::db::FieldType;
using kel::retorno::ContratoRetorno;

namespace {

class EspecieDoTitulo : public ContratoDemo {
protected:

    // A line completed from title `titulo` (found first by its key when
    // `porChave`): whether it was found, then every field's value and type.
    QVariantList linha(double titulo, bool porChave)
    {
        c->cdsRetorno.Append();
        c->cdsRetorno.FieldByName(QStringLiteral("CODIGO_OCORRENCIA")).setAsInteger(6);
        c->cdsRetorno.FieldByName(QStringLiteral("VALOR_PAGO")).setAsFloat(90);
        c->cdsRetorno.FieldByName(QStringLiteral("DATA_MOVIMENTO")).setAsDateTime(kel::text::MakeDateTime(QDate(2025, 1, 15)));
        if (porChave)
            EXPECT_EQ(c->LocalizaSequencialTitulo(237, titulo, QString(), 0), titulo);
        QVariantList v{c->BuscaDadosTitulo(10, 10, titulo, true, true, true, true, true)};
        for (int i = 0; i < c->cdsRetorno.FieldCount(); ++i) {
            const kel::db::Field& f = c->cdsRetorno.Fields(i);
            if (f.FieldName() != QStringLiteral("ID_ARQUIVO_RETORNO"))
                v << f.FieldName() << f.Value() << f.Value().typeId();
        }
        c->cdsRetorno.Cancel();
        return v;
    }
    QVariant carteiraDaLinha(double titulo)
    {
        c->cdsRetorno.Append();
        c->cdsRetorno.FieldByName(QStringLiteral("CODIGO_OCORRENCIA")).setAsInteger(6);
        EXPECT_EQ(c->LocalizaSequencialTitulo(237, titulo, QString(), 0), titulo);
        c->BuscaDadosTitulo(10, 10, titulo, true, true, true, true, true);
        const QVariant v = c->cdsRetorno.FieldByName(QStringLiteral("CARTEIRA_TITULO")).Value();
        c->cdsRetorno.Cancel();
        return v;
    }
};

} // namespace

// Every kind of species' key a title can hold: a species, a species that is
// not there, none, one of another portfolio, one written as a text or as a
// text of no number; inside a run and outside one.
TEST_F(EspecieDoTitulo, TheLineIsTheOneTheTitlesOwnLookupGives)
{
    const char* const especies[] = {"1", "3", "999", "NULL", "2.0", "'1'", "'x'"};
    for (const bool corrida : {false, true}) {
        std::optional<ContratoRetorno::CacheCadastros> cadastros;
        if (corrida)
            cadastros.emplace(*c);
        for (const char* e : especies) {
            SCOPED_TRACE(std::string(e) + (corrida ? " in a run" : ""));
            // (straight to the engine, past the column's rules, as another program could write it)
            const QByteArray sql = QStringLiteral("UPDATE TORVA_FIN__TITULO_RECEBER SET ID_ESPECIE_COBRANCA = %1 "
                                                  "WHERE SEQUENCIAL_TITULO_RECEBER = 1000").arg(QLatin1String(e)).toUtf8();
            ASSERT_EQ(sqlite3_exec(m_conn->handle(), sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << e;
            const QVariantList proprio = linha(1000, false);
            EXPECT_EQ(linha(1000, true), proprio);
            // (the same line once more: the kept species)
            EXPECT_EQ(linha(1000, true), proprio);
        }
    }
}

TEST_F(EspecieDoTitulo, ARunSeesTheSpeciesAsTheyStandWhenItStarts)
{
    executa("UPDATE TORVA_FIN.TITULO_RECEBER SET ID_ESPECIE_COBRANCA = 1 WHERE SEQUENCIAL_TITULO_RECEBER = 1000");
    {
        ContratoRetorno::CacheCadastros cadastros(*c);
        EXPECT_EQ(carteiraDaLinha(1000).toInt(), 9);
    }
    executa("UPDATE TORVA_FIN.ESPECIE_COBRANCA SET CODIGO_CARTEIRA = 17 WHERE ID_ESPECIE_COBRANCA = 1");
    {
        ContratoRetorno::CacheCadastros cadastros(*c);
        EXPECT_EQ(carteiraDaLinha(1000).toInt(), 17);
        executa("DELETE FROM TORVA_FIN.ESPECIE_COBRANCA WHERE ID_ESPECIE_COBRANCA = 1");
    }
    {
        ContratoRetorno::CacheCadastros cadastros(*c);
        EXPECT_EQ(carteiraDaLinha(1000).toInt(), 0);   // no species: no data for the line
    }
    // Outside a run every line reads it.
    executa("INSERT INTO TORVA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, CODIGO_CARTEIRA) VALUES (1, 109)");
    EXPECT_EQ(carteiraDaLinha(1000).toInt(), 109);
    executa("UPDATE TORVA_FIN.ESPECIE_COBRANCA SET CODIGO_CARTEIRA = 9 WHERE ID_ESPECIE_COBRANCA = 1");
    EXPECT_EQ(carteiraDaLinha(1000).toInt(), 9);
}
