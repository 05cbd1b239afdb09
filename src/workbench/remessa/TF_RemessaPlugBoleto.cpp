// The service-remittance wizard, its result page and the failure list of the
// boleto web service.
#include "workbench/remessa/TF_RemessaPlugBoleto.h"
#include "platform/ui/GuardedEvents.h"
#include "boleto_service/U_PlugBoleto.h"
#include "ui/base/FundoEdicao.h"
#include "core/Rotinas.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSetProvider.h"
#include "platform/data/DataSetTableModel.h"
#include "platform/data/DataSource.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/ui/ButtonClick.h"
#include "platform/ui/DialogService.h"
#include "ui/controls/TRadioGroup.h"
#include "ui/controls/TztPesquisa.h"
#include "ui/controls/WindowShortcut.h"
#include "workbench/ExibeJanela.h"
#include "workbench/remessa/SqlVinculoInstrucoes.h"
#include "workbench/remessa/TF_ArquivoRemessa.h"
#include <QApplication>
#include <memory>
#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

using kel::data::ClientDataSet;
using kel::data::DataSetState;
using kel::db::Query;
using kel::ui::dialogs;
using kel::ui::MsgButtons;
using kel::ui::MsgIcon;

// ExecutaRemessaPlugBoleto and EvMostraErrosRemessa set these, and delete the windows at the end
// of their modal run. The result page reads the first one to copy its header and to report that
// the wizard was concluded, so it tolerates null there.
TF_RemessaPlugBoleto* F_RemessaPlugBoleto = nullptr;
TF_RelacaoFalhas* F_RelacaoFalhas = nullptr;

namespace {

// Keys of TORVA.CLAUSULA_IN, the table through which sets of numbers reach the statements. Several
// statement texts repeat 1, 2, 77 and 99 as literals, so a constant changed here has to be changed
// in those texts too. Key 0 is always bound as a parameter in this file.
const int kChaveBanco = 1;
const int kChaveEmpresa = 2;
const int kChaveRemocao = 0;
const int kChaveIds = 99;
const int kChaveNumeros = 77;

const char* const kAprovacao =
    "(S.APROVACAO_PAGAMENTO = 0 OR (S.APROVACAO_PAGAMENTO = 1 AND I.SITUACAO_APROVACAO = 'A'))";

// A portfolio with IMPRIME_BOLETO at 1 lets a title through only once it has its bank number. The
// text needs the aliases CA and T.
const char* const kCarteira =
    "(CA.IMPRIME_BOLETO = 0 OR (CA.IMPRIME_BOLETO = 1 AND T.NUMERO_TITULO_BANCO IS NOT NULL))";

// The first non-null value wins: with no correspondent account, title account 12 and bank account
// 7, the result is 12. All three may be null, and the two users differ there: regras() lets such
// an instruction pass, while SqlRB3 turns it into -1.
const char* const kConta = "COALESCE(T.SEQ_CONTA_CORRESPONDENTE, T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE)";

QString regraNota()
{
    // A title without an invoice passes through the second half. A title with invoices needs at
    // least one whose SITUACAO is 'A' or whose FORMA_EMISSAO is not 1. The single arg() call fills
    // both places, and the shared text is left open at its end so that the first half can add a
    // condition before the bracket closes.
    return QStringLiteral("(EXISTS (%1 AND NS.ID_NOTA_FISCAL IN (SELECT NF.ID_NOTA_FISCAL FROM TORVA_NFE.NOTA_FISCAL NF"
                          " WHERE NF.SITUACAO = 'A' OR NF.FORMA_EMISSAO <> 1)) OR NOT EXISTS (%1))")
        .arg(QLatin1String(kel::remessa::kNotaDoTitulo));
}

// The rules every option applies; the invoice rule apart (closed folders
// drop it for titles sold without a packing list).
QStringList regras(bool nota, bool especie)
{
    // The terms are joined with AND. A settled title still qualifies when it was settled after the
    // remittance day, or through one of the three exceptions in the same term. The two
    // INSTRUCAO_BANCO terms work as a pair: the bank must have a row for the instruction, none of
    // its rows may have NAO_ENVIAR at 1, and a row that waits for entry confirmation demands that
    // the title already has the confirming instruction.
    QStringList r{
        QStringLiteral("I.SEQUENCIAL_REMESSA IS NULL"),
        QStringLiteral("I.CODIGO_INSTRUCAO_COBRANCA = :INSTRUCAO_COBRANCA_PB"),
        QStringLiteral("IC.GERA_REMESSA = 1"),
        QStringLiteral("(T.DATA_BAIXA IS NULL OR T.DATA_BAIXA > :DATA_REMESSA"
                       " OR I.CODIGO_INSTRUCAO_COBRANCA = PR.CODIGO_INSTRUCAO_BAIXA_BANCO"
                       " OR EXISTS (%1 AND NS.SITUACAO = 'C')"
                       " OR I.ID_BOLETIM_OCORRENCIA_DEV IS NOT NULL)")
            .arg(QLatin1String(kel::remessa::kNotaDoTitulo)),
        QStringLiteral("E.REMESSA_BANCARIA = 1"),
        QStringLiteral("T.CODIGO_INDICE = 1"),
        QStringLiteral("T.CODIGO_EMPRESA_LOCAL = :CODIGO_EMPRESA"),
        QStringLiteral("NVL(T.BANCO_CORRESPONDENTE, T.CODIGO_BANCO) = :CODIGO_BANCO"),
        QLatin1String(kAprovacao),
        QStringLiteral("(%1 IS NULL OR %1 = :SQ_CONTA_CORRENTE)").arg(QLatin1String(kConta)),
        QLatin1String(kCarteira),
        QStringLiteral(
            "NOT EXISTS (SELECT 1 FROM TORVA_FIN.INSTRUCAO_BANCO IB WHERE IB.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA"
            " AND IB.CODIGO_BANCO = :CODIGO_BANCO AND IB.NAO_ENVIAR = 1)"),
        QStringLiteral(
            "EXISTS (SELECT 1 FROM TORVA_FIN.INSTRUCAO_BANCO IB WHERE IB.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA"
            " AND IB.CODIGO_BANCO = :CODIGO_BANCO AND (NVL(IB.AGUARDA_CONFIRMACAO_ENTRADA, 0) = 0"
            " OR EXISTS (SELECT 1 FROM TORVA_FIN.INSTRUCAO_TITULO X WHERE X.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER"
            " AND X.CODIGO_INSTRUCAO_COBRANCA = IB.INSTRUCAO_CONFIRMACAO_ENTRADA)))"),
    };
    if (nota)
        r << regraNota();
    // This term brings its own bind. The set of parameters therefore depends on the option and on
    // the species box, which is why AdicionaInstrucoes looks each parameter up before setting it.
    if (especie)
        r << QStringLiteral("E.CODIGO_ESPECIE = :CODIGO_ESPECIE");
    return r;
}

// No later instruction of the title (of code C only, when mesmoCodigo) that
// modifies it.
QString semModificacaoPosterior(bool mesmoCodigo)
{
    // Only a strictly later DATA excludes. Of two modifying instructions made at 09:00 and 14:00
    // the later one remains; two with the same DATA do not exclude each other, and both remain.
    // Without mesmoCodigo a later instruction of any code counts, so the bind for the code is
    // absent from this term.
    return QStringLiteral(
               "NOT EXISTS (SELECT 1 FROM TORVA_FIN.INSTRUCAO_TITULO X"
               " JOIN TORVA_FIN.INSTRUCAO_COBRANCA XC ON XC.CODIGO_INSTRUCAO_COBRANCA = X.CODIGO_INSTRUCAO_COBRANCA"
               " WHERE X.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER AND X.DATA > I.DATA"
               " AND XC.ATUALIZA_TITULO = 1 AND XC.CAMPO_MODIFICACAO = 'A' AND XC.TIPO_MODIFICACAO IN ('U', 'A', 'S')%1)")
        .arg(mesmoCodigo ? QStringLiteral(" AND X.CODIGO_INSTRUCAO_COBRANCA = :INSTRUCAO_COBRANCA_PB") : QString());
}

QString selecao(const QStringList& termos)
{
    // The list of terms must not be empty, or the statement would end in a bare WHERE. The one
    // selected column is the instruction's key, which SqlOpcao passes on as the set of
    // instructions to link.
    return QStringLiteral("SELECT I.SEQUENCIAL_INSTRUCAO_RECEBER") + kel::remessa::FromInstrucoes(false) + QStringLiteral("\n  WHERE ")
           + termos.join(QStringLiteral("\n    AND "));
}

// The rows of the grid: the instructions linked to a remittance of the run.
const char* const kSqlInstrucaoTitulo = R"SQL(SELECT /*PRG# 7574*/
  0 AS SELECIONA, I.SEQUENCIAL_INSTRUCAO_RECEBER, I.SEQUENCIAL_REMESSA, I.CODIGO_INSTRUCAO_COBRANCA,
  I.SEQUENCIAL_TITULO_RECEBER, I.DATA, I.USUARIO, I.COMPLEMENTO, I.SEQUENCIAL_BORDERO,
  T.NUMERO_TITULO, T.ID_INTEGRACAO_PLUGBOLETO, T.DATA_EMISSAO, T.VALOR, T.CODIGO_EMPRESA, T.NUMERO_TITULO_BANCO,
  T.NOSSO_NUMERO_BCOCORRESPONDENTE,
  CASE WHEN EC.IMPRESSAO_VENCIMENTO_FAT = 'O' THEN T.DATA_VENCIMENTO_ORIGINAL ELSE T.DATA_VENCIMENTO END AS DATA_VENCIMENTO_ORIGINAL,
  C.RAZAO_SOCIAL, IC.DESCRICAO, E.CODIGO_ESPECIE,
  NVL((SELECT CT.NUMERO_CONTA FROM TORVA_FIN.CONTA_CORRENTE CT WHERE CT.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE),
      (SELECT CB.NUMERO_CONTA FROM TORVA_FIN.BANCO BB JOIN TORVA_FIN.CONTA_CORRENTE CB
         ON CB.SEQUENCIAL_CONTA_CORRENTE = BB.SEQUENCIAL_CONTA_CORRENTE WHERE BB.CODIGO_BANCO = T.CODIGO_BANCO)) AS CONTA_CORRENTE_TITULO
  FROM TORVA_FIN.INSTRUCAO_TITULO I
    JOIN TORVA_FIN.INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA
    JOIN TORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER
    JOIN TORVA_FIN.ESPECIE_TITULO E ON E.CODIGO_ESPECIE = T.CODIGO_ESPECIE
    JOIN TORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE
    LEFT JOIN TORVA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA
    CROSS JOIN TORVA.CONFIG_TORVA S
  WHERE I.SEQUENCIAL_REMESSA IN (SELECT CI.NUMERO FROM TORVA.CLAUSULA_IN CI WHERE CI.CHAVE = 99)
    AND (S.APROVACAO_PAGAMENTO = 0 OR (S.APROVACAO_PAGAMENTO = 1 AND I.SITUACAO_APROVACAO = 'A')))SQL";

