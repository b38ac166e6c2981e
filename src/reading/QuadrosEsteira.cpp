/*
 * Buffers conveyor text across reads and splits it into messages. Each read is appended to
 * m_parcial and leading blanks are dropped. Complete messages are then cut off the front one at a
 * time until none has ended. The remainder waits for the next read or for tomarParcial.
 */
#include "QuadrosEsteira.h"

#include "devices/Texto.h"

namespace reading {
namespace {

bool branco(QChar c) {
    // Space and every control character count as blank.
    return c.unicode() <= 0x20;
}

// The index of the last character of the first message in `texto` (trimmed at its start),
// or -1 when none has ended yet.
qsizetype fimMensagem(const QString& texto) {
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') ||
            (c == QLatin1Char('g') && i >= QuadrosEsteira::kCabecaEvento)) {
            return i;
        }
    }
    return -1;
}

}  // namespace

QStringList QuadrosEsteira::receber(const QString& texto) {
    m_parcial += texto;
    QStringList mensagens;
    for (;;) {
        qsizetype inicio = 0;
        while (inicio < m_parcial.size() && branco(m_parcial.at(inicio))) {
            ++inicio;
        }
        m_parcial.remove(0, inicio);
        const qsizetype fim = fimMensagem(m_parcial);
        if (fim < 0) {
            break;
        }
        const QString mensagem = devices::Aparar(m_parcial.left(fim + 1));
        m_parcial.remove(0, fim + 1);
        if (!mensagem.isEmpty()) {
            mensagens << mensagem;
        }
    }
    // A remainder over 1024 characters is handed over and cleared, so the buffer is bounded after
    // each read.
    if (m_parcial.size() > kMaximoParcial) {
        mensagens << tomarParcial();
    }
    return mensagens;
}

QString QuadrosEsteira::tomarParcial() {
    QString parcial = devices::Aparar(m_parcial);
    m_parcial.clear();
    return parcial;
}

}  // namespace reading
