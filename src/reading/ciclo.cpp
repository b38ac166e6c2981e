// The thread body: one box after the other until a stop, each ending as stored or as one
// coded error; an exception ends the thread after its row.

#include "TThreadLeitura.h"

#include "console/CanalConsole.h"
#include "console/CatalogoErros.h"
#include "engine/Errors.h"
#include "status/Contadores.h"

#include <QDeadlineTimer>

namespace reading {
namespace {
QString kTransacaoOk() {
    return QStringLiteral("200: Transação OK");
}
QString kPrefixoErro() {
    return QStringLiteral("400: ");
}
}  // namespace

void TThreadLeitura::LimparDadosCaixa() {
    reading::LimparDadosCaixa(m_caixa);
    // The scale's texts are the current box's only; a pending reader code stays for the
    // next event.
    m_canal->limpar(console::CanalConsole::Campo::vRetornoComPortBalanca);
    m_canal->limpar(console::CanalConsole::Campo::vRetornossClientBalanca);
}

void TThreadLeitura::definirUtilizaRendimento(double valor) {
    m_caixa.utiliza_rendimento = engine::Variant(valor);
}

void TThreadLeitura::definirIdioma(double idioma) {
    m_caixa.idioma = idioma;
}

void TThreadLeitura::Start() {
    m_iniciada = true;
    start();
}

void TThreadLeitura::Terminate() {
    {
        std::lock_guard trava(m_travaEspera);
        m_parar = true;
    }
    requestInterruption();
    m_acordar.notify_all();
    m_canal->acordarTodos();
}

bool TThreadLeitura::aguardarFim(std::chrono::milliseconds limite) {
    return !m_iniciada || wait(QDeadlineTimer(limite));
}

void TThreadLeitura::run() {
    const status::ProducaoRodando rodando(m_retrato);
    m_canal->Monitoragem(QStringLiteral("Inicio do Execute "));
    if (m_erroConfiguracao) {
        // The console cleared the flags when it started: set them again so it stops.
        m_canal->vErroThread = true;
        m_canal->vReiniciaThread = false;
    }
    Aguardando();
    try {
        if (!m_erroConfiguracao) {
            registrarEtiquetasPendentes();
        }
        while (!m_parar && !m_erroConfiguracao) {
            umEvento();
        }
    } catch (const std::exception& erro) {
        caminhoExcecao(QString::fromStdString(erro.what()));
    }
    m_esteira->fechar();
    m_parar = true;
}

void TThreadLeitura::registrarEtiquetasPendentes() {
    if (!m_producao) {
        return;
    }
    const std::vector<DadosCaixa> caixas = m_producao->RegistrarEtiquetasPendentes();
    for (const DadosCaixa& caixa : caixas) {
        m_canal->Monitoragem(caixa.vERRO +
                             QStringLiteral(" (pré-etiqueta %1)").arg(caixa.FNumeroCaixa));
    }
    if (!caixas.empty()) {
        m_canal->ExecutaBotaoAtualizar();
    }
}

void TThreadLeitura::umEvento() {
    LimparDadosCaixa();
    m_caixa.FRetorno = LerEventoEsteira();
    const status::MedidaCaixa medida(m_retrato, m_caixa);
    if (!m_caixa.FRetorno.isEmpty()) {
        Sincronizar();
        try {
            m_ciclo.VerificarEvento(m_caixa);
            if (m_caixa.vERRO.isEmpty() && m_opcoes.concluirCaixa(m_caixa)) {
                m_esteira->responder(kTransacaoOk());
                Aguardando();
                m_canal->ExecutaBotaoAtualizar();
            }
        } catch (const engine::ConnectionLost& perda) {
            // The database server ended the session (a restart): the box's stock entry and
            // success row went with the undone transaction, so the box fails with the reason
            // and the line goes on once the server answers again.
            // A server that stays away fails the box's error row too, which stops the line.
            m_caixa.vERRO = console::ERROR_9999() + QStringLiteral(": ") + perda.message();
        }
    }
    if (!m_caixa.vERRO.isEmpty()) {
        RegistrarErroCaixa();
    }
}

void TThreadLeitura::RegistrarErroCaixa() {
    // A failed label already has its row: the box is recorded once.
    const double id =
        m_caixa.idErroGravado > 0 ? m_caixa.idErroGravado : m_ciclo.GravarErroCaixa(m_caixa);
    if (m_caixa.vImprimiEtiquetaErro == 1) {
        m_opcoes.imprimirEtiquetaErro(m_retrato.etiquetaErro, 1, m_caixa.idiomaPadrao,
                                      QString::number(qint64(id)));
    }
    m_esteira->responder(kPrefixoErro() + m_caixa.vERRO);
    Aguardando();
    m_canal->ExecutaBotaoAtualizar();
}

void TThreadLeitura::caminhoExcecao(const QString& texto) {
    m_canal->vErroThread = true;
    m_canal->vReiniciaThread = m_canal->reiniciaProcessoAutomaticamente();
    m_canal->Monitoragem(m_caixa.vERRO.isEmpty()
                             ? console::ERROR_9999() + QStringLiteral(": ") + texto
                             : m_caixa.vERRO);
    QString falha;
    if (!m_ciclo.GravarErroExcecao(m_caixa, texto, &falha)) {
        m_canal->Monitoragem(
            QStringLiteral("Linha de exceção não gravada em ORVEX_PCP.PRODUCAO_AUTOMATICA "
                           "(pré-etiqueta %1): %2")
                .arg(m_caixa.FNumeroCaixa, falha));
    }
    m_canal->ExecutaBotaoAtualizar();
}

}  // namespace reading
