#include "U_GeraEtiquetaProducao.h"

#include "NumeroCaixa.h"
#include "host/BancoDados.h"
#include "host/Operador.h"

#include <QLoggingCategory>
#include <thread>

namespace labels {
namespace {

Q_LOGGING_CATEGORY(lcTrabalho, "station.labels.job")

constexpr std::chrono::milliseconds kPausaAposImpressao{800};

std::mutex g_mutexEspera;
TGeraEtiquetaTesteira::Espera g_espera;

void esperarAposImpressao() {
    TGeraEtiquetaTesteira::Espera espera;
    {
        std::lock_guard trava(g_mutexEspera);
        espera = g_espera;
    }
    if (espera) {
        espera(kPausaAposImpressao);
    } else {
        std::this_thread::sleep_for(kPausaAposImpressao);
    }
}

}  // namespace

bool SinalProcesso::esperar(std::chrono::milliseconds limite) const {
    std::unique_lock trava(m_mutex);
    return m_condicao.wait_for(trava, limite, [this] { return m_terminado.load(); });
}

void SinalProcesso::esperar() const {
    std::unique_lock trava(m_mutex);
    m_condicao.wait(trava, [this] { return m_terminado.load(); });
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

void TGeraEtiquetaTesteira::definirEspera(Espera espera) {
    std::lock_guard trava(g_mutexEspera);
    g_espera = std::move(espera);
}

TGeraEtiquetaTesteira::TGeraEtiquetaTesteira(const TEtiqueta& etq, bool etqInterna)
    : etiqueta(etq), FprocessoTerminado(std::make_shared<SinalProcesso>()) {
    Q_UNUSED(etqInterna)  // internal labels are never asked for by this system
    etiqueta.Q_ParametrosAdicionais = nullptr;
    etiqueta.atualizarQuantidadeEtiquetasInternasImpressas = false;
    etiqueta.etiquetaInterna = false;
    const QString nome = etiqueta.dataBaseName.trimmed();
    dataBaseNameThread = nome.isEmpty() ? QString(host::kBancoDados) : nome;
}

TGeraEtiquetaTesteira::~TGeraEtiquetaTesteira() = default;

std::shared_ptr<SinalProcesso> TGeraEtiquetaTesteira::CriarEtq(const TEtiqueta& etq,
                                                               bool etqInterna) {
    std::unique_ptr<TGeraEtiquetaTesteira> trabalho(new TGeraEtiquetaTesteira(etq, etqInterna));
    std::shared_ptr<SinalProcesso> sinal = trabalho->FprocessoTerminado;
    std::thread([trabalho = std::move(trabalho)]() mutable {
        const std::shared_ptr<SinalProcesso> sinalDoTrabalho = trabalho->FprocessoTerminado;
        try {
            trabalho->Execute();
        } catch (const FimDoTrabalho&) {
            // The operator was told why.
        } catch (const std::exception& e) {
            qCWarning(lcTrabalho) << "label job ended by an error:" << e.what();
        }
        trabalho.reset();  // the job releases itself; the signal is set last of all
        sinalDoTrabalho->marcarTerminado();
    }).detach();
    return sinal;
}

void TGeraEtiquetaTesteira::Execute() {
    std::unique_lock<std::mutex> secao;
    if (!etiqueta.usaSpoolImpressora) {
        secao = std::unique_lock(SecaoCriticaImpressao());
    }

    etiqueta.iteracaoEtiquetas = 0;
    if (etiqueta.qtdEtiquetas <= 0) {
        etiqueta.qtdEtiquetas = 1;
    }
    const int copias = etiqueta.qtdEtiquetas;
    bool todasImpressas = true;
    for (int copia = 0; copia < copias; ++copia) {
        if (Terminated()) {
            return;
        }
        ++etiqueta.iteracaoEtiquetas;
        const bool isento = etiqueta.numeroCaixa.toUpper() == QLatin1String("ISENTO");
        if (!isento && (etiqueta.numeroCaixa.isEmpty() || etiqueta.iteracaoEtiquetas > 1)) {
            etiqueta.numeroCaixa = GerarNumeroCaixa();
        }
        if (etiqueta.imprimeTesteira) {
            if (ImprimirEtiqueta(false)) {
                ImprimirEtiqueta(true);
            } else {
                todasImpressas = false;
            }
        }
        if (etiquetaImpressa || !etiqueta.imprimeTesteira) {
            esperarAposImpressao();
        }
    }
    FprocessoTerminado->marcarImpressa(todasImpressas);
}

QString TGeraEtiquetaTesteira::GerarNumeroCaixa() {
    return labels::GerarNumeroCaixa(dataBaseNameThread, etiqueta.idLinhaProducao,
                                    etiqueta.codigoFabricaCodBar);
}

void TGeraEtiquetaTesteira::MostrarMensagem() {
    host::Operador::atual().mensagemPadrao(mensagemSincronizada, tamanhoFonteMsg, disparaSomErro);
}

void TGeraEtiquetaTesteira::Avisar(const QString& texto, int tamanhoFonte, bool somErro) {
    mensagemSincronizada = texto;
    tamanhoFonteMsg = tamanhoFonte;
    disparaSomErro = somErro;
    MostrarMensagem();
}

}  // namespace labels
