// The reading thread's set-up: the console's rows, the thread's statements and the line's
// devices, opened on the console's thread; and their closing.

#include "Fornecedores.h"
#include "TThreadLeitura.h"
#include "host/BancoDados.h"

#include "ConsultasLeitura.h"
#include "console/CanalConsole.h"
#include "console/CatalogoErros.h"
#include "console/ModeloConsole.h"
#include "devices/Rotinas.h"
#include "engine/Errors.h"
#include "host/Operador.h"
#include "host/PaginaCodigo.h"
#include "host/RotinasEstacao.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace reading {
namespace {

QString kSemBalancas() {
    return QStringLiteral("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique.");
}
QString kSemPortaSerial() {
    return QStringLiteral("ATENÇÃO! Terminal sem porta serial configurada. Por favor verifique.");
}

// The order search's and the storing step's share of the console: the line's company, the
// selected process row, the station and its printer port.
ContextoProducao retratarProducao(const console::ModeloConsole& console,
                                  const RetratoConsole& retrato) {
    ContextoProducao producao;
    producao.linha.codigoEmpresa = double(retrato.codigoEmpresa);
    producao.gravacao.fornecedorEsteira = retrato.vEsteira;
    producao.gravacao.nomeTerminal = retrato.etiquetaErro.nomeTerminal;
    producao.gravacao.portaImpressora = retrato.etiquetaErro.portaImpressora;
    const engine::Query& processo = console.processos();
    if (processo.active() && !processo.Eof()) {
        const auto campo = [&processo](const char* nome) {
            return processo.FieldByName(QLatin1String(nome));
        };
        producao.linha.idProcesso = campo("ID_PROCESSO").asFloat();
        producao.gravacao.idProcesso = producao.linha.idProcesso;
        producao.gravacao.agruparProcesso = campo("AGRUPAR").asString();
        producao.gravacao.possuiProcessoIrmao = campo("POSSUI_PROCESSO_IRMAO").asFloat();
        producao.codigoAlmoxarifadoProcesso = campo("CODIGO_ALMOXARIFADO").asFloat();
    }
    return producao;
}

}  // namespace

RetratoConsole RetratarConsole(const console::ModeloConsole& console) {
    const engine::Query& linha = console.linhaAtual();
    const auto campo = [&linha](const char* nome) {
        return linha.FieldByName(QLatin1String(nome));
    };
    RetratoConsole retrato;
    retrato.idLinhaProducao = campo("ID_LINHA_PRODUCAO").asFloat();
    retrato.codigoEmpresa = campo("CODIGO_EMPRESA").asInteger();
    retrato.vEsteira = campo("FORNECEDOR_ESTEIRA_AUTOMAT").asString();
    if (campo("IMPRIME_ETIQUETA_ERRO").isNull()) {
        throw engine::Error(QStringLiteral("'' is not a valid integer value"));
    }
    retrato.vImprimiEtiquetaErro = int(campo("IMPRIME_ETIQUETA_ERRO").asInteger());
    retrato.hostAutomatizacao = campo("HOST_AUTOMATIZACAO").asString().trimmed();
    retrato.portAutomatizacao = int(campo("PORT_AUTOMATIZACAO").asInteger());
    retrato.vHabilitado_UE =
        !console.parametros().isEmpty() &&
        console.parametros().FieldByName(QStringLiteral("HABILITADO_UE")).asInteger() == 1;
    retrato.estacao = console.canal()->estacao();
    retrato.etiquetaErro.idLayoutPreEtqErro = campo("ID_LAYOUT_PRE_ETQ_ERRO").asFloat();
    retrato.etiquetaErro.nomeTerminal = console.nomeEstacao();
    if (const engine::Query* producao = console.parametrosProducao();
        producao && !producao->isEmpty()) {
        retrato.etiquetaErro.portaImpressora =
            producao->FieldByName(QStringLiteral("PORTA_IMPRESSORA_1")).asString();
    }
    retrato.producao = retratarProducao(console, retrato);
    return retrato;
}

