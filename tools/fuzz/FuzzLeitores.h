#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace kel::retorno::leitor {
struct Cartao;
}

// Fuzzing of the return readers: every reader of the library's export table
// is fed mutated and random return files (valid lines with bytes flipped,
// cut, lengthened, wrong record types, binary data, other line ends, huge
// files) through the reader frame into the demo database in memory. Each
// input runs in a transaction that is rolled back afterwards.
//
// What counts as a finding:
//  - a crash or a hang (told by the process that runs the inputs: see the
//    tool's main; in-process a crash ends the process);
//  - lines lost: a detail record of the file that is neither a stored line
//    nor an error row (its file line number in the error rows);
//  - stored lines that the counters do not tell (LinhasGravadas against the
//    rows in the database), or error rows against LinhasIgnoradas;
//  - a failure that leaves the reader (anything but the silent abort of a
//    refusal that the operator was told of).
namespace kel::fuzz {

struct Opcoes {
    std::uint64_t semente = 1;
    qint64 inicio = 0;            // first input number
    qint64 entradas = 100;        // inputs per reader
    QStringList leitores;         // export names; empty: every reader of the export table
    QString pasta;                // where the inputs of findings are kept (empty: not kept)
    int limiteSegundos = 30;      // an input that runs longer is a hang (0: no watchdog)
    bool grandes = true;          // huge files now and then
    QByteArray arquivo;           // when not null: this input (a kept one) instead of generated ones
    int item = -1;                // its layout item (-1: the reader's first)
    // Written before each input (reader, input number): a crash handler tells it.
    std::function<void(const QString& exportacao, qint64 entrada, const QString& arquivo)> antesDeCada;
};

struct Achado {
    QString leitor;
    qint64 entrada = 0;
    QString tipo;      // "perdidas", "contagem", "falha", "exportacao"
    QString detalhe;
    QString arquivo;   // the input kept, when a folder was given
};

struct Contagem {
    QString exportacao;
    qint64 entradas = 0;
    qint64 linhas = 0;       // lines of the files read
    qint64 registros = 0;    // detail records among them
    qint64 gravadas = 0;     // stored lines
    qint64 ignoradas = 0;    // lines left out with an error row
    qint64 perdidas = 0;     // detail records neither stored nor told
    qint64 recusas = 0;      // runs refused with a message (name, layout item, operator)
    qint64 falhas = 0;       // runs that ended with a failure leaving the reader
    void soma(const Contagem& c);
};

struct Resultado {
    QList<Contagem> leitores;
    QList<Achado> achados;
};

// The return readers of the export table, in its order.
QStringList leitoresRegistrados();

// The card of a reader of the export table; null for a name not in it or a
// unit without a card.
const kel::retorno::leitor::Cartao* cartaoDoLeitor(const QString& exportacao);

// Runs the inputs in this process.
Resultado executa(const Opcoes& o, const std::function<void(const QString&)>& registro = {});

// Input n of a reader: the file's bytes and the layout item it is read with.
QByteArray geraEntrada(const QString& exportacao, std::uint64_t semente, qint64 n, bool grandes, int& item);

// How a worker process of the tool ended, read from its exit and from what it
// wrote to its error output. A worker that ran all its inputs exits 0 and
// tells its findings on its standard output; anything else is a finding:
//  - "travamento": an input ran past the time limit (the watchdog's line);
//  - "sanitizador": AddressSanitizer or UBSan reported (their exit status is
//    1, or 0 with a report when they were told to go on);
//  - "queda": a signal ended it;
//  - "saida": any other exit status.
// The worker names the input it was running (reader, number, file) on a line
// that begins with the finding's word in capitals.
struct FimDeTrabalhador {
    QString tipo;          // empty: the worker ran its inputs
    QString leitor;        // as the worker told it (empty: not told)
    qint64 entrada = -1;   // the input it was running (-1: not told)
    QString arquivo;       // that input's file
    QString detalhe;       // the line of the report that says what happened
};
FimDeTrabalhador fimDeTrabalhador(bool terminouSemSinal, int codigo, const QString& erro);

} // namespace kel::fuzz
