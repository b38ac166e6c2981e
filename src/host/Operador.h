#pragma once

#include <QString>
#include <memory>

namespace host {

// The operator, behind one seam: every modal box, warning and standard message of the
// station goes through it. The Qt implementation shows real dialogs (a call from a worker
// thread is shown on the main thread and the worker waits for the answer); the headless
// one prints one line per message on standard output, caption first, and answers at once.
// Any thread may call.
class Operador {
public:
    enum class Icone { Informacao, Advertencia, Erro };

    virtual ~Operador() = default;

    // A modal box with one OK button, e.g. caption ".:: Advertência ::.".
    virtual void mensagem(const QString& titulo, const QString& texto, Icone icone) = 0;
    // The standard operator message: text, font size, error sound; modal, Ok only.
    virtual void mensagemPadrao(const QString& texto, int tamanhoFonte, bool tocarSomErro) = 0;
    // A modal question with Yes and No; true for Yes. The headless operator answers Yes.
    virtual bool pergunta(const QString& titulo, const QString& texto) = 0;

    // The process's operator; the headless one until another is installed.
    static Operador& atual();
    // Installs the process's operator (takes ownership); null restores the headless one.
    static void instalar(std::unique_ptr<Operador> operador);
};

// Caption of the station's warning boxes.
inline QString kTituloAdvertencia() {
    return QStringLiteral(".:: Advertência ::.");
}

}  // namespace host
