#pragma once

#include "PseudoTerminal.h"

#include <QByteArray>

namespace linesim {

// The serial barcode reader: each code goes out on a pseudo-terminal as the start string
// (when the station's record has one), the code and the stop string. Any thread may call
// it; one caller at a time.
class LeitorSerial {
public:
    // Raises std::runtime_error when no pseudo-terminal can be opened.
    LeitorSerial(const QByteArray& inicio, const QByteArray& fim);

    QString caminho() const { return m_terminal.caminho(); }
    // False when the station did not open the reader's port within the time.
    bool aguardarEstacao(int limiteMs) const { return m_terminal.aguardarAbertura(limiteMs); }
    // False when the terminal's buffer is full (the station is not reading).
    bool enviar(const QByteArray& codigo) const;

private:
    PseudoTerminal m_terminal;
    QByteArray m_inicio;
    QByteArray m_fim;
};

}  // namespace linesim
