#pragma once
#include "workbench/retorno/ContratoRetorno.h"
#include "platform/QtInterno.h"
#include <QHash>
#include <array>
#include <cstring>
#include <map>
#include <vector>
#include <string>

namespace kel::retorno {

// The statements of a contract, prepared once and run again for every line of
// an import (a file of many thousand lines runs each lookup that often).
struct ContratoRetorno::Consultas {
    // A closed query with the given text, prepared on first use.
    kel::db::Query& consulta(kel::db::Connection* c, const char* chave, const QString& sql)
    {
        // The last literals asked for first (a line asks for the same few),
        // then by the literal (one per call site), else by the key's text.
        for (const Recente& r : m_recentes)
            if (r.literal == chave) {
                r.consulta->Close();
                return *r.consulta;
            }
        kel::db::Query*& rapida = m_porLiteral[chave];
        if (!rapida) {
            auto& q = m_porChave[chave];
            if (!q) {
                q = std::make_unique<kel::db::Query>(c);
                q->setSQL(sql);
                q->Prepare();
            }
            rapida = q.get();
        }
        m_recentes[m_proximoRecente] = {chave, rapida};
        m_proximoRecente = (m_proximoRecente + 1) % kRecentes;
        rapida->Close();
        return *rapida;
    }

    // The insert or the update by key of a line, over the fields of the
    // dataset that are written (in camposGravados' order; the update's last
    // parameter is the old key).
    kel::db::Query& gravacao(kel::db::Connection* c, kel::data::ClientDataSet& ds, bool inclusao);

    std::vector<int> camposGravados;
    // The values of a store, in the statement's parameter order (kept to
    // spare an allocation per line).
    std::vector<const QVariant*> valoresGravados;

    // A field of a dataset by a name given as a literal: its position is kept
    // by the literal's text (a small table of slots) and checked against the
    // name at each use (the lookups run for every line of an import).
    kel::db::Field& campo(kel::db::DataSet& ds, const QString& nome)
    {
        return *acha(ds, nome, true);
    }
    // The same, null when the dataset has no such field.
    kel::db::Field* campoOpcional(kel::db::DataSet& ds, const QString& nome)
    {
        return acha(ds, nome, false);
    }

private:
    kel::db::Field* acha(kel::db::DataSet& ds, const QString& nome, bool obrigatorio)
    {
        const QList<kel::db::FieldDef>& defs = ds.fieldDefs();
        const auto chave = reinterpret_cast<quintptr>(nome.constData());
        for (std::size_t k = 0; k < kSlots; ++k) {
            Posicao& p = m_posicoes[(chave / 8 + k) % kSlots];
            if (p.texto != nome.constData() && p.texto)
                continue;
            if (p.texto && p.indice < defs.size()) {
                const QString& n = defs[p.indice].name;
                if (n.size() == nome.size() && std::memcmp(n.constData(), nome.constData(), size_t(nome.size()) * sizeof(QChar)) == 0)
                    return &ds.Fields(int(p.indice));
            }
            kel::db::Field* f = obrigatorio ? &ds.FieldByName(nome) : ds.FindField(nome);
            if (f)
                p = {nome.constData(), f->Index()};
            return f;
        }
        // The table is full: by name.
        return obrigatorio ? &ds.FieldByName(nome) : ds.FindField(nome);
    }

public:

