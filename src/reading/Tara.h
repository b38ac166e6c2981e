#pragma once

#include "CicloCaixa.h"
#include "Peso.h"
#include "engine/Query.h"
#include "host/BancoDados.h"

namespace reading {

// The production day (a date without time of day) for the company parameters of
// `Q_Parametros` (its hora_inicio_dia and hora_transacao, "HH24:MI" texts) and the server's
// date and time: the day before the server's date while the server's hour is before the
// plant's day-start hour, otherwise the server's date.
double DiaProducao(const engine::Query& Q_Parametros, double dataHoraServidor);

// Sets the box's movement type, production, slaughter and printed dates and p_data from the
// company parameters and the order item of `Q_DetalhesProduto` (its dates win when set).
void DefinirDatasProducao(DadosCaixa& caixa, const engine::Query& Q_Parametros,
                          const engine::Query& Q_DetalhesProduto, double dataHoraServidor);

// The tare of a box: its packaging (less a plastic packaging's own weight) and, for a
// product classified 'CCO', the reel and hook-rack tares. Owns Q_Tara, whose piece count
// keeps its last value when a box reports no pieces.
class Tara {
public:
    Tara();

    // Resets the tare fields of the box and, when the product details are open, computes
    // them for the product of `Q_DetalhesProduto`, the item of `Q_OrdemProducao` and the
    // company's reel and hook tares of `Q_Parametros`. Database failures raise.
    void CalcularTara(DadosCaixa& caixa, const engine::Query& Q_Parametros,
                      const engine::Query& Q_DetalhesProduto, const engine::Query& Q_OrdemProducao);

private:
    engine::Query Q_Tara{host::kBancoDados};
};

// The checks of a box after its tare, in order, each only while vERRO is empty: pieces
// against the item's minimum and maximum (ERROR_0011, ERROR_0012), the net weight into
// Peso_Gravar, then the standard-weight range of a product sold by standard weight
// (ERROR_0015; the box then weighs the standard net weight) or the weight limits
// (ERROR_0008, ERROR_0009). Bounds are accepted; weights compare at 3 decimals.
void VerificarPecasEPeso(DadosCaixa& caixa, const engine::Query& Q_DetalhesProduto);

}  // namespace reading
