/*
 * Carries LF-terminated text lines over one non-blocking TCP socket, with every wait bounded by
 * poll against a deadline. conectar resolves the host, tries each address under one shared
 * deadline and wraps the first socket that connects. Sends loop over partial writes. Receives
 * collect bytes in m_entrada, and extrairLinha cuts complete lines out of it, so bytes past the
 * first LF stay buffered for the next call.
 */
#include "CanalLinha.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace opc {
namespace {

using Relogio = std::chrono::steady_clock;

// A peer that sends this much without a line end is not speaking the protocol.
constexpr size_t kLinhaMaxima = 64 * 1024;

bool tornarNaoBloqueante(int socket) {
    const int flags = fcntl(socket, F_GETFL, 0);
    return flags >= 0 && fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Waits until the socket is ready for `eventos` or the deadline passes.
bool esperar(int socket, short eventos, Relogio::time_point limite) {
    for (;;) {
        // The remaining time is recomputed on each pass, so restarts after EINTR never stretch the
        // deadline. Truncation to milliseconds means that under 1 ms left polls without waiting.
        const auto restante =
            std::chrono::duration_cast<std::chrono::milliseconds>(limite - Relogio::now());
        if (restante.count() < 0) {
            return false;
        }
        pollfd pfd{socket, eventos, 0};
        const int pronto = poll(&pfd, 1, static_cast<int>(restante.count()));
        if (pronto > 0) {
            return true;
        }
        // A poll time-out (0) loops back, and the deadline check then returns false.
        if (pronto < 0 && errno != EINTR) {
            return false;
        }
    }
}

// Connects one resolved address before the deadline; -1 on failure.
int conectarEndereco(const addrinfo& endereco, Relogio::time_point limite, std::string* erro) {
    const int s =
        ::socket(endereco.ai_family, endereco.ai_socktype | SOCK_CLOEXEC, endereco.ai_protocol);
    if (s < 0 || !tornarNaoBloqueante(s)) {
        *erro = std::strerror(errno);
        if (s >= 0) {
            close(s);
        }
        return -1;
    }
    // On a non-blocking socket, EINPROGRESS means the connection is still being set up; any other
    // error fails at once.
    if (::connect(s, endereco.ai_addr, endereco.ai_addrlen) != 0 && errno != EINPROGRESS) {
        *erro = std::strerror(errno);
        close(s);
        return -1;
    }
    if (!esperar(s, POLLOUT, limite)) {
        *erro = "time-out";
        close(s);
        return -1;
    }
    int falha = 0;
    socklen_t tamanho = sizeof falha;
    // Writability only means the attempt finished; SO_ERROR tells whether it actually connected,
    // for example by carrying ECONNREFUSED.
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &falha, &tamanho) != 0 || falha != 0) {
        *erro = std::strerror(falha != 0 ? falha : errno);
        close(s);
        return -1;
    }
    return s;
}

}  // namespace

CanalLinha::CanalLinha(int socket) : m_socket(socket) {
    tornarNaoBloqueante(m_socket);
}

CanalLinha::~CanalLinha() {
    close(m_socket);
}

std::unique_ptr<CanalLinha> CanalLinha::conectar(const std::string& host, uint16_t porta,
                                                 std::chrono::milliseconds prazo,
                                                 std::string* erro) {
    const auto limite = Relogio::now() + prazo;
    addrinfo dica{};
    dica.ai_family = AF_UNSPEC;
    dica.ai_socktype = SOCK_STREAM;
    // AI_NUMERICSERV works because the port is passed as decimal digits, and it avoids a
    // service-name lookup.
    dica.ai_flags = AI_NUMERICSERV;
    addrinfo* enderecos = nullptr;
    const int resolvido =
        getaddrinfo(host.c_str(), std::to_string(porta).c_str(), &dica, &enderecos);
    if (resolvido != 0) {
        *erro = gai_strerror(resolvido);
        return nullptr;
    }
    int s = -1;
    // Addresses are tried in resolver order until one connects, all under the same deadline. *erro
    // keeps the reason from the last address tried.
    for (const addrinfo* a = enderecos; a != nullptr && s < 0; a = a->ai_next) {
        s = conectarEndereco(*a, limite, erro);
    }
    // The list is freed on both paths; the connected socket does not depend on it.
    freeaddrinfo(enderecos);
    if (s < 0) {
        return nullptr;
    }
    return std::make_unique<CanalLinha>(s);
}

bool CanalLinha::enviarLinha(std::string_view linha, std::chrono::milliseconds prazo) {
    const auto limite = Relogio::now() + prazo;
    std::string dados(linha);
    dados += '\n';
    size_t enviado = 0;
    while (enviado < dados.size()) {
        // MSG_NOSIGNAL: a peer that went away must not kill the process that loaded us.
        const ssize_t n =
            ::send(m_socket, dados.data() + enviado, dados.size() - enviado, MSG_NOSIGNAL);
        if (n > 0) {
            enviado += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (!esperar(m_socket, POLLOUT, limite)) {
                return false;
            }
        } else {
            // A send of zero bytes, or any other error, ends the attempt with part of the line
            // possibly already sent.
            return false;
        }
    }
    return true;
}

bool CanalLinha::receberLinha(std::string* linha, std::chrono::milliseconds prazo) {
    const auto limite = Relogio::now() + prazo;
    // Lines already in m_entrada are returned without touching the socket.
    while (!extrairLinha(linha)) {
        if (!esperar(m_socket, POLLIN, limite)) {
            return false;
        }
        if (!lerDisponivel()) {
            // The peer closed: a line it sent before closing still counts.
            return extrairLinha(linha);
        }
    }
    return true;
}

bool CanalLinha::lerDisponivel() {
    char bloco[4096];
    for (;;) {
        const ssize_t n = ::recv(m_socket, bloco, sizeof bloco, 0);
        if (n > 0) {
            m_entrada.append(bloco, static_cast<size_t>(n));
            // Only a buffer that grows past kLinhaMaxima with no LF at all is refused; the bytes
            // read stay in m_entrada.
            if (m_entrada.size() > kLinhaMaxima && m_entrada.find('\n') == std::string::npos) {
                return false;
            }
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        } else {
            // recv returning 0 means the peer closed its side, which is reported like an error.
            return false;
        }
    }
}

bool CanalLinha::extrairLinha(std::string* linha) {
    const size_t fim = m_entrada.find('\n');
    if (fim == std::string::npos) {
        return false;
    }
    size_t tamanho = fim;
    // Only one CR directly before the LF is dropped, so "OK\r\n" gives "OK".
    if (tamanho > 0 && m_entrada[tamanho - 1] == '\r') {
        --tamanho;
    }
    linha->assign(m_entrada, 0, tamanho);
    // Consumes through the LF, so the next call starts at the following line.
    m_entrada.erase(0, fim + 1);
    return true;
}

}  // namespace opc
