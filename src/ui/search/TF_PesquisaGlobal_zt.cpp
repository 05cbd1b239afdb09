#include "ui/search/TF_PesquisaGlobal_zt.h"
#include "platform/data/ValueCompare.h"
#include "platform/text/Format.h"
#include "platform/ui/DialogService.h"
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

using namespace kel::ui::pesquisa;
using kel::db::FieldType;

namespace {

bool ehNumero(FieldType t)
{
    return t == FieldType::Int8 || t == FieldType::Int16 || t == FieldType::Int32 || t == FieldType::Int64
           || t == FieldType::Float;
}

// The result of a comparison c (<0, 0, >0) under a comparison operator.
bool satisfaz(Operador op, int c)
{
    switch (op) {
    case Igual: return c == 0;
    case Menor: return c < 0;
    case MenorIgual: return c <= 0;
    case Maior: return c > 0;
    case MaiorIgual: return c >= 0;
    case Diferente: return c != 0;
    default: return false;
    }
}

// The in-memory filter of one field: numbers compare as numbers (the LIKE
// operators as equality), dates as dates for the comparison operators, the
// rest as texts with the case option applied to both sides.
kel::data::ClientDataSet::FilterFn filtro(int campo, FieldType tipo, Operador op, Caso caso, const QString& valor)
{
    if (ehNumero(tipo)) {
        double numero = 0;
        const bool ok = kel::text::TryStrToFloat(valor, numero);
        const Operador efetivo = op <= Contendo ? Igual : op;
        return [=](kel::data::ClientDataSet& ds) {
            const kel::db::Field& f = ds.Fields(campo);
            if (!ok || f.IsNull())
                return false;
            return satisfaz(efetivo, kel::data::compareValues(f.Value(), numero));
        };
    }
    if (tipo == FieldType::DateTime && op > Contendo) {
        QDateTime data;
        const bool ok = kel::text::TryStrToDateTime(valor, data);
        return [=](kel::data::ClientDataSet& ds) {
            const kel::db::Field& f = ds.Fields(campo);
            if (!ok || f.IsNull())
                return false;
            const QDateTime v = f.AsDateTime();
            return satisfaz(op, v < data ? -1 : (v > data ? 1 : 0));
        };
    }
    return [=](kel::data::ClientDataSet& ds) {
        const kel::db::Field& f = ds.Fields(campo);
        if (f.IsNull())
            return false;
        const QString texto = caso == Caso::Maiusculas ? f.AsString().toUpper()
                              : caso == Caso::Minusculas ? f.AsString().toLower()
                                                         : f.AsString();
        switch (op) {
        case Iniciado: return texto.startsWith(valor);
        case Finalizado: return texto.endsWith(valor);
        case Contendo: return texto.contains(valor);
        default: return satisfaz(op, texto.compare(valor));
        }
    };
}

} // namespace

TF_PesquisaGlobal_zt::TF_PesquisaGlobal_zt(QWidget* parent, kel::db::Connection* connection)
    : TF_PesquisaBase(parent, connection, true), cxGrid1(m_grid), cxGrid1DBTableView1(m_grid), qryPesquisa(m_query),
      dsp(m_provider), cdsPesquisa(m_cds), dtsPesquisa(m_source)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal_zt"));
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    m_query.Name = QStringLiteral("qryPesquisa");
    m_cds.Name = QStringLiteral("cdsPesquisa");
    cxGrid1->setAlternatingRowColors(true);
    cxGrid1->setStyleSheet(QStringLiteral("QTableView { alternate-background-color: rgb(244, 244, 236);"
                                          " selection-background-color: rgb(207, 207, 158); selection-color: black; }"
                                          "QHeaderView::section:vertical:checked { background-color: rgb(207, 207, 158); }"));
}

void TF_PesquisaGlobal_zt::LeLegendas(const QString& sql, QStringList& campos, QString& select)
{
    campos.clear();
    select = sql;
    int de = 0;
    for (;;) {
        const int abre = int(sql.indexOf(u'"', de));
        if (abre < 0)
            break;
        const int fecha = int(sql.indexOf(u'"', abre + 1));
        if (fecha < 0)
            break;
        const QString legenda = sql.mid(abre + 1, fecha - abre - 1);
        // Captions are compared whole, so one contained in another is kept.
        if (!campos.contains(legenda)) {
            campos << legenda;
            select.remove(u'"' + legenda + u'"');
        }
        de = fecha + 1;
    }
}

