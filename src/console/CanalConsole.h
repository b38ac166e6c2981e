#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace console {

// The way back to the console: what the channel calls on the console's thread (the thread of
// `contexto`) for a reading thread's monitor line, status text, grid refresh and monitor
// clearing.
struct RetornoConsole {
    QObject* contexto = nullptr;
    std::function<void(const QString& linha)> adicionarLinhaMonitor;
    std::function<void(const QString& texto)> definirStatus;
    std::function<void()> atualizarGrade;
    std::function<void()> limparMonitor;
};

// What the console shares with the device handlers and the reading threads: the texts the
// devices last delivered (vRetorno...), the last accepted conveyor message (vControleValor),
// the flags a thread sets on a fatal set-up error, and the way back to the console (status
// text, monitor lines, grid refresh).
//
// The console creates one and keeps it for its whole life; every reading thread holds a
// shared reference, so a thread that is still finishing after the console has been freed
// reads and writes only this object, never the freed window: the console detaches itself
// (desligarConsole) before it goes, and what a thread sends back after that is dropped.
//
// Every text is replaced and read under one lock. A change wakes every waiting reader
// through a condition variable, and so does a termination request (acordarTodos), so a
// reader never spins. Any thread may call unless a method says otherwise.
class CanalConsole {
public:
    // The texts the console's device handlers store for the reading thread.
    enum class Campo {
        vRetornoComPortLeitor,
        vRetornoComPortBalanca,
        vRetornossClientBalanca,
        vRetornoBalancaIP,
        vRetornossClientAutomatizacao,
        vRetornossServerAutomatizacao,
        vControleValor,
    };

    explicit CanalConsole(RetornoConsole retorno = {});
    CanalConsole(const CanalConsole&) = delete;
    CanalConsole& operator=(const CanalConsole&) = delete;

    // A device handler (or the reading thread, for vControleValor) replaces a text; every
    // waiting reader wakes.
    void definir(Campo campo, const QString& texto);
    QString ler(Campo campo) const;
    void limpar(Campo campo) { definir(campo, QString()); }

    // Takes the text of the field and leaves it empty, in one step: a reader code is taken
    // once, and one that arrives later waits for the next take.
    QString tomar(Campo campo);
    // Waits until the field holds a text and takes it (as tomar); empty when the stop flag
    // is set first.
    QString aguardarETomar(Campo campo, const std::atomic_bool& parar);
    // Appends a received chunk to the field (IP-scale text), so no chunk is lost before
    // the reader takes the whole (tomar).
    void anexar(Campo campo, const QString& pedaco);

    // Queues one conveyor message of the field, in arrival order (vRetornossClient/
    // ServerAutomatizacao), with the connection it came from (`origem`, the caller's own
    // number); the field's text becomes the message too. The queue keeps at most
    // kMaximoMensagens; a peer that floods it loses its oldest messages.
    static constexpr std::size_t kMaximoMensagens = 1024;
    void enfileirar(Campo campo, const QString& mensagem, quint64 origem = 0);
    // Waits for the next queued message of the field that differs from vControleValor,
    // dropping the equal ones on the way (a repeat is not a new box); the message taken
    // becomes vControleValor and its connection goes to `origem` when given. Returns an
    // empty text when the stop flag is set first.
    QString aguardarMensagemNova(Campo campo, const std::atomic_bool& parar,
                                 quint64* origem = nullptr);

    // Waits until aceito(text of the field) holds, the stop flag is set (see acordarTodos)
    // or the limit passes. Returns the accepted text, or an empty text when stopped or timed
    // out. The predicate runs under the lock: it must not call back into the channel.
    QString aguardar(Campo campo, const std::atomic_bool& parar,
                     const std::function<bool(const QString&)>& aceito,
                     std::chrono::milliseconds limite = std::chrono::milliseconds::max());
    // Waits until any text changes after the version `vista` (see versao), the stop flag is
    // set or the instant passes; returns the version now. For waits that keep reading until
    // a time limit, such as the weighing.
    quint64 aguardarMudanca(quint64 vista, const std::atomic_bool& parar,
                            std::chrono::steady_clock::time_point ate);
    // Grows by one with every change of a text.
    quint64 versao() const;
    // Wakes every wait at once; a thread calls it after setting its stop flag.
    void acordarTodos();

    // Set by a reading thread that stopped on a fatal set-up error; read by the console
    // when the thread ends.
    std::atomic_bool vErroThread{false};
    // Restart wanted when the thread ends (from "Reiniciar Processo Automaticamente").
    std::atomic_bool vReiniciaThread{false};

    // The console's station name as the reading thread reads it (edtestacao).
    QString estacao() const;
    void definirEstacao(const QString& estacao);
    // Whether "Reiniciar Processo Automaticamente" is checked at this moment.
    bool reiniciaProcessoAutomaticamente() const { return m_reiniciaAutomatico.load(); }
    void definirReiniciaProcessoAutomaticamente(bool marcado) { m_reiniciaAutomatico = marcado; }

    // The way back to the console: each call is handed to the console's thread and runs
    // there later; once the console is detached it is dropped.
    void Monitoragem(const QString& texto);    // one monitor log line, stamped now
    void definirStatus(const QString& texto);  // the status text (edtprogresso)
    void ExecutaBotaoAtualizar();              // refresh the grid after a box
    void limparMonitor();                      // clear the monitor memo

    // The console goes: nothing is handed to it any more. Console's thread only.
    void desligarConsole();

private:
    // Posts the call to the console's thread; Qt drops it if the console goes first.
    void naConsole(std::function<void()> chamada);

    mutable std::mutex m_trava;
    std::condition_variable m_mudou;
    static constexpr int kCampos = 7;
    struct Mensagem {
        QString texto;
        quint64 origem = 0;
    };
    QString m_textos[kCampos];
    std::deque<Mensagem> m_filas[kCampos];
    quint64 m_versao = 0;
    QString m_estacao;
    std::atomic_bool m_reiniciaAutomatico{false};
    RetornoConsole m_retorno;  // guarded by m_trava; no context once detached
};

}  // namespace console
