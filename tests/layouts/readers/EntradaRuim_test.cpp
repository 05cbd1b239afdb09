// Bad input for every reader of the CNAB 240, Bradesco-format, Itaú, Santander,
// Banco do Brasil, Caixa and Safra families: an empty file, lines cut short,
// letters where amounts, dates and keys stand, unknown occurrence and reason
// codes. No reader fails, no detail record goes missing without an error row,
// and the counts tell what happened.
#include "layouts/readers/ReaderFixture.h"
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaAthena.h"
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaBocomBBM.h"
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaFinaxis.h"
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaOuribank.h"
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaQIQuata.h"
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaRedFactoring.h"
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaSifraOpiniao.h"
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaSulInvest.h"
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaUY3.h"
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaValeCred.h"
#include "layouts/readers/brasil/U_ImportaRetornoCobrancaBrasil.h"
#include "layouts/readers/brasil/U_ImportaRetornoCobrancaFIDCSEXODUS.h"
#include "layouts/readers/caixa/U_ImportaRetornoCobrancaCaixa.h"
#include "layouts/readers/caixa/U_ImportaRetornoCobrancaCaixaV2.h"
#include "layouts/readers/cnab240/U_ImportaRetornoCobrancaCNAB240.h"
#include "layouts/readers/cnab240/U_ImportaRetornoCobrancaSicoob.h"
#include "layouts/readers/itau/U_ImportaRetornoCobrancaItauVersaoJan00.h"
#include "layouts/readers/itau/U_ImportaRetornoCobrancaUbsPactual.h"
#include "layouts/readers/itau/U_ImportaRetornoCobrancaVoiter.h"
#include "layouts/readers/safra/U_ImportaRetornoCobrancaSafra.h"
#include "layouts/readers/safra/U_ImportaRetornoCobrancaSafrav1.h"
#include "layouts/readers/santander/U_ImportaRetornoCobrancaBanespa.h"
#include "layouts/readers/santander/U_ImportaRetornoCobrancaSantander.h"
#include "host/LayoutExports.h"

using namespace readertest;
using namespace kel::retorno::leitor;

namespace {

struct Leitor {
    const Cartao& (*cartao)();
    char tipo;      // record type of a detail ('T': CNAB 240 segments)
    int item;
};

const Leitor kLeitores[] = {
    {U_ImportaRetornoCobrancaCNAB240::cartao, 'T', cnab240},
    {U_ImportaRetornoCobrancaCNAB240::cartao, 'T', cnab400},
    {U_ImportaRetornoCobrancaSicoob::cartao, 'T', cnab240},
    {U_ImportaRetornoCobrancaSicoob::cartao, '1', cnab400},
    {U_ImportaRetornoCobrancaAthena::cartao, '1', cnab400},
    {U_ImportaRetornoCobrancaBocomBBM::cartao, '1', cnab444},
    {U_ImportaRetornoCobrancaSulInvest::cartao, '1', cnab400},
    {U_ImportaRetornoCobrancaValeCred::cartao, '1', cnab400},
    {U_ImportaRetornoCobrancaSifraOpiniao::cartao, '1', cnab400},
    {U_ImportaRetornoCobrancaRedFactoring::cartao, '1', cnab400},
    {U_ImportaRetornoCobrancaQIQuata::cartao, '1', cnab400},
    {U_ImportaRetornoCobrancaUY3::cartao, '1', cnab400},
    {U_ImportaRetornoCobrancaFinaxis::cartao, '1', cnab400},
    {U_ImportaRetornoCobrancaOuribank::cartao, '1', cnab400},
    {U_ImportaRetornoCobrancaItauVersaoJan00::cartao, '1', cnab400},
    {U_ImportaRetornoCobrancaUbsPactual::cartao, '1', cnab400},
    {U_ImportaRetornoCobrancaVoiter::cartao, '1', cnab400},
    {U_ImportaRetornoCobrancaSantander::cartao, '1', cnab400},
    {U_ImportaRetornoCobrancaBanespa::cartao, '1', cnab400},
    {U_ImportaRetornoCobrancaBrasil::cartao, '7', cnab400},
    {U_ImportaRetornoCobrancaFIDCSEXODUS::cartao, '1', cnab400},
    {U_ImportaRetornoCobrancaCaixa::cartao, '1', cnab400},
    {U_ImportaRetornoCobrancaCaixaV2::cartao, '1', cnab400},
    {U_ImportaRetornoCobrancaSafra::cartao, '1', cnab400},
    {U_ImportaRetornoCobrancaSafrav1::cartao, '1', cnab400},
};

// Detail records of a reader with `corpo` after their record type (CNAB 240:
// a segment T and its U, `corpo` after the segment letter), cut to `largura`.
QList<QByteArray> detalhes(const Leitor& r, const QByteArray& corpo, int largura)
{
    if (r.tipo == 'T') {
        QList<QByteArray> par;
        for (char segmento : {'T', 'U'}) {
            QByteArray l = "0010001" + QByteArray("3") + "00001" + QByteArray(1, segmento) + corpo;
            par << l.left(largura);
        }
        return par;
    }
    return {(QByteArray(1, r.tipo) + corpo).left(largura)};
}

class EntradaRuimTest : public LeitorTest {};

} // namespace

