#pragma once
// One batch's way to the service, inside the batch operations of
// U_PlugBoleto: how far it went decides what becomes of its remittance's
// mark, and what the operator is told once the service may hold it.
#include "boleto_service/U_PlugBoleto.h"
#include <functional>

namespace kel::db {
class DbError;
}

namespace kel::plugboleto {

class PlugBoleto::Envio {
public:
    // lote: "registro", "baixa" or "alteração"; ids: the boletos sent.
    Envio(PlugBoleto& pb, QString lote, QStringList ids);
    ~Envio();
    Envio(const Envio&) = delete;
    Envio& operator=(const Envio&) = delete;

    // Runs what follows the service's answer. A failure in it before the
    // answer is recorded is told as what the service accepted and what could
    // not be recorded (never "nada foi gravado"); a failure after it passes.
    void depoisDaResposta(const std::function<void()>& passo);

    Etapa etapa = Etapa::AntesDoEnvio;
    QString lote;
    QStringList ids;
    QString protocolo;
    int remessa = 0;

private:
    PlugBoleto& m_pb;
};

// The reason a database failure gives, without saying what was kept: the
// step that meets it tells that itself.
QString motivoDoBanco(const kel::db::DbError& e);

// The batch a remittance's MENSAGEM says is waiting for its result, if any
// (the remittance's SITUACAO still empty).
std::optional<LotePendente> lotePendenteDe(const QString& mensagem);

// "00123, 00124" (the first ten, then how many more).
QString listaDeIds(const QStringList& ids);

} // namespace kel::plugboleto
