#pragma once

#include <QString>
#include <optional>

namespace devices {

// The text without the characters up to U+0020 (blanks and control characters such as STX,
// CR and LF) at both ends, as the station's platform trims.
QString Aparar(const QString& texto);

// The characters 0 to 9 of the text, in order.
QString SomenteDigitos(const QString& texto);

// The number written in the text with the workstation's decimal separator, blanks around it
// skipped. Any other separator (a thousands separator, a '.' that is not the decimal one)
// makes the text no number, as does a text that is not finite.
std::optional<double> ConverterNumero(const QString& texto);

// The number written in the text with the workstation's separators: the thousands
// separator is dropped and the decimal separator read as such. A text that is not a finite
// number ("1e999", "nan", "inf", digits beyond a double's range) yields the default; any
// other text of digits converts.
double TextoParaReal(const QString& texto, double padrao);

}  // namespace devices
