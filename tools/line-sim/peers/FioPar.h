#pragma once

#include <QHostAddress>
#include <QObject>
#include <QThread>

class QTcpServer;

#include <condition_variable>
#include <functional>
#include <mutex>

namespace linesim {

// A thread of its own for one peer: the peer's sockets and timers live there, so the peer
// keeps talking while the caller's thread blocks or runs its own event loop.
class FioPar {
public:
    FioPar();
    // Quits the thread's event loop and waits for it.
    ~FioPar();
    FioPar(const FioPar&) = delete;
    FioPar& operator=(const FioPar&) = delete;

    // The object that lives on the peer's thread: parent of the peer's sockets.
    QObject* contexto() { return &m_contexto; }
    // Runs the function on the peer's thread and returns when it is done. Never call it from
    // the peer's own thread.
    void executar(const std::function<void()>& funcao);

private:
    QThread m_thread;
    QObject m_contexto;
};

// A TCP server made on the peer's thread, listening at endereco:porta (0: a free port),
// child of the thread's context. Raises std::runtime_error, naming the peer, when it
// cannot listen.
QTcpServer* escutar(FioPar& fio, const QHostAddress& endereco, quint16 porta,
                    const QString& nomePar);

// What a peer has seen, guarded by one lock, with a wait that wakes on every change.
class Registro {
public:
    // Runs the change under the lock and wakes every waiter.
    template <typename Mudanca>
    void alterar(Mudanca mudanca) {
        {
            std::lock_guard trava(m_mutex);
            mudanca();
        }
        m_mudou.notify_all();
    }
    // Reads under the lock.
    template <typename Leitura>
    auto ler(Leitura leitura) const {
        std::lock_guard trava(m_mutex);
        return leitura();
    }
    // Waits until the condition (checked under the lock) holds or the milliseconds pass;
    // returns the condition.
    template <typename Condicao>
    bool aguardar(Condicao condicao, int milissegundos) const {
        std::unique_lock trava(m_mutex);
        return m_mudou.wait_for(trava, std::chrono::milliseconds(milissegundos), condicao);
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_mudou;
};

}  // namespace linesim
