#include "PortaImpressora.h"

#include "ImpressoraCups.h"
#include "host/MapaPortas.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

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

class DestinoArquivo : public PortaImpressora::Destino {
public:
    explicit DestinoArquivo(const QString& caminho) : m_arquivo(caminho) {}
    bool abrir(QString& erro) override {
        if (!m_arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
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
};

// A raw-TCP printer: a blocking socket, connected with a time-out so that a printer that
// is off cannot hold the label job (and the print lock) for the system's long default.
class DestinoTcp : public PortaImpressora::Destino {
public:
    DestinoTcp(const QString& host, quint16 porta) : m_host(host), m_porta(porta) {}
    ~DestinoTcp() override {
        if (m_socket >= 0) {
            ::close(m_socket);
        }
    }
    bool abrir(QString& erro) override {
        addrinfo dica{};
        dica.ai_family = AF_UNSPEC;
        dica.ai_socktype = SOCK_STREAM;
        addrinfo* enderecos = nullptr;
        const QByteArray host = m_host.toUtf8();
        const QByteArray porta = QByteArray::number(m_porta);
        const int resolucao = ::getaddrinfo(host.constData(), porta.constData(), &dica, &enderecos);
        if (resolucao != 0) {
            erro =
                endereco() + QStringLiteral(": ") + QString::fromLocal8Bit(gai_strerror(resolucao));
            return false;
        }
        int ultimoErro = 0;
        for (addrinfo* a = enderecos; a != nullptr && m_socket < 0; a = a->ai_next) {
            ultimoErro = conectar(*a);
        }
        ::freeaddrinfo(enderecos);
        if (m_socket < 0) {
            erro = endereco() + QStringLiteral(": ") + textoErrno(ultimoErro);
            return false;
        }
        return true;
    }
    bool gravar(const QByteArray& dados, QString& erro) override {
        qsizetype enviados = 0;
        while (enviados < dados.size()) {
            const ssize_t n = ::send(m_socket, dados.constData() + enviados,
                                     static_cast<size_t>(dados.size() - enviados), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                erro = endereco() + QStringLiteral(": ") + textoErrno(errno);
                return false;
            }
            enviados += n;
        }
        return true;
    }
    bool fechar(QString& erro) override {
        if (m_socket < 0) {
            return true;
        }
        const int resultado = ::close(m_socket);
        m_socket = -1;
        if (resultado != 0) {
            erro = endereco() + QStringLiteral(": ") + textoErrno(errno);
            return false;
        }
        return true;
    }

private:
    QString endereco() const { return m_host + QLatin1Char(':') + QString::number(m_porta); }

    // Returns 0 when connected (m_socket set), else the errno of the failure.
    int conectar(const addrinfo& endereco) {
        const int s =
            ::socket(endereco.ai_family, endereco.ai_socktype | SOCK_CLOEXEC, endereco.ai_protocol);
        if (s < 0) {
            return errno;
        }
        const int flags = ::fcntl(s, F_GETFL);
        ::fcntl(s, F_SETFL, flags | O_NONBLOCK);
        int erro = 0;
        if (::connect(s, endereco.ai_addr, endereco.ai_addrlen) != 0) {
            erro = errno;
            if (erro == EINPROGRESS) {
                pollfd espera{s, POLLOUT, 0};
                int pronto;
                do {
                    pronto = ::poll(&espera, 1, PortaImpressora::kTempoConexaoMs);
                } while (pronto < 0 && errno == EINTR);
                if (pronto == 0) {
                    erro = ETIMEDOUT;
                } else {
                    socklen_t tamanho = sizeof(erro);
                    ::getsockopt(s, SOL_SOCKET, SO_ERROR, &erro, &tamanho);
                }
            }
        }
        if (erro != 0) {
            ::close(s);
            return erro;
        }
        ::fcntl(s, F_SETFL, flags);
        // A printer that stops reading must not hold the job (and the print lock) forever.
        const timeval limiteEnvio{PortaImpressora::kTempoEnvioS, 0};
        ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &limiteEnvio, sizeof(limiteEnvio));
        m_socket = s;
        return 0;
    }

    QString m_host;
    quint16 m_porta;
    int m_socket = -1;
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

PortaImpressora::PortaImpressora(const QString& nome, NomesPadrao nomesPadrao)
    : m_nome(nome), m_nomesPadrao(nomesPadrao) {}

PortaImpressora::~PortaImpressora() {
    QString ignorado;
    if (m_destino) {
        m_destino->fechar(ignorado);
    }
}

bool PortaImpressora::atribuir() {
    const bool impressoraPadrao =
        m_nome == QLatin1String("TSPRN") ||
        (m_nomesPadrao == NomesPadrao::TsprnEPrn && m_nome == QLatin1String("PRN"));
    if (impressoraPadrao) {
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
    m_destino = std::make_unique<DestinoArquivo>(caminho);
    return true;
}

bool PortaImpressora::abrir() {
    return m_destino && m_destino->abrir(m_erro);
}

bool PortaImpressora::gravar(const QByteArray& dados) {
    return m_destino && m_destino->gravar(dados, m_erro);
}

bool PortaImpressora::fechar() {
    if (!m_destino) {
        return true;
    }
    const bool fechou = m_destino->fechar(m_erro);
    m_destino.reset();
    return fechou;
}

}  // namespace labels
