/*
 * Simulates the Aplipack conveyor as a TCP server that keeps at most one station connection and
 * records what it sees. The Qt server and socket objects are created, wired and deleted only
 * inside lambdas handed to m_fio.executar, while the state that other threads read (connected
 * flag, connection count, received bytes) is changed and read only through m_registro. Tests wait
 * on that state with aguardarEstacao or aguardarConexoes, then drive the peer with enviar and
 * derrubarConexao.
 */
#include "ServidorAplipack.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <utility>

namespace linesim {

// m_porta is taken from the listening server rather than from porta, so a request for port 0
// reports the port the system actually chose.
ServidorAplipack::ServidorAplipack(const QHostAddress& endereco, quint16 porta)
    : m_servidor(escutar(m_fio, endereco, porta, QStringLiteral("Aplipack server"))),
      m_porta(m_servidor->serverPort()) {
    // The signal is connected with m_servidor as context, so aceitar runs on the thread m_servidor
    // lives on.
    m_fio.executar([this] {
        QObject::connect(m_servidor, &QTcpServer::newConnection, m_servidor, [this] { aceitar(); });
    });
}

ServidorAplipack::~ServidorAplipack() {
    m_fio.executar([this] { delete m_servidor; });
}

void ServidorAplipack::aceitar() {
    // Drains every pending connection; when several arrive at once, only the last stays as
    // m_cliente.
    while (QTcpSocket* novo = m_servidor->nextPendingConnection()) {
        if (m_cliente) {
            // Cuts the old socket's signals to handlers with m_servidor as context first, so its
            // disconnected handler cannot clear the flag that belongs to the new station.
            m_cliente->disconnect(m_servidor);
            m_cliente->abort();
            m_cliente->deleteLater();
        }
        m_cliente = novo;
        QObject::connect(novo, &QTcpSocket::readyRead, m_servidor, [this, novo] {
            const QByteArray dados = novo->readAll();
            m_registro.alterar([&] { m_recebido += dados; });
        });
        QObject::connect(novo, &QTcpSocket::disconnected, m_servidor, [this, novo] {
            // Only the current socket may clear m_conectado; a socket already replaced or dropped
            // just gets deleted.
            if (m_cliente == novo) {
                m_cliente = nullptr;
                m_registro.alterar([this] { m_conectado = false; });
            }
            novo->deleteLater();
        });
        m_registro.alterar([this] {
            m_conectado = true;
            ++m_conexoes;
        });
    }
}

bool ServidorAplipack::aguardarEstacao(int milissegundos) const {
    return m_registro.aguardar([this] { return m_conectado; }, milissegundos);
}

bool ServidorAplipack::enviar(const QByteArray& mensagem) {
    bool enviado = false;
    m_fio.executar([&] {
        if (m_cliente && m_cliente->state() == QAbstractSocket::ConnectedState) {
            // write returns -1 on failure; any other count counts as sent.
            enviado = m_cliente->write(mensagem + QByteArrayLiteral("\r\n")) >= 0;
            m_cliente->flush();
        }
    });
    return enviado;
}

void ServidorAplipack::derrubarConexao() {
    m_fio.executar([this] {
        // m_cliente is cleared before the socket disconnects, so its disconnected handler fails
        // the m_cliente check and m_conexoes is not touched.
        if (QTcpSocket* cliente = std::exchange(m_cliente, nullptr)) {
            m_registro.alterar([this] { m_conectado = false; });
            cliente->disconnectFromHost();
            cliente->deleteLater();
        }
    });
}

int ServidorAplipack::conexoes() const {
    return m_registro.ler([this] { return m_conexoes; });
}

bool ServidorAplipack::aguardarConexoes(int quantidade, int milissegundos) const {
    return m_registro.aguardar([&] { return m_conexoes >= quantidade; }, milissegundos);
}

QByteArray ServidorAplipack::recebido() const {
    return m_registro.ler([this] { return m_recebido; });
}

}  // namespace linesim