// The result page's remittances: those of the run (numbers under key 77) of
// the company and account, dated on the given day.
const char* const kSqlGeradas = R"SQL(SELECT /*PRG# 7574*/
  R.SEQUENCIAL_REMESSA, R.NUMERO_REMESSA, R.CODIGO_BANCO, R.CODIGO_EMPRESA, R.DATA, R.SEQUENCIAL_CONTA_CORRENTE,
  R.SITUACAO, R.NOME_ARQUIVO, CC.NUMERO_CONTA, CC.NOME AS NOME_CONTA,
  DECODE(CC.TIPO_REMESSA, 'QK', 'Kelmoran (Manual)', 'PM', 'PlugBoleto (Manual)', 'PA', 'PlugBoleto (Automático)') AS DESC_TIPO_REMESSA,
  CASE WHEN :CODIGO_BANCO = 329 THEN TO_CHAR(R.DATA, 'DDMMYYYY') ELSE TO_CHAR(R.DATA, 'DDMM') END AS IDENTIFICADOR_ARQUIVO,
  CASE WHEN :CODIGO_BANCO = 707 THEN '1' ELSE '001' END AS SUFIXO_ARQUIVO,
  (SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO I WHERE I.SEQUENCIAL_REMESSA = R.SEQUENCIAL_REMESSA) AS TITULOS,
  (SELECT SUM(T.VALOR) FROM TORVA_FIN.INSTRUCAO_TITULO I JOIN TORVA_FIN.TITULO_RECEBER T
     ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER WHERE I.SEQUENCIAL_REMESSA = R.SEQUENCIAL_REMESSA) AS VALOR_AGREGADO,
  (SELECT IC.DESCRICAO FROM TORVA_FIN.INSTRUCAO_COBRANCA IC WHERE IC.CODIGO_INSTRUCAO_COBRANCA =
     (SELECT MAX(I.CODIGO_INSTRUCAO_COBRANCA) FROM TORVA_FIN.INSTRUCAO_TITULO I
       WHERE I.SEQUENCIAL_REMESSA = R.SEQUENCIAL_REMESSA)) AS DESC_INSTRUCAO
  FROM TORVA_FIN.REMESSA R
    JOIN TORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = R.SEQUENCIAL_CONTA_CORRENTE
  WHERE R.CODIGO_EMPRESA = :EMPRESA AND R.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CT_CORRENTE
    AND TRUNC(R.DATA) = :DATA_REMESSA
    AND R.NUMERO_REMESSA IN (SELECT CI.NUMERO FROM TORVA.CLAUSULA_IN CI WHERE CI.CHAVE = 77)
  ORDER BY R.NUMERO_REMESSA)SQL";

bool editando(const ClientDataSet& ds)
{
    // Asked before the list's dataset is closed and reopened, so that a pending insert or edit is
    // cancelled first instead of being carried into the close. B_RemoveClick leaves the list in
    // insert on purpose when the grid has emptied.
    return ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert;
}

void avisoAtencao(const QString& caption, const QString& texto)
{
    dialogs().messageBox(caption, texto, MsgIcon::Warning, MsgButtons::OK);
}

void dialogoErro(const QString& texto)
{
    dialogs().messageBox(QString::fromUtf8(kel::ui::kApplicationTitle), texto, MsgIcon::Error, MsgButtons::OK);
}

QDateTime meiaNoite(const QDate& d)
{
    // Takes the time of day off, because the statements compare with whole days: a remittance
    // dated 14:35 is bound as 00:00 of the same day.
    return QDateTime(d, QTime(0, 0));
}

QDateTimeEdit* editData(QWidget* parent, const char* nome, bool comHora)
{
    auto* e = new QDateTimeEdit(parent);
    e->setObjectName(QLatin1String(nome));
    e->setDisplayFormat(comHora ? QStringLiteral("dd/MM/yyyy HH:mm:ss") : QStringLiteral("dd/MM/yyyy"));
    e->setCalendarPopup(true);
    // Qt shows this text in place of the value when the edit holds its minimum, and an empty text
    // would switch that off; hence one space. The minimum set on the next line thus means "no
    // date", and dataVazia and limpaData rely on it.
    e->setSpecialValueText(QStringLiteral(" "));
    e->setMinimumDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    return e;
}

// The row on top of both pages: the remittance's date (read only) and the
// account; `semConta` stands in the account's place until it is known.
template <class Pagina>
void montaCabecalho(Pagina& pagina, QWidget* area, QVBoxLayout* v, const QString& semConta)
{
    // A template, because both pages carry members of these names and the function fills them in
    // directly. The date edit is disabled, so it is display only; the FormShow of each page puts
    // in the real date and account.
    auto* topo = new QHBoxLayout;
    pagina.LBL_DataRemessa = new QLabel(QStringLiteral("Data Remessa"), area);
    pagina.CXD_DataRemessa = editData(area, "CXD_DataRemessa", true);
    pagina.CXD_DataRemessa->setEnabled(false);
    pagina.LBL_ContaCorrente = new QLabel(QStringLiteral("Conta Corrente"), area);
    pagina.LBL_Conta = new QLabel(semConta, area);
    pagina.LBL_Conta->setObjectName(QStringLiteral("LBL_Conta"));
    topo->addWidget(pagina.LBL_DataRemessa);
    topo->addWidget(pagina.CXD_DataRemessa);
    topo->addSpacing(16);
    topo->addWidget(pagina.LBL_ContaCorrente);
    topo->addWidget(pagina.LBL_Conta, 1);
    v->addLayout(topo);
}

// A grid of the wizard's pages in the keyboard's road: Tab and Shift+Tab
// leave it for the controls after and before it (the arrows move in it),
// and a frame shows when it has the focus, since its current row looks the
// same with or without it.
void gradeNaOrdemDeTab(QTableView* grade)
{
    grade->setTabKeyNavigation(false);
    grade->setStyleSheet(QStringLiteral("QTableView:focus { border: 2px solid palette(highlight); }"));
}

// Enter moves on to the next control on these pages and never presses a
// button, so no button is drawn as the one it would press: the only button
// that stands out is the one with the focus.
void semBotaoPadrao(QWidget* area)
{
    // Only buttons that already exist under the area are reached, at any depth, so both page
    // constructors call this after creating their last button. One added later would keep Qt's
    // automatic default.
    for (QPushButton* b : area->findChildren<QPushButton*>())
        b->setAutoDefault(false);
}

// An empty date edit shows its minimum as a blank.
bool dataVazia(const QDateTimeEdit* e)
{
    return e->dateTime() == e->minimumDateTime();
}

void limpaData(QDateTimeEdit* e)
{
    e->setDateTime(e->minimumDateTime());
}

} // namespace

// --- Statements -------------------------------------------------------------------------------

QString TF_RemessaPlugBoleto::SqlOpcao(Opcao opcao, bool especie)
{
    // Each option is the common rules plus its own condition, wrapped at the end into the linking
    // statement. A title or borderô named by the operator never takes the species rule, whatever
    // was passed in. Nenhuma gives an empty string, which must not be executed.
    QString sub;
    switch (opcao) {
    case Todas:
        sub = selecao(regras(true, especie) << semModificacaoPosterior(false));
        break;
    // Both bounds are bound at midnight. A range from the 3rd to the 3rd thus runs from 00:00 of
    // the 3rd up to, but not including, 00:00 of the 4th. Unlike Todas, this option does not look
    // for later modifying instructions.
    case GeradasEm:
        // The whole last day counts: an instruction made at any time of it is in the range.
        sub = selecao(regras(true, especie) << QStringLiteral("I.DATA >= :DATA_INICIAL AND I.DATA < :DATA_FINAL + 1"));
        break;
    case TituloAvulso:
        sub = selecao(regras(true, false) << QStringLiteral("T.NUMERO_TITULO = :NUMERO_TITULO"));
        break;
    case Bordero:
        sub = selecao(regras(true, false) << QStringLiteral("T.SEQUENCIAL_BORDERO = :SEQUENCIAL_BORDERO"));
        break;
    case PastaFechada: {
        const QString fechadas = kel::remessa::CondicaoPastaFechada();
        const QString semRomaneio = kel::remessa::CondicaoSemRomaneio();
        // The first half takes titles of closed folders under the invoice rule, the second takes
        // titles without a packing list and leaves that rule out. UNION, not UNION ALL, gives an
        // instruction that satisfies both halves only once. Both halves compare later instructions
        // of the same code only.
        sub = selecao(regras(true, especie) << fechadas << semModificacaoPosterior(true)) + QStringLiteral("\n  UNION\n")
              + selecao(regras(false, especie) << semRomaneio << semModificacaoPosterior(true));
        break;
    }
    case Nenhuma:
        return {};
    }
    // The flag is true for the borderô option alone. That is also the only option for which
    // AdicionaInstrucoes records the earlier borderô of the instructions, so that restauraBorderos
    // can give it back.
    return kel::remessa::SqlVinculaInstrucoes(sub, opcao == Bordero);
}

QString TF_RemessaPlugBoleto::SqlRB3()
{
    // The account of an instruction: the correspondent's, else the title's,
    // else the bank's default; none counts as one more value.
    const QString conta = QStringLiteral("NVL(") + QLatin1String(kConta) + QStringLiteral(", -1)");
    const QString from = QStringLiteral(
        " FROM TORVA_FIN.INSTRUCAO_TITULO I"
        " JOIN TORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER"
        " JOIN TORVA_FIN.INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA"
        " LEFT JOIN TORVA_FIN.BANCO B ON B.CODIGO_BANCO = NVL(T.BANCO_CORRESPONDENTE, T.CODIGO_BANCO)"
        " CROSS JOIN TORVA.CONFIG_TORVA S");
    // The accounts that the typed title would bring in. These conditions are a shorter set than
    // regras(): the invoice and INSTRUCAO_BANCO rules are absent, so the check can see an
    // instruction that the linking statement later leaves out.
    const QString candidatas =
        QStringLiteral("SELECT ") + conta + QStringLiteral(" AS CONTA") + from
        + QStringLiteral(
              " JOIN TORVA_FIN.ESPECIE_TITULO E ON E.CODIGO_ESPECIE = T.CODIGO_ESPECIE"
              " JOIN TORVA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA"
              " JOIN TORVA_FIN.CARTEIRA CA ON CA.CODIGO_CARTEIRA = EC.CODIGO_CARTEIRA"
              " WHERE I.SEQUENCIAL_REMESSA IS NULL AND T.NUMERO_TITULO = :NUMERO_TITULO"
              " AND I.CODIGO_INSTRUCAO_COBRANCA = :INSTRUCAO_COBRANCA_PB AND IC.GERA_REMESSA = 1"
              " AND E.REMESSA_BANCARIA = 1 AND B.CODIGO_BANCO = :CODIGO_BANCO"
              " AND T.CODIGO_EMPRESA_LOCAL = :CODIGO_EMPRESA"
              " AND (T.DATA_BAIXA IS NULL OR T.DATA_BAIXA > :DATA_REMESSA) AND ")
        + QLatin1String(kCarteira) + QStringLiteral(" AND ") + QLatin1String(kAprovacao);
    const QString naRemessa = QStringLiteral("SELECT ") + conta + QStringLiteral(" AS CONTA") + from
                              + QStringLiteral(" WHERE I.SEQUENCIAL_REMESSA = :SEQUENCIAL_REMESSA AND ")
                              + QLatin1String(kAprovacao);
    // A row in the result means that the accounts disagree, and the caller then refuses the title.
    // Turning a missing account into -1 matters here, since in SQL a null is neither equal to nor
    // different from anything.
    return kel::remessa::SqlContasDivergentes(candidatas, naRemessa);
}

// --- First page -------------------------------------------------------------------------------

