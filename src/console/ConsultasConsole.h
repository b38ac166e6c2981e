#pragma once

#include "ConsultaParametros.h"

namespace engine {
class Query;
}

// The statements of the console's design-time queries, on "Data_Base". Each routine gives
// the query its statement; binding and opening are the caller's.
namespace console {

// The lines of the combo box: the pseudo-line "TODAS" (id 0) and the user's active
// automated lines of the companies the session may use, ordered by description.
void montarQ_Empresa(engine::Query& consulta);
// The line's processes with manual output weighing; parameter ID_LINHA_PRODUCAO.
void montarQ_Processo(engine::Query& consulta);
// The grid: box events of a creation day (parameter data_criacao, a date) and a line
// (parameter id_linha_producao; 0 = every line) whose event id is above id_producao_minimo
// (0 = every event), newest first.
void montarMainTable(engine::Query& consulta);
// The error table: the 30 codes of the catalogue in code order, with the table texts and
// the two sample barcode texts.
void montarQ_ListError(engine::Query& consulta);

}  // namespace console
