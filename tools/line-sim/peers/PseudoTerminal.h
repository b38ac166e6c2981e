#pragma once

// Header only, so that test suites without the peers' library (the devices' port tests)
// share it too.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace linesim {

// A pseudo-terminal pair: the station opens the device side by its path, the peer plays
// the device on the other side. The device side stays open for the object's life, so the
// path stays valid and what the peer writes is kept until the station reads it.
class PseudoTerminal {
public:
    PseudoTerminal() {
        char nome[256] = {};
        if (::openpty(&m_lado, &m_dispositivo, nome, nullptr, nullptr) != 0) {
            return;
        }
        m_caminho = QString::fromLocal8Bit(nome);
        termios modo{};
        ::tcgetattr(m_dispositivo, &modo);
        ::cfmakeraw(&modo);
        ::tcsetattr(m_dispositivo, TCSANOW, &modo);
        m_modoInicial = modo;
        ::fcntl(m_lado, F_SETFL, ::fcntl(m_lado, F_GETFL) | O_NONBLOCK);
    }
    ~PseudoTerminal() {
        if (m_lado >= 0) {
            ::close(m_lado);
            ::close(m_dispositivo);
        }
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool valido() const { return !m_caminho.isEmpty(); }
    // The device side's path (/dev/pts/N).
    QString caminho() const { return m_caminho; }

    // What the device sends to the station; false when the bytes could not all be written
    // (the terminal's buffer is full when nobody reads the device side).
    bool enviar(const QByteArray& dados) const {
        return ::write(m_lado, dados.constData(), dados.size()) == dados.size();
    }
    // What the station sent to the device, waiting up to a second for the first byte.
    QByteArray recebido() const {
        QByteArray dados;
        pollfd espera{m_lado, POLLIN, 0};
        if (::poll(&espera, 1, 1000) > 0) {
            char bloco[1024];
            ssize_t lidos = 0;
            while ((lidos = ::read(m_lado, bloco, sizeof bloco)) > 0) {
                dados.append(bloco, lidos);
            }
        }
        return dados;
    }
    // Waits until the station opened the device side, seen as the line settings it applies
    // when it opens the port (the station clears what was sent before it opened). False when
    // that did not happen within the time.
    bool aguardarAbertura(int limiteMs) const {
        for (int esperado = 0; esperado <= limiteMs; esperado += kPassoEsperaMs) {
            const termios atual = modo();
            if (atual.c_cflag != m_modoInicial.c_cflag || atual.c_iflag != m_modoInicial.c_iflag ||
                ::cfgetispeed(&atual) != ::cfgetispeed(&m_modoInicial)) {
                return true;
            }
            ::usleep(kPassoEsperaMs * 1000);
        }
        return false;
    }
    // The line settings the station gave the device side.
    termios modo() const {
        termios atual{};
        ::tcgetattr(m_dispositivo, &atual);
        return atual;
    }

private:
    static constexpr int kPassoEsperaMs = 20;
    int m_lado = -1;
    termios m_modoInicial{};
    int m_dispositivo = -1;
    QString m_caminho;
};

// Makes the port name (e.g. "COM2") in the port-map folder a link to the device path,
// replacing an earlier link of that name. Returns false when the link cannot be made.
inline bool ligarPorta(const QString& pastaMapa, const QString& porta, const QString& destino) {
    const QString link = QDir(pastaMapa).filePath(porta);
    QFile::remove(link);
    return QFile::link(destino, link);
}

}  // namespace linesim
