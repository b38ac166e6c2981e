#pragma once

#include "FioPar.h"

#include <QByteArray>
#include <QHostAddress>

class QTcpServer;
class QTcpSocket;

namespace linesim {

// The Aplipack conveyor: a TCP server the station connects to. It serves one station at a
// time (a new connection replaces the old one), accepts again after a disconnect, sends one
// message + CR LF per box and keeps whatever the station sends (nothing, normally). Runs on
// a thread of its own; any thread may call it.
class ServidorAplipack {
public:
    // Listens at endereco:porta (0: a free port). Raises std::runtime_error when it cannot.
    ServidorAplipack(const QHostAddress& endereco, quint16 porta);
    ~ServidorAplipack();
    ServidorAplipack(const ServidorAplipack&) = delete;
    ServidorAplipack& operator=(const ServidorAplipack&) = delete;

    quint16 porta() const { return m_porta; }

    // Waits up to the milliseconds for a connected station.
    bool aguardarEstacao(int milissegundos) const;
    // Sends the message and CR LF to the connected station; false when none is connected.
    bool enviar(const QByteArray& mensagem);
    // Drops the station's connection, as a conveyor that loses its network does.
    void derrubarConexao();

    // Connections accepted so far, and a wait for a given number of them.
    int conexoes() const;
    bool aguardarConexoes(int quantidade, int milissegundos) const;
    // Everything the station sent.
    QByteArray recebido() const;

private:
    void aceitar();

    FioPar m_fio;
    QTcpServer* m_servidor = nullptr;  // lives on m_fio's thread
    QTcpSocket* m_cliente = nullptr;   // idem
    quint16 m_porta = 0;
    Registro m_registro;
    bool m_conectado = false;  // under m_registro
    int m_conexoes = 0;        // idem
    QByteArray m_recebido;     // idem
};

}  // namespace linesim
