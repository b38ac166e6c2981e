#pragma once

#include "Variant.h"

#include <vector>

namespace engine::oracle {

// Oracle's built-in functions of the subset, on plain values. A Null argument where
// Oracle gives Null gives Null; an empty text result is Null, as in Oracle.
Variant nvl(const std::vector<Variant>& args);
Variant decode(const std::vector<Variant>& args);
Variant trunc(const std::vector<Variant>& args);   // numbers, or dates with 'DD'/'MM'/'YYYY'
Variant toChar(const std::vector<Variant>& args);  // dates, numbers, NLS argument
Variant lpad(const std::vector<Variant>& args);
Variant rpad(const std::vector<Variant>& args);
Variant substr(const std::vector<Variant>& args);
Variant instr(const std::vector<Variant>& args);

}  // namespace engine::oracle
