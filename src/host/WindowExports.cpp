// The window exports of the host contract.
#include "host/Exports.h"
#include "host/Library.h"
#include "workbench/ExibeJanela.h"
#include "workbench/remessa/TF_ArquivoRemessa.h"

extern "C" {

void Ex_F_ArquivoRemessa(void*, bool modal)
{
    kel::host::Library::process().requireConnected("Ex_F_ArquivoRemessa");
    if (!modal && kel::workbench::TrazParaFrente(F_ArquivoRemessa))
        return;
    // A modal window opened while a modeless one is open leaves the global
    // to the modeless one again once it is freed.
    TF_ArquivoRemessa* anterior = F_ArquivoRemessa;
    try {
        // The constructor sets F_ArquivoRemessa before its own code runs.
        new TF_ArquivoRemessa();
    } catch (...) {
        F_ArquivoRemessa = anterior;
        throw;
    }
    if (modal) {
        struct Restaura {
            TF_ArquivoRemessa* anterior;
            ~Restaura()
            {
                if (!F_ArquivoRemessa)
                    F_ArquivoRemessa = anterior;
            }
        } restaura{anterior};
        kel::workbench::ExibeJanela(F_ArquivoRemessa, true);
    } else {
        kel::workbench::ExibeJanela(F_ArquivoRemessa, false);
    }
}

} // extern "C"