namespace {

// Runs a handler for the events of a widget that quando picks, instead of
// letting them reach the widget.
class AoEvento : public QObject {
public:
    // The filter is a child of the widget it watches, so Qt frees it together with that widget.
    // This is why the callers create it with new and keep no pointer.
    AoEvento(QWidget* alvo, std::function<bool(QEvent*)> quando, std::function<void()> handler)
        : QObject(alvo), m_quando(std::move(quando)), m_handler(std::move(handler))
    {
        kel::ui::installGuardedEventFilter(alvo, this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The predicate sees each event of the widget, while the handler runs only for those it
        // picks. Returning true stops a picked event there, so the widget's own reaction to it
        // does not happen. A predicate that always answers false merely observes.
        if (m_quando(event)) {
            m_handler();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QEvent*)> m_quando;
    std::function<void()> m_handler;
};

bool espaco(QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const auto* k = static_cast<QKeyEvent*>(e);
    // The modifiers must be exactly none: Shift+Space or Ctrl+Space goes on to the grid and keeps
    // whatever meaning it has there.
    return k->key() == Qt::Key_Space && k->modifiers() == Qt::NoModifier;
}

} // namespace

TF_RemessaPlugBoleto::TF_RemessaPlugBoleto(QWidget* owner, kel::db::Connection* connection)
    : TCF_Global_Form7(owner, connection)
{
    setObjectName(QStringLiteral("F_RemessaPlugBoleto"));
    setWindowTitle(QStringLiteral("Adicionar Instruções na Remessa"));
    B_Sair = m_strip.addButton(QStringLiteral("B_Sair"), QStringLiteral("&Cancela"), QStringLiteral("Fechar a janela"),
                               kel::ui::standardGlyph(QStyle::SP_DialogCancelButton));
    m_strip.addStretch();

    auto* area = new QWidget(clientArea());
    auto* v = new QVBoxLayout(area);
    montaCabecalho(*this, area, v, QStringLiteral("-"));

    GBX_Filtros = new QGroupBox(QStringLiteral("Opções de Filtro"), area);
    GBX_Filtros->setObjectName(QStringLiteral("GBX_Filtros"));
    auto* g = new QGridLayout(GBX_Filtros);
    RB_Todas = new QRadioButton(QStringLiteral("Todas instruções não enviadas"), GBX_Filtros);
    RB_GeradasEm = new QRadioButton(QStringLiteral("Instruções geradas em"), GBX_Filtros);
    CXD_DataInicial = editData(GBX_Filtros, "CXD_DataInicial", false);
    CXD_DataFinal = editData(GBX_Filtros, "CXD_DataFinal", false);
    RB_TituloAvuslo = new QRadioButton(QStringLiteral("Título Avulso"), GBX_Filtros);
    EDT_Avulso = new QLineEdit(GBX_Filtros);
    ztP_Avulsos = new TztPesquisa(GBX_Filtros);
    RB_Bordero = new QRadioButton(QStringLiteral("Borderô"), GBX_Filtros);
    EDT_Bordero = new QLineEdit(GBX_Filtros);
    ztP_Bordero = new TztPesquisa(GBX_Filtros);
    CHK_Especie = new QCheckBox(QStringLiteral("Espécie"), GBX_Filtros);
    EDT_Especie = new QLineEdit(GBX_Filtros);
    ztP_Especie = new TztPesquisa(GBX_Filtros);
    RB_PastaFechada = new QRadioButton(QStringLiteral("Todos os Títulos de Pastas Fechadas"), GBX_Filtros);
    LBL_Aviso = new QLabel(QStringLiteral("Adicionando os Títulos à Remessa. Por favor, aguarde..."), GBX_Filtros);
    LBL_Aviso->setVisible(false);
    B_Adiciona = new QPushButton(QStringLiteral("Adiciona"), GBX_Filtros);
    B_Adiciona->setToolTip(QStringLiteral("Adiciona os Títulos á Remessa"));
    B_Remove = new QPushButton(QStringLiteral("Remove"), GBX_Filtros);
    B_Remove->setToolTip(QStringLiteral("Remove os Títulos Selecionados da Remessa"));
    const struct {
        QObject* o;
        const char* nome;
    } nomes[] = {{RB_Todas, "RB_Todas"},         {RB_GeradasEm, "RB_GeradasEm"},   {RB_TituloAvuslo, "RB_TituloAvuslo"},
                 {EDT_Avulso, "EDT_Avulso"},     {ztP_Avulsos, "ztP_Avulsos"},     {RB_Bordero, "RB_Bordero"},
                 {EDT_Bordero, "EDT_Bordero"},   {ztP_Bordero, "ztP_Bordero"},     {CHK_Especie, "CHK_Especie"},
                 {EDT_Especie, "EDT_Especie"},   {ztP_Especie, "ztP_Especie"},     {RB_PastaFechada, "RB_PastaFechada"},
                 {LBL_Aviso, "LBL_Aviso"},       {B_Adiciona, "B_Adiciona"},       {B_Remove, "B_Remove"}};
    for (const auto& n : nomes)
        n.o->setObjectName(QLatin1String(n.nome));
    g->addWidget(RB_Todas, 0, 0, 1, 3);
    g->addWidget(RB_GeradasEm, 1, 0);
    g->addWidget(CXD_DataInicial, 1, 1);
    g->addWidget(CXD_DataFinal, 1, 2);
    g->addWidget(RB_TituloAvuslo, 2, 0);
    g->addWidget(EDT_Avulso, 2, 1);
    g->addWidget(ztP_Avulsos, 2, 2, Qt::AlignLeft);
    g->addWidget(RB_Bordero, 3, 0);
    g->addWidget(EDT_Bordero, 3, 1);
    g->addWidget(ztP_Bordero, 3, 2, Qt::AlignLeft);
    g->addWidget(CHK_Especie, 4, 0);
    g->addWidget(EDT_Especie, 4, 1);
    g->addWidget(ztP_Especie, 4, 2, Qt::AlignLeft);
    g->addWidget(RB_PastaFechada, 5, 0, 1, 3);
    g->addWidget(B_Adiciona, 0, 3);
    g->addWidget(B_Remove, 1, 3);
    g->addWidget(LBL_Aviso, 6, 0, 1, 4);
    v->addWidget(GBX_Filtros);

    // The parameter named connection hides the method of the same name, hence this->. The query,
    // provider and client dataset have no Qt parent, so the destructor deletes them. Nothing is
    // opened here: the grid stays empty until the first Adiciona or Remove calls reabreGrade.
    Q_InstrucaoTitulo = new Query(this->connection());
    Q_InstrucaoTitulo->Name = QStringLiteral("Q_InstrucaoTitulo");
    // The statement reads the remittances under key 99, which gains ids with each Adiciona. The
    // grid therefore shows the instructions of the whole run, while FListaRemessas holds the ids
    // of the last Adiciona only. SELECIONA is a constant 0 in it, so ticks live in the client
    // dataset and are lost when the grid is reopened.
    Q_InstrucaoTitulo->setSQL(QString::fromUtf8(kSqlInstrucaoTitulo));
    DSP_InstrucaoTitulo = new kel::data::DataSetProvider(Q_InstrucaoTitulo);
    DSP_InstrucaoTitulo->updateMode = kel::data::upWhereKeyOnly;
    CDS_InstrucaoTitulo = new ClientDataSet();
    CDS_InstrucaoTitulo->Name = QStringLiteral("CDS_InstrucaoTitulo");
    CDS_InstrucaoTitulo->setProvider(DSP_InstrucaoTitulo);
    DS_Conteudo = new kel::data::DataSource(CDS_InstrucaoTitulo, this);
    CXG_Titulos = createDataGrid(CDS_InstrucaoTitulo, area);
    CXG_Titulos->setObjectName(QStringLiteral("CXG_Titulos"));
    // The order of the columns matters to code further on: the click handler takes column 0 for
    // the tick, and the hidden column is addressed by its number, 8.
    static_cast<kel::data::DataSetTableModel*>(CXG_Titulos->model())
        ->setColumns({{QStringLiteral("SELECIONA"), QStringLiteral("Excluir"), {}, true},
                      {QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), QStringLiteral("Chave"), {}},
                      {QStringLiteral("NUMERO_TITULO"), QStringLiteral("Nº Título"), {}},
                      {QStringLiteral("CODIGO_ESPECIE"), QStringLiteral("Espécie"), {}},
                      {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Sacado"), {}},
                      {QStringLiteral("DATA_EMISSAO"), QStringLiteral("Emissão"), {}},
                      {QStringLiteral("DATA_VENCIMENTO_ORIGINAL"), QStringLiteral("Vencimento"), {}},
                      {QStringLiteral("VALOR"), QStringLiteral("Valor"), QStringLiteral("###,###,##0.00")},
                      {QStringLiteral("SEQUENCIAL_INSTRUCAO_RECEBER"), QStringLiteral("Seq. Instrução"), {}},
                      {QStringLiteral("DESCRICAO"), QStringLiteral("Instrução"), {}},
                      {QStringLiteral("NUMERO_TITULO_BANCO"), QStringLiteral("Nosso Número"), {}}});
    // Counting from 0, column 8 is the instruction's key. It is hidden from the operator, and
    // B_RemoveClick reads the field from the dataset, not from the grid.
    CXG_Titulos->setColumnHidden(8, true);
    // "Excluir" ticks and clears with a click, or with Space on the current
    // row, posted at once.
    static_cast<kel::data::DataSetTableModel*>(CXG_Titulos->model())->setCheckBoxToggles(false);
    // The handler does not use the clicked index beyond its column: trocaMarcaAtual works on the
    // dataset's current record, so the grid's current row and the dataset have to agree.
    connect(CXG_Titulos, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.column() == 0)
            kel::ui::guarded([this] { trocaMarcaAtual(); });
    });
    // Without this filter Space would reach the table's own key handling. The tick goes through
    // the same method as the click, so both ways post in the same manner.
    new AoEvento(CXG_Titulos, espaco, [this] { trocaMarcaAtual(); });
    gradeNaOrdemDeTab(CXG_Titulos);
    v->addWidget(CXG_Titulos, 1);
    LBL_Rodape = new QLabel(area);
    LBL_Rodape->setObjectName(QStringLiteral("LBL_Rodape"));
    v->addWidget(LBL_Rodape);

    auto* pe = new QHBoxLayout;
    B_SelecionarTodos = new QPushButton(QStringLiteral("Selecionar Todos"), area);
    B_SelecionarTodos->setObjectName(QStringLiteral("B_SelecionarTodos"));
    B_SelecionarTodos->setToolTip(QStringLiteral("Selecionar Todos"));
    B_DesmarcarTodos = new QPushButton(QStringLiteral("Desmarcar Todos"), area);
    B_DesmarcarTodos->setObjectName(QStringLiteral("B_DesmarcarTodos"));
    B_DesmarcarTodos->setToolTip(QStringLiteral("Desmarcar Todos"));
    B_InverterSelecao = new QPushButton(QStringLiteral("Inverter Seleção"), area);
    B_InverterSelecao->setObjectName(QStringLiteral("B_InverterSelecao"));
    B_InverterSelecao->setToolTip(QStringLiteral("Inverter Seleção"));
    B_Proximo = new QPushButton(QStringLiteral("Próximo"), area);
    B_Proximo->setObjectName(QStringLiteral("B_Proximo"));
    B_Proximo->setToolTip(QStringLiteral("Separa os Títulos e  continua para o próximo passo"));
    pe->addWidget(B_SelecionarTodos);
    pe->addWidget(B_DesmarcarTodos);
    pe->addWidget(B_InverterSelecao);
    pe->addStretch();
    pe->addWidget(B_Proximo);
    v->addLayout(pe);
    clientLayout()->addWidget(area);
    semBotaoPadrao(area);
    resize(900, 600);

