#pragma once

#include "CicloCaixa.h"
#include "ContextoLinha.h"
#include "Tara.h"
#include "engine/Query.h"
#include "host/BancoDados.h"

#include <QString>

namespace reading {

// The order, order item and product of a box, on the reading thread's own queries: the
// search among the company's default order, the orders programmed for the production day
// and the line's orders by priority; the product and item details the later steps read;
// the dates and tare of the box; the closing of an item that reached its quantity; the
// box's label layout. Database failures raise (the thread's exception path).
class OrdemProducao {
public:
    // `Q_LinhaProducao`: the line row of the box's pre-label, as the event checks leave it
    // open (its DESATIVAR_CONTROLE_PC_PRODUZ is read); it must outlive this object.
    OrdemProducao(const ContextoLinha& contexto, const engine::Query& Q_LinhaProducao);

    // Resolves the box's order and item for the product code and loads the product
    // details, limits, lot, dates, validity, sex, tare and piece control into the box.
    // Sets vERRO to ERROR_0006 when no order or no product of the box's origin is found,
    // ERROR_0016 when the item is concluded. An empty code or "0" does nothing.
    void CarregarItemOrdemProducao(DadosCaixa& caixa, const QString& codigoProduto);

    // Chooses the candidate orders into the scratch list key 9 and opens Q_OrdemProducao.
    // On a reprocessing ("RE") line nothing is done: the previous search stays.
    void BuscarOrdemProducao(DadosCaixa& caixa, const QString& codigoProduto);

    // The line's active orders by priority for the box's trimmed product code.
    void BuscarOrdemPrioritaria(DadosCaixa& caixa);

    // Concludes the box's order item once its produced quantity (boxes for a product
    // measured in units, else kilograms) reaches the quantity to produce.
    void VerificaQuantidadeProduzida();

    // The id of the box's label layout: the order item's (its reprocessing layout on an
    // "RP" line when the company asks for it), else the product's; 0 when there is none or
    // the product's layout is inactive.
    double ObterLayoutEtiqueta(const DadosCaixa& caixa);

    // The product and order context of the box for the later steps.
    const engine::Query& Q_DetalhesProduto() const { return m_detalhesProduto; }
    const engine::Query& Q_OrdemProducao() const { return m_ordemProducao; }
    const engine::Query& Q_Parametros() const { return m_parametros; }

private:
    void abrirParametros();
    void preencherListaOrdens(engine::Query& candidatas);
    void abrirDetalhes(const DadosCaixa& caixa, const engine::Variant& ordem,
                       const engine::Variant& item, const QString& codigoProduto);
    void carregarDetalhes(DadosCaixa& caixa);
    void verificarControlePecas(DadosCaixa& caixa) const;

    ContextoLinha m_contexto;
    const engine::Query& m_linhaProducao;
    engine::Query m_ordemProducaoDefault{host::kBancoDados};
    engine::Query m_prioridadeOp{host::kBancoDados};
    engine::Query m_ordemProducao{host::kBancoDados};
    engine::Query m_detalhesProduto{host::kBancoDados};
    engine::Query m_layoutOrdem{host::kBancoDados};
    engine::Query m_layout{host::kBancoDados};
    engine::Query m_parametros{host::kBancoDados};
    Tara m_tara;
};

}  // namespace reading
