#pragma once

namespace engine {
class Query;
}

// The reading thread's statements. Each routine gives the query its statement; binding and
// opening are the caller's.
namespace reading {

// Whether a pre-label already has a stock entry (a box weighed twice); parameter
// id_pre_etiqueta.
void montarCaixaProduzida(engine::Query& consulta);

// A pre-label with its line's company; parameter id_pre_etiqueta.
void montarPreEtiquetaLinha(engine::Query& consulta);

// The line's columns when it is active, automated and assigned to the database user;
// parameter id_linha_producao.
void montarQ_LinhaProducao(engine::Query& consulta);

// One row of the automation log; every column but the creation date and user is a
// parameter named as its column, and each must be bound (Null for none). The event string
// is stored cut to the column's 200 characters.
void montarQ_InsereProducao_Automatica(engine::Query& consulta);

// The id of the next row of the automation log (its sequence's next value).
double proximoIdProducaoAutomatica();

}  // namespace reading
