/*
 * Each station setting is read from the process environment when it is asked for. Paths and plain
 * texts go through texto, and milliseconds and counts through inteiro. The code page and the
 * locale have their own checks against the platform. Every refusal goes through recusar, whose
 * remembered pairs are shared by all settings for the life of the process.
 */
#include "Ajustes.h"

#include <QLoggingCategory>
#include <QSet>
#include <QStandardPaths>
#include <QStringEncoder>
#include <array>
#include <mutex>

namespace host::ajustes {
namespace {

Q_LOGGING_CATEGORY(lcAjustes, "station.settings")

constexpr std::array kTodos{
    kPastaMapaPortas,  kArquivoSenhaPapel,     kPaginaCodigo, kArquivoSomErro,
    kTocadorSom,       kEnderecoTestePorta,    kIntervaloOpc, kPausaEtiqueta,
    kReconexaoEsteira, kMaximoClientesEsteira, kLocalNumeros, kEnderecoEstado,
    kChavePesagem,
};

constexpr int kIntervaloOpcPadraoMs = 20;
constexpr int kReconexaoEsteiraPadraoMs = 5000;
constexpr int kMaximoClientesEsteiraPadrao = 4;

// Logs a refused value once: a setting read at every use (the code page of each print
// file) would otherwise repeat the same line for every use.
void recusar(const Ajuste& ajuste, const QByteArray& valor, const QString& motivo,
             const QString& padrao) {
    // Settings are asked for from several threads, so the check and the insert share one lock; the
    // warning is written only after the lock is released.
    static std::mutex mutex;
    static QSet<QByteArray> registradas;
    {
        std::lock_guard trava(mutex);
        // The key holds the raw value, so a different bad value is logged again:
        // STATION_OPC_POLL_MS=abc and then STATION_OPC_POLL_MS=0 give two lines, while the same
        // value asked for twice gives one.
        const QByteArray chave = QByteArray(ajuste.nome) + '=' + valor;
        if (registradas.contains(chave)) {
            return;
        }
        registradas.insert(chave);
    }
    qCWarning(lcAjustes).noquote()
        << QStringLiteral("%1 \"%2\" %3: the default, %4, is used")
               .arg(QLatin1StringView(ajuste.nome), QString::fromLocal8Bit(valor), motivo, padrao);
}

// The rule of a path or a plain text: the value as it is; the default when it is empty.
QString texto(const Ajuste& ajuste, const QString& padrao = {}) {
    // A variable that is unset and one set to an empty text both give the default.
    const QString valor = qEnvironmentVariable(ajuste.nome);
    return valor.isEmpty() ? padrao : valor;
}

// The rule of milliseconds and counts: a decimal whole number (blanks around it allowed) of
// at least `minimo`; the default when it is empty.
int inteiro(const Ajuste& ajuste, int padrao, int minimo) {
    const QByteArray valor = qgetenv(ajuste.nome);
    if (valor.isEmpty()) {
        return padrao;
    }
    bool numero = false;
    // Blanks around the number are trimmed and only base 10 is read: " 250 " gives 250, but
    // "0x10", "1.5" or a number too big for int fail to parse and are refused.
    const int lido = valor.trimmed().toInt(&numero, 10);
    if (numero && lido >= minimo) {
        return lido;
    }
    // For STATION_OPC_POLL_MS=0 with minimum 1 the warning reads: is not a number of milliseconds
    // of at least 1: the default, 20 ms, is used.
    const bool ms = ajuste.tipo == Tipo::Milissegundos;
    recusar(ajuste, valor,
            QStringLiteral("is not a %1 of at least %2")
                .arg(ms ? QStringLiteral("number of milliseconds") : QStringLiteral("count"))
                .arg(minimo),
            QString::number(padrao) + (ms ? QStringLiteral(" ms") : QString()));
    return padrao;
}

std::chrono::milliseconds milissegundos(const Ajuste& ajuste, int padrao, int minimo) {
    return std::chrono::milliseconds(inteiro(ajuste, padrao, minimo));
}

}  // namespace

std::span<const Ajuste> todos() {
    return kTodos;
}

QString pastaMapaPortas() {
    return texto(kPastaMapaPortas);
}

QString arquivoSenhaPapel() {
    return texto(kArquivoSenhaPapel);
}

QByteArray paginaCodigo() {
    static const QByteArray padrao = QByteArrayLiteral("windows-1252");
    // The untrimmed value is kept for the warning; only the trimmed name is checked and returned.
    const QByteArray valor = qgetenv(kPaginaCodigo.nome);
    const QByteArray nome = valor.trimmed();
    if (nome.isEmpty()) {
        return padrao;
    }
    // An encoder built from the name is valid only when the platform can convert to that encoding.
    if (QStringEncoder(nome.constData()).isValid()) {
        return nome;
    }
    recusar(kPaginaCodigo, valor, QStringLiteral("is not an encoding this platform knows"),
            QString::fromLatin1(padrao));
    return padrao;
}

QString arquivoSomErro() {
    return texto(kArquivoSomErro, QStringLiteral("c:\\work\\Erro.wav"));
}

QString tocadorSom() {
    return texto(kTocadorSom, QStringLiteral("aplay"));
}

QString enderecoTestePorta() {
    return texto(kEnderecoTestePorta, QStringLiteral("127.0.0.1"));
}

std::chrono::milliseconds intervaloOpc() {
    return milissegundos(kIntervaloOpc, kIntervaloOpcPadraoMs, 1);
}

std::chrono::milliseconds pausaEtiqueta() {
    // The minimum of 0 lets an operator switch the pause off.
    return milissegundos(kPausaEtiqueta, int(kPausaEtiquetaPadrao.count()), 0);
}

std::chrono::milliseconds reconexaoEsteira() {
    return milissegundos(kReconexaoEsteira, kReconexaoEsteiraPadraoMs, 0);
}

int maximoClientesEsteira() {
    return inteiro(kMaximoClientesEsteira, kMaximoClientesEsteiraPadrao, 1);
}

QLocale localNumeros() {
    const QByteArray valor = qgetenv(kLocalNumeros.nome);
    const QString nome = QString::fromLocal8Bit(valor).trimmed();
    if (nome.isEmpty()) {
        return QLocale::system();
    }
    // QLocale makes an unknown name the C locale: only "C" itself asks for that one.
    const QLocale local(nome);
    // For example, "xx_YY" gives the C locale and is refused, so the system's locale is used
    // instead.
    if (local.language() != QLocale::C || nome == QLatin1String("C")) {
        return local;
    }
    recusar(kLocalNumeros, valor, QStringLiteral("is not a locale this platform knows"),
            QStringLiteral("the system's locale"));
    return QLocale::system();
}

QString enderecoEstado() {
    return texto(kEnderecoEstado);
}

QString arquivoChavePesagem() {
    // The default is built at each call from the user's writable data folder.
    return texto(kChavePesagem,
                 QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                     QStringLiteral("/producao-automatica/weighing.key"));
}

}  // namespace host::ajustes
