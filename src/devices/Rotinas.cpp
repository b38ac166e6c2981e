/*
 * Sets up, opens and closes the station's scale and reader connections, each a TPortaSerial or
 * TSocketCliente passed as a QObject and told apart with qobject_cast. The Configurar routines
 * first close the component through FecharComunicacao, which writes a connected serial port's
 * settings to PORT.INI in the private temporary folder. They then apply either the parameter
 * record's values or that file's values, and open the port. A scale socket only starts connecting
 * here; VerificarConexaoSocket waits for it later in the event loop. DetectarPortaBalanca probes
 * port names with LerPortaSerial and stores the answering name through GravarPortaSerialBalanca.
 */
#include "Rotinas.h"

#include "Mensagens.h"
#include "engine/Query.h"
#include "host/BancoDados.h"
#include "host/MapaPortas.h"
#include "host/Operador.h"
#include "host/PaginaCodigo.h"
#include "host/PastaPrivada.h"

#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace devices {
namespace {

// LerPortaSerial makes up to this many lerDireto calls, each with a kEsperaLeituraMs wait and a
// kTamanhoLeitura limit; together they bound how long a silent port is probed.
constexpr int kTentativasLeitura = 31;
constexpr int kEsperaLeituraMs = 4;
constexpr int kTamanhoLeitura = 1024;
// After the current name fails, DetectarPortaBalanca probes COM1 through COM20, in that order.
constexpr int kPrimeiraPortaDeteccao = 1;
constexpr int kUltimaPortaDeteccao = 20;
// Grace given to a socket still in ClosingState before ConfigurarPortaBalanca aborts it.
constexpr int kEsperaFechamentoSocketMs = 250;

void advertir(const QString& texto) {
    host::Operador::atual().mensagem(host::kTituloAdvertencia(), texto,
                                     host::Operador::Icone::Advertencia);
}

// A rate missing from the table leaves the port's current rate; for example, 57600 against
// kBaudRatesLeitor changes nothing.
template <std::size_t N>
void aplicarBaudRate(TPortaSerial& porta, int baudRate, const std::array<int, N>& aceitos) {
    if (std::find(aceitos.begin(), aceitos.end(), baudRate) != aceitos.end()) {
        porta.setBaudRate(baudRate);
    }
}

void aplicarDataBits(TPortaSerial& porta, int bits) {
    // QSerialPort::Data5 to Data8 have the values 5 to 8, so the int converts directly; any other
    // count leaves the port's setting unchanged.
    if (bits >= 5 && bits <= 8) {
        porta.setDataBits(QSerialPort::DataBits(bits));
    }
}

void aplicarStopBits(TPortaSerial& porta, double bits) {
    // Exact comparisons: 1 and 1.5 are represented exactly, and every other value, 0 and 2
    // included, selects two stop bits.
    if (bits == 1) {
        porta.setStopBits(QSerialPort::OneStop);
    } else if (bits == 1.5) {
        porta.setStopBits(QSerialPort::OneAndHalfStop);
    } else {
        porta.setStopBits(QSerialPort::TwoStop);
    }
}

QSerialPort::Parity paridadeSerial(TParidadePeriferico paridade) {
    switch (paridade) {
        case TParidadePeriferico::ppNenhum:
            return QSerialPort::NoParity;
        case TParidadePeriferico::ppPar:
            return QSerialPort::EvenParity;
        case TParidadePeriferico::ppImpar:
            return QSerialPort::OddParity;
        case TParidadePeriferico::ppMarca:
            return QSerialPort::MarkParity;
        case TParidadePeriferico::ppEspaco:
            return QSerialPort::SpaceParity;
    }
    // Reached only when the enum holds a value outside its listed cases.
    return QSerialPort::NoParity;
}

QSerialPort::FlowControl controleFluxoSerial(TControleFluxo controle) {
    switch (controle) {
        case TControleFluxo::cfNenhum:
            return QSerialPort::NoFlowControl;
        case TControleFluxo::cfHardware:
            return QSerialPort::HardwareControl;
        case TControleFluxo::cfSoftware:
            return QSerialPort::SoftwareControl;
    }
    return QSerialPort::NoFlowControl;
}

// The port's settings stored in the file; values out of their range are refused and the
// operator is told which.
void carregarConfiguracao(TPortaSerial& porta, const QString& arquivo) {
    const QStringList recusados = porta.carregarConfiguracao(arquivo);
    if (!recusados.isEmpty()) {
        advertir(mensagens::configuracaoRecusada(arquivo, recusados));
    }
}

// The settings of PORT.INI in the temporary folder; none when the folder was refused (the
// operator is told why), so that a file another user placed is never read.
void carregarConfiguracaoGuardada(TPortaSerial& porta) {
    const QString pasta = PastaTemporaria();
    if (!pasta.isEmpty()) {
        carregarConfiguracao(porta, pasta + kArquivoConfiguracaoPorta());
    }
}

// Opens the port and drops whatever was waiting; a port that cannot be opened gives
// false without a message.
bool abrirLimpa(TPortaSerial& porta) {
    if (!porta.abrir()) {
        return false;
    }
    porta.limparBuffers();
    return true;
}

// Processes events while `esperando` holds, until a change of the socket's state ends it or
// the deadline passes. The operator's interface keeps running meanwhile, and the wait ends
// with the peer's answer.
template <typename Condicao>
void esperarEnquanto(QAbstractSocket& socket, int limiteMs, Condicao esperando) {
    // Without this early return, a condition that is already false could leave exec waiting the
    // full deadline, since no further state change may arrive.
    if (!esperando()) {
        return;
    }
    QEventLoop espera;
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, &espera, &QEventLoop::quit);
    // The lambda captures the locals by reference; both outlive exec, and the connections end with
    // `espera` and `limite` when the function returns.
    QObject::connect(&socket, &QAbstractSocket::stateChanged, &espera, [&] {
        if (!esperando()) {
            espera.quit();
        }
    });
    limite.start(limiteMs);
    // Runs every pending event, the interface's included, until the timer or the state handler
    // calls quit.
    espera.exec();
}

}  // namespace

