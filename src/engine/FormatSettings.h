#pragma once

#include <QChar>
#include <QString>

namespace engine {

// The process-wide number and date formats (the workstation's separators, the short
// date format). Set once when the library loads; read from any thread afterwards.
struct FormatSettings {
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy");  // Qt pattern of "dd/mm/yyyy"
    QString longTimeFormat = QStringLiteral("hh:mm:ss");

    static const FormatSettings& current();
    static void setCurrent(const FormatSettings& settings);
};

}  // namespace engine
