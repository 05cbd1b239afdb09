/*
 * Links pending collection instructions to the current row of the remittance list, by one of five
 * criteria chosen in a dialog. Numbered SQL conditions are combined by selecao into the subselect
 * of each criterion, which SqlCriterio wraps in the statement that links the rows. The radio
 * buttons decide which edits and lookups are live, and FormShow loads the CLAUSULA_IN keys the
 * lookups filter by, so it has to run before they are used. On OK the inputs are checked first,
 * then the remittance is read again and the statement runs in the same transaction. m_vinculadas
 * keeps the number of rows changed.
 */
#include "workbench/remessa/TF_ArquivoRemessaDetalheAdiciona.h"
#include "ui/base/FundoEdicao.h"
#include "core/Rotinas.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/ui/DialogService.h"
#include "ui/controls/TRadioGroup.h"
#include "ui/controls/TztPesquisa.h"
#include "workbench/ExibeJanela.h"
#include "workbench/remessa/SqlVinculoInstrucoes.h"
#include "workbench/remessa/TF_ArquivoRemessa.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using kel::db::Query;
using kel::ui::dialogs;

namespace {

// Condition 3, on the settlement of the title, returned as one parenthesised OR group so that
// selecao can join it to the others with AND. Without the outer parentheses the ORs would let rows
// skip every other condition.
QString s3(bool extras)
{
    // An unsettled title passes, and so does one settled after the remittance's date. A title
    // settled earlier still passes when the instruction is the bank's own write-off code, when its
    // note is cancelled ('C'), or when the instruction carries an ID_BOLETIM_OCORRENCIA_DEV.
    // kNotaDoTitulo goes inside EXISTS and is continued with AND, so it must end in an open WHERE
    // and name the note NS.
    QString s = QStringLiteral(
        "(T.DATA_BAIXA IS NULL OR T.DATA_BAIXA > :DATA_REMESSA"
        " OR I.CODIGO_INSTRUCAO_COBRANCA = PR.CODIGO_INSTRUCAO_BAIXA_BANCO"
        " OR EXISTS (%1 AND NS.SITUACAO = 'C')"
        " OR I.ID_BOLETIM_OCORRENCIA_DEV IS NOT NULL")
                    .arg(QLatin1String(kel::remessa::kNotaDoTitulo));
    // Only criterion 1 asks for these branches. Each is guarded by jaEnviado, so a settled title
    // that never went in a remittance gains nothing from them.
    if (extras) {
        // Devolutions and conversions of a title already sent in a remittance.
        const QString jaEnviado = QStringLiteral(
            "EXISTS (SELECT 1 FROM TORVA_FIN.INSTRUCAO_TITULO Y WHERE Y.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER"
            " AND Y.SEQUENCIAL_REMESSA IS NOT NULL)");
        // %1 is the title whose return is looked for: the branches below use this text once for
        // the title itself and once for the title it was converted from.
        const QString devolucaoEntrada = QStringLiteral(
            "SELECT 1 FROM TORVA_MAT.NOTA_ENTRADA NE"
            " JOIN TORVA_NFE.NOTA_FISCAL NFE ON NFE.ID_NOTA_FISCAL = NE.ID_NOTA_FISCAL"
            " JOIN TORVA_MAT.NOTA_ENTRADA_DOCUMENTOS ND ON ND.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA"
            " JOIN TORVA_FIN.RELACIONAMENTO_TITULO_RECEBER RD ON RD.SEQUENCIAL_NOTA_SAIDA = ND.NOTA_SAIDA_RELACIONADA"
            " WHERE NE.ORIGEM = 'D' AND NFE.SITUACAO = 'A' AND RD.SEQUENCIAL_TITULO_RECEBER = %1");
        // Three ways in: a return reached through the order's occurrence bulletin, a return tied
        // directly to the title's outgoing note, and a conversion whose origin title had a return.
        // In a conversion the destination and the origin are separate item rows sharing the
        // conversion id, each with the other's column null, hence the self join. The
        // three-argument arg fills all the markers in one pass, so text already inserted is not
        // searched for markers again.
        s += QStringLiteral(
                 " OR (%1 AND EXISTS (SELECT 1 FROM TORVA_FIN.RELACIONAMENTO_TITULO_RECEBER RA"
                 "  JOIN TORVA_MAT.NOTA_SAIDA NA ON NA.SEQUENCIAL_NOTA_SAIDA = RA.SEQUENCIAL_NOTA_SAIDA"
                 "  JOIN TORVA_VEN.BOLETIM_OCORRENCIA_DEV BO ON BO.SEQUENCIAL_PEDIDO = NA.SEQUENCIAL_PEDIDO"
                 "  JOIN TORVA_MAT.NOTA_ENTRADA NB ON NB.SEQUENCIAL_NOTA_ENTRADA = BO.SEQUENCIAL_NOTA_ENTRADA"
                 "  JOIN TORVA_NFE.NOTA_FISCAL NFB ON NFB.ID_NOTA_FISCAL = NB.ID_NOTA_FISCAL"
                 "  WHERE RA.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER AND NVL(NA.SITUACAO, ' ') <> 'C'"
                 "  AND NB.ORIGEM = 'D' AND NFB.SITUACAO = 'A'))"
                 " OR (%1 AND EXISTS (%2))"
                 " OR (%1 AND EXISTS (SELECT 1 FROM TORVA_FIN.ITEM_CONVERSAO_RECEBER ID"
                 "  JOIN TORVA_FIN.ITEM_CONVERSAO_RECEBER IO ON IO.ID_CONVERSAO_TITULO_RECEBER = ID.ID_CONVERSAO_TITULO_RECEBER"
                 "  WHERE ID.SEQUENCIAL_TITULO_DESTINO = T.SEQUENCIAL_TITULO_RECEBER AND ID.SEQUENCIAL_TITULO_ORIGEM IS NULL"
                 "  AND IO.SEQUENCIAL_TITULO_DESTINO IS NULL AND IO.SEQUENCIAL_TITULO_ORIGEM IS NOT NULL"
                 "  AND EXISTS (%3)))")
                 .arg(jaEnviado, devolucaoEntrada.arg(QStringLiteral("T.SEQUENCIAL_TITULO_RECEBER")),
                      devolucaoEntrada.arg(QStringLiteral("IO.SEQUENCIAL_TITULO_ORIGEM")));
    }
    return s + QLatin1Char(')');
}

// The base conditions by number; 3 is built apart (criterion 1 widens it).
QString condicao(int n)
{
    // Number 3 and any unknown number fall through to an empty text, which would leave two ANDs
    // side by side in the joined WHERE. selecao therefore sends 3 to s3 before it gets here.
    switch (n) {
    // A null approval counts as approved.
    case 1: return QStringLiteral("NVL(T.SITUACAO_APROVACAO, 'A') = 'A'");
    // Keeps an instruction in one remittance at most: once linked, it is no longer a candidate for
    // another.
    case 2: return QStringLiteral("I.SEQUENCIAL_REMESSA IS NULL");
    case 4: return QStringLiteral("IC.GERA_REMESSA = 1");
    case 5: return QStringLiteral("E.REMESSA_BANCARIA = 1");
    // The correspondent bank, when the title has one, replaces the title's own bank in the
    // comparison.
    case 6: return QStringLiteral("NVL(T.BANCO_CORRESPONDENTE, T.CODIGO_BANCO) = :CODIGO_BANCO");
    case 7: return QStringLiteral("T.CODIGO_INDICE = 1");
    case 8: return QStringLiteral("T.CODIGO_EMPRESA_LOCAL = :CODIGO_EMPRESA");
    // With APROVACAO_PAGAMENTO at 0 the instruction's approval is ignored; at 1 it must be 'A',
    // and a null approval fails, unlike in condition 1.
    case 9: return QStringLiteral("(S.APROVACAO_PAGAMENTO = 0 OR (S.APROVACAO_PAGAMENTO = 1 AND I.SITUACAO_APROVACAO = 'A'))");
    case 10:
        // The first account found wins: the correspondent one, the title's, then B's. When all
        // three are null the title fits a remittance of any account; otherwise the account must be
        // the remittance's.
        return QStringLiteral(
            "(COALESCE(T.SEQ_CONTA_CORRESPONDENTE, T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE) IS NULL"
            " OR COALESCE(T.SEQ_CONTA_CORRESPONDENTE, T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE) = :SQ_CONTA_CORRENTE)");
    // A portfolio with IMPRIME_BOLETO at 1 needs a title that already has its bank number; a null
    // number becomes '.' and is refused.
    case 11: return QStringLiteral("(CA.IMPRIME_BOLETO = 0 OR (CA.IMPRIME_BOLETO = 1 AND NVL(T.NUMERO_TITULO_BANCO, '.') <> '.'))");
    case 12:
        // A title without a note passes. One with notes needs at least one whose fiscal note has
        // situation 'A' or a FORMA_EMISSAO other than 1. Both %1 markers are filled by the single
        // arg.
        return QStringLiteral(
                   "(EXISTS (%1 AND NS.ID_NOTA_FISCAL IN (SELECT NF.ID_NOTA_FISCAL FROM TORVA_NFE.NOTA_FISCAL NF"
                   " WHERE NF.SITUACAO = 'A' OR NF.FORMA_EMISSAO <> 1)) OR NOT EXISTS (%1))")
            .arg(QLatin1String(kel::remessa::kNotaDoTitulo));
    case 13:
        // Leaves out what the bank's mapping marks as not to be sent. An instruction the bank has
        // no mapping for passes.
        return QStringLiteral(
            "NOT EXISTS (SELECT 1 FROM TORVA_FIN.INSTRUCAO_BANCO IB WHERE IB.CODIGO_INSTRUCAO_COBRANCA = IC.CODIGO_INSTRUCAO_COBRANCA"
            " AND IB.CODIGO_BANCO = :CODIGO_BANCO AND IB.NAO_ENVIAR = 1)");
    case 14:
        // Holds an instruction back while the bank waits for an entry confirmation and the title
        // has no instruction with the confirming code. An instruction with no INSTRUCAO_BANCO row
        // passes here, whereas criterion 2's form refuses it.
        return QStringLiteral(
            "NOT EXISTS (SELECT 1 FROM TORVA_FIN.INSTRUCAO_BANCO IB WHERE IB.CODIGO_INSTRUCAO_COBRANCA = IC.CODIGO_INSTRUCAO_COBRANCA"
            " AND IB.CODIGO_BANCO = :CODIGO_BANCO AND NVL(IB.AGUARDA_CONFIRMACAO_ENTRADA, 0) = 1"
            " AND NOT EXISTS (SELECT 1 FROM TORVA_FIN.INSTRUCAO_TITULO X WHERE X.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER"
            " AND X.CODIGO_INSTRUCAO_COBRANCA = IB.INSTRUCAO_CONFIRMACAO_ENTRADA))");
    // Keeps a service remittance to the instruction code it already has; selecao drops this
    // condition when there is no code to match.
    case 15: return QStringLiteral("IC.CODIGO_INSTRUCAO_COBRANCA = :INSTRUCAO_COBRANCA_PB");
    case 16: return QStringLiteral("E.CODIGO_ESPECIE = :CODIGO_ESPECIE");
    case 17:
        // A later instruction of the same title, of the kinds listed, supersedes this one. The
        // comparison is strict, so two instructions with the same DATA do not exclude each other.
        return QStringLiteral(
            "NOT EXISTS (SELECT 1 FROM TORVA_FIN.INSTRUCAO_TITULO X"
            " JOIN TORVA_FIN.INSTRUCAO_COBRANCA XC ON XC.CODIGO_INSTRUCAO_COBRANCA = X.CODIGO_INSTRUCAO_COBRANCA"
            " WHERE X.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER AND X.DATA > I.DATA"
            " AND XC.ATUALIZA_TITULO = 1 AND XC.CAMPO_MODIFICACAO = 'A' AND XC.TIPO_MODIFICACAO IN ('U', 'A', 'S'))");
    }
    return {};
}

// Criterion 2's form of 14: the bank maps the instruction, and does not wait
// for an entry confirmation the title lacks.
const char* const kS14Criterio2 =
    "EXISTS (SELECT 1 FROM TORVA_FIN.INSTRUCAO_BANCO IB WHERE IB.CODIGO_INSTRUCAO_COBRANCA = IC.CODIGO_INSTRUCAO_COBRANCA"
    " AND IB.CODIGO_BANCO = :CODIGO_BANCO AND (NVL(IB.AGUARDA_CONFIRMACAO_ENTRADA, 0) = 0"
    " OR EXISTS (SELECT 1 FROM TORVA_FIN.INSTRUCAO_TITULO X WHERE X.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER"
    " AND X.CODIGO_INSTRUCAO_COBRANCA = IB.INSTRUCAO_CONFIRMACAO_ENTRADA)))";

// Builds the subselect of instruction keys. Conditions 15 and 16 are left out when their flag is
// false, and their parameters go with them; B_OKClick copes because it fills only the parameters
// it finds in the text. `outras` carries what is particular to one criterion.
QString selecao(const QList<int>& numeros, bool especie, bool instrucaoUnica, bool extrasS3,
                const QStringList& outras = {})
{
    QStringList termos;
    for (int n : numeros) {
        if (n == 3)
            termos << s3(extrasS3);
        else if (n == 15 && !instrucaoUnica)
            continue;
        else if (n == 16 && !especie)
            continue;
        else
            termos << condicao(n);
    }
    termos << outras;
    // The conditions rely on the aliases T, I, IC, E, S, B, CA and PR, so the FROM text must
    // declare all of them.
    return QStringLiteral("SELECT I.SEQUENCIAL_INSTRUCAO_RECEBER") + kel::remessa::FromInstrucoes(true) + QStringLiteral("\n  WHERE ")
           + termos.join(QStringLiteral("\n    AND "));
}

// Both ends are included, less the numbers in `fora`: faixa(1, 16, {14}) gives 1 to 13, 15 and 16.
QList<int> faixa(int de, int ate, const QList<int>& fora = {})
{
    QList<int> r;
    for (int i = de; i <= ate; ++i)
        if (!fora.contains(i))
            r << i;
    return r;
}

} // namespace

