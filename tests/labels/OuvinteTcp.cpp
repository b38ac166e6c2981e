/*
 * A loopback TCP listener for printer tests, whose Comportamento decides how each connection is
 * treated. The constructor binds and listens, reading back the bound port. It then either starts a
 * thread that accepts connections one at a time, or, for NuncaAtender, fills the listen queue with
 * its own sockets. Each accepted connection adds one payload to m_recebidos under m_mutex; esperar
 * waits on m_condicao for a count, and soltar releases held NuncaLer connections. The destructor
 * stops the thread before closing the sockets.
 */
#include "OuvinteTcp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <stdexcept>

namespace {

sockaddr_in enderecoLocal(quint16 porta) {
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    endereco.sin_port = htons(porta);
    return endereco;
}

}  // namespace

OuvinteTcp::OuvinteTcp(Comportamento comportamento, quint16 porta)
    : m_comportamento(comportamento) {
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reusar = 1;
    ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &reusar, sizeof(reusar));
    if (comportamento == Comportamento::NuncaLer) {
        // A small window, inherited by the connections: a long label waits in the sender.
        const int buffer = 4096;
        ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof(buffer));
    }
    const bool atende = comportamento != Comportamento::NuncaAtender;
    sockaddr_in endereco = enderecoLocal(porta);
    socklen_t tamanho = sizeof(endereco);
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&endereco), tamanho) != 0 ||
        ::listen(m_socket, atende ? 8 : 0) != 0 ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0) {
        throw std::runtime_error("loopback listener");
    }
    // getsockname gives the port actually bound, which is the only way to learn it when the system
    // picked one.
    m_porta = ntohs(endereco.sin_port);
    if (atende) {
        m_thread = std::thread([this] { aceitar(); });
    } else {
        encherFila();
    }
}

OuvinteTcp::~OuvinteTcp() {
    {
        std::lock_guard trava(m_mutex);
        // m_parando is set under the lock and every waiter notified, so a thread held in
        // esperarSoltar wakes and returns without reading.
        m_parando = true;
    }
    m_condicao.notify_all();
    ::shutdown(m_socket, SHUT_RDWR);
    if (m_thread.joinable()) {
        m_thread.join();
    }
    ::close(m_socket);
    for (const int conexao : m_abertas) {
        ::close(conexao);
    }
}

void OuvinteTcp::aceitar() {
    for (;;) {
        // Connections are served one at a time on this thread, so a NuncaLer connection held until
        // soltar delays every later one.
        const int conexao = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (conexao < 0) {
            // Failure ends the loop. This also ends it on an accept error that is not a shutdown.
            return;  // shut down
        }
        const QByteArray dados = atender(conexao);
        {
            std::lock_guard trava(m_mutex);
            m_recebidos.push_back(dados);
        }
        m_condicao.notify_all();
    }
}

QByteArray OuvinteTcp::atender(int conexao) {
    QByteArray dados;
    switch (m_comportamento) {
        case Comportamento::LerTudo:
            // Reads until the sender closes, so a payload holds everything sent on that
            // connection.
            dados = lerAteOFim(conexao);
            ::close(conexao);
            break;
        case Comportamento::FecharAoAceitar:
            ::close(conexao);
            break;
        case Comportamento::ResetarAoLer: {
            char byte;
            // One byte is read, then the socket closes with a reset, so the sender sees its
            // connection reset while writing.
            if (::recv(conexao, &byte, 1, 0) == 1) {
                dados.append(byte);
            }
            const linger reset{1, 0};  // close with a reset, not in order
            ::setsockopt(conexao, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
            ::close(conexao);
            break;
        }
        case Comportamento::NuncaLer:
            // The connection stays unread until soltar. If the destructor stops the wait first, it
            // closes with an empty payload.
            if (esperarSoltar()) {
                dados = lerAteOFim(conexao);
            }
            ::close(conexao);
            break;
        case Comportamento::NuncaFechar:
            dados = lerAteOFim(conexao);
            // The connection is kept open until the destructor closes it, so the sender never sees
            // a close.
            m_abertas.push_back(conexao);
            break;
        case Comportamento::NuncaAtender:
            break;  // never accepts
    }
    return dados;
}

QByteArray OuvinteTcp::lerAteOFim(int conexao) {
    QByteArray dados;
    char bloco[4096];
    for (;;) {
        const ssize_t n = ::recv(conexao, bloco, sizeof(bloco), 0);
        // 0 means the sender closed and a negative value an error or shutdown; either returns what
        // was gathered.
        if (n <= 0) {
            return dados;
        }
        dados.append(bloco, n);
    }
}

bool OuvinteTcp::esperarSoltar() {
    std::unique_lock trava(m_mutex);
    // The predicate covers spurious wake-ups and a soltar that came before the wait.
    m_condicao.wait(trava, [this] { return m_solta || m_parando; });
    return m_solta;
}

void OuvinteTcp::soltar() {
    {
        std::lock_guard trava(m_mutex);
        m_solta = true;
    }
    m_condicao.notify_all();
}

// Connections of its own, never accepted, fill the queue: the kernel then drops every new
// connection request. The first one left waiting shows the queue is full.
void OuvinteTcp::encherFila() {
    const sockaddr_in endereco = enderecoLocal(m_porta);
    // At most 16 nonblocking connects, each kept in m_abertas so it stays queued. A socket not
    // writable within 200 ms was not accepted into the queue, which shows the queue is full.
    for (int tentativa = 0; tentativa < 16; ++tentativa) {
        const int conexao = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (conexao < 0) {
            break;
        }
        m_abertas.push_back(conexao);
        ::connect(conexao, reinterpret_cast<const sockaddr*>(&endereco), sizeof(endereco));
        pollfd espera{conexao, POLLOUT, 0};
        if (::poll(&espera, 1, 200) == 0) {
            return;
        }
    }
    throw std::runtime_error("loopback listener: its queue does not fill");
}

bool OuvinteTcp::esperar(size_t n, std::chrono::seconds limite) {
    std::unique_lock trava(m_mutex);
    // Returns false when fewer than n payloads arrived within the limit. Payloads that came before
    // the call count too.
    return m_condicao.wait_for(trava, limite, [&] { return m_recebidos.size() >= n; });
}

std::vector<QByteArray> OuvinteTcp::recebidos() const {
    std::lock_guard trava(m_mutex);
    // Returns a copy taken under the lock, so the caller never reads the vector while aceitar
    // appends to it.
    return m_recebidos;
}
