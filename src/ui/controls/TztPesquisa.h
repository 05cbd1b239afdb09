#pragma once
#include "platform/db/Query.h"
#include "ui/search/PesquisaBase.h"
#include <QAbstractButton>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QToolButton>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class TF_PesquisaGlobal_zt;
class TztPesquisa;

// Operator preselected in the lookup's search dialog (same order as the
// dialog's operator list).
enum class TOperador { Iniciado, Finalizado, Contendo, Igual, Menor, MenorIgual, Maior, MaiorIgual, Diferente };

// The glyphs of the in-house components: a magnifier (search) and a cross
// (clear).
QIcon GlyphLupa();
QIcon GlyphLimpar();

// The settings of a lookup button.
//
// A data-aware edit given as Return is recognised by its properties
// "DataSource" (a kel::data::DataSource) and "DataField" (the field's name):
// a pick writes the field instead of the text.
class TKelmoranPesquisa : public QObject {
    Q_OBJECT
public:
    explicit TKelmoranPesquisa(TztPesquisa* owner);
    ~TKelmoranPesquisa() override;

    // Design aid: true runs SQL once and says so; it falls back to false at once.
    bool Active() const { return false; }
    void setActive(bool on);
    int PacketRecords = -1;
    kel::db::Connection* Connection = nullptr;
    QString MsgNotFound = QStringLiteral("...Não Encontrado");
    QLineEdit* Return() const { return m_return; }
    void setReturn(QLineEdit* edit);
    QStringList SQL() const { return m_sql; }
    // Copies the lines and makes one parameter per name found after a ":", in
    // text order (a name written twice is one parameter).
    void setSQL(const QStringList& lines);
    void setSQL(const QString& text);
    int Result = 0;
    int Default = 1;
    TOperador Operator = TOperador::Contendo;
    QLabel* Description() const { return m_description; }
    void setDescription(QLabel* label) { m_description = label; }
    int ResultDesc = 0;
    int Width = 468;

    // The parameters found in SQL; the window sets their values (usually in
    // the button's OnParam).
    int ParamCount() const { return int(m_params.size()); }
    kel::db::Param& Params(int i);
    // The first parameter of that name (letter case ignored); DbError when none.
    kel::db::Param& ParamByName(const QString& name);

    // The query text ready to run: every ":name" of a parameter is bound under
    // a name of its own (values travel bound, never pasted). A parameter
    // without a value stays as written, and running the query then says it
    // has no value.
    struct Consulta {
        QString sql;
        kel::ui::pesquisa::Parametros parametros;
    };
    Consulta PreparaConsulta(const QString& text) const;

    // Working state.
    QVariant Codigo;            // the last picked code
    bool PesquisaBanco = true;  // false right after a pick from the dialog

    // Fills Description for the code in Return: after a pick from the
    // dialog's rows, otherwise by a query on the typed code.
    void ValidaRetorno();

    // The option the edit belongs to, in a window whose options exclude one
    // another: the edit's code is checked on leaving only while that option
    // is the chosen one, and leaving the edit for another option of its
    // group (the operator choosing it) checks nothing.
    QAbstractButton* Opcao() const { return m_opcao; }
    void setOpcao(QAbstractButton* opcao);

    // Whether a typed code is checked at all (on leaving the edit and by a
    // confirming button's ConferePendentes). A window whose look-up can list
    // nothing for now, while the typed code is still what it uses, turns it off.
    bool ConfereDigitado = true;

    // Drops a check still waiting from leaving the edit.
    void DescartaConferencia()
    {
        ++m_saida;
        m_pendente = false;
    }
    // Runs at once the check still waiting from leaving the edit (a click
    // that left it acts only after it, as the check would have come first);
    // true when none waits or the code is found (otherwise the box was shown
    // and the edit has the focus again).
    bool ConferePendente();

private:
    friend class TztPesquisa;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void descricaoDaEscolha();
    bool descricaoDoBanco();
    bool descricaoDoBanco(const Consulta& c);
    // Whether the edit's code is to be checked now: typed, in an edit the
    // operator can reach, of the chosen option, not left to choose another.
    bool conferivel() const;
    void mostraDescricao(const QString& texto);

    TztPesquisa* m_owner;
    QPointer<QLineEdit> m_return;
    QPointer<QLabel> m_description;
    QStringList m_sql;
    std::vector<std::unique_ptr<kel::db::Param>> m_params;
    QPointer<TF_PesquisaGlobal_zt> m_escolha;   // the dialog of the last pick
    QPointer<QAbstractButton> m_opcao;
    // Counts the exits of the edit: a check waiting from an earlier exit (or
    // one dropped since) no longer runs.
    quint64 m_saida = 0;
    bool m_pendente = false;
};

// Runs, for a window's confirming button, the checks its lookups' edits
// still wait for from being left (the click left one of them); false when a
// code was not found (its box was shown).
bool ConferePendentes(std::initializer_list<TztPesquisa*> pesquisas);

// A lookup button bound to an edit and a label: a click (or F3 in the edit)
// opens the search dialog over the configured query and writes the picked
// code and its description; leaving the edit after typing a code validates it.
class TztPesquisa : public QToolButton {
    Q_OBJECT
public:
    explicit TztPesquisa(QWidget* parent = nullptr);
    ~TztPesquisa() override;

    TKelmoranPesquisa* const KelmoranOptions;
    // Called before every query so that the window can fill the parameters.
    std::function<void(TztPesquisa*)> OnParam;
    // The button's ordinary click event, after the lookup.
    std::function<void(TztPesquisa*)> OnClick;

    // The lookup (errors reach the caller).
    void Click();
    void Param();
    void ValidaParam();
    // The search dialog of the last lookup (owned by the button).
    TF_PesquisaGlobal_zt* Dialogo() const;

private:
    friend class TKelmoranPesquisa;
    QPointer<TF_PesquisaGlobal_zt> m_dialogo;
};
