/*
 * Keeps one replaceable error callback in a function-local static; tratarErro passes the
 * exception's UTF-8 text to it, or to the operator's error box while none is set.
 */
#include "TratadorErros.h"

#include "Operador.h"

namespace host {
namespace {

std::function<void(const QString&)>& tratadorAtual() {
    static std::function<void(const QString&)> tratador;
    return tratador;
}

}  // namespace

void instalarTratadorErros(std::function<void(const QString& mensagem)> tratador) {
    // Passing an empty function brings the operator's box back.
    tratadorAtual() = std::move(tratador);
}

void tratarErro(const std::exception& erro) {
    const QString mensagem = QString::fromUtf8(erro.what());
    if (tratadorAtual()) {
        tratadorAtual()(mensagem);
    } else {
        Operador::atual().mensagem(QStringLiteral("Erro"), mensagem, Operador::Icone::Erro);
    }
}

}  // namespace host
