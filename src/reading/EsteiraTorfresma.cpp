// The Torfresma line: the conveyor connects to the station, sends one framed event per box
// and gets the box's answer on the connection that sent it.

#include "Esteira.h"
#include "QuadrosEsteira.h"

#include "console/CanalConsole.h"
#include "devices/Rotinas.h"
#include "host/Ajustes.h"
#include "host/PaginaCodigo.h"
#include "status/Contadores.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <map>

namespace reading {
namespace {

using Campo = console::CanalConsole::Campo;

// How many peers may be connected at once; the rest are refused.
// How long a message that has begun may wait for its end.
constexpr int kEsperaMensagemParcialMs = 500;

QHostAddress enderecoUnico(const QHostAddress& endereco) {
    bool ipv4 = false;
    const quint32 v4 = endereco.toIPv4Address(&ipv4);
    return ipv4 ? QHostAddress(v4) : endereco;
}

// Whether the peer is the host the line names (an address or a name).
bool pareDoHost(const QHostAddress& par, const QString& host) {
    const QHostAddress pedido(host);
    if (!pedido.isNull()) {
        return enderecoUnico(pedido) == enderecoUnico(par);
    }
    for (const QHostAddress& endereco : QHostInfo::fromName(host).addresses()) {
        if (enderecoUnico(endereco) == enderecoUnico(par)) {
            return true;
        }
    }
    return false;
}

class EsteiraTorfresma : public Esteira {
public:
    using Esteira::Esteira;

    bool abrir() override;
    void desconectar() override { fechar(); }
    void liberar() override;
    QString lerEvento() override;
    void aguardando() override { m_contexto.canal.definirStatus(kAguardando()); }
    void sincronizar() override { m_contexto.canal.definirStatus(kLendoPeso()); }
    void fechar() override { devices::FecharComunicacao(m_servidor); }
    void responder(const QString& resposta) override;

private:
    void aceitarCliente();
    void ouvirCliente(QTcpSocket* cliente, quint64 numero);

