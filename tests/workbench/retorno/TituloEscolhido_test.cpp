// A line whose title the import did not find, given its title by the
// operator (picked with F3 in "Chave Título" through the search dialog in
// its real modal loop, or typed into the cell), is the very line an import
// of a file naming that title gives: the title's number, company, settlement
// type, history and the payment's split. The processing then pays it with
// the title's own amounts and settles it, so that a later file paying it
// again posts nothing; a title picked that is already settled is posted on
// no more than the import's own settled title. A pick cancelled, or refused
// by the company's setting, leaves the whole line as it was.
#include "CaminhoRetorno.h"
#include "platform/data/DataSetTableModel.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "ui/search/TF_PesquisaGlobal7.h"
#include "workbench/remessa/RoteiroModal.h"
#include "workbench/remessa/Teclado.h"
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <optional>

using namespace workbenchtest;

// Readable texts in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

constexpr int kColunaChave = 2;      // "Chave Título"
constexpr int kColunaSeuNumero = 27;  // "Seu Nº": the bytes that name the title, or not
const QString kConcluido = QStringLiteral("Processamento concluído!\rForam processadas 1 linhas.");
const QString kNaoEncontrado = QStringLiteral("Chave Tít(0) não encontrado!");

// How the line is given its title: the search opened by F3, or the key typed.
enum class Meio { Pesquisa, Digitado };

const char* nomeDo(Meio m)
{
    return m == Meio::Pesquisa ? "F3" : "digitado";
}

class TituloEscolhido : public CaminhoRetornoTest {
protected:
    void SetUp() override
    {
        CaminhoRetornoTest::SetUp();
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.PARAMETROS SET TIPO_DESCONTO_COBRANCA = 'S', TIPO_ACRESCIMO_COBRANCA = 'S', "
                                    "INSTRUCAO_ABATIMENTO_COBRANCA = 4"));
    }

    // A line paying `pago` cents, the file's line `sequencia`. Its seu número
    // names `titulo`, or (0) a key we do not have; its bank number names none
    // of our titles either way, so that the two files differ in the title's
    // key alone.
    static DetalheRetorno paga(int titulo, int pago, int sequencia)
    {
        DetalheRetorno d;
        d.seuNumero = "0000000010" + QByteArray::number(titulo ? titulo : 9999).rightJustified(15, '0');
        d.nossoNumero = "00000009999";
        d.pago = QByteArray::number(pago).rightJustified(13, '0');
        d.sequencia = QByteArray::number(sequencia).rightJustified(6, '0');
        return d;
    }

    // The stored line of the key, column by column (its own key and its
    // return's aside), each value as text.
    std::map<QString, QString> linhaGravada(const QVariant& id)
    {
        kel::db::Query q(&db());
        q.setSQL(QStringLiteral("SELECT * FROM TORVA_FIN.ARQUIVO_RETORNO WHERE ID_ARQUIVO_RETORNO = :1"));
        q.Params(0).setValue(id);
        q.Open();
        std::map<QString, QString> r;
        EXPECT_FALSE(q.Eof()) << "line " << id.toString().toStdString() << " not stored";
        if (q.Eof())
            return r;
        for (int i = 0; i < q.FieldCount(); ++i) {
            const QString nome = q.Fields(i).FieldName().toUpper();
            if (nome == QStringLiteral("ID_ARQUIVO_RETORNO") || nome == QStringLiteral("SEQUENCIAL_RETORNO"))
                continue;
            r[nome] = q.Fields(i).IsNull() ? QStringLiteral("<nulo>") : q.Fields(i).AsString();
        }
        return r;
    }

    // What the grid shows of the window's first line, every column by its caption.
    static std::map<QString, QString> gradeDaLinha(TF_ArquivoRetornoDetalhe& d)
    {
        auto* m = static_cast<kel::data::DataSetTableModel*>(d.grdTitulos->model());
        std::map<QString, QString> r;
        for (int c = 0; c < m->columnCount(); ++c)
            r[QString::number(c) + QLatin1Char(' ') + m->headerData(c, Qt::Horizontal).toString()] = m->displayText(0, c);
        return r;
    }

    static QVariant idDaLinha(TF_ArquivoRetornoDetalhe& d)
    {
        d.cdsRetorno.First();
        return d.cdsRetorno.FieldByName(QStringLiteral("ID_ARQUIVO_RETORNO")).Value();
    }

    // The title key given to the window's first line, as the operator gives
    // it; `recusa`, when given, is the box that refuses it (answered OK).
    void daTitulo(TF_ArquivoRetornoDetalhe& d, Meio meio, int titulo, const QString& recusa = {})
    {
        QAbstractItemModel* m = d.grdTitulos->model();
        if (meio == Meio::Digitado) {
            if (!recusa.isEmpty())
                dialogs->answerMessage(kel::ui::mrOK, recusa);
            EXPECT_EQ(m->setData(m->index(0, kColunaChave), QString::number(titulo), Qt::EditRole), recusa.isEmpty());
            EXPECT_FALSE(dialogs->pending()) << "the refusal's box did not come";
            return;
        }
        // F3 in the line's "Chave Título": the search runs its own modal
        // loop; the title's number typed, Enter takes its row.
        const std::shared_ptr<kel::ui::ScriptedDialogs> roteiro(&*dialogs, [](kel::ui::ScriptedDialogs*) {});
        const QString numero =
            valor("SELECT NUMERO_TITULO FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :1", {titulo}).toString();
        {
            RoteiroModal passos;
            passos.passo<TF_PesquisaGlobal7>("search: the title's number, Enter", [numero](TF_PesquisaGlobal7& p) {
                ASSERT_TRUE(ativa(p));
                EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(p.Word_Search));
                digita(numero);
                tecla(Qt::Key_Return);
            });
            if (!recusa.isEmpty())
                passos.passo<QMessageBox>("box: the refusal, Enter", [recusa](QMessageBox& caixa) {
                    ASSERT_TRUE(ativa(caixa));
                    EXPECT_TRUE(caixa.text().contains(recusa)) << caixa.text().toStdString();
                    tecla(Qt::Key_Return);
                });
            passos.inicia();
            ASSERT_TRUE(ativa(d));
            d.grdTitulos->setFocus();
            d.grdTitulos->setCurrentIndex(m->index(0, kColunaChave));
            tecla(Qt::Key_F3);
            EXPECT_EQ(passos.pendentes().join(QStringLiteral(", ")).toStdString(), "");
        }
        kel::ui::setDialogService(roteiro);
    }

    // A new return of the file, imported; work runs on its window.
    void retorno(const QList<DetalheRetorno>& detalhes, const QString& nome,
                 const std::function<void(TF_ArquivoRetornoDetalhe&)>& work)
    {
        const QString arquivo = arquivoRetorno(detalhes, nome);
        listaRetorno([&](TF_ArquivoRetorno& lista) {
            novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
                importa(d, arquivo);
                ASSERT_EQ(d.cdsRetorno.RecordCount(), detalhes.size());
                work(d);
            });
        });
        EXPECT_FALSE(dialogs->pending());
        dialogs->discardPending();
    }

    int recebimentos(int titulo)
    {
        return conta("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = :1", {titulo});
    }
    QDate baixa(int titulo)
    {
        return valor("SELECT DATA_BAIXA FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :1", {titulo})
            .toDateTime()
            .date();
    }
};

