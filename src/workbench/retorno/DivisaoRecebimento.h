#pragma once
#include <QVariant>
#include <QtGlobal>

// How the amount a bank says a payer paid for a title splits into the gross
// amount settled on the title, the surcharge and the discount: alike for the
// lines of a bank's file and the lines of the boleto web service.
namespace kel::retorno {

struct DivisaoRecebimento {
    double bruto = 0;
    double acrescimo = 0;
    double desconto = 0;
};

// `aberto` is the title's open value and `pago` the amount paid.
// `percentualDesconto` is the title's discount percentage when the payment
// may take it (paid by the discount date, the title without a receipt yet),
// else 0. Amounts come back in cents.
//
// A payment above the open value settles it and the rest is a surcharge. A
// payment that may take the title's discount took only what the payer did
// not pay, up to the percentage: a payer who paid the whole value took none,
// and the gross never passes the open value. Otherwise a part payment settles
// the whole title with the rest as a discount.
DivisaoRecebimento divideRecebimento(double aberto, double pago, double percentualDesconto);

// Whether a payment of `pago` on a title open by `aberto`, moved on
// `movimento`, falls within the title's discount of `percentual` per cent up
// to `limite` (the title's discount date): paid within the open value, by
// that date (a missing date counts as the earliest day). The discount is
// then taken only by a title without a receipt yet, which the caller asks
// last: it costs a read. The line's completion splits its payment by this
// rule, and the processing asks it again under the lock.
bool pagoNoPrazoDoDesconto(double aberto, double pago, const QVariant& movimento, const QVariant& limite, double percentual);

// A title's discount of `percentual` per cent on a value of
// `valorEmCentavos`, in cents: value × percentage / 100 on the exact decimal
// amounts (the percentage to six places), rounded to the cent half away from
// zero, as the remittance's amounts are (777,40 at 2,5 % is 19,44).
qint64 descontoEmCentavos(qint64 valorEmCentavos, double percentual);

} // namespace kel::retorno
