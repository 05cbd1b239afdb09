#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <initializer_list>
#include <vector>

// Reason codes of a return line and their texts.
namespace kel::retorno::leitor {

// A bank's reason texts, by occurrence: the groups are searched in their order
// and the first whose occurrence equals the line's (or that holds for any
// occurrence) is the table of the line; in it the first equal code gives the
// text. Codes compare as whole texts ("8" never matches "08"). Texts are kept
// exactly as the bank's layout writes them.
class TabelaMotivos {
public:
    static constexpr int QualquerOcorrencia = -1;
    struct Motivo {
        const char* codigo;
        const char* texto;   // UTF-8
    };
    struct Grupo {
        int ocorrencia;
        std::initializer_list<Motivo> motivos;
    };

    TabelaMotivos() = default;
    TabelaMotivos(std::initializer_list<Grupo> grupos);
    // Groups whose reasons serve several occurrences alike.
    struct GrupoOcorrencias {
        std::initializer_list<int> ocorrencias;
        std::initializer_list<Motivo> motivos;
    };
    static TabelaMotivos porOcorrencias(std::initializer_list<GrupoOcorrencias> grupos);

    // The text of a code for an occurrence; nullptr when the table has none.
    const QString* descreve(int ocorrencia, QStringView codigo) const;
    const QString* descreve(int ocorrencia, QLatin1StringView codigo) const;
    // The table of an occurrence (-1 when none) and a code's text in it.
    int grupo(int ocorrencia) const;
    const QString* descreveNoGrupo(int grupo, QLatin1StringView codigo) const;
    // A copy whose text of (occurrence, code) is replaced (added when missing).
    TabelaMotivos substitui(int ocorrencia, const QString& codigo, const QString& texto) const;
    int total() const;
    // Tells this table's contents from every other's in the process (a copy
    // keeps it; any change gives a new one).
    quint64 identidade() const { return m_identidade; }

private:
    struct GrupoInterno {
        int ocorrencia;
        std::vector<std::pair<QString, QString>> motivos;
        std::vector<QByteArray> codigosLatin1;   // the codes as bytes, for the lookups on a line's bytes
        QHash<quint64, int> porCodigo;           // codes of up to 7 bytes, packed: the first of each
    };
    static bool empacota(QByteArrayView codigo, quint64& chave);
    void indexa();
    std::vector<GrupoInterno> m_grupos;
    quint64 m_identidade = 0;
};

// How a reason joins the rejection text of the line.
enum class Juncao {
    // The description routines: ", " first whenever the text is not empty, then
    // the description when there is one (an unknown code leaves the separator).
    Descricao,
    // AdicionaMotivo: ", " and the description, only when there is one.
    Adiciona,
};
void junta(QString& rejeicao, const QString* descricao, Juncao juncao);
// AdicionaMotivo with a description.
void AdicionaMotivo(QString& rejeicao, const QString& descricao);

// The codes of a trimmed stretch: consecutive pieces of `largura` characters
// from its first character, each trimmed; empty pieces are left out.
QList<QString> cortaCodigos(const QString& trecho, int largura);

} // namespace kel::retorno::leitor
