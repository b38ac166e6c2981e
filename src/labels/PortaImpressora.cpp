#include "PortaImpressora.h"

#include "ImpressoraCups.h"
#include "U_GeraEtiquetaProducao.h"
#include "UltimaEtiqueta.h"
#include "host/MapaPortas.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <linux/sockios.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <thread>

namespace labels {

class PortaImpressora::Destino {
public:
    virtual ~Destino() = default;
    virtual bool abrir(QString& erro) = 0;
    virtual bool gravar(const QByteArray& dados, QString& erro) = 0;
    virtual bool fechar(QString& erro) = 0;
};

namespace {

QString textoErrno(int codigo) {
    return QString::fromLocal8Bit(std::strerror(codigo));
}

// A file or a device. A device is only opened, never created: a port without its device
// must fail, not leave a file where the device should be.
class DestinoArquivo : public PortaImpressora::Destino {
public:
    DestinoArquivo(const QString& caminho, bool dispositivo)
        : m_arquivo(caminho), m_dispositivo(dispositivo) {}
    bool abrir(QString& erro) override {
        QIODevice::OpenMode modo =
            QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered;
        if (m_dispositivo) {
            modo |= QIODevice::ExistingOnly;
        }
        if (!m_arquivo.open(modo)) {
            erro = m_arquivo.errorString();
            return false;
        }
        return true;
    }
    bool gravar(const QByteArray& dados, QString& erro) override {
        if (m_arquivo.write(dados) != dados.size()) {
            erro = m_arquivo.errorString();
            return false;
        }
        return true;
    }
    bool fechar(QString& erro) override {
        if (!m_arquivo.isOpen()) {
            return true;
        }
        const bool gravou = m_arquivo.flush();
        m_arquivo.close();
        if (!gravou || m_arquivo.error() != QFileDevice::NoError) {
            erro = m_arquivo.errorString();
            return false;
        }
        return true;
    }

private:
    QFile m_arquivo;
    bool m_dispositivo;
};

std::atomic<qint64> g_tempoLimiteTcpMs{PortaImpressora::kTempoLimiteTcpPadrao.count()};

// A raw-TCP printer on a non-blocking socket. One deadline, taken when connecting, bounds
// the whole send. After the last byte the write side is shut down; the label counts as
// delivered once the printer has acknowledged every byte, whether or not it then closes.
// A reset before that is a failure. A send that fails or runs out of time is aborted with a
// reset, so that nothing still queued reaches the printer late, after the label was
// reported not printed (and reprinted).
class DestinoTcp : public PortaImpressora::Destino {
public:
    DestinoTcp(const QString& host, quint16 porta) : m_host(host), m_porta(porta) {}
    ~DestinoTcp() override { abortar(); }
    bool abrir(QString& erro) override {
        m_prazo = Relogio::now() + PortaImpressora::tempoLimiteTcp();
        addrinfo dica{};
        dica.ai_family = AF_UNSPEC;
        dica.ai_socktype = SOCK_STREAM;
        addrinfo* enderecos = nullptr;
        const QByteArray host = m_host.toUtf8();
        const QByteArray porta = QByteArray::number(m_porta);
        const int resolucao = ::getaddrinfo(host.constData(), porta.constData(), &dica, &enderecos);
        if (resolucao != 0) {
            return falha(erro, QString::fromLocal8Bit(gai_strerror(resolucao)));
        }
        int ultimoErro = 0;
        for (addrinfo* a = enderecos; a != nullptr && m_socket < 0; a = a->ai_next) {
            ultimoErro = conectar(*a);
        }
        ::freeaddrinfo(enderecos);
        if (m_socket < 0) {
            return falha(erro, textoErrno(ultimoErro));
        }
        return true;
    }
    bool gravar(const QByteArray& dados, QString& erro) override {
        qsizetype enviados = 0;
        while (enviados < dados.size()) {
            const ssize_t n = ::send(m_socket, dados.constData() + enviados,
                                     static_cast<size_t>(dados.size() - enviados), MSG_NOSIGNAL);
            if (n >= 0) {
                enviados += n;
                continue;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                return falha(erro, textoErrno(errno));
            }
            const int pronto = esperar(POLLOUT);
            if (pronto <= 0) {
                return falha(erro, textoErrno(pronto == 0 ? ETIMEDOUT : errno));
            }
        }
        return true;
    }
    bool fechar(QString& erro) override {
        if (m_socket < 0) {
            return true;
        }
        if (m_falhou) {
            abortar();  // the failed step was reported; what is still queued is dropped
            return true;
        }
        const bool entregue = confirmarEntrega(erro);
        if (entregue) {
            fecharSocket();
        } else {
            abortar();
        }
        return entregue;
    }

private:
    using Relogio = std::chrono::steady_clock;
    static constexpr int kIntervaloConfirmacaoMs = 10;

