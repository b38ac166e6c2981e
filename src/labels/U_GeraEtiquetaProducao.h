#pragma once

#include "TEtiqueta.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace engine {
class Query;
}

namespace labels {

// A label job's completion signal, shared between the job and whoever waits for it, so
// that it stays readable after the job has released itself. Also carries the request
// to end the job (checked before each copy). Any thread may call.
class SinalProcesso {
public:
    bool terminado() const { return m_terminado.load(); }
    // Waits until the job has finished or the time has passed; true when finished.
    bool esperar(std::chrono::milliseconds limite) const;
    void esperar() const;

    // Asks the job to end: before its next copy, or at once when it is pausing.
    void pedirTermino();
    bool terminoPedido() const { return m_terminoPedido.load(); }
    // Waits until the end is asked for or the time has passed; true when it was asked for.
    bool aguardarPedidoTermino(std::chrono::milliseconds limite) const;

    // Once finished: true when the job produced every copy and printed the main layout of
    // each (or was not asked to print); false when a copy's main layout did not print or
    // the job ended early. A box whose label did not print must not read as done.
    bool etiquetaImpressa() const { return m_impressa.load(); }

    // What the job learned of its printer, from its last send: nothing (it sent nothing),
    // reached (the port took the label whole) or failed (the port could not be reached or
    // did not take it). Read once finished.
    enum class ContatoImpressora { Nenhum, Alcancada, Falhou };
    ContatoImpressora contatoImpressora() const { return m_contato.load(); }

    // Set by the job, the completion last of all.
    void marcarImpressa(bool impressa) { m_impressa.store(impressa); }
    void marcarContato(bool alcancada) {
        m_contato.store(alcancada ? ContatoImpressora::Alcancada : ContatoImpressora::Falhou);
    }
    void marcarTerminado();

private:
    std::atomic<bool> m_terminado{false};
    std::atomic<bool> m_terminoPedido{false};
    std::atomic<bool> m_impressa{false};
    std::atomic<ContatoImpressora> m_contato{ContatoImpressora::Nenhum};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_condicao;
};

// A printer port used by the label job running on the calling thread took its label whole
// (true) or could not be reached or did not take it (false): noted in the job's signal. A
// port used outside a label job notes nothing.
void contatoImpressoraDoTrabalho(bool alcancada);

// Asks every running label job to end and waits until they have, at most limite in all;
// true when none is left running. Jobs that outlive the limit stay tracked. For the
// library's exit, before the database goes.
bool PararTrabalhosEtiqueta(std::chrono::milliseconds limite);

// The process-wide print lock: direct-port label jobs hold it for their whole run, copies
// included; spooler jobs never take it. Lives until the process ends.
std::mutex& SecaoCriticaImpressao();

// A label job: on its own thread, it gives the box a number when it has none, prints the
// main and then the secondary layout of its copy of the record, and pauses after a good
// print (STATION_LABEL_PAUSE_MS, default 800 ms), once per copy. A copy whose box number could not
// be made is not printed. Messages reach the operator through the operator seam, and the job waits
// until each is closed. The job releases itself when it ends.
class TGeraEtiquetaTesteira {
public:
    // Starts a job with a copy of etq (taken before the job runs; the caller may reuse its
    // record at once) and returns its completion signal, the only thing the caller may
    // watch. etqInterna asks for internal-label mode, which this system never uses.
    static std::shared_ptr<SinalProcesso> CriarEtq(const TEtiqueta& etq, bool etqInterna = false);

    // How the job pauses after a good print; tests replace it to see the pauses. Null
    // restores the real sleep. Process-wide. A pause of 0 calls neither.
    using Espera = std::function<void(std::chrono::milliseconds)>;
    static void definirEspera(Espera espera);
    // How long the pause lasts (by default STATION_LABEL_PAUSE_MS or 800 ms); a stop request
    // ends the real one early. Tests lengthen it to see that. Process-wide.
    static void definirDuracaoPausa(std::chrono::milliseconds duracao);
    static std::chrono::milliseconds duracaoPausa();
    // The longest a job of one copy runs once it holds its printer: the raw-TCP printer's
    // time-out and the pause after the print. Whoever must wait for a job to end on its own
    // waits this long.
    static std::chrono::milliseconds duracaoMaximaTrabalho();

    ~TGeraEtiquetaTesteira();
    TGeraEtiquetaTesteira(const TGeraEtiquetaTesteira&) = delete;
    TGeraEtiquetaTesteira& operator=(const TGeraEtiquetaTesteira&) = delete;

private:
    // Ends the job after its message was shown: the remaining copies are not produced.
    struct FimDoTrabalho {};

    TGeraEtiquetaTesteira(const TEtiqueta& etq, bool etqInterna);

    void Execute();
    void PausarAposImpressao() const;
    bool Terminated() const { return FprocessoTerminado->terminoPedido(); }
    QString GerarNumeroCaixa();
    bool ImprimirEtiqueta(bool secundaria);
    bool ImprimirLayoutNovo(double idLayout, const QString& sqlLayout);
    bool ImprimirLayoutAntigo(double idLayout, const engine::Query& layout);
    QString TextoImpressaoUnica(engine::Query& completo) const;
    void GravarArquivoImpressao(const QString& arquivo, engine::Query& completo) const;
    QString NomeArquivoImpressao() const;

    // Shows mensagemSincronizada (font tamanhoFonteMsg, error sound when disparaSomErro).
    void MostrarMensagem();
    void Avisar(const QString& texto, int tamanhoFonte, bool somErro);

    bool etiquetaImpressa = false;
    bool Impressaodll = false;
    QString mensagemSincronizada;
    int tamanhoFonteMsg = 0;
    bool disparaSomErro = false;
    TEtiqueta etiqueta;
    QString dataBaseNameThread;
    std::shared_ptr<SinalProcesso> FprocessoTerminado;
};

}  // namespace labels