struct Pagamento {
    const char* nome;
    int pago;            // cents
    double descontoPct;  // the title's discount percentage, up to five days from now (0: none)
    double bruto, desconto, acrescimo;
};

// Title (a copy of title 1000) worth 150,00, paid on time.
const Pagamento kPagamentos[] = {
    {"inteiro", 15000, 0, 150.00, 0, 0},
    {"com acrescimo", 16000, 0, 150.00, 0, 10.00},
    {"descontado no prazo", 14700, 2, 150.00, 3.00, 0},
};

// The line given its title is field by field the line an import of the
// file naming that title stores and shows; the processing posts the
// receipt of that line (gross, discount, surcharge, settlement type) and
// settles the title; a later file paying it meets the settled-titles
// question and posts nothing on it.
TEST_F(TituloEscolhido, TheLineGivenItsTitleIsTheImportsLineAndPaysTheTitleOnce)
{
    int t = 6100;
    for (Meio meio : {Meio::Pesquisa, Meio::Digitado})
        for (const Pagamento& p : kPagamentos) {
            SCOPED_TRACE(std::string(nomeDo(meio)) + ", " + p.nome);
            t += 10;
            copiasDoTitulo1000(t, 1);
            if (p.descontoPct > 0)
                db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET DESCONTO = :1, DATA_DESCONTO = :2 "
                                            "WHERE SEQUENCIAL_TITULO_RECEBER = :3"),
                             {p.descontoPct, kel::text::MakeDateTime(QDate::currentDate().addDays(5)), t});

            // The file naming the title: its line, stored and shown.
            std::map<QString, QString> direta, gradeDireta;
            retorno({paga(t, p.pago, t)}, QStringLiteral("CB%1A.RET").arg(t), [&](TF_ArquivoRetornoDetalhe& d) {
                direta = linhaGravada(idDaLinha(d));
                gradeDireta = gradeDaLinha(d);
            });
            ASSERT_EQ(direta[QStringLiteral("SEQUENCIAL_TITULO_RECEBER")], QString::number(t));
            EXPECT_EQ(direta[QStringLiteral("VALOR_BRUTO")].toDouble(), p.bruto);
            EXPECT_EQ(direta[QStringLiteral("VALOR_DESCONTO")].toDouble(), p.desconto);
            EXPECT_EQ(direta[QStringLiteral("VALOR_ACRESCIMO")].toDouble(), p.acrescimo);

            // The same file but for the title's key: the line without title,
            // given it by the operator, then processed.
            retorno({paga(0, p.pago, t)}, QStringLiteral("CB%1B.RET").arg(t), [&](TF_ArquivoRetornoDetalhe& d) {
                const QVariant id = idDaLinha(d);
                ASSERT_EQ(d.cdsRetorno.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsInteger(), 0);
                ASSERT_EQ(d.cdsRetorno.FieldByName(QStringLiteral("OBS_IMPORTACAO")).AsString(), kNaoEncontrado);
                daTitulo(d, meio, t);
                EXPECT_EQ(d.cdsRetorno.State(), kel::data::DataSetState::Edit) << "the line stays in edit until posted";
                d.cdsRetorno.Post();

                std::map<QString, QString> escolhida = linhaGravada(id);
                EXPECT_NE(escolhida[QStringLiteral("SEU_NUMERO")], direta[QStringLiteral("SEU_NUMERO")]);
                escolhida.erase(QStringLiteral("SEU_NUMERO"));
                direta.erase(QStringLiteral("SEU_NUMERO"));
                ASSERT_EQ(escolhida.size(), direta.size());
                for (const auto& [campo, v] : direta)
                    EXPECT_EQ(escolhida[campo].toStdString(), v.toStdString()) << "stored " << campo.toStdString();
                const std::map<QString, QString> grade = gradeDaLinha(d);
                ASSERT_EQ(grade.size(), gradeDireta.size());
                for (const auto& [coluna, v] : gradeDireta)
                    if (!coluna.startsWith(QString::number(kColunaSeuNumero) + QLatin1Char(' ')))
                        EXPECT_EQ(grade.at(coluna).toStdString(), v.toStdString()) << "shown " << coluna.toStdString();

                processa(d, kConcluido);
            });
            const QVariantList recibo = db().ExecSQLFirstRow(
                QStringLiteral("SELECT COUNT(*), SUM(VALOR_BRUTO), SUM(VALOR_LIQUIDO), SUM(NVL(DESCONTO1, 0)), "
                               "SUM(NVL(ACRESCIMO1, 0)), MAX(CODIGO_TIPO_BAIXA) "
                               "FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = :1"),
                {t});
            ASSERT_EQ(recibo.size(), 6);
            ASSERT_EQ(recibo[0].toInt(), 1);
            EXPECT_DOUBLE_EQ(recibo[1].toDouble(), direta[QStringLiteral("VALOR_BRUTO")].toDouble());
            EXPECT_DOUBLE_EQ(recibo[1].toDouble(), p.bruto);
            EXPECT_DOUBLE_EQ(recibo[2].toDouble(), p.pago / 100.0);
            EXPECT_DOUBLE_EQ(recibo[3].toDouble(), p.desconto);
            EXPECT_DOUBLE_EQ(recibo[4].toDouble(), p.acrescimo);
            EXPECT_FALSE(recibo[5].isNull()) << "a receipt without settlement type";
            EXPECT_EQ(recibo[5].toString(), direta[QStringLiteral("CODIGO_TIPO_BAIXA")]);
            EXPECT_EQ(baixa(t), QDate::currentDate());

            // Paid again by a later file: the question, and nothing posted on it.
            retorno({paga(t, p.pago, t + 1)}, QStringLiteral("CB%1C.RET").arg(t),
                    [&](TF_ArquivoRetornoDetalhe& d) { processa(d, kConcluido, true); });
            EXPECT_EQ(recebimentos(t), 1);
        }
}