// The parameters present in the result vary with the criterion and the two flags, so a caller must
// not assume that one exists. An unknown criterion gives an empty text.
QString TF_ArquivoRemessaDetalheAdiciona::SqlCriterio(int criterio, bool especie, bool instrucaoUnica)
{
    QString sub;
    switch (criterio) {
    case 1:
        sub = selecao(faixa(1, 17), especie, instrucaoUnica, true);
        break;
    case 2:
        // Number 14 is taken out of the range because its stricter form comes in as an extra term;
        // leaving both would be redundant. Condition 17 does not apply here, so a superseded
        // instruction can still be chosen by its date.
        sub = selecao(faixa(1, 16, {14}), especie, instrucaoUnica, false,
                      {QLatin1String(kS14Criterio2),
                       QStringLiteral("I.DATA BETWEEN :DATA_INICIAL AND :DATA_FINAL")});
        break;
    case 3:
        // The species is forced off and the range stops at 15, matching the window, which disables
        // the species box for a single title.
        sub = selecao(faixa(1, 15), false, instrucaoUnica, false, {QStringLiteral("T.NUMERO_TITULO = :NUMERO_TITULO")});
        break;
    case 4: {
        const QString fechados = kel::remessa::CondicaoPastaFechada();
        const QString semRomaneio = kel::remessa::CondicaoSemRomaneio();
        // Two populations: titles meeting the closed-folder condition, and titles meeting the
        // no-romaneio condition, which are excused from condition 12 on notes. UNION removes
        // duplicates, so an instruction that fits both halves is listed once.
        sub = selecao(faixa(1, 17), especie, instrucaoUnica, false, {fechados}) + QStringLiteral("\n  UNION\n")
              + selecao(faixa(1, 17, {12}), especie, instrucaoUnica, false, {semRomaneio});
        break;
    }
    case 5:
        // The range reaches 16, but with the species flag false selecao drops that number, so
        // conditions 1 to 15 remain.
        sub = selecao(faixa(1, 16), false, instrucaoUnica, false, {QStringLiteral("T.SEQUENCIAL_BORDERO = :SEQUENCIAL_BORDERO")});
        break;
    default:
        return {};
    }
    return kel::remessa::SqlVinculaInstrucoes(sub, criterio == 5);
}

