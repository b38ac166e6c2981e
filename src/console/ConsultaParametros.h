#pragma once

namespace engine {
class Query;
}  // namespace engine

namespace console {

// The company's production parameters; parameter codigo_empresa. The console shows them and
// the order search reads its own fresh copy.
void montarQ_Parametros(engine::Query& consulta);

}  // namespace console
