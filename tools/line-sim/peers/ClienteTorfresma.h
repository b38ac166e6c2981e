#pragma once

#include "FioPar.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

class QTcpSocket;
class QTimer;

namespace linesim {

// The replies in one stretch of the station's bytes, decoded from Windows-1252 and split
// before every "200: " and "400: " (the station sends no terminator, and two replies may
// come in one read). Bytes before the first prefix make a reply of their own.
QStringList separarRespostas(const QByteArray& bytes);

// The Torfresma conveyor: a TCP client that connects to the station (again every
// tentativaMs until it listens), sends each event without a terminator, waits for the
// reply, allows a quiet time for a second one, then sends the next. Runs on a thread of
// its own; any thread may call it.
class ClienteTorfresma {
public:
    struct Opcoes {
        QString host = QStringLiteral("127.0.0.1");
        quint16 porta = 0;
        int tentativaMs = 500;        // between connection attempts
        int tempoRespostaMs = 15000;  // the longest wait for a first reply
        int silencioMs = 300;         // after a reply, how long a second one may take
    };
    // One event sent and every reply that came for it.
    struct Envio {
        QByteArray evento;
        bool desconectouAntesResposta = false;
        // The station's end closed the connection before any reply (it stopped or died).
        bool conexaoPerdida = false;
        QStringList respostas;
    };

    explicit ClienteTorfresma(const Opcoes& opcoes);
    ~ClienteTorfresma();
    ClienteTorfresma(const ClienteTorfresma&) = delete;
    ClienteTorfresma& operator=(const ClienteTorfresma&) = delete;

    // Queues one event. With desconectarAntesResposta the client drops the connection right
    // after sending it (and connects again for the next one).
    void enviar(const QByteArray& evento, bool desconectarAntesResposta = false);
    // Waits until every queued event has had its replies (or its time-out).
    bool aguardarConcluido(int milissegundos) const;
    bool aguardarConexao(int milissegundos) const;
    // The events handled so far, in order, with their replies.
    std::vector<Envio> envios() const;

private:
    void conectar();
    void proximo();
    void concluir();

    Opcoes m_opcoes;
    FioPar m_fio;
    // On m_fio's thread only:
    QTcpSocket* m_socket = nullptr;
    QTimer* m_tentativa = nullptr;
    QTimer* m_resposta = nullptr;
    QTimer* m_silencio = nullptr;
    bool m_aguardandoResposta = false;
    QByteArray m_bytesCaixa;
    // Under m_registro:
    Registro m_registro;
    std::deque<std::pair<QByteArray, bool>> m_fila;
    std::vector<Envio> m_envios;
    bool m_conectado = false;
};

}  // namespace linesim
