/* Loaded with LD_PRELOAD into a program (a test binary, the benchmark, the
 * host stand-in), it keeps what the program leaves behind in $KEL_COPIA_DIR,
 * in the order the program makes it:
 *  - every file renamed over its target, as it ends (every remittance writer
 *    writes under a temporary name and renames at the end): NNNNN_<name>;
 *  - every SQLite database as it is closed (in memory ones included), copied
 *    with VACUUM INTO: NNNNN_banco.db.
 * Two runs of the same program on two builds can then be compared file by
 * file (tools/diferencial/compara.sh). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct sqlite3 sqlite3;

static int contador = 0;

static void copia(const char* origem)
{
    const char* dir = getenv("KEL_COPIA_DIR");
    if (!dir || !*dir)
        return;
    const char* base = strrchr(origem, '/');
    base = base ? base + 1 : origem;
    char destino[4096];
    snprintf(destino, sizeof destino, "%s/%05d_%s", dir, ++contador, base);
    if (getenv("KEL_COPIA_MOSTRA"))
        fprintf(stderr, "[copia] %s <- %s\n", destino, origem);
    FILE* in = fopen(origem, "rb");
    if (!in)
        return;
    FILE* out = fopen(destino, "wb");
    if (out) {
        char buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, in)) > 0)
            fwrite(buf, 1, n, out);
        fclose(out);
    }
    fclose(in);
}

int rename(const char* de, const char* para)
{
    static int (*real)(const char*, const char*) = 0;
    if (!real)
        real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    const int r = real(de, para);
    if (r == 0)
        copia(para);
    return r;
}

static void copiaBanco(sqlite3* db)
{
    const char* dir = getenv("KEL_COPIA_DIR");
    if (!db || !dir || !*dir)
        return;
    static int (*exec)(sqlite3*, const char*, void*, void*, char**) = 0;
    if (!exec)
        exec = (int (*)(sqlite3*, const char*, void*, void*, char**))dlsym(RTLD_NEXT, "sqlite3_exec");
    char sql[4200];
    snprintf(sql, sizeof sql, "VACUUM INTO '%s/%05d_banco.db'", dir, ++contador);
    exec(db, sql, 0, 0, 0);
}

int sqlite3_close(sqlite3* db)
{
    static int (*real)(sqlite3*) = 0;
    if (!real)
        real = (int (*)(sqlite3*))dlsym(RTLD_NEXT, "sqlite3_close");
    copiaBanco(db);
    return real(db);
}

int sqlite3_close_v2(sqlite3* db)
{
    static int (*real)(sqlite3*) = 0;
    if (!real)
        real = (int (*)(sqlite3*))dlsym(RTLD_NEXT, "sqlite3_close_v2");
    copiaBanco(db);
    return real(db);
}
