// The generation of a remittance's file (the detail window's "Gerar Arquivo"):
// the checks, the dataset, the file name and place, the homologation check,
// the writer called by its export name (or the outside component), the
// recording and the closing steps.
#include "core/Rotinas.h"
#include "boleto_service/MarcaRemessa.h"
#include "platform/ui/GravadoSemTela.h"
#include "layouts/writers/engine/GeradorRemessa.h"
#include "core/TextUtils.h"
#include "platform/module/Exports.h"
#include "platform/text/Format.h"
#include "platform/ui/DialogService.h"
#include "ui/controls/TztDBEdit.h"
#include "workbench/ExibeJanela.h"
#include "workbench/remessa/CobreBemX.h"
#include "workbench/remessa/ServicoBoleto.h"
#include "workbench/remessa/SqlVinculoInstrucoes.h"
#include "workbench/remessa/TF_ArquivoRemessa.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalheArquivo.h"
#include "workbench/remessa/TF_Rel_DivergenciaHomologacaoRemessa.h"
#include "workbench/remessa/ValidacaoHomologacaoRemessa.h"
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTableView>
#include <QToolButton>
#include <QUrl>

using kel::data::ClientDataSet;
using kel::data::DataSetState;
using kel::db::Query;
using kel::ui::dialogs;
using kel::ui::MsgButtons;
using kel::ui::MsgIcon;

namespace {

// These two names are compared exactly, case included, with the trimmed
// REMESSA_COBRANCA_ELETRONICA of the bank in abreDatasetDoGerador. A match there selects a
// dedicated dataset, while other names fall back to qryRemessaCNAB400.
const char* const kExportItau = "ex_gera_remessa_cobranca_itau";
const char* const kExportReal = "ex_gera_remessa_cobranca_real";

// The file-name part of a path written with either separator.
QString nomeDoArquivo(const QString& caminho)
{
    // lastIndexOf gives -1 when a separator is absent, so the maximum is the last separator of
    // either kind, and with none at all the whole text is returned from position 0. For
    // "C:\rem/CB01.TXT" the positions are 2 and 6, which gives "CB01.TXT".
    const int barra = std::max(caminho.lastIndexOf(QLatin1Char('/')), caminho.lastIndexOf(QLatin1Char('\\')));
    return caminho.mid(barra + 1);
}

// The folder comes back without its closing separator, and empty when the path has no separator.
// juntaCaminho puts the separator back when the two parts are joined again.
QString diretorioDe(const QString& caminho)
{
    const int barra = std::max(caminho.lastIndexOf(QLatin1Char('/')), caminho.lastIndexOf(QLatin1Char('\\')));
    return barra < 0 ? QString() : caminho.left(barra);
}

// A path as the generation compares files: either separator, any case (the
// folders of the accounts may be on a disk that ignores case).
QString chaveDoCaminho(const QString& caminho)
{
    // remessaDoArquivo repeats this same normalisation in SQL with UPPER and REPLACE, so a change
    // here must be made there as well or recorded paths stop matching.
    return QString(caminho).replace(QLatin1Char('\\'), QLatin1Char('/')).toUpper();
}

// An empty folder gives the bare name, so a name can be tested against the recorded ones even when
// no folder is known yet.
QString juntaCaminho(const QString& diretorio, const QString& nome)
{
    if (diretorio.isEmpty() || diretorio.endsWith(QLatin1Char('/')) || diretorio.endsWith(QLatin1Char('\\')))
        return diretorio + nome;
    return diretorio + QDir::separator() + nome;
}

// Marks the instruction rows of the given keys "Advertência" (drawn red).
void marcaAdvertencia(ClientDataSet& cds, const QList<double>& instrucoes)
{
    if (instrucoes.isEmpty())
        return;
    // The controls are disabled so the grid does not follow the cursor through every row. The scan
    // ends on the first row, not on the row the operator had selected. The changes are posted to
    // the client dataset only, as nothing here applies them to the database.
    cds.DisableControls();
    for (cds.First(); !cds.Eof(); cds.Next()) {
        if (!instrucoes.contains(cds.FieldByName(QStringLiteral("SEQUENCIAL_INSTRUCAO_RECEBER")).AsFloat()))
            continue;
        cds.Edit();
        cds.FieldByName(QStringLiteral("SITUACAO")).setAsString(QStringLiteral("Advertência"));
        cds.Post();
    }
    cds.First();
    cds.EnableControls();
}

// The writer resolved by its export name, while colunasLidasPor runs it.
thread_local void (*t_exportDeclarado)(TF_ArquivoRemessaDetalhe**) = nullptr;
// Adapts the export, which wants the address of a window pointer, to the reference form handed to
// colunasLidasPor. The function to run travels in the thread-local, so that must be set before
// this is called.
void chamaExportDeclarado(TF_ArquivoRemessaDetalhe*& form) { t_exportDeclarado(&form); }

// The columns of the generic dataset the generation needs: those the writer
// of `nomeExport` reads, plus those the generation reads itself (whether the
// outside component writes the file, and the homologation check's pair, title,
// remittance and key fields). Empty (every column) when the writer cannot be
// found or declares nothing: the writer's call then reports it as before.
QStringList colunasDaGeracao(TF_ArquivoRemessaDetalhe& form, const QString& nomeExport)
{
    // The Latin-1 bytes need a name of their own because findExport receives a raw pointer into
    // them. An empty export name is passed as a null pointer, not as an empty string.
    const QByteArray nome = nomeExport.toLatin1();
    const kel::module::ExportResult r = kel::module::findExport(nomeExport.isEmpty() ? nullptr : nome.constData());
    if (r.status != kel::module::ExportLookup::Found)
        return {};
    t_exportDeclarado = reinterpret_cast<void (*)(TF_ArquivoRemessaDetalhe**)>(r.function);
    QStringList colunas;
    // The pointer is cleared on both ways out, so no later call on this thread can run the writer
    // of an earlier generation.
    try {
        colunas = kel::remessa::colunasLidasPor(form, chamaExportDeclarado);
    } catch (...) {
        t_exportDeclarado = nullptr;
        throw;
    }
    t_exportDeclarado = nullptr;
    // This test must come before the generation's own columns are added. An empty list means every
    // column, and appending first would turn it into a list of those few fields, leaving the
    // writer without its data.
    if (colunas.isEmpty())
        return {};
    colunas << QStringLiteral("UTILIZA_COBREBEMX") << QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")
            << QStringLiteral("ID_ESPECIE_COBRANCA") << QStringLiteral("SEQUENCIAL_TITULO_RECEBER")
            << QStringLiteral("SEQUENCIAL_REMESSA");
    // Key fields flagged doBanco are left out of the list. The writer may have declared some of
    // the others already, hence the removal of duplicates afterwards.
    for (const CampoChaveHomologacao& c : CamposChaveHomologacao())
        if (!c.doBanco)
            colunas << QLatin1String(c.coluna);
    colunas.removeDuplicates();
    return colunas;
}

} // namespace

// --- Pre-checks ---------------------------------------------------------------------

bool TF_ArquivoRemessaDetalhe::VerificaInstrucoesDePara()
{
    // Returns true when the generation may go on. The query lists the instructions of this
    // remittance whose code has no INSTRUCAO_BANCO row for the remittance's bank, so an empty
    // result means that every code has its counterpart.
    ClientDataSet& l = linha();
    Query q(connection());
    q.setSQL(QStringLiteral(
        "SELECT /*PRG# 7572*/ I.SEQUENCIAL_INSTRUCAO_RECEBER, I.CODIGO_INSTRUCAO_COBRANCA,"
        " I.CODIGO_INSTRUCAO_COBRANCA || '-' || IC.DESCRICAO AS INSTRUCAO_DESC"
        " FROM TORVA_FIN.INSTRUCAO_TITULO I"
        " JOIN TORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER"
        " JOIN TORVA_FIN.INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA"
        " WHERE I.SEQUENCIAL_REMESSA = :SEQ_REMESSA"
        " AND NOT EXISTS (SELECT 1 FROM TORVA_FIN.INSTRUCAO_BANCO IB WHERE IB.CODIGO_BANCO = :CODIGO_BANCO"
        "  AND IB.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA)"
        " ORDER BY I.CODIGO_INSTRUCAO_COBRANCA"));
    q.ParamByName(QStringLiteral("SEQ_REMESSA")).setAsFloat(l.FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat());
    q.ParamByName(QStringLiteral("CODIGO_BANCO")).setAsFloat(l.FieldByName(QStringLiteral("CODIGO_BANCO")).AsFloat());
    q.Open();
    if (q.IsEmpty())
        return true;
    QStringList linhas;
    QList<double> instrucoes;
    QString ultimo;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString codigo = q.FieldByName(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA")).AsString();
        // Comparing with the previous code is enough to list each one once, because the query is
        // ordered by code. Rows with codes 1, 1 and 6 give two message lines but three keys, since
        // every affected row has to be marked.
        if (codigo != ultimo)
            linhas << q.FieldByName(QStringLiteral("INSTRUCAO_DESC")).AsString();
        ultimo = codigo;
        instrucoes << q.FieldByName(QStringLiteral("SEQUENCIAL_INSTRUCAO_RECEBER")).AsFloat();
    }
    // The rows are marked before the message is shown, so the grid already points to them when the
    // operator reads it.
    marcaAdvertencia(*CDS_InstrucaoTitulo, instrucoes);
    ExibeMensagem(QStringLiteral("Atenção Existem Instruções de De/Para não parametrizadas no Cadastro de Instrução de "
                                 "Cobrança para o Banco ")
                      + l.FieldByName(QStringLiteral("CODIGO_BANCO")).AsString()
                      + QStringLiteral(". Por favor verifique!\r") + linhas.join(QLatin1Char('\r')),
                  alerta);
    return false;
}

