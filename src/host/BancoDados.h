#pragma once

#include <QLatin1StringView>

namespace host {

// The database every query of the station names: the connection the library adopts from
// the ERP host (names compare without regard to case).
inline constexpr QLatin1StringView kBancoDados{"Data_Base"};

}  // namespace host
