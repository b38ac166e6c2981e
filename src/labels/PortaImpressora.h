#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace labels {

// A printer port opened for one write. The name decides where the bytes go:
// - the default-printer names ("TSPRN", and "PRN" when asked for; exact case): a raw job
//   of the system's default printer;
// - "tcp://HOST:PORT" (port 9100 when left out), or "HOST:PORT": a network label printer
//   over raw TCP;
// - any other name: a file or device path, after the port map ("LPT1" -> its device).
// The four steps are separate so that each failure gets its own message; erro() tells
// what the system said about the last one. One thread at a time.
class PortaImpressora {
public:
    enum class NomesPadrao { SoTsprn, TsprnEPrn };

    PortaImpressora(const QString& nome, NomesPadrao nomesPadrao);
    ~PortaImpressora();
    PortaImpressora(const PortaImpressora&) = delete;
    PortaImpressora& operator=(const PortaImpressora&) = delete;

    bool atribuir();  // works out the destination; false when the name names none
    bool abrir();     // creates or truncates the file, connects, or starts the job
    bool gravar(const QByteArray& dados);
    bool fechar();  // safe to call after a failed step; false when closing failed

    QString erro() const { return m_erro; }

    // Connect and send time-outs of raw-TCP ports.
    static constexpr int kTempoConexaoMs = 5000;
    static constexpr int kTempoEnvioS = 30;
    static constexpr quint16 kPortaTcpPadrao = 9100;

    class Destino;

private:
    QString m_nome;
    NomesPadrao m_nomesPadrao;
    std::unique_ptr<Destino> m_destino;
    QString m_erro;
};

}  // namespace labels
