/*
 * Finds a server routine by qualified name, in any letter case, and gives null when none matches.
 */
#include "ServerObjects.h"

namespace engine {

const ServerFunction* ServerObjects::find(const QString& qualifiedName) const {
    // The name is upper-cased before lookup, because the map keys are upper case. For example,
    // "orvex.pkg_orvex.get_empresa" finds the same entry as the upper-case name.
    const auto found = functions.find(qualifiedName.toUpper());
    return found == functions.end() ? nullptr : &found->second;
}

}  // namespace engine
