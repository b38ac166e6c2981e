/*
 * Plays a label printer on its own thread. Each accepted connection gets one buffer, shared by its
 * read handler and its disconnect handler. On disconnect the buffer goes into m_etiquetas under
 * the lock, which wakes aguardarEtiquetas. desligar and religar close and reopen the same server
 * at the saved address and port.
 */
#include "ImpressoraRaw.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace linesim {

ImpressoraRaw::ImpressoraRaw(const QHostAddress& endereco, quint16 porta)
    : m_servidor(escutar(m_fio, endereco, porta, QStringLiteral("label printer"))),
      m_endereco(endereco),
      m_porta(m_servidor->serverPort()) {
    m_fio.executar([this] {
        QObject::connect(m_servidor, &QTcpServer::newConnection, m_servidor, [this] {
            // One newConnection signal may stand for several connections, so all pending ones are
            // taken.
            while (QTcpSocket* conexao = m_servidor->nextPendingConnection()) {
                // The shared buffer lives as long as either handler holds it.
                auto etiqueta = std::make_shared<QByteArray>();
                QObject::connect(conexao, &QTcpSocket::readyRead, m_servidor,
                                 [conexao, etiqueta] { *etiqueta += conexao->readAll(); });
                QObject::connect(conexao, &QTcpSocket::disconnected, m_servidor,
                                 [this, conexao, etiqueta] {
                                     *etiqueta += conexao->readAll();
                                     m_registro.alterar([&] { m_etiquetas.push_back(*etiqueta); });
                                     // deleteLater, because the socket is still emitting the
                                     // signal that runs this handler.
                                     conexao->deleteLater();
                                 });
            }
        });
    });
}

ImpressoraRaw::~ImpressoraRaw() {
    // Deleted on its own thread, together with the connections parented to it.
    m_fio.executar([this] { delete m_servidor; });
}

void ImpressoraRaw::desligar() {
    m_fio.executar([this] { m_servidor->close(); });
}

bool ImpressoraRaw::religar() {
    bool escutando = false;
    m_fio.executar([&] { escutando = m_servidor->listen(m_endereco, m_porta); });
    return escutando;
}

std::vector<QByteArray> ImpressoraRaw::etiquetas() const {
    return m_registro.ler([this] { return m_etiquetas; });
}

bool ImpressoraRaw::aguardarEtiquetas(std::size_t quantidade, int milissegundos) const {
    return m_registro.aguardar([&] { return m_etiquetas.size() >= quantidade; }, milissegundos);
}

}  // namespace linesim