    // Look-ups: the species; the borderôs and titles of the bank (key 1) and company (key 2).
    const QString pendentes = QStringLiteral(
        " FROM TORVA_FIN.TITULO_RECEBER T"
        " JOIN TORVA_FIN.ESPECIE_TITULO E ON E.CODIGO_ESPECIE = T.CODIGO_ESPECIE"
        " JOIN TORVA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA"
        " JOIN TORVA_FIN.CARTEIRA CA ON CA.CODIGO_CARTEIRA = EC.CODIGO_CARTEIRA%1"
        " CROSS JOIN TORVA.CONFIG_TORVA S"
        " WHERE EXISTS (SELECT 1 FROM TORVA_FIN.INSTRUCAO_TITULO I JOIN TORVA_FIN.INSTRUCAO_COBRANCA IC"
        "   ON IC.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA"
        "   WHERE I.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER AND I.SEQUENCIAL_REMESSA IS NULL"
        "   AND IC.GERA_REMESSA = 1 AND ") + QLatin1String(kAprovacao) + QStringLiteral(")"
        " AND ") + QLatin1String(kCarteira) + QStringLiteral(
        " AND E.REMESSA_BANCARIA = 1 AND T.CODIGO_INDICE = 1 AND T.DATA_BAIXA IS NULL"
        " AND NVL(T.BANCO_CORRESPONDENTE, T.CODIGO_BANCO) IN (SELECT CI.NUMERO FROM TORVA.CLAUSULA_IN CI WHERE CI.CHAVE = 1)"
        " AND ") + regraNota();
    ztP_Especie->KelmoranOptions->setSQL(QStringLiteral(
        "SELECT /*PRG# 7574*/ DESCRICAO AS \"Descrição\", CODIGO_ESPECIE AS \"Código\" FROM TORVA_FIN.ESPECIE_TITULO"));
    // In this look-up the code is the second column, after the description. The other two deliver
    // their first column, so their key has to stay in front when columns are added.
    ztP_Especie->KelmoranOptions->Result = 2;
    ztP_Especie->KelmoranOptions->MsgNotFound = QStringLiteral("Espécie Não Encontrada");
    ztP_Especie->KelmoranOptions->setReturn(EDT_Especie);
    // The place in the shared text takes an extra join here and an empty string in the title
    // look-up. DISTINCT is needed because the statement runs over titles: a borderô with thirty
    // pending titles would otherwise be listed thirty times.
    ztP_Bordero->KelmoranOptions->setSQL(
        QStringLiteral("SELECT DISTINCT /*PRG# 7574*/ BO.SEQUENCIAL_BORDERO AS \"Borderô\", BO.DATA AS \"Data Borderô\"")
        + pendentes.arg(QStringLiteral(" JOIN TORVA_FIN.BORDERO BO ON BO.SEQUENCIAL_BORDERO = T.SEQUENCIAL_BORDERO"))
        + QStringLiteral(" AND BO.CODIGO_EMPRESA IN (SELECT CI.NUMERO FROM TORVA.CLAUSULA_IN CI WHERE CI.CHAVE = 2)"));
    ztP_Bordero->KelmoranOptions->Result = 1;
    ztP_Bordero->KelmoranOptions->MsgNotFound = QStringLiteral("Borderô Não Encontrado");
    ztP_Bordero->KelmoranOptions->setReturn(EDT_Bordero);
    // The look-up is narrower than the rules of Adiciona in one respect: it lists no settled
    // title, while regras() lets some settled ones through. The company is matched on the title's
    // CODIGO_EMPRESA_LOCAL here, and on the borderô's own company in the look-up above.
    ztP_Avulsos->KelmoranOptions->setSQL(
        QStringLiteral("SELECT /*PRG# 7574*/ T.NUMERO_TITULO AS \"Número Título\", T.SEQUENCIAL_TITULO_RECEBER AS \"Chave\","
                       " T.VALOR AS \"Valor\"")
        + pendentes.arg(QString())
        + QStringLiteral(" AND T.CODIGO_EMPRESA_LOCAL IN (SELECT CI.NUMERO FROM TORVA.CLAUSULA_IN CI WHERE CI.CHAVE = 2)"
                         " AND EXISTS (SELECT 1 FROM TORVA_FIN.INSTRUCAO_BANCO IB WHERE IB.CODIGO_BANCO = T.CODIGO_BANCO"
                         " AND (NVL(IB.AGUARDA_CONFIRMACAO_ENTRADA, 0) = 0 OR (IB.INSTRUCAO_CONFIRMACAO_ENTRADA = IB.CODIGO_INSTRUCAO_COBRANCA"
                         " AND EXISTS (SELECT 1 FROM TORVA_FIN.INSTRUCAO_TITULO X WHERE X.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER"
                         " AND X.CODIGO_INSTRUCAO_COBRANCA = IB.CODIGO_INSTRUCAO_COBRANCA))))"));
    ztP_Avulsos->KelmoranOptions->Result = 1;
    ztP_Avulsos->KelmoranOptions->MsgNotFound = QStringLiteral("Título Não Encontrado");
    ztP_Avulsos->KelmoranOptions->setReturn(EDT_Avulso);
    for (TztPesquisa* p : {ztP_Especie, ztP_Bordero, ztP_Avulsos}) {
        p->KelmoranOptions->Connection = this->connection();
        p->KelmoranOptions->Operator = TOperador::Iniciado;
        p->KelmoranOptions->PacketRecords = -1;
    }
    // One option is chosen at any time, whatever else stands in the group
    // box (a lookup's search dialog has options of its own).
    kel::ui::grupoExclusivo(this, {RB_Todas, RB_GeradasEm, RB_TituloAvuslo, RB_Bordero, RB_PastaFechada});
    // Each look-up is tied to the control that puts its edit in force. mostraFiltros and
    // CHK_EspecieClick enable and disable the same pairs, so the two arrangements have to stay in
    // step.
    ztP_Avulsos->KelmoranOptions->setOpcao(RB_TituloAvuslo);
    ztP_Bordero->KelmoranOptions->setOpcao(RB_Bordero);
    ztP_Especie->KelmoranOptions->setOpcao(CHK_Especie);

    // Qt emits clicked for the operator's action only, not for setChecked. Code that changes a
    // button or the box itself must therefore call the handler too, as the end of this constructor
    // and mostraFiltros do.
    connect(RB_Todas, &QRadioButton::clicked, this, [this] { kel::ui::guarded([this] { RB_TodasClick(); }); });
    connect(RB_GeradasEm, &QRadioButton::clicked, this, [this] { kel::ui::guarded([this] { RB_GeradasEmClick(); }); });
    connect(RB_TituloAvuslo, &QRadioButton::clicked, this, [this] { kel::ui::guarded([this] { RB_TituloAvusloClick(); }); });
    connect(RB_Bordero, &QRadioButton::clicked, this, [this] { kel::ui::guarded([this] { RB_BorderoClick(); }); });
    connect(RB_PastaFechada, &QRadioButton::clicked, this, [this] { kel::ui::guarded([this] { RB_PastaFechadaClick(); }); });
    // Ticked by a click, the box hands the focus to the edit it enables, to
    // be typed in; ticked by Space, the focus stays on the box, so that the
    // next Tab goes into the edit, as every enabled edit is the next stop
    // after the control that enabled it.
    auto peloMouse = std::make_shared<bool>(false);
    // This filter only takes notes: its predicate always returns false, so the box still receives
    // each event and the empty handler never runs. The flag is shared by pointer because both
    // lambdas outlive the constructor.
    new AoEvento(
        CHK_Especie,
        [peloMouse](QEvent* e) {
            if (e->type() == QEvent::MouseButtonPress)
                *peloMouse = true;
            else if (e->type() == QEvent::KeyPress)
                *peloMouse = false;
            return false;
        },
        [] {});
    connect(CHK_Especie, &QCheckBox::clicked, this, [this, peloMouse] {
        kel::ui::guarded([this, peloMouse] {
            CHK_EspecieClick();
            if (CHK_Especie->isChecked() && *peloMouse)
                EDT_Especie->setFocus(Qt::MouseFocusReason);
        });
    });
    kel::ui::setOnClick(B_Adiciona, [this] { B_AdicionaClick(); });
    kel::ui::setOnClick(B_Remove, [this] { B_RemoveClick(); });
    kel::ui::setOnClick(B_SelecionarTodos, [this] { B_SelecionarTodosClick(); });
    kel::ui::setOnClick(B_DesmarcarTodos, [this] { B_DesmarcarTodosClick(); });
    kel::ui::setOnClick(B_InverterSelecao, [this] { B_InverterSelecaoClick(); });
    kel::ui::setOnClick(B_Proximo, [this] { B_ProximoClick(); });
    kel::ui::setOnClick(B_Sair, [this] { B_SairClick(); });
    // Cancela (Alt+C, Esc) leaves the window: an edit left behind is not checked.
    kel::ui::closesWindow(B_Sair);

    // Setting the button emits no click, so the handler is called by hand. It brings the edits,
    // look-ups and species box into the state that belongs to this option.
    RB_Todas->setChecked(true);
    RB_TodasClick();
    // The page opens on Adiciona: with "Todas" already chosen, Space adds at
    // once. The tab order is the layout's: the options, Adiciona, Remove,
    // the grid, the selection buttons, Próximo.
    B_Adiciona->setFocus();
    ensureCreated();
}

TF_RemessaPlugBoleto::~TF_RemessaPlugBoleto()
{
    // However the run ended, its keys go with it.
    try {
        // Does nothing when EncerraExecucao has already cleared the keys. An error is swallowed
        // because an exception leaving a destructor would end the program. Only the keys are
        // handled here; undoing the remittances is the work of EncerraExecucao, which has to run
        // before.
        limpaChavesDaExecucao();
    } catch (...) {
    }
    // Compared first, so that destroying one window does not clear the pointer to another.
    if (F_RemessaPlugBoleto == this)
        F_RemessaPlugBoleto = nullptr;
    // Deleted from the consumer back to the source: the client dataset reads through the provider,
    // and the provider through the query.
    delete CDS_InstrucaoTitulo;
    delete DSP_InstrucaoTitulo;
    delete Q_InstrucaoTitulo;
}

void TF_RemessaPlugBoleto::FormCreate(QObject* Sender)
{
    TCF_Global_Form7::FormCreate(Sender);
    FConcluiuWizard = false;
    FListaRemessas.clear();
    IDRemessas.clear();
    // Numbers left under these keys by an earlier run would bring its remittances into this grid,
    // and DescartaRemessas would delete them. The flag is then set to false although the keys are
    // empty, so that the cleanup at the end really runs.
    LimpaClausulaIn(kChaveNumeros);
    LimpaClausulaIn(kChaveIds);
    m_chavesLimpas = false;
}

void TF_RemessaPlugBoleto::FormShow(QObject* Sender)
{
    TCF_Global_Form7::FormShow(Sender);
    // The list window must exist: this page takes bank, company and account from it, and writes
    // its remittances through the list's dataset.
    TF_ArquivoRemessa& lista = *F_ArquivoRemessa;
    ClientDataSet& l = *lista.Main_CDS;
    LimpaClausulaIn(kChaveBanco);
    // Key 1 gets the bank of the listed remittance, or 0 when the list is closed or empty.
    // Clearing the key just before keeps a single bank under it however often the page is shown.
    const double banco = l.Active() && !l.IsEmpty() ? l.FieldByName(QStringLiteral("CODIGO_BANCO")).AsFloat() : 0.0;
    InsereClausulaIn(kChaveBanco, banco);
    // The account's first run (no remittance listed): the bank key holds 0,
    // so the title and borderô look-ups list nothing, and a number typed into
    // their edits is what Adiciona uses: it is not refused as not found.
    for (TztPesquisa* p : {ztP_Avulsos, ztP_Bordero})
        p->KelmoranOptions->ConfereDigitado = banco != 0;
    LimpaClausulaIn(kChaveEmpresa);
    InsereClausulaIn(kChaveEmpresa, lista.EmpresaSelecionada());
    // For display only. The day that the statements use is taken from the DATA field of the
    // remittance row, not from this edit.
    CXD_DataRemessa->setDateTime(kel::workbench::RelogioLocal()());
    LBL_Conta->setText(lista.DescricaoContaBanco());
}

void TF_RemessaPlugBoleto::FormClose(QObject* Sender, TCloseAction& Action)
{
    // The base goes first because Action may come back as caNone, meaning that the window stays;
    // the run must not be undone then. After B_SairClick the run has already ended, and the call
    // below returns at once.
    TCF_Global_Form7::FormClose(Sender, Action);
    // The run ends with the window, however it is closed; when undoing it
    // fails, the window stays open with the run as it was.
    if (Action != caNone)
        EncerraExecucao();
}

void TF_RemessaPlugBoleto::keyPressEvent(QKeyEvent* event)
{
    // Escape takes the same road as Cancela, so the run is undone before the window closes. The
    // call is guarded because an exception must not travel through Qt's event delivery.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        kel::ui::guarded([this] { B_SairClick(); });
        return;
    }
    TCF_Global_Form7::keyPressEvent(event);
}

void TF_RemessaPlugBoleto::limpaChavesDaExecucao()
{
    if (m_chavesLimpas)
        return;
    LimpaClausulaIn(kChaveNumeros);
    LimpaClausulaIn(kChaveIds);
    // Set only after both keys were cleared. If one of the calls fails, the flag stays false and
    // the next attempt clears again.
    m_chavesLimpas = true;
}

void TF_RemessaPlugBoleto::liga(QWidget* w, bool on)
{
    // The state and the background of an edit change together here, so callers should not use
    // setEnabled alone on these edits.
    w->setEnabled(on);
    kel::ui::fundoEdicao(w, on);
}