// An empty result means the folder was refused; callers test isEmpty and write or read nothing.
QString PastaTemporaria() {
    const host::PastaPrivada pasta = host::ProvidenciarPastaPrivada(QStringLiteral("CALVERA-"));
    if (!pasta.falha.isEmpty()) {
        advertir(mensagens::pastaTemporariaRecusada(pasta.caminho, pasta.falha));
        return {};
    }
    // The trailing '/' lets callers append a file name directly.
    return pasta.caminho + QLatin1Char('/');
}

void AplicarConfiguracaoBalanca(TPortaSerial& porta, const TParametrizacaoPeriferico& parametro) {
    aplicarBaudRate(porta, parametro.BitsSegundos, kBaudRatesBalanca);
    aplicarDataBits(porta, parametro.BitsDados);
    aplicarStopBits(porta, parametro.BitsParada);
    porta.setParity(paridadeSerial(parametro.Paridade));
    porta.setFlowControl(controleFluxoSerial(parametro.ControleFluxo));
}

void AplicarConfiguracaoLeitor(TPortaSerial& porta, const TParametrizacaoPeriferico& parametro) {
    aplicarBaudRate(porta, parametro.BitsSegundosLeitor, kBaudRatesLeitor);
    aplicarDataBits(porta, parametro.BitsDadosLeitor);
    aplicarStopBits(porta, parametro.BitsParadaLeitor);
    porta.setParity(paridadeSerial(parametro.ParidadeLeitor));
    porta.setFlowControl(controleFluxoSerial(parametro.ControleFluxoLeitor));
}

bool ConfigurarPortaBalanca(QObject* componente, const TParametrizacaoPeriferico& parametro) {
    FecharComunicacao(componente);

    if (auto* porta = qobject_cast<TPortaSerial*>(componente)) {
        // A station without parameters takes the port name and settings from PORT.INI instead of
        // the record.
        if (!parametro.Parametrizado) {
            carregarConfiguracaoGuardada(*porta);
        } else {
            porta->setPorta(parametro.PortaComunicacao);
            AplicarConfiguracaoBalanca(*porta, parametro);
        }
        // An empty configured name gives false without a warning.
        if (parametro.PortaComunicacao.isEmpty()) {
            return false;
        }
        if (!PortaSerialExiste(parametro.PortaComunicacao)) {
            advertir(mensagens::portaIndisponivel(parametro.PortaComunicacao));
            return false;
        }
        return abrirLimpa(*porta);
    }

    if (auto* socket = qobject_cast<TSocketCliente*>(componente)) {
        // A previous connection closing (its last bytes still going out) gets a moment to end
        // gracefully, as a converter that takes one client at a time expects; then it goes.
        esperarEnquanto(*socket, kEsperaFechamentoSocketMs,
                        [socket] { return socket->state() == QAbstractSocket::ClosingState; });
        // Drops whatever is left of the old connection at once, unwritten data included, before
        // the new connectToHost.
        socket->abort();
        const quint16 portaIp = quint16(parametro.balancaIpPorta);
        socket->conectar(parametro.balancaIP, portaIp);
        // Only a failure that is known at once is reported here; otherwise the connection is still
        // pending.
        if (socket->state() == QAbstractSocket::UnconnectedState) {
            advertir(mensagens::falhaAberturaSocket(parametro.balancaIP, portaIp,
                                                    socket->errorString()));
        }
        // Always false for a socket; the caller checks the connection with VerificarConexaoSocket.
        return false;
    }

    advertir(mensagens::kDispositivoDesconhecido());
    return false;
}