void instalarFabricaLeitura(OpcoesLeitura opcoes) {
    console::instalarFabricaThreadLeitura(
        [opcoes = std::move(opcoes)](
            console::ModeloConsole& console,
            std::shared_ptr<console::CanalConsole> canal) -> console::ThreadLeitura* {
            return TThreadLeitura::Create(console, std::move(canal), opcoes);
        });
}

TThreadLeitura::TThreadLeitura(RetratoConsole retrato, std::shared_ptr<console::CanalConsole> canal,
                               OpcoesLeitura opcoes)
    : m_retrato(std::move(retrato)),
      m_canal(std::move(canal)),
      m_opcoes(std::move(opcoes)),
      m_ciclo(m_retrato.vEsteira) {
    if (!m_opcoes.concluirCaixa) {
        m_producao = std::make_unique<ProducaoCaixa>(m_ciclo, m_retrato.producao,
                                                     [this] { return m_parar.load(); });
        m_opcoes.concluirCaixa = [producao = m_producao.get()](DadosCaixa& caixa) {
            return producao->Concluir(caixa);
        };
    }
    m_caixa.vImprimiEtiquetaErro = m_retrato.vImprimiEtiquetaErro;
    connect(this, &QThread::finished, this, &TThreadLeitura::aoTerminarExecucao,
            Qt::QueuedConnection);
}

TThreadLeitura::~TThreadLeitura() {
    liberarDispositivos();
}

TThreadLeitura* TThreadLeitura::Create(console::ModeloConsole& console,
                                       std::shared_ptr<console::CanalConsole> canal,
                                       const OpcoesLeitura& opcoes) {
    std::unique_ptr<TThreadLeitura> thread(
        new TThreadLeitura(RetratarConsole(console), std::move(canal), opcoes));
    thread->m_esteira = criarEsteira(thread->m_retrato.vEsteira, thread->contextoEsteira());
    if (thread->m_esteira) {
        return thread->m_esteira->abrir() ? thread.release() : nullptr;
    }
    if (!thread->VerificarPerifericos()) {
        return nullptr;
    }
    return thread.release();
}

ContextoEsteira TThreadLeitura::contextoEsteira() {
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
        .esperar = [this](std::chrono::milliseconds tempo) { esperar(tempo); },
        .falhaConfiguracao = [this](const QString& erro,
                                    bool gravarLinha) { falhaConfiguracao(erro, gravarLinha); },
    };
}

bool TThreadLeitura::VerificarPerifericos() {
    return abrirLeitorEBalanca();
}

// The device handlers name the thread object as their context: a device that outlives it
// (its deletion is queued) never calls into a freed thread.

// ---- serial reader with a serial or IP scale

