/*
 * Runs a small read-only HTTP endpoint over the station's counters. iniciarServidorEstado reads
 * the setting, parses it with lerEnderecoEstado, builds a ServidorEstado and binds it to a
 * listener. It keeps the server in a file-level pointer until pararServidorEstado resets it. Each
 * route renders a fresh snapshot of the counters on every request, as Prometheus text, JSON or the
 * fixed status page.
 */
#include "ServidorEstado.h"

#include "Contadores.h"
#include "Metricas.h"
#include "PaginaEstado.h"
#include "host/Ajustes.h"

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <QtGlobal>
#include <stdexcept>

namespace status {
namespace {

// Empty while the endpoint is off; once it is set, a second start returns early.
std::unique_ptr<ServidorEstado> g_servidor;

QHttpServerResponse resposta(const char* tipo, const QByteArray& corpo) {
    QHttpServerResponse r(QByteArray(tipo), corpo);
    r.addHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    return r;
}

}  // namespace

std::optional<EnderecoEstado> lerEnderecoEstado(const QString& texto) {
    const QString endereco = texto.trimmed();
    if (endereco.isEmpty()) {
        return std::nullopt;
    }
    // The last colon splits host from port, so '[::1]:9100' keeps the IPv6 colons in its host and
    // ':9100' leaves the host empty. With no colon at all, the port check below fails.
    const qsizetype separador = endereco.lastIndexOf(QLatin1Char(':'));
    bool portaValida = false;
    const uint porta = separador < 0 ? 0 : endereco.mid(separador + 1).toUInt(&portaValida);
    if (!portaValida || porta > 65535) {
        throw std::invalid_argument("expected host:port");
    }
    QString host = endereco.left(separador);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) {
        host = host.mid(1, host.size() - 2);
    }
    EnderecoEstado resultado;
    resultado.porta = quint16(porta);
    // No host means the loopback address: any other is used only when named.
    if (host.isEmpty() || host == QLatin1String("localhost")) {
        resultado.host = QHostAddress(QHostAddress::LocalHost);
    } else if (!resultado.host.setAddress(host)) {
        throw std::invalid_argument("the host is not an IP address");
    }
    return resultado;
}

// The lambdas capture nothing and call Contadores::daEstacao() on each request, so every answer
// follows the live counters.
ServidorEstado::ServidorEstado() : m_http(std::make_unique<QHttpServer>()) {
    const auto get = QHttpServerRequest::Method::Get;
    m_http->route(QStringLiteral("/metrics"), get, [] {
        return resposta("text/plain; version=0.0.4; charset=utf-8",
                        textoMetricas(Contadores::daEstacao().retrato()));
    });
    m_http->route(QStringLiteral("/api/estado"), get, [] {
        return resposta("application/json", jsonEstado(Contadores::daEstacao().retrato(),
                                                       QDateTime::currentDateTime()));
    });
    m_http->route(QStringLiteral("/"), get,
                  [] { return resposta("text/html; charset=utf-8", paginaEstado()); });
}

ServidorEstado::~ServidorEstado() = default;

bool ServidorEstado::escutar(const EnderecoEstado& endereco, QString* erro) {
    auto tcp = std::make_unique<QTcpServer>();
    if (!tcp->listen(endereco.host, endereco.porta)) {
        *erro = tcp->errorString();
        return false;
    }
    // Ownership moves to m_http only after listen succeeds. On failure the unique_ptr frees the
    // listener and m_tcp stays null, so porta() gives 0.
    m_tcp = tcp.release();
    m_http->bind(m_tcp);
    return true;
}

quint16 ServidorEstado::porta() const {
    return m_tcp ? m_tcp->serverPort() : 0;
}

// Publishes into g_servidor only after both parsing and listening succeed, so a bad or busy
// address logs a warning and leaves the endpoint off.
void iniciarServidorEstado() {
    if (g_servidor) {
        return;
    }
    const QString texto = host::ajustes::enderecoEstado();
    std::optional<EnderecoEstado> endereco;
    try {
        endereco = lerEnderecoEstado(texto);
    } catch (const std::invalid_argument& erro) {
        qWarning("Status endpoint off: STATION_STATUS_ADDRESS \"%s\" is not host:port (%s)",
                 qUtf8Printable(texto), erro.what());
        return;
    }
    if (!endereco) {
        return;
    }
    auto servidor = std::make_unique<ServidorEstado>();
    QString erro;
    if (!servidor->escutar(*endereco, &erro)) {
        qWarning("Status endpoint off: cannot listen on %s (%s); the station runs without it",
                 qUtf8Printable(texto), qUtf8Printable(erro));
        return;
    }
    qInfo("Status endpoint listening on %s:%u", qUtf8Printable(endereco->host.toString()),
          unsigned(servidor->porta()));
    g_servidor = std::move(servidor);
}

void pararServidorEstado() {
    g_servidor.reset();
}

}  // namespace status
