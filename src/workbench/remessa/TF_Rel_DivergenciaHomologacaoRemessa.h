#pragma once
#include "ui/base/TFilter.h"
#include "workbench/RelatorioTabular.h"
#include <memory>

namespace kel::db {
class Connection;
class Query;
} // namespace kel::db

// The report of the divergences of the last homologation check of the
// connected user ("Divergências Homologação Remessa/Retorno").
class TF_Rel_DivergenciaHomologacaoRemessa : public TFilter {
    Q_OBJECT
public:
    explicit TF_Rel_DivergenciaHomologacaoRemessa(QWidget* owner = nullptr, kel::db::Connection* connection = nullptr);
    ~TF_Rel_DivergenciaHomologacaoRemessa() override;

    kel::db::Query* Q_DivergenciaHomologacaoBoleto;

    // The report's texts from the divergence rows.
    std::unique_ptr<kel::workbench::RelatorioTabular> MontaRelatorio();
    // Opens the rows and previews the report modally; closes the query afterwards.
    void Pr_ImprimeDivergenciaHomologacao();

    // The generation's refusal: the report window is created, the error box
    // shown, the report previewed and the window freed.
    static void RecusaComRelatorio(QWidget* dono, kel::db::Connection* connection);
};

extern TF_Rel_DivergenciaHomologacaoRemessa* F_Rel_DivergenciaHomologacaoRemessa;
