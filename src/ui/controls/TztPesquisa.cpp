#include "ui/controls/TztPesquisa.h"
#include "platform/ui/GuardedEvents.h"
#include "platform/data/DataSource.h"
#include "platform/text/Format.h"
#include "platform/ui/DialogService.h"
#include "ui/search/TF_PesquisaGlobal_zt.h"
#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <optional>

namespace {

using kel::db::FieldType;

bool caractereDeNome(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// Positions of the ":" that mark parameters (outside quoted literals and
// identifiers), each with the name that follows it.
QList<QPair<int, QString>> marcasDeParametro(const QString& text)
{
    QList<QPair<int, QString>> marcas;
    QChar aspas;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!aspas.isNull()) {
            if (c == aspas)
                aspas = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            aspas = c;
            continue;
        }
        if (c != u':')
            continue;
        int fim = i + 1;
        while (fim < text.size() && caractereDeNome(text[fim]))
            ++fim;
        if (fim > i + 1)
            marcas.append({i, text.mid(i + 1, fim - i - 1)});
    }
    return marcas;
}

// The typed code as a value of the column's type; false when it is not one.
bool converteCodigo(const QString& texto, FieldType tipo, QVariant& valor)
{
    switch (tipo) {
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Int64: {
        qint64 n = 0;
        if (!kel::text::TryStrToInt(texto.trimmed(), n))
            return false;
        valor = n;
        return true;
    }
    case FieldType::Float: {
        double d = 0;
        if (!kel::text::TryStrToFloat(texto.trimmed(), d))
            return false;
        valor = d;
        return true;
    }
    case FieldType::DateTime: {
        QDateTime dt;
        if (!kel::text::TryStrToDateTime(texto.trimmed(), dt))
            return false;
        valor = dt;
        return true;
    }
    default:
        valor = texto;
        return true;
    }
}

void verificaColuna(int coluna, const kel::db::DataSet& ds, const char* propriedade)
{
    if (coluna < 1 || coluna > ds.FieldCount())
        throw kel::db::DbError(QStringLiteral("%1 = %2: a pesquisa tem %3 colunas")
                                   .arg(QString::fromLatin1(propriedade))
                                   .arg(coluna)
                                   .arg(ds.FieldCount()));
}

QPixmap tela()
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    return p;
}

} // namespace

QIcon GlyphLupa()
{
    QPixmap p = tela();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(40, 40, 40), 1.6));
    g.setBrush(QColor(200, 225, 250));
    g.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    g.setPen(QPen(QColor(90, 60, 30), 2.6, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    return QIcon(p);
}

QIcon GlyphLimpar()
{
    QPixmap p = tela();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(190, 30, 30), 2.4, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(3, 3), QPointF(13, 13));
    g.drawLine(QPointF(13, 3), QPointF(3, 13));
    return QIcon(p);
}

// --- TKelmoranPesquisa ------------------------------------------------------

TKelmoranPesquisa::TKelmoranPesquisa(TztPesquisa* owner) : QObject(owner), m_owner(owner) {}

TKelmoranPesquisa::~TKelmoranPesquisa() = default;

void TKelmoranPesquisa::setSQL(const QString& text)
{
    setSQL(text.split(QStringLiteral("\n")));
}

void TKelmoranPesquisa::setSQL(const QStringList& lines)
{
    m_sql.clear();
    for (const QString& l : lines)
        m_sql << (l.endsWith(u'\r') ? l.chopped(1) : l);
    m_params.clear();
    // A name written twice is one parameter: the window gives its value once
    // and every place that names it gets that value.
    for (const auto& marca : marcasDeParametro(m_sql.join(QStringLiteral("\r\n")))) {
        const bool repetido = std::any_of(m_params.begin(), m_params.end(), [&](const auto& p) {
            return p->Name().compare(marca.second, Qt::CaseInsensitive) == 0;
        });
        if (!repetido)
            m_params.push_back(std::make_unique<kel::db::Param>(marca.second));
    }
}

kel::db::Param& TKelmoranPesquisa::Params(int i)
{
    if (i < 0 || i >= ParamCount())
        throw kel::db::DbError(QStringLiteral("Parâmetro %1 fora da lista (%2 parâmetros)").arg(i).arg(ParamCount()));
    return *m_params[size_t(i)];
}

