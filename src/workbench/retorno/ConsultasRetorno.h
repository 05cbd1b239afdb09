#pragma once
#include "workbench/retorno/ContratoRetorno.h"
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
        // By the key's literal first (one per call site), else by its text.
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
        rapida->Close();
        return *rapida;
    }

    // The insert or the update by key of a line, over the fields of the
    // dataset that are written (in camposGravados' order; the update's last
    // parameter is the old key).
    kel::db::Query& gravacao(kel::db::Connection* c, kel::data::ClientDataSet& ds, bool inclusao);

    std::vector<int> camposGravados;

    // A field of a dataset by a name given as a literal: its position is kept
    // by the literal's text (a small table of slots) and checked against the
    // name at each use (the lookups run for every line of an import).
    kel::db::Field& campo(kel::db::DataSet& ds, const QString& nome)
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
                    return ds.Fields(int(p.indice));
            }
            kel::db::Field& f = ds.FieldByName(nome);
            p = {nome.constData(), f.Index()};
            return f;
        }
        return ds.FieldByName(nome);   // the table is full: by name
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
    void limpaCadastros()
    {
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
    };
    std::array<Posicao, kSlots> m_posicoes{};
    QHash<double, ContaLida> m_contas;
    QHash<double, std::vector<ContaAtiva>> m_ativas;
    QHash<QByteArray, Ajustes> m_ajustes;
    QHash<QByteArray, Empresa> m_empresas;
    QHash<double, DadosConta> m_dadosContas;
    std::map<std::string, std::unique_ptr<kel::db::Query>> m_porChave;
    QHash<const char*, kel::db::Query*> m_porLiteral;   // into m_porChave
    std::unique_ptr<kel::db::Query> m_insert, m_update;
    QStringList m_assinatura;   // names of the written fields the statements were built for
};

} // namespace kel::retorno