QString TF_ArquivoRemessaDetalheAdiciona::SqlVerificaContaCorrente()
{
    // The resolved account of each instruction that could be linked and of
    // each one already in the remittance; a row when they hold more than one.
    const QString conta = QStringLiteral(
        "NVL(NVL(T.SEQ_CONTA_CORRESPONDENTE, NVL(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE)), -1)");
    // Condition 10 is absent on purpose of the check: it would filter out the very titles whose
    // account differs from the remittance's. In `conta` a missing account becomes -1 and so counts
    // as a value of its own: accounts -1 and 7 are two different ones. INSTRUCAO_COBRANCA_PB at 0
    // means any instruction code.
    const QString candidatas =
        QStringLiteral("SELECT ") + conta + QStringLiteral(" AS CONTA") + kel::remessa::FromInstrucoes(true)
        + QStringLiteral(" WHERE ")
        + QStringList{condicao(1), condicao(2), condicao(4), condicao(5), condicao(6), condicao(8), condicao(9),
                      condicao(11), QStringLiteral("(T.DATA_BAIXA IS NULL OR T.DATA_BAIXA > :DATA_REMESSA)"),
                      QStringLiteral("T.NUMERO_TITULO = :NUMERO_TITULO"),
                      QStringLiteral("(:INSTRUCAO_COBRANCA_PB = 0 OR IC.CODIGO_INSTRUCAO_COBRANCA = :INSTRUCAO_COBRANCA_PB)")}
              .join(QStringLiteral(" AND "));
    // The rows already linked are judged only by the approval conditions 1 and 9; the bank,
    // company and settlement tests apply to the candidates alone.
    const QString naRemessa = QStringLiteral("SELECT ") + conta + QStringLiteral(" AS CONTA") + kel::remessa::FromInstrucoes(true)
                              + QStringLiteral(" WHERE I.SEQUENCIAL_REMESSA = :SEQUENCIAL_REMESSA AND ") + condicao(1)
                              + QStringLiteral(" AND ") + condicao(9);
    return kel::remessa::SqlContasDivergentes(candidatas, naRemessa);
}

