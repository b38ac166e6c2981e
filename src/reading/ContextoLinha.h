#pragma once

namespace reading {

// What the order search takes from the console, copied on the console's thread when the
// reading thread is created: the worker never reads a query of the console. The company's
// production parameters are not copied: the search opens its own copy each time, so the
// server's transaction hour is fresh.
struct ContextoLinha {
    // codigo_empresa of the console's selected line row (Q_Empresa).
    double codigoEmpresa = 0;
    // id_processo of the console's selected process row (Q_Processo); 0 when no process is
    // selected, which lets an order item of any process match.
    double idProcesso = 0;
};

}  // namespace reading
