#pragma once
// A large value stored in a row (a whole file) compared with a file without
// reading the value into memory: the engine reads it in pieces.
#include <QString>
#include <QVariant>

class QIODevice;

namespace kel::db {

class Connection;

enum class ComparacaoBlob {
    Ausente,     // no such row, or the value is null
    Igual,       // the file holds exactly the stored bytes
    Diferente,
};

// `tabela` as the system names it ("TORVA_FIN.RETORNO"); the row is the one
// whose `colunaChave` equals `chave`. The file is read from its current
// position.
ComparacaoBlob comparaBlob(Connection& c, const QString& tabela, const QString& coluna, const QString& colunaChave,
                           const QVariant& chave, QIODevice& arquivo);

} // namespace kel::db
