/*
 * Walks the rows of a remittance and, at each change of account and species, loads the pair's
 * homologation row, builds its key and either stores that key or looks for differences with the
 * stored one. The steps pass the pair along through g_registro rather than through arguments, so
 * GravaDivergencia, VerificaDivergencias and GravaChaveHomologacao work on whatever pair was
 * loaded last. ValidaHomologacaoRemessa fills that record and sets g_conexao for the length of a
 * check. Both are plain globals without a lock, so checks must not overlap or nest. No commit is
 * issued here.
 */
#include "workbench/remessa/ValidacaoHomologacaoRemessa.h"
#include "core/Cipher.h"
#include "core/GlobalLibrary.h"
#include "core/Rotinas.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/ui/DialogService.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"

using kel::db::Query;
using kel::ui::dialogs;

namespace {

// The pair under examination, for the whole library.
THomologacaoBoleto g_registro;
// The connection of the check running (the library's when none).
kel::db::Connection* g_conexao = nullptr;

// Each helper asks for the connection when it builds its query, so the same helpers work inside a
// check, on the window's connection, and outside one, on the library's. With neither available it
// throws a DbError instead of dereferencing a null pointer.
kel::db::Connection* conexao()
{
    if (g_conexao)
        return g_conexao;
    if (!Global_Library)
        throw kel::db::DbError(QStringLiteral("A biblioteca não foi iniciada: não há conexão com o banco de dados."));
    return &Global_Library->DBXConnection;
}

void caixa(const QString& legenda, const QString& texto, kel::ui::MsgIcon icone)
{
    dialogs().messageBox(legenda, texto, icone, kel::ui::MsgButtons::OK);
}

// The key version as stored: empty or "0" count as "1".
QString versao()
{
    // Trimming comes first, so a padded " 0 " is also taken as "1". The result is text, and the
    // callers compare it with "1" before using the field list.
    const QString v = g_registro.Versao_chave_remessa.trimmed();
    return v.isEmpty() || v == QLatin1String("0") ? QStringLiteral("1") : v;
}

} // namespace

