#pragma once

#include <QString>

namespace labels {

// A whole number written with a numeric picture: 0 is a digit always written (leading
// zeros), # a digit written only when the number has it, any other character is copied
// as it stands. A number with more digits than the picture is written in full, never cut:
// 4711 with "00000000" is "00004711", 123456789 with "00000000" is "123456789".
QString FormatarComPicture(qint64 numero, const QString& picture);

// The box number of a line's box: the next value of ORVEX_PCP.SQ_NUMERO_CAIXA written with
// the company's box-number picture ("00000000" when it has none), followed by the line's
// factory code written as "000" when the company's numbering asks for it. Queries run on
// the database name given. codigoFabrica receives the factory code the line holds; when
// that read fails it keeps what it held. Returns an empty text on any failure (no message);
// the sequence value taken may then be lost. Safe from any thread.
QString GerarNumeroCaixa(const QString& nomeBanco, double idLinhaProducao, QString& codigoFabrica);

}  // namespace labels
