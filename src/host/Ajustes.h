#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <chrono>
#include <span>

// The station's settings: environment variables of the station's process, each read only
// here, by the one rule of its kind of value. A value the rule refuses is logged (category
// "station.settings", once per refused value) and the setting's default is used.
//
// A setting is read when it is asked for, not once per process: each caller asks at its own
// start (the number formats when the library starts, a reading thread when it is set up, the
// label pause on the first label), so a station started again, or a test case that changes
// the environment, sees the value of that moment. The README's settings table lists exactly
// these settings (a test holds the two together).
namespace host::ajustes {

enum class Tipo {
    Milissegundos,  // a whole number of milliseconds, at least the setting's minimum
    Contagem,       // a whole number, at least the setting's minimum
    Caminho,        // a file or folder path, used as it is
    NomeLocal,      // a locale name this platform knows ("pt_BR")
    PaginaCodigo,   // the name of an encoding this platform knows ("windows-1252")
    Texto,          // a plain text, used as it is
};

struct Ajuste {
    const char* nome;
    Tipo tipo;
};

inline constexpr Ajuste kPastaMapaPortas{"STATION_PORT_MAP", Tipo::Caminho};
inline constexpr Ajuste kArquivoSenhaPapel{"STATION_ROLE_PASSWORD_FILE", Tipo::Caminho};
inline constexpr Ajuste kPaginaCodigo{"STATION_CODE_PAGE", Tipo::PaginaCodigo};
inline constexpr Ajuste kArquivoSomErro{"STATION_ERROR_SOUND", Tipo::Caminho};
inline constexpr Ajuste kTocadorSom{"STATION_SOUND_PLAYER", Tipo::Texto};
inline constexpr Ajuste kEnderecoTestePorta{"STATION_PORT_TEST_ADDRESS", Tipo::Texto};
inline constexpr Ajuste kIntervaloOpc{"STATION_OPC_POLL_MS", Tipo::Milissegundos};
inline constexpr Ajuste kPausaEtiqueta{"STATION_LABEL_PAUSE_MS", Tipo::Milissegundos};
inline constexpr Ajuste kReconexaoEsteira{"STATION_CONVEYOR_RECONNECT_MS", Tipo::Milissegundos};
inline constexpr Ajuste kMaximoClientesEsteira{"STATION_CONVEYOR_MAX_CLIENTS", Tipo::Contagem};
inline constexpr Ajuste kLocalNumeros{"STATION_NUMBER_LOCALE", Tipo::NomeLocal};
inline constexpr Ajuste kEnderecoEstado{"STATION_STATUS_ADDRESS", Tipo::Texto};
inline constexpr Ajuste kChavePesagem{"STATION_WEIGHING_KEY", Tipo::Caminho};

// Every setting of the station.
std::span<const Ajuste> todos();

inline constexpr std::chrono::milliseconds kPausaEtiquetaPadrao{800};

// The folder of links named after the ports; empty when unset.
QString pastaMapaPortas();
// The file holding the role password; empty when unset.
QString arquivoSenhaPapel();
// The 8-bit code page of print files and port text; windows-1252 by default.
QByteArray paginaCodigo();
// The standard message's error sound file.
QString arquivoSomErro();
// The program that plays the error sound; aplay by default.
QString tocadorSom();
// The address of the console's hidden port test; 127.0.0.1 by default.
QString enderecoTestePorta();
// How often an Asuan line polls the PLC's identifier; 20 ms by default, at least 1 ms.
std::chrono::milliseconds intervaloOpc();
// The pause after each printed label; 0 switches it off.
std::chrono::milliseconds pausaEtiqueta();
// How long an Aplipack line waits before it connects again; 5000 ms by default.
std::chrono::milliseconds reconexaoEsteira();
// How many peers a Torfresma line keeps connected at once; 4 by default, at least 1.
int maximoClientesEsteira();
// The locale of the workstation's number separators; the system's by default.
QLocale localNumeros();
// Where the station serves its status (host:port, read by the endpoint); empty: off.
QString enderecoEstado();
// The key file of the weighing record; producao-automatica/weighing.key under the user's data
// folder by default (the same for the station in any host program and for station-db).
QString arquivoChavePesagem();

}  // namespace host::ajustes
