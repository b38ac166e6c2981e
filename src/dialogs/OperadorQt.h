#pragma once

#include "host/Operador.h"

namespace dialogs {

// The operator with a screen: every message is a real modal box. A call from a thread
// other than the application's is shown on the application's thread and the calling thread
// waits for the answer.
class OperadorQt : public host::Operador {
public:
    void mensagem(const QString& titulo, const QString& texto, Icone icone) override;
    void mensagemPadrao(const QString& texto, int tamanhoFonte, bool tocarSomErro) override;
    bool pergunta(const QString& titulo, const QString& texto) override;
};

}  // namespace dialogs
