#pragma once

#include "host/RegistroPesagem.h"

#include <QString>
#include <optional>
#include <vector>

// The console's view of a box's weighing record: the record of a grid row's event, read
// from "Data_Base", and its fields as the operator reads them. The key is not needed to show
// a record and is never read here.
namespace console {

// A weighing record as stored: the columns its hash covers, and the hash.
struct RegistroPesagemLido {
    host::pesagem::Registro registro;
    QString hash;
};

// The weighing record of the event row idProducaoAutomatica (ID_PRODUCAO_AUTOMATICA); none
// when the event has no record (an event that was no weighing, or older than the records).
// Raises the database's error. Main thread.
std::optional<RegistroPesagemLido> RegistroPesagemDoEvento(double idProducaoAutomatica);

// The device's text with each character that does not print written as its name between
// angle brackets: "<STX>", "<CR>", "<LF>", "<NUL>"; other unprintable characters as
// "<U+200B>". Printable text stays as it is.
QString textoVisivel(const QString& texto);

// One line of the record as the console shows it.
struct CampoRegistro {
    QString titulo;
    QString valor;
    bool longo = false;  // may need several lines (the device's text)
};

// The record's fields in the order shown: station, sequence, server time, the device's text
// as received (decoded when kept as base64, made visible), gross, tare and net weights,
// pre-label, box number, outcome and hash. Weights with three decimals and the process's
// separators, as the grid shows them.
std::vector<CampoRegistro> camposDoRegistro(const RegistroPesagemLido& lido);

// What the console shows for an event without a weighing record.
QString textoSemRegistro();

}  // namespace console
