#pragma once

#include "FioPar.h"
#include "PseudoTerminal.h"

#include <QByteArray>
#include <QHostAddress>

class QTcpServer;
class QTimer;

namespace linesim {

// What a scale shows: a weight, nothing, a garbled field, zero, or (IP scales) frames
// without their start character.
enum class ModoBalanca { Normal, Silenciosa, Truncada, Zero, SemInicio };

// The reading the scale sends in the mode (the frame's start character aside), empty when
// it sends nothing.
QByteArray leituraNoModo(ModoBalanca modo, double pesoKg);

// One IP-scale frame: chr(caracterInicio) and exactly tamanhoBuffer characters (25 when 0)
// of the reading, padded with blanks; without the start character in SemInicio mode.
QByteArray frameBalancaIp(const QByteArray& leitura, int caracterInicio, int tamanhoBuffer,
                          ModoBalanca modo);

// A scale that keeps sending what it shows every 100 to 200 ms, on a thread of its own,
// until it is destroyed or its duration ends. Any thread may call it.
class BalancaPar {
public:
    virtual ~BalancaPar() = default;
    BalancaPar(const BalancaPar&) = delete;
    BalancaPar& operator=(const BalancaPar&) = delete;

    // What the scale shows from now on (a frame already begun is finished first).
    void definir(double pesoKg, ModoBalanca modo = ModoBalanca::Normal);
    // Readings sent so far.
    int leituras() const;

protected:
    // duracaoMs bounds how long the scale keeps sending.
    explicit BalancaPar(int duracaoMs);
    // Starts the timer on the scale's thread; the derived class calls it last in its
    // constructor, and pararEnvio first in its destructor.
    void iniciarEnvio();
    void pararEnvio();
    // Called on the scale's thread for each tick with what the scale shows; returns whether
    // a reading went out.
    virtual bool transmitir(double pesoKg, ModoBalanca modo) = 0;

    FioPar m_fio;

private:
    int m_duracaoMs;
    QTimer* m_timer = nullptr;  // on m_fio's thread
    Registro m_registro;
    double m_pesoKg = 0;                           // under m_registro
    ModoBalanca m_modo = ModoBalanca::Silenciosa;  // idem
    int m_leituras = 0;                            // idem
};

// The serial scale: readings + CR LF on a pseudo-terminal.
class BalancaSerial : public BalancaPar {
public:
    explicit BalancaSerial(int duracaoMs = 3600000);
    ~BalancaSerial() override;
    // The device path the station opens (or links to a COM name).
    QString caminho() const { return m_terminal.caminho(); }

private:
    bool transmitir(double pesoKg, ModoBalanca modo) override;
    PseudoTerminal m_terminal;
};

// The IP scale: a TCP server the station connects to; frames go to every connected station,
// split across writes, with junk before a start character now and then.
class BalancaIp : public BalancaPar {
public:
    struct Opcoes {
        QHostAddress endereco = QHostAddress::LocalHost;
        quint16 porta = 0;       // 0: a free port
        int caracterInicio = 2;  // STX
        int tamanhoBuffer = 0;   // 0: 25
        int duracaoMs = 3600000;
    };
    // Raises std::runtime_error when it cannot listen.
    explicit BalancaIp(const Opcoes& opcoes);
    ~BalancaIp() override;
    quint16 porta() const { return m_porta; }
    bool aguardarEstacao(int milissegundos) const;

private:
    bool transmitir(double pesoKg, ModoBalanca modo) override;
    Opcoes m_opcoes;
    QTcpServer* m_servidor = nullptr;  // on m_fio's thread
    quint16 m_porta = 0;
    QByteArray m_pendente;  // idem: the rest of a split frame
    int m_frames = 0;       // idem
    Registro m_estacoes;
    int m_conectadas = 0;  // under m_estacoes
};

}  // namespace linesim
