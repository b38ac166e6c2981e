#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <map>
#include <memory>

// A pseudo-terminal pair: the station opens the device side by its path, the test plays
// the device on the other side.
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
        ::fcntl(m_lado, F_SETFL, ::fcntl(m_lado, F_GETFL) | O_NONBLOCK);
    }
    ~PseudoTerminal() {
        ::close(m_lado);
        ::close(m_dispositivo);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool valido() const { return !m_caminho.isEmpty(); }
    QString caminho() const { return m_caminho; }

    // What the device sends to the station.
    void enviar(const QByteArray& dados) const {
        [[maybe_unused]] const auto escritos = ::write(m_lado, dados.constData(), dados.size());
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
    // The line settings the station gave the device side.
    termios modo() const {
        termios atual{};
        ::tcgetattr(m_dispositivo, &atual);
        return atual;
    }

private:
    int m_lado = -1;
    int m_dispositivo = -1;
    QString m_caminho;
};

// A folder of links named after the ports ("COM3"), set as the station's port map for the
// life of the object; ports may be pseudo-terminals or paths that do not exist.
class MapaDePortasDeTeste {
public:
    MapaDePortasDeTeste() { qputenv("STATION_PORT_MAP", m_pasta.path().toLocal8Bit()); }
    ~MapaDePortasDeTeste() { qunsetenv("STATION_PORT_MAP"); }

    // A new pseudo-terminal behind the port name.
    PseudoTerminal& terminal(const QString& porta) {
        auto& terminal = m_terminais[porta];
        terminal = std::make_unique<PseudoTerminal>();
        ligar(porta, terminal->caminho());
        return *terminal;
    }
    // The port name leads to a device that does not exist.
    void ausente(const QString& porta) { ligar(porta, m_pasta.filePath(QStringLiteral("nada"))); }

private:
    void ligar(const QString& porta, const QString& destino) {
        const QString link = QDir(m_pasta.path()).filePath(porta);
        QFile::remove(link);
        QFile::link(destino, link);
    }
    QTemporaryDir m_pasta;
    std::map<QString, std::unique_ptr<PseudoTerminal>> m_terminais;
};
