#pragma once

class QLabel;
class QLineEdit;
class TztPesquisa;

namespace kel::db {
class Connection;
}

namespace kel::workbench {

// The account search of the detail windows of both workbenches: the active
// accounts of the bank :CODIGO_BANCO held by the company :CODIGO_EMPRESA or by
// a company it heads, as "Conta", "Nome" and "ID"; the name goes beside the
// edit. `programa` tags the statement with the window's program number;
// `resultado` is the column a pick writes into `retorno`.
void configuraPesquisaConta(TztPesquisa& pesquisa, kel::db::Connection* conexao, int programa, int resultado,
                            QLineEdit* retorno, QLabel* descricao);

} // namespace kel::workbench