// The order is part of the stored data: a key holds only values, so a value's position is the one
// link to its column and label. Moving or inserting an entry would make keys already stored
// compare against the wrong fields. MontaChaveHomologacao also relies on there being 77 entries,
// with the optional one last at index 76. The list is built on the first call and handed out by
// reference afterwards.
const QList<CampoChaveHomologacao>& CamposChaveHomologacao()
{
    static const QList<CampoChaveHomologacao> campos = {
        {"CODIGO_CEDENTE", "Código Cedente", false},
        {"DIGITO_CEDENTE", "Dígito Cedente", false},
        {"TIPO_INSCRICAO_EMPRESA", "Tipo Inscrição Empresa", false},
        {"TIPO_INSCRICAO_AGENCIA", "Tipo Inscrição Agência", false},
        {"INSCRICAO_EMPRESA", "TI.E. Empresa", false},
        {"INSCRICAO_EMPRESA_SACADOR", "I.E. Sacador", false},
        {"INSCRICAO_AGENCIA", "Inscrição Agência", false},
        {"NOME_EMPRESA", "Razão Social Empresa", false},
        {"NOME_EMPRESA_MAE", "Nome Empresa Mãe", false},
        {"NOME_BANCO", "Nome Banco", false},
        {"TIPO_INSCRICAO_SACADOR", "Tipo Inscrição Sacador", false},
        {"TIPO_INSCRICAO_SACADOR2", "Tipo Inscrição Sacador2", false},
        {"LOGRADOURO_SACADOR", "Logradouro Sacador", false},
        {"BAIRRO_SACADOR", "Bairro Sacador", false},
        {"CEP_SACADOR", "Cep Sacador", false},
        {"CIDADE_SACADOR", "Cidade Sacador", false},
        {"ESTADO_SACADOR", "UF Sacador", false},
        {"PREFIXO_AGENCIA", "Prefixo Agencia", false},
        {"DIGITO_AGENCIA", "Dígito Agência", false},
        {"CONTA_CORRENTE", "Conta Corrente", false},
        {"DIGITO_CONTA_CORRENTE", "Dígito Conta Corrente", false},
        {"IDENTIFICACAO_EMPRESA_COBRANCA", "Identificação Empresa", false},
        {"CODIGO_EMPRESA_BANCO", "Código Empresa Banco", false},
        {"ACEITE_COBRANCA", "Aceite", false},
        {"IMPRIME_SACADOR_AVALISTA", "Imprime Sacador/Avalista", false},
        {"SACADOR_AVALISTA", "Sacador/Avalista", false},
        {"TIPO_PESSOA_AVALISTA", "Tipo Pessoa Sacador/Avalista", false},
        {"TIPO_INSCRICAO_SAC_AVALISTA", "Tipo Inscrição Sacador/Avalista", false},
        {"CPF_CNPJ_AVALISTA", "CPF/CNPJ Sacador/Avalista", false},
        {"CODIGO_CARTEIRA", "Carteira", false},
        {"CARTEIRA_IMPRESSAO", "Carteira Impressão", false},
        {"CARTEIRA_REMESSA", "Carteira Remessa", false},
        {"TIPO_CARTEIRA", "Tipo Carteira", false},
        {"INSTRUCAO_1", "Instrução 1", false},
        {"INSTRUCAO_2", "Instrução 2", false},
        {"VARIACAO_CARTEIRA", "Variação", false},
        {"ESPECIE_BOLETO", "Espécie Boleto", false},
        {"TIPO_COBRANCA", "Tipo Cobrança", false},
        {"IMPRIME_BOLETO", "Imprime Boleto", false},
        {"DIAS_PROTESTO", "Dias Protesto", false},
        {"IMPRESSAO_VENCIMENTO_FAT", "Impressão Vencimento", false},
        {"CALCULO_MORA", "Cálculo Mora", false},
        {"CALCULO_MULTA", "Cálculo Multa", false},
        {"USO_BANCO_COBRANCA", "Uso Banco", false},
        {"CODIGO_AGENCIA_PBX", "Código Agência PBX", false},
        {"DIGITO_AGENCIAA_PBX", "Dígito Agência PBX", false},
        {"CONTA_CORRENTEA_PBX", "Número Conta PBX", false},
        {"DIGITO_CONTA_CORRENTEA_PBX", "Dígito Conta PBX", false},
        {"PREFIXO_BOLETO", "Prefixo Boleto", false},
        {"DESC_BANCO", "Nome Banco Desc", false},
        {"COBRANCA_REGISTRADA", "Cobrança Registrada", false},
        {"TIPO_CNPJ_REMESSA", "Tipo CNPJ Remessa", false},
        {"DIAS_DEVOLUCAO", "Dias Devolução", false},
        {"CODIGO_BANCO_REMESSA", "Banco Remessa", false},
        {"NOME_BANCO_REMESSA", "Nome Banco Remessa", false},
        {"DENSIDADE_GRAVACAO", "Densidade Gravação", false},
        {"VERSAO_LEIAUTE_ARQUIVO", "Versão Leiaute Arquivo", false},
        {"VERSAO_LEIAUTE_LOTE", "Versão Leiaute Lote", false},
        {"NOME_BENEFICIARIO", "Nome Beneficiário", false},
        {"LAYOUT_REMESSA", "Leiaute Remessa", false},
        {"DIAS_RECEB_APOS_VENCIMENTO", "Dias Para Recebimento Após Vencimento", false},
        {"LAYOUT_ARQUIVO_REMESSA", "Leiaute Remessa Arquivo", true},
        {"REMESSA_COBRANCA_ELETRONICA", "Comando Remessa", true},
        {"PREFIXO_REMESSA", "Prefixo Remessa", true},
        {"IGNORAR_PREFIXO_REMESSA", "Ignorar Padrões do Sistema Prefixo Remessa", true},
        {"EXTENSAO_REMESSA", "Extensão Remessa", true},
        {"IGNORAR_EXTENSAO_REMESSA", "Ignorar Padrões do Sistema Extensão Remessa", true},
        {"NUMERACAO_REMESSA_ANUAL", "Reinicia Numeração Remessa Anualmente", false},
        {"SEQ_CONTA_CREDITO", "Conta Crédito", true},
        {"COBRANCA_CAUCIONADA", "Cobrança Caucionada", true},
        {"RETORNO_DATA_BAIXA_TITULO", "Baixar o Título Com", true},
        {"DIAS_CREDITO_CAUCIONADA", "Dias Crédito Caucionada", true},
        {"RETORNO_COBRANCA_ELETRONICA", "Comando Retorno", true},
        {"VALIDA_PREFIXO_EXT_RETORNO", "Validar Prefixo e Extensão do Arquivo", true},
        {"PREFIXO_RETORNO", "Prefixo Retorno", true},
        {"EXTENSAO_RETORNO", "Extensão Retorno", true},
        {"VALOR_LIQUIDAR_RETORNO", "Valor a Liquidar", true},
    };
    return campos;
}

