/*
 * Runs a modal search over the caller's query and hands back one column of the chosen row. Open
 * rebuilds the working SQL lines, the sort and the panel for each call, then shows the dialog.
 * While it is up, localiza and aplicaOrdenacao swap only their own marked stretch of those lines
 * and reopen the dataset, so a search keeps the current sort and a sort keeps the current
 * condition.
 */
#include "ui/search/TF_PesquisaGlobal7.h"
#include "platform/ui/DialogService.h"
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

using namespace kel::ui::pesquisa;

TF_PesquisaGlobal7* F_PesquisaGlobal7 = nullptr;

TF_PesquisaGlobal7::TF_PesquisaGlobal7(QWidget* parent, kel::db::Connection* connection)
    : TF_PesquisaBase(parent, connection, false), DBGrid1(m_grid), query(m_query), dspMain(m_provider), cdsMain(m_cds),
      DataSource1(m_source)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal7"));
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    m_query.Name = QStringLiteral("query");
    m_cds.Name = QStringLiteral("cdsMain");
    // A title click always sorts ascending by that column alone.
    m_ordemSempreAscendente = true;
}

QVariant TF_PesquisaGlobal7::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  TpgStyle Style, const QString& OrderField)
{
    cdsMain.Close();
    // One instance serves many calls, so the previous condition, bound values and sort must go
    // before reabre binds and runs the new lines.
    m_temPesquisa = false;
    m_parametros.clear();
    m_ordem.clear();
    if (!OrderField.trimmed().isEmpty())
        m_ordem.append({OrderField.trimmed(), false});
    m_linhas = envolveConsulta(SQL, m_ordem.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + nomeColuna(OrderField.trimmed()));
    Word_Search->clear();
    reabre();

    QList<QPair<QString, QString>> colunas;
    for (int i = 0; i < cdsMain.FieldCount(); ++i)
        colunas.append({cdsMain.Fields(i).FieldName(), cdsMain.Fields(i).FieldName()});
    preparaEstilo(Style, colunas, DefaultField, DefaultOperator);

    setResult(QDialog::Rejected);
    QVariant resultado;
    try {
        if (kel::ui::dialogs().execModal(*this) == QDialog::Accepted)
            resultado = valorColuna(ResultField);
    } catch (...) {
        cdsMain.Close();
        throw;
    }
    // valorColuna reads the current row, so the dataset closes only after the value is taken; a
    // dialog that was not accepted leaves the result a null QVariant.
    cdsMain.Close();
    return resultado;
}

void TF_PesquisaGlobal7::localiza()
{
    const Comparacao c = condicaoPesquisa(campoSelecionado(), operador(), caso(), Word_Search->text());
    reabreCom([&] {
        trocaCondicao(m_linhas, c.sql);
        m_temPesquisa = true;
        m_valorPesquisa = c.valor;
    });
    // One hit is taken at once; with more the cursor stands on the first.
    if (cdsMain.RecordCount() == 1)
        B_OKClick();
    else if (cdsMain.RecordCount() > 1)
        cdsMain.First();
}

void TF_PesquisaGlobal7::aplicaOrdenacao()
{
    // Always ascending: the sort line names the column alone.
    reabreCom([&] {
        trocaOrdem(m_linhas, m_ordem.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + nomeColuna(m_ordem.first().campo));
    });
}