// Returns true when the generation must stop, the reverse of VerificaInstrucoesDePara. Titles with
// HOMOLOGACAO = 0 are the candidates, and each is settled by VerificaHomologacao on its account
// and ID_ESPECIE_COBRANCA.
bool TF_ArquivoRemessaDetalhe::VerificaEspecieHomologada()
{
    // The correspondent account, when the title has one, takes the place of its own account in the
    // check. The outer join keeps a title whose ID_ESPECIE_COBRANCA has no description row, so
    // such a title is still checked.
    Query q(connection());
    q.setSQL(QStringLiteral(
        "SELECT /*PRG# 7572*/ NVL(T.SEQ_CONTA_CORRESPONDENTE, T.SEQUENCIAL_CONTA_CORRENTE) AS CONTA,"
        " T.ID_ESPECIE_COBRANCA, I.SEQUENCIAL_INSTRUCAO_RECEBER, EC.DESCRICAO"
        " FROM TORVA_FIN.INSTRUCAO_TITULO I"
        " JOIN TORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER"
        " LEFT JOIN TORVA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA"
        " WHERE I.SEQUENCIAL_REMESSA = :SEQUENCIAL_REMESSA AND T.HOMOLOGACAO = 0"
        " GROUP BY NVL(T.SEQ_CONTA_CORRESPONDENTE, T.SEQUENCIAL_CONTA_CORRENTE), T.ID_ESPECIE_COBRANCA,"
        "  I.SEQUENCIAL_INSTRUCAO_RECEBER, EC.DESCRICAO"
        " ORDER BY T.ID_ESPECIE_COBRANCA"));
    q.ParamByName(QStringLiteral("SEQUENCIAL_REMESSA")).setAsFloat(linha().FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat());
    q.Open();
    if (q.IsEmpty())
        return false;
    QStringList linhas;
    QStringList especies;
    QList<double> instrucoes;
    for (q.First(); !q.Eof(); q.Next()) {
        const double conta = q.FieldByName(QStringLiteral("CONTA")).AsFloat();
        const double especie = q.FieldByName(QStringLiteral("ID_ESPECIE_COBRANCA")).AsFloat();
        if (VerificaHomologacao(conta, especie))
            continue;
        const QString id = q.FieldByName(QStringLiteral("ID_ESPECIE_COBRANCA")).AsString();
        // A kind is named once in the message however many titles carry it, while the key of each
        // refused instruction is kept for marking.
        if (!especies.contains(id)) {
            especies << id;
            linhas << id + QStringLiteral(" - ") + q.FieldByName(QStringLiteral("DESCRICAO")).AsString();
        }
        instrucoes << q.FieldByName(QStringLiteral("SEQUENCIAL_INSTRUCAO_RECEBER")).AsFloat();
    }
    // Candidates may exist and all turn out to be approved; then nothing is marked and the
    // generation goes on.
    if (linhas.isEmpty())
        return false;
    marcaAdvertencia(*CDS_InstrucaoTitulo, instrucoes);
    ExibeMensagem(QStringLiteral("Não foi possível Gerar a Remessa porque ela contém títulos da Espécie de Cobrança \r")
                      + linhas.join(QLatin1Char('\r'))
                      + QStringLiteral(",\rnão homologada para esta Conta Corrente! Por favor, exclua os títulos "
                                       "destacados em vermelho ou verifique\ros Parametros de Cobrança!"),
                  alerta);
    return true;
}

// --- File name -------------------------------------------------------------------------

QString TF_ArquivoRemessaDetalhe::SubstituiTexto(const QString& texto, const QString& token, const QString& troca,
                                                 bool semCaixa)
{
    // An empty token would be found at position 0 for ever without consuming any text, so the loop
    // below would not end.
    if (token.isEmpty())
        return texto;
    QString resultado;
    QString resto = texto;
    const Qt::CaseSensitivity cs = semCaixa ? Qt::CaseInsensitive : Qt::CaseSensitive;
    int pos;
    // The search resumes after the token just replaced, and the replacement goes straight to the
    // result, so inserted text is never searched again. With token "<DIA>", replacement "07" and
    // case ignored, "CB<DIA>-<dia>" becomes "CB07-07".
    while ((pos = resto.indexOf(token, 0, cs)) >= 0) {
        resultado += resto.left(pos) + troca;
        resto = resto.mid(pos + token.size());
    }
    return resultado + resto;
}

QString TF_ArquivoRemessaDetalhe::AplicaMascaraNome(const QString& padrao, double remessa, const QDateTime& data)
{
    // Day, month and number are padded with a zero to keep their place in the name two characters
    // wide: 7 becomes "07" and 12 stays "12".
    const auto doisDigitos = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')).left(2); };
    QString r = padrao;
    if (r.toUpper().contains(QLatin1String("<DIA>")))
        r = SubstituiTexto(r, QStringLiteral("<DIA>"), doisDigitos(data.date().day()), true);
    if (r.toUpper().contains(QLatin1String("<MES>")))
        r = SubstituiTexto(r, QStringLiteral("<MES>"), doisDigitos(data.date().month()), true);
    // The test before the replacement matters here: NumeradorDoDia runs a query, and it would be
    // evaluated as an argument even for a mask that does not use the number.
    if (r.toUpper().contains(QLatin1String("<NUMERADOR>")))
        r = SubstituiTexto(r, QStringLiteral("<NUMERADOR>"), doisDigitos(NumeradorDoDia(remessa)), true);
    return r;
}

// Counts the remittances of the same company, bank, account and day as the given one, itself
// included, so the third one stored that day gets 3. Two remittances without an account count as
// sharing one, because NVL turns both nulls into 0.
int TF_ArquivoRemessaDetalhe::NumeradorDoDia(double remessa)
{
    // A key of zero or less has no row to count from, so it is treated as the first of the day
    // without a query.
    if (remessa <= 0)
        return 1;
    try {
        Query q(connection());
        q.setSQL(QStringLiteral(
            "SELECT /*PRG# 7572*/ COUNT(*) AS QTDE FROM TORVA_FIN.REMESSA R, TORVA_FIN.REMESSA A"
            " WHERE A.SEQUENCIAL_REMESSA = :REMESSA AND R.CODIGO_EMPRESA = A.CODIGO_EMPRESA"
            " AND R.CODIGO_BANCO = A.CODIGO_BANCO"
            " AND NVL(R.SEQUENCIAL_CONTA_CORRENTE, 0) = NVL(A.SEQUENCIAL_CONTA_CORRENTE, 0)"
            " AND TRUNC(R.DATA) = TRUNC(A.DATA)"));
        q.ParamByName(QStringLiteral("REMESSA")).setAsFloat(remessa);
        q.Open();
        return q.FieldByName(QStringLiteral("QTDE")).AsInteger();
    } catch (const kel::ui::SilentAbort&) {
        throw;
    } catch (const kel::db::EngineFailure&) {
        // A failure of the database (another user's lock, a full disk, a damaged
        // file): the generation stops rather than name the file wrong.
        throw;
    } catch (...) {
        return 1;
    }
}

