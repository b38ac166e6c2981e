/*
 * Implements the channel with one mutex over every text slot, every per-field message queue, the
 * version counter, the station name and the way back to the console, plus one condition variable
 * that each writer signals. Every wait is a predicate on the condition variable that also checks
 * the caller's stop flag, so a wakeup from acordarTodos ends any wait. Writers that notify do so
 * only after their lock scope has closed. Calls to the console are posted as queued calls to its
 * context object while the lock is held, so they cannot race with desligarConsole clearing that
 * context.
 */
#include "CanalConsole.h"

#include "host/TratadorErros.h"

#include <QDateTime>

namespace console {

CanalConsole::CanalConsole(RetornoConsole retorno) : m_retorno(std::move(retorno)) {}

void CanalConsole::definir(Campo campo, const QString& texto) {
    {
        std::lock_guard trava(m_trava);
        m_textos[static_cast<int>(campo)] = texto;
        ++m_versao;
    }
    // Notifying after the lock is released means woken readers do not immediately block again on a
    // mutex the writer still holds.
    m_mudou.notify_all();
}

QString CanalConsole::ler(Campo campo) const {
    std::lock_guard trava(m_trava);
    return m_textos[static_cast<int>(campo)];
}

QString CanalConsole::tomar(Campo campo) {
    std::lock_guard trava(m_trava);
    QString texto = std::move(m_textos[static_cast<int>(campo)]);
    // A moved-from QString is only valid, not guaranteed empty; clear() makes the slot empty so a
    // later isEmpty check in aguardarETomar waits for a new code.
    m_textos[static_cast<int>(campo)].clear();
    ++m_versao;
    return texto;
}

QString CanalConsole::aguardarETomar(Campo campo, const std::atomic_bool& parar) {
    std::unique_lock trava(m_trava);
    // The reference points into the member array, so it stays valid across the wait; the predicate
    // re-reads it under the lock on every wake.
    QString& texto = m_textos[static_cast<int>(campo)];
    m_mudou.wait(trava, [&] { return parar.load() || !texto.isEmpty(); });
    // Stop wins over a waiting text: when both hold, the text stays in the field and is not taken.
    if (parar.load()) {
        return QString();
    }
    QString tomado = std::move(texto);
    texto.clear();
    ++m_versao;
    return tomado;
}

void CanalConsole::anexar(Campo campo, const QString& pedaco) {
    {
        std::lock_guard trava(m_trava);
        m_textos[static_cast<int>(campo)] += pedaco;
        ++m_versao;
    }
    m_mudou.notify_all();
}

void CanalConsole::enfileirar(Campo campo, const QString& mensagem, quint64 origem) {
    {
        std::lock_guard trava(m_trava);
        std::deque<Mensagem>& fila = m_filas[static_cast<int>(campo)];
        fila.push_back({mensagem, origem});
        // With the cap at 1024, the 1025th queued message pushes out the oldest one, so the queue
        // never holds more than 1024.
        if (fila.size() > kMaximoMensagens) {
            fila.pop_front();
        }
        // Mirroring the message into the field's text lets ler and aguardar on the same field see
        // the latest arrival.
        m_textos[static_cast<int>(campo)] = mensagem;
        ++m_versao;
    }
    m_mudou.notify_all();
}

QString CanalConsole::aguardarMensagemNova(Campo campo, const std::atomic_bool& parar,
                                           quint64* origem) {
    std::unique_lock trava(m_trava);
    std::deque<Mensagem>& fila = m_filas[static_cast<int>(campo)];
    QString& controle = m_textos[static_cast<int>(Campo::vControleValor)];
    for (;;) {
        m_mudou.wait(trava, [&] { return parar.load() || !fila.empty(); });
        if (parar.load()) {
            return QString();
        }
        Mensagem mensagem = std::move(fila.front());
        fila.pop_front();
        // With control "A" and queue "A", "A", "B", both "A" entries are dropped and "B" is
        // returned and stored as control; if dropping empties the queue, the loop goes back to
        // waiting.
        if (mensagem.texto != controle) {
            controle = mensagem.texto;
            ++m_versao;
            if (origem) {
                *origem = mensagem.origem;
            }
            return mensagem.texto;
        }
    }
}

QString CanalConsole::aguardar(Campo campo, const std::atomic_bool& parar,
                               const std::function<bool(const QString&)>& aceito,
                               std::chrono::milliseconds limite) {
    std::unique_lock trava(m_trava);
    const QString& texto = m_textos[static_cast<int>(campo)];
    const auto pronto = [&] { return parar.load() || aceito(texto); };
    // max() means no limit and takes the untimed wait.
    if (limite == std::chrono::milliseconds::max()) {
        m_mudou.wait(trava, pronto);
    } else if (!m_mudou.wait_for(trava, limite, pronto)) {
        return QString();
    }
    return parar.load() ? QString() : texto;
}

quint64 CanalConsole::aguardarMudanca(quint64 vista, const std::atomic_bool& parar,
                                      std::chrono::steady_clock::time_point ate) {
    std::unique_lock trava(m_trava);
    // The version is returned whether or not the deadline passed; a caller that gets back its own
    // `vista` knows nothing changed.
    m_mudou.wait_until(trava, ate, [&] { return parar.load() || m_versao != vista; });
    return m_versao;
}

quint64 CanalConsole::versao() const {
    std::lock_guard trava(m_trava);
    return m_versao;
}

void CanalConsole::acordarTodos() {
    // Taking the lock orders the stop flag before any waiter's next check.
    { std::lock_guard trava(m_trava); }
    m_mudou.notify_all();
}

QString CanalConsole::estacao() const {
    std::lock_guard trava(m_trava);
    return m_estacao;
}

void CanalConsole::definirEstacao(const QString& estacao) {
    std::lock_guard trava(m_trava);
    m_estacao = estacao;
}

void CanalConsole::naConsole(std::function<void()> chamada) {
    std::lock_guard trava(m_trava);
    // After desligarConsole clears the context, or when the call is empty, nothing is posted and
    // the call is dropped.
    if (m_retorno.contexto && chamada) {
        QMetaObject::invokeMethod(m_retorno.contexto, std::move(chamada), Qt::QueuedConnection);
    }
}

void CanalConsole::Monitoragem(const QString& texto) {
    // The timestamp is taken on the caller's thread when it logs, not later when the console runs
    // the posted call.
    const QString linha =
        QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) +
        QStringLiteral(": ") + texto;
    naConsole([chamada = m_retorno.adicionarLinhaMonitor, linha] { chamada(linha); });
}

void CanalConsole::definirStatus(const QString& texto) {
    naConsole([chamada = m_retorno.definirStatus, texto] { chamada(texto); });
}

void CanalConsole::ExecutaBotaoAtualizar() {
    naConsole([chamada = m_retorno.atualizarGrade] { host::executarProtegido(chamada); });
}

void CanalConsole::limparMonitor() {
    naConsole(m_retorno.limparMonitor);
}

void CanalConsole::desligarConsole() {
    std::lock_guard trava(m_trava);
    // Only the context is cleared; the stored callbacks stay, but naConsole's check stops them
    // from ever being posted.
    m_retorno.contexto = nullptr;
}

}  // namespace console
