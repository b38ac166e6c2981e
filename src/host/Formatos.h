#pragma once

#include <QString>

namespace host {

// Sets the process-wide formats (engine::FormatSettings) when the library loads: the short
// date format "dd/mm/yyyy" and the workstation's decimal and thousands separators. The
// setting STATION_NUMBER_LOCALE (environment, a locale name such as "pt_BR") fixes the
// separators; without it they are the workstation locale's.
void aplicarFormatosProcesso();

// A number written as the format "#,##0.00" writes it (with `casasDecimais` decimals):
// the process's thousands and decimal separators, rounded half away from zero.
QString formatarNumero(double valor, int casasDecimais);

}  // namespace host
