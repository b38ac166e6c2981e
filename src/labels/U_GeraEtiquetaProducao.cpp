/*
 * Runs label print jobs on their own threads and tracks them so they can be stopped at shutdown.
 * CriarEtq copies the record into a new job and registers it with its SinalProcesso in a
 * process-wide registry while starting the thread. The thread runs Execute, frees the job, then
 * sets the signal. Execute holds the process-wide print lock for direct-port jobs; for each copy
 * it numbers the box, prints the main and then the secondary layout, and pauses. A stop request
 * from PararTrabalhosEtiqueta ends the pause early and skips further copies; the signal's mutex
 * and condition variable serve both waits.
 */
#include "U_GeraEtiquetaProducao.h"

#include "MensagensEtiqueta.h"
#include "NumeroCaixa.h"
#include "PortaImpressora.h"
#include "host/Ajustes.h"
#include "host/BancoDados.h"
#include "host/Operador.h"

#include <QLoggingCategory>
#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

namespace labels {
namespace {

Q_LOGGING_CATEGORY(lcTrabalho, "station.labels.job")

std::mutex g_mutexEspera;
// The test hook and the pause duration share g_mutexEspera; an empty function means the real wait
// on the stop request.
TGeraEtiquetaTesteira::Espera g_espera;
// Read from the environment at the first pause unless a test set it before.
std::optional<std::chrono::milliseconds> g_duracaoPausa;
// The signal of the label job running on this thread, if any.
thread_local SinalProcesso* t_sinalDoTrabalho = nullptr;

// The running label jobs of the process, each with its thread, so that the library's exit
// can stop them and wait for them. Finished jobs are joined when the next one starts.
class RegistroTrabalhos {
public:
    // Each job is kept with its thread, so whoever removes an entry can join that thread.
    struct Trabalho {
        std::shared_ptr<SinalProcesso> sinal;
        std::thread thread;
    };

    static RegistroTrabalhos& instancia() {
        // Never destroyed: a job may outlive the exit's wait and still be tracked.
        static auto* registro = new RegistroTrabalhos;
        return *registro;
    }

    // Starts the job's thread already tracked, so that no stop request can miss it.
    template <typename Corpo>
    void iniciar(std::shared_ptr<SinalProcesso> sinal, Corpo corpo) {
        std::vector<Trabalho> terminados;
        {
            std::lock_guard trava(m_mutex);
            // Finished jobs are taken out under the lock but joined after it is released, so a
            // join never holds up other users of the registry.
            terminados = retirar([](const Trabalho& t) { return t.sinal->terminado(); });
            // The thread is created and stored under the same lock retirarTodos takes, so a stop
            // request sees either no job or this one together with its thread.
            m_trabalhos.push_back({std::move(sinal), std::thread(std::move(corpo))});
        }
        for (Trabalho& t : terminados) {
            t.thread.join();  // its last step is already done
        }
    }

    std::vector<Trabalho> retirarTodos() {
        std::lock_guard trava(m_mutex);
        return retirar([](const Trabalho&) { return true; });
    }

    void devolver(std::vector<Trabalho> trabalhos) {
        std::lock_guard trava(m_mutex);
        for (Trabalho& t : trabalhos) {
            m_trabalhos.push_back(std::move(t));
        }
    }

private:
    // Takes out the jobs that match; the caller holds the mutex.
    template <typename Criterio>
    std::vector<Trabalho> retirar(Criterio criterio) {
        std::vector<Trabalho> retirados;
        // erase returns the next element, so removing a match does not skip the entry after it.
        for (auto it = m_trabalhos.begin(); it != m_trabalhos.end();) {
            if (criterio(*it)) {
                retirados.push_back(std::move(*it));
                it = m_trabalhos.erase(it);
            } else {
                ++it;
            }
        }
        return retirados;
    }

