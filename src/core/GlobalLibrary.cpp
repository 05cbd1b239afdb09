#include "core/GlobalLibrary.h"
#include "core/Rotinas.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"

TGlobal_Library* Global_Library = nullptr;

namespace {

// The grids' "Windows Standard" look. Rows alternate (the grid turns on
// alternating row colours); the footer, group, group-by box, preview and band
// header are the widgets of those names inside a grid.
QString gridStyleSheet(bool banded)
{
    QString css = QStringLiteral(
        "QTableView, QTreeView {\n"
        "  font-family: Verdana; font-size: 11px;\n"
        "  background-color: rgb(255, 255, 255); color: rgb(0, 0, 0);\n"
        "  alternate-background-color: rgb(241, 240, 237);\n"
        "  selection-background-color: rgb(10, 36, 106); selection-color: rgb(255, 255, 255);\n"
        "}\n"
        "QTableView::item:alternate, QTreeView::item:alternate { background-color: rgb(241, 240, 237); color: rgb(0, 0, 0); }\n"
        "QTableView::item:!alternate, QTreeView::item:!alternate { background-color: rgb(255, 255, 255); color: rgb(0, 0, 0); }\n"
        "QTableView::item:selected, QTreeView::item:selected { background-color: rgb(10, 36, 106); color: rgb(255, 255, 255); }\n"
        "QTableView::item:selected:!active, QTreeView::item:selected:!active { background-color: rgb(10, 36, 106); color: rgb(255, 255, 255); }\n"
        "QHeaderView::section:horizontal { font-family: Verdana; font-size: 11px; background-color: rgb(222, 222, 188); }\n"
        "QHeaderView::section:vertical { font-family: Verdana; font-size: 11px; background-color: rgb(212, 208, 200); color: rgb(0, 0, 0); }\n"
        "#Footer { font-family: Verdana; font-size: 11px; background-color: rgb(212, 208, 200); color: rgb(0, 0, 0); }\n"
        "#Group { font-family: Verdana; font-size: 11px; background-color: rgb(128, 128, 128); color: rgb(212, 208, 200); }\n"
        "#GroupByBox { font-family: Verdana; font-size: 11px; background-color: rgb(58, 110, 165); color: rgb(255, 255, 255); }\n"
        "#Preview { font-family: Verdana; font-size: 11px; background-color: rgb(255, 255, 255); color: rgb(10, 36, 106); }\n");
    if (banded)
        css += QStringLiteral(
            "#BandHeader { font-family: Tahoma; font-size: 13px; background-color: rgb(212, 208, 200); color: rgb(0, 0, 0); }\n");
    return css;
}

} // namespace

TGlobal_Library::TGlobal_Library(QObject* owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("Global_Library"));
    Default = gridStyleSheet(false);
    Default2 = gridStyleSheet(true);
    DBXConnection.AfterConnect = [this](kel::db::Connection& connection) { DBXConnectionAfterConnect(connection); };
}

TGlobal_Library::~TGlobal_Library()
{
    if (DBXConnection.Connected())
        DBXConnection.Close();
}

void TGlobal_Library::DBXConnectionAfterConnect(kel::db::Connection& connection)
{
    // Any failure leaves here: the connection closes again and the later
    // steps do not run.
    // An empty file, or another program's database, is refused as such (its
    // first symptom would be the role the login cannot enable).
    for (const char* tabela : {"TORVA.CLAUSULA_IN", "TORVA.CONFIG_TORVA", "TORVA_FIN.TITULO_RECEBER", "TORVA_FIN.REMESSA"})
        if (!connection.TableExists(QString::fromLatin1(tabela)))
            throw kel::db::DbError(QStringLiteral("O arquivo %1 não é um banco de dados do sistema (está vazio ou é de "
                                                  "outro programa). Verifique o arquivo do banco de dados informado na conexão.")
                                       .arg(connection.Database));
    const QString rolePassword = kel::core::SenhaPapel();
    {
        kel::db::Query q(&connection);
        q.setSQL(QStringLiteral("SET ROLE TORVA_USER IDENTIFIED BY ") + rolePassword);
        try {
            q.ExecSQL();
        } catch (const kel::db::EngineFailure&) {
            // A failure of the database itself (another's lock, a damaged
            // file) is told in its own words, not as a refused role.
            throw;
        } catch (const kel::db::DbError& e) {
            // The server's answer never quotes the statement; should it ever
            // hold the password, the whole answer gives way to a fixed text
            // (masking just the password's characters would show where,
            // and so what, they were).
            QString cause = e.message();
            if (cause.contains(rolePassword, Qt::CaseInsensitive))
                cause = QStringLiteral("(resposta do servidor omitida: continha a senha do papel)");
            throw kel::db::DbError(QStringLiteral("Não foi possível habilitar o papel TORVA_USER: ") + cause);
        }
    }
    {
        kel::db::Query q(&connection);
        q.setSQL(QStringLiteral("BEGIN TORVA.SET_NLS_PARAMETERS; END;"));
        q.ExecSQL();
    }
    double company = 0;
    if (!kel::text::TryStrToFloat(connection.param(QStringLiteral("DEFAULT COMPANY")), company))
        company = 0;
    kel::core::DefineEmpresaSessao(connection, company);
}