    QString endereco() const { return m_host + QLatin1Char(':') + QString::number(m_porta); }

    bool falha(QString& erro, const QString& motivo) {
        m_falhou = true;
        erro = endereco() + QStringLiteral(": ") + motivo;
        return false;
    }

    void fecharSocket() {
        if (m_socket >= 0) {
            ::close(m_socket);
            m_socket = -1;
        }
    }

    // Closes with a reset: the bytes the printer has not acknowledged are dropped.
    void abortar() {
        if (m_socket >= 0) {
            const linger reset{1, 0};
            ::setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
            fecharSocket();
        }
    }

    int restanteMs() const {
        const auto resta =
            std::chrono::duration_cast<std::chrono::milliseconds>(m_prazo - Relogio::now());
        return static_cast<int>(std::clamp<qint64>(resta.count(), 0, INT_MAX));
    }

    // Waits for the events until the deadline: > 0 ready, 0 time out, < 0 error (errno).
    int esperar(short eventos) const {
        for (;;) {
            pollfd espera{m_socket, eventos, 0};
            const int pronto = ::poll(&espera, 1, restanteMs());
            if (pronto >= 0 || errno != EINTR) {
                return pronto;
            }
        }
    }

    // The pending error of the socket, 0 when none.
    int erroPendente() const {
        int codigo = 0;
        socklen_t tamanho = sizeof(codigo);
        ::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &codigo, &tamanho);
        return codigo;
    }

    // Bytes sent (and the end of data) that the printer has not acknowledged yet.
    int naoConfirmados() const {
        int bytes = 0;
        return ::ioctl(m_socket, SIOCOUTQ, &bytes) == 0 ? bytes : -1;
    }

    bool confirmarEntrega(QString& erro) {
        if (::shutdown(m_socket, SHUT_WR) != 0) {
            return falha(erro, textoErrno(errno));
        }
        bool encerrada = false;  // the printer closed its side
        for (;;) {
            const int restantes = naoConfirmados();
            if (restantes == 0) {
                return true;
            }
            if (restantes < 0) {
                return falha(erro, textoErrno(errno));
            }
            // A printer that closed before taking everything sends a reset.
            const int pendente = erroPendente();
            if (pendente != 0) {
                return falha(erro, textoErrno(pendente));
            }
            if (restanteMs() == 0) {
                return falha(erro, QStringLiteral("a impressora não recebeu todos os dados a "
                                                  "tempo"));
            }
            if (!encerrada && !descartarResposta(encerrada, erro)) {
                return false;
            }
            // Acknowledgements raise no event on the socket: look again shortly.
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::min(kIntervaloConfirmacaoMs, restanteMs())));
        }
    }

    // Whatever the printer says back is read and dropped, so that it can finish in order;
    // encerrada becomes true at its orderly close.
    bool descartarResposta(bool& encerrada, QString& erro) {
        for (;;) {
            char descarte[512];
            const ssize_t n = ::recv(m_socket, descarte, sizeof(descarte), MSG_DONTWAIT);
            if (n > 0) {
                continue;
            }
            if (n == 0) {
                encerrada = true;
                return true;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return true;
            }
            if (errno != EINTR) {
                return falha(erro, textoErrno(errno));
            }
        }
    }

    // Returns 0 when connected (m_socket set), else the errno of the failure.
    int conectar(const addrinfo& endereco) {
        const int s =
            ::socket(endereco.ai_family, endereco.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                     endereco.ai_protocol);
        if (s < 0) {
            return errno;
        }
        m_socket = s;
        int erro = 0;
        if (::connect(s, endereco.ai_addr, endereco.ai_addrlen) != 0) {
            erro = errno;
            if (erro == EINPROGRESS) {
                const int pronto = esperar(POLLOUT);
                erro = pronto == 0 ? ETIMEDOUT : pronto < 0 ? errno : erroPendente();
            }
        }
        if (erro != 0) {
            fecharSocket();
        }
        return erro;
    }

    QString m_host;
    quint16 m_porta;
    int m_socket = -1;
    bool m_falhou = false;
    Relogio::time_point m_prazo;
};

