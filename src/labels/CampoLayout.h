#pragma once

#include <QString>

namespace labels {

// One field definition of an old-style layout (ORVEX_VEN.LAYOUT_EXP_CAMPO with its record's
// ORDEM and FIXO).
struct DefinicaoCampo {
    int ordemRegistro = 0;
    QString tipo;      // "V" a column of the layout's SQL, "U" the same in hexadecimal UTF-16LE,
                       // anything else fixed text
    QString formato;   // TO_CHAR format of numbers and dates
    int tamanho = 0;   // width to pad to
    QString conteudo;  // the fixed text, or the column's name
    bool eliminaEspacoVazio = false;  // trim instead of pad
    bool fixo = false;                // the record has fixed-width fields
};

// Kind of the data query's column that a V or U field names.
enum class TipoColunaDados { Numero, DataHora, Texto, Outro };

bool ehCampoDeColuna(const DefinicaoCampo& campo);

// The column expression of one field for the statement built around the layout's SQL,
// named "X" + ordemRegistro (+ "UNICODE" for a U field). Fixed text is an SQL string
// literal, a column name a quoted identifier (quotes doubled in both); numbers are written
// with comma as decimal and dot as group separator. Empty for a column of another kind.
QString AdicionarCampoLayout(const DefinicaoCampo& campo, TipoColunaDados tipoColuna);

}  // namespace labels