// A title picked that is already settled: the processing meets the
// settled-titles question and posts nothing on it, as on a title the
// import found settled; the line ends as that line ends, and the grid
// marks it as it marks that one.
TEST_F(TituloEscolhido, APickedSettledTitleIsPostedOnAsTheImportsOwn)
{
    const std::optional<Meio> meios[] = {std::nullopt, Meio::Pesquisa, Meio::Digitado};
    int t = 6500;
    QString situacaoDaImportacao;
    for (const std::optional<Meio>& meio : meios) {
        SCOPED_TRACE(meio ? nomeDo(*meio) : "importado");
        t += 10;
        copiasDoTitulo1000(t, 1);
        retorno({paga(t, 15000, t)}, QStringLiteral("CB%1A.RET").arg(t),
                [&](TF_ArquivoRetornoDetalhe& d) { processa(d, kConcluido); });
        ASSERT_EQ(baixa(t), QDate::currentDate());
        ASSERT_EQ(recebimentos(t), 1);
        const int movimentos = conta("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO");

        QVariant id;
        retorno({paga(meio ? 0 : t, 15000, t + 1)}, QStringLiteral("CB%1B.RET").arg(t), [&](TF_ArquivoRetornoDetalhe& d) {
            id = idDaLinha(d);
            if (meio) {
                EXPECT_EQ(d.CorTextoLinha(0), QColor(Qt::black));
                daTitulo(d, *meio, t);
                d.cdsRetorno.Post();
            }
            EXPECT_EQ(d.CorTextoLinha(0), QColor(Qt::red));
            processa(d, kConcluido, true);
        });
        EXPECT_EQ(recebimentos(t), 1);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO"), movimentos);
        EXPECT_EQ(baixa(t), QDate::currentDate());
        const QString situacao =
            valor("SELECT NVL(SITUACAO, '-') FROM TORVA_FIN.ARQUIVO_RETORNO WHERE ID_ARQUIVO_RETORNO = :1", {id}).toString();
        if (!meio)
            situacaoDaImportacao = situacao;
        EXPECT_EQ(situacao, situacaoDaImportacao);
    }
}

