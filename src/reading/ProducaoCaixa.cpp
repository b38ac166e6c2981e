/*
 * Runs the steps of a box that passed its checks, in a fixed order. prepararOrdem fills origin,
 * store and flags from the cycle's line row. The order item and product are then loaded, and
 * pieces and weight are checked against the product details. Only with vERRO still empty is the
 * box handed to Persistencia, which can reserve it in the separation lot through a callback.
 */
#include "ProducaoCaixa.h"

#include "Tara.h"
#include "engine/ValorCampo.h"
#include "host/RotinasEstacao.h"

namespace reading {

// "D" maps to "P"; "E", "M", "I" and "T" are their own origin; any other type, empty included,
// gives empty.
QString OrigemDoProcesso(const QString& tipoProcesso) {
    if (tipoProcesso == QLatin1String("D")) {
        return QStringLiteral("P");
    }
    for (const char* propria : {"E", "M", "I", "T"}) {
        if (tipoProcesso == QLatin1String(propria)) {
            return tipoProcesso;
        }
    }
    return {};
}

ProducaoCaixa::ProducaoCaixa(const CicloCaixa& ciclo, ContextoProducao contexto,
                             std::function<bool()> pararPedido)
    : m_ciclo(ciclo),
      m_codigoAlmoxarifadoProcesso(contexto.codigoAlmoxarifadoProcesso),
      m_ordem(contexto.linha, ciclo.Q_LinhaProducao()),
      m_persistencia(ciclo, m_ordem, std::move(contexto.gravacao), std::move(pararPedido)) {}

bool ProducaoCaixa::Concluir(DadosCaixa& caixa) {
    // A box refused earlier never loads an order or product.
    if (!caixa.vERRO.isEmpty()) {
        return false;
    }
    prepararOrdem(caixa);
    m_ordem.CarregarItemOrdemProducao(caixa, caixa.FCodigoProduto);
    if (caixa.vERRO.isEmpty()) {
        VerificarPecasEPeso(caixa, m_ordem.Q_DetalhesProduto());
    }
    if (!caixa.vERRO.isEmpty()) {
        return false;
    }
    // Persistencia decides when to call this; it uses the same order's product details as the
    // checks above.
    const auto reservarNoLote = [this](DadosCaixa& reservada) {
        m_lote.AcumularLoteSeparacao(reservada, m_ordem.Q_DetalhesProduto());
    };
    return m_persistencia.Gravar(caixa, reservarNoLote).armazenada;
}

std::vector<DadosCaixa> ProducaoCaixa::RegistrarEtiquetasPendentes() {
    return m_persistencia.RegistrarEtiquetasPendentes();
}

void ProducaoCaixa::prepararOrdem(DadosCaixa& caixa) const {
    const engine::Query& linha = m_ciclo.Q_LinhaProducao();
    caixa.Operacao = engine::FieldValueOrNull(linha, QStringLiteral("TIPO_PROCESSO")).toText();
    caixa.v_origem = caixa.Operacao;
    if (const QString origem = OrigemDoProcesso(caixa.Operacao); !origem.isEmpty()) {
        caixa.Origem = origem;
    }

    // The process's store, else the line's; 0 lets the storing step take the order
    // item's once the order is known.
    const engine::Variant almoxarifadoLinha =
        engine::FieldValueOrNull(linha, QStringLiteral("CODIGO_ALMOXARIFADO_PRODUCAO"));
    // A selected process store wins (12 over the line's 7). With none selected (0) and the line's
    // field null or empty, the store is 0.
    if (m_codigoAlmoxarifadoProcesso > 0) {
        caixa.codigo_almoxarifado = m_codigoAlmoxarifadoProcesso;
    } else if (!almoxarifadoLinha.isNull() && !almoxarifadoLinha.toText().isEmpty()) {
        caixa.codigo_almoxarifado = almoxarifadoLinha.toFloat();
    } else {
        caixa.codigo_almoxarifado = 0;
    }

    caixa.producao = false;
    caixa.reprocessa = false;
    caixa.reimpressao = false;
    // The station setting is read only when the box holds no value yet, so a value already set
    // stays; a missing setting becomes 0.0.
    if (caixa.utiliza_rendimento.isNull() || caixa.utiliza_rendimento.toText().isEmpty()) {
        const engine::Variant rendimento = host::LerConfiguracao("utiliza_rendimento");
        caixa.utiliza_rendimento = rendimento.isNull() ? engine::Variant(0.0) : rendimento;
    }
}

}  // namespace reading
