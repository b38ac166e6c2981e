#pragma once

namespace reading {

// A weight in kg as the station compares and stores it: 3 decimals, halves away from zero,
// decided on the decimal value (20.850 - 0.450 is 20.400, and 1.0005 rounds up).
double ArredondarPeso(double quilos);

}  // namespace reading
