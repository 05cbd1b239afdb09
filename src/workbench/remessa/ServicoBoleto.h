#pragma once

// The boleto web service's road of the remittance windows (accounts of type
// "PM" and "PA"). The detail window sends and views through
// TF_ArquivoRemessaDetalhe::EnviaRemessaServico and AbreRemessaAutomatica
// (ServicoBoleto.cpp). The service-remittance wizard that creates such
// remittances is not part of this installation yet: its callers call this,
// which tells the operator and ends the action silently.
[[noreturn]] void ServicoBoletoNaoConfigurado();
