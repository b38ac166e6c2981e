#pragma once

#include "LinhaComando.h"
#include "PlcOpcUaSimulado.h"
#include "peers/Cenario.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

// line-sim: plays the peers of one line against a running station.
namespace linesim {

using ferramentas::ErroUso;

struct OpcoesSimulacao {
    qint64 linha = 0;
    QString banco;
    int caixas = 10;
    int intervaloMs = -1;  // -1: 1 s, or the line's weighing time-out + 1 s on reader lines
    Cenario cenario = Cenario::Bom;
    QString pastaMapaPortas;  // empty: the setting STATION_PORT_MAP
    QString pastaImpressora;  // empty: labels are counted, not written
    QString estacao = QStringLiteral("ESTACAO01");
    qint64 itemBalanca = 0;  // the station's scale item played; 0: its default item
    QString hostEstacao = QStringLiteral("127.0.0.1");  // where a Torfresma client connects
    int esperaEstacaoMs = 60000;  // how long to wait for the station to connect, listen or take
    QString tagAusente;           // Asuan lines: a tag the PLC lacks (the station's set-up fails)
    bool plcOpcUa = false;        // Asuan lines: the PLC is an OPC UA server (--plc opcua)
    opc::SegurancaServidorOpcUa segurancaOpcUa;  // and how that server is secured
    // Torfresma lines: how many times a box whose connection the station closed before any
    // reply is sent again once the station listens (a conveyor sends an unanswered box round
    // again); 0: never.
    int reenvios = 0;
};

// Reads the arguments after the program's name; none when --help or --version was asked and
// answered. Raises ErroUso.
std::optional<OpcoesSimulacao> lerArgumentos(const QStringList& argumentos);

// Opens the database, plays the line's boxes, prints one line per box and a summary on
// saida. Returns the exit status. Raises ErroUso when the line cannot be played as asked,
// and engine or peer errors (std::exception) when something fails on the way.
int simular(const OpcoesSimulacao& opcoes, QTextStream& saida);

}  // namespace linesim