bool ConfigurarPortaLeitor(QObject* componente, TPacoteDados* pacote,
                           const TParametrizacaoPeriferico& parametro) {
    FecharComunicacao(componente);

    auto* porta = qobject_cast<TPortaSerial*>(componente);
    if (!porta) {
        advertir(mensagens::kDispositivoDesconhecido());
        return false;
    }

    // The reader's name comes from the record, or from the port itself after PORT.INI has been
    // loaded.
    QString portaLeitor = parametro.PortaComunicacaoLeitor;
    if (!parametro.Parametrizado) {
        carregarConfiguracaoGuardada(*porta);
        portaLeitor = porta->porta();
    }
    if (!PortaSerialExiste(portaLeitor)) {
        advertir(mensagens::portaIndisponivel(portaLeitor));
        return false;
    }
    // For a station without parameters, the values loaded from PORT.INI stay as they are.
    if (parametro.Parametrizado) {
        porta->setPorta(portaLeitor);
        AplicarConfiguracaoLeitor(*porta, parametro);
    }
    // The packet splitter is optional; with a null pointer, only the port is opened.
    if (pacote) {
        pacote->setPorta(porta);
        pacote->setInicio(parametro.StringInicioLeitor);
        pacote->setFim(parametro.StringFimLeitor);
    }
    return abrirLimpa(*porta);
}

void FecharComunicacao(QObject* componente) {
    if (!componente) {
        return;
    }
    if (componente->thread() != QThread::currentThread()) {
        // A port or socket is used only on its own thread (the main thread): the close is
        // queued there, and the caller, which may be the reading thread while the main
        // thread waits for it, does not wait.
        QMetaObject::invokeMethod(
            componente, [componente] { FecharComunicacao(componente); }, Qt::QueuedConnection);
        return;
    }
    if (auto* porta = qobject_cast<TPortaSerial*>(componente)) {
        if (porta->conectada()) {
            // An empty folder makes GravarConfiguracaoPorta use PastaTemporaria, so these are the
            // settings the next unparametrized configuration loads.
            GravarConfiguracaoPorta(porta, QString(), kArquivoConfiguracaoPorta());
            porta->limparBuffers();
            porta->fechar();
        }
    } else if (auto* socket = qobject_cast<QTcpSocket*>(componente)) {
        if (socket->state() != QAbstractSocket::UnconnectedState) {
            socket->close();
        }
    } else if (auto* servidor = qobject_cast<QTcpServer*>(componente)) {
        if (servidor->isListening()) {
            servidor->close();
        }
        // Every child QTcpSocket of the server is closed, whether or not the server was listening.
        for (QTcpSocket* cliente : servidor->findChildren<QTcpSocket*>()) {
            cliente->close();
        }
    }
}

void GravarConfiguracaoPorta(QObject* componente, const QString& pasta, const QString& arquivo) {
    auto* porta = qobject_cast<TPortaSerial*>(componente);
    if (!porta) {
        return;
    }
    // A folder made only of blanks counts as none and selects the temporary folder.
    QString destino = pasta.trimmed().isEmpty() ? PastaTemporaria() : pasta;
    if (destino.isEmpty()) {
        return;  // the temporary folder was refused, and the operator told why
    }
    if (!destino.endsWith(QLatin1Char('/'))) {
        destino += QLatin1Char('/');
    }
    porta->gravarConfiguracao(destino + arquivo);  // a settings file that cannot be written is
                                                   // only a lost fallback
}