kel::db::Param& TKelmoranPesquisa::ParamByName(const QString& name)
{
    for (auto& p : m_params)
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return *p;
    throw kel::db::DbError(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

TKelmoranPesquisa::Consulta TKelmoranPesquisa::PreparaConsulta(const QString& text) const
{
    Consulta c{text, {}};
    for (size_t i = 0; i < m_params.size(); ++i) {
        const kel::db::Param& p = *m_params[i];
        if (!p.IsBound())
            continue;
        const QString ligado = QStringLiteral("ZTP_%1").arg(i + 1);
        const QList<QPair<int, QString>> marcas = marcasDeParametro(c.sql);
        bool usado = false;
        // From the end, so that the positions still to replace hold.
        for (auto m = marcas.crbegin(); m != marcas.crend(); ++m) {
            if (m->second.compare(p.Name(), Qt::CaseInsensitive) != 0)
                continue;
            c.sql.replace(m->first + 1, m->second.size(), ligado);
            usado = true;
        }
        if (usado)
            c.parametros.append({ligado, p.Value()});
    }
    return c;
}

void TKelmoranPesquisa::setActive(bool on)
{
    if (!on)
        return;
    const Consulta c = PreparaConsulta(m_sql.join(QStringLiteral("\r\n")));
    kel::db::Query q(Connection);
    q.setSQL(c.sql);
    kel::ui::pesquisa::ligaValores(q, c.parametros);
    q.Open();
    q.Close();
    kel::ui::dialogs().showMessage(QStringLiteral("SQL Executado com Sucesso !"));
}

void TKelmoranPesquisa::setReturn(QLineEdit* edit)
{
    if (m_return)
        kel::ui::removeGuardedEventFilter(m_return, this);
    m_return = edit;
    if (m_return)
        kel::ui::installGuardedEventFilter(m_return, this);
}

bool TKelmoranPesquisa::eventFilter(QObject* watched, QEvent* event)
{
    // An edit being destroyed (it loses the focus on the way) is no longer a
    // QLineEdit: it is not read, and its leaving validates nothing.
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit || edit != m_return)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_F3 && k->modifiers() == Qt::NoModifier) {
            m_owner->click();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving the edit for another control validates a typed code; losing
        // the focus to a box or a menu (the not-found box itself) does not.
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(event)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason && !m_return->text().isEmpty()) {
            const quint64 saida = ++m_saida;
            m_pendente = true;
            // The query runs once the focus has settled, but the window gives
            // its parameters now: by then it may have moved on (another record,
            // the button hidden or locked) and no longer give them. A window
            // that cannot give them now says so when the validation runs.
            std::optional<Consulta> daSaida;
            if (PesquisaBanco) {
                try {
                    m_owner->Param();
                    daSaida = PreparaConsulta(m_sql.join(QStringLiteral("\r\n")));
                } catch (...) {
                    daSaida.reset();
                }
            }
            QMetaObject::invokeMethod(
                this,
                [this, daSaida, saida] {
                    kel::ui::guarded([this, &daSaida, saida] {
                        // By now the click that took the focus may have
                        // chosen another option, disabling this edit.
                        if (saida != m_saida)
                            return;
                        m_pendente = false;
                        if (!conferivel())
                            return;
                        if (daSaida && PesquisaBanco)
                            descricaoDoBanco(*daSaida);
                        else
                            ValidaRetorno();
                    });
                },
                Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

void TKelmoranPesquisa::setOpcao(QAbstractButton* opcao)
{
    if (m_opcao)
        disconnect(m_opcao, nullptr, this, nullptr);
    m_opcao = opcao;
    // Another option chosen: what was typed for this one waits, unchecked,
    // until this option is chosen again.
    if (m_opcao)
        connect(m_opcao, &QAbstractButton::toggled, this, [this](bool marcada) {
            if (!marcada)
                ++m_saida;
        });
}

bool TKelmoranPesquisa::conferivel() const
{
    if (!m_return || m_return->text().isEmpty() || !ConfereDigitado)
        return false;
    if (!m_opcao)
        return true;
    // An option's edit the operator cannot reach (disabled, or hidden in its
    // window: a window not shown yet still counts) holds what was typed for
    // an option left; a window's own hidden edits, filled by its code, are
    // still checked.
    if (!m_return->isEnabled() || !m_return->isVisibleTo(m_return->window()))
        return false;
    if (m_opcao->isCheckable() && !m_opcao->isChecked())
        return false;
    // The focus went to another option beside this one, of a group whose
    // options exclude one another: the operator is choosing it (its click
    // may still be on its way).
    auto* outra = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    if (!outra || outra == m_opcao || !outra->isCheckable() || outra->isChecked()
        || outra->parentWidget() != m_opcao->parentWidget())
        return true;
    const bool exclusiva = outra->group() ? outra->group()->exclusive() : outra->autoExclusive();
    return !exclusiva;
}

bool TKelmoranPesquisa::ConferePendente()
{
    if (!m_pendente) {
        DescartaConferencia();
        return true;
    }
    DescartaConferencia();
    return !conferivel() || descricaoDoBanco();
}

bool ConferePendentes(std::initializer_list<TztPesquisa*> pesquisas)
{
    for (TztPesquisa* p : pesquisas)
        if (!p->KelmoranOptions->ConferePendente())
            return false;
    return true;
}

void TKelmoranPesquisa::mostraDescricao(const QString& texto)
{
    if (m_description)
        m_description->setText(texto);
}

void TKelmoranPesquisa::ValidaRetorno()
{
    if (PesquisaBanco) {
        descricaoDoBanco();
        return;
    }
    struct Encerra {
        TKelmoranPesquisa& o;
        ~Encerra()
        {
            o.PesquisaBanco = true;
            if (o.m_escolha) {
                kel::data::ClientDataSet& ds = o.m_escolha->cdsPesquisa;
                ds.Close();
                ds.setIndexFieldNames(QString());
            }
        }
    } encerra{*this};
    descricaoDaEscolha();
}

void TKelmoranPesquisa::descricaoDaEscolha()
{
    if (!m_escolha)
        return;
    // The dialog closed its rows on OK: they are fetched again with the same
    // query and values, and the picked code's row gives the description.
    kel::data::ClientDataSet& ds = m_escolha->cdsPesquisa;
    ds.Open();
    verificaColuna(Result, ds, "Result");
    ds.setIndexFieldNames(ds.Fields(Result - 1).FieldName());
    ds.FindNearest({Codigo});
    if (ResultDesc == 0)
        return;
    verificaColuna(ResultDesc, ds, "ResultDesc");
    mostraDescricao(ds.Fields(ResultDesc - 1).AsString());
}

bool TKelmoranPesquisa::descricaoDoBanco()
{
    m_owner->Param();
    return descricaoDoBanco(PreparaConsulta(m_sql.join(QStringLiteral("\r\n"))));
}

bool TKelmoranPesquisa::descricaoDoBanco(const Consulta& c)
{
    kel::db::Query q(Connection);
    // The columns (name and type of the code's) without fetching rows.
    // The program's text ends its own line: a trailing "-- comment" in it
    // must not swallow the closing parenthesis.
    q.setSQL(QStringLiteral("SELECT * FROM (") + c.sql + QStringLiteral("\n) WHERE ROWNUM = 0"));
    kel::ui::pesquisa::ligaValores(q, c.parametros);
    q.Open();
    verificaColuna(Result, q, "Result");
    const QString coluna = q.Fields(Result - 1).FieldName();
    const FieldType tipo = q.Fields(Result - 1).DataType();
    q.Close();

    const QString digitado = m_return ? m_return->text() : QString();
    QVariant valor;
    bool achou = false;
    QString descricao;
    // A text that is no value of the column's type matches no row.
    if (converteCodigo(digitado, tipo, valor)) {
        q.setSQL(QStringLiteral("SELECT * FROM (") + c.sql + QStringLiteral("\n)WHERE ")
                 + kel::ui::pesquisa::nomeColuna(coluna) + QStringLiteral(" = :campo"));
        kel::ui::pesquisa::ligaValores(q, c.parametros);
        q.ParamByName(QStringLiteral("campo")).setValue(valor);
        q.Open();
        achou = !q.IsEmpty();
        if (achou && ResultDesc != 0) {
            verificaColuna(ResultDesc, q, "ResultDesc");
            descricao = q.Fields(ResultDesc - 1).AsString();
        }
    }
    if (achou) {
        mostraDescricao(descricao);
        return true;
    }
    kel::ui::dialogs().messageBox(QString::fromUtf8(kel::ui::kApplicationTitle), MsgNotFound, kel::ui::MsgIcon::Error,
                                  kel::ui::MsgButtons::OK);
    mostraDescricao(MsgNotFound);
    if (m_return)
        m_return->setFocus();
    return false;
}

// --- TztPesquisa --------------------------------------------------------------

TztPesquisa::TztPesquisa(QWidget* parent) : QToolButton(parent), KelmoranOptions(new TKelmoranPesquisa(this))
{
    setAutoRaise(true);
    setIcon(GlyphLupa());
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolButton::clicked, this, [this] { kel::ui::guarded([this] { Click(); }); });
}

TztPesquisa::~TztPesquisa() = default;

TF_PesquisaGlobal_zt* TztPesquisa::Dialogo() const
{
    return m_dialogo;
}

void TztPesquisa::Param()
{
    if (OnParam)
        OnParam(this);
}

void TztPesquisa::ValidaParam()
{
    Param();
}

void TztPesquisa::Click()
{
    TKelmoranPesquisa& o = *KelmoranOptions;
    Param();
    // Each lookup gets a dialog of its own; the previous one has served its
    // pick and goes.
    delete m_dialogo;
    m_dialogo = new TF_PesquisaGlobal_zt(this, o.Connection);
    m_dialogo->resize(o.Width, m_dialogo->height());
    const TKelmoranPesquisa::Consulta c = o.PreparaConsulta(o.SQL().join(QStringLiteral("\r\n")));
    const QVariant valor = m_dialogo->Open(c.sql, o.Result, o.Default, int(o.Operator) + 1, pgWordSearch,
                                           o.PacketRecords, QString(), c.parametros);
    if (!valor.isNull()) {
        o.m_escolha = m_dialogo;
        if (QLineEdit* edit = o.Return()) {
            auto* fonte = qobject_cast<kel::data::DataSource*>(edit->property("DataSource").value<QObject*>());
            const QString campo = edit->property("DataField").toString();
            if (fonte && fonte->DataSet() && !campo.isEmpty()) {
                fonte->Edit();
                fonte->DataSet()->FieldByName(campo).setValue(valor);
            } else {
                edit->setText(kel::db::variantAsString(valor));
            }
        }
        o.Codigo = valor;
        o.PesquisaBanco = false;
        o.ValidaRetorno();
        if (QLineEdit* edit = o.Return())
            edit->setFocus();
    }
    if (OnClick)
        OnClick(this);
}
