#pragma once

#include <QByteArray>
#include <QString>

namespace host {

// The station's 8-bit code page, in which print files and port text are written and the
// devices' text is read: the
// encoding named by the setting STATION_CODE_PAGE (environment), Windows-1252 when the
// setting is empty or names an encoding this platform does not know.
QByteArray paraPaginaCodigo(const QString& texto);
QString daPaginaCodigo(const QByteArray& bytes);

}  // namespace host