// A name already recorded for the remittance wins over the bank's rules, so generating it again
// proposes the same file. Only its name part is used, since the folder is decided by
// escolheDestino. The result is a proposal that NomeLivre may still change.
QString TF_ArquivoRemessaDetalhe::NomeArquivoPadrao()
{
    ClientDataSet& l = linha();
    const QString anterior = l.FieldByName(QStringLiteral("NOME_ARQUIVO")).AsString();
    if (!anterior.isEmpty())
        return nomeDoArquivo(anterior);
    const QString identificador = l.FieldByName(QStringLiteral("IDENTIFICADOR_REMESSA")).AsString();
    const QString semExtensao = l.FieldByName(QStringLiteral("IDENTIFICADOR_REMESSA_SEM_EXT")).AsString();
    const QString prefixo = Q_Banco.FieldByName(QStringLiteral("PREFIXO_REMESSA")).AsString();
    const QString extensao = Q_Banco.FieldByName(QStringLiteral("EXTENSAO_REMESSA")).AsString();
    const bool ignoraPrefixo = Q_Banco.FieldByName(QStringLiteral("IGNORAR_PREFIXO_REMESSA")).AsInteger() != 0;
    const bool ignoraExtensao = Q_Banco.FieldByName(QStringLiteral("IGNORAR_EXTENSAO_REMESSA")).AsInteger() != 0;
    // Without either flag the name is plain concatenation. Prefix "CB", identifier "0503" and
    // extension "REM" give "CB0503.REM". With a blank extension the identifier without extension
    // goes after the point, preceded by PREFIXO_REMESSA_SEM_PONTO or, if that is empty too, by the
    // full identifier.
    if (!ignoraPrefixo && !ignoraExtensao) {
        if (!extensao.trimmed().isEmpty())
            return prefixo + identificador + QLatin1Char('.') + extensao;
        const QString semPonto = Q_Banco.FieldByName(QStringLiteral("PREFIXO_REMESSA_SEM_PONTO")).AsString();
        if (!semPonto.isEmpty())
            return semPonto + QLatin1Char('.') + semExtensao;
        return identificador + QLatin1Char('.') + semExtensao;
    }
    const double remessa = l.FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat();
    const QDateTime data = l.FieldByName(QStringLiteral("DATA")).AsDateTime();
    // A set flag makes that part a mask, and a masked prefix stands alone, without the identifier.
    // With both flags set, prefix "CB<DIA><MES>" and extension "<NUMERADOR>" give "CB0503.02" for
    // the second remittance of 5 March.
    const QString primeira = ignoraPrefixo ? AplicaMascaraNome(prefixo, remessa, data) : prefixo + identificador;
    const QString segunda = ignoraExtensao ? AplicaMascaraNome(extensao, remessa, data) : extensao;
    return primeira + QLatin1Char('.') + segunda;
}

// Empty when the account is not found or has no folder. escolheDestino reads that as the sign to
// use the save dialog instead of the fixed folder.
QString TF_ArquivoRemessaDetalhe::DiretorioDaConta()
{
    Query q(connection());
    q.setSQL(QStringLiteral("SELECT /*PRG# 7572*/ DIRETORIO_REMESSA_CONTA FROM TORVA_FIN.CONTA_CORRENTE"
                            " WHERE SEQUENCIAL_CONTA_CORRENTE = :CONTA"));
    q.ParamByName(QStringLiteral("CONTA")).setAsFloat(linha().FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).AsFloat());
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("DIRETORIO_REMESSA_CONTA")).AsString();
}

// An empty result means the folder is missing or unset, and escolheDestino turns it into the
// invalid directory message. The separator is added only when the folder does not end with one.
QString TF_ArquivoRemessaDetalhe::MontaCaminho(const QString& diretorio, const QString& nome)
{
    if (diretorio.isEmpty() || !DiretorioExiste(diretorio))
        return {};
    QString d = diretorio;
    if (!d.endsWith(QLatin1Char('/')) && !d.endsWith(QLatin1Char('\\')))
        d += QDir::separator();
    return d + nome;
}

// Works on the text of the name alone, without looking at the disk or the database; NomeLivre
// calls it again and again until a name is free. For 5 March "CB050301.REM" becomes
// "CB050302.REM", and "CB050399.REM" becomes "CB0503100.REM".
QString TF_ArquivoRemessaDetalhe::ProximoNumeroDoDia(const QString& nome, const QDate& dia)
{
    const auto digitosNoFim = [](QStringView t) {
        qsizetype inicio = t.size();
        while (inicio > 0 && t[inicio - 1] >= u'0' && t[inicio - 1] <= u'9')
            --inicio;
        return t.size() - inicio;
    };
    // The digits the number lives in: those at the end of the name before its
    // point, else those after it ("CB.050001").
    const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.'));
    // From here on fim is the end of the digit run and largura its length. In "CB050301.REM" the
    // point is at 8, so fim is 8 and the run has 6 digits, starting at position 2.
    qsizetype fim = ponto < 0 ? nome.size() : ponto;
    qsizetype largura = digitosNoFim(QStringView(nome).left(fim));
    // Only a name with no digits before its point looks after it. "CB.050001" then has fim 9 and a
    // run of 6; on a 5th the leading "05" is kept as the day, and "0001" rises to give
    // "CB.050002".
    if (largura == 0 && ponto >= 0) {
        fim = nome.size();
        largura = digitosNoFim(nome);
    }
    // With no digits to raise, a number is inserted before the point, starting at 2 because the
    // unnumbered name counts as the first: "REMESSA.TXT" gives "REMESSA002.TXT", and that one
    // gives "REMESSA003.TXT".
    if (largura == 0)
        return nome.left(ponto < 0 ? nome.size() : ponto) + QStringLiteral("002") + nome.mid(ponto < 0 ? nome.size() : ponto);
    // The remittance's day in those digits (day and month in either order,
    // with the year, or the day alone before the number) is part of the
    // form, not of the number: it never changes, and the number past its
    // last value grows a digit instead, so the name never reads as another day.
    qsizetype de = fim - largura, ate = fim;
    const QStringView digitos = QStringView(nome).mid(de, largura);
    // An invalid day skips the search for a date, and the whole run of digits is then taken as the
    // number.
    if (dia.isValid()) {
        // The longest form must be tried first. If "ddMM" came before "ddMMyyyy", the digits
        // "05032024" would be split into the day "0503" and a number "2024", and the year would be
        // raised.
        const QString formas[] = {dia.toString(QStringLiteral("ddMMyyyy")), dia.toString(QStringLiteral("ddMM")),
                                  dia.toString(QStringLiteral("MMdd"))};
        bool achou = false;
        for (const QString& f : formas) {
            // The date is cut from one end only, and the first form that fits ends the search. In
            // "010503" for 5 March the date is at the end, so ate moves back by 4 and the number
            // left is "01".
            if (digitos.startsWith(f)) {
                de += f.size();
                achou = true;
            } else if (digitos.endsWith(f)) {
                ate -= f.size();
                achou = true;
            }
            if (achou)
                break;
        }
        const QString diaSo = dia.toString(QStringLiteral("dd"));
        // The day alone counts as a date only when it leads the run and more digits follow it, so
        // that there is still a number to raise.
        if (!achou && digitos.size() > diaSo.size() && digitos.startsWith(diaSo))
            de += diaSo.size();
    }
    // Nothing is left after the date, so the number is added behind it: "CB0503.REM" becomes
    // "CB0503002.REM". The next call finds "002" after the same date and gives "003".
    if (de == ate) // only the day: the name as it stands is the first of the day
        return nome.left(ate) + QStringLiteral("002") + nome.mid(ate);
    QString numero = nome.mid(de, ate - de);
    // The addition is done on the characters, which keeps the leading zeros and has no integer
    // limit. Trailing nines turn to zero and the carry goes to the digit before them: "0199"
    // becomes "0200". When all are nines, i ends at -1 and a leading 1 is added.
    qsizetype i = numero.size() - 1;
    for (; i >= 0 && numero[i] == u'9'; --i)
        numero[i] = u'0';
    if (i < 0)
        numero.prepend(QLatin1Char('1'));
    else
        numero[i] = QChar(numero[i].unicode() + 1);
    return nome.left(de) + numero + nome.mid(ate);
}

