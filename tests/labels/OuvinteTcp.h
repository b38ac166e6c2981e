#pragma once

#include "labels/PortaImpressora.h"

#include <QByteArray>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// A loopback listener standing for a raw-TCP label printer: it accepts connections one
// after the other. A good printer reads each connection to its end, keeps the bytes and
// closes; the others misbehave as a broken or jammed printer does.
class OuvinteTcp {
public:
    enum class Comportamento {
        LerTudo,          // reads until the peer's end, then closes in order
        FecharAoAceitar,  // closes each connection as soon as it is accepted
        ResetarAoLer,     // reads one byte, then resets the connection
        // Takes a few kilobytes and reads nothing until soltar(), then reads to the peer's
        // end (or its reset) and closes: a slow printer, or one that never reads when it is
        // not let go.
        NuncaLer,
        NuncaFechar,   // reads until the peer's end, then keeps the connection open
        NuncaAtender,  // its queue of connections is full: no connection ever completes
    };

    // porta 0: any free port; another port lets a printer come back where it was.
    explicit OuvinteTcp(Comportamento comportamento = Comportamento::LerTudo, quint16 porta = 0);
    ~OuvinteTcp();
    OuvinteTcp(const OuvinteTcp&) = delete;
    OuvinteTcp& operator=(const OuvinteTcp&) = delete;

    quint16 porta() const { return m_porta; }
    // Waits until n connections were received and dealt with; false when the time ran out
    // first (a guard against a hang, not a measure of speed).
    bool esperar(size_t n, std::chrono::seconds limite = std::chrono::seconds(60));
    // The bytes read from each connection, in the order they were dealt with.
    std::vector<QByteArray> recebidos() const;
    // Lets a printer that does not read start reading.
    void soltar();

private:
    void aceitar();
    QByteArray atender(int conexao);
    QByteArray lerAteOFim(int conexao);
    bool esperarSoltar();
    void encherFila();

    Comportamento m_comportamento;
    int m_socket = -1;
    quint16 m_porta = 0;
    std::thread m_thread;
    std::vector<int> m_abertas;  // connections kept open, the printer's or its queue's
    mutable std::mutex m_mutex;
    std::condition_variable m_condicao;
    std::vector<QByteArray> m_recebidos;
    bool m_solta = false;
    bool m_parando = false;
};

// A shorter time-out for a raw-TCP printer while it lives, so that a printer that never reads
// fails its label soon; the time-out before is put back after.
class TempoLimiteImpressoraCurto {
public:
    explicit TempoLimiteImpressoraCurto(std::chrono::milliseconds limite)
        : m_antes(labels::PortaImpressora::tempoLimiteTcp()) {
        labels::PortaImpressora::definirTempoLimiteTcp(limite);
    }
    ~TempoLimiteImpressoraCurto() { labels::PortaImpressora::definirTempoLimiteTcp(m_antes); }
    TempoLimiteImpressoraCurto(const TempoLimiteImpressoraCurto&) = delete;
    TempoLimiteImpressoraCurto& operator=(const TempoLimiteImpressoraCurto&) = delete;

private:
    std::chrono::milliseconds m_antes;
};
