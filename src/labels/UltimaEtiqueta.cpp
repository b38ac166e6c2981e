/*
 * Keeps one process-wide copy of the last recorded label. Each registration replaces it, each read
 * returns a copy, and both happen under a single mutex.
 */
#include "UltimaEtiqueta.h"

#include <mutex>

namespace labels {
namespace {

std::mutex g_mutex;
std::optional<EtiquetaImpressa> g_ultima;  // under g_mutex

}  // namespace

void RegistrarEtiquetaImpressa(const QString& porta, const QByteArray& dados) {
    EtiquetaImpressa etiqueta{dados, porta, QDateTime::currentDateTime()};
    const std::lock_guard trava(g_mutex);
    g_ultima = std::move(etiqueta);
}

std::optional<EtiquetaImpressa> UltimaEtiquetaImpressa() {
    const std::lock_guard trava(g_mutex);
    return g_ultima;
}

}  // namespace labels
