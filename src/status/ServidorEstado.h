#pragma once

#include <QHostAddress>
#include <QString>
#include <memory>
#include <optional>

class QHttpServer;
class QTcpServer;

namespace status {

// Where the status endpoint listens.
struct EnderecoEstado {
    QHostAddress host;
    quint16 porta = 0;
};

// Reads host:port (or :port, for the loopback address) from a setting's text. Empty when
// the text is empty (the endpoint is off); raises std::invalid_argument for a text that
// names no address.
std::optional<EnderecoEstado> lerEnderecoEstado(const QString& texto);

// The station's read-only status endpoint: /metrics (Prometheus), / (the status page) and
// /api/estado (JSON), all answered from the station's counters on the thread that owns it
// (the main thread's event loop); it never touches the database.
class ServidorEstado {
public:
    ServidorEstado();
    ~ServidorEstado();
    ServidorEstado(const ServidorEstado&) = delete;
    ServidorEstado& operator=(const ServidorEstado&) = delete;

    // Listens on the address; false with the reason in `erro` when it cannot (port in use).
    bool escutar(const EnderecoEstado& endereco, QString* erro);
    // The port it listens on (the one given, or the one picked for port 0).
    quint16 porta() const;

private:
    std::unique_ptr<QHttpServer> m_http;
    QTcpServer* m_tcp = nullptr;  // owned by m_http once bound
};

// The library's endpoint: started from STATION_STATUS_ADDRESS when set; an address it cannot
// use is logged and the station runs on without it. Main thread.
void iniciarServidorEstado();
void pararServidorEstado();

}  // namespace status
