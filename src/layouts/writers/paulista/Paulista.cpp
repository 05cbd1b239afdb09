/*
 * Writes a detail for each title and, when a message is stored for it, a type 2 record with up to
 * five lines of text. gravaRegistroMensagem() reads the text with MensagemDoTitulo(), cuts it with
 * SeparaLinhasMensagem() and leaves the lines in the run's values. The message table is built once
 * and finds them there by key, so the values have to be set before the record is written. The
 * records are numbered by the writer's own counter, since the message records are extra lines
 * between the dataset's rows.
 */
#include "layouts/writers/paulista/Paulista.h"
#include "core/TextUtils.h"
#include "layouts/writers/skeleton/RegistrosComuns.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/text/Cp1252.h"

namespace kel::remessa::paulista {

using namespace kel::remessa::esqueleto;

namespace {

const QString FRASE = QStringLiteral("o Banco Paulista");
const QString SEQUENCIAL_TITULO_RECEBER = QStringLiteral("SEQUENCIAL_TITULO_RECEBER");
// Sets the message blocks in the table, the keys cleared per title and the limit of the split. The
// layout depends on it: five blocks of 69 characters plus a one-character mark take 350 positions,
// from 38 to 387, and the next field is fixed at 388.
constexpr int kLinhas = 5;

// The message lines of the current title, in the run's values.
QString chaveLinha(int i)
{
    // Index 0 gives "paulista.mensagem1" and index 4 "paulista.mensagem5". The table and the code
    // that fills the values both come here, so their keys agree.
    return QStringLiteral("paulista.mensagem%1").arg(i + 1);
}

Registro header()
{
    return Registro{QStringLiteral("header"), Papel::Header, 400, juntaCampos({inicioHeader400(b(lit("COBRANCA"), 15)), {
        {27, 14, zp("CODIGO_EMPRESA_BANCO", 14)},
        {41, 6, brancos(6)},
        {47, 30, se(igual(QStringLiteral("TIPO_CNPJ_REMESSA"), QStringLiteral("E")), texto("NOME_EMPRESA", 30),
                    texto("NOME_BANCO", 30))},
        {77, 3, lit("611")},
        {80, 15, lit("Banco Paulista ")},
        {95, 6, zc("DATA_REMESSA", 6)},
        {101, 294, brancos(294)},
        {395, 6, numero()},
    }})};
}

Registro detalhe()
{
    // The two pieces of this number have 8 and 13 characters, together the 21 of positions 38 to
    // 58. From "ABCDEFGHIJKLMNOPQRSTUVWXY" the field gets "CDEFGHIJMNOPQRSTUVWXY", without
    // characters 1, 2, 11 and 12.
    const Valor seuNumero = col(QStringLiteral("SEU_NUMERO"));
    return Registro{QStringLiteral("detalhe"), Papel::Detalhe, 400, juntaCampos({{
        {1, 1, lit("1")},
        {2, 16, brancos(16)},
        {18, 14, zp("CODIGO_EMPRESA_BANCO", 14)},
        {32, 6, brancos(6)},
        // the number's characters 3-10 and 13-25
        {38, 21, b(upper(primeiros(junta({trecho(seuNumero, 3, 8), trecho(seuNumero, 13, 13)}), 21)), 21)},
        {59, 12, zpu("NOSSO_NUMERO_BRADESCO", 12)},
        {71, 10, zc("IDENTIFICACAO_EMPRESA_COBRANCA", 10)},
        {81, 8, brancos(8)},
        {89, 6, zc("DATA_DESCONTO", 6)},
        {95, 13, zc("VALOR_DESCONTO", 13)},
        {108, 1, bp("CARTEIRA_REMESSA", 1)},
        {109, 2, zp("CODIGO_INSTRUCAO_COBRANCA", 2)},
        {111, 10, zc("NUMERO_TITULO", 10)},
        {121, 6, zc("DATA_VENCIMENTO", 6)},
        {127, 13, zc("VALOR", 13)},
        {140, 7, lit("0000000")},
        {147, 1, brancos(1)},
        {148, 2, lit("01")},
        {150, 1, se(comecaComS(QStringLiteral("ACEITE_COBRANCA")), lit("A"), lit("N"))},
        {151, 6, zc("DATA_EMISSAO", 6)},
        {157, 2, zc("INSTRUCAO_1", 2)},
        {159, 2, zc("INSTRUCAO_2", 2)},
        // the daily interest without its first character, which must be "0"
        {161, 13, z(semPrimeiro(col(QStringLiteral("VALOR_MORA_DIARIA")), 13), 13)},
        {174, 6, zc("DATA_DESCONTO", 6)},
        {180, 13, zc("VALOR_DESCONTO", 13)},
        {193, 13, zeros(13)},
        {206, 13, zc("VALOR_ABATIMENTO", 13)},
    }, blocoClienteSemBairro(zc("TIPO_INSCRICAO_CLIENTE", 2)), {
        {352, 40, sacador(40)},
        {392, 2, brancos(2)},
        {394, 1, lit("0")},
        {395, 6, numero()},
    }})};
}

// The message record: the title's lines as typed (accents removed, case kept).
Registro mensagem()
{
    std::vector<LinhaMensagem69> linhas;
    // Stores a reference to the key and not a text, so the same table serves one title after
    // another.
    for (int i = 0; i < kLinhas; ++i)
        linhas.push_back({linhaMensagem69(unico(chaveLinha(i))), QStringLiteral("3")});
    return Registro{QStringLiteral("registro 2"), Papel::Opcional, 400, juntaCampos({{
        {1, 1, lit("2")},
        {2, 1, lit("1")},
        {3, 15, brancos(15)},
        {18, 14, zp("CODIGO_EMPRESA_BANCO", 14)},
        {32, 6, brancos(6)},
    }, blocoMensagens69(38, std::move(linhas)), {
        {388, 7, brancos(7)},
        {395, 6, numero()},
    }})};
}

// GravaRegistroMensagem: the title's message record, when the host stored a
// message for it. A failing look-up stops the generation naming the title: a
// title sent without the message its boleto should carry is not a success.
void gravaRegistroMensagem(Contexto& c, Escritor& e, const Registro& registro)
{
    for (int i = 0; i < kLinhas; ++i)
        c.valores[chaveLinha(i)].clear();
    const double chave = c.linha.numero(SEQUENCIAL_TITULO_RECEBER);
    // Written as a negation so that a NaN key is turned away too, along with zero and negative
    // ones. Such a title gets no look-up and no message record.
    if (!(chave > 0))
        return;
    bool temLinha = false;
    QString texto;
    try {
        texto = MensagemDoTitulo(c.form.connection(), chave, temLinha);
    } catch (const std::exception& ex) {
        const auto* db = dynamic_cast<const kel::db::DbError*>(&ex);
        QString causa = (db ? db->message() : QString::fromUtf8(ex.what())).trimmed();
        // The sentence below puts its own period after the cause, so those at the end of the cause
        // are dropped.
        while (causa.endsWith(u'.'))
            causa.chop(1);
        // Both kinds of failure leave as a DbError. The two texts go in through one arg() call, so
        // a "%2" inside the title is not taken for a placeholder.
        throw kel::db::DbError(QStringLiteral("Não foi possível ler a mensagem do boleto do título %1 "
                                              "(TORVA_FIN.TITULO_RECEBER_BOLETO): %2. "
                                              "O arquivo de remessa não foi gerado.")
                                   .arg(c.linha.titulo(), causa));
    }
    // split and cut as the file will hold it (an emoji is one "?")
    const QStringList linhas = SeparaLinhasMensagem(kel::text::cp1252Chars(texto));
    // The split returns at most kLinhas lines, so no key is written that the table does not read;
    // unused keys stay cleared.
    for (int i = 0; i < linhas.size(); ++i)
        c.valores[chaveLinha(i)] = linhas[i];
    // Depends on the row and not on its text: a stored message that yields no lines still produces
    // a record, with its line values empty.
    if (temLinha)
        e.escreve(registro);
}

} // namespace

// When a title has several messages, the one with the latest DATA_CRIACAO counts, as just the
// first row is read. temLinha tells a missing row from an empty message, since both can return an
// empty text. A database error passes through to the caller.
QString MensagemDoTitulo(kel::db::Connection* conexao, double chave, bool& temLinha)
{
    kel::db::Query q(conexao);
    q.setSQL(QStringLiteral("SELECT MENSAGEM_COMPLETA FROM TORVA_FIN.TITULO_RECEBER_BOLETO"
                            " WHERE SEQUENCIAL_TITULO_RECEBER = :SEQ_TIT ORDER BY DATA_CRIACAO DESC"));
    q.ParamByName(QStringLiteral("SEQ_TIT")).setAsFloat(chave);
    q.Open();
    temLinha = !q.IsEmpty();
    return temLinha ? q.FieldByName(QStringLiteral("MENSAGEM_COMPLETA")).AsString() : QString();
}

// Turns line breaks into "*" and splits there: "A\r\nB" becomes "A**B", then "A*B", then two
// lines. An asterisk typed in the message breaks the line as well.
QStringList SeparaLinhasMensagem(const QString& texto)
{
    QString t = texto;
    t.replace(u'\r', u'*');
    t.replace(u'\n', u'*');
    // A single pass, so "****" from a blank line becomes "**" and still leaves an empty piece for
    // the loop below to skip.
    t.replace(QStringLiteral("**"), QStringLiteral("*"));
    QStringList pedacos;
    kel::core::QuebraTexto(u'*', t, pedacos);
    QStringList linhas;
    for (const QString& p : pedacos) {
        // Counts the lines kept, so empty pieces use up none of the five; text after the fifth
        // line is left out.
        if (linhas.size() == kLinhas)
            break;
        if (!p.isEmpty())
            linhas << p;
    }
    return linhas;
}

const Gerador& paulista()
{
    static const Registro h = header(), d = detalhe(), m = mensagem(), t = trailerPadrao();
    static const Gerador g = [] {
        Gerador r = gerador(FRASE, Numeracao::ContadorProprio, h, d, t);
        r.extras.push_back(&m);
        // The message look-up reads this column in the hook, and no field of the detail table
        // names it, so it is added by hand.
        r.colunas << SEQUENCIAL_TITULO_RECEBER;
        // This hook does the writing for a title, so it has to write the detail itself, and before
        // the message record that belongs to it.
        r.detalhes = [](Contexto& c, Escritor& e) {
            e.escreve(d);
            gravaRegistroMensagem(c, e, m);
        };
        return r;
    }();
    return g;
}

} // namespace kel::remessa::paulista

KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaPaulista, kel::remessa::paulista::paulista)