// Returns a phrase naming the other remittance that has this path recorded, or empty when none
// has. The phrase serves both as the yes or no that NomeLivre needs and as the text of the refusal
// in reservaArquivo. The remittance on screen is excluded, so its own earlier file is never an
// obstacle.
QString TF_ArquivoRemessaDetalhe::remessaDoArquivo(const QString& caminho)
{
    Query q(connection());
    q.setSQL(QStringLiteral("SELECT /*PRG# 7572*/ NUMERO_REMESSA, DATA FROM TORVA_FIN.REMESSA"
                            " WHERE SEQUENCIAL_REMESSA <> :REMESSA AND NOME_ARQUIVO IS NOT NULL"
                            " AND UPPER(REPLACE(NOME_ARQUIVO, :BARRA, '/')) = :CAMINHO"
                            " ORDER BY SEQUENCIAL_REMESSA"));
    q.ParamByName(QStringLiteral("REMESSA")).setAsFloat(linha().FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat());
    q.ParamByName(QStringLiteral("BARRA")).setAsString(QStringLiteral("\\"));
    q.ParamByName(QStringLiteral("CAMINHO")).setAsString(chaveDoCaminho(caminho));
    q.Open();
    if (q.IsEmpty())
        return {};
    return QStringLiteral("número %1 de %2")
        .arg(q.FieldByName(QStringLiteral("NUMERO_REMESSA")).AsString(),
             q.FieldByName(QStringLiteral("DATA")).AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy")));
}

// Tries the given name and then its successors until one is neither recorded for another
// remittance nor present in the folder. If "CB050301.REM" belongs to another remittance and
// "CB050302.REM" lies in the folder, the answer is "CB050303.REM". The result is a name without
// its folder.
QString TF_ArquivoRemessaDetalhe::NomeLivre(const QString& diretorio, const QString& nome)
{
    // The file this remittance already has may be written over, so its presence on the disk does
    // not count against the name.
    const QString proprio = chaveDoCaminho(linha().FieldByName(QStringLiteral("NOME_ARQUIVO")).AsString());
    const QDate dia = linha().FieldByName(QStringLiteral("DATA")).AsDateTime().date();
    QString n = nome;
    // (a bound, so that a folder filled by something else cannot hold the generation)
    for (int i = 0; i < 100000; ++i, n = ProximoNumeroDoDia(n, dia)) {
        const QString caminho = juntaCaminho(diretorio, n);
        if (!remessaDoArquivo(caminho).isEmpty())
            continue;
        // Without a folder there is no place to look in, so only the recorded names are checked.
        if (!diretorio.isEmpty() && chaveDoCaminho(caminho) != proprio && QFileInfo::exists(caminho))
            continue;
        return n;
    }
    return n;
}

// Settles the name, renews the claim and writes the path to the row in one transaction, so either
// all three hold or none does. The path returned may differ from the one passed in, and the caller
// must use the returned one. A refusal is shown and ends in an abort, so a normal return means the
// path is reserved.
QString TF_ArquivoRemessaDetalhe::reservaArquivo(const QString& caminho, bool proposto, kel::plugboleto::GeracaoArquivo& g)
{
    ClientDataSet& l = linha();
    kel::db::Connection& db = *connection();
    QString recusa;
    QString reservado = caminho;
    // The claim as the row holds it until this transaction commits: a
    // reservation that does not land leaves the claim's earlier text there,
    // and that is the text its release must find.
    const QString reivindicada = g.texto;
    db.StartTransaction();
    try {
        // A proposed name is worked out again here, since another remittance may have taken it
        // while the dialog was open, and it may move on to the next number. A name the operator
        // typed is never changed: it is accepted or refused.
        if (proposto) {
            reservado = juntaCaminho(diretorioDe(caminho), NomeLivre(diretorioDe(caminho), nomeDoArquivo(caminho)));
        } else {
            const QString outra = remessaDoArquivo(caminho);
            if (!outra.isEmpty())
                recusa = QStringLiteral("O arquivo %1 já é o arquivo da remessa %2. Informe outro nome de arquivo: "
                                        "o arquivo de uma remessa não pode substituir o de outra.")
                             .arg(caminho, outra);
        }
        // Each step runs only while there is no refusal, so the first reason found is the one
        // shown and the later steps change nothing.
        if (recusa.isEmpty())
            recusa = kel::plugboleto::RenovaGeracao(db, g, reservado, QStringLiteral("nenhum arquivo foi gerado"));
        if (recusa.isEmpty()) {
            Query u(&db);
            // The condition on DATA_ENVIO makes the update its own check. If the remittance was
            // sent or deleted meanwhile, no row is affected and the reservation is refused.
            u.setSQL(QStringLiteral("UPDATE /*PRG# 7572*/ TORVA_FIN.REMESSA SET NOME_ARQUIVO = :NOME"
                                    " WHERE SEQUENCIAL_REMESSA = :REMESSA AND DATA_ENVIO IS NULL"));
            u.ParamByName(QStringLiteral("NOME")).setAsString(reservado);
            u.ParamByName(QStringLiteral("REMESSA")).setAsFloat(l.FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat());
            u.ExecSQL();
            if (u.RowsAffected() == 0)
                recusa = QStringLiteral("A remessa %1 foi enviada ou excluída por outro usuário: o arquivo não foi gerado.")
                             .arg(l.FieldByName(QStringLiteral("NUMERO_REMESSA")).AsString());
        }
        if (recusa.isEmpty()) {
            db.Commit();
        } else {
            // The rollback undoes the renewal in the database, so the text in memory has to go
            // back as well. Otherwise liberaArquivo and the end of the claim would look for a text
            // the row does not hold.
            db.Rollback();
            g.texto = reivindicada;
        }
    } catch (...) {
        if (db.InTransaction())
            db.Rollback();
        g.texto = reivindicada;
        throw;
    }
    // The message waits until the transaction has ended, so no row stays locked while the operator
    // reads it.
    if (!recusa.isEmpty()) {
        ExibeMensagem(recusa, alerta);
        kel::ui::Abort();
    }
    return reservado;
}

// Puts back the name the row had before reservaArquivo. It has to run before ReservaDaRemessa ends
// the claim, because the update finds its row by the claim's text in MENSAGEM. Failures are
// swallowed so that they do not replace the error that led here.
void TF_ArquivoRemessaDetalhe::liberaArquivo(const QString& anterior, const kel::plugboleto::GeracaoArquivo& g)
{
    try {
        // Only while the claim stands: a generation that took it over (this
        // one's time past) keeps the name it reserved.
        Query u(connection());
        u.setSQL(QStringLiteral("UPDATE /*PRG# 7572*/ TORVA_FIN.REMESSA SET NOME_ARQUIVO = :NOME"
                                " WHERE SEQUENCIAL_REMESSA = :REMESSA AND DATA_ENVIO IS NULL AND MENSAGEM = :GERACAO"));
        u.ParamByName(QStringLiteral("NOME")).setAsString(anterior);
        u.ParamByName(QStringLiteral("GERACAO")).setAsString(g.texto);
        u.ParamByName(QStringLiteral("REMESSA")).setAsFloat(linha().FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat());
        u.ExecSQL();
    } catch (...) {
        // The name stays claimed by a remittance not sent: it takes it again
        // next time, and no other remittance takes it meanwhile.
    }
}

// Empty when the main window is absent, the account is not found or it has no type. b_EnviarClick
// sends "PM" and "PA" to the service and treats everything else, empty included, as a file to be
// generated.
QString TF_ArquivoRemessaDetalhe::TipoRemessaConta()
{
    if (!F_ArquivoRemessa)
        return {};
    Query q(connection());
    q.setSQL(QStringLiteral("SELECT /*PRG# 7572*/ TIPO_REMESSA FROM TORVA_FIN.CONTA_CORRENTE"
                            " WHERE SEQUENCIAL_CONTA_CORRENTE = :CONTA"));
    q.ParamByName(QStringLiteral("CONTA")).setAsFloat(linha().FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).AsFloat());
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("TIPO_REMESSA")).AsString();
}

// --- Writer ---------------------------------------------------------------------------------

void TF_ArquivoRemessaDetalhe::ChamaGeradorRemessa()
{
    // A missing or unknown export is raised as ErroCarregandoDll, which escreveArquivo tells apart
    // from a failure inside the writer itself.
    const QString nome = Q_Banco.FieldByName(QStringLiteral("REMESSA_COBRANCA_ELETRONICA")).AsString().trimmed();
    const QByteArray nomeExport = nome.toLatin1();
    const kel::module::ExportResult r = kel::module::findExport(nome.isEmpty() ? nullptr : nomeExport.constData());
    if (r.status != kel::module::ExportLookup::Found)
        throw ErroCarregandoDll();
    using Gerador = void (*)(TF_ArquivoRemessaDetalhe**);
    // The writer receives nothing but the address of this pointer, so the dataset must be open and
    // nome_arquivo final before the call. The cast is unchecked: each export has to have exactly
    // this signature.
    TF_ArquivoRemessaDetalhe* janela = this;
    reinterpret_cast<Gerador>(r.function)(&janela);
    // "concluído" follows the recording, not the writer.
}

