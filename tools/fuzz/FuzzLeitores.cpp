/*
 * Feeds generated bank return files to the registered readers and checks that detail records end
 * up stored or reported. executa is the main loop: geraEntrada builds an input from a Modelo of
 * what the reader's filters accept, the bytes go to a file, importa runs on the contract of a
 * Bancada inside a transaction, and the counts are compared before the Rollback. An input depends
 * on reader, seed, number and the grandes flag, so one can be remade alone. Vigia ends the process
 * on a hang with a line on stderr, and fimDeTrabalhador turns such output and the exit status into
 * a finding.
 */
#include "fuzz/FuzzLeitores.h"
#include "hostdb/HostDb.h"
#include "layouts/readers/frame/LeitorRetorno.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "platform/ui/DialogService.h"
#include "workbench/retorno/ContratoRetorno.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <random>
#include <thread>
#include <unistd.h>

// The readers of the export table with their cards. A unit is reached by its
// card when it has one (weak: a unit without a card leaves a null here and is
// told, instead of breaking the build).
#define REMESSA(nomeExport, unidade)
// The export table is included twice with different meanings of RETORNO: here it declares the card
// function of each unit, further down it makes one table row of each. REMESSA expands to nothing
// both times, so the remittance entries drop out.
#define RETORNO(nomeExport, unidade)                                                        \
    namespace unidade {                                                                     \
    __attribute__((weak)) const kel::retorno::leitor::Cartao& cartao();                     \
    }
#include "host/LayoutExportsTable.h"
#undef RETORNO

namespace {
struct Registro {
    const char* exportacao;
    // Null for a unit without a card, so it has to be tested before the call.
    const kel::retorno::leitor::Cartao& (*cartao)();
};
#define RETORNO(nomeExport, unidade) {#nomeExport, &unidade::cartao},
const Registro kRegistro[] = {
#include "host/LayoutExportsTable.h"
};
#undef RETORNO
#undef REMESSA
} // namespace