    // The fields of a return line that the contract reads or writes for
    // every line, by number: their positions are found once and kept while the
    // dataset's definitions stay those they were found in (the definition's
    // name, shared with the one found, is compared at each use; anything else
    // finds the field by name again, which also raises a missing field).
    enum CampoLinha : int {
        ID_ARQUIVO_RETORNO, SEQUENCIAL_RETORNO, EXECUTA_MOV_BANCARIO, EXECUTA_RET_INSTRUCAO, ATUALIZA_NOSSO_NUMERO,
        REJEITADO, PROCESSADO, VALOR_PAGO, VALOR_DESPESA, VALOR_ENCARGOS, VALOR_ACRESCIMO, VALOR_DESCONTO, VALOR_BRUTO,
        SELECIONA, EXCLUIDO, CONCILIADO, COMPLEMENTO, DATA_OPERACAO, CODIGO_EMPRESA, CARTEIRA_BANCO, DATA_MOVIMENTO,
        DATA_CREDITO, VENCIDO, DATA_VENCIMENTO, CARTEIRA_TITULO, CODIGO_OCORRENCIA, DESCRICAO_OCORRENCIA, OBS_IMPORTACAO,
        CONTA_ACRESCIMO1, CONTA_DESCONTO1, CODIGO_TIPO_BAIXA, CODIGO_HISTORICO, CODIGO_ESPECIE_MOVIMENTO, NUMERO_TITULO,
        VALOR_LIQUIDAR_RETORNO, VALOR_TITULO, VALOR_ABERTO, NUMERO_CONTA_CORRENTE, DIGITO_CONTA_CORRENTE,
        NUMERO_AGENCIA, DIGITO_AGENCIA,
        TotalCamposLinha
    };
    static const QString& nomeCampo(CampoLinha c);
    // The field's position in the dataset.
    int indice(kel::db::DataSet& ds, CampoLinha c)
    {
        const Posicao& p = m_linha[c];
        if (p.dataSet == &ds) {
            const QList<kel::db::FieldDef>& defs = ds.fieldDefs();
            if (p.indice < defs.size() && defs[p.indice].name.constData() == p.texto)
                return int(p.indice);
        }
        return achaCampo(ds, c).Index();
    }
    kel::db::Field& campo(kel::db::DataSet& ds, CampoLinha c) { return ds.Fields(indice(ds, c)); }
    // A 0 as the dataset keeps it in the field (converted once; a value of
    // the field's own kind is kept as it stands), the field found first.
    const QVariant& zero(kel::db::DataSet& ds, CampoLinha c)
    {
        static const QVariant inteiro(qint64(0));
        indice(ds, c);
        return m_linha[c].dataSet == &ds ? m_linha[c].zero : inteiro;
    }

    // A number the layer reads (an integer or a double, not null), as
    // toDouble and AsFloat give it, without the variant's conversion; false
    // for anything else.
    static bool numero(const QVariant& v, double& valor)
    {
        if (kel::qtinterno::marcadoNulo(v))
            return false;
        switch (v.typeId()) {
        case QMetaType::Int:
            valor = *static_cast<const int*>(v.constData());
            return true;
        case QMetaType::LongLong:
            valor = double(*static_cast<const qlonglong*>(v.constData()));
            return true;
        case QMetaType::Double:
            valor = *static_cast<const double*>(v.constData());
            return true;
        default:
            return false;
        }
    }

    // Instruction mappings read during a reader's run (see CacheInstrucoes).
    bool cacheAtivo = false;
    QHash<qint64, int> instrucao, liquida;
    QHash<int, QString> descricao;
    QHash<double, QString> complemento;
    static qint64 chave(int a, int b) { return (qint64(a) << 32) ^ quint32(b); }

