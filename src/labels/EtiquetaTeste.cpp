/*
 * Builds a label record from the first active production order item and prints it as one real
 * label job. The anonymous helper runs the query and fills a TEtiqueta with the item's ids, the
 * product's weights and dates from the server clock. ImprimirEtiquetaTeste then adds the layout
 * and port, hands the record to TGeraEtiquetaTesteira::CriarEtq and blocks on the returned signal
 * until the job reports whether the label printed.
 */
#include "EtiquetaTeste.h"

#include "U_EtiquetaZPL.h"
#include "U_GeraEtiquetaProducao.h"
#include "engine/Query.h"
#include "host/BancoDados.h"
#include "host/RotinasBanco.h"
#include "host/RotinasEstacao.h"

#include <cmath>

namespace labels {
namespace {

// The first open order item with what a box of it would carry.
TEtiqueta etiquetaDoPrimeiroItemAberto() {
    engine::Query q(host::kBancoDados);
    q.addLine(
        QStringLiteral("SELECT i.id_item_tabela_pcp, i.id_tabela_pcp, i.sequencial_produto,"));
    q.addLine(QStringLiteral("       i.id_idioma, i.sexo, i.id_ordem_venda, t.id_linha_producao,"));
    q.addLine(QStringLiteral("       t.codigo_empresa, p.codigo_produto, p.tipo_unidade_medida,"));
    // The NVL defaults keep a test label printable for incomplete products: net weight 10 when
    // none is set, tare 0, and 0 shelf-life days, which makes the validity date equal the
    // production date.
    q.addLine(QStringLiteral("       NVL(p.peso_liquido, 10) peso_liquido,"));
    q.addLine(QStringLiteral(
        "       NVL(p.tara_producao, 0) tara, NVL(p.dias_validade, 0) dias_validade"));
    q.addLine(QStringLiteral("  FROM orvex_pcp.item_tabela_pcp i"));
    q.addLine(QStringLiteral("  JOIN orvex_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id_tabela_pcp"));
    q.addLine(QStringLiteral(
        "  JOIN orvex_ven.produto p ON p.sequencial_produto = i.sequencial_produto"));
    q.addLine(QStringLiteral(" WHERE t.situacao = 'A' AND i.situacao = 'A'"));
    // Only the first row is read, so this order picks the lowest table id, then its highest-ranked
    // item by priority, with the item id breaking ties.
    q.addLine(
        QStringLiteral(" ORDER BY t.id_tabela_pcp, i.prioridade_producao, i.id_item_tabela_pcp"));
    q.Open();
    // Eof right after Open means the query returned no row at all.
    if (q.Eof()) {
        throw ErroEtiqueta(
            QStringLiteral("Nenhum item de ordem de produção aberto para a etiqueta de teste."));
    }

    TEtiqueta e;
    e.imprimeTesteira = true;
    e.qtdEtiquetas = 1;
    e.idItemTabelaPcp = q.FieldByName("ID_ITEM_TABELA_PCP").value();
    e.idTabelaPcp = q.FieldByName("ID_TABELA_PCP").value();
    e.sequencialProduto = q.FieldByName("SEQUENCIAL_PRODUTO").asFloat();
    e.idIdioma = q.FieldByName("ID_IDIOMA").value();
    e.sexo = q.FieldByName("SEXO").value();
    e.idOrdemVenda = q.FieldByName("ID_ORDEM_VENDA").value();
    // A line id of Null becomes 0 instead of failing the float conversion.
    e.idLinhaProducao = q.FieldByName("ID_LINHA_PRODUCAO").isNull()
                            ? 0
                            : q.FieldByName("ID_LINHA_PRODUCAO").asFloat();
    e.codigoEmpresa = q.FieldByName("CODIGO_EMPRESA").value();
    e.codigoProduto = q.FieldByName("CODIGO_PRODUTO").asString();
    e.unidadeMedidaProduto = q.FieldByName("TIPO_UNIDADE_MEDIDA").asString();
    e.pesoLiquido = q.FieldByName("PESO_LIQUIDO").asFloat();
    e.taraEmbalagem = q.FieldByName("TARA").asFloat();
    // The tare used for the weights is the packaging tare, so gross is net plus tare: with the
    // defaults, 10 + 0 gives 10.
    e.tara = e.taraEmbalagem;
    e.pesoBruto = e.pesoLiquido + e.tara;
    e.pesoPadraoReal = e.pesoLiquido;
    e.qtdPC = 1;
    const double agora = host::DataHoraServidor();
    e.dataImpressa = agora;
    // Production date drops the fractional part of the server value, with days as the unit since
    // shelf-life days are added to it: 45000.75 gives 45000, and 30 days of shelf life give a
    // validity of 45030.
    e.dataProducao = std::floor(agora);
    e.dataValidade = e.dataProducao + q.FieldByName("DIAS_VALIDADE").asFloat();
    e.nomeTerminal = host::NomeMaquina();
    return e;
}

}  // namespace

bool ImprimirEtiquetaTeste(double idLayout, const QString& portaImpressora) {
    TEtiqueta e = etiquetaDoPrimeiroItemAberto();
    e.idLayoutImpressao = idLayout;
    e.portaImpressora = portaImpressora;
    const auto sinal = TGeraEtiquetaTesteira::CriarEtq(e);
    sinal->esperar();
    return sinal->etiquetaImpressa();
}

}  // namespace labels
