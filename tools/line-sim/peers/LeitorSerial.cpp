/*
 * Frames each code with the start and stop strings and writes it to a pseudo-terminal in one
 * write; construction fails with no terminal.
 */
#include "LeitorSerial.h"

#include <stdexcept>

namespace linesim {

LeitorSerial::LeitorSerial(const QByteArray& inicio, const QByteArray& fim)
    : m_inicio(inicio), m_fim(fim) {
    if (!m_terminal.valido()) {
        throw std::runtime_error("serial reader: no pseudo-terminal");
    }
}

bool LeitorSerial::enviar(const QByteArray& codigo) const {
    return m_terminal.enviar(m_inicio + codigo + m_fim);
}

}  // namespace linesim
