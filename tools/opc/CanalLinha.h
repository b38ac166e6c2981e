#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace opc {

// One TCP connection that carries text lines ending in LF (a CR before the LF is dropped).
// The socket is non-blocking; every wait is bounded by the caller's time-out, so no call
// needs an event loop. Not shared between threads: its owner serialises the calls.
class CanalLinha {
public:
    // Takes ownership of a connected socket.
    explicit CanalLinha(int socket);
    ~CanalLinha();
    CanalLinha(const CanalLinha&) = delete;
    CanalLinha& operator=(const CanalLinha&) = delete;

    // Connects to host:port within the time-out; null on failure, with the reason in *erro.
    static std::unique_ptr<CanalLinha> conectar(const std::string& host, uint16_t porta,
                                                std::chrono::milliseconds prazo, std::string* erro);

    int socket() const { return m_socket; }

    // Sends the line and its LF; false when the peer is gone or the time-out passed.
    bool enviarLinha(std::string_view linha, std::chrono::milliseconds prazo);
    // Waits for the next whole line; false on time-out, end of stream or error.
    bool receberLinha(std::string* linha, std::chrono::milliseconds prazo);

    // For a caller that polls the socket itself: reads what is there now (false when the
    // peer closed or failed), then hands out the complete lines one by one.
    bool lerDisponivel();
    bool extrairLinha(std::string* linha);

private:
    int m_socket;
    std::string m_entrada;
};

}  // namespace opc
