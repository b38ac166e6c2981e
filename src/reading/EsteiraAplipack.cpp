// The Aplipack line: the station connects to the conveyor's server, which sends one message
// per box (its label's identifier, product, pieces and weight) and hears nothing back.

#include "CicloCaixa.h"
#include "ConsultasLeitura.h"
#include "Esteira.h"
#include "PreEtiquetaLinha.h"

#include "console/CanalConsole.h"
#include "console/CatalogoErros.h"
#include "devices/Rotinas.h"
#include "devices/Texto.h"
#include "host/Ajustes.h"
#include "host/PaginaCodigo.h"
#include "status/Contadores.h"

#include <QRegularExpression>
#include <QThread>
#include <QTimer>

namespace reading {
namespace {

using Campo = console::CanalConsole::Campo;

QString kAguardandoAplipack() {
    return QStringLiteral("ERP Disponível - Aguardando Retorno Server Aplipack...");
}
QString kAplipackIndisponivel() {
    return QStringLiteral("Esteira Aplipack indisponível - Reconectando...");
}
QString kExecutando() {
    return QStringLiteral("Executando Processo...");
}

// Splits what the conveyor sent in one read into its messages (CR/LF ends one) and queues
// each, trimmed, in the channel.
void enfileirarMensagens(console::CanalConsole& canal, const QByteArray& recebido) {
    // Each read is split on its own and nothing carries over to the next read. CR and LF each end
    // a part, so a CRLF leaves an empty part between them, which the emptiness check drops.
    const QString texto = host::daPaginaCodigo(recebido);
    for (const QString& parte : texto.split(QRegularExpression(QStringLiteral("[\r\n]")))) {
        const QString mensagem = devices::Aparar(parte);
        if (!mensagem.isEmpty()) {
            canal.enfileirar(Campo::vRetornossClientAutomatizacao, mensagem);
        }
    }
}

// Holds a client socket and a single-shot reconnection timer, both created in abrir and deleted in
// liberar. The socket's handlers run in the thread's context and queue messages in the channel,
// where lerEvento waits for them.
class EsteiraAplipack : public Esteira {
public:
    using Esteira::Esteira;

    bool abrir() override;
    void desconectar() override { fechar(); }
    void liberar() override;
    QString lerEvento() override;
    void aguardando() override;
    void sincronizar() override { m_contexto.canal.definirStatus(kExecutando()); }
    void fechar() override { devices::FecharComunicacao(m_socket); }

private:
    void conectar();

