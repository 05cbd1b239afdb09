#pragma once
#include <QString>
#include <cstddef>
#include <exception>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace kel::db {
class Connection;
}
namespace kel::data {
class ClientDataSet;
}

// The steps a processing run of a return takes alike whether its lines came
// from the bank's file or from the boleto web service: checking a line's
// complement, the log row's counters, the file set aside, the closing
// messages and the return list's row saved.
namespace kel::retorno {

// Whether the complement converts to the type its instruction asks for ("D":
// a date, "N": a number, anything else: any text); the database does the
// conversion, as it will when the instruction runs.
bool ComplementoConverte(kel::db::Connection& c, const QString& tipo, const QString& complemento);

// Writes the run's counters into the log row being edited or appended, posts
// it and returns its key. `excluidos`, when given, is the number of lines the
// run left out.
double GravaContadoresLog(kel::data::ClientDataSet& log, int importados, int rejeitados, int processado,
                          std::optional<int> excluidos = std::nullopt);

// A processed file is renamed to ".BAK" beside itself unless that name is
// taken; a file that is gone or cannot be moved stays as it is.
void RenomeiaArquivoProcessado(const QString& arquivo);

// Whether the failure is the operator's silent abort (to pass on as it is).
bool AbortoSilencioso(const std::exception_ptr& falha);

// "Processamento concluído!" with the count of lines posted.
void AvisaProcessamentoConcluido(int processadas);

// The closing messages of a rejected run: the instruction whose complement
// did not fit (when one stopped it, >= 0) and the count of lines rejected.
void AvisaInconsistencias(int complementoInvalido, std::size_t rejeitadas);

// The return list's row, when it is being edited, is posted and applied.
void GravaLinhaDaLista(kel::data::ClientDataSet* lista);

// The return list's row as the database holds it: what a run put on it and
// did not write (its edit, its pending changes) is dropped.
void DesfazLinhaDaLista(kel::data::ClientDataSet* lista);

// The controls of a run, disabled while it runs (the run lets the window
// process its events, never the operator's input). A run that ends without
// handing them over to its screen (`entrega`: the screen set them as the
// database now says) gets them back as they were (`devolve`, or on leaving).
// The window's own controls (`daJanela`: new, save, leave, details), which
// no run changes, are drawn disabled as well until the run's screen is up to
// date, and always get back as they were (`devolve`, or on leaving), also
// when the others were handed over.
class ControlesDaExecucao {
public:
    explicit ControlesDaExecucao(std::initializer_list<QWidget*> controles, std::initializer_list<QWidget*> daJanela = {});
    ~ControlesDaExecucao();
    ControlesDaExecucao(const ControlesDaExecucao&) = delete;
    ControlesDaExecucao& operator=(const ControlesDaExecucao&) = delete;

    void devolve();
    void entrega() { m_entregues = true; }

private:
    std::vector<std::pair<QWidget*, bool>> m_antes;
    std::size_t m_daJanela = 0;   // the window's own: the first ones of m_antes
    bool m_entregues = false;
    bool m_devolvidos = false;
};

} // namespace kel::retorno
