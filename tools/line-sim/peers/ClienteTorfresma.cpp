/*
 * Drives the Torfresma conveyor's side of a socket exchange from a thread of its own. enviar
 * queues events under the lock. proximo sends the head of the queue once the socket is connected
 * and no reply is awaited. concluir ends that wait when the reply timer, the quiet timer or a
 * disconnect fires. Bytes that arrive during a wait pile up in m_bytesCaixa and are split into
 * replies only in concluir, so a second reply that comes within silencioMs joins the first.
 */
#include "ClienteTorfresma.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QTimer>

namespace linesim {

QStringList separarRespostas(const QByteArray& bytes) {
    QStringDecoder windows1252("windows-1252");
    const QString texto = windows1252.decode(bytes);
    // The lookahead splits before each prefix without consuming it, so every part keeps its "200:
    // " or "400: ". For example, "200: ok400: bad" gives "200: ok" and "400: bad".
    static const QRegularExpression prefixo(QStringLiteral("(?=[24]00: )"));
    QStringList respostas = texto.split(prefixo);
    // A prefix at offset 0 makes an empty first part, and removing empties drops it; empty input
    // gives an empty list.
    respostas.removeAll(QString());
    return respostas;
}

ClienteTorfresma::ClienteTorfresma(const Opcoes& opcoes) : m_opcoes(opcoes) {
    // Every object is made on the peer's thread and parented to its context, so signals and timers
    // run there; executar returns only when this setup is done.
    m_fio.executar([this] {
        QObject* contexto = m_fio.contexto();
        m_socket = new QTcpSocket(contexto);
        m_tentativa = new QTimer(contexto);
        m_tentativa->setSingleShot(true);
        m_tentativa->setInterval(m_opcoes.tentativaMs);
        m_resposta = new QTimer(contexto);
        m_resposta->setSingleShot(true);
        m_resposta->setInterval(m_opcoes.tempoRespostaMs);
        m_silencio = new QTimer(contexto);
        m_silencio->setSingleShot(true);
        m_silencio->setInterval(m_opcoes.silencioMs);

        QObject::connect(m_tentativa, &QTimer::timeout, contexto, [this] { conectar(); });
        // With no byte by tempoRespostaMs the event ends with no replies. Once a reply came,
        // silencioMs of quiet closes it.
        QObject::connect(m_resposta, &QTimer::timeout, contexto, [this] { concluir(); });
        QObject::connect(m_silencio, &QTimer::timeout, contexto, [this] { concluir(); });
        QObject::connect(m_socket, &QTcpSocket::connected, contexto, [this] {
            // Events queued while disconnected go out as soon as the link comes up.
            m_registro.alterar([this] { m_conectado = true; });
            proximo();
        });
        QObject::connect(m_socket, &QTcpSocket::disconnected, contexto, [this] {
            m_registro.alterar([this] { m_conectado = false; });
            // A drop during a wait ends the wait at once. When no byte had come, conexaoPerdida is
            // set unless this client dropped the link on purpose.
            if (m_aguardandoResposta) {
                if (m_bytesCaixa.isEmpty()) {
                    m_registro.alterar([this] {
                        m_envios.back().conexaoPerdida = !m_envios.back().desconectouAntesResposta;
                    });
                }
                concluir();
            }
            // Every disconnect, deliberate or not, schedules a new attempt after tentativaMs.
            m_tentativa->start();
        });
        QObject::connect(m_socket, &QTcpSocket::errorOccurred, contexto, [this] {
            // Retries only when not connected and no retry is pending, so a burst of errors does
            // not keep pushing the retry back.
            if (m_socket->state() != QAbstractSocket::ConnectedState && !m_tentativa->isActive()) {
                m_tentativa->start();
            }
        });
        QObject::connect(m_socket, &QTcpSocket::readyRead, contexto, [this] {
            m_bytesCaixa += m_socket->readAll();
            if (m_aguardandoResposta) {
                // The first bytes swap the long reply wait for the short quiet wait; each later
                // read restarts the quiet timer.
                m_resposta->stop();
                m_silencio->start();
            } else {
                // A reply that came after its box's wait ended still belongs to that box.
                const QStringList tardias = separarRespostas(std::exchange(m_bytesCaixa, {}));
                m_registro.alterar([&] {
                    if (!m_envios.empty()) {
                        m_envios.back().respostas += tardias;
                    }
                });
            }
        });
        conectar();
    });
}

ClienteTorfresma::~ClienteTorfresma() {
    m_fio.executar([this] {
        // Cutting the signals first keeps abort from running the disconnected handler (concluir,
        // the retry timer) while the objects are deleted.
        m_socket->disconnect(m_fio.contexto());
        m_socket->abort();
        delete m_socket;
        delete m_tentativa;
        delete m_resposta;
        delete m_silencio;
    });
}

void ClienteTorfresma::conectar() {
    // abort drops any half-made attempt, so connectToHost starts from the unconnected state.
    m_socket->abort();
    m_socket->connectToHost(m_opcoes.host, m_opcoes.porta);
}

void ClienteTorfresma::enviar(const QByteArray& evento, bool desconectarAntesResposta) {
    m_registro.alterar([&] { m_fila.emplace_back(evento, desconectarAntesResposta); });
    // Queued to the peer's thread because proximo touches the socket; the calling thread only
    // changes the queue.
    QMetaObject::invokeMethod(
        m_fio.contexto(), [this] { proximo(); }, Qt::QueuedConnection);
}

void ClienteTorfresma::proximo() {
    // One event at a time: the next waits until the current one is concluded and the socket is
    // connected.
    if (m_aguardandoResposta || m_socket->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    std::pair<QByteArray, bool> item;
    const bool haItem = m_registro.ler([&] {
        if (m_fila.empty()) {
            return false;
        }
        // The item is copied but stays at the queue's head until concluir pops it, so
        // aguardarConcluido keeps waiting meanwhile.
        item = m_fila.front();
        return true;
    });
    if (!haItem) {
        return;
    }
    const auto& [evento, desconectar] = item;
    m_bytesCaixa.clear();
    m_socket->write(evento);
    m_socket->flush();
    m_aguardandoResposta = true;
    Envio envio;
    envio.evento = evento;
    envio.desconectouAntesResposta = desconectar;
    // Recorded before any reply can arrive, so the handlers and concluir can take m_envios.back()
    // as this event.
    m_registro.alterar([&] { m_envios.push_back(envio); });
    if (desconectar) {
        // No reply timer here: the disconnected handler concludes the wait (conexaoPerdida stays
        // false) and starts the reconnection.
        m_socket->disconnectFromHost();
        return;
    }
    m_resposta->start();
}

void ClienteTorfresma::concluir() {
    m_resposta->stop();
    m_silencio->stop();
    m_aguardandoResposta = false;
    // Emptying the buffer means bytes after this point reach readyRead as late replies of this
    // event.
    const QStringList respostas = separarRespostas(std::exchange(m_bytesCaixa, {}));
    m_registro.alterar([&] {
        // Popping in the same change as the replies means a waiter that sees the queue empty also
        // sees the replies recorded.
        m_envios.back().respostas += respostas;
        m_fila.pop_front();
    });
    proximo();
}

bool ClienteTorfresma::aguardarConcluido(int milissegundos) const {
    return m_registro.aguardar([this] { return m_fila.empty(); }, milissegundos);
}

bool ClienteTorfresma::aguardarConexao(int milissegundos) const {
    return m_registro.aguardar([this] { return m_conectado; }, milissegundos);
}

std::vector<ClienteTorfresma::Envio> ClienteTorfresma::envios() const {
    return m_registro.ler([this] { return m_envios; });
}

}  // namespace linesim