    // Rows of the registers read during a reader's run (see CacheCadastros).
    bool cadastrosAtivo = false;
    struct ContaLida {   // an account by its key (stage A of LocalizaChaveConta)
        bool existe = false;
        double chave = 0;
        QVariant credito, caucionada;
    };
    struct ContaAtiva {   // an active account of a bank (stages B to G)
        double chave;
        QVariant credito, caucionada;
        double numero;
        QString digito, codigoEmpresaBanco, identificacao, cedente;
    };
    struct Ajustes {   // PPL_CONTA_CORRENTE_RETORNO's settings of an account for a portfolio
        bool existe = false;
        QVariant liquidacao, tipoBaixa, historico;
    };
    struct Empresa {   // the company's parameters, with its bank history's movement kind
        bool existe = false;
        QVariant especieMovimento, historico, tipoBaixa, contaAcrescimo, contaDesconto, tipoDesconto, instrucaoAbatimento;
    };
    struct Especie {   // a collection species by its key, with its portfolio
        bool existe = false;
        QVariant carteira;
    };
    struct DadosConta {   // an account with its agency
        bool existe = false;
        QVariant conta, numero, digito, agencia, digitoAgencia, valorLiquidar;
    };
    // The rows, read now or (while cadastrosAtivo) kept from an earlier line.
    const ContaLida& conta(kel::db::Connection* c, double chave);
    const std::vector<ContaAtiva>& contasAtivas(kel::db::Connection* c, double banco);
    // The settings do not depend on the title (it only names the row's
    // portfolio of the title, which no lookup reads from here).
    const Ajustes& ajustes(kel::db::Connection* c, double conta, double titulo, const QVariant& carteira);
    const Empresa& empresa(kel::db::Connection* c, const QVariant& codigo);
    const DadosConta& dadosConta(kel::db::Connection* c, double conta);
    // The species of a title's key as read with the title (a number; none
    // for a null).
    const Especie& especie(kel::db::Connection* c, const QVariant& chave);
    void limpaCadastros()
    {
        m_especies.clear();
        m_contas.clear();
        m_ativas.clear();
        m_ajustes.clear();
        m_empresas.clear();
        m_dadosContas.clear();
    }

private:
    static constexpr std::size_t kSlots = 128;
    struct Posicao {
        const QChar* texto = nullptr;
        qsizetype indice = 0;
        const kel::db::DataSet* dataSet = nullptr;
        QVariant zero;
    };
    kel::db::Field& achaCampo(kel::db::DataSet& ds, CampoLinha c);
    std::array<Posicao, kSlots> m_posicoes{};
    std::array<Posicao, TotalCamposLinha> m_linha{};
    // A run's rows by key, with the last one asked for (consecutive lines
    // mostly ask for the same key): valid until the next insert or clear.
    template <typename K, typename V>
    struct GuardadosPorChave {
        QHash<K, V> porChave;
        K ultimaChave{};
        const V* ultimo = nullptr;
        void clear()
        {
            porChave.clear();
            ultimo = nullptr;
        }
    };
    GuardadosPorChave<double, ContaLida> m_contas;
    GuardadosPorChave<double, std::vector<ContaAtiva>> m_ativas;
    // A key of a number and a value as bound: the bytes of both numbers, the
    // value's nullness apart.
    struct ChaveNumeros {
        double primeiro = 0, valor = 0;
        bool nulo = false;
        bool operator==(const ChaveNumeros& o) const
        {
            return nulo == o.nulo && std::memcmp(&primeiro, &o.primeiro, sizeof primeiro) == 0 &&
                   std::memcmp(&valor, &o.valor, sizeof valor) == 0;
        }
        friend size_t qHash(const ChaveNumeros& k, size_t seed = 0)
        {
            // The numbers' bytes as integers (the same bytes, the same key).
            quint64 a, b;
            std::memcpy(&a, &k.primeiro, sizeof a);
            std::memcpy(&b, &k.valor, sizeof b);
            return qHashMulti(seed, a, b, k.nulo);
        }
    };
    static ChaveNumeros chaveValor(double primeiro, const QVariant& v);
    GuardadosPorChave<ChaveNumeros, Ajustes> m_ajustes;
    GuardadosPorChave<ChaveNumeros, Empresa> m_empresas;
    GuardadosPorChave<double, DadosConta> m_dadosContas;
    GuardadosPorChave<ChaveNumeros, Especie> m_especies;
    std::map<std::string, std::unique_ptr<kel::db::Query>> m_porChave;
    QHash<const char*, kel::db::Query*> m_porLiteral;   // into m_porChave
    struct Recente {
        const char* literal = nullptr;
        kel::db::Query* consulta = nullptr;
    };
    static constexpr int kRecentes = 8;
    std::array<Recente, kRecentes> m_recentes{};   // into m_porChave
    int m_proximoRecente = 0;
    std::unique_ptr<kel::db::Query> m_insert, m_update;
    QStringList m_assinatura;   // names of the written fields the statements were built for
    // The definitions last found to be those of the statements: each one's name
    // (its text, shared with the definition) and whether it is written.
    struct DefinicaoVista {
        const QChar* nome;
        bool gravado;
    };
    std::vector<DefinicaoVista> m_vistas;
    QList<kel::db::FieldDef> m_defsVistas;   // the list they were seen in, shared
    bool vistasIguais(const QList<kel::db::FieldDef>& defs) const;
    bool gravadosIguais(const QList<kel::db::FieldDef>& defs) const;
    void preparaGravacao(kel::db::Connection* c, const QList<kel::db::FieldDef>& defs);
};

} // namespace kel::retorno
