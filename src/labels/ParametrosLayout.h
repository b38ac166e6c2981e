#pragma once

#include "U_EtiquetaZPL.h"

#include <QStringList>
#include <vector>

namespace labels {

struct TEtiqueta;

enum class EstiloLayout { Antigo, Novo };

// The layout parameters a label record offers to a layout's SQL: of the known parameters
// (29 for both styles, 4 more for new-style layouts), those whose name is among
// nomesNoSql (any case), in the known order, each with its data type and value. Values
// that need the database (MAQUINA, CODIGO_EMPRESA, EMPRESA, EMPRESA_CONECTADA) are read
// only when asked for; a database failure leaves by its error.
std::vector<TParametrosEtiqueta> ParametrosDoLayout(const TEtiqueta& etiqueta,
                                                    const QStringList& nomesNoSql,
                                                    EstiloLayout estilo);

}  // namespace labels
