#pragma once

// The loopback line protocol between the OPC library and the PLC simulator. One request
// per line, one reply per request (ITEMS: a count line, then one line per name):
//
//   HELLO <server>              -> OK | ERR     (ERR: not this PLC's server name)
//   ITEMS                       -> OK <n>, then n lines, one tag name each
//   ADD <name>                  -> OK <handle> | ERR
//   READ <handle>               -> E <filetime> | I <filetime> <int> | R <filetime> <real>
//                                  | S <filetime> <text> | ERR
//   WRITE <handle> I <int>      -> OK | ERR
//   WRITE <handle> S <text>     -> OK | ERR
//
// Handles are positive decimal integers; <filetime> is the 100 ns count since 1601-01-01
// UTC; texts are 8-bit, the station's code page, and never hold CR, LF or NUL.

#include "devices/InterfaceOpc.h"

#include <optional>
#include <string>
#include <string_view>

namespace opc {

// True when the text may travel in a line: no CR, LF or NUL.
bool cabeNaLinha(std::string_view texto);

// The file time of this moment.
int64_t horarioArquivoAgora();

// A value with its time, as READ answers it; the text of a text value is cut at its NUL.
std::string formatarLeitura(const VarianteOpc& valor, int64_t horario);
// The answer to READ; false for ERR or a garbled line.
bool interpretarLeitura(std::string_view linha, VarianteOpc* valor, int64_t* horario);

// "I <int>" or "S <text>", the value part of WRITE; empty when the value cannot be written
// (empty or real variant, a text that does not fit in a line).
std::string formatarValorEscrita(const VarianteOpc& valor);
// The value part of WRITE; nothing when garbled.
std::optional<VarianteOpc> interpretarValorEscrita(std::string_view texto);

// A text variant from 8-bit text, cut to the variant's room.
VarianteOpc varianteDeTexto(std::string_view texto);
// An integer variant.
VarianteOpc varianteDeInteiro(int32_t inteiro);

// A decimal integer, the whole text and nothing else.
std::optional<int64_t> inteiroDecimal(std::string_view texto);

}  // namespace opc
