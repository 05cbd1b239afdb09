#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"
#include <QStringList>

class TF_ArquivoRemessaDetalhe;
namespace kel::db { class Connection; }

// The Banco Paulista writer (bank 611): CNAB 400 only, numbered by the record
// counter. After each title's detail it writes a message record (type 2) with
// up to five lines of the boleto message that the host stored for the title
// (TORVA_FIN.TITULO_RECEBER_BOLETO, its newest row), when it stored one.
namespace kel::remessa::paulista {

const Gerador& paulista();

// The stored message of a title: the MENSAGEM_COMPLETA of its newest row
// (by DATA_CRIACAO); `temLinha` tells whether the title has a row at all.
// A failing read raises the database's error.
QString MensagemDoTitulo(kel::db::Connection* conexao, double chave, bool& temLinha);

// The message lines of a text, at most five: every CR and LF becomes "*", a
// "**" left to right becomes "*", the text is split at "*" by QuebraTexto and
// its non-empty pieces fill the lines in order; the rest is dropped.
QStringList SeparaLinhasMensagem(const QString& texto);

} // namespace kel::remessa::paulista

namespace U_GeraRemessaCobrancaPaulista { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
