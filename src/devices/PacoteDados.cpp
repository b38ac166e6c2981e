#include "PacoteDados.h"

#include "PortaSerial.h"
#include "host/PaginaCodigo.h"

namespace devices {
namespace {

// A device that never sends the end of its packet must not fill the memory.
constexpr qsizetype kTamanhoMaximoBuffer = 64 * 1024;

}  // namespace

TPacoteDados::TPacoteDados(QObject* parent) : QObject(parent) {}

void TPacoteDados::setPorta(TPortaSerial* porta) {
    disconnect(m_conexao);
    m_porta = porta;
    m_buffer.clear();
    m_dentroDoPacote = false;
    if (porta) {
        m_conexao =
            connect(porta, &TPortaSerial::dadosRecebidos, this,
                    [this](const QByteArray& dados) { receber(host::daPaginaCodigo(dados)); });
    }
}

void TPacoteDados::setInicio(const QString& inicio) {
    m_inicio = inicio;
    m_buffer.clear();
    m_dentroDoPacote = false;
}

void TPacoteDados::setFim(const QString& fim) {
    m_fim = fim;
    m_buffer.clear();
    m_dentroDoPacote = false;
}

void TPacoteDados::receber(const QString& texto) {
    if (m_inicio.isEmpty() && m_fim.isEmpty()) {
        if (!texto.isEmpty()) {
            emit pacote(texto);
        }
        return;
    }
    m_buffer.append(texto);
    while (cortarProximo()) {
    }
    if (m_buffer.size() > kTamanhoMaximoBuffer) {
        m_buffer.clear();
        m_dentroDoPacote = false;
    }
}

// Emits the next complete packet of the buffer; false when more text is needed.
bool TPacoteDados::cortarProximo() {
    if (!m_inicio.isEmpty() && !m_dentroDoPacote) {
        const qsizetype inicio = m_buffer.indexOf(m_inicio);
        if (inicio < 0) {
            // Keep only what may be the beginning of a start string.
            m_buffer = m_buffer.right(m_inicio.size() - 1);
            return false;
        }
        m_buffer.remove(0, inicio + m_inicio.size());
        m_dentroDoPacote = true;
    }
    const QString& terminador = m_fim.isEmpty() ? m_inicio : m_fim;
    const qsizetype fim = m_buffer.indexOf(terminador);
    if (fim < 0) {
        return false;
    }
    const QString texto = m_buffer.left(fim);
    // A packet closed by the next start string leaves that string for the next packet.
    m_buffer.remove(0, m_fim.isEmpty() ? fim : fim + m_fim.size());
    m_dentroDoPacote = false;
    emit pacote(texto);
    return true;
}

}  // namespace devices
