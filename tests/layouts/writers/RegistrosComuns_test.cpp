// Records shared by several bank families: the company-address record (type 5)
// and the 69-character message block.
#include "RemessaIIFixture.h"
#include "layouts/writers/skeleton/RegistrosComuns.h"

using namespace kel::remessa;
using namespace kel::remessa::esqueleto;

TEST(RegistrosComuns, CompanyAddressRecordTiles400)
{
    const Registro r = enderecoSacador5();
    // posicoesInvalidas returns its findings as text, so an empty result means it found no
    // position to report.
    EXPECT_EQ(posicoesInvalidas(r), QString());
    EXPECT_EQ(r.papel, Papel::Opcional);
    const QStringList cols = colunasLidas(r);
    for (const char* c : {"TIPO_INSCRICAO_EMPRESA", "INSCRICAO_EMPRESA", "LOGRADOURO_SACADOR", "BAIRRO_SACADOR",
                          "CEP_SACADOR", "CIDADE_SACADOR", "ESTADO_SACADOR"})
        EXPECT_TRUE(cols.contains(QLatin1String(c))) << c;
}

TEST(RegistrosComuns, MessageBlockLaysLinesOf69WithTheirMarks)
{
    // Each line takes 69 characters plus one for its mark, so from 38 the lines start at 38, 108
    // and 178. The last pair passes a blank mark, as the mark is chosen per line.
    const std::vector<Campo> c = blocoMensagens69(38, {{brancos(69), "3"}, {brancos(69), "3"}, {brancos(69), " "}});
    // Fatal, because the loop indexes two arrays of six entries by the size of c.
    ASSERT_EQ(c.size(), 6u);
    const int inicios[] = {38, 107, 108, 177, 178, 247};
    const int tamanhos[] = {69, 1, 69, 1, 69, 1};
    for (size_t i = 0; i < c.size(); ++i) {
        EXPECT_EQ(c[i].inicio, inicios[i]) << i;
        EXPECT_EQ(c[i].tamanho, tamanhos[i]) << i;
    }
}
