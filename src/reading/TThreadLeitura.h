#pragma once

#include "console/ImpressaoErro.h"
#include "console/RetratoConsole.h"
#include "console/ThreadLeitura.h"
#include "reading/CicloCaixa.h"
#include "reading/Esteira.h"
#include "reading/ProducaoCaixa.h"

#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace console {
class CanalConsole;
}  // namespace console

namespace reading {

// The steps of a box after its checks (order, tare, lots, storing, label hand-off), on the
// worker; when none is given, the thread's own ProducaoCaixa. Returns true when the box was stored:
// the conveyor then gets the success reply, also when the hand-off sets vERRO afterwards.
using ConcluirCaixa = std::function<bool(DadosCaixa& caixa)>;
// The error pre-label of a failed box (console::ImpressaoErro), on the worker.
using ImprimirEtiquetaErro = std::function<bool(const console::OrigemEtiquetaErro& origem, int qtd,
                                                double idioma, const QString& numero)>;

struct OpcoesLeitura {
    ConcluirCaixa concluirCaixa;
    ImprimirEtiquetaErro imprimirEtiquetaErro = console::ImpressaoErro;
    // Folder of the OPC library; empty: the host executable's folder.
    QString pastaBibliotecaOpc;
};

// Installs the console's reading-thread factory: TThreadLeitura::Create with these options.
// Main thread.
void instalarFabricaLeitura(OpcoesLeitura opcoes);

// The reading thread of one automated line (TThreadLeitura): opens the line's devices when
// it is built, then carries one box after the other until it is asked to stop.
//
// Threads: Create, the console's calls and every device object belong to the console's
// thread; the device handlers only hand text to the shared CanalConsole, which the worker
// (run) waits on. When run returns, the thread's end is queued to the console's thread: the
// devices are deleted there behind their queued closes, the termination handler runs and the
// object frees itself.
class TThreadLeitura : public QThread, public console::ThreadLeitura {
    Q_OBJECT

public:
    // The event of a reader code of the wrong length.
    static inline const QString& kEventoPreenchimento = reading::kEventoPreenchimento;

    // Builds the suspended thread for the line of the console's snapshot and opens its
    // devices (TThreadLeitura.Create). Returns null when the start is abandoned (the operator
    // has been told why); raises on database errors. Main thread.
    static TThreadLeitura* Create(const console::RetratoConsole& retrato,
                                  std::shared_ptr<console::CanalConsole> canal,
                                  const OpcoesLeitura& opcoes);
    ~TThreadLeitura() override;

    // ---- console::ThreadLeitura
    QString fornecedorEsteira() const override { return m_retrato.vEsteira; }
    void LimparDadosCaixa() override;
    void definirUtilizaRendimento(double valor) override;
    void definirIdioma(double idioma) override;
    void Start() override;
    bool iniciada() const override { return m_iniciada; }
    bool Terminated() const override { return m_parar; }
    void EscreverItemOPC(const QString& tag, int indice, const QString& valor) override;
    void DesconectarThread() override;
    void Terminate() override;
    bool aguardarFim(std::chrono::milliseconds limite) override;

    // A fatal set-up error (ERROR_9993 to 9996) ends the thread before its first box.
    bool erroConfiguracao() const { return m_erroConfiguracao; }

    // ---- the device protocol (worker)
    // The next box's event string; empty when there is nothing to process. May set the
    // box's vERRO, vLinhaProducao and vImprimiEtiquetaErro.
    QString LerEventoEsteira();
    void Aguardando();   // idle status, or write tag "1"
    void Sincronizar();  // busy status, or write tag "0"

    static QString CompletarZerosEsquerda(const QString& texto, int tamanho);
    static qint64 MilissegundosDoDia(const QTime& hora);
    static QString gramas(double quilos);

protected:
    // Execute: the thread body.
    void run() override;

private:
    TThreadLeitura(console::RetratoConsole retrato, std::shared_ptr<console::CanalConsole> canal,
                   OpcoesLeitura opcoes);

    // ---- set-up (configuracao.cpp), main thread
    ContextoEsteira contextoEsteira();
    void falhaConfiguracao(const QString& erro, bool gravarLinha);
    // The station's weighing key must be usable before the first box: a line whose boxes
    // could not be recorded does not start.
    void verificarChavePesagem();
    void aoTerminarExecucao();

    // ---- protocol (protocolo.cpp), worker
    void esperar(std::chrono::milliseconds tempo);

    // ---- the cycle (ciclo.cpp), worker
    // The station's stored boxes whose label never printed get their ERROR_9992 rows.
    void registrarEtiquetasPendentes();
    void umEvento();
    void RegistrarErroCaixa();
    void caminhoExcecao(const QString& texto);

    console::RetratoConsole m_retrato;
    std::shared_ptr<console::CanalConsole> m_canal;
    OpcoesLeitura m_opcoes;
    CicloCaixa m_ciclo;
    std::unique_ptr<ProducaoCaixa> m_producao;
    DadosCaixa m_caixa;

    std::atomic_bool m_parar{false};
    std::atomic_bool m_iniciada{false};
    // The devices were closed for a stop: a closed device is no fault and is not reopened.
    std::atomic_bool m_desconectado{false};
    bool m_erroConfiguracao = false;
    std::mutex m_travaEspera;
    std::condition_variable m_acordar;

    // The line's kind, chosen once at set-up from its supplier.
    std::unique_ptr<Esteira> m_esteira;
};

}  // namespace reading
