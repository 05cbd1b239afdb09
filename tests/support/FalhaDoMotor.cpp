/*
 * Wraps SQLite's default file layer in one that forwards its calls and can make a chosen one fail.
 * Arming stores an operation, a result code and a countdown in one shared state; the wrappers for
 * opening, reading, writing, syncing and locking ask falha() first, and on a hit return the code
 * without reaching the system's file. The constructor registers the layer as SQLite's default and
 * the destructor takes it out again. The layer's tables are globals because connections opened
 * through it may outlive the object that registered it.
 */
#include "support/FalhaDoMotor.h"
#include "platform/db/DbError.h"
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <atomic>
#include <cstring>

namespace testsupport {

namespace {

// What is armed, and the calls counted. The engine may call from any thread.
struct Estado {
    // The armed operation as its enum value; -1 matches none of them, so nothing is armed.
    std::atomic<int> operacao{-1};
    std::atomic<int> codigo{0};
    // Calls of the armed operation still to come, counting the one that fails.
    std::atomic<int> restantes{0};
    std::atomic<bool> disparou{false};
    // Indexed by the enum's value, so kOperacoesDoMotor must grow with OperacaoDoMotor.
    std::atomic<int> chamadas[kOperacoesDoMotor];
};

Estado& estado()
{
    static Estado e;
    return e;
}

// Counts the call; true (with the code to answer) when it is the armed one.
bool falha(OperacaoDoMotor op, int& codigo)
{
    Estado& e = estado();
    e.chamadas[int(op)].fetch_add(1);
    // The countdown moves only for the armed operation, since the first test cuts the second off.
    // fetch_sub gives the value before the subtraction: armed with 2, the first call sees 2 and
    // passes, the second sees 1 and fails. Of several threads calling at once, only one can see
    // the 1.
    if (e.operacao.load() != int(op) || e.restantes.fetch_sub(1) != 1)
        return false;
    // Disarmed by its own hit, so one arming fails one call and the engine's later calls pass.
    e.operacao.store(-1);
    e.disparou.store(true);
    codigo = e.codigo.load();
    return true;
}

sqlite3_vfs* g_sistema = nullptr;
sqlite3_vfs g_shim;
sqlite3_io_methods g_metodos;

// A file of the shim: the system's file follows it in the same block.
struct Arquivo {
    // Must stay the first member: SQLite hands back a sqlite3_file pointer, which is cast to
    // Arquivo to find the system's file.
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* f)
{
    return reinterpret_cast<Arquivo*>(f)->real;
}

const sqlite3_io_methods& m(sqlite3_file* f)
{
    // The system's methods must be given real(f) and not f, because they read their own fields
    // behind that pointer.
    return *real(f)->pMethods;
}

int fecha(sqlite3_file* f)
{
    return m(f).xClose(real(f));
}

int le(sqlite3_file* f, void* dados, int n, sqlite3_int64 onde)
{
    int codigo = SQLITE_OK;
    // On a hit the buffer is left unfilled and the system's file is not read.
    if (falha(OperacaoDoMotor::Le, codigo))
        return codigo;
    return m(f).xRead(real(f), dados, n, onde);
}

int grava(sqlite3_file* f, const void* dados, int n, sqlite3_int64 onde)
{
    int codigo = SQLITE_OK;
    if (falha(OperacaoDoMotor::Grava, codigo))
        return codigo;
    return m(f).xWrite(real(f), dados, n, onde);
}

int trunca(sqlite3_file* f, sqlite3_int64 tamanho)
{
    return m(f).xTruncate(real(f), tamanho);
}

int sincroniza(sqlite3_file* f, int flags)
{
    int codigo = SQLITE_OK;
    if (falha(OperacaoDoMotor::Sincroniza, codigo))
        return codigo;
    return m(f).xSync(real(f), flags);
}

int tamanho(sqlite3_file* f, sqlite3_int64* t)
{
    return m(f).xFileSize(real(f), t);
}

int bloqueia(sqlite3_file* f, int nivel)
{
    int codigo = SQLITE_OK;
    if (falha(OperacaoDoMotor::Bloqueia, codigo))
        return codigo;
    return m(f).xLock(real(f), nivel);
}

int desbloqueia(sqlite3_file* f, int nivel)
{
    return m(f).xUnlock(real(f), nivel);
}

int reservado(sqlite3_file* f, int* r)
{
    return m(f).xCheckReservedLock(real(f), r);
}

int controle(sqlite3_file* f, int op, void* arg)
{
    return m(f).xFileControl(real(f), op, arg);
}

int setor(sqlite3_file* f)
{
    return m(f).xSectorSize(real(f));
}

int caracteristicas(sqlite3_file* f)
{
    return m(f).xDeviceCharacteristics(real(f));
}

int shmMap(sqlite3_file* f, int regiao, int tamanho, int estende, void volatile** p)
{
    // The table given to SQLite claims version 3, so the engine may call this on any file. The
    // shared memory methods exist only from version 2 on, hence the test on the system's own
    // table.
    return m(f).iVersion >= 2 ? m(f).xShmMap(real(f), regiao, tamanho, estende, p) : SQLITE_IOERR_SHMMAP;
}

int shmLock(sqlite3_file* f, int inicio, int n, int flags)
{
    return m(f).iVersion >= 2 ? m(f).xShmLock(real(f), inicio, n, flags) : SQLITE_IOERR_SHMLOCK;
}

void shmBarrier(sqlite3_file* f)
{
    if (m(f).iVersion >= 2)
        m(f).xShmBarrier(real(f));
}

int shmUnmap(sqlite3_file* f, int apaga)
{
    return m(f).iVersion >= 2 ? m(f).xShmUnmap(real(f), apaga) : SQLITE_OK;
}

int busca(sqlite3_file* f, sqlite3_int64 onde, int n, void** p)
{
    // A null page with SQLITE_OK tells SQLite there is no mapping, and it reads through xRead
    // instead. Pages that do come from a mapping bypass le(), so they are neither counted nor
    // failed.
    if (m(f).iVersion >= 3)
        return m(f).xFetch(real(f), onde, n, p);
    *p = nullptr;
    return SQLITE_OK;
}

int devolve(sqlite3_file* f, sqlite3_int64 onde, void* p)
{
    return m(f).iVersion >= 3 ? m(f).xUnfetch(real(f), onde, p) : SQLITE_OK;
}

int abre(sqlite3_vfs*, sqlite3_filename nome, sqlite3_file* f, int flags, int* flagsSaida)
{
    Arquivo* a = reinterpret_cast<Arquivo*>(f);
    // Null methods tell SQLite there is nothing to close after a failed open, so this must be set
    // before any return.
    a->base.pMethods = nullptr;
    a->real = reinterpret_cast<sqlite3_file*>(a + 1);
    // Cleared so that the test of pMethods after xOpen does not read leftover bytes.
    std::memset(a->real, 0, size_t(g_sistema->szOsFile));
    int codigo = SQLITE_OK;
    if (falha(OperacaoDoMotor::Abre, codigo))
        return codigo;
    const int rc = g_sistema->xOpen(g_sistema, nome, a->real, flags, flagsSaida);
    // A layer may set its methods even when its open fails, and such a file must still be closed.
    // SQLite sees only the shim's null methods and will not do it, so it is done here.
    if (a->real->pMethods) {
        if (rc == SQLITE_OK)
            a->base.pMethods = &g_metodos;
        else
            a->real->pMethods->xClose(a->real);
    }
    return rc;
}

int apaga(sqlite3_vfs*, const char* nome, int sincroniza)
{
    return g_sistema->xDelete(g_sistema, nome, sincroniza);
}

int acessa(sqlite3_vfs*, const char* nome, int flags, int* r)
{
    return g_sistema->xAccess(g_sistema, nome, flags, r);
}

int caminhoCompleto(sqlite3_vfs*, const char* nome, int n, char* saida)
{
    return g_sistema->xFullPathname(g_sistema, nome, n, saida);
}

void* dlAbre(sqlite3_vfs*, const char* nome)
{
    return g_sistema->xDlOpen(g_sistema, nome);
}

void dlErro(sqlite3_vfs*, int n, char* saida)
{
    g_sistema->xDlError(g_sistema, n, saida);
}

void (*dlSimbolo(sqlite3_vfs*, void* h, const char* nome))(void)
{
    return g_sistema->xDlSym(g_sistema, h, nome);
}

void dlFecha(sqlite3_vfs*, void* h)
{
    g_sistema->xDlClose(g_sistema, h);
}

int acaso(sqlite3_vfs*, int n, char* saida)
{
    return g_sistema->xRandomness(g_sistema, n, saida);
}

int dorme(sqlite3_vfs*, int micro)
{
    return g_sistema->xSleep(g_sistema, micro);
}

int agora(sqlite3_vfs*, double* t)
{
    return g_sistema->xCurrentTime(g_sistema, t);
}

int ultimoErro(sqlite3_vfs*, int n, char* saida)
{
    return g_sistema->xGetLastError ? g_sistema->xGetLastError(g_sistema, n, saida) : 0;
}

int agora64(sqlite3_vfs*, sqlite3_int64* t)
{
    return g_sistema->xCurrentTimeInt64(g_sistema, t);
}

int poeChamada(sqlite3_vfs*, const char* nome, sqlite3_syscall_ptr p)
{
    return g_sistema->xSetSystemCall(g_sistema, nome, p);
}

sqlite3_syscall_ptr chamada(sqlite3_vfs*, const char* nome)
{
    return g_sistema->xGetSystemCall(g_sistema, nome);
}

const char* proximaChamada(sqlite3_vfs*, const char* nome)
{
    return g_sistema->xNextSystemCall(g_sistema, nome);
}

// The shim over the system's layer, built once.
bool preparaShim()
{
    if (g_sistema)
        return true;
    // Has to be asked before the shim first becomes the default; afterwards this could return the
    // shim itself and each call would forward to itself without end.
    g_sistema = sqlite3_vfs_find(nullptr);
    if (!g_sistema || g_sistema->iVersion < 3)
        return false;
    // Filled by position, so the order must be that of sqlite3_io_methods.
    g_metodos = sqlite3_io_methods{3,        fecha,   le,      grava,    trunca,    sincroniza,      tamanho,
                                   bloqueia, desbloqueia, reservado, controle, setor, caracteristicas, shmMap,
                                   shmLock,  shmBarrier,  shmUnmap,  busca,    devolve};
    // Copied first to keep the values not replaced below, such as the version and the longest path
    // name.
    g_shim = *g_sistema;
    // SQLite allocates this many bytes for each file. With 8-byte pointers Arquivo takes 16, so a
    // system file of 120 bytes makes 136, and abre() places that file right after the Arquivo.
    g_shim.szOsFile = int(sizeof(Arquivo)) + g_sistema->szOsFile;
    g_shim.pNext = nullptr;
    g_shim.zName = "kelmoran-falha-do-motor";
    g_shim.pAppData = nullptr;
    g_shim.xOpen = abre;
    g_shim.xDelete = apaga;
    g_shim.xAccess = acessa;
    g_shim.xFullPathname = caminhoCompleto;
    g_shim.xDlOpen = dlAbre;
    g_shim.xDlError = dlErro;
    g_shim.xDlSym = dlSimbolo;
    g_shim.xDlClose = dlFecha;
    g_shim.xRandomness = acaso;
    g_shim.xSleep = dorme;
    g_shim.xCurrentTime = agora;
    g_shim.xGetLastError = ultimoErro;
    g_shim.xCurrentTimeInt64 = agora64;
    g_shim.xSetSystemCall = poeChamada;
    g_shim.xGetSystemCall = chamada;
    g_shim.xNextSystemCall = proximaChamada;
    return true;
}

// Leaves the armed operation alone; both callers clear it first.
void zera()
{
    for (auto& c : estado().chamadas)
        c.store(0);
    estado().disparou.store(false);
}

} // namespace

const QList<FalhaDoArquivo>& falhasDoArquivo()
{
    using namespace kel::db;
    // SQLITE_IOERR_NOMEM has SQLITE_IOERR in its low byte, yet its text is the one for memory, so
    // the extended code has to be looked at before the basic one.
    static const QList<FalhaDoArquivo> falhas = {
        {"a read", OperacaoDoMotor::Le, SQLITE_IOERR_READ, DiskIoError::text},
        {"a write", OperacaoDoMotor::Grava, SQLITE_IOERR_WRITE, DiskIoError::text},
        {"a disk error of no kind", OperacaoDoMotor::Grava, SQLITE_IOERR, DiskIoError::text},
        {"a flush", OperacaoDoMotor::Sincroniza, SQLITE_IOERR_FSYNC, DiskIoError::text},
        {"a lock", OperacaoDoMotor::Bloqueia, SQLITE_IOERR_LOCK, DiskIoError::text},
        {"a file that cannot be opened", OperacaoDoMotor::Abre, SQLITE_CANTOPEN, CannotOpenDatabaseError::text},
        {"memory run out opening a file", OperacaoDoMotor::Abre, SQLITE_NOMEM, OutOfMemoryError::text},
        {"memory run out reading", OperacaoDoMotor::Le, SQLITE_IOERR_NOMEM, OutOfMemoryError::text},
    };
    return falhas;
}

bool semPalavrasDoMotor(const QString& texto)
{
    bool sem = true;
    // Matches inside longer words too: "profile" counts as "file".
    for (const char* palavra : {"I/O", "error", "unable", "open", "memory", "disk", "database", "journal", "file"})
        if (texto.contains(QLatin1String(palavra), Qt::CaseInsensitive)) {
            ADD_FAILURE() << palavra << ": " << texto.toStdString();
            sem = false;
        }
    return sem;
}

FalhaDoMotor::FalhaDoMotor()
{
    // The 1 makes the shim the default, so connections that name no file layer go through it.
    if (!preparaShim() || sqlite3_vfs_register(&g_shim, 1) != SQLITE_OK)
        ADD_FAILURE() << "the engine's file layer could not be wrapped";
    desarma();
}

FalhaDoMotor::~FalhaDoMotor()
{
    // Needed before the object goes: connections still open on the shim keep asking falha().
    desarma();
    // Connections opened through the shim keep it (it lives on, passing
    // every call); new ones get the system's layer again.
    sqlite3_vfs_unregister(&g_shim);
}

void FalhaDoMotor::arma(OperacaoDoMotor operacao, int codigo, int vez)
{
    Estado& e = estado();
    // Disarmed first and armed last, so that an engine thread calling in between finds nothing
    // armed instead of a new operation with an old code or countdown.
    e.operacao.store(-1);
    zera();
    e.codigo.store(codigo);
    e.restantes.store(vez);
    e.operacao.store(int(operacao));
}

void FalhaDoMotor::desarma()
{
    estado().operacao.store(-1);
    zera();
}

bool FalhaDoMotor::disparou() const
{
    // Stays true after the hit until the next arma or desarma, although the hit itself disarmed
    // the operation.
    return estado().disparou.load();
}

int FalhaDoMotor::chamadas(OperacaoDoMotor operacao) const
{
    return estado().chamadas[int(operacao)].load();
}

} // namespace testsupport
