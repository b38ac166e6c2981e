#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <memory>

namespace labels {

// A printer port opened for one write. The name decides where the bytes go:
// - "TSPRN" and "PRN" (exact case): a raw job of the system's default printer;
// - "tcp://HOST:PORT" (port 9100 when left out), or "HOST:PORT": a network label printer
//   over raw TCP;
// - any other name: a file or device path, after the port map ("LPT1" -> its device). A
//   device (a port name the map resolved, or a path under /dev) must exist: it is never
//   created as a file.
// The four steps are separate so that each failure gets its own message; erro() tells
// what the system said about the last one. One thread at a time.
class PortaImpressora {
public:
    explicit PortaImpressora(const QString& nome);
    ~PortaImpressora();
    PortaImpressora(const PortaImpressora&) = delete;
    PortaImpressora& operator=(const PortaImpressora&) = delete;

    bool atribuir();  // works out the destination; false when the name names none
    bool abrir();     // creates or truncates the file, connects, or starts the job
    bool gravar(const QByteArray& dados);
    // Safe to call after a failed step; false when closing failed. A raw-TCP printer has
    // printed once it acknowledged every byte (closing or not); one that has not within the
    // time-out gets a reset, so that nothing still queued reaches it late. What a port took
    // whole becomes the last label printed (UltimaEtiquetaImpressa).
    bool fechar();

    QString erro() const { return m_erro; }

    // The time a whole raw-TCP send may take (connecting, writing, waiting for the
    // printer to acknowledge), so that a printer that is off or never reads cannot hold the
    // label job and the print lock. Process-wide; tests shorten it.
    static std::chrono::milliseconds tempoLimiteTcp();
    static void definirTempoLimiteTcp(std::chrono::milliseconds limite);
    static constexpr std::chrono::milliseconds kTempoLimiteTcpPadrao{10000};
    static constexpr quint16 kPortaTcpPadrao = 9100;

    class Destino;

private:
    bool atribuirDestino();
    // A step that failed tells the running label job its printer could not be reached.
    bool notarContato(bool passo);

    QString m_nome;
    std::unique_ptr<Destino> m_destino;
    QString m_erro;
    QByteArray m_gravados;  // written since the port was opened
};

}  // namespace labels
