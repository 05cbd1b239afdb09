// The demo data set: two companies, three banks with agencies and accounts
// whose layout columns name the library's writer and reader exports, clients,
// titles with pending collection instructions, and the configuration rows.
#include "hostdb/HostDb.h"
#include "platform/db/Query.h"
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <initializer_list>

namespace hostdb {
namespace {

using kel::db::Connection;
using kel::db::Query;

// Fills a demo database with rows whose keys are mostly literal numbers, repeated from one loader
// to the next: account 10 or client 100 means the same row wherever it appears, so a key changed
// in one loader must be changed in the others. Each loader builds one Insert per table and calls
// it with rows whose values match the column list by position. Instructions and remittances take
// their keys from database sequences instead. The base load runs through the loaders in a fixed
// order; the showcase is a separate second step that builds on those rows and changes one of their
// settings.
QVariant D(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }
// A default-constructed QVariant, so isNull() holds for it; entradas relies on that to tell a
// pending instruction from a sent one. Do not confuse it with the text "N", which several rows
// carry as a real value, sometimes next to this constant.
const QVariant N;  // null

// One prepared INSERT per table, executed once per row.
class Insert {
public:
    // Builds the statement from the column list with one numbered parameter per column: columns A
    // and B give VALUES (:P0, :P1). The table and column names go into the SQL as they are, so
    // they have to be plain identifiers; only the row values are bound.
    Insert(Connection& c, const QString& table, const QStringList& columns) : m_q(&c), m_count(int(columns.size()))
    {
        QStringList params;
        for (int i = 0; i < m_count; ++i)
            params << QStringLiteral(":P%1").arg(i);
        // The three-argument form of arg replaces all the markers in one pass, so a percent sign
        // inside an inserted text would not be taken for another marker.
        m_q.setSQL(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QStringLiteral(", ")),
                                                                        params.join(QStringLiteral(", "))));
        m_q.Prepare();
    }
    // Binds the values in the order given, runs the insert at once and returns the object, so rows
    // can be chained as in permitidas({1})({2}). Text literals become QVariant strings read as
    // UTF-8, which the accented names need.
    Insert& operator()(std::initializer_list<QVariant> values)
    {
        // A row must give exactly one value per column, with N for the empty ones. Qt compiles
        // this check out of release builds, so a miscounted row is reported only in a debug build.
        Q_ASSERT(int(values.size()) == m_count);
        // Parameters are reached by index, not by name, so value i lands in :Pi because the
        // constructor wrote the names in that same order.
        int i = 0;
        for (const QVariant& v : values)
            m_q.Params(i++).setValue(v);
        m_q.ExecSQL();
        return *this;
    }

private:
    Query m_q;
    int m_count;
};

// Turns a comma-separated list into column names, keeping their order, which is the order each row
// must follow. Long lists are written as adjacent literals that the compiler joins, so a line that
// continues must end in a comma or two names would merge into one. Names are read as Latin-1,
// which is enough for plain ASCII.
QStringList cols(const char* list)
{
    QStringList out;
    for (const QString& s : QString::fromLatin1(list).split(QLatin1Char(',')))
        out << s.trimmed();
    return out;
}

// A small PNG: a blue square with a white band, as company 1's logo.
QByteArray demoLogo()
{
    // Drawn and encoded on the first call only; later calls return the same bytes, which Qt shares
    // until someone modifies them.
    static const QByteArray png = [] {
        QImage img(32, 32, QImage::Format_RGB32);
        img.fill(QColor(20, 60, 140));
        // Rows 12 to 19 and columns 4 to 27 are painted, a band of 24 by 8 pixels centred in the
        // 32 by 32 image.
        for (int y = 12; y < 20; ++y)
            for (int x = 4; x < 28; ++x)
                img.setPixel(x, y, qRgb(255, 255, 255));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The format is named because a buffer has no file name from which Qt could deduce it.
        img.save(&buffer, "PNG");
        return bytes;
    }();
    return png;
}

// Company 1 gets a logo and company 2 a null one, so both cases are present in the data.
void loadCompanies(Connection& c)
{
    Insert empresa(c, QStringLiteral("TORVA_FIS.EMPRESA"),
                   cols("CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, TIPO_PESSOA, CGC, ENDERECO, BAIRRO, CIDADE, UF, CEP, LOGOTIPO"));
    empresa({1, "KELMORAN DEMONSTRAÇÃO COBRANÇA LTDA", "Kelmoran Demonstração", "J", "12.345.678/0001-95",
             "Rua Líbero Badaró, 425", "Centro", "São Paulo", "SP", "01009-000", demoLogo()});
    empresa({2, "COMERCIAL SÃO JOÃO DEL-REI LTDA", "Comercial São João", "J", "98.765.432/0001-98",
             "Avenida Tiradentes, 1200", "Centro", "São João del-Rei", "MG", "36307-330", N});

    Insert permitidas(c, QStringLiteral("TORVA.EMPRESAS_PERMITIDAS"), cols("CODIGO_EMPRESA"));
    permitidas({1})({2});

    Insert config(c, QStringLiteral("TORVA.CONFIG_TORVA"),
                  cols("ID_CONFIG, ATIVA_LOG_AUDITORIA, CALCULO_MULTA, CALCULO_MORA, APROVACAO_PAGAMENTO"));
    config({1, 1, "METODO_A", "METODO_C", 0});

    // The first employee's username is kDemoUser, the same constant written as the user of the
    // demo's instructions and remittances, so the two stay in step. The two rows also differ in
    // PERMITE_DESFAZER_REMESSA_BANC, 1 for the demo user and 0 for the other.
    Insert funcionario(c, QStringLiteral("TORVA_RH.FUNCIONARIO"),
                       cols("CODIGO_FUNCIONARIO, NOME, USERNAME, PERMITE_DESFAZER_REMESSA_BANC"));
    funcionario({1, "Usuário Demonstração", kDemoUser, 1});
    funcionario({2, "Operador de Cobrança", "OPERADOR", 0});
}