TF_ArquivoRemessaDetalheAdiciona::TF_ArquivoRemessaDetalheAdiciona(QWidget* owner, kel::db::Connection* connection)
    : TCF_Dialog_Form7(owner, connection)
{
    setObjectName(QStringLiteral("F_ArquivoRemessaDetalheAdiciona"));
    setWindowTitle(QStringLiteral("Adicionar Instruções na Remessa"));
    auto* area = new QWidget(clientArea());
    auto* g = new QGridLayout(area);
    cxRadioButton1 = new QRadioButton(QStringLiteral("Todas instruções não enviadas"), area);
    cxRadioButton2 = new QRadioButton(QStringLiteral("Instruções geradas em"), area);
    cxRadioButton3 = new QRadioButton(QStringLiteral("Título Avulso"), area);
    cxRadioButton4 = new QRadioButton(QStringLiteral("Todos os Títulos de Pastas Fechadas"), area);
    cxRadioButton5 = new QRadioButton(QStringLiteral("Borderô"), area);
    cxDateEdit1 = new QDateEdit(area);
    cxDateEdit2 = new QDateEdit(area);
    for (QDateEdit* d : {cxDateEdit1, cxDateEdit2}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    Edit2 = new QLineEdit(area);
    ztPesquisa1 = new TztPesquisa(area);
    Edit3 = new QLineEdit(area);
    ztPesquisa3 = new TztPesquisa(area);
    CheckBox1 = new QCheckBox(QStringLiteral("Espécie"), area);
    Edit1 = new QLineEdit(area);
    ztPesquisa2 = new TztPesquisa(area);
    Label1 = new QLabel(QStringLiteral("-"), area);
    const struct {
        QObject* o;
        const char* nome;
    } nomes[] = {{cxRadioButton1, "cxRadioButton1"}, {cxRadioButton2, "cxRadioButton2"}, {cxRadioButton3, "cxRadioButton3"},
                 {cxRadioButton4, "cxRadioButton4"}, {cxRadioButton5, "cxRadioButton5"}, {cxDateEdit1, "cxDateEdit1"},
                 {cxDateEdit2, "cxDateEdit2"},       {Edit2, "Edit2"},                   {ztPesquisa1, "ztPesquisa1"},
                 {Edit3, "Edit3"},                   {ztPesquisa3, "ztPesquisa3"},       {CheckBox1, "CheckBox1"},
                 {Edit1, "Edit1"},                   {ztPesquisa2, "ztPesquisa2"},       {Label1, "Label1"}};
    // Each control gets its member's name as object name; a control added to the window needs its
    // own entry in the table.
    for (const auto& n : nomes)
        n.o->setObjectName(QLatin1String(n.nome));
    g->addWidget(cxRadioButton1, 0, 0, 1, 4);
    g->addWidget(cxRadioButton2, 1, 0);
    g->addWidget(cxDateEdit1, 1, 1);
    g->addWidget(cxDateEdit2, 1, 2);
    g->addWidget(cxRadioButton3, 2, 0);
    g->addWidget(Edit2, 2, 1);
    g->addWidget(ztPesquisa1, 2, 2);
    g->addWidget(cxRadioButton4, 3, 0, 1, 4);
    g->addWidget(cxRadioButton5, 4, 0);
    g->addWidget(Edit3, 4, 1);
    g->addWidget(ztPesquisa3, 4, 2);
    g->addWidget(CheckBox1, 5, 0);
    g->addWidget(Edit1, 5, 1);
    g->addWidget(ztPesquisa2, 5, 2);
    g->addWidget(Label1, 5, 3);
    clientLayout()->addWidget(area);

    // Lookups: titles and borderôs read keys 1 (bank) and 2 (company).
    const QString titulosPendentes = QStringLiteral(
        " FROM TORVA_FIN.TITULO_RECEBER T"
        " JOIN TORVA_FIN.ESPECIE_TITULO E ON E.CODIGO_ESPECIE = T.CODIGO_ESPECIE"
        " JOIN TORVA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA"
        " JOIN TORVA_FIN.CARTEIRA CA ON CA.CODIGO_CARTEIRA = EC.CODIGO_CARTEIRA"
        " CROSS JOIN TORVA.CONFIG_TORVA S"
        " WHERE EXISTS (SELECT 1 FROM TORVA_FIN.INSTRUCAO_TITULO I JOIN TORVA_FIN.INSTRUCAO_COBRANCA IC"
        "   ON IC.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA"
        "   WHERE I.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER AND I.SEQUENCIAL_REMESSA IS NULL"
        "   AND IC.GERA_REMESSA = 1 AND ") + condicao(9) + QStringLiteral(")"
        " AND NVL(T.SITUACAO_APROVACAO, 'A') = 'A' AND ") + condicao(5) + QStringLiteral(" AND ") + condicao(7)
        + QStringLiteral(" AND ") + condicao(11) + QStringLiteral(" AND ") + condicao(12)
        + QStringLiteral(" AND T.DATA_BAIXA IS NULL"
                         " AND NVL(T.BANCO_CORRESPONDENTE, T.CODIGO_BANCO) IN (SELECT NUMERO FROM TORVA.CLAUSULA_IN WHERE CHAVE = 1)");
    // The lookup narrows the shared list of pending titles to the companies in key 2, while the
    // bank in key 1 is already part of titulosPendentes. FormShow fills both keys.
    ztPesquisa1->KelmoranOptions->setSQL(
        QStringLiteral("SELECT /*PRG# 7574*/ T.NUMERO_TITULO AS \"Número Título\", T.SEQUENCIAL_TITULO_RECEBER AS \"Chave\","
                       " T.VALOR AS \"Valor\"")
        + titulosPendentes
        + QStringLiteral(" AND T.CODIGO_EMPRESA_LOCAL IN (SELECT NUMERO FROM TORVA.CLAUSULA_IN WHERE CHAVE = 2)"
                         " AND EXISTS (SELECT 1 FROM TORVA_FIN.INSTRUCAO_BANCO IB WHERE IB.CODIGO_BANCO = T.CODIGO_BANCO"
                         " AND (NVL(IB.AGUARDA_CONFIRMACAO_ENTRADA, 0) = 0 OR EXISTS (SELECT 1 FROM TORVA_FIN.INSTRUCAO_TITULO X"
                         " WHERE X.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER"
                         " AND X.CODIGO_INSTRUCAO_COBRANCA = IB.INSTRUCAO_CONFIRMACAO_ENTRADA"
                         " AND IB.INSTRUCAO_CONFIRMACAO_ENTRADA = IB.CODIGO_INSTRUCAO_COBRANCA)))"));
    // Result counts the columns of the SELECT from 1: the title number, not the key in column 2,
    // goes to Edit2, which is what SqlCriterio compares with NUMERO_TITULO.
    ztPesquisa1->KelmoranOptions->Result = 1;
    ztPesquisa1->KelmoranOptions->Operator = TOperador::Iniciado;
    ztPesquisa1->KelmoranOptions->MsgNotFound = QStringLiteral("Título Não Encontrado");
    ztPesquisa1->KelmoranOptions->setReturn(Edit2);
    ztPesquisa2->KelmoranOptions->setSQL(QStringLiteral(
        "SELECT /*PRG# 7574*/ DESCRICAO AS \"Descrição\", CODIGO_ESPECIE AS \"Código\" FROM TORVA_FIN.ESPECIE_TITULO"));
    // The description comes first in this SELECT, so the code returned to Edit1 is column 2 and
    // the text shown in Label1 is column 1.
    ztPesquisa2->KelmoranOptions->Result = 2;
    ztPesquisa2->KelmoranOptions->ResultDesc = 1;
    ztPesquisa2->KelmoranOptions->Operator = TOperador::Iniciado;
    ztPesquisa2->KelmoranOptions->MsgNotFound = QStringLiteral("Espécie Não Encontrada");
    ztPesquisa2->KelmoranOptions->setReturn(Edit1);
    ztPesquisa2->KelmoranOptions->setDescription(Label1);
    // BORDERO has to be joined before the WHERE, so the shared text is cut at its first " WHERE ":
    // section 0 is the FROM part, and everything from section 1 on keeps its inner WHEREs. The cut
    // works only while the FROM part holds no subselect. DISTINCT is needed because a borderô with
    // several pending titles would otherwise repeat.
    ztPesquisa3->KelmoranOptions->setSQL(
        QStringLiteral("SELECT DISTINCT /*PRG# 7574*/ BO.SEQUENCIAL_BORDERO AS \"Borderô\", BO.DATA AS \"Data Borderô\"")
        + titulosPendentes.section(QStringLiteral(" WHERE "), 0, 0)
        + QStringLiteral(" JOIN TORVA_FIN.BORDERO BO ON BO.SEQUENCIAL_BORDERO = T.SEQUENCIAL_BORDERO WHERE ")
        + titulosPendentes.section(QStringLiteral(" WHERE "), 1)
        + QStringLiteral(" AND BO.CODIGO_EMPRESA IN (SELECT NUMERO FROM TORVA.CLAUSULA_IN WHERE CHAVE = 2)"));
    ztPesquisa3->KelmoranOptions->Result = 1;
    ztPesquisa3->KelmoranOptions->Operator = TOperador::Iniciado;
    ztPesquisa3->KelmoranOptions->MsgNotFound = QStringLiteral("Borderô Não Encontrado");
    ztPesquisa3->KelmoranOptions->setReturn(Edit3);
    for (TztPesquisa* p : {ztPesquisa1, ztPesquisa2, ztPesquisa3})
        p->KelmoranOptions->Connection = this->connection();
    // One criterion is chosen at any time, whatever else stands beside the
    // options (a lookup's search dialog has options of its own).
    kel::ui::grupoExclusivo(this, {cxRadioButton1, cxRadioButton2, cxRadioButton3, cxRadioButton4, cxRadioButton5});
    // Ties each lookup to the option it serves, so that the pending check in B_OKClick passes over
    // the edits of criteria that are not chosen.
    ztPesquisa1->KelmoranOptions->setOpcao(cxRadioButton3);
    ztPesquisa3->KelmoranOptions->setOpcao(cxRadioButton5);
    ztPesquisa2->KelmoranOptions->setOpcao(CheckBox1);

    int n = 1;
    for (QRadioButton* r : {cxRadioButton1, cxRadioButton2, cxRadioButton3, cxRadioButton4, cxRadioButton5}) {
        // n is captured by value, so each button keeps its own number from 1 to 5. A reference
        // would point at a local that no longer exists once the constructor returns.
        connect(r, &QRadioButton::clicked, this, [this, n] { kel::ui::guarded([this, n] { cxRadioButtonClick(n); }); });
        ++n;
    }
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { kel::ui::guarded([this] { CheckBox1Click(); }); });
    // setChecked does not emit clicked, so the handler is called by hand to put the edits in the
    // state of criterion 1.
    cxRadioButton1->setChecked(true);
    cxRadioButtonClick(1);
}

