#pragma once

#include <QString>
#include <exception>
#include <functional>

namespace host {

// Where every error that escapes an event handler of the station's windows ends: the
// handler DBSync installs (the error dialog). Until one is installed, the error is shown as
// an error box through the operator. Main thread.
void instalarTratadorErros(std::function<void(const QString& mensagem)> tratador);
void tratarErro(const std::exception& erro);

// Runs a window's event handler; an error that escapes it goes to the installed handler.
// True when the handler ran to its end.
template <typename Acao>
bool executarProtegido(Acao&& acao) {
    try {
        acao();
        return true;
    } catch (const std::exception& erro) {
        tratarErro(erro);
        return false;
    }
}

}  // namespace host
