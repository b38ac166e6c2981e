/*
 * Opens a pseudo-terminal pair in raw mode, writes and reads on the peer's side, and links a port
 * name to the device path.
 */
#include "PseudoTerminal.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace linesim {

PseudoTerminal::PseudoTerminal() {
    char nome[256] = {};
    // On failure the path stays empty, so valido is false and the destructor closes nothing.
    if (::openpty(&m_lado, &m_dispositivo, nome, nullptr, nullptr) != 0) {
        return;
    }
    m_caminho = QString::fromLocal8Bit(nome);
    termios modo{};
    ::tcgetattr(m_dispositivo, &modo);
    ::cfmakeraw(&modo);
    ::tcsetattr(m_dispositivo, TCSANOW, &modo);
    ::fcntl(m_lado, F_SETFL, ::fcntl(m_lado, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal() {
    if (m_lado >= 0) {
        ::close(m_lado);
        ::close(m_dispositivo);
    }
}

bool PseudoTerminal::enviar(const QByteArray& dados) const {
    return ::write(m_lado, dados.constData(), dados.size()) == dados.size();
}

QByteArray PseudoTerminal::recebido() const {
    QByteArray dados;
    pollfd espera{m_lado, POLLIN, 0};
    // Waits up to 1000 ms for the first byte only, then drains whatever is already there.
    if (::poll(&espera, 1, 1000) > 0) {
        char bloco[1024];
        ssize_t lidos = 0;
        while ((lidos = ::read(m_lado, bloco, sizeof bloco)) > 0) {
            dados.append(bloco, lidos);
        }
    }
    return dados;
}

termios PseudoTerminal::modo() const {
    termios atual{};
    ::tcgetattr(m_dispositivo, &atual);
    return atual;
}

bool ligarPorta(const QString& pastaMapa, const QString& porta, const QString& destino) {
    const QString link = QDir(pastaMapa).filePath(porta);
    // QFile::link does not replace an existing file, so the old link is removed first.
    QFile::remove(link);
    return QFile::link(destino, link);
}

}  // namespace linesim
