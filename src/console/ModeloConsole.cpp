/*
 * Holds the console's state behind its window: the line list, the parameter queries, the grid
 * rows, the status texts and the running reading thread. FormShow must run first; it fills the
 * line list and opens both parameter queries on the company of Q_Empresa's first row.
 * btnInicioClick and AlterarEstadoProcesso create, start and stop reading threads. The threads
 * report back through the shared CanalConsole, whose callbacks land in adicionarLinhaMonitor,
 * definirStatus, atualizarGradeAposCaixa and limparMonitor. The grid is either reloaded whole or
 * has the newer events put on top.
 */
#include "ModeloConsole.h"

#include "CatalogoErros.h"
#include "ConsultasConsole.h"
#include "devices/ParametrizacaoPeriferico.h"
#include "host/BancoDados.h"
#include "host/Operador.h"
#include "host/RotinasEstacao.h"
#include "host/TratadorErros.h"

#include <algorithm>
#include <cmath>

namespace console {

std::optional<QColor> corDaMensagem(const engine::Variant& mensagem) {
    if (mensagem.isNull()) {
        return std::nullopt;
    }
    // Example: a code of 5 gives the "box already used" colour, 42 gives the general error colour,
    // and 0 or a code above 9999 gives no colour.
    const int codigo = codigoDoErro(mensagem.toText());
    if (codigo == 5) {
        return cores::kCaixaUtilizada;
    }
    if (codigo >= 1 && codigo <= 9999) {
        return cores::kErrosGerais;
    }
    return std::nullopt;
}

const std::vector<ColunaGrade>& colunasGrade() {
    // The order here is the column order of every grid row; kColunaPreEtiqueta (1) must stay the
    // index of ID_PRE_ETIQUETA.
    static const std::vector<ColunaGrade> colunas = {
        {QStringLiteral("Registro"), QStringLiteral("DATA_CRIACAO"), false},
        {QStringLiteral("Serial"), QStringLiteral("ID_PRE_ETIQUETA"), false},
        {QStringLiteral("Produto"), QStringLiteral("CODIGO_PRODUTO"), false},
        {QStringLiteral("Descrição"), QStringLiteral("DESCPRODUTO"), false},
        {QStringLiteral("Peso Bruto"), QStringLiteral("PESO"), true},
        {QStringLiteral("Tara"), QStringLiteral("TARA"), true},
        {QStringLiteral("Peso Liquido"), QStringLiteral("PESO_LIQUIDO"), true},
        {QStringLiteral("Qtd"), QStringLiteral("QTD_PECAS"), true},
        {QStringLiteral("OP"), QStringLiteral("OP"), true},
        {QStringLiteral("Número"), QStringLiteral("NUMERO_CAIXA"), false},
        {QStringLiteral("Mensagem"), QStringLiteral("MENSAGEM"), false},
    };
    return colunas;
}

ModeloConsole::ModeloConsole(QObject* parent)
    : QObject(parent),
      m_canal(std::make_shared<CanalConsole>(RetornoConsole{
          .contexto = this,
          .adicionarLinhaMonitor = [this](const QString& linha) { adicionarLinhaMonitor(linha); },
          .definirStatus = [this](const QString& texto) { definirStatus(texto); },
          .atualizarGrade = [this] { atualizarGradeAposCaixa(); },
          .limparMonitor = [this] { limparMonitor(); },
      })) {
    // All four statements are set once; FormShow and the later routines only bind parameters and
    // reopen.
    montarQ_Empresa(Q_Empresa);
    montarQ_Parametros(Q_Parametros);
    montarQ_Processo(Q_Processo);
    montarMainTable(MainTable);
    TimerThread.setInterval(kIntervaloTimerThread);
    // A failed restart (the new thread cannot be created) goes to the error dialog.
    connect(&TimerThread, &QTimer::timeout, this,
            [this] { host::executarProtegido([this] { TimerThreadTimer(); }); });
}

ModeloConsole::~ModeloConsole() {
    for (ThreadLeitura* thread : m_threadsLigadas) {
        // Clearing the handler first means a thread that ends during or after destruction never
        // calls ExecutarDepoisThread on a destroyed object.
        thread->definirAoTerminar({});
        if (!thread->Terminated()) {
            thread->Terminate();
        }
        // A thread that does not end within kEsperaFimThread is not waited for any longer.
        thread->aguardarFim(kEsperaFimThread);
    }
    m_canal->desligarConsole();
}

const engine::Query* ModeloConsole::parametrosProducao() const {
    return Q_ParametrosProducao.get();
}

RetratoConsole ModeloConsole::retratar() const {
    return console::retratar({.linha = Q_Empresa,
                              .parametros = Q_Parametros,
                              .parametrosProducao = Q_ParametrosProducao.get(),
                              .processos = Q_Processo,
                              .estacao = m_canal->estacao(),
                              .nomeTerminal = m_nomeEstacao});
}

void ModeloConsole::FormShow() {
    m_botaoFechar = true;
    Q_Empresa.Close();
    Q_Empresa.Open();
    m_descricoesLinhas.clear();
    m_idsLinhas.clear();
    // Descriptions and ids are appended in Q_Empresa's order, so a combo index counts rows from
    // the first; escolherLinha relies on this.
    for (; !Q_Empresa.Eof(); Q_Empresa.Next()) {
        m_descricoesLinhas << Q_Empresa.FieldByName(QStringLiteral("DESCRICAO")).asString();
        m_idsLinhas << Q_Empresa.FieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asFloat();
    }
    // The list starts on its first row; the combo box shows no line until one is chosen.
    Q_Empresa.First();
    m_indiceLinha = -1;
    // The title follows the supplier of the first row, not of a chosen line.
    m_titulo = Q_Empresa.FieldByName(QStringLiteral("FORNECEDOR_ESTEIRA_AUTOMAT")).asString() ==
                       textos::kFornecedorAsuan()
                   ? textos::kTituloAsuan()
                   : textos::kTituloSerial();
    // The server's date-time is a day count with a fraction; floor keeps the whole day, e.g.
    // 45000.6 becomes 45000.
    m_dataProducao = std::floor(host::DataHoraServidor());
    m_nomeEstacao = host::NomeMaquina();
    m_canal->definirEstacao(m_nomeEstacao);
    AtualizarBotaoInicio();

    // Both parameter queries stay on the company of the row current at show.
    const double codigoEmpresa = Q_Empresa.FieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
    Q_Parametros.Close();
    Q_Parametros.ParamByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
    Q_Parametros.Open();
    // A new query object replaces any left from an earlier show.
    Q_ParametrosProducao = std::make_unique<engine::Query>(host::kBancoDados);
    devices::AbrirParametrosProducao(*Q_ParametrosProducao, qint64(codigoEmpresa), m_nomeEstacao);

    m_status = textos::kAguardandoInicio();
    TimerThread.stop();
    TimerThread.setInterval(kIntervaloTimerThread);
    emit alterado();
}

void ModeloConsole::escolherLinha(int indice) {
    // Out-of-range indexes, including -1, leave the current row and state untouched.
    if (indice < 0 || indice >= m_descricoesLinhas.size()) {
        return;
    }
    Q_Empresa.First();
    // Q_Empresa is stepped from its first row, so the current row matches the combo row at the
    // same index.
    for (int i = 0; i < indice; ++i) {
        Q_Empresa.Next();
    }
    m_indiceLinha = indice;
    // Q_EmpresaAfterScroll
    AtualizarBotaoInicio();
    abrirQ_Processo();
    emit alterado();
}

void ModeloConsole::abrirQ_Processo() {
    Q_Processo.Close();
    Q_Processo.ParamByName(QStringLiteral("ID_LINHA_PRODUCAO"))
        .setAsFloat(Q_Empresa.FieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asFloat());
    Q_Processo.Open();
}

void ModeloConsole::definirDataProducao(double dia) {
    m_dataProducao = dia;
    AtualizarBotaoInicio();
    emit alterado();
}

void ModeloConsole::AtualizarBotaoInicio() {
    // The panel is complete only when the station name, the chosen line's description and the date
    // are all set. While running, the enabled flag is left as it was, so stop stays reachable.
    const bool completo = !m_nomeEstacao.isEmpty() && m_indiceLinha >= 0 &&
                          !m_descricoesLinhas.at(m_indiceLinha).isEmpty() && m_dataProducao > 0;
    if (!completo) {
        m_corPainel = cores::kPainelIncompleto;
        m_painelHabilitado = false;
    } else if (m_rodando) {
        m_corPainel = cores::kPainelRodando;
    } else {
        m_corPainel = cores::kPainelPronto;
        m_painelHabilitado = true;
    }
    emit alterado();
}

void ModeloConsole::btnInicioClick() {
    if (m_rodando) {
        // Clearing the restart flag before stopping keeps the thread from being restarted
        // automatically after this manual stop.
        m_canal->vReiniciaThread = false;
        AlterarEstadoProcesso(Estado::Parado);
        return;
    }
    const FabricaThreadLeitura& fabrica = fabricaThreadLeitura();
    if (!fabrica) {
        // Running without a reader would show boxes awaited that nothing reads.
        host::Operador::atual().mensagem(host::kTituloAdvertencia(), textos::kSemLeitura(),
                                         host::Operador::Icone::Advertencia);
        return;
    }
    // A null thread means the factory abandoned the start.
    ThreadLeitura* thread = fabrica(retratar(), m_canal);
    if (!thread) {
        return;  // start abandoned; the operator has been told why
    }
    // The thread is linked before the start so its termination always reaches
    // ExecutarDepoisThread.
    ligarThread(thread);
    m_threadAtual = thread;
    try {
        AlterarEstadoProcesso(Estado::Rodando);
    } catch (...) {
        // The start could not read its setting (the database server gone): a thread that
        // never started is dropped and production stays stopped.
        if (!thread->iniciada()) {
            // Only a thread that never started can be deleted here; one that did start ends
            // through its own termination path.
            std::erase(m_threadsLigadas, thread);
            m_threadAtual = nullptr;
            delete thread;
        }
        // The error is rethrown so the window can show it.
        throw;
    }
}

void ModeloConsole::ligarThread(ThreadLeitura* thread) {
    m_threadsLigadas.push_back(thread);
    // The handler gets the thread pointer, so ExecutarDepoisThread can tell an old thread's end
    // from the current one's.
    thread->definirAoTerminar([this, thread] { ExecutarDepoisThread(thread); });
}

void ModeloConsole::teclaF10() {
    if (m_painelHabilitado) {
        btnInicioClick();
    }
}

void ModeloConsole::AlterarEstadoProcesso(Estado estado) {
    if (estado == Estado::Rodando) {
        // Read first: when it fails, the console is left as it was.
        const engine::Variant rendimento =
            m_threadAtual ? host::LerConfiguracao("utiliza_rendimento") : engine::Variant::null();
        m_botaoFechar = false;
        m_canal->vErroThread = false;
        m_canal->vReiniciaThread = m_cbReiniciaThread;
        m_status = textos::kAguardandoPesagem();
        m_rodando = true;
        m_corPainel = cores::kPainelRodando;
        TimerThread.start();
        if (m_threadAtual) {
            m_threadAtual->LimparDadosCaixa();
            m_threadAtual->definirUtilizaRendimento(rendimento.isNull() ? 0 : rendimento.toFloat());
            m_threadAtual->definirIdioma(0);
            if (!m_threadAtual->iniciada()) {
                // Start is skipped for a thread already started, so running again never starts one
                // twice.
                m_threadAtual->Start();
            }
        }
        m_camposHabilitados = false;
    } else {
        m_botaoFechar = true;
        m_status = textos::kParado();
        m_rodando = false;
        m_corPainel = cores::kPainelPronto;
        TimerThread.stop();
        // The conveyor socket belongs to the reading thread here; DesconectarThread closes it.
        if (m_threadAtual) {
            if (m_threadAtual->fornecedorEsteira() == textos::kFornecedorAsuan()) {
                // For the Asuan conveyor, the value "0" is written to tag 98 before the thread is
                // disconnected.
                m_threadAtual->EscreverItemOPC(QString(), kIndiceTagEscrita, QStringLiteral("0"));
            }
            if (!m_threadAtual->Terminated()) {
                m_threadAtual->DesconectarThread();
                m_threadAtual->Terminate();
            }
        }
        m_camposHabilitados = true;
    }
    emit alterado();
}

void ModeloConsole::TimerThreadTimer() {
    // Production is running whenever this timer fires, so the first call stops the current thread
    // and the second starts a new one from a fresh snapshot.
    btnInicioClick();
    btnInicioClick();
}

void ModeloConsole::ExecutarDepoisThread(ThreadLeitura* terminando) {
    // The thread is removed first so the destructor never waits for a thread that has already
    // ended.
    std::erase(m_threadsLigadas, terminando);
    definirStatus(textos::kParado());
    // The stopped state is applied only when the thread reported an error; an ordinary end only
    // changes the status text.
    if (m_canal->vErroThread) {
        AlterarEstadoProcesso(Estado::Parado);
    }
    // A restart may already have replaced the current thread, and the newer one must stay.
    if (m_threadAtual == terminando) {
        m_threadAtual = nullptr;
    }
}

void ModeloConsole::FormClose() {
    // m_threadsLigadas keeps the thread, so its termination handler still runs.
    if (m_threadAtual) {
        if (!m_threadAtual->Terminated()) {
            m_threadAtual->Terminate();
        }
        m_threadAtual->aguardarFim(kEsperaFimThread);
        m_threadAtual = nullptr;
    }
}

double ModeloConsole::idLinhaEscolhida() const {
    return Q_Empresa.FieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asFloat();
}

ModeloConsole::LinhasLidas ModeloConsole::lerMainTable(double idMinimo) {
    MainTable.Close();
    MainTable.ParamByName(QStringLiteral("data_criacao")).setAsDateTime(m_dataProducao);
    MainTable.ParamByName(QStringLiteral("id_linha_producao")).setAsFloat(idLinhaEscolhida());
    MainTable.ParamByName(QStringLiteral("id_producao_minimo")).setAsFloat(idMinimo);
    MainTable.Open();
    LinhasLidas lidas;
    // MainTable is ordered newest first, so the first row holds the highest event id; it stays 0
    // when no row is returned.
    if (!MainTable.Eof()) {
        lidas.idMaisNovo =
            MainTable.FieldByName(QStringLiteral("ID_PRODUCAO_AUTOMATICA")).asFloat();
    }
    for (; !MainTable.Eof(); MainTable.Next()) {
        std::vector<engine::Variant> linha;
        for (const ColunaGrade& coluna : colunasGrade()) {
            linha.push_back(MainTable.FieldByName(coluna.campo).value());
        }
        // Each row ends with the event id, after the 11 shown columns, which makes 12 values per
        // row.
        linha.push_back(MainTable.FieldByName(QStringLiteral("ID_PRODUCAO_AUTOMATICA")).value());
        lidas.linhas.push_back(std::move(linha));
    }
    return lidas;
}

void ModeloConsole::lembrarLinhasMostradas(
    const std::vector<std::vector<engine::Variant>>& linhas) {
    for (const auto& linha : linhas) {
        // Rows without a pre-label add nothing to the set.
        if (!linha.at(kColunaPreEtiqueta).isNull()) {
            m_gradeMostrada->preEtiquetas.insert(linha.at(kColunaPreEtiqueta).toText());
        }
    }
}

void ModeloConsole::btnatualizarClick() {
    // Until the rows are read, the grid shows nothing a refresh could build on.
    m_gradeMostrada.reset();
    // A minimum of 0 reads every event of the line and date.
    LinhasLidas lidas = lerMainTable(0);
    m_grade = std::move(lidas.linhas);
    m_gradeMostrada = GradeMostrada{.idLinha = idLinhaEscolhida(),
                                    .data = m_dataProducao,
                                    .idMaisNovo = lidas.idMaisNovo,
                                    .preEtiquetas = {}};
    lembrarLinhasMostradas(m_grade);
    emit gradeAlterada();
}

void ModeloConsole::atualizarGradeAposCaixa() {
    // "TODAS" shows the events of other stations too, whose ids need not arrive in order.
    const bool mesmaGrade = m_gradeMostrada && m_gradeMostrada->idLinha != 0 &&
                            m_gradeMostrada->idLinha == idLinhaEscolhida() &&
                            m_gradeMostrada->data == m_dataProducao;
    if (!mesmaGrade) {
        btnatualizarClick();
        return;
    }
    // Example: the grid's newest event is 120, and 121 and 122 arrive; they are put on top, and
    // 122 becomes the newest.
    LinhasLidas novas = lerMainTable(m_gradeMostrada->idMaisNovo);
    const bool preEtiquetaJaMostrada = std::ranges::any_of(novas.linhas, [this](const auto& linha) {
        return !linha.at(kColunaPreEtiqueta).isNull() &&
               m_gradeMostrada->preEtiquetas.contains(linha.at(kColunaPreEtiqueta).toText());
    });
    // A new event for a pre-label already shown may change weights on rows that are already
    // displayed, so the whole grid is reloaded.
    if (preEtiquetaJaMostrada) {
        btnatualizarClick();
        return;
    }
    if (novas.linhas.empty()) {
        return;
    }
    m_gradeMostrada->idMaisNovo = novas.idMaisNovo;
    lembrarLinhasMostradas(novas.linhas);
    // These two signals surround the insertion so a view can update its rows around the change.
    emit inserindoLinhas(int(novas.linhas.size()));
    m_grade.insert(m_grade.begin(), std::make_move_iterator(novas.linhas.begin()),
                   std::make_move_iterator(novas.linhas.end()));
    emit linhasInseridas();
}

void ModeloConsole::cbMonitorarClick(bool marcado) {
    m_monitorar = marcado;
    if (marcado) {
        // Turning monitoring on starts with an empty log; turning it off keeps what is there.
        m_monitor.clear();
    }
    emit alterado();
}

void ModeloConsole::definirReiniciaThread(bool marcado) {
    m_cbReiniciaThread = marcado;
    // The choice is also stored in the channel, which the running thread reads.
    m_canal->definirReiniciaProcessoAutomaticamente(marcado);
}

void ModeloConsole::adicionarLinhaMonitor(const QString& linha) {
    // While monitoring is off, lines from the thread are dropped and not buffered.
    if (!m_monitorar) {
        return;
    }
    m_monitor << linha;
    emit linhaMonitorAdicionada(linha);
}

void ModeloConsole::limparMonitor() {
    m_monitor.clear();
    emit alterado();
}

void ModeloConsole::definirStatus(const QString& texto) {
    m_status = texto;
    emit alterado();
}

// ---- the reading thread's factory

namespace {
FabricaThreadLeitura& fabricaInstalada() {
    // The factory stays empty until instalarFabricaThreadLeitura runs; btnInicioClick checks this
    // and warns the operator.
    static FabricaThreadLeitura fabrica;
    return fabrica;
}
}  // namespace

void instalarFabricaThreadLeitura(FabricaThreadLeitura fabrica) {
    fabricaInstalada() = std::move(fabrica);
}

const FabricaThreadLeitura& fabricaThreadLeitura() {
    return fabricaInstalada();
}

}  // namespace console
