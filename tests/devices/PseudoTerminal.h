#pragma once

// The pseudo-terminal pair is the line peers' own; the port tests share it.
#include "../../tools/line-sim/peers/PseudoTerminal.h"

#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>

using linesim::PseudoTerminal;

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
        linesim::ligarPorta(m_pasta.path(), porta, destino);
    }
    QTemporaryDir m_pasta;
    std::map<QString, std::unique_ptr<PseudoTerminal>> m_terminais;
};