    devices::TSocketCliente* m_socket = nullptr;
    // A connection lost while the thread runs is tried again at a set interval.
    QTimer* m_reconexao = nullptr;
    // Set by the connected and state handlers; aguardando reads it to pick the status text.
    std::atomic_bool m_conectada{false};
    // Holds the query that looks a pre-label up by the identifier in the conveyor's message.
    PreEtiquetaLinha m_preEtiqueta;
};

bool EsteiraAplipack::abrir() {
    const ContextoEsteira& c = m_contexto;
    m_socket = new devices::TSocketCliente;
    // Connected with the thread object as context, so no handler runs once that object is gone.
    QObject::connect(m_socket, &QTcpSocket::readyRead, &c.thread,
                     [this] { enfileirarMensagens(m_contexto.canal, m_socket->readAll()); });
    QObject::connect(m_socket, &QTcpSocket::connected, &c.thread, [this] {
        m_conectada = true;
        status::dispositivoConectado(m_contexto.linhaEstado, status::Dispositivo::Esteira, true);
        if (m_contexto.iniciada && !m_contexto.parar) {
            aguardando();
        }
    });
    // Created without a parent; liberar deletes it.
    m_reconexao = new QTimer;
    // Single shot: the state handler starts it again each time the socket drops back to the
    // unconnected state while the line runs.
    m_reconexao->setSingleShot(true);
    m_reconexao->setInterval(host::ajustes::reconexaoEsteira());
    QObject::connect(m_reconexao, &QTimer::timeout, &c.thread, [this] {
        // A timeout still pending after a stop, or after the devices were closed for one, does
        // nothing.
        if (m_contexto.parar || m_contexto.desconectado) {
            return;
        }
        m_contexto.canal.Monitoragem(QStringLiteral("Reconectando à esteira Aplipack ") +
                                     m_contexto.hostAutomatizacao + QLatin1Char(':') +
                                     QString::number(m_contexto.portAutomatizacao));
        conectar();
    });
    QObject::connect(m_socket, &QTcpSocket::stateChanged, &c.thread,
                     [this](QAbstractSocket::SocketState estado) {
                         // Only the drop to unconnected matters; connecting and connected states
                         // leave the flag and the counters alone.
                         if (estado != QAbstractSocket::UnconnectedState) {
                             return;
                         }
                         m_conectada = false;
                         status::dispositivoConectado(m_contexto.linhaEstado,
                                                      status::Dispositivo::Esteira, false);
                         // Retries only while the line runs: a socket closed by fechar for a stop,
                         // or before the start, is not reconnected.
                         if (m_contexto.iniciada && !m_contexto.parar && !m_contexto.desconectado) {
                             aguardando();
                             m_reconexao->start();
                         }
                     });

    c.canal.limparMonitor();
    c.canal.Monitoragem(QStringLiteral("Inicio Periferico "));
    // Waits the device settle time before the first connection.
    QThread::msleep(kEsperaReaberturaMs);
    conectar();
    devices::VerificarConexaoSocket(m_socket);
    // Returns true even when the first connection failed; conectar has already warned the
    // operator.
    return true;
}

void EsteiraAplipack::conectar() {
    // A socket already connecting or connected is left alone, so a timeout during an attempt does
    // not restart it.
    if (m_socket->state() != QAbstractSocket::UnconnectedState) {
        return;
    }
    m_socket->abort();
    m_socket->conectar(m_contexto.hostAutomatizacao, quint16(m_contexto.portAutomatizacao));
    // Still unconnected once conectar returns: the operator is warned with the socket's error
    // text.
    if (m_socket->state() == QAbstractSocket::UnconnectedState) {
        advertir(falhaAbertura(m_socket->errorString()));
    }
}

void EsteiraAplipack::liberar() {
    // deleteLater puts each deletion behind the closes already queued; the members are cleared
    // afterwards.
    for (QObject* componente : std::initializer_list<QObject*>{m_reconexao, m_socket}) {
        if (componente) {
            componente->deleteLater();
        }
    }
    m_reconexao = nullptr;
    m_socket = nullptr;
}

void EsteiraAplipack::aguardando() {
    m_contexto.canal.definirStatus(m_conectada ? kAguardandoAplipack() : kAplipackIndisponivel());
}

QString EsteiraAplipack::lerEvento() {
    console::CanalConsole& canal = m_contexto.canal;
    canal.Monitoragem(QStringLiteral("Aplipack"));
    // The previous control value is read before waiting, only to be echoed to the monitor.
    const QString anterior = canal.ler(Campo::vControleValor);
    const QString mensagem =
        canal.aguardarMensagemNova(Campo::vRetornossClientAutomatizacao, m_contexto.parar);
    // An empty message means there is nothing to process, so the worker gets an empty event.
    if (mensagem.isEmpty()) {
        return QString();
    }
    canal.Monitoragem(QStringLiteral("Valor: ") + mensagem);
    canal.Monitoragem(QStringLiteral("vControleValor: ") + anterior);

    // Fixed-position fields, 0-based: identifier 2–8, product 10–15, pieces 16–18, weight 20–24.
    const QString idAlfa = mensagem.mid(2, 7);
    const QString produto = mensagem.mid(10, 6).trimmed();
    const QString pecas = mensagem.mid(16, 3);
    // Kilograms with a '.' (or a ',') for the decimals whatever the workstation says,
    // right-aligned in their field.
    const QString peso = mensagem.mid(20, 5).trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    bool pesoNumero = false;
    const double quilos = peso.toDouble(&pesoNumero);

    QString& vERRO = m_contexto.caixa.vERRO;
    // The checks run in order and the first error found is kept; a weight that is not a number
    // skips the identifier check and the lookup.
    if (!pesoNumero) {
        vERRO = console::ERROR_0002();
    }
    // An identifier of zeros is a box whose label was not read.
    if (vERRO.isEmpty() && (idAlfa.trimmed().isEmpty() || idAlfa == QLatin1String("0000000"))) {
        vERRO = console::ERROR_0001();
    }
    QString idPreEtiqueta;
    // The lookup receives the box, and the error is checked again right after it.
    if (vERRO.isEmpty()) {
        montarPreEtiquetaAlfanumerica(m_preEtiqueta.consulta());
        m_preEtiqueta.consulta().ParamByName(QStringLiteral("vIdAlfanumerico")).setAsString(idAlfa);
        m_preEtiqueta.buscar(m_contexto.caixa, &idPreEtiqueta);
    }
    if (!vERRO.isEmpty()) {
        // With any error the raw message is returned as the event, unchanged.
        return mensagem;
    }
    bool produtoNumero = false;
    const qint64 codigoProduto = produto.toLongLong(&produtoNumero);
    // The product must be digits only and fit a 64-bit integer; otherwise it is ERROR_0001.
    if (!somenteDigitos(produto) || !produtoNumero) {
        vERRO = console::ERROR_0001();
        return mensagem;
    }
    // Example: product "123", pre-label 4567, pieces "007", weight 1.5 kg give "000000123" +
    // "0000004567" + "R1" + "007" + "%" + "1500" + "g".
    return completarZerosEsquerda(QString::number(codigoProduto), 9) +
           completarZerosEsquerda(idPreEtiqueta, 10) + QStringLiteral("R1") + pecas +
           QLatin1Char('%') + gramas(quilos) + QLatin1Char('g');
}

}  // namespace

// The Aplipack kind that criarEsteira builds for that supplier's name.
std::unique_ptr<Esteira> criarEsteiraAplipack(ContextoEsteira contexto) {
    return std::make_unique<EsteiraAplipack>(std::move(contexto));
}

}  // namespace reading
