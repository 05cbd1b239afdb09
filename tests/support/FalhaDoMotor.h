#pragma once
// A failure of the database engine's own work on its files, injected where a
// test wants it: a disk that fails a read, a write, a flush or a lock, a file
// (or the journal beside it) that cannot be opened, memory run out. The
// engine is given a file layer of its own (a shim over the system's, which it
// otherwise passes every call to) that answers one call with the result code
// the test chose, as the system's layer answers when that happens; the engine
// then goes on as it would (its statement, commit or open fails with that
// code, its transaction is undone).

#include <QList>
#include <QString>

namespace testsupport {

// The calls of the file layer a failure can be injected into.
enum class OperacaoDoMotor { Abre, Le, Grava, Sincroniza, Bloqueia };
constexpr int kOperacoesDoMotor = 5;

// A result code the file layer answers for one of its calls, and the text the
// operator reads for it (naming the database file).
struct FalhaDoArquivo {
    const char* nome;
    OperacaoDoMotor operacao;
    int codigo;
    QString (*texto)(const QString& arquivo);
};

// A read, a write, a flush and a lock the disk failed (SQLITE_IOERR and its
// extended codes), a file that cannot be opened (SQLITE_CANTOPEN), memory run
// out (SQLITE_NOMEM, SQLITE_IOERR_NOMEM).
const QList<FalhaDoArquivo>& falhasDoArquivo();

// Whether a text holds none of the engine's own words for these failures
// ("disk I/O error", "unable to open database file", "out of memory"...);
// a test failure names each one found.
bool semPalavrasDoMotor(const QString& texto);

// While an object lives, the connections opened go through the shim (the
// ones opened before keep the system's layer). Only one lives at a time.
class FalhaDoMotor {
public:
    FalhaDoMotor();
    ~FalhaDoMotor();
    FalhaDoMotor(const FalhaDoMotor&) = delete;
    FalhaDoMotor& operator=(const FalhaDoMotor&) = delete;

    // The `vez`-th call of `operacao` from now on (1: the next one), on any
    // file, does nothing and answers `codigo`; every other call passes. The
    // calls of every operation are counted from here again.
    void arma(OperacaoDoMotor operacao, int codigo, int vez = 1);
    // No call fails any more; the counts start again.
    void desarma();
    // Whether the armed call came (and failed).
    bool disparou() const;
    // The calls of `operacao` since the last arma or desarma.
    int chamadas(OperacaoDoMotor operacao) const;
};

} // namespace testsupport
