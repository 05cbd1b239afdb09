#pragma once
#include "core/Error.h"
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;
class QTableView;
namespace kel::db { class Connection; }

namespace kel::core {

// The role password of the installation: env KELMORAN_ROLE_PASSWORD, else the
// settings file's [database] role_password. An Error (which never holds the
// value) when it is missing or not a plain word: a letter, then letters,
// digits and "_".
QString SenhaPapel();

// Makes company the session's current company ("BEGIN
// TORVA.PKG_TORVA.SET_EMPRESA(:empresa); END;"), as the host's company switch
// and the connection's last after-connect step do.
void DefineEmpresaSessao(kel::db::Connection& connection, double company);

// True when name is a plain or schema-qualified SQL name (NAME, SCHEMA.NAME):
// the only texts the routines paste into SQL as names.
bool NomeSqlValido(const QString& name);

} // namespace kel::core

// Shared database routines. Each works on Global_Library->DBXConnection with a
// query of its own, freed also when it fails; none keeps state between calls.
// Database errors reach the caller unchanged unless stated.

QVariant RetornaEmpresa();         // the current company code (int)
QString RetornaUsuario();          // the session's user name
QDateTime DataHoraServidor();      // the server's date and time (SYSDATE)
// The next value of a sequence (name may carry the schema; blanks around it
// are ignored). An unknown sequence raises "Sequence <name> não existe!"; any
// other failure keeps its own cause after that sentence.
double RetornaSequencial(const QString& nome);
// The field of the first row whose keyField equals key (bound with its own
// type), as text; a null QVariant when no row matches. extra, when not empty,
// is an added condition "AND (extra)" written by the program. Table, field
// and key field must be SQL names (kel::core::NomeSqlValido).
QVariant BuscaValorCampo(const QString& tabela, const QString& campo, const QString& campoChave,
                         const QVariant& chave, const QString& condicaoExtra = {});
// The column of the first row of TORVA.CONFIG_TORVA with its own type, or null.
QVariant BuscaConfiguracao(const QString& coluna);
// The current company's logo; a null image when it has none or on any failure.
QImage RetornaLogoEmpresa();
// Deletes the rows of a key of TORVA.CLAUSULA_IN.
void LimpaClausulaIn(int chave);
// Adds a value under a key of TORVA.CLAUSULA_IN: 16/32-bit integers, 8-bit
// unsigned integers, float and double fill NUMERO, dates DATA, texts
// CARACTER; any other type raises "Tipo de dado inválido!" and inserts nothing.
void InsereClausulaIn(int chave, const QVariant& valor);
// True when TORVA_FIN.HOMOLOGACAO_BOLETO has a row for the account and species.
bool VerificaHomologacao(double contaCorrente, double especieCobranca);

// Helpers without database.
QString SubstituiTexto(const QString& texto, const QString& busca, const QString& troca);
QStringList SeparaTexto(const QString& texto, const QString& delimitadores);
// Locks (false) or unlocks (true) every input of a window: line edits become
// read-only (staying enabled); other edits (text boxes, spin and date edits,
// combo boxes), buttons, check boxes and radio groups are disabled; the whole tree of containers is visited.
void HabilitaControles(QWidget* container, bool habilita);
bool DiretorioExiste(const QString& caminho);
// Asks for a spreadsheet file name (".xls"); "" when cancelled or when the
// operator refuses to replace an existing file.
QString SelecionaArquivoExportacao();
// Exports the grid's visible columns and all its rows to a chosen ".xls" file
// and tells the operator when done.
void ExportaGridExcel(QTableView* grid);