namespace kel::fuzz {

using namespace kel::retorno::leitor;
using kel::retorno::ContratoRetorno;

// Adds the numbers alone; exportacao of the receiver stays as it was, so one Contagem can gather
// the totals of several readers.
void Contagem::soma(const Contagem& c)
{
    entradas += c.entradas;
    linhas += c.linhas;
    registros += c.registros;
    gravadas += c.gravadas;
    ignoradas += c.ignoradas;
    perdidas += c.perdidas;
    recusas += c.recusas;
    falhas += c.falhas;
}

// Names in table order, those without a card included; executa reports these as findings instead
// of passing over them.
QStringList leitoresRegistrados()
{
    QStringList l;
    for (const Registro& r : kRegistro)
        l << QString::fromLatin1(r.exportacao);
    return l;
}

namespace {

// The pointer goes into the static table and stays valid for the whole process; null means the
// name is not in the table.
const Registro* registro(const QString& exportacao)
{
    for (const Registro& r : kRegistro)
        if (exportacao == QLatin1StringView(r.exportacao))
            return &r;
    return nullptr;
}



// The operator: yes to every question, OK to every message.
class Operador : public kel::ui::DialogService {
public:
    int mensagens = 0;
    int messageBox(const QString&, const QString&, kel::ui::MsgIcon, kel::ui::MsgButtons b) override
    {
        ++mensagens;
        return (b == kel::ui::MsgButtons::YesNo || b == kel::ui::MsgButtons::YesNoCancel) ? kel::ui::mrYes : kel::ui::mrOK;
    }
    // The dialogs return at once with an empty path or 0, so a run never waits for a person.
    QString openFile(const kel::ui::FileDialogOptions&) override { return {}; }
    QString saveFile(const kel::ui::FileDialogOptions&) override { return {}; }
    QString chooseDirectory(const QString&, const QString&) override { return {}; }
    int execModal(QDialog&) override { return 0; }
};

// --- Inputs ---------------------------------------------------------------------------------

using Rng = std::mt19937_64;

// Both ends are included and a must not be greater than b. Callers that pass size() - 1 therefore
// have to rule out an empty container first.
int entre(Rng& r, int a, int b)   // a..b
{
    return int(std::uniform_int_distribution<int>(a, b)(r));
}

// True about once in emCada draws: chance(r, 4) is one in four.
bool chance(Rng& r, int emCada)
{
    return entre(r, 1, emCada) == 1;
}

// Writes v at column p, counted from 1 as in record layouts, over what is there. A line too short
// is first filled with blanks: "A" with p = 3 and v = "XY" needs 2 + 2 = 4 characters, gets three
// blanks and becomes "A XY".
void poe(QByteArray& l, int p, const QByteArray& v)
{
    if (l.size() < p - 1 + v.size())
        l.append(QByteArray(p - 1 + v.size() - l.size(), ' '));
    l.replace(p - 1, v.size(), v);
}

QByteArray digitos(Rng& r, int n)
{
    QByteArray d(n, '0');
    for (char& c : d)
        c = char('0' + entre(r, 0, 9));
    return d;
}

// Pads with zeros on the left but does not cut: 7 in 3 digits is "007", while 1234 in 3 digits
// stays "1234" and would push into the next column. Callers keep their values within the width.
QByteArray numero(qint64 v, int n)
{
    return QByteArray::number(v).rightJustified(n, '0');
}

QByteArray data6(Rng& r)
{
    // Four draws in ten give a date that is blank, zero or impossible. The others are day, month
    // and two-digit year, with the day held to 28 so that it exists in every month.
    switch (entre(r, 0, 9)) {
    case 0: return "000000";
    case 1: return "      ";
    case 2: return "310225";   // 31 February
    case 3: return "AB0125";
    default: return numero(entre(r, 1, 28), 2) + numero(entre(r, 1, 12), 2) + numero(entre(r, 0, 99), 2);
    }
}

QByteArray ocorrencia(Rng& r)
{
    static const int comuns[] = {2, 3, 5, 6, 7, 8, 9, 10, 12, 14, 15, 17, 19, 24, 27, 28, 32, 35, 36, 37, 39, 42, 43, 53, 72, 75, 99};
    // Three draws in four take a code from the list, the fourth any code from 00 to 99, so
    // unlisted codes come up as well.
    return numero(chance(r, 4) ? entre(r, 0, 99) : comuns[entre(r, 0, int(std::size(comuns)) - 1)], 2);
}

// A CNAB 400 (or 444) record of a type: digits where numbers stand, the demo
// title and account now and then, an occurrence, dates, amounts, reasons.
QByteArray registro400(Rng& r, char tipo, int largura, int sequencia)
{
    // One record in three starts blank and the others full of digits, so columns not set below are
    // seen both empty and filled.
    QByteArray l = chance(r, 3) ? QByteArray(largura, ' ') : digitos(r, largura);
    poe(l, 1, QByteArray(1, tipo));
    // Ten digits with account 10, the one of the Bancada row, then a number from 1000 to 1004 in
    // fifteen: columns 38 to 62, ending right before the field at 63.
    if (chance(r, 2))
        poe(l, 38, "0000000010" + numero(1000 + entre(r, 0, 4), 15));
    poe(l, 63, numero(1000 + entre(r, 0, 4), 11));
    poe(l, 109, ocorrencia(r));
    poe(l, 111, data6(r));
    poe(l, 147, data6(r));
    poe(l, 176, numero(entre(r, 0, 99999), 13));
    poe(l, 189, numero(entre(r, 0, 99999), 13));
    poe(l, 254, numero(entre(r, 0, 9999999), 13));
    poe(l, 296, data6(r));
    if (chance(r, 2))
        poe(l, 319, chance(r, 2) ? QByteArray(20, ' ') : digitos(r, 20));
    // The sequence stays in columns 395 to 400 for 444 wide records too; their last 44 columns
    // keep the initial fill.
    poe(l, 395, numero(sequencia, 6));
    return l.left(largura);
}

// FEBRABAN CNAB 240 records.
QByteArray registro240(Rng& r, char tipo, char segmento, int sequencia)
{
    QByteArray l = chance(r, 3) ? QByteArray(240, ' ') : digitos(r, 240);
    poe(l, 1, "237");
    poe(l, 4, "0001");
    poe(l, 8, QByteArray(1, tipo));
    poe(l, 9, numero(sequencia, 5));
    if (tipo == '3') {
        // The segment letter takes column 14, a blank column 15 and the occurrence columns 16 and
        // 17.
        poe(l, 14, QByteArray(1, segmento) + " " + ocorrencia(r));
        if (segmento == 'T')
            poe(l, 106, "0000000010" + numero(1000 + entre(r, 0, 4), 15));
        if (segmento == 'U') {
            poe(l, 138, data6(r) + "20");
            poe(l, 146, data6(r) + "20");
        }
    }
    if (tipo == '1')
        poe(l, 200, numero(entre(r, 1, 28), 2) + numero(entre(r, 1, 12), 2) + "2025");
    return l;
}

// What the readers' record filters take, asked of lines of each kind.
struct Modelo {
    bool cnab240 = false;           // details are segments T and U
    QByteArray tiposCnab400;        // the record types taken as details
    // The layout items listed by the card; may be empty, and geraEntrada then draws any item from
    // 0 to 3.
    QList<int> itens;
};

// Finds out what a reader accepts by running the filters of its card on sample lines, so the
// generator needs no list of its own to be kept in step with the readers.
Modelo modelo(const Cartao& cartao)
{
    Modelo m;
    m.itens = cartao.itens;
    ServicosSemBusca srv(237);
    Execucao exec;
    // A fixed seed: the model shapes the generated files, so it has to come out the same in every
    // process for an input to be remade from its number.
    Rng r(7);
    auto aceita = [&](const QByteArray& linha, int item) {
        exec.item = item;
        Linha l(linha, 1, exec, srv, cartao);
        // Any matching record type counts here, whatever its acao; executa is stricter and asks
        // for Inclui.
        for (const TipoRegistro& t : cartao.registros)
            if (t.filtro && t.filtro(l))
                return true;
        return false;
    };
    // A reader may take other records for each layout item it reads.
    const int item400 = cartao.itens.contains(cnab400) || cartao.itens.isEmpty() ? cnab400 : cartao.itens.first();
    // Without cnab240 on the card, the segment T sample is tried under the same item as the CNAB
    // 400 samples.
    const int item240 = cartao.itens.contains(cnab240) ? cnab240 : item400;
    // One sample for each type digit; a reader whose filters take 1 and 7 ends up with "17".
    for (char t = '0'; t <= '9'; ++t)
        if (aceita(registro400(r, t, 400, 2), item400))
            m.tiposCnab400 += t;
    m.cnab240 = aceita(registro240(r, '3', 'T', 1), item240);
    return m;
}

// Binary junk can hold any byte, line ends and zeros included; the other kind keeps to the
// printable range 32 to 126.
QByteArray lixo(Rng& r, int n, bool binario)
{
    QByteArray b(n, ' ');
    for (char& c : b)
        c = binario ? char(entre(r, 0, 255)) : char(entre(r, 32, 126));
    return b;
}

// A file of the reader's kind, then mutated.
QList<QByteArray> arquivoValido(Rng& r, const Modelo& m, bool cnab240, int detalhes, int largura)
{
    QList<QByteArray> linhas;
    if (cnab240) {
        linhas << registro240(r, '0', ' ', 0) << registro240(r, '1', ' ', 0);
        for (int i = 0; i < detalhes; ++i) {
            // T takes the odd number and U the even one: 1 and 2 for the first detail, 3 and 4 for
            // the second. One U in eight is left out and its number skipped, which leaves a T
            // without its pair.
            linhas << registro240(r, '3', 'T', 2 * i + 1);
            if (!chance(r, 8))
                linhas << registro240(r, '3', 'U', 2 * i + 2);
        }
        linhas << registro240(r, '5', ' ', 0) << registro240(r, '9', ' ', 0);
        return linhas;
    }
    QByteArray cabecalho = registro400(r, '0', largura, 1);
    poe(cabecalho, 2, chance(r, 2) ? "2RETORNO" : "1RETORNO");
    linhas << cabecalho;
    // When no sample was accepted, details of type 1 are written, which also keeps the index draw
    // below from running on an empty string.
    const QByteArray tipos = m.tiposCnab400.isEmpty() ? QByteArray("1") : m.tiposCnab400;
    for (int i = 0; i < detalhes; ++i)
        linhas << registro400(r, tipos[entre(r, 0, int(tipos.size()) - 1)], largura, i + 2);
    // One file in three gets a second header starting with "02" at any place, even before the
    // first one. It goes in before the trailer is added, so the trailer stays last.
    if (chance(r, 3)) {
        QByteArray h = registro400(r, '0', largura, 1);
        poe(h, 1, "02");
        linhas.insert(entre(r, 0, int(linhas.size())), h);
    }
    // The header is 1 and the details start at 2, so the trailer of three details is number 5.
    linhas << registro400(r, '9', largura, detalhes + 2);
    return linhas;
}

// Applies one mutation, drawn from ten kinds, to the lines in place; geraEntrada calls it one to
// three times, so kinds can pile up on one file.
void muta(Rng& r, QList<QByteArray>& linhas, const Modelo& m)
{
    if (linhas.isEmpty())
        return;
    // Reads the size at each call, since earlier mutations may have added or removed lines. The
    // list must not be empty, which the test above and the removal rule in case 7 take care of.
    auto qualquer = [&]() -> QByteArray& { return linhas[entre(r, 0, int(linhas.size()) - 1)]; };
    switch (entre(r, 0, 9)) {
    case 0:   // bytes flipped
        for (int i = entre(r, 1, 12); i > 0; --i) {
            QByteArray& l = qualquer();
            if (!l.isEmpty())
                l[entre(r, 0, int(l.size()) - 1)] ^= char(1 << entre(r, 0, 7));
        }
        break;
    case 1:   // bytes replaced by any byte
        for (int i = entre(r, 1, 12); i > 0; --i) {
            QByteArray& l = qualquer();
            if (!l.isEmpty())
                l[entre(r, 0, int(l.size()) - 1)] = char(entre(r, 0, 255));
        }
        break;
    case 2:   // lines cut
        for (int i = entre(r, 1, 4); i > 0; --i) {
            QByteArray& l = qualquer();
            l.truncate(entre(r, 0, int(l.size())));
        }
        break;
    case 3:   // lines lengthened
        for (int i = entre(r, 1, 3); i > 0; --i)
            qualquer() += lixo(r, entre(r, 1, 700), chance(r, 2));
        break;
    case 4:   // wrong record types
        for (int i = entre(r, 1, 4); i > 0; --i) {
            QByteArray& l = qualquer();
            if (l.isEmpty())
                continue;
            const char c = chance(r, 2) ? char('0' + entre(r, 0, 9)) : char(entre(r, 0, 255));
            // Index 7 is column 8, the record type, and index 13 is column 14, the segment letter;
            // shorter lines have their first byte changed instead.
            if (m.cnab240 && l.size() >= 14)
                l[chance(r, 2) ? 7 : 13] = c;
            else
                l[0] = c;
        }
        break;
    case 5:   // binary lines
        for (int i = entre(r, 1, 3); i > 0; --i)
            linhas.insert(entre(r, 0, int(linhas.size())), lixo(r, entre(r, 0, 500), true));
        break;
    case 6: {   // letters, signs, separators and exponents where digits stand
        static const char outros[] = "AZaz+-,. E\t\xC7\xE3";
        for (int i = entre(r, 1, 20); i > 0; --i) {
            QByteArray& l = qualquer();
            // sizeof counts the closing zero, so the last usable index is sizeof - 2: 14 bytes
            // here, indexes 0 to 12.
            if (!l.isEmpty())
                l[entre(r, 0, int(l.size()) - 1)] = outros[entre(r, 0, int(sizeof outros) - 2)];
        }
        break;
    }
    case 7:   // lines doubled, dropped or swapped
        for (int i = entre(r, 1, 4); i > 0; --i) {
            const int a = entre(r, 0, int(linhas.size()) - 1), b = entre(r, 0, int(linhas.size()) - 1);
            switch (entre(r, 0, 2)) {
            case 0: linhas.insert(a, linhas[b]); break;
            // The last line is never removed, because the next draw of a line number needs at
            // least one.
            case 1: if (linhas.size() > 1) linhas.removeAt(a); break;
            default: linhas.swapItemsAt(a, b);
            }
        }
        break;
    case 8:   // a record type at the head of a field-less line
        linhas.insert(entre(r, 0, int(linhas.size())), QByteArray(1, m.tiposCnab400.isEmpty() ? '1' : m.tiposCnab400[0]));
        break;
    default:   // lines made of one repeated byte
        linhas.insert(entre(r, 0, int(linhas.size())), QByteArray(entre(r, 1, 450), char(entre(r, 0, 255))));
    }
}

QByteArray junta(Rng& r, const QList<QByteArray>& linhas)
{
    static const char* const fins[] = {"\r\n", "\n", "\r"};
    const int modo = entre(r, 0, 5);   // 0-2: one line end for the file; 3: mixed; 4: CR CR LF; 5: no last end
    QByteArray b;
    for (int i = 0; i < linhas.size(); ++i) {
        b += linhas[i];
        if (modo == 5 && i == linhas.size() - 1)
            break;
        // Modes 3 and 5 both draw an end for each line, so a file without its last line end can
        // also mix the others.
        b += modo <= 2 ? fins[modo] : modo == 4 ? "\r\r\n" : fins[entre(r, 0, 2)];
    }
    return b;
}

} // namespace

// Null both for an unknown name and for a reader without a card.
const Cartao* cartaoDoLeitor(const QString& exportacao)
{
    const Registro* reg = registro(exportacao);
    return reg && reg->cartao ? &reg->cartao() : nullptr;
}

// Makes input number n without making the ones before it. The reader must be in the table and have
// a card, as neither is tested here; item is an output and tells the layout the bytes were made
// for.
QByteArray geraEntrada(const QString& exportacao, std::uint64_t semente, qint64 n, bool grandes, int& item)
{
    const Registro* reg = registro(exportacao);
    const Cartao& cartao = reg->cartao();
    // The model is worked out at the first input of a reader and kept, as probing the filters for
    // each input would repeat the same work.
    static QHash<QString, Modelo> modelos;
    auto it = modelos.find(exportacao);
    if (it == modelos.end())
        it = modelos.insert(exportacao, modelo(cartao));
    const Modelo& m = *it;
    // The reader's name enters the seed through a hash of its own (Qt's string
    // hash is seeded afresh in every process).
    std::uint32_t nome = 2166136261u;
    // The multiplication after each character makes the order of the letters count, so names with
    // the same letters in another order get different seeds.
    for (char ch : exportacao.toLatin1())
        nome = (nome ^ std::uint8_t(ch)) * 16777619u;
    // seed_seq keeps 32 bits of each value, so the 64-bit seed and number go in as two halves;
    // otherwise n and n + 2^32 would give the same input.
    std::seed_seq seq{std::uint32_t(semente), std::uint32_t(semente >> 32), nome,
                      std::uint32_t(n), std::uint32_t(quint64(n) >> 32)};
    Rng r(seq);

    // The layout item: one the reader reads, now and then another.
    item = (m.itens.isEmpty() || chance(r, 40)) ? entre(r, 0, 3) : m.itens[entre(r, 0, int(m.itens.size()) - 1)];
    // The 240 form is also taken when the samples showed a reader that accepts segment T and no
    // CNAB 400 type, whatever the item drawn.
    const bool e240 = item == cnab240 || item == cnab240Autbank || (m.tiposCnab400.isEmpty() && m.cnab240);
    const int largura = item == cnab444 ? 444 : 400;

    // The draw takes place only with grandes set and moves the generator on, so the same n gives
    // other bytes with the flag on than off. A finding has to be remade with the same flag.
    if (grandes && chance(r, 20000)) {   // huge: many records, or one endless line
        if (chance(r, 2))
            return junta(r, arquivoValido(r, m, e240, 20000, largura));
        return lixo(r, 1 << 20, chance(r, 2));
    }
    // Cases 0 to 3 are one input in twenty each; the remaining sixteen in twenty are mutated
    // files.
    switch (entre(r, 0, 19)) {
    case 0:
        return {};   // empty
    case 1:
        return lixo(r, entre(r, 1, 3000), true);   // random bytes
    case 2:
        return lixo(r, entre(r, 1, 3000), false) + "\r\n" + lixo(r, entre(r, 1, 900), false);
    case 3:
        return junta(r, arquivoValido(r, m, e240, entre(r, 1, 12), largura));   // valid
    default: {
        // One mutated file in ten is built in the other record family, so a reader also meets
        // files of the wrong form. Zero details is allowed: headers and trailers alone.
        QList<QByteArray> linhas = arquivoValido(r, m, chance(r, 10) ? !e240 : e240, entre(r, 0, 12), largura);
        for (int i = entre(r, 1, 3); i > 0; --i)
            muta(r, linhas, m);
        return junta(r, linhas);
    }
    }
}

namespace {

// The demo database in memory with a return of bank 237 (key 500, company 1,
// account 10) as the return list's current row, and a reader contract on it.
struct Bancada {
    // The order of the members matters: contrato uses the connection and points to lista, and
    // being declared after both it is destroyed before them.
    std::unique_ptr<kel::db::Connection> conexao = hostdb::openDemoInMemory();
    kel::data::ClientDataSet lista;
    std::unique_ptr<ContratoRetorno> contrato;
    // Each input is written to disk, so a folder in memory is preferred where the system has one.
    QTemporaryDir pasta{QFileInfo::exists(QStringLiteral("/dev/shm")) ? QStringLiteral("/dev/shm/leitores-XXXXXX")
                                                                       : QDir::tempPath() + QStringLiteral("/leitores-XXXXXX")};

