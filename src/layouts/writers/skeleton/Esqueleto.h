#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"
#include "layouts/writers/engine/Notacao.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include <vector>

// The CNAB 400 writers of banks, funds and factoring companies share one frame
// of the engine (GeradorRemessa.h): a header, each row's record group, a
// trailer. What they have in common beyond it lives here, as parameters and
// record builders, never as a second frame:
//
//  - the gate: the writer's phrase ("o Banco Fibra") gives both refusal texts;
//  - numbering, always RetZero to 6 (a number wider than six digits stops the
//    run, it is never cut):
//      Numeracao::Dataset          the header "000001", each detail its row's
//                                  SEQUENCIAL_LINHA, the trailer TOTAL_LINHAS;
//      Numeracao::ContadorProprio  a record counter: 2 after the header, every
//                                  record takes it and adds 1, the trailer the
//                                  number of records of the file;
//      comSemente(g)               the counter starts from the first row's
//                                  SEQUENCIAL_LINHA (2 when there is no row);
//  - the standard header (27-46 and 77-94 given by the writer) and trailer;
//  - record builders that recur: the client block 219-351, the guarantor at
//    352, the fine block at 90-107, the invoice record (type 4) in its forms;
//  - the optional records of a row, each with its condition, after the detail.
//
// Field rules of the tables, in the notation of Notacao.h:
//   Z -> z/zc   S -> b/bc   C -> bp   CZ -> zp   U -> bpu   UZ -> zpu
//   A -> texto  B -> brancos   0 -> zeros   FA/FN -> fcA/fcN
namespace kel::remessa::esqueleto {

using namespace kel::remessa::notacao;

// ---- numbering --------------------------------------------------------------

// The record's number by the writer's numbering, RetZero to 6 (see above).
Valor numero();

// Counter numbering seeded from the first row's SEQUENCIAL_LINHA read as an
// integer; an empty remittance starts from 2 (the file then holds the header
// and a trailer "000002").
Gerador comSemente(Gerador g);

// ---- the gate and the frame -------------------------------------------------

// A record written after a row's detail when its condition holds.
struct Opcional {
    const Registro* registro;
    Condicao quando;
};

// A writer of the frame: the refusal texts of the phrase, the items accepted
// (CNAB 400 unless told), the numbering, the records. The records must outlive
// the writer (function-local statics of the unit).
Gerador gerador(const QString& frase, Numeracao numeracao, const Registro& header, const Registro& detalhe,
                const Registro& trailer, std::vector<Opcional> opcionais = {}, QList<int> itens = {::cnab400});

// Adds optional records behind whatever the writer writes for a row (the
// detail, or the detail chosen by LAYOUT_REMESSA of the CNAB 444 frame).
Gerador comOpcionais(Gerador g, std::vector<Opcional> opcionais);

// ---- standard records -------------------------------------------------------

// The bank literal of header 77-94: RetSpace to 18 ("224BANCO FIBRA S/A").
Valor bancoLiteral(const QString& banco);

// The standard header: "01REMESSA01COBRANCA" + 7 blanks, the company code at
// 27-46 (20 wide, the writer's), NOME_EMPRESA as a name text at 47-76, the bank at
// 77-94 (18 wide), DATA_REMESSA zero-padded at 95-100, blanks, "000001".
// Writers that split 27-46 replace that field (substitui).
Registro headerPadrao(Valor empresa20, Valor banco18);

// The standard trailer: "9", 393 blanks, the number of the file's records.
Registro trailerPadrao();

// ---- record builders --------------------------------------------------------

// The column's dataset null test (NOTA_SAIDA is null: no invoice).
Condicao naoNulo(const QString& coluna);
// The row has an invoice (NOTA_SAIDA not null).
Condicao temNota();

// Forms of the invoice record (type 4).
enum class FormaNota {
    Curta,          // one invoice at 2-81, blanks to 394
    SlotsBrancos,   // three slots; the two empty ones blank with a zero value
    SlotsZeros,     // three slots; the two empty ones with zero value, date and key
};
// The invoice record: "4", NOTA_SAIDA C15, VALOR_TOTAL_NOTA_FORMATADO Z13,
// DATA_EMISSAO_NOTA C8, CHAVE_ACESSO_NFE S44, the empty slots of its form,
// blanks, the record's number at 395.
Registro notaFiscal(FormaNota forma);

// How the address fields of the client block are cleaned (the plain name text by
// default; Sofisa keeps letters and digits only).
using RegraTexto = Valor (*)(const QString& coluna, int n);

// The client block 219-351: TIPO_INSCRICAO_CLIENTE Z2, CPF_CNPJ_CLIENTE Z14,
// RAZAO_SOCIAL_CLIENTE A (larguraNome: 40, or 30 followed by 10 blanks),
// ENDERECO_CLIENTE 40, BAIRRO_CLIENTE 12, CEP_CLIENTE Z8, CIDADE_CLIENTE 15,
// UF_CLIENTE A2; `endereco` is the rule of street, district and city.
std::vector<Campo> blocoCliente(int larguraNome, RegraTexto endereco = &texto);

// The client block of the layouts that leave the district out: `tipoInscricao`
// at 219, CPF_CNPJ_CLIENTE Z14, RAZAO_SOCIAL_CLIENTE A40, ENDERECO_CLIENTE A40,
// 12 blanks at 315, CEP_CLIENTE Z8, CIDADE_CLIENTE A15, UF_CLIENTE A2.
std::vector<Campo> blocoClienteSemBairro(Valor tipoInscricao);

// The title fields 108-139 of the layouts in Itaú's form: TIPO_CARTEIRA S1,
// CODIGO_INSTRUCAO_COBRANCA Z2, the last ten characters of NUMERO_TITULO S10,
// DATA_VENCIMENTO Z6 and VALOR as the dataset shaped it.
std::vector<Campo> blocoTituloItau();

// SACADOR_AVALISTA by `regra` when IMPRIME_SACADOR_AVALISTA is 1, else blanks.
Valor sacador(int n, RegraTexto regra = &texto);

// The closing block 352-400 of the details that end with a 30-wide guarantor:
// `sacador30` at 352, 10 blanks, DIAS_PROTESTO Z2 at 392, the one-character
// `moeda` at 394 and the record's number at 395.
std::vector<Campo> blocoFechamento(Valor sacador30, Valor moeda);

// The fine block at 90-107, decided by PORCENTAGEM_MULTA read as a number:
//   MultaFibra:   90 "2"/"0", 91-103 PORCENTAGEM_MULTA_4C zero-padded always,
//                 104-105 "01"/"00", 106-107 blanks;
//   MultaZerada:  with a fine "2", PORCENTAGEM_MULTA_4C upper-cased and zero-padded, "01" and
//                 two blanks; without, sixteen "0" and two blanks.
enum class FormaMulta { MultaFibra, MultaZerada };
std::vector<Campo> blocoMulta(FormaMulta forma);

// "A" when ACEITE_COBRANCA is exactly "S", otherwise `senao`.
Valor aceite(const QString& senao = QStringLiteral("N"));

} // namespace kel::remessa::esqueleto

// The entry of a writer unit: the unit's namespace with GeraRemessaCobranca
// running the writer that `gerador` (a function returning the Gerador) gives.
#define KELMORAN_UNIDADE_REMESSA(unidade, gerador)                                                   \
    namespace unidade {                                                                            \
    void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form) { kel::remessa::gera(*form, gerador()); } \
    }