QString TF_PesquisaGlobal_zt::linhaMemoria() const
{
    return QStringLiteral("SELECT * FROM (") + Select + u')' + linhaOrdem(m_ordem);
}

QVariant TF_PesquisaGlobal_zt::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                    TpgStyle Style, int PacketRecord, const QString& OrderField,
                                    const Parametros& parametros)
{
    cdsPesquisa.Close();
    cdsPesquisa.setFiltered(false);
    cdsPesquisa.Filter = nullptr;
    m_packetRecord = PacketRecord;
    cdsPesquisa.PacketRecords = PacketRecord;
    m_parametros = parametros;
    m_temPesquisa = false;
    m_ordem.clear();
    if (!OrderField.trimmed().isEmpty())
        m_ordem.append({OrderField.trimmed(), false});
    LeLegendas(SQL, Campos, Select);
    if (emMemoria())
        m_linhas = QStringList{linhaMemoria()};
    else
        m_linhas = envolveConsulta(SQL, linhaOrdem(m_ordem));
    {
        const QSignalBlocker b(Word_Search);
        Word_Search->clear();
        B_Localiza->setEnabled(false);
    }
    reabre();

    // The column list offers the captions; in memory they name the fields in
    // their order, in the database search each caption is its column's alias.
    QList<QPair<QString, QString>> colunas;
    for (int i = 0; i < cdsPesquisa.FieldCount(); ++i)
        if (!ehRowid(cdsPesquisa.Fields(i).FieldName()))
            colunas.append({legenda(i), cdsPesquisa.Fields(i).FieldName()});
    preparaEstilo(Style, colunas, DefaultField, DefaultOperator);

    setResult(QDialog::Rejected);
    QVariant resultado;
    const int r = kel::ui::dialogs().execModal(*this);
    Campos.clear();
    if (r == QDialog::Accepted) {
        try {
            resultado = valorColuna(ResultField);
        } catch (...) {
            cdsPesquisa.setFiltered(false);
            cdsPesquisa.Close();
            throw;
        }
        cdsPesquisa.setFiltered(false);
        cdsPesquisa.Close();
    }
    return resultado;
}

QString TF_PesquisaGlobal_zt::legenda(int campo) const
{
    const QList<kel::db::FieldDef>& defs = m_cds.fieldDefs();
    const QString nome = defs.at(campo).name;
    if (!emMemoria())
        return nome;
    int posicao = 0;
    for (int i = 0; i < campo; ++i)
        if (!ehRowid(defs.at(i).name))
            ++posicao;
    return posicao < Campos.size() ? Campos[posicao] : nome;
}

void TF_PesquisaGlobal_zt::filtraMemoria()
{
    cdsPesquisa.setFiltered(false);
    const QString valor = valorPorCaso(Word_Search->text(), caso());
    const QString campo = campoSelecionado();
    if (valor.isEmpty() || campo.isEmpty() || !cdsPesquisa.Active())
        return;
    kel::db::Field& f = cdsPesquisa.FieldByName(campo);
    cdsPesquisa.Filter = filtro(f.Index(), f.DataType(), operador(), caso(), valor);
    cdsPesquisa.setFiltered(true);
}

void TF_PesquisaGlobal_zt::textoAlterado()
{
    if (emMemoria())
        filtraMemoria();
}

void TF_PesquisaGlobal_zt::localiza()
{
    if (emMemoria()) {
        filtraMemoria();
        return;
    }
    const Comparacao c = condicaoPesquisa(campoSelecionado(), operador(), caso(), Word_Search->text());
    reabreCom([&] {
        trocaCondicao(m_linhas, c.sql);
        m_temPesquisa = true;
        m_valorPesquisa = c.valor;
    });
}

void TF_PesquisaGlobal_zt::aplicaOrdenacao()
{
    cdsPesquisa.DisableControls();
    struct Reativa {
        kel::data::ClientDataSet& ds;
        ~Reativa() { ds.EnableControls(); }
    } reativa{cdsPesquisa};
    reabreCom([&] {
        if (emMemoria())
            m_linhas = QStringList{linhaMemoria()};
        else
            trocaOrdem(m_linhas, linhaOrdem(m_ordem));
    });
}
