#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace console {

class CanalConsole;
struct RetratoConsole;

// What the console sees of a reading thread (TThreadLeitura). The console creates one
// through the installed factory when production starts, starts it, asks it to stop, and
// hears from it through the shared CanalConsole (status text, monitor lines, refresh,
// vErroThread).
//
// Lifetime: the thread frees itself once its work has ended. Just before, on the console's
// thread, it calls its termination handler (the console's ExecutarDepoisThread) unless the
// handler has been detached. All methods are called on the console's thread.
class ThreadLeitura {
public:
    virtual ~ThreadLeitura() = default;

    // The line's conveyor supplier (vEsteira): "Asuan", "Aplipack", "Torfresma" or other.
    virtual QString fornecedorEsteira() const = 0;
    // Clears the per-box data, including the two serial texts of the console.
    virtual void LimparDadosCaixa() = 0;
    // The general setting utiliza_rendimento (0 when Null) and the language (0 = default).
    virtual void definirUtilizaRendimento(double valor) = 0;
    virtual void definirIdioma(double idioma) = 0;
    // Starts the work; true once started.
    virtual void Start() = 0;
    virtual bool iniciada() const = 0;
    // A termination has been requested.
    virtual bool Terminated() const = 0;
    // Writes a value to one of the line's OPC tags (does nothing on other lines).
    virtual void EscreverItemOPC(const QString& tag, int indice, const QString& valor) = 0;
    // Closes the line's devices.
    virtual void DesconectarThread() = 0;
    // Asks the work to end; every wait of the thread wakes at once. Returns immediately.
    virtual void Terminate() = 0;
    // Waits, at most `limite`, until the work has ended (after Terminate); true when it
    // has. Used when the console or the library goes while the thread runs: the thread
    // must not touch the database or the console after they are freed.
    virtual bool aguardarFim(std::chrono::milliseconds limite) = 0;

    // The termination handler; an empty function detaches it.
    void definirAoTerminar(std::function<void()> aoTerminar) {
        m_aoTerminar = std::move(aoTerminar);
    }
    bool aoTerminarLigado() const { return bool(m_aoTerminar); }

protected:
    // For the implementation: runs the handler, if any, on the console's thread.
    void executarAoTerminar() {
        if (m_aoTerminar) {
            m_aoTerminar();
        }
    }

private:
    std::function<void()> m_aoTerminar;
};

// Builds a suspended reading thread for the console's current line (TThreadLeitura.Create)
// from the console's snapshot of it. Ownership: the thread owns itself (see above). Runs on the
// console's thread; a failure raises and no thread exists. May return null when the start is
// abandoned (the reason has been shown to the operator).
using FabricaThreadLeitura = std::function<ThreadLeitura*(const RetratoConsole& retrato,
                                                          std::shared_ptr<CanalConsole> canal)>;

// The factory of the process; none until the reading subsystem installs one. Main thread.
void instalarFabricaThreadLeitura(FabricaThreadLeitura fabrica);
const FabricaThreadLeitura& fabricaThreadLeitura();

}  // namespace console
