#pragma once

#include "FioPar.h"

#include <QByteArray>
#include <QHostAddress>

#include <vector>

class QTcpServer;

namespace linesim {

// A raw-TCP label printer: each connection brings one label, kept whole when the station
// closes it. Runs on a thread of its own; any thread may call it.
class ImpressoraRaw {
public:
    // Raises std::runtime_error when it cannot listen.
    ImpressoraRaw(const QHostAddress& endereco, quint16 porta);
    ~ImpressoraRaw();
    ImpressoraRaw(const ImpressoraRaw&) = delete;
    ImpressoraRaw& operator=(const ImpressoraRaw&) = delete;

    quint16 porta() const { return m_porta; }
    // The labels received so far, in the order their connections closed.
    std::vector<QByteArray> etiquetas() const;
    bool aguardarEtiquetas(std::size_t quantidade, int milissegundos) const;

    // Takes the printer down (connections are refused) and brings it back on the same port;
    // religar is false when the port cannot be listened on again.
    void desligar();
    bool religar();

private:
    FioPar m_fio;
    QTcpServer* m_servidor = nullptr;  // on m_fio's thread
    QHostAddress m_endereco;
    quint16 m_porta = 0;
    Registro m_registro;
    std::vector<QByteArray> m_etiquetas;  // under m_registro
};

}  // namespace linesim