bool PortaSerialExiste(const QString& nomePorta) {
    if (nomePorta.trimmed().isEmpty()) {
        return false;
    }
    // resolverPorta maps the station's port name to a device path, and encodeName gives it in the
    // file system's encoding.
    const QByteArray caminho = QFile::encodeName(host::resolverPorta(nomePorta));
    // O_NONBLOCK keeps open from waiting on the line, O_NOCTTY keeps the device from becoming the
    // controlling terminal, and O_CLOEXEC keeps the descriptor out of child processes.
    const int descritor = ::open(caminho.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descritor < 0) {
        return false;
    }
    ::close(descritor);
    return true;
}

bool VerificarConexaoSocket(TSocketCliente* socket) {
    // A null socket skips the wait and reaches the warning with an empty address.
    if (socket) {
        esperarEnquanto(*socket, kLimiteConexaoSocketMs, [socket] {
            return socket->state() == QAbstractSocket::HostLookupState ||
                   socket->state() == QAbstractSocket::ConnectingState;
        });
    }
    if (socket && socket->state() == QAbstractSocket::ConnectedState) {
        return true;
    }
    const QString endereco =
        socket ? socket->host() + QLatin1Char(':') + QString::number(socket->porta()) : QString();
    advertir(mensagens::portaIndisponivel(endereco));
    return false;
}

QString LerPortaSerial(TPortaSerial& porta, const QString& nomePorta) {
    // Closing first lets the new name take effect on the reopen.
    porta.fechar();
    porta.setPorta(nomePorta);
    if (!porta.abrir()) {
        return {};
    }
    for (int tentativa = 0; tentativa < kTentativasLeitura; ++tentativa) {
        // The first non-empty chunk wins and is decoded through the host code page.
        const QByteArray dados = porta.lerDireto(kTamanhoLeitura, kEsperaLeituraMs);
        if (!dados.isEmpty()) {
            return host::daPaginaCodigo(dados);
        }
    }
    return {};
}

void DetectarPortaBalanca(const TParametrizacaoPeriferico& parametro, TPortaSerial& porta) {
    // Only the value 1 enables detection; any other value leaves the port untouched.
    if (parametro.detectar_porta_serial != 1) {
        return;
    }
    const QString portaOriginal = porta.porta();
    const bool estavaAberta = porta.conectada();

    // The current name is tried first, so a scale already on its configured port is found without
    // a scan.
    QString leitura = LerPortaSerial(porta, portaOriginal);
    // The loop stops at the first name that yields data. If COM3 answers, COM4 to COM20 are never
    // tried and the port stays open on COM3.
    for (int numero = kPrimeiraPortaDeteccao; leitura.isEmpty() && numero <= kUltimaPortaDeteccao;
         ++numero) {
        leitura = LerPortaSerial(porta, QStringLiteral("COM") + QString::number(numero));
    }

    if (leitura.isEmpty()) {
        // Leave the port as the caller configured it, not on the last name tried.
        porta.fechar();
        porta.setPorta(portaOriginal);
        if (estavaAberta) {
            abrirLimpa(porta);
        }
        host::Operador::atual().mensagem(mensagens::kTituloAviso(),
                                         mensagens::kBalancaNaoLocalizada(),
                                         host::Operador::Icone::Advertencia);
        return;
    }
    // The comparison ignores case, so "com3" against "COM3" stores nothing; the port stays open
    // under the name that answered.
    if (porta.porta().compare(parametro.PortaComunicacao, Qt::CaseInsensitive) != 0) {
        GravarPortaSerialBalanca(parametro, porta.porta());
    }
}

void GravarPortaSerialBalanca(const TParametrizacaoPeriferico& parametro, const QString& porta) {
    if (porta.trimmed().isEmpty()) {
        return;
    }
    // An anonymous block calls the stored procedure, with the item id and the port name bound as
    // parameters.
    engine::Query consulta(host::kBancoDados);
    consulta.addLine(QStringLiteral("BEGIN"));
    consulta.addLine(
        QStringLiteral("  orvex_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca("
                       ":p_id_parametro_balanca_item, :p_porta);"));
    consulta.addLine(QStringLiteral("END;"));
    // The id text goes through QString::toFloat, which yields 0 for text that is not a number.
    consulta.ParamByName(QStringLiteral("p_id_parametro_balanca_item"))
        .setAsFloat(parametro.id_parametro_balanca_item.toFloat());
    consulta.ParamByName(QStringLiteral("p_porta")).setAsString(porta);
    consulta.ExecSQL();
}

}  // namespace devices
