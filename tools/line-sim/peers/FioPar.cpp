/*
 * Gives each peer a thread with a context object, and a way to run code on it and wait for the
 * result; escutar uses that to make listening servers on the thread.
 */
#include "FioPar.h"

#include <QTcpServer>

#include <stdexcept>

namespace linesim {

FioPar::FioPar() {
    // The context moves before the thread starts, so every queued call is delivered on the new
    // thread.
    m_contexto.moveToThread(&m_thread);
    m_thread.start();
}

FioPar::~FioPar() {
    // Waiting makes sure the event loop has stopped before m_contexto and m_thread are destroyed.
    m_thread.quit();
    m_thread.wait();
}

void FioPar::executar(const std::function<void()>& funcao) {
    // The caller blocks until the function ends; called from the peer's own thread it would
    // deadlock.
    QMetaObject::invokeMethod(&m_contexto, funcao, Qt::BlockingQueuedConnection);
}

QTcpServer* escutar(FioPar& fio, const QHostAddress& endereco, quint16 porta,
                    const QString& nomePar) {
    QTcpServer* servidor = nullptr;
    QString erro;
    fio.executar([&] {
        servidor = new QTcpServer(fio.contexto());
        if (!servidor->listen(endereco, porta)) {
            erro = servidor->errorString();
            delete servidor;
        }
    });
    // The error is raised here, after executar, so the exception reaches the caller's thread.
    if (!erro.isEmpty()) {
        throw std::runtime_error(QStringLiteral("%1 at %2:%3: %4")
                                     .arg(nomePar, endereco.toString())
                                     .arg(porta)
                                     .arg(erro)
                                     .toStdString());
    }
    return servidor;
}

}  // namespace linesim
