/*
 * Implements ClienteOpcUa by exchanging one compact JSON object per line with a bridge child
 * process. Each method builds a request with a "pedido" field. pedir starts and reconnects the
 * bridge when there is none, and trocar sends the line, waits for one answer line and checks its
 * "ok" field. conectar stores the endpoint and security settings, so pedir can connect a
 * replacement bridge before the next request. Answers are turned here into VarianteOpc values and
 * file times.
 */
#include "PonteOpcUa.h"

#include "CanalLinha.h"
#include "ProcessoFilho.h"
#include "ProtocoloPlc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace opc {
namespace {

using std::chrono::milliseconds;

// Node.js starts, loads node-opcua and, the first time, makes the client's certificate
// before it answers the first request: generous on a loaded machine.
constexpr milliseconds kPrazoConexao{30000};
// Any other request; a server slower than this is treated as unreachable.
constexpr milliseconds kPrazoPedido{5000};

// Milliseconds from 1601-01-01 to 1970-01-01, and 100 ns intervals per millisecond.
constexpr int64_t kMsAteEpocaUnix = 11644473600000;
// The two constants combine as follows: origemMs 0, the Unix epoch, gives (0 + 11644473600000) *
// 10000 = 116444736000000000, the same epoch offset ProtocoloPlc.cpp uses.
constexpr int64_t kHorarioArquivoPorMs = 10000;

// Returns the environment variable's value, or padrao when it is unset or empty.
std::string ajuste(const char* nome, const std::string& padrao) {
    const char* valor = std::getenv(nome);
    return (valor != nullptr && *valor != '\0') ? std::string(valor) : padrao;
}

// The request shape shared by verificar, ler and escrever: {"pedido": ..., "no": ...}.
QJsonObject pedidoNo(const char* pedido, const std::string& no) {
    return {{QStringLiteral("pedido"), QLatin1String(pedido)},
            {QStringLiteral("no"), QString::fromStdString(no)}};
}

// The compact form keeps the whole object on one line, which the line channel needs.
std::string linhaJson(const QJsonObject& objeto) {
    return QJsonDocument(objeto).toJson(QJsonDocument::Compact).toStdString();
}

// Goes through Latin-1 to give the station's 8-bit text, so characters outside Latin-1 do not
// survive.
std::string textoDeLatin1(const QJsonValue& valor) {
    return valor.toString().toLatin1().toStdString();
}

// A number of the answer that an int32 holds exactly.
bool inteiro32(const QJsonValue& valor, int32_t* inteiro) {
    // The NAN default makes a non-number fail too. For example, 3.0 passes, while 3.5 and
    // 2147483648 fail.
    const double numero = valor.toDouble(NAN);
    if (!valor.isDouble() || std::trunc(numero) != numero || numero < INT32_MIN ||
        numero > INT32_MAX) {
        return false;
    }
    *inteiro = static_cast<int32_t>(numero);
    return true;
}

// The value of the library's variant as the text the bridge writes; nothing when empty.
bool textoDaVariante(const VarianteOpc& valor, QString* texto) {
    // Reals use 17 significant digits, enough to bring back the same double. Texts stop at the
    // first NUL or at OPC_TAMANHO_TEXTO, whichever comes first.
    switch (valor.tipo) {
        case OPC_INTEIRO:
            *texto = QString::number(valor.inteiro);
            return true;
        case OPC_REAL:
            *texto = QString::number(valor.real, 'g', 17);
            return true;
        case OPC_TEXTO:
            *texto = QString::fromLatin1(valor.texto, strnlen(valor.texto, OPC_TAMANHO_TEXTO));
            return true;
        default:
            return false;
    }
}

}  // namespace

// Defined here so that the header needs no Qt types.
struct PonteOpcUa::Resposta {
    QJsonObject campos;
};

PonteOpcUa::PonteOpcUa(std::string scriptPadrao)
    : m_script(ajuste("STATION_OPCUA_BRIDGE", scriptPadrao)) {}

PonteOpcUa::~PonteOpcUa() = default;

bool PonteOpcUa::iniciarPonte(std::string* erro) {
    // The bridge runs as the Node.js program with the script as its only argument.
    m_ponte = ProcessoFilho::iniciar(programaNode(), {m_script}, erro);
    if (m_ponte == nullptr) {
        *erro = "the OPC UA bridge cannot start: " + *erro;
        return false;
    }
    return true;
}

void PonteOpcUa::descartarPonte() {
    if (m_ponte != nullptr) {
        // Killing before the reset lets the destructor reap the child at once, instead of waiting
        // its grace time for a child that stopped answering.
        m_ponte->matar();
        m_ponte.reset();
    }
}

bool PonteOpcUa::trocar(const std::string& pedido, milliseconds prazo, Resposta* resposta,
                        std::string* erro) {
    std::string linha;
    // The deadline applies to the send and to the receive separately.
    if (!m_ponte->canal().enviarLinha(pedido, prazo) ||
        !m_ponte->canal().receberLinha(&linha, prazo)) {
        // Dropping the bridge means a late answer can never be read as the answer to the next
        // request. The next pedir starts a new bridge.
        descartarPonte();
        *erro = "the OPC UA bridge ended or gave no answer within " +
                std::to_string(prazo.count()) + " ms";
        return false;
    }
    const QJsonDocument documento = QJsonDocument::fromJson(QByteArray::fromStdString(linha));
    if (!documento.isObject()) {
        // A garbled answer also discards the bridge, since the line stream can no longer be
        // trusted to stay in step.
        descartarPonte();
        *erro = "the OPC UA bridge answered no JSON object: " + linha;
        return false;
    }
    resposta->campos = documento.object();
    // A failure answer keeps the bridge, because it answered in step. The reason is taken from the
    // "erro" field.
    if (!resposta->campos.value(QLatin1String("ok")).toBool()) {
        *erro = resposta->campos.value(QLatin1String("erro")).toString().toStdString();
        return false;
    }
    return true;
}

