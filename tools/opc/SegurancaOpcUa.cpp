/*
 * Builds a SegurancaOpcUa from environment variables, stopping at the first setting that cannot be
 * used and putting the reason in *erro. The mode is checked first and defaults to None. A user
 * name then requires a mode other than None and a password file, which is read through
 * host::LerArquivoPrivado. Last, the PKI folder, from its variable or the per-user default, must
 * pass host::PrepararPastaPrivada before its path is stored.
 */
#include "SegurancaOpcUa.h"

#include "host/ArquivoPrivado.h"
#include "host/PastaPrivada.h"

#include <QStandardPaths>
#include <QString>
#include <algorithm>
#include <array>

namespace opc {
namespace {

// Index 0 is both the default and the one mode that refuses a user, so its position matters.
constexpr std::array kModos{"None", "Sign", "SignAndEncrypt"};

// An unset variable gives an empty string, which callers treat as "not set".
std::string ajuste(const char* nome) {
    return qEnvironmentVariable(nome).toStdString();
}

QString pastaPkiPadrao() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/producao-automatica/opcua-pki");
}

// The password in the file's first line; false with the reason.
bool lerSenha(const QString& caminho, std::string* senha, std::string* erro) {
    const std::string nome = "the OPC UA password file " + caminho.toStdString();
    const host::ArquivoPrivado arquivo = host::LerArquivoPrivado(caminho);
    switch (arquivo.falha) {
        case host::ArquivoPrivado::Falha::Nenhuma:
            break;
        case host::ArquivoPrivado::Falha::Ausente:
            *erro = nome + " does not exist or is not a file";
            return false;
        // The file's mode is reported in octal, as chmod takes it.
        case host::ArquivoPrivado::Falha::Exposto:
            *erro = nome + " must be the station user's and readable by nobody else (it has mode " +
                    QString::number(arquivo.modo, 8).toStdString() + "; chmod 600 it)";
            return false;
        case host::ArquivoPrivado::Falha::Ilegivel:
            *erro = nome + " cannot be read";
            return false;
    }
    // Only the first line counts: "secret\r\nmore" gives "secret", with the CR of a CRLF file
    // dropped. An empty file splits into one empty line and so is refused below.
    const QByteArray linha = arquivo.conteudo.split('\n').first();
    *senha = (linha.endsWith('\r') ? linha.chopped(1) : linha).toStdString();
    if (senha->empty()) {
        *erro = nome + " holds no password";
        return false;
    }
    return true;
}

}  // namespace

bool segurancaConfigurada(SegurancaOpcUa* seguranca, std::string* erro) {
    const std::string modo = ajuste("STATION_OPCUA_SECURITY");
    // The match below is exact and case-sensitive, so "sign" is refused.
    seguranca->modo = modo.empty() ? kModos[0] : modo;
    if (std::find(kModos.begin(), kModos.end(), seguranca->modo) == kModos.end()) {
        *erro = "STATION_OPCUA_SECURITY is None, Sign or SignAndEncrypt, not \"" + modo + "\"";
        return false;
    }
    seguranca->usuario = ajuste("STATION_OPCUA_USER");
    // Cleared so that an anonymous session leaves no password from an earlier call in a reused
    // struct.
    seguranca->senha.clear();
    if (!seguranca->usuario.empty()) {
        // Without security the server's certificate is never checked: the password could go
        // to any server that answers at the endpoint, or in clear.
        if (seguranca->modo == kModos[0]) {
            *erro = "the OPC UA user " + seguranca->usuario +
                    " needs STATION_OPCUA_SECURITY Sign or SignAndEncrypt: with None the "
                    "password would go to a server nobody trusted";
            return false;
        }
        const QString arquivoSenha = qEnvironmentVariable("STATION_OPCUA_PASSWORD_FILE");
        if (arquivoSenha.isEmpty()) {
            *erro = "the OPC UA user " + seguranca->usuario +
                    " has no password file (STATION_OPCUA_PASSWORD_FILE)";
            return false;
        }
        if (!lerSenha(arquivoSenha, &seguranca->senha, erro)) {
            return false;
        }
    }
    QString pasta = qEnvironmentVariable("STATION_OPCUA_PKI");
    if (pasta.isEmpty()) {
        pasta = pastaPkiPadrao();
    }
    const QString falha = host::PrepararPastaPrivada(pasta);
    if (!falha.isEmpty()) {
        *erro = "the OPC UA certificates' folder " + pasta.toStdString() +
                " cannot be used: " + falha.toStdString();
        return false;
    }
    seguranca->pastaPki = pasta.toStdString();
    return true;
}

}  // namespace opc
