#pragma once

// The station's device routines: scale and peripheral parameters, serial ports and their
// settings file, scale sockets, scale-port detection and small text helpers.

#include "devices/PacoteDados.h"
#include "devices/ParametrizacaoPeriferico.h"
#include "devices/PortaSerial.h"
#include "devices/SocketCliente.h"
#include "devices/Texto.h"

#include <QString>
#include <array>

class QObject;

namespace devices {

// How long a scale socket may take to connect before the operator is told it is unavailable.
inline constexpr int kLimiteConexaoSocketMs = 600;

// Settings file of the serial ports, in the temporary folder.
inline QString kArquivoConfiguracaoPorta() {
    return QStringLiteral("PORT.INI");
}

// Baud rates accepted for the scale and for the reader; any other value leaves the
// port's baud rate as it is.
// The scale takes every rate a port can be set to.
inline constexpr auto kBaudRatesBalanca = kBaudRatesPorta;
inline constexpr std::array<int, 6> kBaudRatesLeitor = {2400, 4800, 9600, 14400, 19200, 38400};

// The station's temporary folder, the user's own: "CALVERA-" and the user's id under the
// system's temporary path, private to the user (0700), made or checked on every call. Ends
// with a '/'. A folder that is not plainly the user's (a link, a file, another user's) is
// refused: the operator is warned and the result is empty.
QString PastaTemporaria();

// Applies the scale's settings of the record to the port (name not included): baud rate
// from the scale table, data bits 5 to 8, stop bits (1, 1.5, anything else two), parity
// and flow control.
void AplicarConfiguracaoBalanca(TPortaSerial& porta, const TParametrizacaoPeriferico& parametro);
// The same with the reader's settings and the reader's baud-rate table.
void AplicarConfiguracaoLeitor(TPortaSerial& porta, const TParametrizacaoPeriferico& parametro);

// Closes the component (a TPortaSerial or a TSocketCliente), applies the scale's settings (or
// those of PORT.INI for a station without parameters; a value of the file out of its range
// is refused with a warning naming the file and the key) and opens it. True when a serial
// port was opened; always false for a socket, whose connection the caller checks with
// VerificarConexaoSocket. Every failure is a warning to the operator. Main thread.
bool ConfigurarPortaBalanca(QObject* componente, const TParametrizacaoPeriferico& parametro);

// Closes the reader port, applies the reader's settings (or takes name and settings from
// PORT.INI for a station without parameters, refusing values out of their range as the
// scale does), binds the packet splitter with the reader's
// start and stop strings and opens the port. True when it was opened; a missing port is a
// warning to the operator. Main thread.
bool ConfigurarPortaLeitor(QObject* porta, TPacoteDados* pacote,
                           const TParametrizacaoPeriferico& parametro);

// Closes a connected serial port (its settings go to PORT.INI first), an active client
// socket or a listening server socket with its connections. Anything else, and a null
// component, is left alone. Errors are ignored. Called from another thread than the
// component's, the close is queued to the component's thread and this returns at once.
void FecharComunicacao(QObject* componente);

// Stores a serial port's settings in `pasta` + `arquivo` (the temporary folder when
// `pasta` is blank). Other components and write errors are ignored.
void GravarConfiguracaoPorta(QObject* componente, const QString& pasta, const QString& arquivo);

// Whether the device of the port name (through the port map) can be opened for reading
// and writing; it is closed again at once.
bool PortaSerialExiste(const QString& nomePorta);

// Lets the socket connect, processing the pending events, until it has connected or failed
// or kLimiteConexaoSocketMs have passed, and tells whether it is connected; warns the
// operator when not.
// Main thread.
bool VerificarConexaoSocket(TSocketCliente* socket);

// Reopens the port under `nomePorta` and returns the first data that arrives within about
// 31 short waits (up to 1024 characters); empty when none arrives or the port cannot be
// opened. The port stays under that name.
QString LerPortaSerial(TPortaSerial& porta, const QString& nomePorta);

// When the record asks for it (detectar_porta_serial = 1), finds the scale: reads the
// port under its current name, then under COM1 to COM20, and stores the port where data
// arrived when it is not the configured one; the port stays open there. When no port
// answers, the operator is warned and the port is put back as it was. Database errors
// propagate.
void DetectarPortaBalanca(const TParametrizacaoPeriferico& parametro, TPortaSerial& porta);

// Stores the port name for the record's scale item through the database procedure.
// A blank name stores nothing. Database errors propagate.
void GravarPortaSerialBalanca(const TParametrizacaoPeriferico& parametro, const QString& porta);

}  // namespace devices
