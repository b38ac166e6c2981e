#pragma once

#include <QString>

namespace devices {

// The text without the characters up to U+0020 (blanks and control characters such as STX,
// CR and LF) at both ends, as the station's platform trims.
QString Aparar(const QString& texto);

// The characters 0 to 9 of the text, in order.
QString SomenteDigitos(const QString& texto);

// The number written in the text with the workstation's separators: the thousands
// separator is dropped and the decimal separator read as such. A text that does not
// convert yields the default; a text of digits always converts.
double TextoParaReal(const QString& texto, double padrao);

}  // namespace devices
