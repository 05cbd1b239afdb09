#pragma once
// A remittance on the demo database for the bank writers' runs on the window's
// real generic dataset: remittance 900 (number 7) of account 10 with three
// registrations, an identification and agreement of the widths these banks
// give and a portfolio of one character. A run gives the file, or the text of
// a refusal, from the dataset opened with every column or with the columns the
// writer reads only.
#include "hostdb/HostDb.h"
#include "layouts/writers/engine/GeradorRemessa.h"
#include "platform/ui/DialogService.h"
#include "support/TestSupport.h"
#include "workbench/remessa/RemessaVolume.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace remessademo {

using Entrada = void (*)(TF_ArquivoRemessaDetalhe*&);

struct Escritor {
    const char* nome;
    Entrada entrada;
};

class RemessaNaBaseDemo : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = hostdb::openDemoInMemory();
        remessavolume::remessaDemo(*db, 3);
        // an identification and agreement of the widths these banks give
        db->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET IDENTIFICACAO_EMPRESA_COBRANCA = '12345678',"
                                   " CODIGO_EMPRESA_BANCO = '4321' WHERE SEQUENCIAL_CONTA_CORRENTE = 10"));
        // and a portfolio of one character
        db->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CARTEIRA SET CARTEIRA_REMESSA = '1', CARTEIRA_IMPRESSAO = '1'"
                                   " WHERE CODIGO_CARTEIRA = 900"));
        form = std::make_unique<TF_ArquivoRemessaDetalhe>(db.get());
        form->nome_arquivo = dir.filePath(QStringLiteral("CB0101.REM"));
        form->rgLayout->setItemIndex(cnab400);
    }

    // The file, or the text of a refusal.
    QByteArray roda(Entrada entrada, bool soAsLidas)
    {
        AbreRemessaCNAB400(*form, 237, 900, soAsLidas ? kel::remessa::colunasLidasPor(*form, entrada) : QStringList());
        QFile::remove(form->nome_arquivo);
        TF_ArquivoRemessaDetalhe* janela = form.get();
        if (!dialogs->pending())
            dialogs->answerMessage(1);
        try {
            entrada(janela);
        } catch (const kel::ui::SilentAbort&) {
            return "recusa: " + dialogs->shown.value(dialogs->shown.size() - 1).text.toUtf8();
        }
        QFile f(form->nome_arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    testsupport::ScriptedDialogsGuard dialogs;
    QTemporaryDir dir;
    std::unique_ptr<kel::db::Connection> db;
    std::unique_ptr<TF_ArquivoRemessaDetalhe> form;
};

} // namespace remessademo