// The array order must match the numbers given to the buttons in the constructor, since
// SqlCriterio and cxRadioButtonClick use the same 1 to 5. With no button checked the answer is 1.
int TF_ArquivoRemessaDetalheAdiciona::criterio() const
{
    const QRadioButton* botoes[] = {cxRadioButton1, cxRadioButton2, cxRadioButton3, cxRadioButton4, cxRadioButton5};
    for (int i = 0; i < 5; ++i)
        if (botoes[i]->isChecked())
            return i + 1;
    return 1;
}

// Enables the inputs of criterion c and disables the rest. Their contents stay, so a date or
// number typed under one criterion is still there when the operator comes back to it.
void TF_ArquivoRemessaDetalheAdiciona::cxRadioButtonClick(int c)
{
    const auto liga = [](QWidget* w, bool on) {
        w->setEnabled(on);
        kel::ui::fundoEdicao(w, on);
    };
    liga(cxDateEdit1, c == 2);
    liga(cxDateEdit2, c == 2);
    liga(Edit2, c == 3);
    ztPesquisa1->setEnabled(c == 3);
    liga(Edit3, c == 5);
    ztPesquisa3->setEnabled(c == 5);
    // True for criteria 1, 2 and 4, the ones for which SqlCriterio honours the species.
    const bool especie = c != 3 && c != 5;
    CheckBox1->setEnabled(especie);
    // A tick left on the disabled box would still make B_OKClick validate the species in Edit1 and
    // could refuse a criterion that does not use it.
    if (!especie)
        CheckBox1->setChecked(false);
    // Unticking by code emits no clicked, so the species edit and its lookup are brought into line
    // here.
    CheckBox1Click();
}

