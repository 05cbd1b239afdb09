#!/usr/bin/env python3
"""Prints a SQLite database as text, table by table, each table's rows in
order of every column (so that two databases with the same rows print the
same text whatever their physical order). Used by compara.sh."""
import sqlite3
import sys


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
        linhas = sorted(cur.fetchall(), key=lambda r: [chave(v) for v in r])
        print(f"== {t} ({len(linhas)} linhas): {', '.join(nomes)}")
        for r in linhas:
            print("  " + " | ".join("NULL" if v is None else repr(v) for v in r))


if __name__ == "__main__":
    main(sys.argv[1])