// The client rows give a CEP and a UF but no city for the main address, so here the city is
// reached from CEP through CODIGO_CIDADE: 01035-000 leads to 3550308, São Paulo. A client added
// with a new CEP needs a row here as well.
void loadPlaces(Connection& c)
{
    Insert cidade(c, QStringLiteral("TORVA_FIN.CIDADE"), cols("CODIGO_CIDADE, NOME, UF"));
    cidade({3550308, "São Paulo", "SP"})({3162500, "São João del-Rei", "MG"})({3304557, "Rio de Janeiro", "RJ"});

    Insert cep(c, QStringLiteral("TORVA_FIN.CEP"), cols("CEP, LOGRADOURO, BAIRRO, CODIGO_CIDADE"));
    cep({"01035-000", "Rua São João", "Centro", 3550308});
    cep({"01310-100", "Avenida Paulista", "Bela Vista", 3550308});
    cep({"36307-330", "Avenida Tiradentes", "Centro", 3162500});
    cep({"20040-020", "Avenida Rio Branco", "Centro", 3304557});
}

// Loads banks, agencies and accounts, linked as account to agency to bank. dir becomes the
// remittance directory of the four file accounts; account 13 gets null there, as it does for the
// writer and reader names.
void loadBanks(Connection& c, const QString& dir)
{
    // The last value of each bank names account 10, 11 or 12, which is inserted only further down,
    // so a constraint checked row by row on that column would stop the load.
    Insert banco(c, QStringLiteral("TORVA_FIN.BANCO"),
                 cols("CODIGO_BANCO, NOME, REMESSA_COBRANCA_ELETRONICA, RETORNO_COBRANCA_ELETRONICA, LAYOUT_ARQUIVO_REMESSA, "
                      "PREFIXO_REMESSA, EXTENSAO_REMESSA, PREFIXO_RETORNO, EXTENSAO_RETORNO, DENSIDADE_GRAVACAO, "
                      "VERSAO_LEIAUTE_ARQUIVO, VERSAO_LEIAUTE_LOTE, SEQUENCIAL_CONTA_CORRENTE"));
    banco({237, "Banco Bradesco S.A.", "ex_gera_remessa_cobranca_bradesco", "ex_importa_retorno_cobranca_bradesco",
           "CNAB400", "CB", "REM", "CB", "RET", 1600, "084", "060", 10});
    banco({1, "Banco do Brasil S.A.", "ex_gera_remessa_cobranca_brasil", "ex_importa_retorno_cobranca_brasil",
           "CNAB400", "CBR", "REM", "CBR", "RET", 1600, "083", "042", 11});
    banco({341, "Itaú Unibanco S.A.", "ex_gera_remessa_cobranca_itau", "ex_importa_retorno_cobranca_itau_jan00",
           "CNAB400", "CI", "REM", "CI", "RET", 1600, "040", "030", 12});

    // Two agencies belong to bank 237: agency 1 holds accounts 10 and 13 of company 1, agency 4
    // holds account 20 of company 2.
    Insert agencia(c, QStringLiteral("TORVA_FIN.AGENCIA"), cols("SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO, NOME, CNPJ"));
    agencia({1, 237, 1234, "5", "Bradesco Agência Centro São Paulo", "60.070.080/0001-83"});
    agencia({2, 1, 3456, "7", "Banco do Brasil Agência Paulista", "33.644.924/0001-80"});
    agencia({3, 341, 789, "0", "Itaú Agência Rio Branco", "55.566.677/0001-83"});
    agencia({4, 237, 2345, "1", "Bradesco Agência São João del-Rei", "60.070.080/0001-83"});

    // The second value is the agency's key, not its code: account 10 points to agency 1, whose
    // code is 1234. The identification text repeats agency, account and digit, as
    // 00090123400123456 does with 1234, 12345 and 6, so these values have to be changed together.
    Insert conta(c, QStringLiteral("TORVA_FIN.CONTA_CORRENTE"),
                 cols("SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, CODIGO_EMPRESA, NUMERO_CONTA, DIGITO, NOME, ATIVA, "
                      "TIPO_REMESSA, LAYOUT_REMESSA, LAYOUT_RETORNO, UTILIZA_COBREBEMX, CODIGO_CEDENTE, DIGITO_CEDENTE, "
                      "IDENTIFICACAO_EMPRESA_COBRANCA, CODIGO_EMPRESA_BANCO, ACEITE_COBRANCA, NUMERACAO_REMESSA_ANUAL, "
                      "IMPRIME_SACADOR_AVALISTA, REMESSA_COBRANCA_ELETRONICA, RETORNO_COBRANCA_ELETRONICA, "
                      "VALIDA_PREFIXO_EXT_RETORNO, DIRETORIO_REMESSA_CONTA, COBRANCA_CAUCIONADA, RETORNO_DATA_BAIXA_TITULO, "
                      "IGNORAR_PREFIXO_REMESSA, IGNORAR_EXTENSAO_REMESSA"));
    // Accounts of type QK name the writer and reader of their bank.
    conta({10, 1, 1, 12345, "6", "Bradesco Cobrança Matriz", "S", "QK", 1, 1, 0, "1234567", "0",
           "00090123400123456", "4567890", "N", 0, 0, "ex_gera_remessa_cobranca_bradesco",
           "ex_importa_retorno_cobranca_bradesco", 0, dir, 0, "C", 0, 0});
    conta({11, 2, 1, 54321, "0", "Banco do Brasil Cobrança", "S", "QK", 1, 1, 0, "1234567", "8",
           "1234567", "1234567", "N", 0, 0, "ex_gera_remessa_cobranca_brasil",
           "ex_importa_retorno_cobranca_brasil", 0, dir, 0, "C", 0, 0});
    conta({12, 3, 1, 67890, "1", "Itaú Cobrança", "S", "QK", 1, 1, 0, "67890", "1",
           "0789678901", "0789678901", "N", 0, 0, "ex_gera_remessa_cobranca_itau",
           "ex_importa_retorno_cobranca_itau_jan00", 0, dir, 0, "C", 0, 0});
    conta({20, 4, 2, 23456, "2", "Bradesco Cobrança Filial", "S", "QK", 1, 1, 0, "2345678", "3",
           "00090234500234562", "5678901", "N", 0, 0, "ex_gera_remessa_cobranca_bradesco",
           "ex_importa_retorno_cobranca_bradesco", 0, dir, 0, "C", 0, 0});
    // Served by the boleto web service.
    conta({13, 1, 1, 77777, "7", "Bradesco PlugBoleto", "S", "PM", 1, 1, 0, "7777777", "1",
           "00090123400777777", "7777777", "N", 0, 0, N, N, 0, N, 0, "C", 0, 0});

    // Gives each of the five accounts one return setting with no particular carteira or settlement
    // account. Write-off type 1 and history 10 are inserted later, by loadCollectionSetup.
    Insert contaRetorno(c, QStringLiteral("TORVA_FIN.CONTA_CORRENTE_RETORNO"),
                        cols("SEQUENCIAL_CONTA_CORRENTE, CARTEIRA_BANCO, SEQUENCIAL_CONTA_LIQUIDACAO, CODIGO_TIPO_BAIXA, "
                             "CODIGO_HISTORICO_BANCARIO"));
    for (int account : {10, 11, 12, 13, 20})
        contaRetorno({account, N, N, 1, 10});
}

