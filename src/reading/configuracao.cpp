// The reading thread's set-up: the console's snapshot and the line's kind, whose devices open on
// the console's thread; and their closing.

#include "TThreadLeitura.h"
#include "host/BancoDados.h"

#include "ConsultasLeitura.h"
#include "console/CanalConsole.h"
#include "console/CatalogoErros.h"
#include "engine/Errors.h"
#include "host/RegistroPesagem.h"

namespace reading {
namespace {

// The order search's and the storing step's share of the console: the line's company, the
// selected process row, the station and its printer port.
ContextoProducao retratarProducao(const console::RetratoConsole& retrato) {
    // The process id goes to both the order search (linha) and the storing step (gravacao), and
    // the company code is converted to double for the search.
    ContextoProducao producao;
    producao.linha.codigoEmpresa = double(retrato.codigoEmpresa);
    producao.linha.idProcesso = retrato.processo.idProcesso;
    producao.gravacao.fornecedorEsteira = retrato.vEsteira;
    producao.gravacao.nomeTerminal = retrato.etiquetaErro.nomeTerminal;
    producao.gravacao.portaImpressora = retrato.etiquetaErro.portaImpressora;
    producao.gravacao.idProcesso = retrato.processo.idProcesso;
    producao.gravacao.agruparProcesso = retrato.processo.agrupar;
    producao.gravacao.possuiProcessoIrmao = retrato.processo.possuiProcessoIrmao;
    producao.codigoAlmoxarifadoProcesso = retrato.processo.codigoAlmoxarifado;
    return producao;
}

}  // namespace

void instalarFabricaLeitura(OpcoesLeitura opcoes) {
    // Each thread the console asks for gets its own copy of the options the lambda holds, so a
    // thread that fills in concluirCaixa changes only its copy. A null return means the conveyor
    // did not open.
    console::instalarFabricaThreadLeitura(
        [opcoes = std::move(opcoes)](
            const console::RetratoConsole& retrato,
            std::shared_ptr<console::CanalConsole> canal) -> console::ThreadLeitura* {
            return TThreadLeitura::Create(retrato, std::move(canal), opcoes);
        });
}

// m_ciclo is built from the member m_retrato, whose argument has already been moved from, so it
// relies on m_retrato being initialised before m_ciclo.
TThreadLeitura::TThreadLeitura(console::RetratoConsole retrato,
                               std::shared_ptr<console::CanalConsole> canal, OpcoesLeitura opcoes)
    : m_retrato(std::move(retrato)),
      m_canal(std::move(canal)),
      m_opcoes(std::move(opcoes)),
      m_ciclo(m_retrato.vEsteira, m_retrato.etiquetaErro.nomeTerminal) {
    if (!m_opcoes.concluirCaixa) {
        // With no concluirCaixa supplied, storing is done by the thread's own ProducaoCaixa. It
        // gets a check of m_parar, the flag that Terminate sets.
        m_producao = std::make_unique<ProducaoCaixa>(m_ciclo, retratarProducao(m_retrato),
                                                     [this] { return m_parar.load(); });
        // The lambda holds a raw pointer to m_producao, which lives as long as this object and so
        // as long as m_opcoes, which holds the lambda.
        m_opcoes.concluirCaixa = [producao = m_producao.get()](DadosCaixa& caixa) {
            return producao->Concluir(caixa);
        };
    }
    m_caixa.vImprimiEtiquetaErro = m_retrato.vImprimiEtiquetaErro;
    // Queued, because finished is emitted from the worker thread. aoTerminarExecucao then runs
    // later in the event loop of the thread this object belongs to, where it can wait for run's
    // end and delete the object.
    connect(this, &QThread::finished, this, &TThreadLeitura::aoTerminarExecucao,
            Qt::QueuedConnection);
}

TThreadLeitura::~TThreadLeitura() {
    // m_esteira is null when Create failed before criarEsteira returned.
    if (m_esteira) {
        m_esteira->liberar();
    }
}

TThreadLeitura* TThreadLeitura::Create(const console::RetratoConsole& retrato,
                                       std::shared_ptr<console::CanalConsole> canal,
                                       const OpcoesLeitura& opcoes) {
    // The unique_ptr deletes the half-built thread if a later step throws or the conveyor does not
    // open.
    std::unique_ptr<TThreadLeitura> thread(new TThreadLeitura(retrato, std::move(canal), opcoes));
    // The conveyor is made only after construction because its context holds references to this
    // object and its members.
    thread->m_esteira = criarEsteira(thread->m_retrato.vEsteira, thread->contextoEsteira());
    // A missing weighing key does not stop creation. It marks a configuration error, and run then
    // ends before its first box, setting the console's flags so it stops.
    thread->verificarChavePesagem();
    return thread->m_esteira->abrir() ? thread.release() : nullptr;
}

void TThreadLeitura::verificarChavePesagem() {
    try {
        // Only engine::Error becomes a configuration error with its row; other exceptions leave
        // Create.
        host::pesagem::chaveDaEstacao(host::pesagem::caminhoChave());
    } catch (const engine::Error& erro) {
        falhaConfiguracao(erro.message(), true);
    }
}

ContextoEsteira TThreadLeitura::contextoEsteira() {
    // The device code gets references, not copies, to the box, the flags and the channel, so it
    // reads and sets this thread's live values. The context must not outlive the object.
    return ContextoEsteira{
        .canal = *m_canal,
        .caixa = m_caixa,
        .thread = *this,
        .parar = m_parar,
        .iniciada = m_iniciada,
        .desconectado = m_desconectado,
        .codigoEmpresa = m_retrato.codigoEmpresa,
        .hostAutomatizacao = m_retrato.hostAutomatizacao,
        .portAutomatizacao = m_retrato.portAutomatizacao,
        .estacao = m_retrato.estacao,
        .pastaBibliotecaOpc = m_opcoes.pastaBibliotecaOpc,
        .linhaEstado = status::chaveDe(m_retrato),
        .esperar = [this](std::chrono::milliseconds tempo) { esperar(tempo); },
        .falhaConfiguracao = [this](const QString& erro,
                                    bool gravarLinha) { falhaConfiguracao(erro, gravarLinha); },
    };
}

// A fatal set-up error: the console stops when the thread ends, which it does before its
// first box. The row carries the console's line so the line's grid shows it.
void TThreadLeitura::falhaConfiguracao(const QString& erro, bool gravarLinha) {
    // The flags are set before the row is written, so a failing insert still leaves the thread
    // marked to stop without restart.
    m_caixa.vERRO = erro;
    m_erroConfiguracao = true;
    m_canal->vErroThread = true;
    m_canal->vReiniciaThread = false;
    if (!gravarLinha) {
        return;
    }
    engine::Query Q_InsereProducao_Automatica{host::kBancoDados};
    montarQ_InsereProducao_Automatica(Q_InsereProducao_Automatica);
    // No box exists yet, so these five per-box parameters are cleared to null.
    for (const char* nulo :
         {"id_pre_etiqueta", "id_lote_entrada", "data_producao", "string_plc", "id_tabela_pcp"}) {
        Q_InsereProducao_Automatica.ParamByName(QLatin1String(nulo)).clear();
    }
    Q_InsereProducao_Automatica.ParamByName(QStringLiteral("id_producao_automatica"))
        .setAsFloat(proximoIdProducaoAutomatica());
    Q_InsereProducao_Automatica.ParamByName(QStringLiteral("id_linha_producao"))
        .setAsFloat(m_retrato.idLinhaProducao);
    Q_InsereProducao_Automatica.ParamByName(QStringLiteral("mensagem_erro")).setAsString(erro);
    Q_InsereProducao_Automatica.ExecSQL();
}

// ---- closing

void TThreadLeitura::DesconectarThread() {
    // The flag is set before the device is told, so code reading desconectado through the context
    // sees it from then on.
    m_desconectado = true;
    m_esteira->desconectar();
}

void TThreadLeitura::aoTerminarExecucao() {
    // finished is emitted before run has fully returned. wait makes sure the thread is done before
    // the conveyor is released and the object deleted.
    wait();
    m_esteira->liberar();
    executarAoTerminar();
    // deleteLater, not delete, because this slot is running on the object itself.
    deleteLater();
}

}  // namespace reading
