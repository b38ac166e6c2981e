/*
 * Takes a fresh copy of the process environment at each call and removes the four secret variables
 * by name; a name that is not set is simply absent.
 */
#include "AmbienteFilho.h"

namespace host {

QProcessEnvironment AmbienteFilho() {
    static const char* const kSegredos[] = {
        "PGPASSWORD",
        "PGPASSFILE",
        "STATION_ROLE_PASSWORD",
        "STATION_ROLE_PASSWORD_FILE",
    };
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    for (const char* segredo : kSegredos) {
        ambiente.remove(QLatin1String(segredo));
    }
    return ambiente;
}

}  // namespace host
