/*
 * Runs small shared queries on the program's one connection and adds helpers for texts, window
 * controls and grid export. The database routines that take no connection get it from conexao(),
 * which raises an Error while Global_Library is null. Values travel as bound parameters; table,
 * column and sequence names cannot be bound, so they must pass NomeSqlValido before they are
 * joined to the SQL text. The company that DefineEmpresaSessao sets is read back through the same
 * package by RetornaEmpresa and RetornaLogoEmpresa, so it has to be set before them. Grid export
 * goes from the file choice through the extension check to the spreadsheet writer.
 */
#include "core/Rotinas.h"
#include "core/ExcelExport.h"
#include "core/GlobalLibrary.h"
#include "core/Settings.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "ui/controls/TRadioGroup.h"
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTextEdit>

using kel::core::Error;
using kel::db::Query;

namespace kel::core {

namespace {

// Hands out a reference, not a copy, so the routines share one session and see the company set in
// it.
kel::db::Connection& conexao()
{
    if (!Global_Library)
        throw Error(QStringLiteral("A biblioteca não foi iniciada: não há conexão com o banco de dados."));
    return Global_Library->DBXConnection;
}

// The database tells an unknown sequence by Oracle's code for it.
bool sequenciaInexistente(const kel::db::DbError& e)
{
    // Matching the code rather than the sentence keeps the test independent of the language the
    // server answers in.
    return e.message().contains(QStringLiteral("ORA-02289"));
}

// Guards the routines that paste names into SQL; it has to run before the text is built. The what
// text is decoded as UTF-8 because callers pass accented words such as "coluna de configuração".
void exigeNomeSql(const QString& name, const char* what)
{
    if (!NomeSqlValido(name))
        throw Error(QStringLiteral("Nome inválido para %1: \"%2\".").arg(QString::fromUtf8(what), name));
}

} // namespace

QString SenhaPapel()
{
    // A missing setting and an empty one both end as an empty string, so one test covers the two.
    // Trimming applies to the file's value only: a variable with a trailing blank keeps it and is
    // refused by the pattern below.
    const QString password = setting(QStringLiteral("database"), QStringLiteral("role_password"),
                                     "KELMORAN_ROLE_PASSWORD", Blanks::Trimmed, Kind::Secret)
                                 .value_or(QString());
    if (password.isEmpty())
        throw Error(QStringLiteral(
            "A senha do papel TORVA_USER não está configurada (variável de ambiente KELMORAN_ROLE_PASSWORD "
            "ou role_password no grupo [database] do arquivo de configurações)."));
    // The password enters the statement's text (a role cannot take a bound
    // value): only a plain word may get there, and the statement takes a word
    // only when it begins with a letter. Anchored at both ends of the text,
    // so that not even a line end may follow.
    static const QRegularExpression word(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z][A-Za-z0-9_]*")));
    if (!word.match(password).hasMatch())
        throw Error(QStringLiteral(
            "A senha do papel TORVA_USER configurada não é válida (deve começar com uma letra e ter só letras, "
            "dígitos e \"_\")."));
    return password;
}

// Takes the connection as a parameter instead of calling conexao(), so it depends only on the
// connection it is given, not on Global_Library being set.
void DefineEmpresaSessao(kel::db::Connection& connection, double company)
{
    Query q(&connection);
    q.setSQL(QStringLiteral("BEGIN TORVA.PKG_TORVA.SET_EMPRESA(:empresa); END;"));
    q.ParamByName(QStringLiteral("empresa")).setAsFloat(company);
    q.ExecSQL();
}

// Accepts one to three parts joined by dots: "CONFIG_TORVA", "TORVA.CONFIG_TORVA" and "A.B.C"
// pass, while "A.B.C.D", "1A", "A B" and the empty text fail. Blanks, quotes, parentheses and
// semicolons are outside the pattern, so an accepted text cannot carry a further clause or
// statement.
bool NomeSqlValido(const QString& name)
{
    // Anchored at both ends of the text: not even a line end may follow.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*){0,2}")));
    return pattern.match(name).hasMatch();
}

} // namespace kel::core

