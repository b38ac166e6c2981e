#include "Peso.h"

#include <cmath>

namespace reading {

double ArredondarPeso(double quilos) {
    // First to the nanogram, which drops the binary noise of a decimal value (1.0005 is
    // stored as 1.000499999...), then to the gram, halves away from zero.
    const double milesimos = std::round(quilos * 1e9) / 1e6;
    return std::round(milesimos) / 1e3;
}

}  // namespace reading