// Loads the codes that titles and instructions refer to, then the parameters of each company. The
// two directories go only into PARAMETROS; the directory of each account was set by loadBanks.
void loadCollectionSetup(Connection& c, const QString& remessas, const QString& retornos)
{
    // Only the Banco do Brasil row has a VARIACAO. It is kept as the text "019", as are the
    // carteira codes such as "09", because a number would lose the leading zero.
    Insert carteira(c, QStringLiteral("TORVA_FIN.CARTEIRA"),
                    cols("CODIGO_CARTEIRA, DESCRICAO, CARTEIRA_REMESSA, CARTEIRA_IMPRESSAO, TIPO_COBRANCA, INSTRUCAO_1, "
                         "INSTRUCAO_2, VARIACAO, IMPRIME_BOLETO, DIAS_DEVOLUCAO, ESPECIE_BOLETO, DIAS_PROTESTO"));
    carteira({9, "Bradesco carteira 09", "09", "09", 0, "00", "00", N, 0, 0, "DM", 0});
    carteira({17, "Banco do Brasil carteira 17", "17", "17", 0, "00", "00", "019", 0, 0, "DM", 0});
    carteira({109, "Itaú carteira 109", "109", "109", 0, "00", "00", N, 0, 0, "DM", 0});

    // Ties each kind of collection to a carteira: 1 to 9 for Bradesco, 2 to 17 for Banco do
    // Brasil, 3 to 109 for Itaú. The titles below follow it, so one on account 11 carries kind 2.
    Insert especieCobranca(c, QStringLiteral("TORVA_FIN.ESPECIE_COBRANCA"),
                           cols("ID_ESPECIE_COBRANCA, DESCRICAO, CODIGO_CARTEIRA, COBRANCA_REGISTRADA, IMPRESSAO_VENCIMENTO_FAT"));
    especieCobranca({1, "Cobrança registrada Bradesco", 9, 1, "N"});
    especieCobranca({2, "Cobrança registrada Banco do Brasil", 17, 1, "N"});
    especieCobranca({3, "Cobrança registrada Itaú", 109, 1, "N"});

    // DM and DS are flagged for bank remittance and CH is not. The demo titles use only the first
    // two.
    Insert especieTitulo(c, QStringLiteral("TORVA_FIN.ESPECIE_TITULO"), cols("CODIGO_ESPECIE, DESCRICAO, REMESSA_BANCARIA"));
    especieTitulo({"DM", "Duplicata Mercantil", 1})({"DS", "Duplicata de Serviço", 1})({"CH", "Cheque", 0});

    // Codes 1, 2, 4 and 6 have GERA_REMESSA set and are the ones the demo gives to titles; 20, 21
    // and 22 have it at 0 and describe what a bank returns. The complement type matches the texts
    // stored later: "N" for an amount such as 25,00 and "D" for a date such as 15/02/2027.
    Insert instrucao(c, QStringLiteral("TORVA_FIN.INSTRUCAO_COBRANCA"),
                     cols("CODIGO_INSTRUCAO_COBRANCA, DESCRICAO, GERA_REMESSA, TIPO_COMPLEMENTO, OCORRENCIA_PLUGBOLETO, "
                          "CAMPO_MODIFICACAO, ATUALIZA_TITULO, TIPO_MODIFICACAO"));
    // The web service's occurrence of each code: 99 registers the boletos,
    // 98 writes them off, any other code alters them and names the
    // alteration (2 a rebate, 0 a new due date). Only accounts served by the
    // service read it; file accounts send the bank codes below.
    instrucao({1, "Entrada de título", 1, N, 99, N, 0, N});
    instrucao({2, "Pedido de baixa", 1, N, 98, N, 0, N});
    instrucao({4, "Concessão de abatimento", 1, "N", 2, "A", 1, "A"});
    instrucao({6, "Alteração de vencimento", 1, "D", 0, "V", 1, "U"});
    instrucao({20, "Liquidação", 0, N, N, N, 0, N});
    instrucao({21, "Entrada confirmada", 0, N, N, N, 0, N});
    instrucao({22, "Entrada rejeitada", 0, N, N, N, 0, N});

    // Bank codes: the remittance side of 01, 02, 04, 06 and the return
    // occurrences 02 (confirmed), 03 (rejected) and 06 (settled).
    Insert instrucaoBanco(c, QStringLiteral("TORVA_FIN.INSTRUCAO_BANCO"),
                          cols("CODIGO_BANCO, CODIGO_INSTRUCAO, CODIGO_INSTRUCAO_COBRANCA, DESCRICAO, NAO_ENVIAR, "
                               "AGUARDA_CONFIRMACAO_ENTRADA, LIQUIDA_TITULO, RETORNA_TIT_CARTEIRA_COBRANCA"));
    // Seven rows for each of the three banks. A bank code alone does not identify a row: 6 stands
    // for both the new due date (internal code 6) and the settlement (internal code 20), and 2 for
    // both the write-off request and the confirmed entry. A lookup by bank code therefore has to
    // know which direction it serves.
    for (int bank : {237, 1, 341}) {
        instrucaoBanco({bank, 1, 1, "Remessa", 0, 0, 0, 0});
        instrucaoBanco({bank, 2, 2, "Pedido de baixa", 0, 0, 0, 0});
        instrucaoBanco({bank, 4, 4, "Concessão de abatimento", 0, 0, 0, 0});
        instrucaoBanco({bank, 6, 6, "Alteração de vencimento", 0, 0, 0, 0});
        // The one row of the seven with LIQUIDA_TITULO set.
        instrucaoBanco({bank, 6, 20, "Liquidação", 0, 0, 1, 0});
        instrucaoBanco({bank, 2, 21, "Entrada confirmada", 0, 0, 0, 0});
        instrucaoBanco({bank, 3, 22, "Entrada rejeitada", 0, 0, 0, 0});
    }

    // Type 1 is the write-off that the accounts' return settings and the company parameters name;
    // type 2 is the one the parameters give for discounted duplicatas.
    Insert tipoBaixa(c, QStringLiteral("TORVA_FIN.TIPO_BAIXA"), cols("CODIGO_TIPO_BAIXA, DESCRICAO, TIPO"));
    tipoBaixa({1, "Liquidação normal", "N"})({2, "Desconto de duplicata", "D"});

    Insert historico(c, QStringLiteral("TORVA_FIN.HISTORICO_BANCARIO"), cols("CODIGO_HISTORICO, DESCRICAO, CODIGO_ESPECIE_MOVIMENTO"));
    historico({10, "Recebimento de cobrança bancária", "CRE"});

    // One row per company, differing only in the keys. The values point back to rows above:
    // instruction 2 for a write-off, 4 for an abatement, history 10, write-off types 1 and 2.
    // TIPO_DESCONTO_COBRANCA starts as "N" and loadShowcase changes it to "S".
    Insert parametros(c, QStringLiteral("TORVA_FIN.PARAMETROS"),
                      cols("ID_PARAMETRO, CODIGO_EMPRESA, DIRETORIO_REMESSA, DIRETORIO_RETORNO, BANCO_PADRAO, "
                           "CODIGO_INSTRUCAO_BAIXA_BANCO, INSTRUCAO_ABATIMENTO_COBRANCA, TIPO_ACRESCIMO_COBRANCA, "
                           "TIPO_DESCONTO_COBRANCA, REC_ACRESCIMO1, REC_DESCONTO1, TIPO_BAIXA_DESCONTO_DUPLICATA, "
                           "CODIGO_HISTORICO, CODIGO_TIPO_BAIXA"));
    parametros({1, 1, remessas, retornos, 237, 2, 4, "S", "N", 3101, 4101, 2, 10, 1});
    parametros({2, 2, remessas, retornos, 237, 2, 4, "S", "N", 3101, 4101, 2, 10, 1});
}