bool PonteOpcUa::pedir(const std::string& pedido, milliseconds prazo, Resposta* resposta,
                       std::string* erro) {
    // Before any conectar, m_endpoint is empty, so requests fail without starting a bridge.
    if (m_ponte == nullptr) {
        if (m_endpoint.empty()) {
            *erro = "not connected to an OPC UA server";
            return false;
        }
        // A new bridge after the last one failed: its session first.
        if (!conectar(m_endpoint, m_seguranca, erro)) {
            return false;
        }
    }
    return trocar(pedido, prazo, resposta, erro);
}

bool PonteOpcUa::conectar(const std::string& endpoint, const SegurancaOpcUa& seguranca,
                          std::string* erro) {
    // Stored before the attempt, so even a failed connection is tried again by the next request
    // through pedir.
    m_endpoint = endpoint;
    m_seguranca = seguranca;
    // A live bridge is reused: conectar then sends a new conectar request on it.
    if (m_ponte == nullptr && !iniciarPonte(erro)) {
        return false;
    }
    QJsonObject pedido{{QStringLiteral("pedido"), QStringLiteral("conectar")},
                       {QStringLiteral("endpoint"), QString::fromStdString(endpoint)},
                       {QStringLiteral("seguranca"), QString::fromStdString(seguranca.modo)},
                       {QStringLiteral("pki"), QString::fromStdString(seguranca.pastaPki)}};
    // Credentials go only with a user name.
    if (!seguranca.usuario.empty()) {
        pedido.insert(QStringLiteral("usuario"), QString::fromStdString(seguranca.usuario));
        pedido.insert(QStringLiteral("senha"), QString::fromStdString(seguranca.senha));
    }
    Resposta resposta;
    // Uses the long deadline, since this may be the first request of a freshly started Node.js.
    return trocar(linhaJson(pedido), kPrazoConexao, &resposta, erro);
}

bool PonteOpcUa::listar(std::vector<std::string>* nomes, std::string* erro) {
    Resposta resposta;
    if (!pedir(linhaJson({{QStringLiteral("pedido"), QStringLiteral("listar")}}), kPrazoPedido,
               &resposta, erro)) {
        return false;
    }
    // The list is replaced only on success, and kept as it was on failure.
    nomes->clear();
    // A name that is not a JSON string becomes an empty name.
    for (const QJsonValue nome : resposta.campos.value(QLatin1String("nomes")).toArray()) {
        nomes->push_back(textoDeLatin1(nome));
    }
    return true;
}

bool PonteOpcUa::verificar(const std::string& no, std::string* tipo, std::string* erro) {
    Resposta resposta;
    if (!pedir(linhaJson(pedidoNo("verificar", no)), kPrazoPedido, &resposta, erro)) {
        return false;
    }
    *tipo = resposta.campos.value(QLatin1String("tipo")).toString().toStdString();
    return true;
}

bool PonteOpcUa::ler(const std::string& no, VarianteOpc* valor, int64_t* horario,
                     std::string* erro) {
    Resposta resposta;
    if (!pedir(linhaJson(pedidoNo("ler", no)), kPrazoPedido, &resposta, erro)) {
        return false;
    }
    const QString tipo = resposta.campos.value(QLatin1String("tipo")).toString();
    const QJsonValue lido = resposta.campos.value(QLatin1String("valor"));
    int32_t inteiro = 0;
    // Each type must come with a matching JSON value. An "inteiro" outside int32, any mismatch, or
    // an unknown type is an error.
    if (tipo == QLatin1String("vazio")) {
        *valor = VarianteOpc{};
    } else if (tipo == QLatin1String("inteiro") && inteiro32(lido, &inteiro)) {
        *valor = varianteDeInteiro(inteiro);
    } else if (tipo == QLatin1String("real") && lido.isDouble()) {
        *valor = VarianteOpc{};
        valor->tipo = OPC_REAL;
        valor->real = lido.toDouble();
    } else if (tipo == QLatin1String("texto") && lido.isString()) {
        *valor = varianteDeTexto(textoDeLatin1(lido));
    } else {
        *erro = "the OPC UA bridge read " + no + " as a value the station cannot hold";
        return false;
    }
    // A missing origemMs reads as 0, the Unix epoch. For example, origemMs 1000 gives (1000 +
    // 11644473600000) * 10000.
    const double origemMs = resposta.campos.value(QLatin1String("origemMs")).toDouble();
    *horario = (static_cast<int64_t>(origemMs) + kMsAteEpocaUnix) * kHorarioArquivoPorMs;
    return true;
}

bool PonteOpcUa::escrever(const std::string& no, const std::string& tipo, const VarianteOpc& valor,
                          std::string* erro) {
    QString texto;
    // An empty variant is refused before any bridge is started or asked.
    if (!textoDaVariante(valor, &texto)) {
        *erro = "an empty value cannot be written to " + no;
        return false;
    }
    QJsonObject pedido = pedidoNo("escrever", no);
    pedido.insert(QStringLiteral("tipo"), QString::fromStdString(tipo));
    pedido.insert(QStringLiteral("valor"), texto);
    Resposta resposta;
    return pedir(linhaJson(pedido), kPrazoPedido, &resposta, erro);
}

}  // namespace opc
