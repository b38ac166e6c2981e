#pragma once

#include <QByteArray>
#include <QString>

#include <termios.h>

namespace linesim {

// A pseudo-terminal pair: the station opens the device side by its path, the peer plays
// the device on the other side. The device side stays open for the object's life, so the
// path stays valid and what the peer writes is kept until the station reads it.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool valido() const { return !m_caminho.isEmpty(); }
    // The device side's path (/dev/pts/N).
    QString caminho() const { return m_caminho; }

    // What the device sends to the station; false when the bytes could not all be written
    // (the terminal's buffer is full when nobody reads the device side).
    bool enviar(const QByteArray& dados) const;
    // What the station sent to the device, waiting up to a second for the first byte.
    QByteArray recebido() const;
    // The line settings the station gave the device side.
    termios modo() const;

private:
    int m_lado = -1;
    int m_dispositivo = -1;
    QString m_caminho;
};

// Makes the port name (e.g. "COM2") in the port-map folder a link to the device path,
// replacing an earlier link of that name. Returns false when the link cannot be made.
bool ligarPorta(const QString& pastaMapa, const QString& porta, const QString& destino);

}  // namespace linesim