// --- Outside component ------------------------------------------------------------------------

void TF_ArquivoRemessaDetalhe::ConfiguraContaCobreBemX(kel::remessa::ContaCorrenteCobreBemX& conta)
{
    // Reads the current row of Q_Remessa, so the query must be open and positioned first. The
    // agency and its digit are joined before the trim, so a blank digit leaves no space at the
    // end.
    conta.CodigoAgencia = (Q_Remessa.FieldByName(QStringLiteral("CODIGO_AGENCIA_PBX")).AsString()
                           + Q_Remessa.FieldByName(QStringLiteral("DIGITO_AGENCIAA_PBX")).AsString())
                              .trimmed();
    conta.NumeroContaCorrente = Q_Remessa.FieldByName(QStringLiteral("CONTA_CORRENTEA_PBX")).AsString()
                                + Q_Remessa.FieldByName(QStringLiteral("DIGITO_CONTA_CORRENTEA_PBX")).AsString();
    conta.CodigoCedente = Q_Remessa.FieldByName(QStringLiteral("CODIGO_CEDENTE_FORMATADO")).AsString().trimmed();
}

// Turns each row of Q_Remessa into one charge document of the component. It leaves the query at
// its end, so whoever needs the rows afterwards must go back to the first.
void TF_ArquivoRemessaDetalhe::AdicionaDocumentosCobreBemX(kel::remessa::ContaCorrenteCobreBemX& conta)
{
    kel::db::Query& q = Q_Remessa;
    const auto texto = [&q](const char* coluna) { return q.FieldByName(QLatin1String(coluna)).AsString(); };
    const auto valor = [&q](const char* coluna) { return q.FieldByName(QLatin1String(coluna)).Value(); };
    // The file's date and sequence are taken from the first row, so the cursor has to be there
    // before they are read and before the loop starts.
    q.First();
    conta.DocumentosCobranca.Clear();
    conta.ArquivoRemessa.DataGravacao = texto("DATA_REMESSA_CBX");
    conta.ArquivoRemessa.Sequencia = q.FieldByName(QStringLiteral("NUMERO_REMESSA")).AsInteger();
    const QString layout = Q_Banco.FieldByName(QStringLiteral("LAYOUT_ARQUIVO_REMESSA")).AsString();
    // For bank 104 in these two layouts the last character of NOSSO_NUMERO is dropped: "12345678"
    // is passed as "1234567". The bank is the one of the main window, so without that window the
    // number goes out whole.
    const bool caixa = F_ArquivoRemessa && qRound(F_ArquivoRemessa->Codigo_Banco()) == 104
                       && (layout == QLatin1String("CNAB400") || layout == QLatin1String("SIGCB240"));
    for (; !q.Eof(); q.Next()) {
        QString nossoNumero = texto("NOSSO_NUMERO");
        if (caixa)
            nossoNumero.chop(1);
        kel::remessa::DocumentoCobrancaCobreBemX& d = conta.DocumentosCobranca.Add();
        kel::remessa::ItemMeusDadosCobreBemX& item = d.MeusDados.Add();
        item.Nome = QStringLiteral("FormaCadastramento");
        item.Valor = texto("CARTEIRA_IMPRESSAO").left(1);
        d.AcaoCobrancaRemessa = texto("CODIGO_INSTRUCAO_COBRANCA");
        // For bank 104 both the document number and the control number carry CHAVE; for other
        // banks they are NUMERO_TITULO and SEU_NUMERO. This test uses the bank of the row and does
        // not depend on the layout.
        const bool bancoCaixa = q.FieldByName(QStringLiteral("CODIGO_BANCO")).AsInteger() == 104;
        d.NumeroDocumento = bancoCaixa ? texto("CHAVE") : texto("NUMERO_TITULO");
        d.NumeroControle = bancoCaixa ? texto("CHAVE") : texto("SEU_NUMERO");
        d.NossoNumero = nossoNumero;
        d.TipoDocumentoCobranca = texto("ESPECIE_BOLETO");
        // The meaning is reversed: IMPRIME_BOLETO equal to 1 gives false here, and other values
        // give true.
        d.BancoEmiteBoleto = q.FieldByName(QStringLiteral("IMPRIME_BOLETO")).AsInteger() != 1;
        // Only one of the two identifiers is filled. Type "01" goes to the CPF, and any other
        // type, a blank one included, goes to the CNPJ.
        if (texto("TIPO_INSCRICAO_CLIENTE") == QLatin1String("01"))
            d.CPFSacado = texto("CPF_CNPJ_CLIENTE");
        else
            d.CNPJSacado = texto("CPF_CNPJ_CLIENTE");
        d.NomeSacado = texto("RAZAO_SOCIAL_CLIENTE");
        d.EnderecoSacado = texto("ENDERECO_CLIENTE");
        d.BairroSacado = texto("BAIRRO_CLIENTE");
        d.CidadeSacado = texto("CIDADE_CLIENTE");
        d.EstadoSacado = texto("UF_CLIENTE");
        d.CepSacado = texto("CEP_CLIENTE");
        d.DataDocumento = texto("DATA_EMISSAO_CBX");
        d.DataVencimento = texto("DATA_VENCIMENTO_CBX");
        d.DataProcessamento = texto("DATA_PROCESSAMENTO");
        d.ValorDocumento = valor("VALOR");
        d.ValorJurosDiaAtraso = valor("VALOR_MORA_DIARIA");
        d.PercentualJurosDiaAtraso = valor("PORCENTAGEM_MORA_DIARIA");
        d.ValorMultaAtraso = valor("VALOR_MULTA");
        d.PercentualMultaAtraso = valor("PORCENTAGEM_MULTA");
        d.ValorDesconto = valor("VALOR_DESCONTO");
        d.PercentualDesconto = valor("PORCENTAGEM_DESCONTO");
        d.ValorAbatimento = valor("VALOR_ABATIMENTO");
        d.DiasProtesto = q.FieldByName(QStringLiteral("DIAS_PROTESTO")).AsInteger();
        // DIAS_PROTESTO is passed twice, as DiasProtesto and as the value of the third
        // instruction, whose code comes from VARIACAO_CARTEIRA.
        d.InstrucaoCobranca3 = texto("VARIACAO_CARTEIRA");
        d.ValorInstrucaoCobranca3 = valor("DIAS_PROTESTO");
        d.PadroesBoleto.Demonstrativo = QString();
        d.PadroesBoleto.InstrucoesCaixa = QString();
        if (q.FieldByName(QStringLiteral("IMPRIME_SACADOR_AVALISTA")).AsInteger() == 1)
            d.SacadorAvalista = kel::core::RemoveAcentos(texto("SACADOR_AVALISTA").toUpper());
        d.ControleProcessamentoDocumento.GravaRemessa = 0;
    }
}

// Writes the file through the component and returns false after telling the operator of a failure,
// so the caller only has to abort. An abort or a database failure is not turned into false: both
// go on to the caller with their own meaning.
bool TF_ArquivoRemessaDetalhe::GeraArquivoCobreBemX()
{
    try {
        std::unique_ptr<kel::remessa::ContaCorrenteCobreBemX> conta = kel::remessa::CriaContaCorrenteCobreBemX();
        Q_Remessa.First();
        ConfiguraContaCobreBemX(*conta);
        // The component takes folder and name apart, so the reserved path is split here. A bank
        // without a layout gets "CNAB400".
        conta->ArquivoRemessa.Diretorio = diretorioDe(nome_arquivo);
        conta->ArquivoRemessa.Arquivo = nomeDoArquivo(nome_arquivo);
        QString layout = Q_Banco.FieldByName(QStringLiteral("LAYOUT_ARQUIVO_REMESSA")).AsString().toUpper();
        conta->ArquivoRemessa.Layout = layout.isEmpty() ? QStringLiteral("CNAB400") : layout;
        AdicionaDocumentosCobreBemX(*conta);
        conta->GravaArquivoRemessa();
        // The component is released before success is reported, so a failure in releasing it that
        // throws is still handled here.
        conta.reset();
        return true;
    } catch (const kel::ui::SilentAbort&) {
        throw;
    } catch (const kel::db::EngineFailure&) {
        throw;
    } catch (...) {
        ExibeMensagem(QStringLiteral("Não foi possível gerar o arquivo de remessa!"), erro);
        return false;
    }
}

