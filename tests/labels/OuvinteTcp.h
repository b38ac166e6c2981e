#pragma once

#include <QByteArray>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// A loopback listener standing for a raw-TCP label printer: it accepts connections one
// after the other and keeps the bytes of each connection once the peer has closed it.
class OuvinteTcp {
public:
    OuvinteTcp();
    ~OuvinteTcp();
    OuvinteTcp(const OuvinteTcp&) = delete;
    OuvinteTcp& operator=(const OuvinteTcp&) = delete;

    quint16 porta() const { return m_porta; }
    // Waits until n connections were received and closed; false when the time ran out
    // first (a guard against a hang, not a measure of speed).
    bool esperar(size_t n, std::chrono::seconds limite = std::chrono::seconds(60));
    std::vector<QByteArray> recebidos() const;

private:
    void aceitar();

    int m_socket = -1;
    quint16 m_porta = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_condicao;
    std::vector<QByteArray> m_recebidos;
};
