/*
 * Decides in two steps whether a file's remaining bytes match one stored value: a query turns the
 * key into a rowid, then an incremental blob handle opened on that rowid is read alongside the
 * file. Cheap answers come first, so a missing row, a null value or a different length returns
 * before any content is read. Engine errors leave as exceptions, and the statement and blob are
 * released on every exit.
 */
#include "platform/db/BlobArmazenado.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/DbInternal.h"
#include <QIODevice>
#include <cmath>
#include <cstring>
#include <memory>
#include <sqlite3.h>

namespace kel::db {

namespace {

QString nomeNoBanco(const QString& tabela)
{
    const QStringList partes = tabela.toUpper().split(u'.');
    if (partes.size() == 2 && detail::isSchemaName(partes[0]))
        return detail::mangleObject(partes[0], partes[1]);
    return tabela.toUpper();
}

QString entreAspas(const QString& nome)
{
    // Doubling inner quotes keeps the name a single SQL identifier: a"b becomes "a""b".
    return u'"' + QString(nome).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

ComparacaoBlob comparaBlob(Connection& c, const QString& tabela, const QString& coluna, const QString& colunaChave,
                           const QVariant& chave, QIODevice& arquivo)
{
    sqlite3* db = c.handle();
    if (!db)
        throw DbError(QStringLiteral("Conexão fechada"));
    const QString nome = nomeNoBanco(tabela);
    const QString col = coluna.toUpper();
    const QByteArray sql = (QStringLiteral("SELECT rowid FROM %1 WHERE %2 = ?")
                                .arg(entreAspas(nome), entreAspas(colunaChave.toUpper())))
                               .toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        detail::throwEngineMessage(db);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> fecha(st, sqlite3_finalize);
    const double k = chave.toDouble();
    // Below 9e15 a double holds whole numbers exactly, so 42.0 is bound as integer 42, while 2.5
    // stays a double.
    if (k == std::trunc(k) && std::fabs(k) < 9e15)
        sqlite3_bind_int64(st, 1, sqlite3_int64(k));
    else
        sqlite3_bind_double(st, 1, k);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE)
        return ComparacaoBlob::Ausente;
    if (rc != SQLITE_ROW)
        detail::throwEngineMessage(db);
    const sqlite3_int64 linha = sqlite3_column_int64(st, 0);
    sqlite3_reset(st);

    // Opening the value reads only the row's header; a null value cannot be
    // opened.
    sqlite3_blob* blob = nullptr;
    // This call takes plain names rather than SQL text, hence nome and col go in without
    // entreAspas.
    if (sqlite3_blob_open(db, "main", nome.toUtf8().constData(), col.toUtf8().constData(), linha, 0, &blob) != SQLITE_OK) {
        const QString erro = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_blob_close(blob);
        if (erro.contains(QStringLiteral("type null")))
            return ComparacaoBlob::Ausente;
        detail::throwEngineMessage(db);
    }
    const std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob*)> fechaBlob(blob, sqlite3_blob_close);
    const qint64 tamanho = sqlite3_blob_bytes(blob);
    if (arquivo.size() - arquivo.pos() != tamanho)
        return ComparacaoBlob::Diferente;
    constexpr qint64 kPedaco = 1 << 20;
    // At least one byte is allocated even for an empty value. A value of 2,621,440 bytes is
    // compared as two pieces of 1,048,576 and one of 524,288.
    QByteArray guardado(int(std::min(kPedaco, std::max<qint64>(tamanho, 1))), Qt::Uninitialized);
    QByteArray lido(guardado.size(), Qt::Uninitialized);
    for (qint64 pos = 0; pos < tamanho;) {
        const int n = int(std::min<qint64>(kPedaco, tamanho - pos));
        if (sqlite3_blob_read(blob, guardado.data(), n, int(pos)) != SQLITE_OK)
            detail::throwEngineMessage(db);
        if (arquivo.read(lido.data(), n) != n || std::memcmp(guardado.constData(), lido.constData(), size_t(n)) != 0)
            return ComparacaoBlob::Diferente;
        pos += n;
    }
    // One more read catches bytes beyond the size measured earlier; an empty value skips the loop
    // and is settled here.
    char resto;
    return arquivo.read(&resto, 1) > 0 ? ComparacaoBlob::Diferente : ComparacaoBlob::Igual;
}

} // namespace kel::db
