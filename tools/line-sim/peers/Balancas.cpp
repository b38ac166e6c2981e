/*
 * Plays the line's scales. The base class runs a single-shot timer on the scale's own thread
 * (m_fio) that re-arms itself every 100 to 200 ms. On each tick it reads, under m_registro, the
 * weight and mode that definir last set, hands them to the derived transmitir, and counts the
 * ticks where a reading went out. The serial scale writes each reading plus CR LF to a
 * pseudo-terminal. The IP scale tracks the stations connected to its server and writes frames to
 * every connected socket, split across ticks, with junk inserted now and then.
 */
#include "Balancas.h"

#include "Caixa.h"

#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <stdexcept>
#include <utility>

namespace linesim {
namespace {

// Length of the frame body when the IP scale's buffer size option is 0.
constexpr int kTamanhoFramePadrao = 25;

int intervaloLeitura() {
    // bounded's upper limit is exclusive, so the delay is 100 to 200 ms inclusive.
    return QRandomGenerator::global()->bounded(100, 201);
}

}  // namespace

// Both transmitters treat the empty result of Silenciosa as nothing to send. Normal and SemInicio
// give the same reading here because frameBalancaIp decides about the start character.
QByteArray leituraNoModo(ModoBalanca modo, double pesoKg) {
    switch (modo) {
        case ModoBalanca::Silenciosa:
            return {};
        case ModoBalanca::Zero:
            return leituraBalanca(0);
        case ModoBalanca::Truncada: {
            QByteArray leitura = leituraBalanca(pesoKg);
            // For 12.48 kg, "ST,GS,012.480kg" becomes "ST,GS,0#?x480kg"; the length stays 15.
            leitura.replace(7, 3, "#?x");  // inside the weight field
            return leitura;
        }
        case ModoBalanca::Normal:
        case ModoBalanca::SemInicio:
            break;
    }
    return leituraBalanca(pesoKg);
}

QByteArray frameBalancaIp(const QByteArray& leitura, int caracterInicio, int tamanhoBuffer,
                          ModoBalanca modo) {
    const int tamanho = tamanhoBuffer > 0 ? tamanhoBuffer : kTamanhoFramePadrao;
    // The final true truncates, so the body is exactly tamanho bytes. A 15-byte reading gets 10
    // blanks to reach 25; with a buffer of 10 it is cut to "ST,GS,012.".
    QByteArray frame = leitura.leftJustified(tamanho, ' ', true);
    if (modo != ModoBalanca::SemInicio) {
        // The start character is added after sizing, so a frame is tamanho + 1 bytes except in
        // SemInicio mode.
        frame.prepend(char(caracterInicio));
    }
    return frame;
}

BalancaPar::BalancaPar(int duracaoMs) : m_duracaoMs(duracaoMs) {}

void BalancaPar::iniciarEnvio() {
    m_fio.executar([this] {
        // The timer is created inside the scale's thread, under its context object, so its
        // timeouts run there.
        m_timer = new QTimer(m_fio.contexto());
        m_timer->setSingleShot(true);
        QObject::connect(m_timer, &QTimer::timeout, m_fio.contexto(), [this] {
            // Weight and mode are copied together under the lock, so a concurrent definir cannot
            // pair one box's weight with another's mode.
            const auto [peso, modo] =
                m_registro.ler([this] { return std::pair(m_pesoKg, m_modo); });
            if (transmitir(peso, modo)) {
                m_registro.alterar([this] { ++m_leituras; });
            }
            // The timer is re-armed whether or not anything went out, so a silent scale keeps
            // ticking and speaks again as soon as definir changes its mode.
            m_timer->start(intervaloLeitura());
        });
        m_timer->start(intervaloLeitura());
        // The scale falls silent by itself once its duration is over.
        QTimer::singleShot(m_duracaoMs, m_timer, [this] { m_timer->disconnect(); });
    });
}

void BalancaPar::pararEnvio() {
    m_fio.executar([this] { delete m_timer; });
}

void BalancaPar::definir(double pesoKg, ModoBalanca modo) {
    // The next tick picks up the new pair; a tick already running keeps the old one.
    m_registro.alterar([&] {
        m_pesoKg = pesoKg;
        m_modo = modo;
    });
}

int BalancaPar::leituras() const {
    return m_registro.ler([this] { return m_leituras; });
}

BalancaSerial::BalancaSerial(int duracaoMs) : BalancaPar(duracaoMs) {
    // Throws before iniciarEnvio, so no timer starts for a terminal that cannot be used.
    if (!m_terminal.valido()) {
        throw std::runtime_error("serial scale: no pseudo-terminal");
    }
    iniciarEnvio();
}

BalancaSerial::~BalancaSerial() {
    pararEnvio();
}

bool BalancaSerial::transmitir(double pesoKg, ModoBalanca modo) {
    const QByteArray leitura = leituraNoModo(modo, pesoKg);
    // Nobody reading the device side fills the terminal: that reading is lost, as on a
    // real line.
    return !leitura.isEmpty() && m_terminal.enviar(leitura + QByteArrayLiteral("\r\n"));
}

// m_porta is read from m_servidor, which works because m_servidor is declared, and so initialised,
// before m_porta.
BalancaIp::BalancaIp(const Opcoes& opcoes)
    : BalancaPar(opcoes.duracaoMs),
      m_opcoes(opcoes),
      m_servidor(escutar(m_fio, opcoes.endereco, opcoes.porta, QStringLiteral("IP scale"))),
      m_porta(m_servidor->serverPort()) {
    m_fio.executar([this] {
        // Connected stations are counted under m_estacoes so that aguardarEstacao can wait on
        // them. Each socket decrements the count and is scheduled for deletion when it
        // disconnects.
        QObject::connect(m_servidor, &QTcpServer::newConnection, m_servidor, [this] {
            while (QTcpSocket* estacao = m_servidor->nextPendingConnection()) {
                m_estacoes.alterar([this] { ++m_conectadas; });
                QObject::connect(estacao, &QTcpSocket::disconnected, m_servidor, [this, estacao] {
                    m_estacoes.alterar([this] { --m_conectadas; });
                    estacao->deleteLater();
                });
            }
        });
    });
    iniciarEnvio();
}

BalancaIp::~BalancaIp() {
    pararEnvio();
    // The server is deleted on its own thread, after pararEnvio has removed the timer, so no tick
    // can reach it afterwards.
    m_fio.executar([this] { delete m_servidor; });
}

bool BalancaIp::aguardarEstacao(int milissegundos) const {
    // Returns true once at least one station is connected, or false when the wait runs out.
    return m_estacoes.aguardar([this] { return m_conectadas > 0; }, milissegundos);
}

bool BalancaIp::transmitir(double pesoKg, ModoBalanca modo) {
    const QByteArray leitura = leituraNoModo(modo, pesoKg);
    if (!leitura.isEmpty()) {
        // Every third non-empty reading gets "#?" before its frame: frames 1 and 2 are plain,
        // frame 3 is preceded by junk, and so on.
        if (++m_frames % 3 == 0) {
            m_pendente += "#?";  // junk the frame search must skip
        }
        m_pendente +=
            frameBalancaIp(leitura, m_opcoes.caracterInicio, m_opcoes.tamanhoBuffer, modo);
    }
    // A silent tick with no leftover bytes writes nothing.
    if (m_pendente.isEmpty()) {
        return false;
    }
    // Part of the bytes now, the rest with the next tick: frames arrive split.
    const qsizetype agora =
        QRandomGenerator::global()->bounded(m_pendente.size() / 2, m_pendente.size() + 1);
    const QByteArray parte = m_pendente.left(agora);
    m_pendente.remove(0, agora);
    // Sockets from nextPendingConnection are children of the server. Sockets that are no longer
    // connected but not yet deleted are skipped.
    for (QTcpSocket* estacao : m_servidor->findChildren<QTcpSocket*>()) {
        if (estacao->state() == QAbstractSocket::ConnectedState) {
            estacao->write(parte);
        }
    }
    // A tick that only flushes a leftover does not count as a reading; a new reading counts once
    // its first bytes are written.
    return !leitura.isEmpty();
}

}  // namespace linesim
