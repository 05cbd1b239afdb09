#pragma once
// The return side of the main road: the return list and its detail window
// shown modally through the scripted dialog service, a Bradesco return file
// built from the record positions, its import and its processing.
#include "workbench/remessa/RemessaWindows.h"
#include "workbench/retorno/TF_ArquivoRetorno.h"
#include "workbench/retorno/TF_ArquivoRetornoDetalhe.h"
#include <QDate>
#include <functional>
#include <map>

namespace workbenchtest {

// A Bradesco CNAB 400 detail record of title 1000 of account 10.
struct DetalheRetorno {
    QByteArray seuNumero = "0000000010000000000001000";
    QByteArray nossoNumero = "00000001000";
    QByteArray ocorrencia = "06";
    QDate movimento = QDate::currentDate();
    QDate credito = QDate::currentDate();
    QByteArray pago = "0000000015000";
    QByteArray desconto = "0000000000000";
    QByteArray sequencia = "000002";
    QByteArray linha() const;
};

// The details of a return that names each of titles primeiro .. primeiro +
// n - 1 of account 10 (the copies of title 1000 below) once, numbered from
// the file's second line on.
QList<DetalheRetorno> detalhesDasCopias(int primeiro, int n);

class CaminhoRetornoTest : public RemessaWindowsTest {
protected:
    // A "02" header, the details and a trailer, CR LF after each, into a file
    // of the test's directory; returns its path.
    QString arquivoRetorno(const QList<DetalheRetorno>& detalhes, const QString& nome = QStringLiteral("CB0101A.RET"));
    // The return list shown modally; work runs while it is shown.
    void listaRetorno(const std::function<void(TF_ArquivoRetorno&)>& work);
    // New return of the list's bank, account 12345 entered; work runs on the detail window.
    void novoRetorno(TF_ArquivoRetorno& lista, const std::function<void(TF_ArquivoRetornoDetalhe&)>& work);
    // Imports the file (answers: the file, the completion box, No to processing).
    void importa(TF_ArquivoRetornoDetalhe& d, const QString& arquivo, int ignoradas = 0);
    // Processes (Yes), with the final box expected.
    void processa(TF_ArquivoRetornoDetalhe& d, const QString& textoFinal, bool liquidados = false);
    // The stored error rows' messages by file line, in the order stored.
    std::map<int, QStringList> errosPorLinha();
    // A trigger that makes every insert into a table fail.
    void falhaAoInserir(const QString& tabela);
    // Titles primeiro .. primeiro + n - 1 of account 10, copies of title 1000
    // (number "NF<key>", bank number the key in 11 digits), in one transaction.
    void copiasDoTitulo1000(int primeiro, int n);
    // The remittance of the pending instruction of title 1000 through the
    // windows (account 12345, New, one instruction added, the file generated);
    // returns the file's name as the remittance stored it.
    QString remessaDoTitulo1000();
};

// Registers the child half of a test that starts processes of its own: it
// exists only in a process started with `variavel` set, so an ordinary run of
// the suite neither lists it nor shows it as skipped. True when registered.
bool registraFilho(const char* variavel, const char* suite, const char* nome, void (*corpo)());

// The list's current return opened through Edit ("Altera"); work runs on
// its detail window, shown modally through `dialogs`.
void alteraRetorno(testsupport::ScriptedDialogsGuard& dialogs, TF_ArquivoRetorno& lista,
                   const std::function<void(TF_ArquivoRetornoDetalhe&)>& work);

// The child half's road: the library started on the parent's database
// `banco` (the demo's login; `esperaBloqueio` ms for another's lock when
// given), the return list located and its current return opened; `naJanela`
// runs on the detail window with `dialogs` (its answers, the processing).
void processaRetornoDoBanco(testsupport::ScriptedDialogsGuard& dialogs, const QString& banco, int esperaBloqueio,
                            const std::function<void(TF_ArquivoRetornoDetalhe&)>& naJanela);

} // namespace workbenchtest
