#pragma once

// A station set up for signed and encrypted OPC UA sessions with a user name, a PLC served
// the same way, and the station's log as a test reads it.

#include "PlcOpcUaSimulado.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <sys/stat.h>
#include <unistd.h>

namespace opc_teste {

inline constexpr char kUsuario[] = "operador";
inline constexpr char kSenha[] = "Senha do PLC 7!";

// Writes `conteudo` to `caminho` with the permission bits `modo`.
inline void escreverArquivo(const QString& caminho, const QByteArray& conteudo, mode_t modo) {
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arquivo.write(conteudo);
    arquivo.close();
    ASSERT_EQ(::chmod(QFile::encodeName(caminho).constData(), modo), 0);
}

// The process's standard error, where the station and its bridges log, into a file while
// the object lives.
class LogCapturado {
public:
    LogCapturado() {
        EXPECT_TRUE(m_arquivo.open());
        std::fflush(stderr);
        m_original = ::dup(STDERR_FILENO);
        ::dup2(m_arquivo.handle(), STDERR_FILENO);
    }
    ~LogCapturado() {
        std::fflush(stderr);
        ::dup2(m_original, STDERR_FILENO);
        ::close(m_original);
    }
    LogCapturado(const LogCapturado&) = delete;
    LogCapturado& operator=(const LogCapturado&) = delete;

    QString texto() const {
        std::fflush(stderr);
        QFile leitura(m_arquivo.fileName());
        return leitura.open(QIODevice::ReadOnly) ? QString::fromUtf8(leitura.readAll()) : QString();
    }

private:
    QTemporaryFile m_arquivo;
    int m_original = -1;
};

// The certificate file a refusal of an unknown server names in the log; empty when none.
inline QString arquivoRejeitado(const QString& log) {
    static const QRegularExpression certificado(
        QStringLiteral("its certificate was put in (\\S.*\\.pem);"));
    return certificado.match(log).captured(1);
}

// The station's security settings, set while the object lives: SignAndEncrypt, the user
// kUsuario with kSenha in a private file, and a certificates folder of its own.
class AjustesSeguros {
public:
    AjustesSeguros() {
        EXPECT_TRUE(m_pasta.isValid());
        escreverArquivo(arquivoSenha(), QByteArray(kSenha) + '\n', 0600);
        qputenv("STATION_OPCUA_SECURITY", "SignAndEncrypt");
        qputenv("STATION_OPCUA_USER", kUsuario);
        qputenv("STATION_OPCUA_PASSWORD_FILE", QFile::encodeName(arquivoSenha()));
        qputenv("STATION_OPCUA_PKI", QFile::encodeName(pki()));
    }
    ~AjustesSeguros() {
        for (const char* nome : {"STATION_OPCUA_SECURITY", "STATION_OPCUA_USER",
                                 "STATION_OPCUA_PASSWORD_FILE", "STATION_OPCUA_PKI"}) {
            qunsetenv(nome);
        }
    }
    AjustesSeguros(const AjustesSeguros&) = delete;
    AjustesSeguros& operator=(const AjustesSeguros&) = delete;

    QString arquivoSenha() const { return m_pasta.filePath(QStringLiteral("senha-opcua")); }
    QString pki() const { return m_pasta.filePath(QStringLiteral("pki")); }
    QString confiaveis() const { return pki() + QStringLiteral("/trusted/certs"); }

    // Trusts the server whose certificate is the file `certificado`, as a plant's technician
    // does: a copy of it in the trusted folder.
    void confiarEm(const std::string& certificado) const {
        ASSERT_TRUE(QDir().mkpath(confiaveis()));
        const QString origem = QString::fromStdString(certificado);
        ASSERT_TRUE(
            QFile::copy(origem, confiaveis() + QLatin1Char('/') + QFileInfo(origem).fileName()));
    }

private:
    QTemporaryDir m_pasta;
};

// The PLC's OPC UA face served as the station above expects: SignAndEncrypt, only kUsuario,
// its certificates in `pasta`.
inline opc::SegurancaServidorOpcUa servidorSeguro(const QTemporaryDir& pasta) {
    const QString senha = pasta.filePath(QStringLiteral("senha-plc"));
    escreverArquivo(senha, QByteArray(kSenha) + '\n', 0600);
    opc::SegurancaServidorOpcUa seguranca;
    seguranca.modo = "SignAndEncrypt";
    seguranca.pastaPki = pasta.filePath(QStringLiteral("pki-plc")).toStdString();
    seguranca.usuario = kUsuario;
    seguranca.arquivoSenha = senha.toStdString();
    return seguranca;
}

}  // namespace opc_teste
