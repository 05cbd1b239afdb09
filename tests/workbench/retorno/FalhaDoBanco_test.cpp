// A failure of the database itself in the middle of a return's step: a full
// disk during the import or the processing, a damaged page met during the
// import. The operator's error box says it in Portuguese (the file named,
// never the engine's words, the damaged bytes or a sequence), and nothing of
// the step is kept; with room again the same step goes through whole.
#include "CaminhoRetorno.h"
#include "platform/db/Connection.h"
#include <QFileInfo>
#include <QToolButton>

using namespace workbenchtest;

namespace {

constexpr int kLinhas = 100;

class FalhaDoBanco : public CaminhoRetornoTest {
protected:
    QString arquivoDeCemLinhas()
    {
        copiasDoTitulo1000(2000, kLinhas);
        QList<DetalheRetorno> detalhes;
        for (int k = 2000; k < 2000 + kLinhas; ++k) {
            DetalheRetorno d;
            d.seuNumero = "0000000010" + QByteArray::number(k).rightJustified(15, '0');
            d.nossoNumero = QByteArray::number(k).rightJustified(11, '0');
            detalhes << d;
        }
        return arquivoRetorno(detalhes);
    }
    // What an import and a processing may change.
    QVariantList estado()
    {
        return {valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SITUACAO IS NOT NULL OR NVL(REJEITADO, 0) <> 0"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO"),
                valor("SELECT SUM(NVL(PROCESSADO, 0)) + 10 * SUM(NVL(IMPORTADOS, 0)) + 100 * SUM(NVL(REJEITADOS, 0)) FROM TORVA_FIN.LOG_RETORNO"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ERRO"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ITEM"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.RETORNO WHERE ARQUIVO_RETORNO IS NOT NULL"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO")};
    }
    // The file may grow by `paginas` pages more (besides its free pages).
    void discoCheio(int paginas) { ASSERT_TRUE(testsupport::limitGrowth(db().handle(), paginas)); }
    void discoLivre() { testsupport::noGrowthLimit(db().handle()); }
    // The database file as the connection names it.
    QString banco() const { return QFileInfo(database).canonicalFilePath(); }
    // The last box shown: the error the step ended with. Besides the file's
    // name it holds none of the engine's words and no byte of its own.
    QString caixaDeErro()
    {
        if (dialogs->shown.isEmpty())
            return {};
        const auto& caixa = dialogs->shown.last();
        EXPECT_EQ(caixa.kind, QStringLiteral("message"));
        const QString semArquivo = QString(caixa.text).remove(banco());
        for (const char* palavra : {"database", "disk", "full", "malformed", "image", "SQ_", "Sequência", "Problemas"})
            EXPECT_FALSE(semArquivo.contains(QLatin1String(palavra), Qt::CaseInsensitive)) << palavra << ": " << caixa.text.toStdString();
        for (const QChar ch : semArquivo)
            EXPECT_TRUE(ch.isPrint() || ch == u'\r') << caixa.text.toStdString();
        return caixa.text;
    }
};

} // namespace

TEST_F(FalhaDoBanco, AFullDiskDuringTheImportKeepsNothingAndSaysSo)
{
    const QString arquivo = arquivoDeCemLinhas();
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            const QVariantList antes = estado();
            // Room for the first lines, not for the whole file.
            discoCheio(3);
            dialogs->answerOpen(arquivo);
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("cheio"));
            d.B_ImportarArquivo->click();
            EXPECT_FALSE(dialogs->pending());
            EXPECT_EQ(caixaDeErro(), kel::db::DiskFullError::text(banco()));
            EXPECT_EQ(estado(), antes);
            EXPECT_EQ(d.cdsRetorno.RecordCount(), 0);
            EXPECT_EQ(d.cdsErros.RecordCount(), 0);
            // Room again: the same import, run again, stores the whole file.
            discoLivre();
            importa(d, arquivo);
            EXPECT_EQ(d.cdsRetorno.RecordCount(), kLinhas);
        });
    });
    EXPECT_FALSE(dialogs->pending());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO").toInt(), kLinhas);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ERRO").toInt(), 0);
}

TEST_F(FalhaDoBanco, AFullDiskDuringTheProcessingPostsNothingAndSaysSo)
{
    const QString arquivo = arquivoDeCemLinhas();
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, arquivo);
            ASSERT_EQ(d.cdsRetorno.RecordCount(), kLinhas);
            const QVariantList antes = estado();
            discoCheio(0);
            dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar"));
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("cheio"));
            EXPECT_FALSE(kel::ui::guarded([&] { d.B_ProcessarRetornoClick(); }));
            EXPECT_FALSE(dialogs->pending());
            EXPECT_EQ(caixaDeErro(), kel::db::DiskFullError::text(banco()));
            EXPECT_EQ(estado(), antes);
            EXPECT_TRUE(d.B_ProcessarRetorno->isEnabled());
            // Room again: the same return is processed whole.
            discoLivre();
            processa(d, QStringLiteral("Foram processadas %1 linhas.").arg(kLinhas));
        });
    });
    EXPECT_FALSE(dialogs->pending());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO").toInt(), kLinhas);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ERRO").toInt(), 0);
}

TEST_F(FalhaDoBanco, ADamagedPageMetDuringTheImportNamesTheFileNotASequence)
{
    const QString arquivo = arquivoDeCemLinhas();
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            const QVariantList antes = estado();
            // The sequences' page goes bad under the open connection.
            ASSERT_TRUE(testsupport::damageTable(database, QStringLiteral("SYS$SEQUENCES")));
            dialogs->answerOpen(arquivo);
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("danificado"));
            d.B_ImportarArquivo->click();
            EXPECT_FALSE(dialogs->pending());
            EXPECT_EQ(caixaDeErro(), kel::db::DamagedDatabaseError::text(banco()));
            EXPECT_EQ(estado(), antes);
            EXPECT_EQ(d.cdsRetorno.RecordCount(), 0);
        });
    });
}
