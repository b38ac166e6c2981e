#pragma once

#include <QString>
#include <QTcpSocket>

namespace devices {

// A client socket that keeps the address it was given (host and port), also after a
// failed connection, so that the station can name it to the operator.
class TSocketCliente : public QTcpSocket {
    Q_OBJECT
public:
    explicit TSocketCliente(QObject* parent = nullptr) : QTcpSocket(parent) {}

    QString host() const { return m_host; }
    quint16 porta() const { return m_porta; }
    // Starts connecting to host:porta; the connection completes in the event loop.
    void conectar(const QString& host, quint16 porta) {
        m_host = host;
        m_porta = porta;
        connectToHost(host, porta);
    }

private:
    QString m_host;
    quint16 m_porta = 0;
};

}  // namespace devices
