#pragma once

#include <QString>
#include <QStringList>

namespace reading {

// Cuts what a Torfresma conveyor sends, read by read, into its messages. A message ends at
// a CR or LF, or, without a terminator, at the weight's "g" of an event (the first "g"
// after its 25-character head); what follows the end starts the next message. A message
// still open is kept for the next read; its owner hands it over whole (tomarParcial) when
// the conveyor stays quiet too long or goes. Messages are trimmed; empty ones are none.
class QuadrosEsteira {
public:
    // Positions 1-25 of an event: product, pre-label, temperature, line type, pieces, "%".
    static constexpr qsizetype kCabecaEvento = 25;
    // A message open longer than this is handed over as it stands (a peer sending no end).
    static constexpr qsizetype kMaximoParcial = 1024;

    // Appends what one read brought; returns the messages it completed, in order.
    QStringList receber(const QString& texto);
    // The open message, taken (empty when none).
    QString tomarParcial();
    bool temParcial() const { return !m_parcial.isEmpty(); }

private:
    QString m_parcial;
};

}  // namespace reading
