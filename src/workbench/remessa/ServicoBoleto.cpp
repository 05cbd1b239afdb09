// The boleto web service's road of the remittance detail window: accounts of
// type "PM" (the service makes the bank file) and "PA" (the service sends it
// to the bank) send their instructions in batches instead of a file.
#include "workbench/remessa/ServicoBoleto.h"
#include "boleto_service/U_Notify7.h"
#include "boleto_service/U_PlugBoleto.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Mensagem.h"
#include "workbench/ExibeJanela.h"
#include "workbench/remessa/TF_ArquivoRemessa.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include <QDesktopServices>
#include <QDir>
#include <QSaveFile>
#include <QToolButton>
#include <QUrl>

using kel::db::Query;
namespace pb = kel::plugboleto;

namespace {

pb::Ambiente ambienteDaJanela(kel::db::Connection* conexao)
{
    pb::Ambiente a = pb::ambienteDe(conexao);
    a.hoje = [] { return kel::workbench::RelogioLocal()().date(); };
    return a;
}

const int kChaveTitulos = 7;

} // namespace

void TF_ArquivoRemessaDetalhe::EnviaRemessaServico()
{
    kel::db::Connection& db = *connection();
    kel::data::ClientDataSet& l = *F_ArquivoRemessa->Main_CDS;
    const double remessa = l.FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat();
    const int empresa = l.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsInteger();
    const pb::Modo modo = TipoRemessaConta() == QLatin1String("PA") ? pb::Modo::Automatico : pb::Modo::Manual;
    pb::PlugBoleto servico(ambienteDaJanela(&db));

    // The list shows again what the service recorded, on the same row.
    struct Depois {
        TF_ArquivoRemessaDetalhe* janela;
        kel::db::Connection& db;
        double remessa;
        ~Depois()
        {
            try {
                db.ExecSQL(QStringLiteral("DELETE TORVA.CLAUSULA_IN WHERE CHAVE = :1"), {kChaveTitulos});
                janela->MostraFalhas();
                kel::data::ClientDataSet& lista = *F_ArquivoRemessa->Main_CDS;
                if (lista.State() == kel::data::DataSetState::Browse) {
                    lista.Close();
                    lista.Open();
                    lista.Locate(QStringLiteral("SEQUENCIAL_REMESSA"), remessa);
                    // Sent by this click or by another operator: the buttons
                    // (adding and removing too) follow what the row holds now.
                    janela->atualizaBotoes();
                }
            } catch (...) {
            }
        }
    } depois{this, db, remessa};

    // A batch whose result the service had not made yet is asked for again
    // instead of being sent twice.
    if (servico.ProtocoloPendente(int(remessa))) {
        servico.ConsultaLotePendente(int(remessa), empresa);
        return;
    }

    // a. The service occurrence of the instruction type.
    if (CDS_InstrucaoTitulo->Active())
        CDS_InstrucaoTitulo->Close();
    CDS_InstrucaoTitulo->Open();
    CDS_InstrucaoTitulo->First();
    QVariant lida;
    if (!CDS_InstrucaoTitulo->Eof())
        lida = db.ExecSQLScalar(QStringLiteral("SELECT OCORRENCIA_PLUGBOLETO FROM TORVA_FIN.INSTRUCAO_COBRANCA "
                                               "WHERE CODIGO_INSTRUCAO_COBRANCA = :1"),
                                {CDS_InstrucaoTitulo->FieldByName(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA")).AsFloat()});
    const int ocorrencia = lida.toInt();
    // b. It must be one the service knows. A code without an occurrence is
    // none: read as 0 it would pass for the due-date alteration, whose type
    // is 0, and change the boletos' due dates.
    if (lida.isNull()
        || db.ExecSQLScalar(QStringLiteral("SELECT OCORRENCIA_PLUGBOLETO FROM TORVA_FIN.V_TIPO_INSTRUCAO_PLUGBOLETO "
                                           "WHERE OCORRENCIA_PLUGBOLETO = :CODIGO_OCORRENCIA"),
                            {ocorrencia})
               .isNull()) {
        ExibeMensagem(QStringLiteral("Esse Tipo de Instrução não esta Cadastrada! Verifique"), alerta);
        kel::ui::Abort();
    }

    // c. An alteration. The remittance is read again and marked as being
    // sent before anything goes out (refused or asked about when another
    // operator sent it or its last send has no recorded answer).
    if (ocorrencia != 98 && ocorrencia != 99) {
        servico.MarcaEnvio(int(remessa), QStringLiteral("alteração de %1 boleto(s)").arg(CDS_InstrucaoTitulo->RecordCount()));
        servico.AlteraBoletosLote(*CDS_InstrucaoTitulo, ocorrencia, modo);
        return;
    }

    // d. Registration (99) or write-off (98) of the remittance's titles.
    db.ExecSQL(QStringLiteral("DELETE TORVA.CLAUSULA_IN WHERE CHAVE = :1"), {kChaveTitulos});
    for (CDS_InstrucaoTitulo->First(); !CDS_InstrucaoTitulo->Eof(); CDS_InstrucaoTitulo->Next())
        db.ExecSQL(QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (:1, :2)"),
                   {kChaveTitulos, CDS_InstrucaoTitulo->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsFloat()});
    Query titulos(&db);
    titulos.setSQL(QStringLiteral("SELECT T.ID_INTEGRACAO_PLUGBOLETO, T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO "
                                  "FROM TORVA_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER IN "
                                  "(SELECT C.NUMERO FROM TORVA.CLAUSULA_IN C WHERE C.CHAVE = 7) "
                                  "ORDER BY T.SEQUENCIAL_TITULO_RECEBER"));
    titulos.Open();
    QStringList ids;
    QStringList semId;
    for (titulos.First(); !titulos.Eof(); titulos.Next()) {
        const QString id = titulos.FieldByName(QStringLiteral("ID_INTEGRACAO_PLUGBOLETO")).AsString().trimmed();
        if (id.isEmpty())
            semId << titulos.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString();
        else
            ids << id;
    }
    // A title the service does not know cannot go in a batch.
    if (!semId.isEmpty()) {
        ExibeMensagem(QStringLiteral("Títulos sem identificação no PlugBoleto (ID_INTEGRACAO_PLUGBOLETO): nada foi enviado.\r")
                          + semId.join(QLatin1Char('\r')),
                      alerta);
        kel::ui::Abort();
    }
    if (ids.isEmpty())
        return;
    servico.MarcaEnvio(int(remessa), QStringLiteral("%1 de %2 boleto(s)")
                                         .arg(ocorrencia == 98 ? QStringLiteral("baixa") : QStringLiteral("registro"))
                                         .arg(ids.size()));
    if (ocorrencia == 98)
        servico.BaixaBoletosLote(ids, int(remessa), modo, empresa);
    else
        servico.GeraRemessaLote(ids, int(remessa), modo, empresa);
}

void TF_ArquivoRemessaDetalhe::AbreRemessaAutomatica()
{
    // The text sent, written out for the operator to read.
    Query q(connection());
    q.setSQL(QStringLiteral("SELECT /*PRG# 7572*/ ARQUIVO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :REMESSA"));
    const double remessa = CDS_InstrucaoTitulo->Active() && !CDS_InstrucaoTitulo->IsEmpty()
                               ? CDS_InstrucaoTitulo->FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat()
                               : F_ArquivoRemessa->Main_CDS->FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat();
    q.ParamByName(QStringLiteral("REMESSA")).setAsFloat(remessa);
    q.Open();
    const QString texto = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("ARQUIVO")).AsString();
    const QString pasta = ambienteDaJanela(connection()).pastaDados;
    QDir().mkpath(pasta);
    QSaveFile arquivo(QDir(pasta).filePath(QStringLiteral("KELMORANAutomatica.txt")));
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(texto.toUtf8() + "\r\n") < 0 || !arquivo.commit()) {
        ExibeMensagem(QStringLiteral("Não foi possível gravar \"%1\": %2")
                          .arg(QDir::toNativeSeparators(arquivo.fileName()), arquivo.errorString()),
                      erro);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo.fileName()));
}

void TF_ArquivoRemessa::B_XMLClick()
{
    // The company's manager settings come first, whatever the row.
    kel::plugboleto::EnvioXmlNotas envio(*connection());
    const kel::plugboleto::ParametrosEdoc edoc = envio.LeParametrosEdoc(int(EmpresaSelecionada()));
    if (!Main_CDS->Active() || Main_CDS->IsEmpty())
        return;
    envio.EnviaXmlNotas(Main_CDS->FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsInteger(), edoc);
}
