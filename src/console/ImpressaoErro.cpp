/*
 * Builds the label record for an error pre-label and prints it through a label job, blocking until
 * the job reports whether the label came out.
 */
#include "ImpressaoErro.h"

#include "host/BancoDados.h"
#include "host/RotinasBanco.h"
#include "labels/U_GeraEtiquetaProducao.h"

#include <QLoggingCategory>

namespace console {
namespace {
Q_LOGGING_CATEGORY(lcEtiquetaErro, "station.console.errorlabel")

constexpr double kIdiomaPadrao = 14;
}  // namespace

labels::TEtiqueta EtiquetaErro(const OrigemEtiquetaErro& origem, int qtd, double idioma,
                               const QString& NumeroCaixa) {
    labels::TEtiqueta etiqueta;
    etiqueta.portaImpressora = origem.portaImpressora.trimmed();
    etiqueta.idLayoutImpressao = origem.idLayoutPreEtqErro;
    etiqueta.idLayoutImpressaoSecundaria = 0;
    etiqueta.codigoEmpresa = host::EmpresaAtual();
    // An idioma of 0 means no language was chosen, so 14 is used instead.
    etiqueta.idIdioma = engine::Variant(idioma == 0 ? kIdiomaPadrao : idioma);
    etiqueta.qtdEtiquetas = qtd;
    etiqueta.numeroCaixa = NumeroCaixa;
    etiqueta.dataBaseName = host::kBancoDados;
    etiqueta.nomeTerminal = origem.nomeTerminal;
    etiqueta.usaSpoolImpressora = true;
    etiqueta.imprimeTesteira = true;
    return etiqueta;
}

bool ImpressaoErro(const OrigemEtiquetaErro& origem, int qtd, double idioma,
                   const QString& NumeroCaixa) {
    try {
        // CriarEtq hands back a signal object for the job.
        const auto sinal =
            labels::TGeraEtiquetaTesteira::CriarEtq(EtiquetaErro(origem, qtd, idioma, NumeroCaixa));
        // esperar blocks this thread until the job ends, so the result read next is final.
        sinal->esperar();
        return sinal->etiquetaImpressa();
    } catch (const std::exception& erro) {
        // Not shown to the operator; kept in the log so a missing error label can be traced.
        qCWarning(lcEtiquetaErro) << "error label not printed:" << erro.what();
        return false;
    }
}

}  // namespace console