// --- The generation --------------------------------------------------------------------------------

namespace {

// The recording found the remittance no longer as the generation claimed it:
// the operator reads why once the file is removed.
struct RecusaDaGravacao {
    QString texto;
};

// The waiting label, hidden again however the generation ends.
struct AvisoDeEspera {
    explicit AvisoDeEspera(QLabel* l) : rotulo(l)
    {
        rotulo->setVisible(true);
        // Lets the label be painted before the long work begins. User input is held back, so a
        // second click on the button cannot start another generation inside this one.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~AvisoDeEspera() { rotulo->setVisible(false); }
    QLabel* rotulo;
};

// The generation's claim of its remittance, ended when the generation ends
// without recording it (a cancel, a refusal, a failure).
struct ReservaDaRemessa {
    // The destructor runs on every way out, exceptions included, and also after a recorded
    // generation, when gravaRemessaEnviada has emptied g.texto. Copying is forbidden because each
    // copy would end the same claim again. The connection is held by reference and must outlive
    // this object.
    ReservaDaRemessa(kel::db::Connection& c, kel::plugboleto::GeracaoArquivo geracao) : db(c), g(std::move(geracao)) {}
    ~ReservaDaRemessa() { kel::plugboleto::EncerraGeracao(db, g); }
    ReservaDaRemessa(const ReservaDaRemessa&) = delete;
    ReservaDaRemessa& operator=(const ReservaDaRemessa&) = delete;
    kel::db::Connection& db;
    kel::plugboleto::GeracaoArquivo g;
};

} // namespace

// Stores pending edits, then takes one of two routes by the account's type: the service, or a file
// under a claim. The checks come before the bank's data is opened in both, and on the file route
// the claim comes before the checks. An abort at any step unwinds through the guards, which hide
// the label and end the claim.
void TF_ArquivoRemessaDetalhe::b_EnviarClick()
{
    gravaLinhaPendente();
    const QString tipo = TipoRemessaConta();
    if (tipo == QLatin1String("PM") || tipo == QLatin1String("PA")) {
        verificaInstrucoes();
        const AvisoDeEspera aviso(LBL_AvisoRemessa);
        abreParametrosEBanco();
        enviaPeloServico();
        return;
    }
    // The remittance is this generation's before anything reads its
    // instructions: nobody changes them, and nobody else generates it, until
    // it is recorded or given back.
    ReservaDaRemessa reserva(*connection(),
                             kel::plugboleto::ReivindicaGeracao(
                                 *connection(), linha().FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsInteger(),
                                 RetornaUsuario()));
    if (!reserva.g.recusada.isEmpty()) {
        ExibeMensagem(reserva.g.recusada, alerta);
        kel::ui::Abort();
    }
    // An earlier generation that was interrupted is only reported, and this one goes on.
    if (!reserva.g.interrompida.isEmpty())
        ExibeMensagem(reserva.g.interrompida, informacao);
    verificaInstrucoes();
    const AvisoDeEspera aviso(LBL_AvisoRemessa);
    abreParametrosEBanco();
    // The claim is passed by reference so that a renewed text, or the emptied one after the
    // recording, is what the destructor of reserva finds.
    geraArquivoReivindicado(reserva.g);
}

void TF_ArquivoRemessaDetalhe::gravaLinhaPendente()
{
    // A remittance not yet stored (a new one whose insert failed) is stored
    // first: nothing is generated for a remittance the database does not hold.
    ClientDataSet& l = linha();
    // Posted changes that were not applied count as pending too, not just an open edit. The claim
    // and the checks read the database, so they would otherwise work on older values than those on
    // screen.
    if (l.State() == DataSetState::Edit || l.State() == DataSetState::Insert || l.ChangeCount() > 0)
        F_ArquivoRemessa->GravaRemessa();
}

void TF_ArquivoRemessaDetalhe::verificaInstrucoes()
{
    // The two checks answer in opposite senses: false stops the first and true stops the second.
    // Both have already shown their message, so the abort adds none.
    if (!VerificaInstrucoesDePara())
        kel::ui::Abort();
    if (VerificaEspecieHomologada())
        kel::ui::Abort();
}

void TF_ArquivoRemessaDetalhe::abreParametrosEBanco()
{
    ClientDataSet& l = linha();
    // Each query is closed before its parameters change, so the rows always belong to the
    // remittance on screen. Q_Banco supplies the writer's name, the parts of the file name and the
    // layout to the steps that follow.
    Q_Parametros.Close();
    Q_Parametros.ParamByName(QStringLiteral("EMPRESA")).setAsFloat(F_ArquivoRemessa->EmpresaSelecionada());
    Q_Parametros.Open();
    Q_Banco.Close();
    Q_Banco.ParamByName(QStringLiteral("CODIGO_BANCO")).setAsFloat(l.FieldByName(QStringLiteral("CODIGO_BANCO")).AsFloat());
    Q_Banco.ParamByName(QStringLiteral("SEQUENCIAL_CONTA")).setAsFloat(l.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).AsFloat());
    Q_Banco.Open();
    // Emptied so that no statement of an earlier generation remains. escreveArquivo fills it again
    // when the outside component writes the file.
    Q_Remessa.Close();
    Q_Remessa.clearSQL();
}

void TF_ArquivoRemessaDetalhe::enviaPeloServico()
{
    // This call stays outside the try block: if the sending fails, the error goes up as it is, and
    // the message that the batch was sent is never shown.
    EnviaRemessaServico();
    // The batch went to the service (what it answered was told above): a
    // failure of the closing steps never says that nothing was kept.
    try {
        passoFinal();
    } catch (const kel::ui::SilentAbort&) {
    } catch (const std::exception&) {
        ExibeMensagem(kel::ui::textoGravadoMasNaoFeito(
                          QStringLiteral("O lote da remessa %1 foi enviado ao PlugBoleto.")
                              .arg(linha().FieldByName(QStringLiteral("NUMERO_REMESSA")).AsString()),
                          QStringLiteral("o tipo de remessa dos títulos não pôde ser atualizado"), std::current_exception()),
                      alerta);
    }
}

// Picks and opens the query that the bank's writer is fed from and returns it on its first row.
// The reference is to a member of the window, so it stays usable for as long as the window exists.
kel::db::Query& TF_ArquivoRemessaDetalhe::abreDatasetDoGerador()
{
    ClientDataSet& l = linha();
    const QString writer = Q_Banco.FieldByName(QStringLiteral("REMESSA_COBRANCA_ELETRONICA")).AsString().trimmed();
    const double remessa = l.FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat();
    // All three are closed, not just the one about to be used, so rows of an earlier remittance
    // are not left open in the other two.
    for (kel::db::Query* q : {&qryRemessaCNAB400, &Q_ArquivoItau, &Q_ArquivoReal})
        q->Close();
    kel::db::Query* dataset = &qryRemessaCNAB400;
    // The first writer needs both its name and the cnab240Febraban choice to get its own query;
    // with another layout it uses the generic one. The second depends on the name alone.
    if (writer == QLatin1String(kExportItau) && rgLayout->ItemIndex() == cnab240Febraban)
        dataset = &Q_ArquivoItau;
    else if (writer == QLatin1String(kExportReal))
        dataset = &Q_ArquivoReal;
    if (dataset == &qryRemessaCNAB400) {
        // Only the columns the writer and this generation read are computed.
        AbreRemessaCNAB400(*this, l.FieldByName(QStringLiteral("CODIGO_BANCO")).AsFloat(), remessa,
                           colunasDaGeracao(*this, writer));
    } else {
        dataset->ParamByName(QStringLiteral("SEQUENCIAL_REMESSA")).setAsFloat(remessa);
        dataset->Open();
    }
    dataset->First();
    return *dataset;
}

