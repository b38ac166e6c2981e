// One station running boxes through the whole production cycle, as a process of its own: opens
// the ERP stand-in (a file or a server's database) on its own connection, waits until the start
// file exists (so that several stations start at the same moment), then weighs pre-labels [first,
// first + count) of the demo's export order, each through the event checks and the steps after
// them, its label on the printer port given (the pause after a print off). A box that fails is
// recorded with its error row and the next one goes on. Exits 0 when every box was stored or
// recorded, 1 after the exception path's row when the database failed.
//   estacao_ciclo <database file or postgresql:// URI> <first pre-label> <count> <printer port>
//   <start file>
#include "EstacaoExportacao.h"
#include "engine/Connection.h"
#include "engine/Database.h"
#include "erpdb/ErpDb.h"
#include "host/BancoDados.h"
#include "labels/U_GeraEtiquetaProducao.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QString>
#include <QThread>
#include <cstdio>
#include <exception>

namespace {

bool aguardarInicio(const QString& arquivo) {
    const QDeadlineTimer prazo(std::chrono::seconds(60));
    while (!QFileInfo::exists(arquivo)) {
        if (prazo.hasExpired()) {
            return false;
        }
        QThread::msleep(5);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: estacao_ciclo <file> <first> <count> <printer> <start>\n");
        return 2;
    }
    labels::TGeraEtiquetaTesteira::definirEspera([](std::chrono::milliseconds) {});
    const qint64 primeira = QString::fromLatin1(argv[2]).toLongLong();
    const int quantidade = QString::fromLatin1(argv[3]).toInt();
    int codigo = 0;
    try {
        const auto conexao = erpdb::conectar(QString::fromLocal8Bit(argv[1]),
                                             QString::fromUtf16(erpdb::usuarioTeste));
        engine::Database banco(host::kBancoDados);
        banco.setHandle(conexao.get());
        EstacaoExportacao estacao(QString::fromLocal8Bit(argv[4]));
        if (!aguardarInicio(QString::fromLocal8Bit(argv[5]))) {
            std::fprintf(stderr, "the start file never appeared\n");
            return 1;
        }
        for (int i = 0; i < quantidade; ++i) {
            try {
                estacao.pesar(primeira + i, gramasDaCaixa(int(primeira) + i));
            } catch (const std::exception& falha) {
                std::fprintf(stderr, "box %lld: %s\n", primeira + i, falha.what());
                estacao.registrarExcecao(QString::fromUtf8(falha.what()));
                codigo = 1;
                break;  // the thread ends on its exception path
            }
        }
        // The label jobs finish before the database goes.
        if (!labels::PararTrabalhosEtiqueta(std::chrono::seconds(60))) {
            codigo = 1;
        }
        banco.setHandle(nullptr);
    } catch (const std::exception& falha) {
        std::fprintf(stderr, "station failed: %s\n", falha.what());
        return 1;
    }
    return codigo;
}