    Bancada()
    {
        conexao->ExecSQL(QStringLiteral(
            "INSERT INTO TORVA_FIN.RETORNO (SEQUENCIAL_RETORNO, CODIGO_BANCO, CODIGO_EMPRESA, DATA, NOME_ARQUIVO, "
            "SEQUENCIAL_CONTA_CORRENTE, EXCLUIDO) VALUES (500, 237, 1, SYSDATE, '.', 10, 0)"));
        // The demo titles as titles of every bank, so that lookups find them.
        conexao->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET IDENTIFICADOR_TITULO_BANCO = SEQUENCIAL_TITULO_RECEBER"));
        using kel::db::FieldDef;
        using kel::db::FieldType;
        QList<FieldDef> campos;
        for (const char* nome : {"SEQUENCIAL_RETORNO", "CODIGO_BANCO", "CODIGO_EMPRESA", "SEQUENCIAL_CONTA_CORRENTE"}) {
            FieldDef f;
            f.name = QString::fromLatin1(nome);
            f.type = FieldType::Float;
            campos << f;
        }
        lista.setFields(campos);
        // The values follow the order of campos and repeat the row inserted above, so the list and
        // the database agree on key, bank, company and account.
        lista.appendRow({500.0, 237.0, 1.0, 10.0});
        contrato = std::make_unique<ContratoRetorno>(conexao.get());
        contrato->ListaRetorno = &lista;
        contrato->codigo_banco = 237;
        contrato->SeqConta = 10;
        // A fixed date instead of the clock's, so results do not change with the day of the run.
        contrato->HojeDatas = QDate(2025, 6, 1);
        contrato->AbreLinhas();
        contrato->AbreErros();
        contrato->AbreLog();
    }
};

// A hang: an input that runs longer than the limit ends the process with the
// reader and the input told.
class Vigia {
public:
    explicit Vigia(int limiteSegundos) : m_limite(limiteSegundos)
    {
        // A limit of zero or less starts no thread and nothing is watched. The thread starts in
        // the constructor body, when the members it reads are already initialized.
        if (m_limite > 0)
            m_thread = std::thread([this] { vigia(); });
    }
    ~Vigia()
    {
        // Has to come before join, which would otherwise wait forever; the thread notices it after
        // at most one sleep of about 200 ms.
        m_fim = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    void comeca(const QByteArray& descricao)
    {
        // The text is written before m_inicio, since a start other than zero is what tells the
        // thread to look at it. Longer descriptions are cut at 511 characters.
        std::snprintf(m_descricao, sizeof m_descricao, "%s", descricao.constData());
        m_inicio = agora();
    }
    // Zero means that no input is running.
    void termina() { m_inicio = 0; }

private:
    static qint64 agora()
    {
        // The steady clock does not jump when the system time is changed, so the elapsed time
        // stays right.
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void vigia()
    {
        while (!m_fim) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const qint64 inicio = m_inicio;
            if (inicio && agora() - inicio > qint64(m_limite) * 1000) {
                std::fprintf(stderr, "TRAVAMENTO %s\n", m_descricao);
                std::fflush(stderr);
                // The thread running the reader is stuck, so the process leaves without
                // destructors or exit handlers; that is why stderr is flushed first.
                _exit(3);
            }
        }
    }
    int m_limite;
    std::atomic<bool> m_fim{false};
    std::atomic<qint64> m_inicio{0};
    char m_descricao[512] = {};
    std::thread m_thread;
};

} // namespace

Resultado executa(const Opcoes& o, const std::function<void(const QString&)>& diz)
{
    Resultado res;
    auto operador = std::make_shared<Operador>();
    kel::ui::setDialogService(operador);
    Bancada b;
    Vigia vigia(o.limiteSegundos);
    const QString caminho = b.pasta.filePath(QStringLiteral("CB0101A.RET"));
    const QStringList leitores = o.leitores.isEmpty() ? leitoresRegistrados() : o.leitores;

    for (const QString& exportacao : leitores) {
        Contagem cont;
        cont.exportacao = exportacao;
        const Registro* reg = registro(exportacao);
        if (!reg || !reg->cartao) {
            // Two cases end here: a name in the table without a card, and a name given in the
            // options that the table does not have. The reader still gets its Contagem, with
            // zeros.
            res.achados.append({exportacao, 0, QStringLiteral("exportacao"),
                                reg ? QStringLiteral("leitor sem cartão: não exercitado") : QStringLiteral("não está na tabela"), {}});
            res.leitores.append(cont);
            continue;
        }
        // A missing export is a finding of its own, but the reader is still run, as it is reached
        // through its card and not through the exported name.
        if (!dlsym(RTLD_DEFAULT, reg->exportacao))
            res.achados.append({exportacao, 0, QStringLiteral("exportacao"), QStringLiteral("a biblioteca não exporta o nome"), {}});
        const Cartao& cartao = reg->cartao();
        ServicosSemBusca semBanco(237);

        // Numbers run from inicio up to but not including inicio + entradas: 100 and 50 give 100
        // to 149.
        for (qint64 n = o.inicio; n < o.inicio + o.entradas; ++n) {
            int item = cnab400;
            QByteArray bytes;
            // isNull and not isEmpty: a kept input of zero bytes is empty without being null and
            // must be run again as it is.
            if (o.arquivo.isNull()) {
                bytes = geraEntrada(exportacao, o.semente, n, o.grandes, item);
            } else {   // a kept input again
                bytes = o.arquivo;
                item = o.item >= 0 ? o.item : cartao.itens.value(0, cnab400);
            }
            {
                // The inner block closes the file, and so flushes it, before the reader opens it.
                // A short write stops the run, since the checks would compare with bytes that are
                // not on disk.
                QFile f(caminho);
                if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
                    throw std::runtime_error("não foi possível escrever a entrada");
            }
            // Called with the input already on disk and before the watch starts, so the caller can
            // note what is about to run and its own time does not count.
            if (o.antesDeCada)
                o.antesDeCada(exportacao, n, caminho);
            vigia.comeca(exportacao.toLatin1() + " " + QByteArray::number(n) + " " + caminho.toLocal8Bit());

            ContratoRetorno& c = *b.contrato;
            // Each input runs in its own transaction, undone below, so that rows stored by one
            // input do not count for the next.
            b.conexao->StartTransaction();
            c.cdsErros.Close();
            c.AbreErros();
            c.AbreLinhas();
            c.ArquivoImportado = caminho;
            c.LayoutArquivo = item;
            bool completa = false;
            QString falha;
            try {
                importa(cartao, c);
                // Set only when importa came back normally. After a refusal or a failure the rest
                // of the file may be unread, and a count of lost records would mean nothing.
                completa = true;
            } catch (const kel::ui::SilentAbort&) {
                // A SilentAbort is a reader turning the file down, which is a valid answer to bad
                // input: it is counted and is no finding by itself.
                ++cont.recusas;
            } catch (...) {
                falha = kel::ui::exceptionText(std::current_exception());
                ++cont.falhas;
            }

            // What the run stored and told.
            const qint64 noBanco =
                b.conexao->ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = 500"))
                    .toLongLong();
            // The lines left out, by their file line (the frame's rows for a
            // line it could not store; a reader's notes on stored lines aside).
            QSet<int> linhasComErro;
            int errosContados = 0;
            for (c.cdsErros.First(); !c.cdsErros.Eof(); c.cdsErros.Next()) {
                // Only rows with this message mark a line as left out, while errosContados takes
                // all rows, notes on stored lines included.
                if (c.cdsErros.FieldByName(QStringLiteral("MENSAGEM")).AsString().startsWith(QStringLiteral("Linha não importada")))
                    linhasComErro.insert(c.cdsErros.FieldByName(QStringLiteral("LINHA")).AsInteger());
                ++errosContados;
            }
            QList<QString> problemas;
            if (!falha.isEmpty())
                problemas << QStringLiteral("falha: ") + falha;
            // Tested after refusals and failures too. The rows are not committed, but the same
            // connection sees them, so they had to be counted before the Rollback.
            if (noBanco != c.LinhasGravadas)
                problemas << QStringLiteral("contagem: %1 linhas no banco, LinhasGravadas %2").arg(noBanco).arg(c.LinhasGravadas);
            // Only too few rows are a problem; notes on stored lines can make them more than the
            // ignored lines.
            if (errosContados < c.LinhasIgnoradas)
                problemas << QStringLiteral("contagem: %1 linhas de erro, LinhasIgnoradas %2").arg(errosContados).arg(c.LinhasIgnoradas);

            // Every detail record a stored line or an error row.
            if (completa) {
                const QList<QByteArrayView> linhas = divideLinhas(bytes);
                Execucao exec;
                exec.item = item;
                qint64 registros = 0, contadas = 0;
                for (int i = 0; i < linhas.size(); ++i) {
                    Linha l(linhas[i], i + 1, exec, semBanco, cartao);
                    bool inclui = false, registroQualquer = false;
                    // A filter that throws counts its line as a record to be stored, so the line
                    // has to show up among the errors or it is taken as lost.
                    try {
                        for (const TipoRegistro& t : cartao.registros)
                            if (t.filtro && t.filtro(l)) {
                                registroQualquer = true;
                                inclui = t.acao == TipoRegistro::Inclui;
                                // The first matching type decides, so the order of the types on
                                // the card matters.
                                break;
                            }
                    } catch (...) {
                        registroQualquer = inclui = true;
                    }
                    if (inclui) {
                        ++registros;
                        if (linhasComErro.contains(i + 1))
                            ++contadas;
                    } else if (registroQualquer && linhasComErro.contains(i + 1)) {
                        // a record completing another one, told
                    }
                }
                cont.registros += registros;
                // With 10 records, 7 stored and 2 told, one is lost. With 9 stored and 2 told the
                // result is -1: more lines were stored than the records allow, reported as a
                // counting problem.
                const qint64 perdidas = registros - c.LinhasGravadas - contadas;
                if (perdidas > 0) {
                    cont.perdidas += perdidas;
                    problemas << QStringLiteral("perdidas: %1 de %2 registros sem linha nem erro").arg(perdidas).arg(registros);
                } else if (perdidas < 0) {
                    problemas << QStringLiteral("contagem: %1 linhas gravadas para %2 registros").arg(c.LinhasGravadas).arg(registros);
                }
            }
            cont.linhas += c.LinhasArquivo;
            cont.gravadas += c.LinhasGravadas;
            cont.ignoradas += c.LinhasIgnoradas;
            ++cont.entradas;
            b.conexao->Rollback();
            // The watch ends after the checks and the Rollback, so the time limit covers these as
            // well as the import.
            vigia.termina();

            for (const QString& p : problemas) {
                // The kind is the text before the first colon: "perdidas: 1 de 10 ..." gives
                // "perdidas", which also starts the name of the kept file.
                Achado a{exportacao, n, p.section(QLatin1Char(':'), 0, 0), p, {}};
                if (!o.pasta.isEmpty()) {
                    a.arquivo = QDir(o.pasta).filePath(QStringLiteral("%1-%2-%3.ret").arg(a.tipo, exportacao).arg(n));
                    // QFile::copy does not overwrite, so a file left by an earlier run has to go
                    // first.
                    QFile::remove(a.arquivo);
                    QFile::copy(caminho, a.arquivo);
                }
                if (diz)
                    diz(QStringLiteral("ACHADO %1 %2 %3 | %4").arg(a.tipo, exportacao).arg(n).arg(p, a.arquivo));
                // The list stops at 1000 findings to bound memory; later ones are still told
                // through diz and their inputs still copied.
                if (res.achados.size() < 1000)
                    res.achados.append(a);
            }
        }
        res.leitores.append(cont);
    }
    kel::ui::setDialogService(kel::ui::makeQtDialogService());
    return res;
}

// Works out how a worker process ended from its signal state, exit code and stderr text. An empty
// tipo means there is nothing to report.
FimDeTrabalhador fimDeTrabalhador(bool terminouSemSinal, int codigo, const QString& erro)
{
    FimDeTrabalhador f;
    bool relatorio = false;   // a sanitizer's report
    QString linhaDoRelatorio, linhaDoResumo;
    QString contada;          // the worker's own line naming the input
    for (const QString& l : erro.split(QLatin1Char('\n'))) {
        if (l.startsWith(QStringLiteral("QUEDA ")) || l.startsWith(QStringLiteral("TRAVAMENTO "))
            || l.startsWith(QStringLiteral("SANITIZADOR "))) {
            // If there are several such lines, the last one counts.
            contada = l;
            continue;
        }
        const bool erroDeSanitizador = l.contains(QStringLiteral("ERROR: ")) && l.contains(QStringLiteral("Sanitizer"));
        if (erroDeSanitizador || l.contains(QStringLiteral(" runtime error: "))) {
            relatorio = true;
            // The first line of the first report is kept, as later ones may only follow from it;
            // it serves as the detail when no summary comes.
            if (linhaDoRelatorio.isEmpty())
                linhaDoRelatorio = l.trimmed();
        } else if (l.startsWith(QStringLiteral("SUMMARY: ")) && l.contains(QStringLiteral("Sanitizer"))) {
            relatorio = true;
            linhaDoResumo = l.trimmed();
        }
    }
    if (!contada.isEmpty()) {
        // Split at blanks: "TRAVAMENTO leitor 42 /tmp/x.RET" gives the reader, input 42 and the
        // path. A path with a blank in it would be cut there.
        const QStringList c = contada.split(QLatin1Char(' '));
        f.leitor = c.value(1);
        bool ok = false;
        f.entrada = c.value(2).toLongLong(&ok);
        // A failed conversion gives 0, which is a valid input number, so -1 stands for unknown.
        if (!ok)
            f.entrada = -1;
        f.arquivo = c.value(3);
    }
    // The order of the tests matters: Vigia leaves with code 3, which would otherwise pass for a
    // plain exit, and a sanitizer may end the process by a signal, which would pass for a crash. A
    // report counts even with exit code 0.
    const bool travou = contada.startsWith(QStringLiteral("TRAVAMENTO "));
    if (travou)
        f.tipo = QStringLiteral("travamento");
    else if (relatorio || contada.startsWith(QStringLiteral("SANITIZADOR ")))
        f.tipo = QStringLiteral("sanitizador");
    else if (!terminouSemSinal || contada.startsWith(QStringLiteral("QUEDA ")))
        f.tipo = QStringLiteral("queda");
    else if (codigo != 0)
        f.tipo = QStringLiteral("saida");
    if (f.tipo.isEmpty())
        return {};
    f.detalhe = !linhaDoResumo.isEmpty() ? linhaDoResumo : !linhaDoRelatorio.isEmpty() ? linhaDoRelatorio : contada;
    // No report or worker's line exists in this case, so the exit code is all there is to tell.
    if (f.tipo == QLatin1StringView("saida"))
        f.detalhe = QStringLiteral("código de saída %1").arg(codigo);
    return f;
}

} // namespace kel::fuzz
