#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// Reads what a counterpart receives until the bytes satisfy the condition or a generous
// limit passes; the caller checks the bytes.
namespace linesim::teste {

constexpr int kLimiteMs = 10000;

template <typename Condicao>
QByteArray lerAte(QAbstractSocket& socket, Condicao condicao, int limiteMs = kLimiteMs) {
    QByteArray dados = socket.readAll();
    QDeadlineTimer limite(limiteMs);
    while (!condicao(dados) && !limite.hasExpired() &&
           socket.state() == QAbstractSocket::ConnectedState) {
        if (socket.waitForReadyRead(int(std::max<qint64>(limite.remainingTime(), 1)))) {
            dados += socket.readAll();
        }
    }
    return dados + socket.readAll();
}

// The station's side of a pseudo-terminal, opened by its path as the station opens it.
class LadoEstacao {
public:
    explicit LadoEstacao(const QString& caminho)
        : m_fd(::open(caminho.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
        // The station sets the port's line when it opens it; the reader waits for that.
        termios modo{};
        if (m_fd >= 0 && ::tcgetattr(m_fd, &modo) == 0) {
            ::cfmakeraw(&modo);
            ::cfsetspeed(&modo, B9600);
            ::tcsetattr(m_fd, TCSANOW, &modo);
        }
    }
    ~LadoEstacao() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    LadoEstacao(const LadoEstacao&) = delete;
    LadoEstacao& operator=(const LadoEstacao&) = delete;

    bool aberto() const { return m_fd >= 0; }

    template <typename Condicao>
    QByteArray lerAte(Condicao condicao, int limiteMs = kLimiteMs) {
        QByteArray dados;
        QDeadlineTimer limite(limiteMs);
        while (!condicao(dados) && !limite.hasExpired()) {
            pollfd espera{m_fd, POLLIN, 0};
            if (::poll(&espera, 1, int(std::max<qint64>(limite.remainingTime(), 1))) > 0) {
                char bloco[256];
                const ssize_t lidos = ::read(m_fd, bloco, sizeof bloco);
                if (lidos > 0) {
                    dados.append(bloco, lidos);
                }
            }
        }
        return dados;
    }

private:
    int m_fd = -1;
};

}  // namespace linesim::teste
