#pragma once

#include "engine/Errors.h"
#include "engine/Variant.h"

#include <QString>
#include <memory>
#include <vector>

namespace engine {
class Query;
}

namespace labels {

// A failure of a print that the operator reads as it stands.
class ErroEtiqueta : public engine::Error {
public:
    using engine::Error::Error;
};

// Data type given to a layout's SQL parameter before binding. The ordinals are the ones
// the binding error message shows.
enum class TFieldType : int {
    ftUnknown = 0,
    ftString = 1,
    ftInteger = 3,
    ftFloat = 6,
    ftDate = 9,
    ftDateTime = 11,
};

// One named, typed value that a new-style layout's SQL may ask for.
struct TParametrosEtiqueta {
    QString nome;           // as written in the layout's SQL; compared without regard to case
    engine::Variant valor;  // may be Null or unassigned
    TFieldType tipoDados = TFieldType::ftUnknown;
};
using PParametrosEtiqueta = TParametrosEtiqueta*;

// One column of a layout's result row, by display name, and its text.
struct ColunaZPL {
    QString nome;
    QString texto;
};

// The parameter values of one label, and the printing of a new-style layout with them.
// The list owns its records; duplicate names are allowed and look-ups return the first.
// Lives for one label, on one thread.
class TParametrosEtiquetaList {
public:
    TParametrosEtiquetaList() = default;
    TParametrosEtiquetaList(const TParametrosEtiquetaList&) = delete;
    TParametrosEtiquetaList& operator=(const TParametrosEtiquetaList&) = delete;

    // Appends the record and takes ownership of it; returns its index.
    int Add(std::unique_ptr<TParametrosEtiqueta> Value);
    PParametrosEtiqueta Get(int Index) const;
    int Count() const { return static_cast<int>(m_itens.size()); }
    // The first record whose name equals ParamName in upper case; null when none does.
    PParametrosEtiqueta GetParam(const QString& ParamName) const;

    // Prints new-style layout idLayout (NOVO_LAYOUT = 1 of ORVEX_VEN.LAYOUT_EXP): picks the
    // template of the printer resolution (resolucao "1", "2", "3" for 203, 300, 600 dpi;
    // empty = the station's), runs the layout's SQL (or sqlFixa when not empty) with this
    // list's values, and sends one filled template per row to the port, stamping the
    // layout's use once per row. Returns true when every row was sent. Raises ErroEtiqueta
    // (or the database's error) on any failure, also when the resolution has no template
    // or the SQL returns no row, since then no label was printed; rows already sent stay
    // printed.
    bool ImprimirZPL(const QString& portaImpressora, const QString& sqlFixa, double idLayout,
                     const QString& resolucao) const;

private:
    std::vector<std::unique_ptr<TParametrosEtiqueta>> m_itens;
};

// Fills a ZPL template with one result row: for each column in order, "<<NAME>>" and then
// "<<UNICODE NAME>>" are replaced (each only when it occurs in the exact case; then every
// occurrence in any case is replaced) by the column's text, or by the text decoded from
// its hexadecimal UTF-16LE form for the UNICODE placeholder. A value stays data: its "^"
// and "~" are hex-escaped inside a field with ^FH and become spaces anywhere else.
QString PreencherModeloZPL(const QString& modelo, const std::vector<ColunaZPL>& colunas);

// Writes one text to a printer port (see PortaImpressora) as UTF-8 followed by CR LF. Does nothing
// when the text is blank. Raises ErroEtiqueta with the message of the step that failed.
void EnviarImpressora(const QString& texto, const QString& portaImpressora);

// The record's value converted to its data type (Null stays Null); raises when it does not
// convert or the type is unknown.
engine::Variant ValorTipado(const TParametrosEtiqueta& parametro);

// The message of a label whose data query returned no row: every parameter of the query
// with its value, then their count.
QString MensagemSemDados(const QString& id, engine::Query& dados);

// The label printer resolution of this station and company ("1", "2", "3" for 203, 300,
// 600 dpi); "1" when the station has no scale parameters.
QString ResolucaoDaEstacao();

// A layout id as the messages write it: a float in the default format ("12", "12,5").
QString TextoIdLayout(double idLayout);

}  // namespace labels
