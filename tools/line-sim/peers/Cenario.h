#pragma once

#include "Balancas.h"
#include "Caixa.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace linesim {

// How a line hands a box over: the two socket conveyors, the PLC of an Asuan conveyor, or a
// serial reader with a serial or an IP scale.
enum class TipoLinha { Aplipack, Torfresma, Plc, LeitorBalancaSerial, LeitorBalancaIp };

// What the PLC gets wrong while it hands a box over; the box itself is sound.
enum class FalhaPlc {
    Nenhuma,
    IdentificadorIlegivel,  // the next read of the identifier fails
    TagNaoInteira,          // one read tag of the event reads as text once
    IdentificadorLento,     // after the box is taken the identifier still reads "1" a while
};

// good: pending boxes only; errors: every error case of the line in turn; mixed: a good box,
// then an error case, and so on.
enum class Cenario { Bom, Erros, Misto };
std::optional<Cenario> cenarioDoTexto(const QString& texto);

// One box as a peer plays it.
struct Envio {
    Caixa caixa;          // the box the message was made from
    QString caso;         // empty for a good box; else the case and the code it should get
    QByteArray mensagem;  // the peer's bytes for the box, without start or stop strings
    ModoBalanca modoBalanca = ModoBalanca::Normal;  // reader lines: what the scale shows
    // Aplipack: drop the station's connection before the box; Torfresma: drop it after
    // sending, before the reply.
    bool desconectar = false;
    // The label printer is taken down for this box (and back up after it).
    bool impressoraFora = false;
    FalhaPlc falhaPlc = FalhaPlc::Nenhuma;
};

// What the cases that need another pre-label take.
struct CaixasEspeciais {
    std::optional<Caixa> produzida;     // a box already produced
    std::optional<Caixa> linhaInativa;  // a pre-label of an inactive line
};

// The boxes to send, at most quantidade: good boxes use each pending box once (the list
// ends when they run out), error cases are made from the next pending box without using it
// up. Cases whose pre-label the database lacks are left out.
std::vector<Envio> planejar(TipoLinha tipo, Cenario cenario, const std::vector<Caixa>& pendentes,
                            const CaixasEspeciais& especiais, int quantidade);

}  // namespace linesim
