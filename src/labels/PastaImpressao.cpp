/*
 * Returns the private print folder that host::ProvidenciarPastaPrivada provides for "ORVEX-",
 * raising ErroEtiqueta with the path and reason when it fails.
 */
#include "PastaImpressao.h"

#include "U_EtiquetaZPL.h"
#include "host/PastaPrivada.h"

namespace labels {

QString PastaImpressao() {
    const host::PastaPrivada pasta = host::ProvidenciarPastaPrivada(QStringLiteral("ORVEX-"));
    if (!pasta.falha.isEmpty()) {
        throw ErroEtiqueta(QStringLiteral("Pasta de impressão ") + pasta.caminho +
                           QStringLiteral(": ") + pasta.falha);
    }
    return pasta.caminho;
}

}  // namespace labels
