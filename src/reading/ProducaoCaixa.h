#pragma once

#include "CicloCaixa.h"
#include "ContextoLinha.h"
#include "LoteSeparacao.h"
#include "OrdemProducao.h"
#include "Persistencia.h"

#include <QString>
#include <functional>
#include <vector>

namespace reading {

// What the steps after a box's checks take from the console, copied on the console's
// thread when the reading thread is created.
struct ContextoProducao {
    ContextoLinha linha;
    ContextoGravacao gravacao;
    // CODIGO_ALMOXARIFADO of the console's selected process row; 0 when none is selected.
    double codigoAlmoxarifadoProcesso = 0;
};

// The production line's process type (TIPO_PROCESSO) as the origin stored with the box;
// empty for a type without an origin of its own (the box keeps the previous one).
QString OrigemDoProcesso(const QString& tipoProcesso);

// The steps of a box that passed its event checks, on the reading thread's own queries: its
// origin and store, its order and product, the piece and weight checks, the lot step, then
// the stock entry, the success row and the label. Each step runs only while vERRO is empty.
class ProducaoCaixa {
public:
    // `ciclo` holds the event checks of the same box (its line row is read here) and must
    // outlive this object. `pararPedido` cuts the wait for a label job short on a stop.
    ProducaoCaixa(const CicloCaixa& ciclo, ContextoProducao contexto,
                  std::function<bool()> pararPedido = {});

    // Returns true when the box was stored (the conveyor then gets its success reply), also
    // when its label failed afterwards (vERRO then holds ERROR_9992 and its error row is
    // written). Database failures raise (the thread's exception path).
    bool Concluir(DadosCaixa& caixa);

    // The stored boxes of the station whose label never printed, each recorded with its
    // ERROR_9992 row (Persistencia::RegistrarEtiquetasPendentes).
    std::vector<DadosCaixa> RegistrarEtiquetasPendentes();

private:
    void prepararOrdem(DadosCaixa& caixa) const;

    const CicloCaixa& m_ciclo;
    double m_codigoAlmoxarifadoProcesso;
    OrdemProducao m_ordem;
    LoteSeparacao m_lote;
    Persistencia m_persistencia;
};

}  // namespace reading