// Leaves the full path in nome_arquivo and returns what the caller has to know about the choice.
// An account with a folder of its own offers only the name, in a small dialog; otherwise the save
// dialog lets the operator choose the folder as well.
TF_ArquivoRemessaDetalhe::DestinoDoArquivo TF_ArquivoRemessaDetalhe::escolheDestino()
{
    // The name proposed is one no other remittance's file has, in the
    // folder it is proposed for.
    DestinoDoArquivo d;
    kel::ui::FileDialogOptions opcoes;
    opcoes.initialDir = Q_Parametros.IsEmpty() ? QString() : Q_Parametros.FieldByName(QStringLiteral("DIRETORIO_REMESSA")).AsString();
    const QString diretorioConta = DiretorioDaConta();
    d.daConta = !diretorioConta.isEmpty();
    d.proposto = NomeLivre(d.daConta ? diretorioConta : opcoes.initialDir, NomeArquivoPadrao());
    opcoes.fileName = d.proposto;
    if (d.daConta) {
        TF_ArquivoRemessaDetalheArquivo dialogo;
        F_ArquivoRemessaDetalheArquivo = &dialogo;
        // The global pointer refers to a local dialog, so it must be cleared on every way out.
        // This guard is declared after the dialog and is therefore destroyed before it, which
        // leaves no moment when the pointer outlives the window.
        struct Limpa {
            ~Limpa() { F_ArquivoRemessaDetalheArquivo = nullptr; }
        } limpa;
        dialogo.fDiretorioArquivo = diretorioConta;
        dialogo.fNomeArquivo = d.proposto;
        d.confirmado = dialogs().execModal(dialogo) == kel::ui::mrOK;
        d.escolhido = dialogo.fNomeArquivo;
        // The path is empty when the account's folder does not exist, and the check below then
        // stops the generation.
        nome_arquivo = MontaCaminho(diretorioConta, d.escolhido);
    } else {
        const QString caminho = dialogs().saveFile(opcoes);
        if (!caminho.isEmpty()) {
            nome_arquivo = caminho;
            d.escolhido = nomeDoArquivo(caminho);
            d.confirmado = true;
        }
    }
    if (nome_arquivo.isEmpty()) {
        ExibeMensagem(QStringLiteral("Diretório Inválido! Por favor Verifique no Cadastro de Conta Corrente"), alerta);
        kel::ui::Abort();
    }
    return d;
}

// Runs the generation once the claim is held: dataset, destination, reservation, writing,
// recording. The order matters, as each step can be undone by the ones that handle its failure
// until the recording commits. After that only concluiGeracao remains, and it undoes nothing.
void TF_ArquivoRemessaDetalhe::geraArquivoReivindicado(kel::plugboleto::GeracaoArquivo& g)
{
    kel::db::Query& dataset = abreDatasetDoGerador();
    // The field is looked up before it is read because not every one of the three datasets needs
    // to have it. An empty dataset also goes to the bank's own writer.
    const bool cobreBemX = !dataset.IsEmpty() && dataset.FindField(QStringLiteral("UTILIZA_COBREBEMX"))
                           && dataset.FieldByName(QStringLiteral("UTILIZA_COBREBEMX")).AsInteger() != 0;
    const DestinoDoArquivo destino = escolheDestino();
    // After a cancel nothing has been reserved yet, so it is enough to restore the buttons; the
    // claim is ended by its owner in b_EnviarClick.
    if (!destino.confirmado) {
        passoFinal();
        return;
    }
    ClientDataSet& l = linha();
    const QString usuario = RetornaUsuario();
    // Kept before the reservation overwrites the name in the database, because liberaArquivo needs
    // it to put the row back.
    const QString anterior = l.FieldByName(QStringLiteral("NOME_ARQUIVO")).AsString();
    // The file is this remittance's before anything is written into it.
    nome_arquivo = reservaArquivo(nome_arquivo, destino.escolhido == destino.proposto, g);
    bool arquivoEscrito = false;
    try {
        escreveArquivo(dataset, cobreBemX);
        // Until the recording has committed, the file written for the
        // remittance does not stay, nor the row's new values.
        arquivoEscrito = true;
        gravaRemessaEnviada(g, usuario);
    } catch (...) {
        // The flag separates a failure of the recording from one of the writing. Only the
        // recording puts new values in the row, so only then is there an edit to drop.
        if (arquivoEscrito) {
            QFile::remove(nome_arquivo);
            // An open edit is cancelled first, and CancelUpdates then discards changes that were
            // posted but not applied.
            if (l.State() == DataSetState::Edit || l.State() == DataSetState::Insert)
                l.Cancel();
            l.CancelUpdates();
        }
        liberaArquivo(anterior, g);
        // Rethrowing inside a nested try sorts the exception after the clean-up is done. A refusal
        // becomes a message and an abort; everything else continues upwards unchanged.
        try {
            throw;
        } catch (const RecusaDaGravacao& r) {
            ExibeMensagem(r.texto, alerta);
            kel::ui::Abort();
        }
    }
    ExibeMensagem(QStringLiteral("Processo de Geração do Arquivo concluído!"), informacao);
    concluiGeracao(destino.daConta);
}

// Returns normally only when the file was written; a refusal or failure leaves by an exception.
// The outside component's route ends early, so the homologation check applies to the bank's own
// writers only.
void TF_ArquivoRemessaDetalhe::escreveArquivo(kel::db::Query& dataset, bool cobreBemX)
{
    if (cobreBemX) {
        // The outside component reads columns no writer declares: every column.
        if (&dataset == &qryRemessaCNAB400) {
            AbreRemessaCNAB400(*this, linha().FieldByName(QStringLiteral("CODIGO_BANCO")).AsFloat(),
                               linha().FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat());
            dataset.First();
        }
        // Q_Remessa becomes a second query with the same statement and parameters. The copy must
        // follow the reopening above, because the statement then covers every column.
        Q_Remessa.setSQL(dataset.sqlText());
        for (int i = 0; i < dataset.ParamCount(); ++i)
            Q_Remessa.ParamByName(dataset.Params(i).Name()).setValue(dataset.Params(i).Value());
        Q_Remessa.Open();
        if (!GeraArquivoCobreBemX())
            kel::ui::Abort();
        return;
    }
    // The flag is a member and would keep the result of an earlier generation.
    V_DivergenciaChaveHomologacao = false;
    TF_ArquivoRemessaDetalhe* janela = this;
    // Divergences can come to light through an exception or after a normal return, so both are
    // checked. When some were found, the report takes the place of the exception; without any, the
    // exception goes on.
    try {
        ValidaHomologacaoRemessa(janela);
    } catch (...) {
        if (ExistemDivergencias()) {
            TF_Rel_DivergenciaHomologacaoRemessa::RecusaComRelatorio(this, connection());
            kel::ui::Abort();
        }
        throw;
    }
    if (ExistemDivergencias()) {
        TF_Rel_DivergenciaHomologacaoRemessa::RecusaComRelatorio(this, connection());
        kel::ui::Abort();
    }
    // Stops the generation for a key divergence that left no listed divergences; no message is
    // added here.
    if (V_DivergenciaChaveHomologacao)
        kel::ui::Abort();
    try {
        ChamaGeradorRemessa();
    } catch (const ErroCarregandoDll&) {
        ExibeMensagem(QStringLiteral("Não foi possível gerar o arquivo de remessa!"), erro);
        kel::ui::Abort();
    }
}

// Checks the claim, records the remittance as sent and ends the claim in one transaction, so a
// remittance is never marked as sent by a generation that had lost it.
void TF_ArquivoRemessaDetalhe::gravaRemessaEnviada(kel::plugboleto::GeracaoArquivo& g, const QString& usuario)
{
    ClientDataSet& l = linha();
    kel::db::Connection& db = *connection();
    QString recusa;
    kel::remessa::EmTransacao(db, [&] {
        recusa = kel::plugboleto::ConfereGeracao(
            db, g, QStringLiteral("o arquivo %1 foi removido e nada foi gravado").arg(nome_arquivo));
        // Leaves before any field is touched. The refusal is thrown after the transaction is over,
        // and the caller then removes the file as the message says.
        if (!recusa.isEmpty())
            return;
        if (l.State() != DataSetState::Edit && l.State() != DataSetState::Insert)
            l.Edit();
        l.FieldByName(QStringLiteral("NOME_ARQUIVO")).setAsString(nome_arquivo);
        l.FieldByName(QStringLiteral("USUARIO")).setAsString(usuario);
        // The date is stored with its time at midnight. A value in this field is what marks the
        // remittance as sent: passoFinal and the updates of the name all test it for null.
        l.FieldByName(QStringLiteral("DATA_ENVIO")).setAsDateTime(QDateTime(kel::workbench::RelogioLocal()().date(), QTime(0, 0)));
        F_ArquivoRemessa->GravaRemessa();
        kel::plugboleto::EncerraGeracaoNaTransacao(db, g);
    });
    if (!recusa.isEmpty())
        throw RecusaDaGravacao{recusa};
    // Ended with the recording: nothing is left to give back.
    g.texto.clear();
}

