// How long the station waits for a scale socket on loopback: connecting it and checking the
// connection, with the peer answering at once.
#include "devices/Rotinas.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Times one connect-and-check per iteration against a loopback listener on a port the system
// picks. Closing and cleanup run with timing paused, so each timed round starts from a closed
// socket.
void BM_ConectarEVerificarSocket(benchmark::State& state) {
    QTcpServer servidor;
    if (!servidor.listen(QHostAddress::LocalHost)) {
        state.SkipWithError("cannot listen on loopback");
        return;
    }
    devices::TParametrizacaoPeriferico parametro;
    parametro.Parametrizado = true;
    parametro.balancaComunicacao = QStringLiteral("I");
    parametro.balancaIP = QStringLiteral("127.0.0.1");
    parametro.balancaIpPorta = qint16(servidor.serverPort());
    devices::TSocketCliente socket;
    for (auto _ : state) {
        devices::ConfigurarPortaBalanca(&socket, parametro);
        // A failed check ends the whole benchmark with an error rather than timing a failed
        // attempt.
        if (!devices::VerificarConexaoSocket(&socket)) {
            state.SkipWithError("the socket did not connect");
            return;
        }
        state.PauseTiming();
        devices::FecharComunicacao(&socket);
        // Running the event loop lets the server take in the connection; each accepted socket is
        // then deleted, so none pile up across iterations.
        QCoreApplication::processEvents();
        while (servidor.hasPendingConnections()) {
            delete servidor.nextPendingConnection();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ConectarEVerificarSocket)->Unit(benchmark::kMillisecond);

}  // namespace
