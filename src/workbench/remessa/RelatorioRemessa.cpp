/*
 * Turns one remittance into the texts of a tabular report and previews it. The path starts with
 * sql(), whose text q must already hold when monta or mostra is called, since nothing here assigns
 * it. monta binds the remittance, runs the query and copies the rows into cells, adding up the
 * totals as it goes. mostra then previews that finished copy and closes q.
 */
#include "workbench/remessa/RelatorioRemessa.h"
#include "core/Rotinas.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "ui/preview/TCF_Preview7.h"
#include "workbench/ExibeJanela.h"

namespace RelatorioRemessa {

QString sql()
{
    // The inner joins leave out an instruction whose title, client, bank or company has no
    // matching row. COMPLEMENTO is converted to a number only for 'A' instructions, so other text
    // in it never reaches TO_NUMBER. monta reads the columns by these aliases, so both must change
    // together.
    return QStringLiteral(R"SQL(SELECT /*PRG# 7571*/
  USER AS USUARIO_USER,
  I.SEQUENCIAL_INSTRUCAO_RECEBER, I.SEQUENCIAL_REMESSA, I.CODIGO_INSTRUCAO_COBRANCA, I.SEQUENCIAL_TITULO_RECEBER,
  I.DATA, I.USUARIO, I.COMPLEMENTO,
  T.NUMERO_TITULO, T.DATA_EMISSAO, T.DATA_VENCIMENTO,
  CASE WHEN TORVA_FIN.POSSUE_INSTRUCAO_REMESSA(I.SEQUENCIAL_REMESSA, I.SEQUENCIAL_TITULO_RECEBER, I.CODIGO_INSTRUCAO_COBRANCA) = 0
       THEN T.VALOR ELSE 0 END AS VALOR,
  CASE WHEN IC.CAMPO_MODIFICACAO = 'A' THEN TO_NUMBER(I.COMPLEMENTO) ELSE 0 END AS VALOR_ABATIMENTO,
  CL.RAZAO_SOCIAL AS RAZAO_SOCIAL_CLIENTE,
  IC.DESCRICAO AS DESCRICAO_INSTRUCAO,
  R.CODIGO_BANCO, R.NUMERO_REMESSA, R.DATA AS DATA_REMESSA, R.CODIGO_EMPRESA,
  EMP.RAZAO_SOCIAL AS RAZAO_SOCIAL_EMPRESA,
  B.NOME AS NOME_BANCO
FROM TORVA_FIN.INSTRUCAO_TITULO I
  JOIN TORVA_FIN.INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA
  JOIN TORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER
  JOIN TORVA_FIN.REMESSA R ON R.SEQUENCIAL_REMESSA = I.SEQUENCIAL_REMESSA
  JOIN TORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = T.CODIGO_CLIENTE
  JOIN TORVA_FIN.BANCO B ON B.CODIGO_BANCO = R.CODIGO_BANCO
  JOIN TORVA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = R.CODIGO_EMPRESA
WHERE I.SEQUENCIAL_REMESSA = :SEQUENCIAL_REMESSA
ORDER BY I.SEQUENCIAL_REMESSA, T.NUMERO_TITULO, I.CODIGO_INSTRUCAO_COBRANCA)SQL");
}

std::unique_ptr<kel::workbench::RelatorioTabular> monta(kel::db::Query& q, double remessa)
{
    // Closed first because q may still be open on an earlier remittance, and the new parameter
    // only counts when the query runs again.
    q.Close();
    q.ParamByName(QStringLiteral("SEQUENCIAL_REMESSA")).setAsFloat(remessa);
    q.Open();
    auto r = std::make_unique<kel::workbench::RelatorioTabular>();
    r->documento = QStringLiteral("Remessa Bancária");
    r->titulo = QStringLiteral("Remessa de Títulos Bancários");
    r->logo = RetornaLogoEmpresa();
    const QString mascara = QStringLiteral("#,0.00;-#,0.00");
    // Reads whatever row q stands on at the moment of the call, so it must be used before q moves
    // on.
    const auto data = [&q](const char* c) { return kel::text::FormatDateTime(QStringLiteral("dd/mm/yyyy"), q.FieldByName(QLatin1String(c)).AsDateTime()); };
    q.First();
    // A remittance without instructions has no row to read: heading and user stay unset, while the
    // columns and a zero total line are still produced.
    if (!q.IsEmpty()) {
        r->cabecalho = {{QStringLiteral("Empresa:"), q.FieldByName(QStringLiteral("RAZAO_SOCIAL_EMPRESA")).AsString()},
                        {QStringLiteral("Banco:"), q.FieldByName(QStringLiteral("NOME_BANCO")).AsString()},
                        {QStringLiteral("Remessa:"), q.FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsString()},
                        {QStringLiteral("Número Remessa: "), q.FieldByName(QStringLiteral("NUMERO_REMESSA")).AsString()},
                        {QStringLiteral("Data:"), data("DATA_REMESSA")}};
        r->usuario = q.FieldByName(QStringLiteral("USUARIO_USER")).AsString();
    }
    r->colunas = {{QStringLiteral("No. Título"), 1.2, Qt::AlignLeft},
                  {QStringLiteral("Sacado"), 2.4, Qt::AlignLeft},
                  {QStringLiteral("Emissão"), 1, Qt::AlignLeft},
                  {QStringLiteral("Vencimento"), 1, Qt::AlignLeft},
                  {QStringLiteral("Valor"), 1.1, Qt::AlignRight},
                  {QStringLiteral("Instrução"), 1.8, Qt::AlignLeft},
                  {QStringLiteral("Valor Abatimento"), 1.4, Qt::AlignRight}};
    // Summed from the numbers, not the formatted cells. Two instructions of a 100.00 title, with
    // VALOR 100 on one row and 0 on the other, add 100 and not 200.
    double valor = 0, abatimento = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        const double v = q.FieldByName(QStringLiteral("VALOR")).AsFloat();
        const double a = q.FieldByName(QStringLiteral("VALOR_ABATIMENTO")).AsFloat();
        valor += v;
        abatimento += a;
        // The seven cells follow the order of colunas; a column added or moved there needs the
        // same change here and in totais.
        r->linhas.append({q.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString(),
                          q.FieldByName(QStringLiteral("RAZAO_SOCIAL_CLIENTE")).AsString(), data("DATA_EMISSAO"),
                          data("DATA_VENCIMENTO"), kel::text::FormatFloat(mascara, v),
                          q.FieldByName(QStringLiteral("DESCRICAO_INSTRUCAO")).AsString(),
                          kel::text::FormatFloat(mascara, a)});
    }
    // The empty cells keep the two sums under the fifth and seventh columns.
    r->totais = {QStringLiteral("Total"), {}, {}, {}, kel::text::FormatFloat(mascara, valor), {},
                 kel::text::FormatFloat(mascara, abatimento)};
    r->emissao = kel::text::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), kel::workbench::RelogioLocal()());
    return r;
}

void mostra(QWidget& dono, kel::db::Query& q, double remessa)
{
    std::unique_ptr<kel::workbench::RelatorioTabular> relatorio = monta(q, remessa);
    TCF_Preview7 preview(&dono);
    // Closes q however the preview ends, even by an exception. The report holds its own texts, so
    // the preview does not read q.
    struct Fecha {
        kel::db::Query& q;
        ~Fecha() { q.Close(); }
    } fecha{q};
    preview.Execute(*relatorio);
}

} // namespace RelatorioRemessa