// The default printer: the text becomes one raw job of the default destination.
class DestinoImpressoraPadrao : public PortaImpressora::Destino {
public:
    explicit DestinoImpressoraPadrao(const QString& impressora) : m_impressora(impressora) {}
    bool abrir(QString& erro) override {
        if (!m_trabalho.criar(m_impressora, QStringLiteral("etiqueta")) ||
            !m_trabalho.iniciarDocumento()) {
            erro = cups::ultimoTextoErro();
            return false;
        }
        return true;
    }
    bool gravar(const QByteArray& dados, QString& erro) override {
        if (!m_trabalho.gravar(dados)) {
            erro = cups::ultimoTextoErro();
            return false;
        }
        return true;
    }
    bool fechar(QString& erro) override {
        if (m_trabalho.id() <= 0) {
            return true;
        }
        if (!m_trabalho.concluir()) {
            erro = cups::ultimoTextoErro();
            return false;
        }
        return true;
    }

private:
    QString m_impressora;
    cups::TrabalhoBruto m_trabalho;
};

}  // namespace

PortaImpressora::PortaImpressora(const QString& nome) : m_nome(nome) {}

std::chrono::milliseconds PortaImpressora::tempoLimiteTcp() {
    return std::chrono::milliseconds(g_tempoLimiteTcpMs.load());
}

void PortaImpressora::definirTempoLimiteTcp(std::chrono::milliseconds limite) {
    g_tempoLimiteTcpMs.store(limite.count());
}

// A port not closed by fechar() is abandoned: a pending job is cancelled, a socket or
// file released.
PortaImpressora::~PortaImpressora() = default;

bool PortaImpressora::atribuir() {
    return notarContato(atribuirDestino());
}

bool PortaImpressora::atribuirDestino() {
    if (m_nome == QLatin1String("TSPRN") || m_nome == QLatin1String("PRN")) {
        const QString nome = cups::impressoraPadrao();
        if (nome.isEmpty()) {
            m_erro = cups::ultimoTextoErro();
            return false;
        }
        m_destino = std::make_unique<DestinoImpressoraPadrao>(nome);
        return true;
    }
    static const QRegularExpression hostPorta(QStringLiteral("^[A-Za-z0-9.-]+:[0-9]+$"));
    const bool tcp = m_nome.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive);
    if (tcp || hostPorta.match(m_nome).hasMatch()) {
        const QUrl url(tcp ? m_nome : QStringLiteral("tcp://") + m_nome, QUrl::StrictMode);
        const int porta = url.port(kPortaTcpPadrao);
        if (!url.isValid() || url.host().isEmpty() || porta <= 0 || !url.path().isEmpty()) {
            m_erro = QStringLiteral("endereço inválido: ") + m_nome;
            return false;
        }
        m_destino = std::make_unique<DestinoTcp>(url.host(), static_cast<quint16>(porta));
        return true;
    }
    const QString caminho = host::resolverPorta(m_nome);
    if (caminho.isEmpty()) {
        m_erro = QStringLiteral("porta sem nome");
        return false;
    }
    const bool dispositivo =
        caminho != m_nome.trimmed() || caminho.startsWith(QLatin1String("/dev/"));
    m_destino = std::make_unique<DestinoArquivo>(caminho, dispositivo);
    return true;
}

bool PortaImpressora::abrir() {
    return notarContato(m_destino && m_destino->abrir(m_erro));
}

bool PortaImpressora::gravar(const QByteArray& dados) {
    const bool gravou = m_destino && m_destino->gravar(dados, m_erro);
    if (gravou) {
        m_gravados += dados;
    }
    return notarContato(gravou);
}

bool PortaImpressora::fechar() {
    if (!m_destino) {
        return true;
    }
    const bool fechou = m_destino->fechar(m_erro);
    m_destino.reset();
    if (fechou && !m_gravados.isEmpty()) {
        RegistrarEtiquetaImpressa(m_nome, m_gravados);
        contatoImpressoraDoTrabalho(true);
    }
    m_gravados.clear();
    return notarContato(fechou);
}

bool PortaImpressora::notarContato(bool passo) {
    if (!passo) {
        contatoImpressoraDoTrabalho(false);
    }
    return passo;
}

}  // namespace labels
