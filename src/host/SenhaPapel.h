#pragma once

#include <QString>

namespace host {

// The password of the application role ORVEX_USER, a protected setting of the
// installation: the file named by STATION_ROLE_PASSWORD_FILE, a regular file of the current
// user that no one else may read, holding capital letters and digits only. There is no
// default. Raises engine::Error when the setting is missing, unprotected or malformed; the
// message never contains the password.
QString lerSenhaPapel();

}  // namespace host
