// The status endpoint on loopback sockets: its address setting, what it answers, a port in
// use.

#include "status/ServidorEstado.h"

#include <gtest/gtest.h>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <stdexcept>

namespace {

// The host may be empty or localhost, both meaning IPv4 loopback, or a literal address, with IPv6
// in brackets. The port always follows the last colon.
TEST(EnderecoEstado, LidoDaConfiguracao) {
    struct Caso {
        const char* texto;
        QHostAddress host;
        quint16 porta;
    };
    const Caso casos[] = {
        {"127.0.0.1:9300", QHostAddress(QHostAddress::LocalHost), 9300},
        {":9300", QHostAddress(QHostAddress::LocalHost), 9300},
        {"localhost:9300", QHostAddress(QHostAddress::LocalHost), 9300},
        {"[::1]:9301", QHostAddress(QHostAddress::LocalHostIPv6), 9301},
        {"0.0.0.0:9302", QHostAddress(QHostAddress::AnyIPv4), 9302},
        {"10.1.2.3:80", QHostAddress(QStringLiteral("10.1.2.3")), 80},
    };
    for (const Caso& caso : casos) {
        const auto endereco = status::lerEnderecoEstado(QString::fromLatin1(caso.texto));
        ASSERT_TRUE(endereco) << caso.texto;
        EXPECT_EQ(endereco->host, caso.host) << caso.texto;
        EXPECT_EQ(endereco->porta, caso.porta) << caso.texto;
    }
    // An empty or blank setting means there is no endpoint: the result is empty rather than an
    // exception.
    EXPECT_FALSE(status::lerEnderecoEstado(QString()));
    EXPECT_FALSE(status::lerEnderecoEstado(QStringLiteral("  ")));
    // A setting that is present but malformed throws: a missing port, a port that is not a number
    // or is above 65535, or a host name other than localhost.
    for (const char* errado :
         {"9300", "127.0.0.1", "127.0.0.1:porta", "127.0.0.1:70000", "estacao:9300"}) {
        EXPECT_THROW(status::lerEnderecoEstado(QString::fromLatin1(errado)), std::invalid_argument)
            << errado;
    }
}

struct Resposta {
    int status = 0;
    QByteArray tipo;
    QByteArray corpo;
};

// Blocks on a local event loop until the reply finishes, then copies the status, content type and
// body before deleting the reply. Status is 0 when no HTTP answer came.
Resposta obter(quint16 porta, const QString& caminho) {
    QNetworkAccessManager rede;
    QNetworkReply* resposta = rede.get(
        QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(porta).arg(caminho))));
    QEventLoop espera;
    QObject::connect(resposta, &QNetworkReply::finished, &espera, &QEventLoop::quit);
    espera.exec();
    Resposta r{resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
               resposta->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
               resposta->readAll()};
    delete resposta;
    return r;
}

TEST(ServidorEstado, Responde) {
    status::ServidorEstado servidor;
    QString erro;
    // Port 0 lets the system choose; porta() then returns the port actually bound.
    ASSERT_TRUE(servidor.escutar({QHostAddress(QHostAddress::LocalHost), 0}, &erro))
        << erro.toStdString();
    const Resposta metricas = obter(servidor.porta(), QStringLiteral("/metrics"));
    EXPECT_EQ(metricas.status, 200);
    // version=0.0.4 marks the Prometheus text exposition format.
    EXPECT_TRUE(metricas.tipo.startsWith("text/plain; version=0.0.4")) << metricas.tipo.constData();
    EXPECT_TRUE(metricas.corpo.contains("# TYPE station_boxes_total counter"));
    const Resposta estado = obter(servidor.porta(), QStringLiteral("/api/estado"));
    EXPECT_EQ(estado.status, 200);
    EXPECT_TRUE(estado.corpo.startsWith("{")) << estado.corpo.constData();
    const Resposta pagina = obter(servidor.porta(), QStringLiteral("/"));
    EXPECT_EQ(pagina.status, 200);
    EXPECT_TRUE(pagina.corpo.contains("name=\"viewport\""));
    // Nothing loaded from elsewhere: no source, link, import or stylesheet address.
    for (const char* carga : {"src=", "href=", "url(", "@import"}) {
        EXPECT_FALSE(pagina.corpo.contains(carga)) << carga;
    }
    EXPECT_EQ(obter(servidor.porta(), QStringLiteral("/outra")).status, 404);
}

TEST(ServidorEstado, PortaEmUsoDizPorque) {
    QTcpServer ocupante;
    ASSERT_TRUE(ocupante.listen(QHostAddress::LocalHost, 0));
    status::ServidorEstado servidor;
    QString erro;
    // Binding to a port already held fails: escutar explains why in erro, and porta() stays 0.
    EXPECT_FALSE(
        servidor.escutar({QHostAddress(QHostAddress::LocalHost), ocupante.serverPort()}, &erro));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_EQ(servidor.porta(), 0);
}

}  // namespace