// Loads three clients, five titles and one pending entry per title, spread over accounts 10, 11,
// 12 and 20. Account 13 gets none until the showcase.
void loadReceivables(Connection& c)
{
    // Client 101 is the one with a separate billing address: the main one is in RJ and the billing
    // one in São Paulo. The other two leave the billing columns null, so both cases can be seen.
    Insert cliente(c, QStringLiteral("TORVA_FIN.CLIENTE"),
                   cols("CODIGO_CLIENTE, RAZAO_SOCIAL, NOME_FANTAZIA, TIPO_PESSOA, CGC, ENDERECO, NUMERO, BAIRRO, CEP, UF, "
                        "FONE, ENDERECO_COBRANCA, NUMERO_COBRANCA, BAIRRO_COBRANCA, CIDADE_COBRANCA, UF_COBRANCA, "
                        "CEP_COBRANCA, FONE_COBRANCA"));
    cliente({100, "Comércio de Tecidos São João Ltda", "Tecidos São João", "J", "55.566.677/0001-83", "Rua São João", "250",
             "Centro", "01035-000", "SP", "(11) 3333-4444", N, N, N, N, N, N, N});
    cliente({101, "Maria da Conceição Araújo", N, "F", "123.456.789-09", "Rua Dr. Ângelo Müller", "12", "Jardim América",
             "20040-020", "RJ", "(21) 2222-1111", "Avenida Paulista", "1000", "Bela Vista", "São Paulo", "SP",
             "01310-100", "(11) 98888-7777"});
    cliente({102, "João Brandão Assunção", N, "F", "111.444.777-35", "Avenida Tiradentes", "88", "Centro", "36307-330",
             "MG", "(32) 3371-0000", N, N, N, N, N, N, N});

    // Bradesco bank numbers are padded with zeros to eleven characters, those of the other banks
    // are not. The workbench benchmark expects exactly one instruction beyond its own on account
    // 10, so a second pending title there would upset its count. Title 1001 is the fullest case,
    // with a fine, daily interest, a discount with its last day and a note of two lines.
    Insert titulo(c, QStringLiteral("TORVA_FIN.TITULO_RECEBER"),
                  cols("SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO, CODIGO_BANCO, CODIGO_EMPRESA, "
                       "CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, CODIGO_ESPECIE, "
                       "VALOR, MULTA, MORA_DIARIA, DESCONTO, DATA_DESCONTO, ABATIMENTO, DATA_EMISSAO, DATA_VENCIMENTO, "
                       "DATA_VENCIMENTO_ORIGINAL, SITUACAO_APROVACAO, HOMOLOGACAO, OBSERVACAO, CODIGO_INDICE"));
    // Title 1000 is the one pending title of account 10 (Bradesco, company 1).
    titulo({1000, "NF1000-1", "00000001000", 237, 1, 1, 100, 10, 1, "DM", 150.00, 0, 0, 0, N, 0,
            D(2026, 12, 1), D(2027, 1, 15), D(2027, 1, 15), "A", 1, N, 1});
    titulo({1001, "NF1001-1", "00000001001", 237, 2, 2, 101, 20, 1, "DM", 275.50, 2.0, 0.033, 5.0, D(2027, 1, 10), 0,
            D(2026, 12, 2), D(2027, 1, 20), D(2027, 1, 20), "A", 1, "Cobrar após o vencimento\r\ncom juros", 1});
    titulo({1002, "NF12-2", "00000001002", 237, 2, 2, 102, 20, 1, "DM", 89.90, 0, 0, 0, N, 0,
            D(2026, 12, 3), D(2027, 2, 5), D(2027, 2, 5), "A", 1, N, 1});
    titulo({1003, "NF1003-1", "1003", 1, 1, 1, 101, 11, 2, "DM", 500.00, 0, 0, 0, N, 0,
            D(2026, 12, 4), D(2027, 2, 10), D(2027, 2, 10), "A", 1, N, 1});
    titulo({1004, "NF1004-1", "1004", 341, 1, 1, 102, 12, 3, "DS", 320.00, 0, 0, 0, N, 0,
            D(2026, 12, 5), D(2027, 2, 15), D(2027, 2, 15), "A", 1, N, 1});

    // Title 1001 has an authorised invoice.
    Insert notaFiscal(c, QStringLiteral("TORVA_NFE.NOTA_FISCAL"),
                      cols("ID_NOTA_FISCAL, SITUACAO, FORMA_EMISSAO, CHAVE_ACESSO, NUMERO_DOCUMENTO, SERIE"));
    notaFiscal({1, "A", 1, "35261298765432000198550010000001231000001234", 123, "1"});
    Insert notaSaida(c, QStringLiteral("TORVA_MAT.NOTA_SAIDA"),
                     cols("SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, DATA_EMISSAO, VALOR_TOTAL, CHAVE_ACESSO_NFE, "
                          "SITUACAO, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO"));
    notaSaida({1, 2, "123", "1", D(2026, 12, 2), 275.50, "35261298765432000198550010000001231000001234", "A", 1, N});
    Insert relacionamento(c, QStringLiteral("TORVA_FIN.RELACIONAMENTO_TITULO_RECEBER"),
                          cols("SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PEDIDO"));
    relacionamento({1001, 1, N});

    // Pending "Entrada de título" instructions (no remittance yet), one per title.
    Insert instrucaoTitulo(c, QStringLiteral("TORVA_FIN.INSTRUCAO_TITULO"),
                           cols("SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_REMESSA, CODIGO_INSTRUCAO_COBRANCA, "
                                "SEQUENCIAL_TITULO_RECEBER, DATA, USUARIO, COMPLEMENTO, SITUACAO_APROVACAO"));
    // Moves on with each title, so the instruction dates run from 1 December for title 1000 to 5
    // December for title 1004, the same days the titles were issued.
    int day = 1;
    for (int title : {1000, 1001, 1002, 1003, 1004})
        instrucaoTitulo({c.nextVal(QStringLiteral("TORVA_FIN.SQ_INSTRUCAO_TITULO")), N, 1, title, D(2026, 12, day++),
                         kDemoUser, N, "A"});
}

