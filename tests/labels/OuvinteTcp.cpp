#include "OuvinteTcp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <stdexcept>

OuvinteTcp::OuvinteTcp(Comportamento comportamento, quint16 porta)
    : m_comportamento(comportamento) {
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reusar = 1;
    ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &reusar, sizeof(reusar));
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    endereco.sin_port = htons(porta);
    socklen_t tamanho = sizeof(endereco);
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&endereco), tamanho) != 0 ||
        ::listen(m_socket, 8) != 0 ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0) {
        throw std::runtime_error("loopback listener");
    }
    m_porta = ntohs(endereco.sin_port);
    m_thread = std::thread([this] { aceitar(); });
}

OuvinteTcp::~OuvinteTcp() {
    ::shutdown(m_socket, SHUT_RDWR);
    m_thread.join();
    ::close(m_socket);
    for (const int conexao : m_abertas) {
        ::close(conexao);
    }
}

void OuvinteTcp::aceitar() {
    for (;;) {
        const int conexao = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (conexao < 0) {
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
    char bloco[4096];
    switch (m_comportamento) {
        case Comportamento::LerTudo:
            for (;;) {
                const ssize_t n = ::recv(conexao, bloco, sizeof(bloco), 0);
                if (n <= 0) {
                    break;
                }
                dados.append(bloco, n);
            }
            ::close(conexao);
            break;
        case Comportamento::FecharAoAceitar:
            ::close(conexao);
            break;
        case Comportamento::ResetarAoLer: {
            if (::recv(conexao, bloco, 1, 0) == 1) {
                dados.append(bloco, 1);
            }
            const linger reset{1, 0};  // close with a reset, not in order
            ::setsockopt(conexao, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
            ::close(conexao);
            break;
        }
        case Comportamento::NuncaLer:
            m_abertas.push_back(conexao);
            break;
    }
    return dados;
}

bool OuvinteTcp::esperar(size_t n, std::chrono::seconds limite) {
    std::unique_lock trava(m_mutex);
    return m_condicao.wait_for(trava, limite, [&] { return m_recebidos.size() >= n; });
}

std::vector<QByteArray> OuvinteTcp::recebidos() const {
    std::lock_guard trava(m_mutex);
    return m_recebidos;
}
