// The line kind of a supplier, and what the kinds share.

#include "Esteira.h"

#include "Fornecedores.h"
#include "devices/Texto.h"
#include "engine/FormatSettings.h"
#include "engine/Variant.h"
#include "host/Operador.h"

namespace reading {

// Compares the supplier name exactly against the three known suppliers in turn; any other name, an
// empty one included, falls through to the serial reader and scale kind. The context is moved into
// whichever kind is built.
std::unique_ptr<Esteira> criarEsteira(const QString& fornecedor, ContextoEsteira contexto) {
    if (fornecedor == kAplipack()) {
        return criarEsteiraAplipack(std::move(contexto));
    }
    if (fornecedor == kTorfresma()) {
        return criarEsteiraTorfresma(std::move(contexto));
    }
    if (fornecedor == kAsuan()) {
        return criarEsteiraAsuan(std::move(contexto));
    }
    return criarEsteiraLeitorBalanca(std::move(contexto));
}

QString kAguardando() {
    return QStringLiteral("ERP Disponível - Aguardando...");
}
QString kLendoPeso() {
    return QStringLiteral("Lendo Peso...");
}

void advertir(const QString& texto) {
    host::Operador::atual().mensagem(host::kTituloAdvertencia(), texto,
                                     host::Operador::Icone::Advertencia);
}

QString falhaAbertura(const QString& erro) {
    return QStringLiteral("Não foi possível abrir a porta de comunicação \"") + erro;
}

// True only when the text is not empty and passing it through SomenteDigitos leaves its length
// unchanged.
bool somenteDigitos(const QString& texto) {
    return !texto.isEmpty() && devices::SomenteDigitos(texto).size() == texto.size();
}

// Example: "123" with tamanho 9 gives "000000123"; a text already 9 characters or longer is
// returned as is, never cut.
QString completarZerosEsquerda(const QString& texto, int tamanho) {
    return texto.size() >= tamanho ? texto
                                   : QString(tamanho - texto.size(), QLatin1Char('0')) + texto;
}

// Example: 1.5 kg is multiplied to 1500 before formatting, so a fractional gram keeps the
// workstation's decimal separator.
QString gramas(double quilos) {
    return engine::floatToText(quilos * 1000, engine::FormatSettings::current().decimalSeparator);
}

}  // namespace reading
