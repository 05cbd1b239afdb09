/*
 * Looks up the text for a reason code within an occurrence group and joins such texts into one
 * comma-separated string. Groups are filled first, then indexa derives the Latin-1 codes and the
 * packed-key hash that the QLatin1StringView lookups depend on, while the QStringView lookup scans
 * the original strings. Group order matters, because the first group that matches an occurrence
 * settles the result. Lookups return pointers into the table's own strings, so these must not
 * outlive the table.
 */
#include "layouts/readers/frame/Motivos.h"
#include <atomic>

namespace kel::retorno::leitor {

TabelaMotivos::TabelaMotivos(std::initializer_list<Grupo> grupos)
{
    for (const Grupo& g : grupos) {
        GrupoInterno gi{g.ocorrencia, {}};
        for (const Motivo& m : g.motivos)
            gi.motivos.emplace_back(QString::fromUtf8(m.codigo), QString::fromUtf8(m.texto));
        m_grupos.push_back(std::move(gi));
    }
    indexa();
}

// Packs the length and then the bytes into one integer, so "01" gives 0x023031. The leading length
// keeps codes of different sizes apart even when they start with zero bytes. Seven bytes plus the
// length fill all 64 bits; longer codes return false and leave chave unset.
bool TabelaMotivos::empacota(QByteArrayView codigo, quint64& chave)
{
    if (codigo.size() > 7)
        return false;
    chave = quint64(codigo.size());
    for (char c : codigo)
        chave = (chave << 8) | quint8(c);
    return true;
}

// Must run after any change to m_grupos, since porCodigo stores positions in motivos and
// codigosLatin1 runs parallel to it.
void TabelaMotivos::indexa()
{
    static std::atomic<quint64> proxima{0};
    // The atomic increment gives each indexing run a distinct number, even across threads,
    // starting at 1.
    m_identidade = ++proxima;
    for (GrupoInterno& g : m_grupos) {
        g.codigosLatin1.clear();
        g.porCodigo.clear();
        for (int i = 0; i < int(g.motivos.size()); ++i) {
            g.codigosLatin1.push_back(g.motivos[size_t(i)].first.toLatin1());
            quint64 chave;
            // The first of two duplicate codes keeps its entry, matching what the linear scans
            // return.
            if (empacota(g.codigosLatin1.back(), chave) && !g.porCodigo.contains(chave))
                g.porCodigo.insert(chave, i);
        }
    }
}

TabelaMotivos TabelaMotivos::porOcorrencias(std::initializer_list<GrupoOcorrencias> grupos)
{
    TabelaMotivos t;
    for (const GrupoOcorrencias& g : grupos) {
        GrupoInterno gi{0, {}};
        for (const Motivo& m : g.motivos)
            gi.motivos.emplace_back(QString::fromUtf8(m.codigo), QString::fromUtf8(m.texto));
        for (int o : g.ocorrencias) {
            // One gi is reused and copied per occurrence, so each gets its own full set of
            // reasons.
            gi.ocorrencia = o;
            t.m_grupos.push_back(gi);
        }
    }
    t.indexa();
    return t;
}

const QString* TabelaMotivos::descreve(int ocorrencia, QStringView codigo) const
{
    for (const GrupoInterno& g : m_grupos) {
        if (g.ocorrencia != ocorrencia && g.ocorrencia != QualquerOcorrencia)
            continue;
        for (const auto& m : g.motivos)
            if (m.first == codigo)
                return &m.second;
        // A code absent from the first matching group ends the search; later groups are not tried.
        return nullptr;
    }
    return nullptr;
}

int TabelaMotivos::grupo(int ocorrencia) const
{
    for (int i = 0; i < int(m_grupos.size()); ++i)
        if (m_grupos[size_t(i)].ocorrencia == ocorrencia || m_grupos[size_t(i)].ocorrencia == QualquerOcorrencia)
            return i;
    return -1;
}

const QString* TabelaMotivos::descreveNoGrupo(int indice, QLatin1StringView codigo) const
{
    // Accepts the -1 that grupo returns when nothing matches.
    if (indice < 0 || indice >= int(m_grupos.size()))
        return nullptr;
    const GrupoInterno& g = m_grupos[size_t(indice)];
    const QByteArrayView bytes(codigo.data(), codigo.size());
    quint64 chave;
    if (empacota(bytes, chave)) {
        const auto it = g.porCodigo.constFind(chave);
        return it == g.porCodigo.constEnd() ? nullptr : &g.motivos[size_t(*it)].second;
    }
    // Only codes over seven bytes get here, as they have no packed key.
    for (size_t i = 0; i < g.codigosLatin1.size(); ++i)
        if (QByteArrayView(g.codigosLatin1[i]) == bytes)
            return &g.motivos[i].second;
    return nullptr;
}

const QString* TabelaMotivos::descreve(int ocorrencia, QLatin1StringView codigo) const
{
    const QByteArrayView bytes(codigo.data(), codigo.size());
    quint64 chave;
    const bool empacotado = empacota(bytes, chave);
    for (const GrupoInterno& g : m_grupos) {
        if (g.ocorrencia != ocorrencia && g.ocorrencia != QualquerOcorrencia)
            continue;
        if (empacotado) {
            const auto it = g.porCodigo.constFind(chave);
            return it == g.porCodigo.constEnd() ? nullptr : &g.motivos[size_t(*it)].second;
        }
        for (size_t i = 0; i < g.codigosLatin1.size(); ++i)
            if (QByteArrayView(g.codigosLatin1[i]) == bytes)
                return &g.motivos[i].second;
        return nullptr;
    }
    return nullptr;
}

TabelaMotivos TabelaMotivos::substitui(int ocorrencia, const QString& codigo, const QString& texto) const
{
    TabelaMotivos copia = *this;
    for (GrupoInterno& g : copia.m_grupos) {
        // The comparison is exact, so a QualquerOcorrencia group is edited only when that value is
        // passed in.
        if (g.ocorrencia != ocorrencia)
            continue;
        for (auto& m : g.motivos)
            if (m.first == codigo) {
                m.second = texto;
                // The codes are unchanged here, but reindexing also gives the copy its own
                // m_identidade.
                copia.indexa();
                return copia;
            }
        g.motivos.emplace_back(codigo, texto);
        copia.indexa();
        return copia;
    }
    copia.m_grupos.push_back({ocorrencia, {{codigo, texto}}, {}});
    copia.indexa();
    return copia;
}

int TabelaMotivos::total() const
{
    int n = 0;
    for (const GrupoInterno& g : m_grupos)
        n += int(g.motivos.size());
    return n;
}

void junta(QString& rejeicao, const QString* descricao, Juncao juncao)
{
    if (juncao == Juncao::Descricao) {
        // In this mode the separator is added even for a null descricao: "A" becomes "A, ".
        if (!rejeicao.isEmpty())
            rejeicao += QStringLiteral(", ");
        if (descricao)
            rejeicao += *descricao;
    } else if (descricao) {
        AdicionaMotivo(rejeicao, *descricao);
    }
}

void AdicionaMotivo(QString& rejeicao, const QString& descricao)
{
    if (!rejeicao.isEmpty())
        rejeicao += QStringLiteral(", ");
    rejeicao += descricao;
}

QList<QString> cortaCodigos(const QString& trecho, int largura)
{
    QList<QString> codigos;
    // A zero width would keep the loop below from ever advancing.
    if (largura <= 0)
        return codigos;
    for (qsizetype i = 0; i < trecho.size(); i += largura) {
        // mid shortens the last piece when the text is not a multiple of largura.
        QStringView peca = QStringView(trecho).mid(i, largura);
        qsizetype b = 0, e = peca.size();
        while (b < e && peca[b].unicode() <= 32)
            ++b;
        while (e > b && peca[e - 1].unicode() <= 32)
            --e;
        // Blank pieces are dropped, so "01    02 " with width 3 yields "01" and "02", and list
        // positions need not match column positions.
        if (e > b)
            codigos.append(peca.mid(b, e - b).toString());
    }
    return codigos;
}

} // namespace kel::retorno::leitor