    QTcpServer* m_servidor = nullptr;
    // Peers by their number, in connect order (console's thread).
    std::map<quint64, QPointer<QTcpSocket>> m_clientes;
    quint64 m_ultimoCliente = 0;
    int m_maximoClientes = 1;
    // The peer that sent the current box's event, which its replies go to (worker).
    quint64 m_origemEvento = 0;
};

// A port the station cannot listen on (one in use) leaves the conveyor nowhere to connect:
// the start is abandoned rather than a line shown running that no box can reach.
bool EsteiraTorfresma::abrir() {
    m_maximoClientes = host::ajustes::maximoClientesEsteira();
    m_servidor = new QTcpServer;
    QObject::connect(m_servidor, &QTcpServer::newConnection, &m_contexto.thread,
                     [this] { aceitarCliente(); });
    QThread::msleep(kEsperaReaberturaMs);
    if (!m_servidor->listen(QHostAddress::Any, quint16(m_contexto.portAutomatizacao))) {
        advertir(falhaAbertura(m_servidor->errorString()));
        return false;
    }
    return true;
}

void EsteiraTorfresma::aceitarCliente() {
    console::CanalConsole& canal = m_contexto.canal;
    const QString& host = m_contexto.hostAutomatizacao;
    while (QTcpSocket* cliente = m_servidor->nextPendingConnection()) {
        if (!host.isEmpty() && !pareDoHost(cliente->peerAddress(), host)) {
            canal.Monitoragem(QStringLiteral("Conexão recusada de ") +
                              cliente->peerAddress().toString());
            cliente->abort();
            cliente->deleteLater();
            continue;
        }
        // Every peer costs a descriptor, which the labels need too: past the cap, none stays.
        if (m_clientes.size() >= std::size_t(m_maximoClientes)) {
            canal.Monitoragem(QStringLiteral("Conexão recusada de %1: já há %2 conectadas")
                                  .arg(cliente->peerAddress().toString())
                                  .arg(m_maximoClientes));
            cliente->abort();
            cliente->deleteLater();
            continue;
        }
        const quint64 numero = ++m_ultimoCliente;
        m_clientes.emplace(numero, cliente);
        if (m_clientes.size() == 1) {
            status::dispositivoConectado(m_contexto.linhaEstado, status::Dispositivo::Esteira,
                                         true);
        }
        ouvirCliente(cliente, numero);
    }
}

// Each peer's stream is cut into its messages; an open one waits a short time for its end,
// then goes as it stands, as does one left open when the peer goes.
void EsteiraTorfresma::ouvirCliente(QTcpSocket* cliente, quint64 numero) {
    QObject& contexto = m_contexto.thread;
    auto quadros = std::make_shared<QuadrosEsteira>();
    const auto entregar = [this, numero](const QString& mensagem) {
        m_contexto.canal.enfileirar(Campo::vRetornossServerAutomatizacao, mensagem, numero);
    };
    auto* espera = new QTimer(cliente);
    espera->setSingleShot(true);
    espera->setInterval(kEsperaMensagemParcialMs);
    const auto entregarParcial = [quadros, entregar] {
        if (const QString parcial = quadros->tomarParcial(); !parcial.isEmpty()) {
            entregar(parcial);
        }
    };
    QObject::connect(espera, &QTimer::timeout, &contexto, entregarParcial);
    QObject::connect(cliente, &QTcpSocket::readyRead, &contexto,
                     [cliente, quadros, espera, entregar] {
                         const QStringList mensagens =
                             quadros->receber(host::daPaginaCodigo(cliente->readAll()));
                         for (const QString& mensagem : mensagens) {
                             entregar(mensagem);
                         }
                         if (!quadros->temParcial()) {
                             espera->stop();
                         } else if (!mensagens.isEmpty() || !espera->isActive()) {
                             espera->start();
                         }
                     });
    QObject::connect(cliente, &QTcpSocket::disconnected, &contexto,
                     [this, cliente, numero, entregarParcial] {
                         entregarParcial();
                         m_clientes.erase(numero);
                         if (m_clientes.empty()) {
                             status::dispositivoConectado(m_contexto.linhaEstado,
                                                          status::Dispositivo::Esteira, false);
                         }
                         cliente->deleteLater();
                     });
}

void EsteiraTorfresma::liberar() {
    if (m_servidor) {
        m_servidor->deleteLater();
    }
    m_servidor = nullptr;
}

QString EsteiraTorfresma::lerEvento() {
    return m_contexto.canal.aguardarMensagemNova(Campo::vRetornossServerAutomatizacao,
                                                 m_contexto.parar, &m_origemEvento);
}

void EsteiraTorfresma::responder(const QString& resposta) {
    if (m_contexto.desconectado) {
        // The operator stopped the line during this box and its conveyor is closed: the
        // box is recorded all the same, only its reply cannot go.
        m_contexto.canal.Monitoragem(QStringLiteral("Resposta não enviada, linha parada: ") +
                                     resposta);
        return;
    }
    // Only the conveyor that sent the event knows which box the reply is for. One that has
    // gone (a blip, a scan) costs the reply only: the box keeps its row, the line goes on.
    QMetaObject::invokeMethod(
        &m_contexto.thread,
        [this, resposta, origem = m_origemEvento] {
            const auto cliente = m_clientes.find(origem);
            if (cliente == m_clientes.end() || !cliente->second ||
                cliente->second->state() != QAbstractSocket::ConnectedState) {
                m_contexto.canal.Monitoragem(
                    QStringLiteral("Resposta não enviada, esteira desconectada: ") + resposta);
                return;
            }
            cliente->second->write(host::paraPaginaCodigo(resposta));
        },
        Qt::QueuedConnection);
}

}  // namespace

std::unique_ptr<Esteira> criarEsteiraTorfresma(ContextoEsteira contexto) {
    return std::make_unique<EsteiraTorfresma>(std::move(contexto));
}

}  // namespace reading