// Each value is read as text from the dataset its entry names, and the output is assigned only
// after the first 76 have been read, so a failure among those leaves chave as it was. Empty values
// are kept as empty parts, which holds every later field at its position.
void MontaChaveHomologacao(kel::db::DataSet& remessa, kel::db::DataSet& banco, QString& chave)
{
    try {
        const auto& campos = CamposChaveHomologacao();
        QStringList valores;
        // Indexes 0 to 75 are mandatory parts, so this loop always yields 76 values and 75
        // separators. The bound is tied to the list and must change together with it and with the
        // index 76 below.
        for (int i = 0; i < 76; ++i) {
            const CampoChaveHomologacao& c = campos[i];
            kel::db::DataSet& ds = c.doBanco ? banco : remessa;
            valores << ds.FieldByName(QLatin1String(c.coluna)).AsString();
        }
        chave = valores.join(QLatin1Char('|'));
        const QString ultimo = banco.FieldByName(QLatin1String(campos[76].coluna)).AsString();
        // The last field adds a part only when it has a value: a key has 76 parts without it and
        // 77 with it. Filling or clearing this field after the key was stored therefore shows up
        // in ComparaChaves as a change in the number of parts, not as a difference in that field.
        if (!ultimo.isEmpty())
            chave += QLatin1Char('|') + ultimo;
    } catch (const kel::ui::SilentAbort&) {
        // An abort already under way passes through untouched, so the user gets no error box for
        // it. Other exceptions are shown once and then turned into an abort.
        throw;
    } catch (...) {
        caixa(QStringLiteral(".:: Erro ::."), kel::ui::exceptionText(std::current_exception()), kel::ui::MsgIcon::Error);
        kel::ui::Abort();
    }
}