// Cancelled after the pick, the line is again the line the import left,
// every field of it, and nothing of the title is stored. A pick the
// company's setting refuses (discounts booked as abatements, with no
// abatement instruction) says so and leaves the line as it was, in edit
// with what the operator had changed in it before.
TEST_F(TituloEscolhido, ACancelledOrRefusedPickLeavesTheWholeLine)
{
    int t = 6700;
    for (Meio meio : {Meio::Pesquisa, Meio::Digitado})
        for (bool recusa : {false, true}) {
            SCOPED_TRACE(std::string(nomeDo(meio)) + (recusa ? ", recusado" : ", cancelado"));
            t += 10;
            copiasDoTitulo1000(t, 1);
            db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.PARAMETROS SET TIPO_DESCONTO_COBRANCA = 'S', INSTRUCAO_ABATIMENTO_COBRANCA = 4"));
            retorno({paga(0, 16000, t)}, QStringLiteral("CB%1B.RET").arg(t), [&](TF_ArquivoRetornoDetalhe& d) {
                const QVariant id = idDaLinha(d);
                const std::map<QString, QString> gravada = linhaGravada(id);
                if (recusa) {
                    // The operator has begun changing the line.
                    d.cdsRetorno.Edit();
                    d.cdsRetorno.FieldByName(QStringLiteral("MOTIVO_PROTESTO")).setAsString(QStringLiteral("revisto"));
                    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.PARAMETROS SET TIPO_DESCONTO_COBRANCA = 'I', "
                                                "INSTRUCAO_ABATIMENTO_COBRANCA = NULL"));
                }
                const QVariantList antes = d.cdsRetorno.currentValues();
                daTitulo(d, meio, t, recusa ? QStringLiteral("terá que gerar uma instrução de abatimento") : QString());
                if (recusa) {
                    EXPECT_EQ(d.cdsRetorno.State(), kel::data::DataSetState::Edit);
                } else {
                    ASSERT_EQ(d.cdsRetorno.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsInteger(), t);
                    ASSERT_FALSE(d.cdsRetorno.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString().isEmpty());
                    d.cdsRetorno.Cancel();
                }
                const QVariantList depois = d.cdsRetorno.currentValues();
                ASSERT_EQ(depois.size(), antes.size());
                for (int i = 0; i < int(antes.size()); ++i)
                    EXPECT_EQ(depois[i], antes[i]) << d.cdsRetorno.Fields(i).FieldName().toStdString();
                EXPECT_EQ(d.cdsRetorno.FieldByName(QStringLiteral("OBS_IMPORTACAO")).AsString(), kNaoEncontrado);
                if (recusa)
                    d.cdsRetorno.Cancel();
                EXPECT_EQ(linhaGravada(id), gravada);
            });
        }
}

} // namespace
