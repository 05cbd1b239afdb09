#!/usr/bin/env python3
"""Prints a SQLite database as text, table by table, each table's rows in
order of every column (so that two databases with the same rows print the
same text whatever their physical order). Used by compara.sh.

What differs from run to run of the same program is masked, so that two runs
on two builds compare: moments of the clock (a day number with a time of
day), temporary folders' names, the role passwords' salts and hashes and
ciphered texts."""
import re
import sqlite3
import sys

TEMPORARIO = re.compile(rb"/tmp/[^/'\s]*-[A-Za-z0-9]{6}")
HEXA32 = re.compile(rb"^[0-9a-f]{32}$")
CIFRADO = re.compile(rb"^[0-9A-F]{64,}$")   # a ciphered text (its vector is drawn anew each time)


def mascara(v):
    if isinstance(v, float) and 2400000 < v < 2600000 and v - int(v) != 0.5:
        return "<momento>"
    if isinstance(v, bytes):
        if v.startswith(b"pbkdf2-") or HEXA32.match(v) or CIFRADO.match(v):
            return "<segredo>"
        return TEMPORARIO.sub(b"/tmp/<temporario>", v)
    return v


def chave(v):
    return (0, "") if v is None else (1, repr(type(v)) + repr(v))


def main(caminho):
    db = sqlite3.connect(f"file:{caminho}?mode=ro", uri=True)
    db.text_factory = bytes
    tabelas = [r[0].decode() for r in db.execute(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name")]
    for t in tabelas:
        cur = db.execute(f'SELECT * FROM "{t}"')
        nomes = [d[0] for d in cur.description]
        linhas = sorted((tuple(mascara(v) for v in r) for r in cur.fetchall()),
                        key=lambda r: [chave(v) for v in r])
        print(f"== {t} ({len(linhas)} linhas): {', '.join(nomes)}")
        for r in linhas:
            print("  " + " | ".join("NULL" if v is None else repr(v) for v in r))


if __name__ == "__main__":
    main(sys.argv[1])