// Returns a record whose id is 0 when the pair has no row, and the caller tests that id. If
// several rows matched, only the first would be used. The title and remittance numbers are not in
// this query and stay 0 until the caller sets them.
THomologacaoBoleto CarregaHomologacao(double conta, double especie)
{
    THomologacaoBoleto r;
    Query q(conexao());
    q.setSQL(QStringLiteral(
        "SELECT /*PRG# 7572*/ id_homologacao_boleto, homologado, chave_remessa_retorno, data_chave_remessa_ret,"
        " usuario_chave_remessa_ret, versao_chave_remessa_ret, id_especie_cobranca, sequencial_conta_corrente"
        " FROM TORVA_FIN.HOMOLOGACAO_BOLETO WHERE id_especie_cobranca = :ESPECIE AND sequencial_conta_corrente = :CONTA"));
    q.ParamByName(QStringLiteral("ESPECIE")).setAsFloat(especie);
    q.ParamByName(QStringLiteral("CONTA")).setAsFloat(conta);
    q.Open();
    if (!q.IsEmpty()) {
        r.Id_homologacao_boleto = q.FieldByName(QStringLiteral("id_homologacao_boleto")).AsFloat();
        // A null flag becomes an empty string, the same value as when no row is found, so later
        // code tests only for empty text.
        r.Homologado = q.FieldByName(QStringLiteral("homologado")).IsNull()
                           ? QVariant(QString())
                           : QVariant(q.FieldByName(QStringLiteral("homologado")).AsString());
        r.Chave_remessa = q.FieldByName(QStringLiteral("chave_remessa_retorno")).AsString();
        r.Data_chave_remessa = q.FieldByName(QStringLiteral("data_chave_remessa_ret")).AsString();
        r.Usuario_chave_remessa = q.FieldByName(QStringLiteral("usuario_chave_remessa_ret")).AsString();
        r.Versao_chave_remessa = q.FieldByName(QStringLiteral("versao_chave_remessa_ret")).AsString();
        r.Id_especie_cobranca = q.FieldByName(QStringLiteral("id_especie_cobranca")).AsFloat();
        r.Sequencial_conta_corrente = q.FieldByName(QStringLiteral("sequencial_conta_corrente")).AsFloat();
    } else {
        r.Homologado = QString();
    }
    return r;
}

void LimpaDivergencias()
{
    Query q(conexao());
    q.setSQL(QStringLiteral("DELETE /*PRG# 7572*/ FROM TORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO WHERE USUARIO = USER"));
    q.ExecSQL();
}

// COUNT(*) without grouping returns one row even when nothing matches, so the field can be read
// without testing for an empty result.
bool ExistemDivergencias()
{
    Query q(conexao());
    q.setSQL(QStringLiteral("SELECT /*PRG# 7572*/ COUNT(*) AS QTDE FROM TORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO"
                            " WHERE USUARIO = USER"));
    q.Open();
    return q.FieldByName(QStringLiteral("QTDE")).AsInteger() > 0;
}

// Account, species and title come from g_registro, so the pair must be loaded and its title set
// before this is called. The title is that of the row where the pair was met, not of each title
// that shares the parameters.
void GravaDivergencia(const QString& campo, const QString& antigo, const QString& novo)
{
    Query q(conexao());
    q.setSQL(QStringLiteral(
        "INSERT /*PRG# 7572*/ INTO TORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO (USUARIO, sequencial_conta_corrente,"
        " id_especie_cobranca, sequencial_titulo_receber, campo_alterado, valor_antigo, valor_novo)"
        " VALUES (USER, :CONTA, :ESPECIE, :TITULO, :CAMPO, :ANTIGO, :NOVO)"));
    q.ParamByName(QStringLiteral("CONTA")).setAsFloat(g_registro.Sequencial_conta_corrente);
    q.ParamByName(QStringLiteral("ESPECIE")).setAsFloat(g_registro.Id_especie_cobranca);
    q.ParamByName(QStringLiteral("TITULO")).setAsFloat(g_registro.Sequencial_titulo_receber);
    q.ParamByName(QStringLiteral("CAMPO")).setAsString(campo);
    q.ParamByName(QStringLiteral("ANTIGO")).setAsString(antigo);
    q.ParamByName(QStringLiteral("NOVO")).setAsString(novo);
    q.ExecSQL();
}