void TF_ArquivoRemessaDetalhe::concluiGeracao(bool daConta)
{
    // From here on the remittance is sent and its file complete: a failure
    // says so, and never that nothing was kept.
    const QString gravado = QStringLiteral("A remessa %1 foi gravada como enviada e o seu arquivo %2 está completo.")
                                .arg(linha().FieldByName(QStringLiteral("NUMERO_REMESSA")).AsString(), nome_arquivo);
    // Each closing step is wrapped on its own, so a failure in storing the folder does not keep
    // the titles from being updated. An abort is passed over in silence.
    const auto depoisDaGravacao = [this, &gravado](const QString& naoFeito, const std::function<void()>& passo) {
        try {
            passo();
        } catch (const kel::ui::SilentAbort&) {
        } catch (const std::exception&) {
            ExibeMensagem(kel::ui::textoGravadoMasNaoFeito(gravado, naoFeito, std::current_exception()), alerta);
        }
    };
    // The directory chosen in the save dialog becomes the company's and the account's.
    if (!daConta)
        depoisDaGravacao(QStringLiteral("a pasta escolhida não pôde ser gravada nos parâmetros e na conta corrente"),
                         [this] { GravaDiretorioEscolhido(); });
    // The window closes itself.
    close();
    depoisDaGravacao(QStringLiteral("o tipo de remessa dos títulos não pôde ser atualizado"), [this] { passoFinal(); });
}

// Stores the folder for the company and for the account. From then on DiretorioDaConta finds it,
// and the next generation for this account offers the small dialog with the folder fixed.
void TF_ArquivoRemessaDetalhe::GravaDiretorioEscolhido()
{
    ClientDataSet& l = linha();
    QString diretorio = diretorioDe(nome_arquivo);
    // Removes separators left at the end, but stops at one character so that a root folder "/" is
    // not reduced to nothing.
    while (diretorio.size() > 1 && (diretorio.endsWith(QLatin1Char('/')) || diretorio.endsWith(QLatin1Char('\\'))))
        diretorio.chop(1);
    Query p(connection());
    p.setSQL(QStringLiteral("UPDATE /*PRG# 7572*/ TORVA_FIN.PARAMETROS SET DIRETORIO_REMESSA = :DIRETORIO"
                            " WHERE CODIGO_EMPRESA = :EMPRESA"));
    p.ParamByName(QStringLiteral("DIRETORIO")).setAsString(diretorio);
    p.ParamByName(QStringLiteral("EMPRESA")).setAsFloat(l.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsFloat());
    p.ExecSQL();
    Query c(connection());
    c.setSQL(QStringLiteral("UPDATE /*PRG# 7572*/ TORVA_FIN.CONTA_CORRENTE SET DIRETORIO_REMESSA_CONTA = :DIRETORIO"
                            " WHERE SEQUENCIAL_CONTA_CORRENTE = :SEQ_CONTA"));
    c.ParamByName(QStringLiteral("DIRETORIO")).setAsString(diretorio);
    c.ParamByName(QStringLiteral("SEQ_CONTA")).setAsFloat(l.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).AsFloat());
    c.ExecSQL();
}

// Generating and cancelling exclude each other: without DATA_ENVIO only the first button is
// enabled, and with it only the second. It also runs when the operator cancels the destination, so
// the titles are updated then as well.
void TF_ArquivoRemessaDetalhe::passoFinal()
{
    LBL_AvisoRemessa->setVisible(false);
    const bool naoEnviada = linha().FieldByName(QStringLiteral("DATA_ENVIO")).IsNull();
    b_Enviar->setEnabled(naoEnviada);
    b_cancela->setEnabled(!naoEnviada);
    AtualizaTipoRemessaTitulos();
}

// Copies the account's TIPO_REMESSA to every title in CDS_InstrucaoTitulo. An account that is not
// found gives an empty text, which is written like any other value.
void TF_ArquivoRemessaDetalhe::AtualizaTipoRemessaTitulos()
{
    ClientDataSet& l = linha();
    Query t(connection());
    t.setSQL(QStringLiteral("SELECT /*PRG# 7572*/ TIPO_REMESSA FROM TORVA_FIN.CONTA_CORRENTE"
                            " WHERE SEQUENCIAL_CONTA_CORRENTE = :CONTA"));
    t.ParamByName(QStringLiteral("CONTA")).setAsInteger(l.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).AsInteger());
    t.Open();
    const QString tipo = t.IsEmpty() ? QString() : t.FieldByName(QStringLiteral("TIPO_REMESSA")).AsString();

    kel::db::Connection& db = *connection();
    Query liga(&db), desliga(&db), atualiza(&db);
    liga.setSQL(QStringLiteral("BEGIN TORVA.PKG_RPL.ENABLE_REPLICATION_MODE; END;"));
    desliga.setSQL(QStringLiteral("BEGIN TORVA.PKG_RPL.DISABLE_REPLICATION_MODE; END;"));
    atualiza.setSQL(QStringLiteral("UPDATE /*PRG# 7572*/ TORVA_FIN.TITULO_RECEBER SET TIPO_REMESSA = :TIPO_REMESSA"
                                   " WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO"));
    // The three statements are prepared once because the loop runs each of them for every title.
    liga.Prepare();
    desliga.Prepare();
    atualiza.Prepare();
    // Every title of the remittance gets the type, or none does.
    const bool propria = !db.InTransaction();
    if (propria)
        db.StartTransaction();
    CDS_InstrucaoTitulo->DisableControls();
    try {
        for (CDS_InstrucaoTitulo->First(); !CDS_InstrucaoTitulo->Eof(); CDS_InstrucaoTitulo->Next()) {
            // Replication mode is enabled just for the update of one title. The inner handler
            // disables it before passing the error on, so a failed update does not leave it
            // enabled.
            liga.ExecSQL();
            try {
                atualiza.ParamByName(QStringLiteral("TIPO_REMESSA")).setAsString(tipo);
                atualiza.ParamByName(QStringLiteral("TITULO"))
                    .setAsFloat(CDS_InstrucaoTitulo->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsFloat());
                atualiza.ExecSQL();
            } catch (...) {
                desliga.ExecSQL();
                throw;
            }
            desliga.ExecSQL();
        }
        if (propria)
            db.Commit();
    } catch (...) {
        if (propria && db.InTransaction())
            db.Rollback();
        // The controls must be enabled on this path too, or the grid would stay frozen after a
        // failure.
        CDS_InstrucaoTitulo->EnableControls();
        throw;
    }
    CDS_InstrucaoTitulo->First();
    CDS_InstrucaoTitulo->EnableControls();
}

// --- Viewing the file ---------------------------------------------------------------------

void TF_ArquivoRemessaDetalhe::DBT_ArquivoClick()
{
    // Only "PA" opens the automatic view. "PM", although it also goes to the service in
    // b_EnviarClick, is shown as a file here.
    if (TipoRemessaConta() == QLatin1String("PA")) {
        AbreRemessaAutomatica();
        return;
    }
    AbreArquivoRemessa();
}

void TF_ArquivoRemessaDetalhe::AbreArquivoRemessa()
{
    Query q(connection());
    q.setSQL(QStringLiteral("SELECT /*PRG# 7572*/ NOME_ARQUIVO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :REMESSA"));
    // The key comes from the loaded instructions when there are any, and from the remittance's own
    // row otherwise, so a remittance without instructions can still show its file.
    const double remessa = CDS_InstrucaoTitulo->Active() && !CDS_InstrucaoTitulo->IsEmpty()
                               ? CDS_InstrucaoTitulo->FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat()
                               : linha().FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat();
    q.ParamByName(QStringLiteral("REMESSA")).setAsFloat(remessa);
    q.Open();
    QString caminho = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("NOME_ARQUIVO")).AsString();
    // This text is never meant to exist as a file. It completes the message below, which then
    // reads "Arquivo Inexistente ou não localizado."
    if (caminho.isEmpty())
        caminho = QStringLiteral("Arquivo Inexistente ou");
    if (QFileInfo::exists(caminho)) {
        // The desktop's program for the file, the path given as an argument.
        QDesktopServices::openUrl(QUrl::fromLocalFile(caminho));
    } else {
        ExibeMensagem(QStringLiteral("%1 não localizado.").arg(caminho), informacao);
    }
}
