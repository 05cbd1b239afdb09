#pragma once

// The boleto web service's road of the remittance windows (accounts of type
// "PM" and "PA": the service-remittance wizard, sending a remittance). This
// installation has no client of that service yet: every entry point of that
// road calls this, which tells the operator and ends the action silently.
[[noreturn]] void ServicoBoletoNaoConfigurado();