bool TThreadLeitura::abrirLeitorEBalanca() {
    using Campo = console::CanalConsole::Campo;
    ComPortLeitor = new devices::TPortaSerial;
    DataPacketLeitor = new devices::TPacoteDados;
    connect(DataPacketLeitor, &devices::TPacoteDados::pacote, this, [this](const QString& pacote) {
        m_canal->definir(Campo::vRetornoComPortLeitor, devices::Aparar(pacote));
    });

    const QString estacao = host::NomeMaquina();
    engine::Query Q_Balanca{host::kBancoDados};
    montarQ_Balanca(Q_Balanca);
    Q_Balanca.ParamByName(QStringLiteral("NOME_ESTACAO")).setAsString(estacao);
    Q_Balanca.ParamByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(m_retrato.codigoEmpresa);
    Q_Balanca.Open();
    if (Q_Balanca.isEmpty()) {
        advertir(kSemBalancas());
        return false;
    }

    ComPortBalanca = new devices::TPortaSerial;
    DataPacketBalanca = new devices::TPacoteDados;
    connect(DataPacketBalanca, &devices::TPacoteDados::pacote, this, [this](const QString& pacote) {
        m_canal->definir(Campo::vRetornoComPortBalanca, devices::Aparar(pacote));
    });
    ssClientBalanca = new devices::TSocketCliente;
    connect(ssClientBalanca, &QTcpSocket::readyRead, this, [this] {
        m_canal->anexar(Campo::vRetornossClientBalanca,
                        host::daPaginaCodigo(ssClientBalanca->readAll()));
    });

    parametrizado = true;
    parametroPeriferico = devices::CarregarParametrizacaoPeriferico(
        m_retrato.codigoEmpresa, estacao,
        Q_Balanca.FieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asInteger());
    if (parametroPeriferico.TerminalSemPortaSerial != 0) {
        advertir(kSemPortaSerial());
        return false;
    }
    CriaListaBalanca();
    SetarConfiguracaoLeitor();
    if (parametroPeriferico.TipoRotinaBalanca == QLatin1String("G")) {
        SetarConfiguracaoBalancaGenerica();
    }
    pesagemAtiva = false;
    SetarConfiguracaoBalanca();
    return true;
}

void TThreadLeitura::CriaListaBalanca() {
    if (m_listaCriada) {
        return;
    }
    m_listaCriada = true;
    const QString estacao = host::NomeMaquina();
    engine::Query Q_ListaBalanca{host::kBancoDados};
    montarQ_ListaBalanca(Q_ListaBalanca);
    Q_ListaBalanca.ParamByName(QStringLiteral("CODIGO_EMPRESA"))
        .setAsInteger(m_retrato.codigoEmpresa);
    Q_ListaBalanca.ParamByName(QStringLiteral("NOME_ESTACAO")).setAsString(estacao);
    Q_ListaBalanca.Open();
    for (; !Q_ListaBalanca.Eof(); Q_ListaBalanca.Next()) {
        // Each entry's own record decides its kind; the thread's record stays the default
        // scale's, which the later steps apply.
        const devices::TParametrizacaoPeriferico item = devices::CarregarParametrizacaoPeriferico(
            m_retrato.codigoEmpresa, estacao,
            Q_ListaBalanca.FieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asInteger());
        const QString porta = Q_ListaBalanca.FieldByName(QStringLiteral("PORTA")).asString();
        if (item.balancaComunicacao == QLatin1String("S")) {
            FListaDeBalanca.emplace_back(porta, new devices::TPortaSerial);
        } else if (item.balancaComunicacao == QLatin1String("I")) {
            FListaDeBalanca.emplace_back(porta, new devices::TSocketCliente);
        }
    }
}

QObject* TThreadLeitura::PortaBalanca(const QString& porta) const {
    for (const auto& [nome, componente] : FListaDeBalanca) {
        if (nome.compare(porta, Qt::CaseInsensitive) == 0) {
            return componente;
        }
    }
    return nullptr;
}

void TThreadLeitura::SetarConfiguracaoLeitor() {
    devices::ConfigurarPortaLeitor(ComPortLeitor, DataPacketLeitor, parametroPeriferico);
}

void TThreadLeitura::SetarConfiguracaoBalancaGenerica() {
    const devices::TParametrizacaoPeriferico& p = parametroPeriferico;
    objBalanca.FPosicaoCaracterEstabilizacao = qint16(p.PosicoesInicioEstab);
    objBalanca.FCaracterPesoEstavel = p.CaracterEstab;
    objBalanca.FPosicaoInicioPeso = qint16(p.PosicoesInicioPeso);
    objBalanca.FTamanhoPeso = qint16(p.TamanhoString);
    objBalanca.FCasasDecimaisPeso = qint16(p.NumeroDecimais);
    objBalanca.FUtilizaEstabilizacaoBalanca = qint16(p.UtilizaEstabilizacaoBalanca);
    objBalanca.FQuantidadeVerificacoesPeso = qint16(p.QuantidadeVerificacaoPeso);
    objBalanca.FUtilizaProtocoloPrt1 = p.protocoloBalancaPrix == 1;
    objBalanca.FTamanhoBuffer = qint16(p.TamanhoBuffer);
    objBalanca.FCaracterInicioString = p.CaracterInicio;
}

