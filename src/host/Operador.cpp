/*
 * Holds the process's single Operador behind a global mutex and creates the headless printer on
 * first request. The headless one serializes its own output with a second mutex.
 */
#include "Operador.h"

#include <QTextStream>
#include <mutex>

namespace host {
namespace {

// Answers at once and prints each message as one line, caption first.
class OperadorSemTela : public Operador {
public:
    void mensagem(const QString& titulo, const QString& texto, Icone) override {
        imprimir(titulo + QStringLiteral(": ") + texto);
    }
    void mensagemPadrao(const QString& texto, int, bool) override {
        imprimir(QStringLiteral("Mensagem: ") + texto);
    }
    bool pergunta(const QString& titulo, const QString& texto) override {
        imprimir(titulo + QStringLiteral(": ") + texto);
        return true;
    }

private:
    void imprimir(QString linha) {
        // Line breaks become spaces so each message stays exactly one output line.
        linha.replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
        std::lock_guard lock(m_mutex);
        QTextStream saida(stdout);
        saida << linha << Qt::endl;
    }
    std::mutex m_mutex;
};

std::mutex g_mutexOperador;
std::unique_ptr<Operador> g_operador;

}  // namespace

Operador& Operador::atual() {
    std::lock_guard lock(g_mutexOperador);
    // Also reached after instalar(nullptr), which brings the headless operator back.
    if (!g_operador) {
        g_operador = std::make_unique<OperadorSemTela>();
    }
    return *g_operador;
}

void Operador::instalar(std::unique_ptr<Operador> operador) {
    std::lock_guard lock(g_mutexOperador);
    // Replacing destroys the previous operator.
    g_operador = std::move(operador);
}

}  // namespace host