    std::mutex m_mutex;
    std::vector<Trabalho> m_trabalhos;
};

}  // namespace

bool SinalProcesso::esperar(std::chrono::milliseconds limite) const {
    std::unique_lock trava(m_mutex);
    // The flag is read under m_mutex, and marcarTerminado sets it under the same mutex, so a
    // notify between the check and the wait cannot be lost.
    return m_condicao.wait_for(trava, limite, [this] { return m_terminado.load(); });
}

void SinalProcesso::esperar() const {
    std::unique_lock trava(m_mutex);
    m_condicao.wait(trava, [this] { return m_terminado.load(); });
}

void SinalProcesso::pedirTermino() {
    {
        std::lock_guard trava(m_mutex);
        // Set under the lock for the same reason as in marcarTerminado; all waiters are then
        // woken, a pausing job among them.
        m_terminoPedido.store(true);
    }
    m_condicao.notify_all();
}

bool SinalProcesso::aguardarPedidoTermino(std::chrono::milliseconds limite) const {
    std::unique_lock trava(m_mutex);
    return m_condicao.wait_for(trava, limite, [this] { return m_terminoPedido.load(); });
}

void contatoImpressoraDoTrabalho(bool alcancada) {
    // Outside a job's thread the pointer is null and the call does nothing.
    if (t_sinalDoTrabalho) {
        t_sinalDoTrabalho->marcarContato(alcancada);
    }
}

void SinalProcesso::marcarTerminado() {
    {
        std::lock_guard trava(m_mutex);
        m_terminado.store(true);
    }
    m_condicao.notify_all();
}

std::mutex& SecaoCriticaImpressao() {
    // Never destroyed: a job still running while the process exits may hold it.
    static auto* secao = new std::mutex;
    return *secao;
}

bool PararTrabalhosEtiqueta(std::chrono::milliseconds limite) {
    RegistroTrabalhos& registro = RegistroTrabalhos::instancia();
    // Jobs are taken out of the registry first, so a job started meanwhile is not asked to stop by
    // this call.
    std::vector<RegistroTrabalhos::Trabalho> trabalhos = registro.retirarTodos();
    for (const auto& t : trabalhos) {
        t.sinal->pedirTermino();
    }
    // One deadline is shared by all jobs: with limite 2000 ms and a first job taking 1500 ms, the
    // second gets about 500 ms. Any job after the deadline is only checked with a 0 ms wait.
    const auto prazo = std::chrono::steady_clock::now() + limite;
    std::vector<RegistroTrabalhos::Trabalho> emExecucao;
    for (auto& t : trabalhos) {
        const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(
            prazo - std::chrono::steady_clock::now());
        if (t.sinal->esperar(std::max(resta, std::chrono::milliseconds(0)))) {
            // The signal is set as the thread's last step, so this join returns promptly.
            t.thread.join();
        } else {
            emExecucao.push_back(std::move(t));
        }
    }
    if (!emExecucao.empty()) {
        qCWarning(lcTrabalho) << emExecucao.size() << "label job(s) still running after"
                              << limite.count() << "ms";
    }
    const bool todosTerminaram = emExecucao.empty();
    // Unfinished jobs go back to the registry, where the next CriarEtq or a later stop call can
    // join them.
    registro.devolver(std::move(emExecucao));
    return todosTerminaram;
}

void TGeraEtiquetaTesteira::definirEspera(Espera espera) {
    std::lock_guard trava(g_mutexEspera);
    g_espera = std::move(espera);
}

void TGeraEtiquetaTesteira::definirDuracaoPausa(std::chrono::milliseconds duracao) {
    std::lock_guard trava(g_mutexEspera);
    g_duracaoPausa = duracao;
}

std::chrono::milliseconds TGeraEtiquetaTesteira::duracaoPausa() {
    std::lock_guard trava(g_mutexEspera);
    if (!g_duracaoPausa) {
        // Read once; a duration set earlier through definirDuracaoPausa prevents the read.
        g_duracaoPausa = host::ajustes::pausaEtiqueta();
    }
    return *g_duracaoPausa;
}

std::chrono::milliseconds TGeraEtiquetaTesteira::duracaoMaximaTrabalho() {
    return PortaImpressora::tempoLimiteTcp() + duracaoPausa();
}

void TGeraEtiquetaTesteira::PausarAposImpressao() const {
    // The hook is copied under the lock and called outside it, since duracaoPausa takes the same
    // non-recursive mutex and a slow hook would block every other job's settings.
    Espera espera;
    {
        std::lock_guard trava(g_mutexEspera);
        espera = g_espera;
    }
    const std::chrono::milliseconds duracao = duracaoPausa();
    if (duracao.count() == 0) {
        return;  // the pause is switched off
    }
    if (espera) {
        espera(duracao);
    } else {
        // The real pause is a wait for a stop request, so pedirTermino cuts it short.
        FprocessoTerminado->aguardarPedidoTermino(duracao);
    }
}

TGeraEtiquetaTesteira::TGeraEtiquetaTesteira(const TEtiqueta& etq, bool etqInterna)
    : etiqueta(etq), FprocessoTerminado(std::make_shared<SinalProcesso>()) {
    Q_UNUSED(etqInterna)  // internal labels are never asked for by this system
    etiqueta.Q_ParametrosAdicionais = nullptr;
    etiqueta.atualizarQuantidadeEtiquetasInternasImpressas = false;
    etiqueta.etiquetaInterna = false;
    const QString nome = etiqueta.dataBaseName.trimmed();
    // A blank database name falls back to the main database.
    dataBaseNameThread = nome.isEmpty() ? QString(host::kBancoDados) : nome;
}

TGeraEtiquetaTesteira::~TGeraEtiquetaTesteira() = default;

std::shared_ptr<SinalProcesso> TGeraEtiquetaTesteira::CriarEtq(const TEtiqueta& etq,
                                                               bool etqInterna) {
    std::unique_ptr<TGeraEtiquetaTesteira> trabalho(new TGeraEtiquetaTesteira(etq, etqInterna));
    // The signal is copied out before the job moves into the thread's closure, so the caller still
    // holds it after the job frees itself.
    std::shared_ptr<SinalProcesso> sinal = trabalho->FprocessoTerminado;
    RegistroTrabalhos::instancia().iniciar(sinal, [trabalho = std::move(trabalho)]() mutable {
        const std::shared_ptr<SinalProcesso> sinalDoTrabalho = trabalho->FprocessoTerminado;
        // Lets contatoImpressoraDoTrabalho, when called on this thread, reach this job's signal.
        t_sinalDoTrabalho = sinalDoTrabalho.get();
        // FimDoTrabalho ends the run quietly and a standard exception ends it with a log line; in
        // both cases control falls through to setting the signal.
        try {
            trabalho->Execute();
        } catch (const FimDoTrabalho&) {
            // The operator was told why.
        } catch (const std::exception& e) {
            qCWarning(lcTrabalho) << "label job ended by an error:" << e.what();
        }
        trabalho.reset();  // the job releases itself; the signal is set last of all
        sinalDoTrabalho->marcarTerminado();
    });
    return sinal;
}

void TGeraEtiquetaTesteira::Execute() {
    // Stays empty unless this is a direct-port job; when taken, it is held until Execute returns,
    // across every copy and pause.
    std::unique_lock<std::mutex> secao;
    if (!etiqueta.usaSpoolImpressora) {
        secao = std::unique_lock(SecaoCriticaImpressao());
    }

    etiqueta.iteracaoEtiquetas = 0;
    // A quantity of zero or less still prints one copy.
    if (etiqueta.qtdEtiquetas <= 0) {
        etiqueta.qtdEtiquetas = 1;
    }
    const int copias = etiqueta.qtdEtiquetas;
    bool todasImpressas = true;
    for (int copia = 0; copia < copias; ++copia) {
        // Returning here skips marcarImpressa, so a stopped job reads as not printed.
        if (Terminated()) {
            return;
        }
        ++etiqueta.iteracaoEtiquetas;
        const bool isento = etiqueta.numeroCaixa.toUpper() == QLatin1String("ISENTO");
        // With qtdEtiquetas 3 and numeroCaixa "123", copy 1 prints as 123 and copies 2 and 3 get
        // new numbers; "isento" in any case keeps its value for every copy.
        if (!isento && (etiqueta.numeroCaixa.isEmpty() || etiqueta.iteracaoEtiquetas > 1)) {
            etiqueta.numeroCaixa = GerarNumeroCaixa();
            if (etiqueta.numeroCaixa.isEmpty()) {
                // A label without its number would not identify the box.
                Avisar(mensagens::numeroCaixaNaoGerado(), mensagens::kFonteGrande, true);
                todasImpressas = false;
                continue;
            }
        }
        if (etiqueta.imprimeTesteira) {
            if (ImprimirEtiqueta(false)) {
                // The secondary layout is tried only after the main one printed, and its result
                // does not affect todasImpressas.
                ImprimirEtiqueta(true);
            } else {
                todasImpressas = false;
            }
        }
        // When printing is asked for, the pause follows only when etiquetaImpressa is set; with
        // imprimeTesteira false every copy pauses.
        if (etiquetaImpressa || !etiqueta.imprimeTesteira) {
            PausarAposImpressao();
        }
    }
    // Reached only when the loop ran to the end; a copy that was skipped or whose main layout
    // failed makes the result false.
    FprocessoTerminado->marcarImpressa(todasImpressas);
}

QString TGeraEtiquetaTesteira::GerarNumeroCaixa() {
    return labels::GerarNumeroCaixa(dataBaseNameThread, etiqueta.idLinhaProducao,
                                    etiqueta.codigoFabricaCodBar);
}

void TGeraEtiquetaTesteira::MostrarMensagem() {
    // The text, font size and sound come from the member fields that Avisar sets just before the
    // call.
    host::Operador::atual().mensagemPadrao(mensagemSincronizada, tamanhoFonteMsg, disparaSomErro);
}

void TGeraEtiquetaTesteira::Avisar(const QString& texto, int tamanhoFonte, bool somErro) {
    mensagemSincronizada = texto;
    tamanhoFonteMsg = tamanhoFonte;
    disparaSomErro = somErro;
    MostrarMensagem();
}

}  // namespace labels