QVariant RetornaEmpresa()
{
    Query q(&kel::core::conexao());
    q.setSQL(QStringLiteral("select TORVA.PKG_TORVA.Get_Empresa EMPRESA from dual"));
    q.Open();
    return QVariant(q.FieldByName(QStringLiteral("EMPRESA")).AsInteger());
}

QString RetornaUsuario()
{
    Query q(&kel::core::conexao());
    // USER is a reserved word in Oracle, so the alias has to stand between double quotes.
    q.setSQL(QStringLiteral("select user \"USER\" from dual"));
    q.Open();
    return q.FieldByName(QStringLiteral("USER")).AsString();
}

// Reads the clock of the database server, not of this machine. SYSDATE carries whole seconds, so
// two close calls can return the same value.
QDateTime DataHoraServidor()
{
    Query q(&kel::core::conexao());
    q.setSQL(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    q.Open();
    const QDateTime value = q.FieldByName(QStringLiteral("Data")).AsDateTime();
    q.Close();
    return value;
}

// Each successful call uses up a number: NEXTVAL advances the sequence for good, and a later
// rollback does not give the number back, so gaps are normal. The result is a double, which holds
// whole numbers exactly up to 2^53.
double RetornaSequencial(const QString& nome)
{
    const QString name = nome.trimmed();
    const QString notFound = QStringLiteral("Sequence ") + name + QStringLiteral(" não existe!");
    // Only a name can be a sequence; anything else never reaches the SQL text.
    if (!kel::core::NomeSqlValido(name))
        throw Error(notFound);
    try {
        Query q(&kel::core::conexao());
        q.setSQL(QStringLiteral("SELECT ") + name + QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL"));
        q.Open();
        return q.FieldByName(QStringLiteral("SEQUENCIAL")).AsFloat();
    } catch (const kel::db::DbError& e) {
        // Only an unknown sequence is told as such; any other failure (another
        // user's lock, a file that cannot be written, a lost connection) is
        // its own cause, and keeps its kind.
        if (kel::core::sequenciaInexistente(e))
            throw Error(notFound);
        // A bare throw passes on the same exception object, so a caller can still catch a class
        // derived from DbError; throwing e by value would cut it down to DbError.
        throw;
    }
}

QVariant BuscaValorCampo(const QString& tabela, const QString& campo, const QString& campoChave,
                         const QVariant& chave, const QString& condicaoExtra)
{
    // The three names are checked before the query exists, so a bad one raises an Error without
    // reaching the database.
    kel::core::exigeNomeSql(tabela, "tabela");
    kel::core::exigeNomeSql(campo, "campo");
    kel::core::exigeNomeSql(campoChave, "campo chave");
    Query q(&kel::core::conexao());
    QStringList sql{QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ") + tabela
                    + QStringLiteral(" WHERE ") + campoChave + QStringLiteral(" = :1")};
    // The parentheses keep an OR inside the extra condition from undoing the key test: "A = 1 OR B
    // = 2" becomes "K = :1 AND (A = 1 OR B = 2)", whereas without them rows with B = 2 would match
    // under other keys.
    if (!condicaoExtra.isEmpty())
        sql << QStringLiteral("AND (") + condicaoExtra + QStringLiteral(")");
    q.setSQL(sql);
    q.ParamByName(QStringLiteral("1")).setValue(chave);
    q.Open();
    // A null QVariant means that no row matched; a row whose field is null still goes through
    // AsString below.
    if (q.IsEmpty())
        return QVariant();
    return QVariant(q.Fields(0).AsString());
}

QVariant BuscaConfiguracao(const QString& coluna)
{
    kel::core::exigeNomeSql(coluna, "coluna de configuração");
    Query q(&kel::core::conexao());
    q.setSQL(QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM TORVA.CONFIG_TORVA"));
    q.Open();
    if (q.IsEmpty())
        return QVariant();
    // Value() is used here where BuscaValorCampo uses AsString, so the caller gets a number or a
    // date as such and not as text.
    return q.FieldByName(coluna).Value();
}

QImage RetornaLogoEmpresa()
{
    // The try block also covers conexao(), so a call made while there is no library yields a null
    // image too. Bytes that QImage cannot decode give the same result without an exception.
    try {
        Query q(&kel::core::conexao());
        q.setSQL(QStringList{QStringLiteral("SELECT LOGOTIPO FROM TORVA_FIS.EMPRESA"),
                             QStringLiteral(" WHERE CODIGO_EMPRESA = TORVA.PKG_TORVA.GET_EMPRESA")});
        q.Open();
        if (q.IsEmpty() || q.FieldByName(QStringLiteral("LOGOTIPO")).IsNull())
            return {};
        return QImage::fromData(q.FieldByName(QStringLiteral("LOGOTIPO")).AsBytes());
    } catch (...) {
        // A logo is decoration: no logo, no message.
        return {};
    }
}

// Empties the key's list; call it before filling a key again with InsereClausulaIn, which only
// adds rows and would leave the earlier values among the new ones.
void LimpaClausulaIn(int chave)
{
    Query q(&kel::core::conexao());
    q.setSQL(QStringLiteral("DELETE TORVA.CLAUSULA_IN WHERE CHAVE = :Chave"));
    q.ParamByName(QStringLiteral("Chave")).setAsInteger(chave);
    q.ExecSQL();
}

void InsereClausulaIn(int chave, const QVariant& valor)
{
    // The column is picked from the variant's own type, and each text closes the column list
    // opened in the INSERT. An int 5 gives "( CHAVE , NUMERO )" and a QString "5" gives "( CHAVE ,
    // CARACTER )", so the caller's type decides where the value can be found later.
    QString coluna;
    switch (valor.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::UChar:
        coluna = QStringLiteral("NUMERO ) ");
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        coluna = QStringLiteral("DATA )");
        break;
    case QMetaType::QString:
        coluna = QStringLiteral("CARACTER ) ");
        break;
    default:
        // Also reached by an empty QVariant and by 64-bit integers; a caller holding a qlonglong
        // must convert it first. The throw comes before the query is created.
        throw Error(QStringLiteral("Tipo de dado inválido!"));
    }
    Query q(&kel::core::conexao());
    q.setSQL(QStringList{QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN ( CHAVE , "), coluna,
                         QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    q.ParamByName(QStringLiteral("CHAVE")).setAsInteger(chave);
    // A date travels as a date-time at midnight, as the database keeps dates.
    if (valor.typeId() == QMetaType::QDate)
        q.ParamByName(QStringLiteral("DADOS")).setAsDate(valor.toDate());
    else
        q.ParamByName(QStringLiteral("DADOS")).setValue(valor);
    q.ExecSQL();
}

bool VerificaHomologacao(double contaCorrente, double especieCobranca)
{
    Query q(&kel::core::conexao());
    q.setSQL(QStringList{
        QStringLiteral("SELECT versao_patch, NVL(homologado, 0) homologado, chave_remessa_retorno"),
        QStringLiteral("  FROM TORVA_FIN.HOMOLOGACAO_BOLETO"),
        QStringLiteral(" WHERE id_especie_cobranca = :id_especie_cobranca"),
        QStringLiteral("   AND sequencial_conta_corrente = :sequencial_conta_corrente")});
    q.ParamByName(QStringLiteral("id_especie_cobranca")).setAsFloat(especieCobranca);
    q.ParamByName(QStringLiteral("sequencial_conta_corrente")).setAsFloat(contaCorrente);
    q.Open();
    // The presence of a row alone decides; the selected columns are not read.
    return !q.IsEmpty();
}

QString SubstituiTexto(const QString& texto, const QString& busca, const QString& troca)
{
    // An empty search text is found at each position and would never move from forward, so the
    // loop would not end.
    if (busca.isEmpty())
        return texto;
    QString result;
    qsizetype from = 0;
    for (qsizetype at = texto.indexOf(busca, from); at >= 0; at = texto.indexOf(busca, from)) {
        result += QStringView(texto).mid(from, at - from);
        result += troca;
        // The search resumes behind the match in the source text, so inserted text is not searched
        // again: replacing "a" by "aa" in "aba" gives "aabaa" and stops.
        from = at + busca.size();
    }
    result += QStringView(texto).mid(from);
    return result;
}

// Each character of delimitadores is a separator by itself. Neighbouring separators give empty
// items: "a;b,,c" with ";," gives "a", "b", "", "c", and "a;" gives "a" and "".
QStringList SeparaTexto(const QString& texto, const QString& delimitadores)
{
    QString joined = texto;
    // Line ends are dropped, not treated as separators: "a;b\nc" with ";" gives "a" and "bc".
    joined.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    if (joined.isEmpty())
        return {};
    QStringList parts;
    QString current;
    for (QChar c : joined) {
        if (delimitadores.contains(c)) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last item has no separator behind it, so it is added here, even when empty.
    parts << current;
    return parts;
}

namespace {

// Controls whose own child widgets are their inner parts, not inputs of the window.
bool isCompositeControl(QWidget* w)
{
    // HabilitaControles does not go down into these. An editable combo box or a spin box holds a
    // line edit of its own, whose read-only state belongs to the outer control.
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w)
        || qobject_cast<QAbstractItemView*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)
        || qobject_cast<QAbstractButton*>(w);
}

} // namespace

void HabilitaControles(QWidget* container, bool habilita)
{
    if (!container)
        return;
    const QList<QWidget*> children = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        // Plain containers are visited recursively. Item views are neither entered nor changed, so
        // grids can still be scrolled and read in a locked window.
        if (!isCompositeControl(child) && !child->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
            HabilitaControles(child, habilita);
        if (auto* edit = qobject_cast<QLineEdit*>(child))
            edit->setReadOnly(!habilita);
        else if (qobject_cast<QTextEdit*>(child) || qobject_cast<QPlainTextEdit*>(child)
                 || qobject_cast<QAbstractSpinBox*>(child) || qobject_cast<QComboBox*>(child)
                 || qobject_cast<QAbstractButton*>(child) || qobject_cast<TRadioGroup*>(child))
            child->setEnabled(habilita);
    }
}

bool DiretorioExiste(const QString& caminho)
{
    return !caminho.isEmpty() && QFileInfo(caminho).isDir();
}

QString SelecionaArquivoExportacao()
{
    kel::ui::FileDialogOptions options;
    options.title = QStringLiteral("Exportar dados do grid");
    options.filter = QStringLiteral("Excel|*.xls");
    options.defaultExt = QStringLiteral("xls");
    QString name = kel::ui::dialogs().saveFile(options);
    if (name.isEmpty())
        return {};
    // The ending is added before the existence test, so the question is about the file that will
    // really be written: "dados" is tested as "dados.xls". A name such as "dados.v2" already has a
    // suffix and stays, to be refused by ExportaGridExcel.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".xls");
    if (QFileInfo::exists(name)) {
        const int answer = kel::ui::dialogs().messageBox(
            QStringLiteral("Confirmação"), QStringLiteral("Arquivo já existe. Deseja substituí-lo?"),
            kel::ui::MsgIcon::Question, kel::ui::MsgButtons::YesNo);
        if (answer != kel::ui::mrYes)
            return {};
    }
    return name;
}

void ExportaGridExcel(QTableView* grid)
{
    const QString name = SelecionaArquivoExportacao();
    if (name.isEmpty())
        return;
    // Compared in upper case, so "dados.xls" and "dados.XLS" both pass.
    if (QFileInfo(name).suffix().toUpper() != QStringLiteral("XLS"))
        throw Error(QStringLiteral("Extensão de arquivo não suportada!"));
    // An exception from the writer leaves the function here, so the completion message appears
    // only after a finished export.
    kel::core::exportaPlanilha(grid, name);
    kel::ui::dialogs().messageBox(QStringLiteral("Informação"), QStringLiteral("Exportação do grid concluída."),
                                  kel::ui::MsgIcon::Information, kel::ui::MsgButtons::OK);
}