void TThreadLeitura::SetarConfiguracaoBalanca() {
    if (parametroPeriferico.balancaComunicacao == QLatin1String("S")) {
        devices::FecharComunicacao(ssClientBalanca);
        // The default item's port names the component; without one, the thread's own port.
        if (auto* daLista = qobject_cast<devices::TPortaSerial*>(
                PortaBalanca(parametroPeriferico.PortaComunicacao))) {
            ComPortBalanca->deleteLater();
            ComPortBalanca = daLista;
        }
        DataPacketBalanca->setPorta(ComPortBalanca);
        const auto caractere = [](int codigo) {
            return codigo == 0 ? QString() : QString(QChar(codigo));
        };
        DataPacketBalanca->setInicio(caractere(parametroPeriferico.CaracterInicio));
        DataPacketBalanca->setFim(caractere(parametroPeriferico.CaracterFim));
        devices::ConfigurarPortaBalanca(ComPortBalanca, parametroPeriferico);
        devices::DetectarPortaBalanca(parametroPeriferico, *ComPortBalanca);
    } else if (parametroPeriferico.balancaComunicacao == QLatin1String("I") &&
               ssClientBalanca->state() != QAbstractSocket::ConnectedState) {
        devices::FecharComunicacao(ComPortBalanca);
        devices::ConfigurarPortaBalanca(ssClientBalanca, parametroPeriferico);
        devices::VerificarConexaoSocket(ssClientBalanca);
    }
}

// A fatal set-up error: the console stops when the thread ends, which it does before its
// first box. The row carries the console's line so the line's grid shows it.
void TThreadLeitura::falhaConfiguracao(const QString& erro, bool gravarLinha) {
    m_caixa.vERRO = erro;
    m_erroConfiguracao = true;
    m_canal->vErroThread = true;
    m_canal->vReiniciaThread = false;
    if (!gravarLinha) {
        return;
    }
    engine::Query Q_InsereProducao_Automatica{host::kBancoDados};
    montarQ_InsereProducao_Automatica(Q_InsereProducao_Automatica);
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
    m_desconectado = true;
    if (m_esteira) {
        m_esteira->desconectar();
        return;
    }
    pesagemAtiva = false;
    fecharDispositivos();
}

void TThreadLeitura::fecharDispositivos() {
    if (m_esteira) {
        m_esteira->fechar();
    }
    for (QObject* componente :
         std::initializer_list<QObject*>{ComPortLeitor, ComPortBalanca, ssClientBalanca}) {
        devices::FecharComunicacao(componente);
    }
}

void TThreadLeitura::liberarDispositivos() {
    if (m_esteira) {
        m_esteira->liberar();
    }
    for (auto& [porta, componente] : FListaDeBalanca) {
        if (componente == ComPortBalanca) {
            ComPortBalanca = nullptr;  // deleted with the list
        }
        componente->deleteLater();
    }
    FListaDeBalanca.clear();
    for (QObject* componente : std::initializer_list<QObject*>{
             DataPacketLeitor, DataPacketBalanca, ComPortLeitor, ComPortBalanca, ssClientBalanca}) {
        if (componente) {
            componente->deleteLater();
        }
    }
    DataPacketLeitor = DataPacketBalanca = nullptr;
    ComPortLeitor = ComPortBalanca = nullptr;
    ssClientBalanca = nullptr;
}

void TThreadLeitura::aoTerminarExecucao() {
    wait();
    liberarDispositivos();
    executarAoTerminar();
    deleteLater();
}

}  // namespace reading