void TF_RemessaPlugBoleto::mostraFiltros(bool datas, bool avulso, bool bordero)
{
    // The option handlers only differ in these three flags. Dates that are not in force are also
    // blanked, so returning to the range starts from today again; the text of the title and
    // borderô edits is left as it was.
    if (datas) {
        // The range starts as today, both ends.
        const QDateTime agora = kel::workbench::RelogioLocal()();
        // One reading of the clock serves both ends. The hidden time of day is then equal in both,
        // and the comparison in ValidaOpcoes comes down to the dates.
        CXD_DataInicial->setDateTime(agora);
        CXD_DataFinal->setDateTime(agora);
        liga(CXD_DataInicial, true);
        liga(CXD_DataFinal, true);
    } else {
        liga(CXD_DataInicial, false);
        liga(CXD_DataFinal, false);
        limpaData(CXD_DataInicial);
        limpaData(CXD_DataFinal);
    }
    liga(EDT_Avulso, avulso);
    ztP_Avulsos->setEnabled(avulso);
    liga(EDT_Bordero, bordero);
    ztP_Bordero->setEnabled(bordero);
    // The species narrows only the options that select by rule, not a
    // title or a borderô named by the operator.
    const bool especie = !avulso && !bordero;
    // Moving between Todas, the date range and closed folders keeps a tick already made. Choosing
    // a title or a borderô clears it, and coming back does not restore it.
    if (!especie)
        CHK_Especie->setChecked(false);
    CHK_Especie->setEnabled(especie);
    // Called in each case, because setChecked above emits no click: without it the species edit
    // would stay enabled after its box was cleared.
    CHK_EspecieClick();
}

void TF_RemessaPlugBoleto::RB_TodasClick()
{
    mostraFiltros(false, false, false);
}

void TF_RemessaPlugBoleto::RB_GeradasEmClick()
{
    mostraFiltros(true, false, false);
}

void TF_RemessaPlugBoleto::RB_TituloAvusloClick()
{
    mostraFiltros(false, true, false);
}

void TF_RemessaPlugBoleto::RB_BorderoClick()
{
    mostraFiltros(false, false, true);
}

void TF_RemessaPlugBoleto::RB_PastaFechadaClick()
{
    // Closed folders need the same controls as Todas: no dates, no number, species allowed. Only
    // the controls are set; the chosen button stays RB_PastaFechada, and opcao() reads that.
    RB_TodasClick();
}

void TF_RemessaPlugBoleto::CHK_EspecieClick()
{
    // The focus stays where the operator is (the box, or the option whose
    // click runs this too): the edit is the next Tab stop after the box, and
    // an option's own edits the next after the option.
    const bool on = CHK_Especie->isChecked();
    liga(EDT_Especie, on);
    ztP_Especie->setEnabled(on);
}

TF_RemessaPlugBoleto::Opcao TF_RemessaPlugBoleto::opcao() const
{
    // The buttons exclude each other, so the order of these tests does not matter. Nenhuma can
    // come out only when no button is checked.
    if (RB_Todas->isChecked())
        return Todas;
    if (RB_Bordero->isChecked())
        return Bordero;
    if (RB_GeradasEm->isChecked())
        return GeradasEm;
    if (RB_TituloAvuslo->isChecked())
        return TituloAvulso;
    if (RB_PastaFechada->isChecked())
        return PastaFechada;
    return Nenhuma;
}

bool TF_RemessaPlugBoleto::ValidaOpcoes()
{
    // A refusal has a fixed order: hide the notice, show the box, blank the edit, then abort.
    // kel::ui::Abort leaves through the caller as well, where the guard of B_AdicionaClick
    // restores cursor and grid. A plain false is returned only when no option is chosen.
    const auto recusa = [this](const QString& texto) {
        // Nothing is being added while the refusal is up.
        LBL_Aviso->setVisible(false);
        avisoAtencao(QStringLiteral("Atenção"), texto);
    };
    const auto limpaEFoca = [](QLineEdit* e) {
        e->clear();
        if (e->isEnabled() && e->isVisible())
            e->setFocus();
    };
    if (RB_GeradasEm->isChecked()) {
        if (dataVazia(CXD_DataInicial) || dataVazia(CXD_DataFinal)) {
            recusa(QStringLiteral("É necessário informar a data Inicial e Final."));
            limpaData(CXD_DataInicial);
            limpaData(CXD_DataFinal);
            kel::ui::Abort();
        }
        // Equal ends pass and mean a single day. When the end lies before the start both are
        // blanked, so the operator types the whole range again.
        if (CXD_DataFinal->dateTime() < CXD_DataInicial->dateTime()) {
            recusa(QStringLiteral("A Data Inicial não pode ser maior que a final."));
            CXD_DataInicial->setFocus();
            limpaData(CXD_DataInicial);
            limpaData(CXD_DataFinal);
            kel::ui::Abort();
        }
    }
    if (RB_TituloAvuslo->isChecked() && EDT_Avulso->text().trimmed().isEmpty()) {
        recusa(QStringLiteral("É necessário informar o título Avulso para continuar."));
        limpaEFoca(EDT_Avulso);
        kel::ui::Abort();
    }
    if (RB_Bordero->isChecked() && EDT_Bordero->text().trimmed().isEmpty()) {
        recusa(QStringLiteral("É necessário informar o título Bordero para continuar."));
        limpaEFoca(EDT_Bordero);
        kel::ui::Abort();
    }
    if (CHK_Especie->isChecked() && EDT_Especie->text().trimmed().isEmpty()) {
        recusa(QStringLiteral("É necessário informar a Espécie para continuar."));
        limpaEFoca(EDT_Especie);
        kel::ui::Abort();
    }
    // Lets Qt paint the waiting notice before the statements block the event loop. Without this
    // the label would first be drawn after the work, when it is already hidden again.
    QApplication::processEvents();
    return opcao() != Nenhuma;
}

