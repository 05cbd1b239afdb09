// The window exports of the host contract.
#include "host/Exports.h"
#include "host/Library.h"
#include "workbench/ExibeJanela.h"
#include "workbench/remessa/TF_ArquivoRemessa.h"
#include "workbench/retorno/TF_ArquivoRetorno.h"

namespace {

// Opens a workbench's list window held in its global variable. A second
// modeless call while one is open brings it to the front; a modal window
// opened while a modeless one is open leaves the global to the modeless one
// again once it is freed.
template <class Janela>
void abreLista(Janela*& global, bool modal, const char* exportacao)
{
    kel::host::Library::process().requireConnected(exportacao);
    if (!modal && kel::workbench::TrazParaFrente(global))
        return;
    Janela* anterior = global;
    try {
        // The constructor sets the global before its own code runs.
        new Janela();
    } catch (...) {
        global = anterior;
        throw;
    }
    if (modal) {
        struct Restaura {
            Janela*& global;
            Janela* anterior;
            ~Restaura()
            {
                if (!global)
                    global = anterior;
            }
        } restaura{global, anterior};
        kel::workbench::ExibeJanela(global, true);
    } else {
        kel::workbench::ExibeJanela(global, false);
    }
}

} // namespace

extern "C" {

void Ex_F_ArquivoRemessa(void*, bool modal)
{
    abreLista(F_ArquivoRemessa, modal, "Ex_F_ArquivoRemessa");
}

void Ex_F_ArquivoRetorno(void*, bool modal)
{
    abreLista(F_ArquivoRetorno, modal, "Ex_F_ArquivoRetorno");
}

} // extern "C"