// Also runs on each change of criterion: with the box ticked, going from 1 to 4 moves the focus to
// Edit1 again.
void TF_ArquivoRemessaDetalheAdiciona::CheckBox1Click()
{
    const bool on = CheckBox1->isChecked();
    Edit1->setEnabled(on);
    ztPesquisa2->setEnabled(on);
    Label1->setEnabled(on);
    if (on)
        Edit1->setFocus();
}

void TF_ArquivoRemessaDetalheAdiciona::FormShow(QObject* Sender)
{
    TCF_Dialog_Form7::FormShow(Sender);
    // A Detalhe set beforehand is kept; otherwise the list window's detail form is used. B_OKClick
    // reads from it the instructions the remittance already has.
    if (!Detalhe && F_ArquivoRemessa)
        Detalhe = F_ArquivoRemessa->FormDetalhe();
    if (!F_ArquivoRemessa)
        return;
    kel::data::ClientDataSet& linha = *F_ArquivoRemessa->Main_CDS;
    // Each key is emptied before its value goes in, otherwise the bank or company of an earlier
    // showing would still match in the lookups. The bank is that of the list's row, the company
    // the one selected in the list.
    LimpaClausulaIn(1);
    InsereClausulaIn(1, linha.FieldByName(QStringLiteral("CODIGO_BANCO")).AsFloat());
    LimpaClausulaIn(2);
    InsereClausulaIn(2, F_ArquivoRemessa->EmpresaSelecionada());
    // The interval of criterion 2 starts as today to today at each showing, replacing the dates
    // used before.
    const QDate hoje = kel::workbench::RelogioLocal()().date();
    cxDateEdit1->setDate(hoje);
    cxDateEdit2->setDate(hoje);
}