// --- The showcase: enough rows to see every window at work -------------------

// One receivable title of the showcase.
struct Titulo {
    // The tables below fill this struct by position, so the fields must keep this order. The keys
    // are literals from 3001 up, clear of the base load's 1000 to 1004.
    int chave;
    const char* numero;
    const char* nossoNumero;
    int banco;
    // Written to both CODIGO_EMPRESA and CODIGO_EMPRESA_LOCAL.
    int empresa;
    int cliente;
    // The account's key, such as 10, not its number 12345. It has to agree with banco, empresa and
    // especieCobranca, since nothing here checks them against each other.
    int conta;
    int especieCobranca;
    const char* especie;
    double valor;
    double multa;        // percent
    double moraDiaria;   // percent a day
    double desconto;     // percent, until dataDesconto
    // N wherever desconto is 0. With a discount it holds the last day it applies: title 3011 takes
    // 2 percent off 1890.00, which is 37.80, until 20 January 2027.
    QVariant dataDesconto;
    // An amount of money, unlike the percentages above it. For title 3001 it is 25.00, the figure
    // its pending abatement instruction carries as "25,00".
    double abatimento;
    QVariant emissao;
    QVariant vencimento;
    // N when the due date never moved; poe then stores vencimento in its place, so the column is
    // filled for each title.
    QVariant vencimentoOriginal;
    const char* idServico;  // set once the boleto web service registered the title
};

// A remittance already generated and sent, holding the entries of titles
// now registered at the bank. As one made in the workbench, it carries the
// server's date and time it was created and the day it was sent.
int remessaEnviada(Connection& c, int empresa, int banco, int conta, int numero, const QDateTime& criada,
                   const QString& arquivo)
{
    // The key comes from the sequence and is returned, so that the entries sent in this remittance
    // can be linked to it.
    const int chave = int(c.nextVal(QStringLiteral("TORVA_FIN.SQ_REMESSA")));
    Insert remessa(c, QStringLiteral("TORVA_FIN.REMESSA"),
                   cols("SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA, NUMERO_REMESSA, NOME_ARQUIVO, DATA_ENVIO, "
                        "USUARIO, SEQUENCIAL_CONTA_CORRENTE"));
    // The time is dropped for the day of sending, while DATA keeps it: a remittance created on 20
    // November at 09:14:37 is recorded as sent on 20 November at midnight.
    const QVariant enviada = QDateTime(criada.date(), QTime(0, 0));
    // Only the file's path is recorded; no file is written here.
    remessa({chave, empresa, banco, criada, numero, arquivo, enviada, kDemoUser, conta});
    return chave;
}