void TF_RemessaPlugBoleto::B_AdicionaClick()
{
    // Clicking Adiciona left the edit the focus was in: its check comes
    // first, as it would have had it not waited for the focus to settle (an
    // edit of an option not chosen is not checked).
    if (!ConferePendentes({ztP_Avulsos, ztP_Bordero, ztP_Especie}))
        return;
    // Notice, cursor and disabled grid are all undone by the guard declared below, so a step added
    // here that must be reversed belongs in its destructor.
    LBL_Aviso->setVisible(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FListaRemessas.clear();
    CDS_InstrucaoTitulo->DisableControls();
    // Runs on a normal end, on Abort and on a database error alike. Without it, a refusal in
    // ValidaOpcoes would leave the wait cursor on and the grid cut off from its dataset.
    struct Restaura {
        TF_RemessaPlugBoleto* w;
        ~Restaura()
        {
            w->CDS_InstrucaoTitulo->EnableControls();
            QApplication::restoreOverrideCursor();
            w->LBL_Aviso->setVisible(false);
        }
    } restaura{this};

    ClientDataSet& l = *F_ArquivoRemessa->Main_CDS;
    // The list may be waiting in an insert, as B_RemoveClick leaves it when the grid empties. That
    // row is dropped before the list is read again.
    if (editando(l))
        l.Cancel();
    l.Close();
    l.Open();
    // Also when AdicionaInstrucoes links nothing, the grid is read again and the footer recounted.
    // After an Abort or an error this is not reached, and the grid keeps its old rows.
    if (ValidaOpcoes()) {
        AdicionaInstrucoes();
        reabreGrade();
    }
}

void TF_RemessaPlugBoleto::reabreGrade()
{
    // Close and Open, because the rows come from a key whose contents have changed. The new result
    // has every SELECIONA at 0.
    CDS_InstrucaoTitulo->Close();
    CDS_InstrucaoTitulo->Open();
    atualizaRodape();
}

void TF_RemessaPlugBoleto::atualizaRodape()
{
    // Counts and adds by walking through the client dataset: rows of 100.50 and 50.25 give 2 and
    // 150.75. A closed dataset shows a count and sum of zero.
    int n = 0;
    double soma = 0;
    if (CDS_InstrucaoTitulo->Active()) {
        // The walk moves the dataset's current row, which the grid follows. The bookmark brings
        // the operator back to the same row, if it is still valid, and the controls are disabled
        // so that the walk is not seen.
        const auto marca = CDS_InstrucaoTitulo->GetBookmark();
        CDS_InstrucaoTitulo->DisableControls();
        for (CDS_InstrucaoTitulo->First(); !CDS_InstrucaoTitulo->Eof(); CDS_InstrucaoTitulo->Next()) {
            ++n;
            soma += CDS_InstrucaoTitulo->FieldByName(QStringLiteral("VALOR")).AsFloat();
        }
        if (CDS_InstrucaoTitulo->BookmarkValid(marca))
            CDS_InstrucaoTitulo->GotoBookmark(marca);
        CDS_InstrucaoTitulo->EnableControls();
    }
    LBL_Rodape->setText(QStringLiteral("%1    %2").arg(n).arg(kel::text::FormatFloat(QStringLiteral(",0.000"), soma)));
}

void TF_RemessaPlugBoleto::AdicionaInstrucoes()
{
    kel::db::Connection& db = *connection();
    TF_ArquivoRemessa& lista = *F_ArquivoRemessa;
    ClientDataSet& l = *lista.Main_CDS;

    // 1. The service's instruction codes, one remittance each.
    QStringList codigos;
    {
        // Codes come in ascending order, and each gets a remittance before it is known whether any
        // instruction qualifies; step 4 deletes the ones that stay empty. With no such code in the
        // table the loop has nothing to do, and no error is shown.
        Query q(&db);
        q.setSQL(QStringLiteral("SELECT /*PRG# 7574*/ CODIGO_INSTRUCAO_COBRANCA FROM TORVA_FIN.INSTRUCAO_COBRANCA"
                                " WHERE OCORRENCIA_PLUGBOLETO IS NOT NULL ORDER BY CODIGO_INSTRUCAO_COBRANCA"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            codigos << q.FieldByName(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA")).AsString();
    }

    // 2. The species, when asked for, must exist.
    const bool especie = CHK_Especie->isChecked();
    if (especie) {
        Query q(&db);
        q.setSQL(QStringLiteral("SELECT /*PRG# 7574*/ CODIGO_ESPECIE FROM TORVA_FIN.ESPECIE_TITULO WHERE CODIGO_ESPECIE = :ESPECIE"));
        q.ParamByName(QStringLiteral("ESPECIE")).setAsString(EDT_Especie->text());
        q.Open();
        if (q.IsEmpty()) {
            dialogoErro(QStringLiteral("Espécie inexistente !"));
            EDT_Especie->setFocus();
            kel::ui::Abort();
        }
    }

    const Opcao op = opcao();
    // A borderô that is no number is refused before anything is made.
    double bordero = 0;
    if (op == Bordero) {
        if (!kel::text::TryStrToFloat(EDT_Bordero->text().trimmed(), bordero)) {
            avisoAtencao(QStringLiteral("Atenção"), QStringLiteral("Borderô inválido: \"%1\".").arg(EDT_Bordero->text().trimmed()));
            EDT_Bordero->setFocus();
            kel::ui::Abort();
        }
    }

    // 3. The single title's account check, before any remittance is made.
    if (op == TituloAvulso && !codigos.isEmpty()) {
        // On an account's first run the list has no row. The binds then become 0 and the 1899 base
        // date instead of nulls, so the settlement condition still compares with a real date, and
        // any settled title lies after it.
        const bool temLinha = l.Active() && !l.IsEmpty();
        Query v(&db);
        v.setSQL(SqlRB3());
        v.ParamByName(QStringLiteral("CODIGO_BANCO")).setAsFloat(temLinha ? l.FieldByName(QStringLiteral("CODIGO_BANCO")).AsFloat() : 0);
        v.ParamByName(QStringLiteral("SEQUENCIAL_REMESSA"))
            .setAsFloat(temLinha ? l.FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat() : 0);
        v.ParamByName(QStringLiteral("DATA_REMESSA"))
            .setAsDateTime(temLinha ? meiaNoite(l.FieldByName(QStringLiteral("DATA")).AsDateTime().date())
                                    : QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
        v.ParamByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(lista.EmpresaSelecionada());
        v.ParamByName(QStringLiteral("NUMERO_TITULO")).setAsString(EDT_Avulso->text());
        v.ParamByName(QStringLiteral("INSTRUCAO_COBRANCA_PB")).setAsFloat(kel::text::StrToFloat(codigos.first()));
        v.Open();
        if (!v.IsEmpty()) {
            dialogoErro(QStringLiteral("A conta da instrução a ser inserida é diferente das que já foram inseridas !"));
            kel::ui::Abort();
        }
    }

    // 4. One remittance per code, all in one transaction: a failure leaves
    // no remittance, link or key of this Adiciona behind.
    Query u(&db);
    // One query object serves all codes: its text is fixed by the option and the species box, and
    // only the parameters change from one turn to the next.
    u.setSQL(SqlOpcao(op, especie));
    QStringList novas;
    QHash<qint64, QVariant> borderoAnterior;
    // A transaction is opened only when none is running. Inside a caller's transaction both commit
    // and rollback are left to that caller, which learns of a failure from the rethrown exception.
    const bool propria = !db.InTransaction();
    if (propria)
        db.StartTransaction();
    try {
        for (const QString& codigo : codigos) {
            // The remittance row is created through the list's dataset and stored by GravaRemessa
            // before its key and number are read. Linking needs that key, so the order append,
            // store, read, link has to stay.
            l.Append();
            lista.GravaRemessa();
            const double id = l.FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat();
            const double numero = l.FieldByName(QStringLiteral("NUMERO_REMESSA")).AsFloat();
            // For Todas the account is the one selected in the list window, for the other options
            // the one on the remittance row. It goes into the account rule, where an instruction
            // with no account at all passes anyway.
            const double conta = op == Todas ? lista.Sequencial_CT_Corrente()
                                             : l.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).AsFloat();
            novas << QString::number(qint64(id));
            // Key 99 gets the internal id, key 77 the visible number. The first feeds the grid and
            // the undoing of the run, the second the result page. Both are inserted inside the
            // transaction, so they disappear together with the remittance on a rollback.
            InsereClausulaIn(kChaveIds, id);
            InsereClausulaIn(kChaveNumeros, numero);

            // The statement holds only the binds of the chosen option. For a single title
            // DATA_INICIAL does not exist, FindParam gives null and the setter is skipped, so one
            // list of settings serves all options.
            const auto define = [&u](const QString& nome, const std::function<void(kel::db::Param&)>& f) {
                if (kel::db::Param* p = u.FindParam(nome))
                    f(*p);
            };
            define(QStringLiteral("SQ_CONTA_CORRENTE"), [&](kel::db::Param& p) { p.setAsFloat(conta); });
            define(QStringLiteral("SEQUENCIAL_REMESSA"), [&](kel::db::Param& p) { p.setAsFloat(id); });
            define(QStringLiteral("CODIGO_BANCO"),
                   [&](kel::db::Param& p) { p.setAsFloat(l.FieldByName(QStringLiteral("CODIGO_BANCO")).AsFloat()); });
            define(QStringLiteral("CODIGO_EMPRESA"), [&](kel::db::Param& p) { p.setAsFloat(lista.EmpresaSelecionada()); });
            define(QStringLiteral("DATA_REMESSA"), [&](kel::db::Param& p) {
                p.setAsDateTime(meiaNoite(l.FieldByName(QStringLiteral("DATA")).AsDateTime().date()));
            });
            define(QStringLiteral("SEQUENCIAL_BORDERO"), [&](kel::db::Param& p) { p.setAsFloat(bordero); });
            define(QStringLiteral("DATA_INICIAL"),
                   [&](kel::db::Param& p) { p.setAsDateTime(meiaNoite(CXD_DataInicial->date())); });
            define(QStringLiteral("DATA_FINAL"), [&](kel::db::Param& p) { p.setAsDateTime(meiaNoite(CXD_DataFinal->date())); });
            define(QStringLiteral("NUMERO_TITULO"), [&](kel::db::Param& p) { p.setAsString(EDT_Avulso->text()); });
            define(QStringLiteral("CODIGO_ESPECIE"), [&](kel::db::Param& p) { p.setAsString(EDT_Especie->text()); });
            define(QStringLiteral("INSTRUCAO_COBRANCA_PB"),
                   [&](kel::db::Param& p) { p.setAsFloat(kel::text::StrToFloat(codigo)); });

            // This has to run before the linking statement, while the old borderô can still be
            // read. The query is wider than the rules of the option, as it looks at code and
            // borderô only; what was not linked in the end is sorted out after the commit.
            if (op == Bordero) {
                // What the instructions about to be linked held before.
                Query antes(&db);
                antes.setSQL(QStringLiteral(
                    "SELECT I.SEQUENCIAL_INSTRUCAO_RECEBER, I.SEQUENCIAL_BORDERO FROM TORVA_FIN.INSTRUCAO_TITULO I"
                    " JOIN TORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER"
                    " WHERE I.SEQUENCIAL_REMESSA IS NULL AND I.CODIGO_INSTRUCAO_COBRANCA = :CODIGO"
                    " AND T.SEQUENCIAL_BORDERO = :BORDERO"));
                antes.ParamByName(QStringLiteral("CODIGO")).setAsFloat(kel::text::StrToFloat(codigo));
                antes.ParamByName(QStringLiteral("BORDERO")).setAsFloat(bordero);
                antes.Open();
                // The value is kept as a variant, so an instruction that had no borderô is
                // remembered as null and gets null back, not 0.
                for (antes.First(); !antes.Eof(); antes.Next())
                    borderoAnterior.insert(antes.FieldByName(QStringLiteral("SEQUENCIAL_INSTRUCAO_RECEBER")).AsLargeInt(),
                                           antes.FieldByName(QStringLiteral("SEQUENCIAL_BORDERO")).Value());
            }
            u.ExecSQL();

            // A code with nothing to send leaves no remittance behind. Its id and number do stay
            // in the list of new ids and under the two keys, where they match no row of REMESSA
            // any more.
            if (!RemessaPossuiInstrucoes(id))
                ExcluiRemessa(id);
        }
        if (propria)
            db.Commit();
    } catch (...) {
        // The rollback comes before the list is read again, or the list would still show rows
        // about to vanish. Reopening is guarded, so that a second failure does not take the place
        // of the first exception, which is rethrown at the end.
        if (propria && db.InTransaction())
            db.Rollback();
        // The list forgets the rows that were not kept.
        kel::ui::guarded([&l] {
            if (editando(l))
                l.Cancel();
            l.Close();
            l.Open();
        });
        throw;
    }
    // From here on the keys hold this run's numbers, so the cleanup has to run again. The member
    // lists are assigned only after the transaction part succeeded; after a failure they name no
    // remittance that was rolled back.
    m_chavesLimpas = false;
    FListaRemessas = novas;
    IDRemessas = FListaRemessas.join(QLatin1Char(',')).remove(QLatin1Char('"'));
    // Only instructions that this Adiciona linked remember their borderô.
    for (auto it = borderoAnterior.cbegin(); it != borderoAnterior.cend(); ++it) {
        // Reads back where each instruction ended up. A null means that the statement did not link
        // it, and an id outside the new ones that it belongs to another remittance; neither is
        // remembered.
        const QVariant r = db.ExecSQLScalar(QStringLiteral("SELECT SEQUENCIAL_REMESSA FROM TORVA_FIN.INSTRUCAO_TITULO"
                                                           " WHERE SEQUENCIAL_INSTRUCAO_RECEBER = :1"),
                                            {it.key()});
        // The first value remembered in a run wins. An instruction that had none and is linked
        // through borderô 45 is stored as (null, 45); removed and added again, it keeps that pair,
        // so cancelling leads back to the state before the run.
        if (!r.isNull() && novas.contains(QString::number(qint64(r.toDouble()))) && !m_borderoAnterior.contains(it.key()))
            m_borderoAnterior.insert(it.key(), qMakePair(it.value(), QVariant(bordero)));
    }
}

bool TF_RemessaPlugBoleto::RemessaPossuiInstrucoes(double remessa)
{
    // Uses the same connection as the linking statement, so links not yet committed are seen.
    Query q(connection());
    q.setSQL(QStringLiteral("SELECT /*PRG# 7574*/ SEQUENCIAL_INSTRUCAO_RECEBER FROM TORVA_FIN.INSTRUCAO_TITULO"
                            " WHERE SEQUENCIAL_REMESSA = :SEQUENCIAL_REMESSA"));
    q.ParamByName(QStringLiteral("SEQUENCIAL_REMESSA")).setAsFloat(remessa);
    q.Open();
    return !q.IsEmpty();
}

void TF_RemessaPlugBoleto::ExcluiRemessa(double remessa)
{
    // Deletes the remittance row alone. AdicionaInstrucoes calls it only after finding that no
    // instruction points to the remittance; with linked instructions those would have to be
    // released first.
    Query q(connection());
    q.setSQL(QStringLiteral("DELETE FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :SEQUENCIAL_REMESSA"));
    q.ParamByName(QStringLiteral("SEQUENCIAL_REMESSA")).setAsFloat(remessa);
    q.ExecSQL();
}

QString TF_RemessaPlugBoleto::VerificaInstrucaoEnviada(const QList<qint64>& instrucoes)
{
    // One look at every instruction gathered under the removal's key.
    Query q(connection());
    q.setSQL(QStringLiteral("SELECT /*PRG# 7574*/ I.SEQUENCIAL_INSTRUCAO_RECEBER FROM TORVA_FIN.INSTRUCAO_TITULO I"
                            " JOIN TORVA_FIN.REMESSA R ON R.SEQUENCIAL_REMESSA = I.SEQUENCIAL_REMESSA"
                            " WHERE R.DATA_ENVIO IS NOT NULL AND I.SEQUENCIAL_INSTRUCAO_RECEBER IN"
                            " (SELECT NUMERO FROM TORVA.CLAUSULA_IN WHERE CHAVE = :CHAVE)"));
    q.ParamByName(QStringLiteral("CHAVE")).setAsInteger(kChaveRemocao);
    q.Open();
    // The database gives its rows in no fixed order, so they go into a set and the caller's list
    // is searched in its own order: the message names the first sent instruction as ticked in the
    // grid. An empty string means that none was sent. The key must already be filled by the
    // caller.
    QSet<qint64> enviadas;
    for (; !q.Eof(); q.Next())
        enviadas.insert(qint64(q.Fields(0).AsFloat()));
    for (const qint64 instrucao : instrucoes)
        if (enviadas.contains(instrucao))
            return QStringLiteral("Não é permitida a exclusão da instrução %1 pois já foi gerado o arquivo!").arg(instrucao);
    return QString();
}

void TF_RemessaPlugBoleto::remarcaSelecao(const std::function<std::optional<int>(int)>& novaMarca)
{
    // The guard is declared before the test for an open dataset, so the early return enables the
    // controls again too. The walk does not come back to the row the operator was on.
    CDS_InstrucaoTitulo->DisableControls();
    struct Reativa {
        ClientDataSet* ds;
        ~Reativa() { ds->EnableControls(); }
    } reativa{CDS_InstrucaoTitulo};
    if (!CDS_InstrucaoTitulo->Active())
        return;
    for (CDS_InstrucaoTitulo->First(); !CDS_InstrucaoTitulo->Eof(); CDS_InstrucaoTitulo->Next()) {
        auto& f = CDS_InstrucaoTitulo->FieldByName(QStringLiteral("SELECIONA"));
        // The callback gets the present mark and returns the new one, or nothing to leave the row
        // alone. Untouched rows are not put into edit, so they cause no needless post.
        const std::optional<int> marca = novaMarca(f.AsInteger());
        if (!marca)
            continue;
        CDS_InstrucaoTitulo->Edit();
        f.setAsInteger(*marca);
        CDS_InstrucaoTitulo->Post();
    }
}

void TF_RemessaPlugBoleto::trocaMarcaAtual()
{
    if (!CDS_InstrucaoTitulo->Active() || CDS_InstrucaoTitulo->IsEmpty())
        return;
    CDS_InstrucaoTitulo->Edit();
    auto& f = CDS_InstrucaoTitulo->FieldByName(QStringLiteral("SELECIONA"));
    // Exactly 1 counts as ticked; anything else becomes 1. Posting right away leaves no row in
    // edit, so the tick is there when B_RemoveClick walks through the rows.
    f.setAsInteger(f.AsInteger() == 1 ? 0 : 1);
    CDS_InstrucaoTitulo->Post();
}

void TF_RemessaPlugBoleto::TrocaSelecao(int de, int para)
{
    // Rows that hold another mark than the first argument are skipped: with 0 and 1 the unticked
    // rows become ticked, and those already ticked are not written again.
    remarcaSelecao([de, para](int marca) -> std::optional<int> {
        if (marca != de)
            return std::nullopt;
        return para;
    });
}

void TF_RemessaPlugBoleto::InverteSelecao()
{
    // Done in one pass per row. Two calls of TrocaSelecao could not do it: 0 to 1 would first tick
    // everything, and 1 to 0 would then clear everything.
    remarcaSelecao([](int marca) -> std::optional<int> { return marca != 0 ? 0 : 1; });
}

void TF_RemessaPlugBoleto::B_RemoveClick()
{
    if (!CDS_InstrucaoTitulo->Active() || CDS_InstrucaoTitulo->IsEmpty()) {
        avisoAtencao(QStringLiteral(".::Atenção::."), QStringLiteral("Não existem títulos para serem removidos."));
        kel::ui::Abort();
    }
    if (dialogs().messageBox(QString::fromUtf8(kel::ui::kApplicationTitle),
                             QStringLiteral("Deseja remover o(s) registro(s) selecionado(s) ?"), MsgIcon::Question,
                             MsgButtons::YesNo)
        != kel::ui::mrYes)
        return;
    // The key is emptied first, so that instructions ticked for an earlier removal, perhaps a
    // refused one, are not removed along with these.
    LimpaClausulaIn(kChaveRemocao);
    CDS_InstrucaoTitulo->DisableControls();
    struct Reativa {
        ClientDataSet* ds;
        ~Reativa() { ds->EnableControls(); }
    } reativa{CDS_InstrucaoTitulo};
    // Each row is taken by its own instruction key, never by its title
    // number, which several instructions may share.
    QList<qint64> marcadas;
    // The ticks are gathered twice: in a list, for the order of the messages, and under key 0, for
    // the statements. With nothing ticked both stay empty.
    for (CDS_InstrucaoTitulo->First(); !CDS_InstrucaoTitulo->Eof(); CDS_InstrucaoTitulo->Next()) {
        if (CDS_InstrucaoTitulo->FieldByName(QStringLiteral("SELECIONA")).AsInteger() != 1)
            continue;
        const double instrucao = CDS_InstrucaoTitulo->FieldByName(QStringLiteral("SEQUENCIAL_INSTRUCAO_RECEBER")).AsFloat();
        marcadas.append(qint64(instrucao));
        InsereClausulaIn(kChaveRemocao, instrucao);
    }
    // Another operator may have sent one of these remittances, or begun
    // sending it to the service, since the grid was read: its instructions
    // stay with it. Looked at and removed in one transaction, under the write
    // lock; the operator's box comes after it.
    QString enviada;
    QString recusa;
    kel::db::Connection& db = *connection();
    kel::remessa::EmTransacao(db, [&] {
        enviada = VerificaInstrucaoEnviada(marcadas);
        // One sent instruction stops the whole removal: the others ticked are not removed either,
        // and the operator has to untick it and start again.
        if (!enviada.isEmpty())
            return;
        Query remessas(&db);
        remessas.setSQL(QStringLiteral("SELECT DISTINCT SEQUENCIAL_REMESSA FROM TORVA_FIN.INSTRUCAO_TITULO"
                                       " WHERE SEQUENCIAL_REMESSA IS NOT NULL AND SEQUENCIAL_INSTRUCAO_RECEBER IN"
                                       " (SELECT NUMERO FROM TORVA.CLAUSULA_IN WHERE CHAVE = :CHAVE)"));
        remessas.ParamByName(QStringLiteral("CHAVE")).setAsInteger(kChaveRemocao);
        remessas.Open();
        // Asks once per remittance, not once per instruction, and stops at the first refusal. The
        // text passed in tells the operator that nothing was removed, which holds because this
        // loop runs before the removal.
        for (; !remessas.Eof() && recusa.isEmpty(); remessas.Next())
            recusa = kel::plugboleto::MensagemLoteNoServico(db, remessas.Fields(0).AsInteger(),
                                                            QStringLiteral("nenhuma instrução foi removida"));
        if (!recusa.isEmpty())
            return;
        Query q(&db);
        // The call carries no argument, so the set gathered under key 0 must not be changed
        // between the walk through the grid and this point.
        q.setSQL(QStringLiteral("BEGIN TORVA_FIN.PKG_INSTRUCAO_TITULO.REMOVE_INSTRUCAO_REMESSA; END;"));
        q.ExecSQL();
    });
    if (!enviada.isEmpty()) {
        dialogs().messageBox(QString::fromUtf8(kel::ui::kApplicationTitle), enviada, MsgIcon::Question, MsgButtons::OK);
        kel::ui::Abort();
    }
    if (!recusa.isEmpty()) {
        avisoAtencao(QStringLiteral(".::Atenção::."), recusa);
        kel::ui::Abort();
    }

    ClientDataSet& l = *F_ArquivoRemessa->Main_CDS;
    // The list is read again before its emptied remittances are dropped, and the grid comes last,
    // so that it is filled from the final state.
    l.Close();
    l.Open();
    F_ArquivoRemessa->VerificaEDeletaRemessasZeradas();
    reabreGrade();
    // With no instruction left the list goes back to a new, unsaved row. B_AdicionaClick and
    // B_ProximoClick both cancel such a row before they reopen the list.
    if (CDS_InstrucaoTitulo->IsEmpty()) {
        if (editando(l))
            l.Cancel();
        l.Append();
    }
}

void TF_RemessaPlugBoleto::B_ProximoClick()
{
    if (!CDS_InstrucaoTitulo->Active() || CDS_InstrucaoTitulo->IsEmpty()) {
        avisoAtencao(QStringLiteral(".::Atenção::."),
                     QStringLiteral("Não existem títulos para gerar essa remessa. Por Favor, Verifique."));
        kel::ui::Abort();
    }
    // The page has no owner window and is freed when this method ends. The link back to this page
    // is set separately, through setFormularioAnterior.
    std::unique_ptr<TF_RemessaPlugBoleto_Detalhe> pagina(new TF_RemessaPlugBoleto_Detalhe(nullptr, connection()));
    ClientDataSet& l = *F_ArquivoRemessa->Main_CDS;
    if (editando(l))
        l.Cancel();
    l.Close();
    l.Open();
    // Remittances left without instructions are dropped before the result page lists what was
    // made.
    F_ArquivoRemessa->VerificaEDeletaRemessasZeradas();
    pagina->setFormularioAnterior(this);
    // Out of sight while the result page runs, but this page's own modal run
    // goes on (a dialog's hide would end it, and the run with it): the result
    // page shows this one again when it closes without Concluir.
    QWidget::setVisible(false);
    // Returns only when the result page is closed. Its outcome is read from FConcluiuWizard, which
    // Concluir sets on this window before closing the page.
    dialogs().execModal(*pagina);
    // Closing leads through FormClose to EncerraExecucao, which then keeps the remittances and
    // only clears the keys.
    if (FConcluiuWizard) {
        close();
        return;
    }
    // Normally the result page has shown this one again already. The test covers the case where it
    // has not, since a hidden page would leave its modal run with no way to end it.
    if (!isVisible())
        show();
    activateWindow();
}

void TF_RemessaPlugBoleto::B_SairClick()
{
    // Undoing comes before closing: if it throws, close() is not reached and the operator still
    // has the run on screen. The close that follows passes through here again without effect.
    EncerraExecucao();
    close();
}

void TF_RemessaPlugBoleto::EncerraExecucao()
{
    if (m_execucaoEncerrada)
        return;
    // With rows in the grid the remittances of the run are undone. With an empty grid nothing is
    // left to unlink, but instructions removed earlier in the run may still carry the borderô it
    // wrote, so that alone is given back.
    if (!FConcluiuWizard) {
        if (CDS_InstrucaoTitulo->Active() && !CDS_InstrucaoTitulo->IsEmpty())
            DescartaRemessas();
        else
            restauraBorderos();
    }
    // The keys go last, because restauraBorderos and DescartaRemessas find the remittances of the
    // run through key 99. Cleared earlier, they would match nothing and leave the remittances in
    // place.
    limpaChavesDaExecucao();
    // Set only when all the steps went through. After a failure a later call, from the close or
    // from the end of the modal run, tries again.
    m_execucaoEncerrada = true;
}

// Each remembered pair holds the borderô before the run and the one the run wrote. For (null, 45)
// the update gives back null only while the instruction still has 45; if it has 50 by now, no row
// matches and it is left alone. Key 99 must still be filled.
void TF_RemessaPlugBoleto::restauraBorderos()
{
    // Also for instructions removed again during the run, unless their
    // borderô was changed since.
    kel::db::Connection& db = *connection();
    // An instruction left in a remittance this run no longer holds (another
    // operator's now) keeps what that remittance holds.
    for (auto it = m_borderoAnterior.cbegin(); it != m_borderoAnterior.cend(); ++it)
        db.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_BORDERO = :1"
                                  " WHERE SEQUENCIAL_INSTRUCAO_RECEBER = :2 AND SEQUENCIAL_BORDERO = :3"
                                  " AND (SEQUENCIAL_REMESSA IS NULL OR SEQUENCIAL_REMESSA IN"
                                  "  (SELECT CI.NUMERO FROM TORVA.CLAUSULA_IN CI WHERE CI.CHAVE = :4))"),
                   {it.value().first, it.key(), it.value().second, kChaveIds});
    m_borderoAnterior.clear();
}

void TF_RemessaPlugBoleto::DescartaRemessas()
{
    kel::db::Connection& db = *connection();
    ClientDataSet& l = *F_ArquivoRemessa->Main_CDS;
    // Unlinking, giving the borderôs back and deleting go together.
    const bool propria = !db.InTransaction();
    // The same rule as in AdicionaInstrucoes: only a transaction opened here is committed or
    // rolled back here.
    if (propria)
        db.StartTransaction();
    QStringList mantidas;
    try {
        // A remittance of this run that another operator sent, or began to
        // send to the boleto service, since the run made it is theirs now: it
        // keeps its instructions, and this run lets it go.
        QVariantList deOutro;
        {
            Query q(&db);
            q.setSQL(QStringLiteral("SELECT SEQUENCIAL_REMESSA, NUMERO_REMESSA FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA IN"
                                    " (SELECT CI.NUMERO FROM TORVA.CLAUSULA_IN CI WHERE CI.CHAVE = :CHAVE)"));
            q.ParamByName(QStringLiteral("CHAVE")).setAsInteger(kChaveIds);
            q.Open();
            for (; !q.Eof(); q.Next()) {
                const QString feito = QStringLiteral("a remessa ficou com as suas instruções");
                const int remessa = q.Fields(0).AsInteger();
                // The service is asked first, and the stored state is read only if it raises no
                // objection. A remittance with a reason from either is kept; an empty reason means
                // that it still belongs to this run.
                QString motivo = kel::plugboleto::MensagemLoteNoServico(db, remessa, feito);
                if (motivo.isEmpty() && kel::remessa::LeEstadoRemessa(db, remessa) == kel::remessa::EstadoRemessa::Enviada)
                    motivo = kel::remessa::MensagemRemessaDeOutroUsuario(q.Fields(1).AsString(), feito);
                if (!motivo.isEmpty()) {
                    mantidas << motivo;
                    deOutro << remessa;
                }
            }
        }
        // Taking a kept remittance out of key 99 is what protects it: restoring the borderôs,
        // unlinking and deleting all select through that key. This has to happen before those
        // three.
        for (const QVariant& remessa : deOutro)
            db.ExecSQL(QStringLiteral("DELETE FROM TORVA.CLAUSULA_IN WHERE CHAVE = :1 AND NUMERO = :2"), {kChaveIds, remessa});
        restauraBorderos();
        // Instructions are released before the remittances are deleted, so that at no time does
        // one point to a remittance that is gone.
        db.ExecSQL(QStringLiteral("UPDATE /*PRG# 7574*/ TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = NULL"
                                  " WHERE SEQUENCIAL_REMESSA IN (SELECT CI.NUMERO FROM TORVA.CLAUSULA_IN CI WHERE CI.CHAVE = 99)"));
        db.ExecSQL(QStringLiteral("DELETE /*PRG# 7574*/ FROM TORVA_FIN.REMESSA"
                                  " WHERE SEQUENCIAL_REMESSA IN (SELECT CI.NUMERO FROM TORVA.CLAUSULA_IN CI WHERE CI.CHAVE = 99)"));
        if (propria)
            db.Commit();
    } catch (...) {
        if (propria && db.InTransaction())
            db.Rollback();
        throw;
    }
    if (editando(l))
        l.Cancel();
    l.Close();
    l.Open();
    // Only closed, not reopened: its rows belonged to the remittances just undone, and the window
    // is on its way out.
    CDS_InstrucaoTitulo->Close();
    // The reasons were collected during the transaction and are shown after it, so no lock is held
    // while the operator reads a box.
    for (const QString& motivo : mantidas)
        avisoAtencao(QStringLiteral(".::Atenção::."), motivo);
}

// --- Result page -------------------------------------------------------------------------------

TF_RemessaPlugBoleto_Detalhe::TF_RemessaPlugBoleto_Detalhe(QWidget* owner, kel::db::Connection* connection)
    : TCF_Global_Form7(owner, connection)
{
    setObjectName(QStringLiteral("F_RemessaPlugBoleto_Detalhe"));
    setWindowTitle(QStringLiteral("Remessas Geradas"));
    // With the tool bar hidden the page offers Voltar and Concluir only. Escape and the window's
    // own close act like going back.
    Panel_ToolBar->setVisible(false);
    auto* area = new QWidget(clientArea());
    auto* v = new QVBoxLayout(area);
    montaCabecalho(*this, area, v, QStringLiteral("--------------------"));

    Q_Geradas = new Query(this->connection());
    Q_Geradas->Name = QStringLiteral("Q_Geradas");
    // The run is found through key 77, by number, while the grid of the first page goes by id.
    // Numbers alone might repeat, so the statement also fixes company, account and day.
    Q_Geradas->setSQL(QString::fromUtf8(kSqlGeradas));
    DSP_Geradas = new kel::data::DataSetProvider(Q_Geradas);
    CDS_Geradas = new ClientDataSet();
    CDS_Geradas->Name = QStringLiteral("CDS_Geradas");
    CDS_Geradas->setProvider(DSP_Geradas);
    DS_Geradas = new kel::data::DataSource(CDS_Geradas, this);
    GBX_Remessas = new QGroupBox(QStringLiteral("Remessas"), area);
    auto* gv = new QVBoxLayout(GBX_Remessas);
    CXG_Remessas = createDataGrid(CDS_Geradas, GBX_Remessas);
    CXG_Remessas->setObjectName(QStringLiteral("CXG_Remessas"));
    static_cast<kel::data::DataSetTableModel*>(CXG_Remessas->model())
        ->setColumns({{QStringLiteral("NUMERO_REMESSA"), QStringLiteral("Número Remessa"), {}},
                      {QStringLiteral("DESC_INSTRUCAO"), QStringLiteral("Tipo Remessa"), {}},
                      {QStringLiteral("TITULOS"), QStringLiteral("Títulos"), {}},
                      {QStringLiteral("VALOR_AGREGADO"), QStringLiteral("Valor"), QStringLiteral("###,###,##0.00")}});
    gradeNaOrdemDeTab(CXG_Remessas);
    gv->addWidget(CXG_Remessas);
    v->addWidget(GBX_Remessas, 1);
    auto* botoes = new QHBoxLayout;
    B_Voltar = new QPushButton(QStringLiteral("Voltar"), area);
    B_Voltar->setObjectName(QStringLiteral("B_Voltar"));
    B_Voltar->setToolTip(QStringLiteral("Volta para a tela anterior."));
    B_Concluir = new QPushButton(QStringLiteral("Concluir"), area);
    B_Concluir->setObjectName(QStringLiteral("B_Concluir"));
    B_Concluir->setToolTip(QStringLiteral("Finaliza a criação das Remessas"));
    botoes->addStretch();
    botoes->addWidget(B_Voltar);
    botoes->addWidget(B_Concluir);
    v->addLayout(botoes);
    clientLayout()->addWidget(area);
    semBotaoPadrao(area);
    resize(600, 400);

    kel::ui::setOnClick(B_Voltar, [this] { B_VoltarClick(); });
    kel::ui::setOnClick(B_Concluir, [this] { B_ConcluirClick(); });
    ensureCreated();
}

TF_RemessaPlugBoleto_Detalhe::~TF_RemessaPlugBoleto_Detalhe()
{
    delete CDS_Geradas;
    delete DSP_Geradas;
    delete Q_Geradas;
}

void TF_RemessaPlugBoleto_Detalhe::FormShow(QObject* Sender)
{
    TCF_Global_Form7::FormShow(Sender);
    // Copied from the first page, so both show the same moment instead of a second reading of the
    // clock.
    if (F_RemessaPlugBoleto) {
        CXD_DataRemessa->setDateTime(F_RemessaPlugBoleto->CXD_DataRemessa->dateTime());
        LBL_Conta->setText(F_RemessaPlugBoleto->LBL_Conta->text());
    }
    CDS_Geradas->Close();
    // Called directly, between the close and the open: the parameters have to be in place before
    // the query runs.
    Q_GeradasBeforeOpen();
    CDS_Geradas->Open();
}

void TF_RemessaPlugBoleto_Detalhe::Q_GeradasBeforeOpen()
{
    ClientDataSet& l = *F_ArquivoRemessa->Main_CDS;
    const bool temLinha = l.Active() && !l.IsEmpty();
    // Without a row in the list each field counts as 0, so the query still runs with numbers, not
    // nulls.
    const auto campo = [&](const char* nome) {
        return temLinha ? l.FieldByName(QLatin1String(nome)).AsFloat() : 0.0;
    };
    // The bank does not filter the rows, it only shapes two file-name columns. For bank 329 the
    // 5th of March gives day, month and year, for others just "0503"; the suffix is '1' for bank
    // 707 and '001' otherwise.
    Q_Geradas->ParamByName(QStringLiteral("CODIGO_BANCO")).setAsFloat(campo("CODIGO_BANCO"));
    Q_Geradas->ParamByName(QStringLiteral("SEQUENCIAL_CT_CORRENTE")).setAsFloat(campo("SEQUENCIAL_CONTA_CORRENTE"));
    Q_Geradas->ParamByName(QStringLiteral("EMPRESA")).setAsFloat(campo("CODIGO_EMPRESA"));
    // The remittances carry the server's date: the day is the server's too.
    Q_Geradas->ParamByName(QStringLiteral("DATA_REMESSA")).setAsDateTime(meiaNoite(DataHoraServidor().date()));
}

void TF_RemessaPlugBoleto_Detalhe::B_VoltarClick()
{
    CDS_Geradas->Close();
    // Without a first page to go back to, the window stays open, although its dataset is closed by
    // now.
    if (!FFormularioAnterior)
        return;
    // Tells FormClose that the dataset is closed and the first page already shown. The first page
    // is shown before this one closes, so there is no moment without a window.
    m_voltando = true;
    FFormularioAnterior->show();
    close();
    m_voltando = false;
}

void TF_RemessaPlugBoleto_Detalhe::FormClose(QObject* Sender, TCloseAction& Action)
{
    TCF_Global_Form7::FormClose(Sender, Action);
    // Everything below is for the other ways of closing: Escape, the window's own close and
    // Concluir. After Concluir the first page is shown as well, and B_ProximoClick then closes it.
    if (m_voltando)
        return;
    CDS_Geradas->Close();
    if (FFormularioAnterior)
        FFormularioAnterior->show();
}

void TF_RemessaPlugBoleto_Detalhe::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    TCF_Global_Form7::keyPressEvent(event);
}

void TF_RemessaPlugBoleto_Detalhe::B_ConcluirClick()
{
    // Has to be set before close(): B_ProximoClick reads it as soon as the modal run returns, and
    // without it the remittances would be undone later as a run not concluded.
    if (F_RemessaPlugBoleto)
        F_RemessaPlugBoleto->setConcluiuWizard(true);
    // Only the two key sets are emptied. The remittances and their links stay in the database,
    // which is the result of the wizard.
    LimpaClausulaIn(kChaveNumeros);
    LimpaClausulaIn(kChaveIds);
    close();
}

// --- Failure list ---------------------------------------------------------------------------------

TF_RelacaoFalhas::TF_RelacaoFalhas(QWidget* owner, kel::db::Connection* connection)
    : TCF_Single_Form7(owner, connection)
{
    setObjectName(QStringLiteral("F_RelacaoFalhas"));
    setWindowTitle(QStringLiteral("Relação de Falhas - Remessa"));
    SDS_RelacaoFalhas = new Query(this->connection());
    SDS_RelacaoFalhas->Name = QStringLiteral("SDS_RelacaoFalhas");
    SDS_RelacaoFalhas->setSQL(QStringLiteral("SELECT ERP.ERRO FROM TORVA_FIN.ERROS_REMESSA_PLUGBOLETO ERP"
                                             " WHERE ERP.SEQUENCIAL_REMESSA = :SEQUENCIAL_REMESSA"));
    DSP_RelacaoFalhas = new kel::data::DataSetProvider(SDS_RelacaoFalhas);
    CDS_RelacaoFalhas = new ClientDataSet();
    CDS_RelacaoFalhas->setProvider(DSP_RelacaoFalhas);
    cxGrid_RelacaoFalhas = createDataGrid(CDS_RelacaoFalhas, clientArea());
    cxGrid_RelacaoFalhas->setObjectName(QStringLiteral("cxGrid_RelacaoFalhas"));
    static_cast<kel::data::DataSetTableModel*>(cxGrid_RelacaoFalhas->model())
        ->setColumns({{QStringLiteral("ERRO"), QStringLiteral("Mensagem"), {}}});
    cxGrid_RelacaoFalhas->horizontalHeader()->setStretchLastSection(true);
    clientLayout()->addWidget(cxGrid_RelacaoFalhas);
    resize(600, 300);
    ensureCreated();
}

TF_RelacaoFalhas::~TF_RelacaoFalhas()
{
    delete CDS_RelacaoFalhas;
    delete DSP_RelacaoFalhas;
    delete SDS_RelacaoFalhas;
}

void TF_RelacaoFalhas::MostraErros(int ASQRemessa)
{
    // Closed first, because a new parameter has an effect only on the next open. The call returns
    // when the window is closed, and FormClose then closes the dataset, so the same window can be
    // used for another remittance.
    CDS_RelacaoFalhas->Close();
    SDS_RelacaoFalhas->ParamByName(QStringLiteral("SEQUENCIAL_REMESSA")).setAsFloat(ASQRemessa);
    CDS_RelacaoFalhas->Open();
    dialogs().execModal(*this);
}

void TF_RelacaoFalhas::FormClose(QObject* Sender, TCloseAction& Action)
{
    TCF_Single_Form7::FormClose(Sender, Action);
    CDS_RelacaoFalhas->Close();
}

// --- Callers ---------------------------------------------------------------------------------------

void ExecutaRemessaPlugBoleto(QWidget* owner)
{
    // Declared before the window is created and before the guard below. Local objects are
    // destroyed in reverse order, so the run is ended while the window still exists, and the
    // window is deleted after that.
    struct Limpa {
        ~Limpa()
        {
            delete F_RemessaPlugBoleto;
            F_RemessaPlugBoleto = nullptr;
        }
    } limpa;
    F_RemessaPlugBoleto = new TF_RemessaPlugBoleto(owner);
    // However the modal run ended, a run not concluded leaves nothing behind.
    struct Encerra {
        ~Encerra()
        {
            // Normally the run has ended by now and the call does nothing. It is guarded because
            // an exception must not leave a destructor, least of all while another one is on its
            // way.
            if (F_RemessaPlugBoleto)
                kel::ui::guarded([] { F_RemessaPlugBoleto->EncerraExecucao(); });
        }
    } encerra;
    dialogs().execModal(*F_RemessaPlugBoleto);
}

void EvMostraErrosRemessa(QWidget* owner)
{
    struct Limpa {
        ~Limpa()
        {
            delete F_RelacaoFalhas;
            F_RelacaoFalhas = nullptr;
        }
    } limpa;
    F_RelacaoFalhas = new TF_RelacaoFalhas(owner);
    // Needs the list window with its dataset open: the failures shown are those of the remittance
    // it currently stands on.
    F_RelacaoFalhas->MostraErros(F_ArquivoRemessa->Main_CDS->FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsInteger());
}

void AoClicarNoRotulo(QLabel* label, std::function<void()> handler)
{
    // A QLabel has no clicked signal, so the release of a mouse button stands in for it, whichever
    // button it is. The event ends here, and the filter lives as long as the label.
    new AoEvento(
        label, [](QEvent* e) { return e->type() == QEvent::MouseButtonRelease; }, std::move(handler));
}
