#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace labels {

// A label as a printer port took it: the bytes written, the port, and when.
struct EtiquetaImpressa {
    QByteArray dados;
    QString porta;
    QDateTime quando;
};

// Notes the label a printer port has just taken whole (see PortaImpressora::fechar), so
// that the console can show it. Process-wide; any thread may call.
void RegistrarEtiquetaImpressa(const QString& porta, const QByteArray& dados);

// The label a printer port took last in this process, if any. Any thread may call.
std::optional<EtiquetaImpressa> UltimaEtiquetaImpressa();

}  // namespace labels
