/*
 * Builds the console's preview of the last printed label, with three outcomes: no label since
 * start, a label with no ZPL format, or the first ZPL format drawn at the station's dpi. Each
 * outcome fills the description; only the last fills the image, and later formats in the same
 * label are not drawn.
 */
#include "PreviaEtiqueta.h"

#include "labels/DesenhoZpl.h"
#include "labels/U_EtiquetaZPL.h"
#include "labels/UltimaEtiqueta.h"

namespace console {

PreviaEtiqueta PreviaUltimaEtiqueta() {
    const std::optional<labels::EtiquetaImpressa> etiqueta = labels::UltimaEtiquetaImpressa();
    if (!etiqueta) {
        return {QImage(), QStringLiteral("Nenhuma etiqueta impressa desde que a estação abriu.")};
    }
    const std::vector<labels::RotuloZpl> rotulos = labels::LerZpl(etiqueta->dados);
    const QString quando = etiqueta->quando.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (rotulos.empty()) {
        return {QImage(),
                QStringLiteral("A última etiqueta (%1, %2) não tem formato ZPL para mostrar.")
                    .arg(quando, etiqueta->porta)};
    }
    const int dpi = labels::DpiDaResolucao(labels::ResolucaoDaEstacao());
    return {labels::DesenharRotuloZpl(rotulos.front(), dpi),
            QStringLiteral("Última etiqueta impressa: %1, %2, %3 dpi")
                .arg(quando, etiqueta->porta)
                .arg(dpi)};
}

}  // namespace console