// Every refusal aborts before the base class's handler at the end, so the dialog is confirmed only
// after the statement has run.
void TF_ArquivoRemessaDetalheAdiciona::B_OKClick(QObject* Sender)
{
    if (!F_ArquivoRemessa)
        throw kel::db::DbError(QStringLiteral("A janela de remessas não está aberta."));
    kel::data::ClientDataSet& linha = *F_ArquivoRemessa->Main_CDS;
    const int c = criterio();
    // Reset first, so that a refused attempt does not leave the count of an earlier one.
    m_vinculadas = 0;
    // Clicking OK left the edit the focus was in: its check comes first, as
    // it would have had it not waited for the focus to settle (an edit of a
    // criterion not chosen is not checked).
    if (!ConferePendentes({ztPesquisa1, ztPesquisa2, ztPesquisa3}))
        kel::ui::Abort();

    // 2. The species, when ticked, must exist.
    const bool especie = CheckBox1->isChecked();
    if (especie) {
        // The code is looked up in the database because it may have been typed rather than picked
        // in the lookup.
        Query q(connection());
        q.setSQL(QStringLiteral("SELECT /*PRG# 7574*/ 1 AS EXISTE FROM TORVA_FIN.ESPECIE_TITULO WHERE CODIGO_ESPECIE = :CODIGO"));
        q.ParamByName(QStringLiteral("CODIGO")).setAsString(Edit1->text());
        q.Open();
        if (q.IsEmpty()) {
            dialogs().messageBox(QString::fromUtf8(kel::ui::kApplicationTitle), QStringLiteral("Espécie inexistente !"),
                                 kel::ui::MsgIcon::Error, kel::ui::MsgButtons::OK);
            Edit1->setFocus();
            kel::ui::Abort();
        }
    }

    // Service accounts keep one instruction code per remittance.
    const QString tipo = F_ArquivoRemessa->TipoParametrizacaoBoleto();
    const bool servico = tipo == QLatin1String("PM") || tipo == QLatin1String("PA");
    // Detalhe may be null and its dataset closed; both count as a remittance without instructions.
    const bool temInstrucoes = Detalhe && Detalhe->CDS_InstrucaoTitulo->Active()
                               && Detalhe->CDS_InstrucaoTitulo->RecordCount() > 0;
    // The code of the dataset's current row is enough for a service account, where one code holds
    // for the whole remittance.
    const QString instrucaoAtual = temInstrucoes
        ? Detalhe->CDS_InstrucaoTitulo->FieldByName(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA")).AsString()
        : QString();
    // An empty service remittance has no code to match yet, so condition 15 stays out and the
    // first instructions may bring any code.
    const bool instrucaoUnica = servico && temInstrucoes;

    // The time is cut off, so the settlement test works from midnight: a remittance of the 7th at
    // 14:30 is compared as the 7th at 00:00, and a DATA_BAIXA of the 7th at 09:00 counts as later.
    const QDateTime dataRemessa(linha.FieldByName(QStringLiteral("DATA")).AsDateTime().date(), QTime(0, 0));
    const double empresaRemessa = linha.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsFloat();
    const double empresaLista = F_ArquivoRemessa->EmpresaSelecionada();

    // Checked before the statement is prepared, because the borderô is converted to a number when
    // its parameter is filled.
    if (c == 5 && Edit3->text().trimmed().isEmpty()) {
        dialogs().messageBox(QStringLiteral("Atenção"), QStringLiteral("Borderô não informado!"),
                             kel::ui::MsgIcon::Warning, kel::ui::MsgButtons::OK);
        kel::ui::Abort();
    }

    // 5. The account check of a single title.
    if (c == 3 && temInstrucoes) {
        Query v(connection());
        v.setSQL(SqlVerificaContaCorrente());
        v.ParamByName(QStringLiteral("CODIGO_BANCO")).setAsFloat(linha.FieldByName(QStringLiteral("CODIGO_BANCO")).AsFloat());
        v.ParamByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresaLista);
        v.ParamByName(QStringLiteral("DATA_REMESSA")).setAsDateTime(dataRemessa);
        v.ParamByName(QStringLiteral("NUMERO_TITULO")).setAsString(Edit2->text());
        v.ParamByName(QStringLiteral("SEQUENCIAL_REMESSA")).setAsFloat(linha.FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat());
        // A service account compares only candidates with its current instruction code; for the
        // others 0 switches that filter off in the SQL.
        if (servico)
            v.ParamByName(QStringLiteral("INSTRUCAO_COBRANCA_PB")).setAsFloat(kel::text::StrToFloat(instrucaoAtual));
        else
            v.ParamByName(QStringLiteral("INSTRUCAO_COBRANCA_PB")).setAsFloat(0);
        v.Open();
        // A row means that the candidates and the linked instructions together hold more than one
        // account.
        if (!v.IsEmpty()) {
            dialogs().messageBox(QString::fromUtf8(kel::ui::kApplicationTitle),
                                 QStringLiteral("A conta da instrução a ser inserida é diferente das que já foram inseridas !"),
                                 kel::ui::MsgIcon::Error, kel::ui::MsgButtons::OK);
            kel::ui::Abort();
        }
    }

    // 3. The statement of the criterion, once.
    Query u(connection());
    u.setSQL(SqlCriterio(c, especie, instrucaoUnica));
    // Sets a parameter only when the statement has it, so one list serves all five criteria. The
    // lambda does not run otherwise, which also keeps the conversions inside it from touching
    // blank edits.
    const auto define = [&u](const QString& nome, const std::function<void(kel::db::Param&)>& f) {
        if (kel::db::Param* p = u.FindParam(nome))
            f(*p);
    };
    define(QStringLiteral("SEQUENCIAL_REMESSA"),
           [&](kel::db::Param& p) { p.setAsFloat(linha.FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat()); });
    define(QStringLiteral("SQ_CONTA_CORRENTE"),
           [&](kel::db::Param& p) { p.setAsFloat(linha.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).AsFloat()); });
    define(QStringLiteral("CODIGO_BANCO"),
           [&](kel::db::Param& p) { p.setAsFloat(linha.FieldByName(QStringLiteral("CODIGO_BANCO")).AsFloat()); });
    define(QStringLiteral("DATA_REMESSA"), [&](kel::db::Param& p) { p.setAsDateTime(dataRemessa); });
    // Criteria 2 and 4 search the company selected in the list; 1, 3 and 5 search the company of
    // the remittance's row.
    define(QStringLiteral("CODIGO_EMPRESA"),
           [&](kel::db::Param& p) { p.setAsFloat(c == 2 || c == 4 ? empresaLista : empresaRemessa); });
    define(QStringLiteral("DATA_INICIAL"), [&](kel::db::Param& p) { p.setAsDateTime(QDateTime(cxDateEdit1->date(), QTime(0, 0))); });
    define(QStringLiteral("DATA_FINAL"), [&](kel::db::Param& p) { p.setAsDateTime(QDateTime(cxDateEdit2->date(), QTime(0, 0))); });
    define(QStringLiteral("NUMERO_TITULO"), [&](kel::db::Param& p) { p.setAsString(Edit2->text()); });
    define(QStringLiteral("CODIGO_ESPECIE"), [&](kel::db::Param& p) { p.setAsString(Edit1->text()); });
    // Only criterion 5 puts this parameter in its subselect, and by then Edit3 is known not to be
    // blank.
    define(QStringLiteral("SEQUENCIAL_BORDERO"),
           [&](kel::db::Param& p) { p.setAsFloat(kel::text::StrToFloat(Edit3->text().trimmed())); });
    define(QStringLiteral("INSTRUCAO_COBRANCA_PB"), [&](kel::db::Param& p) { p.setAsString(instrucaoAtual); });
    // Another operator may have deleted the remittance (the list's purge of
    // today's empty ones), sent it or begun its send to the boleto service
    // since this window read it: it is read again in the link's own
    // transaction, under its write lock, and then takes the instructions or
    // none.
    const double sequencial = linha.FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat();
    // Declared outside the transaction so that its text outlives it: the message box opens after
    // the transaction ends, and no lock is held while the operator reads.
    QString recusa;
    kel::remessa::EmTransacao(*connection(), [&] {
        recusa = kel::remessa::RecusaDeInstrucoes(*connection(), sequencial,
                                                  linha.FieldByName(QStringLiteral("NUMERO_REMESSA")).AsString(),
                                                  QStringLiteral("nenhuma instrução foi adicionada"));
        if (!recusa.isEmpty())
            return;
        // u was created on the same connection as the transaction, so the update falls under the
        // lock taken by the check just before it.
        u.ExecSQL();
        // Zero is not treated as an error: when no instruction meets the criterion, the dialog
        // still closes through the base handler and the count tells the outcome.
        m_vinculadas = u.RowsAffected();
    });
    if (!recusa.isEmpty()) {
        dialogs().messageBox(QString::fromUtf8(kel::ui::kApplicationTitle), recusa, kel::ui::MsgIcon::Warning,
                             kel::ui::MsgButtons::OK);
        kel::ui::Abort();
    }

    TCF_Dialog_Form7::B_OKClick(Sender);
}
