#pragma once

#include "status/Contadores.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class QObject;

namespace console {
class CanalConsole;
}  // namespace console

namespace reading {

struct DadosCaixa;

// What a line kind shares with its reading thread. The references outlive the kind: the
// thread owns both.
struct ContextoEsteira {
    console::CanalConsole& canal;
    // The current box: a kind sets its vERRO, vLinhaProducao, vImprimiEtiquetaErro and
    // Peso_Gravar while it reads an event.
    DadosCaixa& caixa;
    // The context of the device handlers and of the queued calls to the console's thread:
    // a device that outlives it (its deletion is queued) never calls into a freed thread.
    QObject& thread;
    const std::atomic_bool& parar;
    const std::atomic_bool& iniciada;
    // The devices were closed for a stop: a closed device is no fault and is not reopened.
    const std::atomic_bool& desconectado;

    qint64 codigoEmpresa = 0;
    QString hostAutomatizacao;  // the conveyor's address (Aplipack) or its only peer (Torfresma)
    int portAutomatizacao = 0;
    QString estacao;                 // the console's station edit
    QString pastaBibliotecaOpc;      // empty: the host executable's folder
    status::ChaveLinha linhaEstado;  // the line in the station's status counters

    // Waits the given time on the worker, or less when the thread is asked to stop.
    std::function<void(std::chrono::milliseconds)> esperar;
    // A fatal set-up error (ERROR_9993 to 9996): the thread ends before its first box; with
    // gravarLinha, its row is written.
    std::function<void(const QString& erro, bool gravarLinha)> falhaConfiguracao;
};

// What differs between the kinds of line: their devices, how an event arrives and is read,
// the status texts, the answer to the peer.
class Esteira {
public:
    explicit Esteira(ContextoEsteira contexto) : m_contexto(std::move(contexto)) {}
    virtual ~Esteira() = default;
    Esteira(const Esteira&) = delete;
    Esteira& operator=(const Esteira&) = delete;

    // ---- the console's thread
    // Opens the line's devices; false when the start is abandoned (the operator has been
    // told why).
    virtual bool abrir() = 0;
    // Closes the devices for the operator's stop.
    virtual void desconectar() = 0;
    // Deletes the devices behind their queued closes.
    virtual void liberar() = 0;

    // ---- the worker
    // The next box's event string; empty when there is nothing to process.
    virtual QString lerEvento() = 0;
    virtual void aguardando() = 0;   // the idle state shown to the line
    virtual void sincronizar() = 0;  // the busy state shown to the line
    // Closes the devices when the thread's work ends.
    virtual void fechar() = 0;
    // The answer for the current box, to the peer that sent its event (lines that answer).
    virtual void responder(const QString& /*resposta*/) {}

    // ---- any thread
    // Writes a value to one of the line's OPC tags (OPC lines only).
    virtual void escreverItemOpc(int /*indice*/, const QString& /*valor*/) {}

    // ---- the kind's rules for a box
    // A box whose piece field is empty or "00" is refused (its count was not read).
    virtual bool exigePecas() const { return false; }
    // The order item closes once its produced quantity reaches the planned one.
    virtual bool fechaItemPorQuantidade() const { return true; }

protected:
    ContextoEsteira m_contexto;
};

// The kind of the line's supplier (FORNECEDOR_ESTEIRA_AUTOMAT, compared exactly); a line
// of no known supplier has a serial reader and a serial or IP scale.
std::unique_ptr<Esteira> criarEsteira(const QString& fornecedor, ContextoEsteira contexto);

// ---- for the kinds

std::unique_ptr<Esteira> criarEsteiraAplipack(ContextoEsteira contexto);
std::unique_ptr<Esteira> criarEsteiraTorfresma(ContextoEsteira contexto);
std::unique_ptr<Esteira> criarEsteiraAsuan(ContextoEsteira contexto);
std::unique_ptr<Esteira> criarEsteiraLeitorBalanca(ContextoEsteira contexto);

// The event of a reader code of the wrong length.
inline const QString kEventoPreenchimento = QStringLiteral("00000000000000000000000000000g");

// A device's settle time before it is opened again.
inline constexpr int kEsperaReaberturaMs = 250;

QString kAguardando();
QString kLendoPeso();

// Shows a warning to the operator.
void advertir(const QString& texto);
// The warning of a communication port that did not open.
QString falhaAbertura(const QString& erro);
// A text of decimal digits only (an empty text is none).
bool somenteDigitos(const QString& texto);
// The text padded on the left with zeros to `tamanho` characters.
QString completarZerosEsquerda(const QString& texto, int tamanho);
// Kilograms as grams, written with at most 15 significant digits and the workstation's
// decimal separator.
QString gramas(double quilos);

}  // namespace reading