// Needs the rows of loadDemoData: the accounts, the codes, clients 100 to 102 and the parameters
// it updates for both companies. Clients and titles have fixed keys, so it expects a database
// where it has not run yet.
void loadShowcase(Connection& c, const QString& remessas)
{
    // The demo firms accept the discounts and abatements the bank grants:
    // a title paid early, less its discount, is settled rather than held back.
    c.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.PARAMETROS SET TIPO_DESCONTO_COBRANCA = 'S'"));

    Insert cliente(c, QStringLiteral("TORVA_FIN.CLIENTE"),
                   cols("CODIGO_CLIENTE, RAZAO_SOCIAL, NOME_FANTAZIA, TIPO_PESSOA, CGC, ENDERECO, NUMERO, BAIRRO, CEP, UF, FONE"));
    cliente({200, "Distribuidora Paulista de Alimentos Ltda", "Paulista Alimentos", "J", "11.222.333/0001-81",
             "Avenida Paulista", "1500", "Bela Vista", "01310-100", "SP", "(11) 3145-2000"});
    cliente({201, "Ferragens Bom Retiro Ltda", "Ferragens Bom Retiro", "J", "23.456.789/0001-95", "Rua São João", "730",
             "Centro", "01035-000", "SP", "(11) 3222-9090"});
    cliente({202, "Ana Beatriz Gonçalves", N, "F", "529.982.247-25", "Avenida Rio Branco", "156", "Centro", "20040-020",
             "RJ", "(21) 99876-5432"});
    cliente({203, "Papelaria Santa Efigênia ME", "Papelaria Santa Efigênia", "J", "34.567.812/0001-35", "Rua São João",
             "1020", "Centro", "01035-000", "SP", "(11) 3331-7788"});
    cliente({204, "José Antônio Ribeiro", N, "F", "390.533.447-05", "Avenida Tiradentes", "410", "Centro", "36307-330",
             "MG", "(32) 3371-4455"});
    cliente({205, "Construtora Vale do Paraíba Ltda", "Vale do Paraíba", "J", "45.678.123/0001-14", "Avenida Paulista",
             "2100", "Bela Vista", "01310-100", "SP", "(11) 3251-6000"});

    Insert titulo(c, QStringLiteral("TORVA_FIN.TITULO_RECEBER"),
                  cols("SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO, CODIGO_BANCO, CODIGO_EMPRESA, "
                       "CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, CODIGO_ESPECIE, "
                       "VALOR, MULTA, MORA_DIARIA, DESCONTO, DATA_DESCONTO, ABATIMENTO, DATA_EMISSAO, DATA_VENCIMENTO, "
                       "DATA_VENCIMENTO_ORIGINAL, SITUACAO_APROVACAO, HOMOLOGACAO, CODIGO_INDICE, ID_INTEGRACAO_PLUGBOLETO"));
    // Inserts one title without any instruction. The columns that do not vary are filled here:
    // approval "A", homologation 1 and index 1.
    const auto poe = [&titulo](const Titulo& t) {
        titulo({t.chave, t.numero, t.nossoNumero, t.banco, t.empresa, t.empresa, t.cliente, t.conta, t.especieCobranca,
                t.especie, t.valor, t.multa, t.moraDiaria, t.desconto, t.dataDesconto, t.abatimento, t.emissao, t.vencimento,
                t.vencimentoOriginal.isNull() ? t.vencimento : t.vencimentoOriginal, "A", 1, 1,
                t.idServico ? QVariant(QString::fromLatin1(t.idServico)) : N});
    };
    // One prepared statement serves all the instructions of the showcase, through the lambda
    // below.
    Insert instrucao(c, QStringLiteral("TORVA_FIN.INSTRUCAO_TITULO"),
                     cols("SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_REMESSA, CODIGO_INSTRUCAO_COBRANCA, "
                          "SEQUENCIAL_TITULO_RECEBER, DATA, USUARIO, COMPLEMENTO, SITUACAO_APROVACAO"));
    // Adds one instruction to a title, pending when remessa is N. Code 2, a write-off, is called
    // without a complement and stores null.
    const auto instrui = [&](const QVariant& remessa, int codigo, int chaveTitulo, const QVariant& data,
                             const QVariant& complemento = N) {
        instrucao({c.nextVal(QStringLiteral("TORVA_FIN.SQ_INSTRUCAO_TITULO")), remessa, codigo, chaveTitulo, data, kDemoUser,
                   complemento, "A"});
    };
    // Titles and their entries: sent in remessa on data, or pending since their issue (remessa null).
    const auto entradas = [&](const auto& titulos, const QVariant& remessa, const QVariant& data) {
        // The titles come in as a reference to an array, which keeps its length, so tables of
        // different sizes can be passed without a count.
        for (const Titulo& t : titulos) {
            poe(t);
            // For a pending entry data is ignored, which is why those calls pass N twice.
            instrui(remessa, 1, t.chave, remessa.isNull() ? t.emissao : data);
        }
    };
    // Joins the name to the remittance directory; nothing is created on disk.
    const auto arquivo = [&remessas](const char* nome) { return QDir(remessas).filePath(QString::fromLatin1(nome)); };

    // Bradesco 12345 (company 1). Six titles were registered in November's
    // remittance; two now take an abatement and two a new due date. Ten new
    // titles wait for their entry, with fines, daily interest and discounts.
    const int bradesco = remessaEnviada(c, 1, 237, 10, 1, QDateTime(QDate(2026, 11, 20), QTime(9, 14, 37)), arquivo("CB2011001.REM"));
    // The titles already hold the changed values while the instructions for them are still
    // pending: 3003 was first due on 10 January and is now due on 15 February, the date its
    // instruction carries.
    const Titulo registradosBradesco[] = {
        {3001, "NF2101-1", "00000003001", 237, 1, 200, 10, 1, "DM", 1250.00, 2.0, 0.033, 0, N, 25.00, D(2026, 11, 18), D(2026, 12, 28), N, nullptr},
        {3002, "NF2102-1", "00000003002", 237, 1, 201, 10, 1, "DM", 486.30, 2.0, 0.033, 0, N, 10.00, D(2026, 11, 18), D(2027, 1, 5), N, nullptr},
        {3003, "NF2103-1", "00000003003", 237, 1, 203, 10, 1, "DM", 732.00, 0, 0, 0, N, 0, D(2026, 11, 19), D(2027, 2, 15), D(2027, 1, 10), nullptr},
        {3004, "NF2104-1", "00000003004", 237, 1, 205, 10, 1, "DS", 3980.00, 2.0, 0.05, 0, N, 0, D(2026, 11, 19), D(2027, 2, 26), D(2027, 1, 12), nullptr},
        {3005, "NF2105-1", "00000003005", 237, 1, 202, 10, 1, "DM", 215.90, 0, 0, 0, N, 0, D(2026, 11, 19), D(2027, 1, 15), N, nullptr},
        {3006, "NF2106-1", "00000003006", 237, 1, 204, 10, 1, "DM", 640.00, 2.0, 0.033, 0, N, 0, D(2026, 11, 20), D(2027, 1, 20), N, nullptr},
    };
    // The entries are dated the day before their remittance was created, here 19 November for one
    // of 20 November. The other three accounts with a remittance follow the same pattern.
    entradas(registradosBradesco, bradesco, D(2026, 11, 19));
    // Complements are text with a decimal comma or a day/month/year date, and must say the same as
    // the title's own column, such as 10.00 for 3002 and 26 February for 3004.
    instrui(N, 4, 3001, D(2026, 12, 10), QStringLiteral("25,00"));
    instrui(N, 4, 3002, D(2026, 12, 11), QStringLiteral("10,00"));
    instrui(N, 6, 3003, D(2026, 12, 11), QStringLiteral("15/02/2027"));
    instrui(N, 6, 3004, D(2026, 12, 14), QStringLiteral("26/02/2027"));
    // 3011 and 3012 share client, issue date and amount and fall due 30 days apart, like two
    // instalments of one sale. The last three titles belong to clients 101, 102 and 100 of the
    // base load.
    const Titulo novosBradesco[] = {
        {3011, "NF2201-1", "00000003011", 237, 1, 200, 10, 1, "DM", 1890.00, 2.0, 0.033, 2.0, D(2027, 1, 20), 0, D(2026, 12, 8), D(2027, 1, 25), N, nullptr},
        {3012, "NF2201-2", "00000003012", 237, 1, 200, 10, 1, "DM", 1890.00, 2.0, 0.033, 2.0, D(2027, 2, 19), 0, D(2026, 12, 8), D(2027, 2, 24), N, nullptr},
        {3013, "NF2202-1", "00000003013", 237, 1, 201, 10, 1, "DM", 352.75, 2.0, 0.033, 0, N, 0, D(2026, 12, 9), D(2027, 1, 8), N, nullptr},
        {3014, "NF2203-1", "00000003014", 237, 1, 202, 10, 1, "DS", 180.00, 0, 0, 0, N, 0, D(2026, 12, 9), D(2027, 1, 11), N, nullptr},
        {3015, "NF2204-1", "00000003015", 237, 1, 203, 10, 1, "DM", 96.40, 10.0, 0.1, 0, N, 0, D(2026, 12, 10), D(2027, 1, 12), N, nullptr},
        {3016, "NF2205-1", "00000003016", 237, 1, 204, 10, 1, "DM", 2450.00, 2.0, 0.033, 2.0, D(2027, 1, 10), 0, D(2026, 12, 10), D(2027, 1, 15), N, nullptr},
        {3017, "NF2206-1", "00000003017", 237, 1, 205, 10, 1, "DS", 12800.00, 2.0, 0.033, 2.0, D(2027, 1, 25), 0, D(2026, 12, 11), D(2027, 1, 30), N, nullptr},
        {3018, "NF2207-1", "00000003018", 237, 1, 101, 10, 1, "DM", 410.10, 0, 0, 0, N, 0, D(2026, 12, 14), D(2027, 1, 18), N, nullptr},
        {3019, "NF2208-1", "00000003019", 237, 1, 102, 10, 1, "DM", 77.00, 2.0, 0.033, 0, N, 0, D(2026, 12, 15), D(2027, 1, 19), N, nullptr},
        {3020, "NF2209-1", "00000003020", 237, 1, 100, 10, 1, "DM", 5235.60, 2.0, 0.05, 1.5, D(2027, 1, 28), 0, D(2026, 12, 16), D(2027, 2, 2), N, nullptr},
    };
    // Account 10 now has 15 pending instructions: these ten entries, the four changes above and
    // the base load's title 1000.
    entradas(novosBradesco, N, N);

    // Banco do Brasil 54321 (company 1): three titles registered, one now
    // written off and one abated; four new entries.
    const int brasil = remessaEnviada(c, 1, 1, 11, 1, QDateTime(QDate(2026, 11, 25), QTime(10, 2, 11)), arquivo("CBR2511001.REM"));
    // Only 3032 has an abatement, 30.00, repeated as "30,00" in its instruction below.
    const Titulo registradosBrasil[] = {
        {3031, "NF2301-1", "3031", 1, 1, 200, 11, 2, "DM", 870.00, 2.0, 0.033, 0, N, 0, D(2026, 11, 24), D(2027, 1, 6), N, nullptr},
        {3032, "NF2302-1", "3032", 1, 1, 201, 11, 2, "DM", 1320.45, 2.0, 0.033, 0, N, 30.00, D(2026, 11, 24), D(2027, 1, 7), N, nullptr},
        {3033, "NF2303-1", "3033", 1, 1, 205, 11, 2, "DS", 2600.00, 0, 0, 0, N, 0, D(2026, 11, 25), D(2027, 1, 8), N, nullptr},
    };
    entradas(registradosBrasil, brasil, D(2026, 11, 24));
    // A write-off leaves the title's row as it is; the request exists only as this instruction.
    instrui(N, 2, 3031, D(2026, 12, 12));
    instrui(N, 4, 3032, D(2026, 12, 13), QStringLiteral("30,00"));
    const Titulo novosBrasil[] = {
        {3034, "NF2304-1", "3034", 1, 1, 202, 11, 2, "DM", 145.00, 2.0, 0.033, 0, N, 0, D(2026, 12, 10), D(2027, 1, 20), N, nullptr},
        {3035, "NF2305-1", "3035", 1, 1, 203, 11, 2, "DM", 689.90, 2.0, 0.033, 2.0, D(2027, 1, 15), 0, D(2026, 12, 11), D(2027, 1, 21), N, nullptr},
        {3036, "NF2306-1", "3036", 1, 1, 204, 11, 2, "DS", 950.00, 0, 0, 0, N, 0, D(2026, 12, 14), D(2027, 1, 22), N, nullptr},
        {3037, "NF2307-1", "3037", 1, 1, 100, 11, 2, "DM", 3100.00, 2.0, 0.033, 2.0, D(2027, 1, 18), 0, D(2026, 12, 15), D(2027, 1, 23), N, nullptr},
    };
    // With title 1003 of the base load, account 11 ends with seven pending instructions: five
    // entries, one write-off and one abatement.
    entradas(novosBrasil, N, N);

    // Itaú 67890 (company 1): two registered, one written off and one with a
    // new due date; four new entries.
    const int itau = remessaEnviada(c, 1, 341, 12, 1, QDateTime(QDate(2026, 11, 26), QTime(8, 47, 52)), arquivo("CI2611001.REM"));
    // Title 3042 shows a moved due date, from 5 January to 20 February, matched by the instruction
    // below; 3041 keeps its first one.
    const Titulo registradosItau[] = {
        {3041, "NF2401-1", "3041", 341, 1, 202, 12, 3, "DS", 420.00, 2.0, 0.033, 0, N, 0, D(2026, 11, 25), D(2027, 1, 4), N, nullptr},
        {3042, "NF2402-1", "3042", 341, 1, 205, 12, 3, "DS", 1780.00, 2.0, 0.033, 0, N, 0, D(2026, 11, 25), D(2027, 2, 20), D(2027, 1, 5), nullptr},
    };
    entradas(registradosItau, itau, D(2026, 11, 25));
    instrui(N, 2, 3041, D(2026, 12, 9));
    instrui(N, 6, 3042, D(2026, 12, 15), QStringLiteral("20/02/2027"));
    const Titulo novosItau[] = {
        {3043, "NF2403-1", "3043", 341, 1, 200, 12, 3, "DS", 560.00, 2.0, 0.033, 2.0, D(2027, 1, 20), 0, D(2026, 12, 9), D(2027, 1, 26), N, nullptr},
        {3044, "NF2404-1", "3044", 341, 1, 201, 12, 3, "DS", 238.15, 0, 0, 0, N, 0, D(2026, 12, 10), D(2027, 1, 27), N, nullptr},
        {3045, "NF2405-1", "3045", 341, 1, 203, 12, 3, "DS", 1200.00, 2.0, 0.033, 0, N, 0, D(2026, 12, 14), D(2027, 1, 28), N, nullptr},
        {3046, "NF2406-1", "3046", 341, 1, 101, 12, 3, "DS", 75.00, 0, 0, 0, N, 0, D(2026, 12, 16), D(2027, 1, 29), N, nullptr},
    };
    // Account 12 also reaches seven: these four, the two changes and title 1004.
    entradas(novosItau, N, N);

    // Bradesco 23456 (company 2): two registered, one written off; four new entries.
    const int filial = remessaEnviada(c, 2, 237, 20, 1, QDateTime(QDate(2026, 11, 27), QTime(16, 31, 5)), arquivo("CB2711001.REM"));
    // These titles belong to company 2 and account 20 but keep collection kind 1, since the kind
    // follows the bank's carteira and not the company.
    const Titulo registradosFilial[] = {
        {3051, "NF0501-1", "00000003051", 237, 2, 204, 20, 1, "DM", 390.00, 2.0, 0.033, 0, N, 0, D(2026, 11, 26), D(2027, 1, 9), N, nullptr},
        {3052, "NF0502-1", "00000003052", 237, 2, 102, 20, 1, "DM", 1150.00, 2.0, 0.033, 0, N, 0, D(2026, 11, 26), D(2027, 1, 16), N, nullptr},
    };
    entradas(registradosFilial, filial, D(2026, 11, 26));
    instrui(N, 2, 3051, D(2026, 12, 14));
    const Titulo novosFilial[] = {
        {3053, "NF0503-1", "00000003053", 237, 2, 204, 20, 1, "DM", 265.00, 2.0, 0.033, 0, N, 0, D(2026, 12, 11), D(2027, 1, 22), N, nullptr},
        {3054, "NF0504-1", "00000003054", 237, 2, 102, 20, 1, "DM", 1480.00, 2.0, 0.033, 2.0, D(2027, 1, 20), 0, D(2026, 12, 14), D(2027, 1, 25), N, nullptr},
        {3055, "NF0505-1", "00000003055", 237, 2, 101, 20, 1, "DS", 620.00, 0, 0, 0, N, 0, D(2026, 12, 15), D(2027, 1, 29), N, nullptr},
        {3056, "NF0506-1", "00000003056", 237, 2, 204, 20, 1, "DM", 88.80, 10.0, 0.1, 0, N, 0, D(2026, 12, 16), D(2027, 2, 1), N, nullptr},
    };
    // Account 20 has seven pending as well: these four, the write-off of 3051 and the base load's
    // titles 1001 and 1002.
    entradas(novosFilial, N, N);

    // Bradesco PlugBoleto 77777 (company 1): four entries for the web
    // service, and three registered titles: one to write off, one with a new
    // due date and one with an abatement. Every title carries the id the
    // service knows its boleto by, which each batch sends: the entries'
    // boletos were included at the service when the titles were issued.
    const Titulo servico[] = {
        {3061, "PB2501-1", "00000003061", 237, 1, 200, 13, 1, "DM", 730.00, 2.0, 0.033, 0, N, 0, D(2026, 12, 9), D(2027, 1, 19), N, "ID3061"},
        {3062, "PB2502-1", "00000003062", 237, 1, 201, 13, 1, "DM", 1045.50, 2.0, 0.033, 2.0, D(2027, 1, 15), 0, D(2026, 12, 10), D(2027, 1, 20), N, "ID3062"},
        {3063, "PB2503-1", "00000003063", 237, 1, 202, 13, 1, "DS", 199.90, 0, 0, 0, N, 0, D(2026, 12, 14), D(2027, 1, 21), N, "ID3063"},
        {3064, "PB2504-1", "00000003064", 237, 1, 205, 13, 1, "DS", 4200.00, 2.0, 0.05, 2.0, D(2027, 1, 18), 0, D(2026, 12, 15), D(2027, 1, 22), N, "ID3064"},
        {3065, "PB2401-1", "00000003065", 237, 1, 203, 13, 1, "DM", 310.00, 2.0, 0.033, 0, N, 0, D(2026, 11, 20), D(2027, 1, 5), N, "ID3065"},
        {3066, "PB2402-1", "00000003066", 237, 1, 204, 13, 1, "DM", 860.00, 2.0, 0.033, 0, N, 0, D(2026, 11, 20), D(2027, 2, 12), D(2027, 1, 12), "ID3066"},
        {3067, "PB2403-1", "00000003067", 237, 1, 205, 13, 1, "DM", 1520.00, 2.0, 0.033, 0, N, 40.00, D(2026, 11, 21), D(2027, 1, 26), N, "ID3067"},
    };
    // The titles go in through poe rather than entradas, which would give an entry instruction to
    // each of them; the last three are already registered and need only their changes.
    for (const Titulo& t : servico)
        poe(t);
    // All four entries share 15 December, the day the latest of them, 3064, was issued, so none is
    // dated before its title.
    for (int chave : {3061, 3062, 3063, 3064})
        instrui(N, 1, chave, D(2026, 12, 15));
    // Through INSTRUCAO_COBRANCA these three changes give the service occurrences 98, 0 and 2, so
    // together with the entries' 99 each occurrence in that table is used.
    instrui(N, 2, 3065, D(2026, 12, 15));
    // Agrees with the title, first due on 12 January and now on 12 February.
    instrui(N, 6, 3066, D(2026, 12, 16), QStringLiteral("12/02/2027"));
    instrui(N, 4, 3067, D(2026, 12, 16), QStringLiteral("40,00"));
}

} // namespace

// Uses the temporary folder for both remittances and returns. The path is put into the platform's
// own separators because it is stored as text in the accounts and the parameters.
void loadDemoData(Connection& c)
{
    // Directories of the in-memory demo: the system's temporary folder, which exists.
    const QString dir = QDir::toNativeSeparators(QDir::tempPath());
    loadDemoData(c, dir, dir);
}

// Loads the base set only; the showcase has to be asked for separately. remessas is used twice,
// for the accounts and for the parameters, so the two agree on where files go.
void loadDemoData(Connection& c, const QString& remessas, const QString& retornos)
{
    // The order follows most of the references: titles need the clients, accounts and codes loaded
    // before them. It is not strict, since loadBanks already names write-off and history codes
    // that loadCollectionSetup inserts next.
    loadCompanies(c);
    loadPlaces(c);
    loadBanks(c, remessas);
    loadCollectionSetup(c, remessas, retornos);
    loadReceivables(c);
}

// Call it after loadDemoData and with the same directory: here remessas only forms the recorded
// file names, while the accounts keep the directory they were loaded with.
void loadDemoShowcase(Connection& c, const QString& remessas)
{
    loadShowcase(c, remessas);
}

} // namespace hostdb