// Compares position by position only when both lists have the same length, and records one
// divergence per differing value. With different lengths the positions can't be matched, so a
// single divergence about the count is recorded and a warning shown, without aborting.
void ComparaChaves(const QStringList& armazenada, const QStringList& nova)
{
    try {
        if (armazenada.size() == nova.size()) {
            const auto& campos = CamposChaveHomologacao();
            for (int i = 0; i < armazenada.size(); ++i) {
                // The label comes from the field list by index. A position past the list is named
                // by its number counted from 1, so index 77 would be recorded as "78".
                if (armazenada[i] != nova[i])
                    GravaDivergencia(i < campos.size() ? QString::fromUtf8(campos[i].rotulo) : QString::number(i + 1),
                                     armazenada[i], nova[i]);
            }
        } else {
            // The recorded figures are separators, one less than the parts: a stored key of 77
            // parts against a new one of 76 is written as "76" and "75".
            GravaDivergencia(QStringLiteral("ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE"),
                             QString::number(armazenada.size() - 1), QString::number(nova.size() - 1));
            caixa(QStringLiteral(".:: Erro ::."),
                  QStringLiteral("Houve Alteração na quantidade de registro que compõem a chave de homologação!"),
                  kel::ui::MsgIcon::Warning);
        }
    } catch (const kel::ui::SilentAbort&) {
        throw;
    } catch (...) {
        caixa(QStringLiteral(".:: Erro ::."), kel::ui::exceptionText(std::current_exception()), kel::ui::MsgIcon::Error);
        kel::ui::Abort();
    }
}

void VerificaDivergencias(const QString& novaChave)
{
    // This must undo the "E" call in ValidaHomologacaoRemessa, so the two calls have to change
    // together. An empty stored key isn't deciphered; splitting it gives one empty part, so
    // against a new key of 76 parts the divergence reads "0" and "75".
    const QString armazenada = g_registro.Chave_remessa.isEmpty()
                                   ? QString()
                                   : kel::core::Criptografia(QStringLiteral("D"), g_registro.Chave_remessa, QString());
    // The key is split at "|" only, so that an empty value keeps its place.
    const QStringList antigos = armazenada.split(QLatin1Char('|'));
    const QStringList novos = novaChave.split(QLatin1Char('|'));
    // Only version 1 keys follow the field list, so for another version nothing is compared and no
    // divergence is recorded.
    if (versao() == QLatin1String("1"))
        ComparaChaves(antigos, novos);
}

void GravaChaveHomologacao(const QString& chaveCifrada)
{
    // Read once from the server, so that the homologation row and its history row carry the same
    // moment.
    const QDateTime agora = DataHoraServidor();
    bool ok = false;
    // A version that isn't a whole number is stored as 1, through the ok flag used when the
    // parameter is set.
    const int numeroVersao = versao().toInt(&ok);
    Query u(conexao());
    QString sql = QStringLiteral(
        "UPDATE /*PRG# 7572*/ TORVA_FIN.HOMOLOGACAO_BOLETO SET chave_remessa_retorno = :CHAVE,"
        " data_chave_remessa_ret = :DATA, usuario_chave_remessa_ret = USER, versao_chave_remessa_ret = :VERSAO");
    // A null flag is set to 0 along with the first key, which puts the pair explicitly in
    // homologation. A flag that is already filled is left alone.
    if (g_registro.Homologado.toString().isEmpty())
        sql += QStringLiteral(", homologado = 0");
    sql += QStringLiteral(" WHERE id_homologacao_boleto = :ID");
    u.setSQL(sql);
    u.ParamByName(QStringLiteral("CHAVE")).setAsString(chaveCifrada);
    u.ParamByName(QStringLiteral("DATA")).setAsDateTime(agora);
    u.ParamByName(QStringLiteral("VERSAO")).setAsInteger(ok ? numeroVersao : 1);
    u.ParamByName(QStringLiteral("ID")).setAsFloat(g_registro.Id_homologacao_boleto);
    u.ExecSQL();

    // The history row is written after the update, so an update that throws leaves no history of a
    // key that wasn't stored.
    Query h(conexao());
    h.setSQL(QStringLiteral(
        "INSERT /*PRG# 7572*/ INTO TORVA_FIN.HISTORICO_HOMOLOGACAO (id_historico_homologacao, sequencial_conta_corrente,"
        " id_especie_cobranca, tipo, sequencial_titulo_receber, sequencial_remessa, usuario, data)"
        " VALUES (TORVA_FIN.SQ_HISTORICO_HOMOLOGACAO.NEXTVAL, :CONTA, :ESPECIE, 'R', :TITULO, :REMESSA, USER, :DATA)"));
    h.ParamByName(QStringLiteral("CONTA")).setAsFloat(g_registro.Sequencial_conta_corrente);
    h.ParamByName(QStringLiteral("ESPECIE")).setAsFloat(g_registro.Id_especie_cobranca);
    h.ParamByName(QStringLiteral("TITULO")).setAsFloat(g_registro.Sequencial_titulo_receber);
    h.ParamByName(QStringLiteral("REMESSA")).setAsFloat(g_registro.Sequencial_remessa);
    h.ParamByName(QStringLiteral("DATA")).setAsDateTime(agora);
    h.ExecSQL();
}

