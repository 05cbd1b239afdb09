/*
 * Reads the divergence rows of the connected database user, turns them into a tabular report and
 * previews it. RecusaComRelatorio is the whole path in one call: a local window, the error box,
 * then Pr_ImprimeDivergenciaHomologacao, which has MontaRelatorio open the query and copy its rows
 * into the report, and previews that. The query object is shared by these steps and belongs to the
 * window.
 */
#include "workbench/remessa/TF_Rel_DivergenciaHomologacaoRemessa.h"
#include "core/GlobalLibrary.h"
#include "core/Rotinas.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/ui/Mensagem.h"
#include "ui/preview/TCF_Preview7.h"
#include "workbench/ExibeJanela.h"

TF_Rel_DivergenciaHomologacaoRemessa* F_Rel_DivergenciaHomologacaoRemessa = nullptr;

TF_Rel_DivergenciaHomologacaoRemessa::TF_Rel_DivergenciaHomologacaoRemessa(QWidget* owner, kel::db::Connection* connection)
    : TFilter(owner)
{
    setObjectName(QStringLiteral("F_Rel_DivergenciaHomologacaoRemessa"));
    setWindowTitle(QStringLiteral("Divergências Homologação Remessa/Retorno"));
    // The given connection wins, then the global library's. With neither, the query is built on a
    // null connection, so the window can still be constructed.
    Q_DivergenciaHomologacaoBoleto =
        new kel::db::Query(connection ? connection : (Global_Library ? &Global_Library->DBXConnection : nullptr));
    Q_DivergenciaHomologacaoBoleto->setSQL(QStringLiteral(R"SQL(SELECT /*PRG# 7572*/
  EC.ID_ESPECIE_COBRANCA || ' - ' || EC.DESCRICAO AS especie_cobranca_descricao,
  '(' || LPAD(T.CODIGO_EMPRESA, 2, '0') || ')' || EMP.RAZAO_SOCIAL AS razao_social,
  BA.CODIGO_BANCO || ' - ' || BA.NOME AS banco_descricao,
  AG.CODIGO_AGENCIA || ' - ' || AG.NOME AS agencia_descricao,
  C.NUMERO_CONTA || '-' || NVL(C.DIGITO, '') || ' - ' || C.NOME AS conta_descricao,
  D.campo_alterado, D.valor_antigo, D.valor_novo
FROM TORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO D
  JOIN TORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = D.sequencial_conta_corrente
  JOIN TORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = D.sequencial_titulo_receber
  JOIN TORVA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = T.CODIGO_EMPRESA
  JOIN TORVA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = D.id_especie_cobranca
  JOIN TORVA_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA
  JOIN TORVA_FIN.BANCO BA ON BA.CODIGO_BANCO = AG.CODIGO_BANCO
WHERE D.USUARIO = USER
ORDER BY D.campo_alterado)SQL"));
}

TF_Rel_DivergenciaHomologacaoRemessa::~TF_Rel_DivergenciaHomologacaoRemessa()
{
    delete Q_DivergenciaHomologacaoBoleto;
}

std::unique_ptr<kel::workbench::RelatorioTabular> TF_Rel_DivergenciaHomologacaoRemessa::MontaRelatorio()
{
    kel::db::Query& q = *Q_DivergenciaHomologacaoBoleto;
    // Closing first makes a second call read the rows again instead of keeping an already open
    // result.
    q.Close();
    q.Open();
    auto r = std::make_unique<kel::workbench::RelatorioTabular>();
    r->documento = QStringLiteral("Divergências Homologação Remessa/Retorno");
    r->titulo = QStringLiteral("Divergências Homologação Remessa/Retorno");
    r->layout = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(6.35, 6.35, 6.35, 6.35),
                            QPageLayout::Millimeter);
    r->logo = RetornaLogoEmpresa();
    q.First();
    // The heading comes from the first row alone, which is the one with the lowest campo_alterado.
    // Without rows there is neither heading nor line, but the report is still built and previewed.
    if (!q.IsEmpty())
        r->cabecalho = {{QStringLiteral("Empresa:"), q.FieldByName(QStringLiteral("razao_social")).AsString()},
                        {QStringLiteral("Banco:"), q.FieldByName(QStringLiteral("banco_descricao")).AsString()},
                        {QStringLiteral("Agência:"), q.FieldByName(QStringLiteral("agencia_descricao")).AsString()},
                        {QStringLiteral("Conta Corrente:"), q.FieldByName(QStringLiteral("conta_descricao")).AsString()},
                        {QStringLiteral("Espécie Cobrança:"), q.FieldByName(QStringLiteral("especie_cobranca_descricao")).AsString()}};
    r->colunas = {{QStringLiteral("Campo Alterado"), 1.5, Qt::AlignLeft},
                  {QStringLiteral("Valor Antigo"), 2, Qt::AlignLeft},
                  {QStringLiteral("Valor Novo"), 2, Qt::AlignLeft}};
    for (; !q.Eof(); q.Next())
        r->linhas.append({q.FieldByName(QStringLiteral("campo_alterado")).AsString(),
                          q.FieldByName(QStringLiteral("valor_antigo")).AsString(),
                          q.FieldByName(QStringLiteral("valor_novo")).AsString()});
    r->usuario = RetornaUsuario();
    r->emissao = kel::text::FormatDateTime(QStringLiteral("dd/mm/yyyy h:nn"), kel::workbench::RelogioLocal()());
    return r;
}

void TF_Rel_DivergenciaHomologacaoRemessa::Pr_ImprimeDivergenciaHomologacao()
{
    // The guard closes the query however the method ends, also when opening it or previewing
    // throws. It is declared before the report is built, so it covers MontaRelatorio as well.
    struct Fecha {
        kel::db::Query& q;
        ~Fecha() { q.Close(); }
    } fecha{*Q_DivergenciaHomologacaoBoleto};
    std::unique_ptr<kel::workbench::RelatorioTabular> relatorio = MontaRelatorio();
    TCF_Preview7 preview(this);
    preview.Execute(*relatorio);
}

void TF_Rel_DivergenciaHomologacaoRemessa::RecusaComRelatorio(QWidget* dono, kel::db::Connection* connection)
{
    // The window is a local object and is never shown itself: it owns the query and serves as the
    // preview's parent.
    TF_Rel_DivergenciaHomologacaoRemessa janela(dono, connection);
    F_Rel_DivergenciaHomologacaoRemessa = &janela;
    // Declared after the window, so it is destroyed first: the global pointer is null again before
    // the window goes, also when the preview throws.
    struct Limpa {
        ~Limpa() { F_Rel_DivergenciaHomologacaoRemessa = nullptr; }
    } limpa;
    ExibeMensagem(QStringLiteral("Chave inválida! Não é possível gerar a remessa porque a parametrização homologada "
                                 "foi alterada!"),
                  erro);
    janela.Pr_ImprimeDivergenciaHomologacao();
}
