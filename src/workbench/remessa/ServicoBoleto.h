#pragma once

// The boleto web service's road of the remittance windows (accounts of type
// "PM" and "PA"). The detail window sends and views through
// TF_ArquivoRemessaDetalhe::EnviaRemessaServico and AbreRemessaAutomatica
// (ServicoBoleto.cpp); the service-remittance wizard that creates such
// remittances is TF_RemessaPlugBoleto.
