#pragma once

#include "NomeSql.h"
#include "engine/Variant.h"

#include <QString>

// The server clock, the station name and the general settings. Like the other shared
// routines, each call runs one statement on its own query over "Data_Base"; any thread may
// call, and a database error reaches the caller with the database's message.
namespace host {

// The database server's date and time (a day count, seconds included): the station's
// "now" for every business date.
double DataHoraServidor();

// The station's name in upper case: the terminal-services client named by the environment
// variable ClientName when it is usable, otherwise the computer's name (at most 15
// characters). The client name is returned untrimmed.
QString NomeMaquina();

// The choice NomeMaquina makes, given the two candidates.
QString escolherNomeMaquina(const QString& clientName, const QString& nomeComputador);

// The computer's name, cut to 15 characters.
QString nomeComputador();

// One column of the general settings row (ORVEX.CONFIG_ORVEX); Null when the table is
// empty. The column is a constant of the caller.
engine::Variant LerConfiguracao(NomeSql coluna);

// Whether the server and local clocks (day counts) differ by more than three hours either
// way; exactly three hours is still acceptable.
bool relogiosMuitoDiferentes(double dataHoraServidor, double dataHoraLocal);

}  // namespace host
