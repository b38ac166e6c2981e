#pragma once

#include <QProcessEnvironment>

namespace host {

// The environment of every program the station starts: the station's own, without the
// secrets it was given (database and role passwords, and where their files are), which a
// child has no use for and could leak.
QProcessEnvironment AmbienteFilho();

}  // namespace host
