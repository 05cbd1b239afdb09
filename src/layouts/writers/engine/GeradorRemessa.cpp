#include "layouts/writers/engine/GeradorRemessa.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/text/TextFile.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"

namespace kel::remessa {

QString recusaCnab240Para(const QString& frase)
{
    return QStringLiteral("Layout \"CNAB240\" não disponível para %1.").arg(frase);
}

QString recusaLayoutPara(const QString& frase)
{
    return QStringLiteral("Layout não disponível para %1.").arg(frase);
}

std::vector<const Registro*> Gerador::registros() const
{
    std::vector<const Registro*> r;
    for (const Registro* p : {header, detalhe, trailer})
        if (p)
            r.push_back(p);
    r.insert(r.end(), extras.begin(), extras.end());
    return r;
}

QStringList Gerador::colunasLidas() const
{
    QStringList cols;
    auto junta = [&cols](const QStringList& mais) {
        for (const QString& c : mais)
            if (!cols.contains(c, Qt::CaseInsensitive))
                cols << c;
    };
    for (const Registro* r : registros())
        junta(kel::remessa::colunasLidas(*r));
    junta(colunas);
    if (numeracao == Numeracao::Dataset)
        junta({QStringLiteral("SEQUENCIAL_LINHA"), QStringLiteral("TOTAL_LINHAS")});
    return cols;
}

namespace {

// Every column the writer reads must be in the dataset, before the file exists.
void verificaColunas(kel::db::DataSet& ds, const QStringList& colunas)
{
    QStringList faltam;
    for (const QString& c : colunas)
        if (!ds.FindField(c))
            faltam << c;
    if (faltam.isEmpty())
        return;
    throw kel::db::DbError(QStringLiteral("O conjunto de dados %1 não tem %2 que o gerador de remessa lê: %3. "
                                          "O arquivo de remessa não foi gerado.")
                               .arg(ds.Name.isEmpty() ? QStringLiteral("da remessa") : ds.Name,
                                    faltam.size() == 1 ? QStringLiteral("a coluna") : QStringLiteral("as colunas"),
                                    faltam.join(QStringLiteral(", "))));
}

} // namespace

// The record's fields measured as the file holds the characters (a character
// outside the basic plane is one "?"), not in UTF-16 units; a field of another
// width than its declaration refuses the record.
void Escritor::confereLarguras(const Registro& r)
{
    const bool substitutos = temSubstituto(m_linha);
    const Campo* errado = nullptr;
    int tamanhoErrado = 0;
    qsizetype largura = 0;
    qsizetype inicio = 0;
    for (size_t i = 0; i < r.campos.size(); ++i) {
        const Campo& c = r.campos[i];
        const qsizetype fim = m_fins[i];
        const qsizetype n = substitutos ? kel::text::cp1252Length(QStringView(m_linha).sliced(inicio, fim - inicio)) : fim - inicio;
        if (!errado && n != c.tamanho) {
            errado = &c;
            tamanhoErrado = int(n);
        }
        largura += n;
        inicio = fim;
    }
    if (errado || largura != r.largura) {
        QString msg = QStringLiteral("O registro %1 da linha %2 do arquivo ficou com %3 caracteres em vez de %4")
                          .arg(r.nome).arg(m_ctx.numeroLinha).arg(largura).arg(r.largura);
        if (errado)
            msg += QStringLiteral(": o campo das posições %1 a %2 tem %3 caracteres em vez de %4")
                       .arg(errado->inicio).arg(errado->fim()).arg(tamanhoErrado).arg(errado->tamanho);
        const QString titulo = m_ctx.linha.titulo();
        if (!titulo.isEmpty())
            msg += QStringLiteral(" (título %1)").arg(titulo);
        msg += QStringLiteral(". O arquivo de remessa não foi gerado.");
        m_ctx.recusa(msg);
    }
}

void Escritor::escreve(const Registro& r)
{
    m_ctx.numeroLinha = m_linhas + 1;
    m_ctx.registro = &r;
    if (r.papel == Papel::HeaderLote) {
        m_ctx.linhasLote = 1;
        m_ctx.segmento = 0;
    } else {
        ++m_ctx.linhasLote;
        if (r.papel == Papel::Segmento)
            ++m_ctx.segmento;
    }

    // Every field is formed first, each appended to the record; a field that
    // came out longer or shorter than its declaration would move every later
    // field of the line, so the record is refused before anything of it
    // reaches the file.
    m_linha.resize(0);
    if (m_linha.capacity() <= r.largura)
        m_linha.reserve(r.largura + 1);
    m_fins.resize(r.campos.size());
    // without a surrogate in the line a field's width is its length: a line
    // whose fields all have theirs, and the record's, is right as it stands
    bool desigual = false;
    {
        struct Fixa {
            LinhaDados& l;
            explicit Fixa(LinhaDados& l) : l(l) { l.fixa(); }
            ~Fixa() { l.solta(); }
        } fixa(m_ctx.linha);
        qsizetype* fins = m_fins.data();
        qsizetype inicio = 0;
        for (const Campo& c : r.campos) {
            m_ctx.campo = &c;
            if (c.valor.fixo)
                anexa(m_linha, *c.valor.fixo);   // what its escrita does, without the call
            else
                c.valor.escreve(m_ctx, m_linha);
            const qsizetype fim = m_linha.size();
            desigual |= fim - inicio != c.tamanho;
            *fins++ = inicio = fim;
        }
    }
    if (desigual || m_linha.size() != r.largura || temSubstituto(m_linha))
        confereLarguras(r);
    // (its width is the sum of its fields', checked above)
    m_saida.writeLine(m_linha);
    ++m_linhas;
}

namespace {
// Set while colunasLidasPor runs a writer's entry: gera() only declares.
thread_local QStringList* t_declaracao = nullptr;
} // namespace

QStringList colunasLidasPor(TF_ArquivoRemessaDetalhe& form, void (*entrada)(TF_ArquivoRemessaDetalhe*&))
{
    QStringList colunas;
    t_declaracao = &colunas;
    TF_ArquivoRemessaDetalhe* janela = &form;
    try {
        entrada(janela);
    } catch (...) {
        t_declaracao = nullptr;
        throw;
    }
    t_declaracao = nullptr;
    for (const char* c : {"SEU_NUMERO", "NUMERO_TITULO"})
        if (!colunas.contains(QLatin1String(c), Qt::CaseInsensitive))
            colunas << QLatin1String(c);
    return colunas;
}

void gera(TF_ArquivoRemessaDetalhe& form, const Gerador& g)
{
    if (t_declaracao) {
        *t_declaracao = g.colunasLidas();
        return;
    }

    for (const Registro* r : g.registros())
        verificaDeclaracao(*r);

    kel::db::DataSet& ds = g.dataset ? g.dataset(form) : form.qryRemessaCNAB400;
    ds.First();

    Contexto ctx(form, ds, form.rgLayout->ItemIndex(), g.numeracao);
    if (!g.semTesteLayout && !g.itensAceitos.contains(ctx.item))
        ctx.recusa(g.recusasPorItem.value(ctx.item, ctx.item == cnab240Febraban ? g.recusaCnab240 : g.recusaOutros));

    const QStringList colunas = g.colunasLidas();
    verificaColunas(ds, colunas);
    ctx.linha.declara(colunas);

    if (g.verificacoes)
        g.verificacoes(ctx);
    if (g.valoresUnicos)
        g.valoresUnicos(ctx);

    // Characters outside Windows-1252 become "?" (one for one, so widths hold).
    kel::text::LineFileWriter saida(form.nome_arquivo, kel::text::Unmappable::Replace);
    Escritor escritor(ctx, saida);

    if (g.cabecalho)
        g.cabecalho(ctx, escritor);
    else
        escritor.escreve(*g.header);

    while (!ds.Eof()) {
        if (g.detalhes)
            g.detalhes(ctx, escritor);
        else
            escritor.escreve(*g.detalhe);
        ds.Next();
    }

    ds.First();
    if (g.rodape)
        g.rodape(ctx, escritor);
    else
        escritor.escreve(*g.trailer);

    saida.commit();
}

} // namespace kel::remessa