TEST_F(EntradaRuimTest, EveryReaderIsExported)
{
    const QStringList exportacoes = kel::host::exportsRetorno();
    QSet<QString> vistas;
    for (const Leitor& r : kLeitores) {
        EXPECT_TRUE(exportacoes.contains(r.cartao().exportacao)) << r.cartao().exportacao.toStdString();
        vistas.insert(r.cartao().exportacao);
    }
    EXPECT_EQ(vistas.size(), 23);   // Bradesco's own card is tested with its reader
}

TEST_F(EntradaRuimTest, AnEmptyFileReadsNothing)
{
    for (const Leitor& r : kLeitores) {
        SCOPED_TRACE(r.cartao().exportacao.toStdString());
        EXPECT_NO_THROW(leArquivo(r.cartao(), {}, r.item));
        EXPECT_TRUE(gravadas().isEmpty());
        EXPECT_EQ(m_contrato->ProgressaoImportacao.Max, 0);
        EXPECT_EQ(m_contrato->ProgressaoImportacao.Position, 0);
        EXPECT_EQ(m_contrato->LinhasArquivo, 0);
        EXPECT_EQ(m_contrato->LinhasGravadas, 0);
        EXPECT_EQ(m_contrato->LinhasIgnoradas, 0);
    }
}

TEST_F(EntradaRuimTest, ShortLinesLettersAndUnknownCodesAreStoredOrTold)
{
    QByteArray letras(440, 'X');
    QByteArray noves(440, '9');         // unknown occurrence 99, reasons 99, dates 99/99/99
    QByteArray acentos(440, '\xC7');    // "Ç" in every position
    QByteArray misto(440, ' ');
    for (int i = 0; i < misto.size(); i += 7)
        misto.replace(i, 3, "1A-");
    struct Caso {
        const char* nome;
        QByteArray corpo;
        int largura;
        bool danificado;   // its amounts are no numbers
    } casos[] = {
        {"letters", letras, 400, true}, {"nines", noves, 444, false}, {"accents", acentos, 400, true},
        {"mixed", misto, 400, true},    {"short", noves, 60, false},  {"very short", letras, 15, false},
        {"type alone", letras, 1, false},
    };
    for (const Leitor& r : kLeitores) {
        QList<QByteArray> linhas;
        int registros = 0, cortados = 0;
        for (const Caso& c : casos) {
            const QList<QByteArray> d = detalhes(r, c.corpo, c.largura);
            linhas << d;
            // A detail cut before the fields read as numbers, or whose amounts
            // are damaged, is told, not stored. In CNAB 240 each line of the
            // title is told: its segment T taken out with a damaged or cut U,
            // the segment U of a segment T that was not stored, and a line cut
            // before its segment letter.
            if (c.largura < 240 || c.danificado)
                cortados += int(d.size());
            else
                registros += r.tipo == 'T' ? 1 : int(d.size());
        }
        // In CNAB 240 the "9" alone is a record cut short too.
        if (r.tipo == 'T')
            ++cortados;
        linhas << "" << "9" << QByteArray(400, ' ');
        SCOPED_TRACE(r.cartao().exportacao.toStdString() + " item " + std::to_string(r.item));
        QList<QVariantMap> g;
        ASSERT_NO_THROW(g = leArquivo(r.cartao(), linhas, r.item));
        // Every title (CNAB 400 detail, CNAB 240 segment T) is a stored line or an error row.
        EXPECT_EQ(m_contrato->LinhasArquivo, linhas.size());
        EXPECT_EQ(m_contrato->ProgressaoImportacao.Position, linhas.size());
        EXPECT_EQ(g.size(), m_contrato->LinhasGravadas);
        EXPECT_EQ(erros().size(), m_contrato->LinhasIgnoradas);
        EXPECT_EQ(m_contrato->LinhasGravadas, registros);
        EXPECT_EQ(m_contrato->LinhasIgnoradas, cortados);
        for (const QVariantMap& l : g) {
            EXPECT_EQ(l["EXECUTA_RET_INSTRUCAO"].toInt(), 1);
            EXPECT_EQ(l["SEQUENCIAL_TITULO_RECEBER"].toDouble(), 0.0);
        }
    }
}