// form must point to a live window, since it is used without a test. Only the first row of each
// consecutive run of a pair is examined.
void ValidaHomologacaoRemessa(TF_ArquivoRemessaDetalhe*& form)
{
    kel::db::Query& ds = form->qryRemessaCNAB400;
    // This return comes before the divergences are deleted: with a closed or empty dataset the
    // user's existing rows stay as they are.
    if (!ds.Active() || ds.IsEmpty())
        return;
    // The destructor clears the connection on every way out, including exceptions, so no later
    // call uses the connection of a window that may be gone. It resets to null rather than to the
    // previous value.
    struct Conexao {
        Conexao(kel::db::Connection* c) { g_conexao = c; }
        ~Conexao() { g_conexao = nullptr; }
    } conexaoDaJanela(form->connection());
    // Puts the window's dataset back on its first row however the loop ends. Being declared after
    // the connection guard, it runs before that one.
    struct Volta {
        kel::db::Query& ds;
        ~Volta() { ds.First(); }
    } volta{ds};

    // Must follow the connection guard, so that the delete runs on the same connection as the
    // inserts of this check.
    LimpaDivergencias();
    g_registro = CarregaHomologacao(0, 0);
    bool carregado = false;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        form->V_DivergenciaChaveHomologacao = false;
        const double conta = ds.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).AsFloat();
        const double especie = ds.FieldByName(QStringLiteral("ID_ESPECIE_COBRANCA")).AsFloat();
        // Pairs are compared only with the last one loaded. Rows for (10, 1), (10, 1), (20, 1),
        // (10, 1) load three times, the last pair being examined again, so sorting by pair avoids
        // repeated warnings and history rows. The flag makes the first row load even if its values
        // are both 0. Exact comparison of doubles works because both sides come from the same
        // columns.
        if (!carregado || conta != g_registro.Sequencial_conta_corrente || especie != g_registro.Id_especie_cobranca) {
            g_registro = CarregaHomologacao(conta, especie);
            // The pair is remembered also without a homologation row, so that
            // its further rows are not read again.
            g_registro.Sequencial_conta_corrente = conta;
            g_registro.Id_especie_cobranca = especie;
            carregado = true;
        } else {
            continue;
        }
        // A pair without a homologation row is skipped; the other pairs are
        // still examined.
        if (g_registro.Id_homologacao_boleto == 0)
            continue;
        // Set after the load, which replaced the whole record and left these two at 0, and before
        // any divergence or history row is written from them.
        g_registro.Sequencial_titulo_receber = ds.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsFloat();
        g_registro.Sequencial_remessa = ds.FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat();
        QString chave;
        if (versao() == QLatin1String("1"))
            MontaChaveHomologacao(ds, form->Q_Banco, chave);
        const QString homologado = g_registro.Homologado.toString();
        // Empty or "0" means still in homologation: the stored key is overwritten at each check
        // and never compared. Any other value leaves the stored key untouched and only compares.
        if (homologado.isEmpty() || homologado == QLatin1String("0")) {
            const QString cifrada = chave.isEmpty() ? QString() : kel::core::Criptografia(QStringLiteral("E"), chave, QString());
            GravaChaveHomologacao(cifrada);
            caixa(QStringLiteral(".:: Advertência ::."), QStringLiteral("ATENÇÃO! Conta Corrente em Homologação!"),
                  kel::ui::MsgIcon::Warning);
        } else {
            VerificaDivergencias(chave);
        }
    }
}
