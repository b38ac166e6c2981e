/*
 * Lists the schema-qualified tables and views that both schema test files query one by one with
 * count(*). A new object the station uses must be added here to be checked on SQLite and on the
 * server.
 */
#pragma once

#include <vector>

namespace erpdb::teste {

// Every table and view of the ERP that the station reads or writes.
inline const std::vector<const char*>& objetosDoEsquema() {
    // Built once, on the first call, as a function-local static and returned by reference, so
    // callers iterate without copying. The tests check each name on its own, so the order has no
    // effect.
    static const std::vector<const char*> objetos = {
        "orvex.orvex_session",
        "orvex.config_orvex",
        "orvex.empresas_permitidas",
        "orvex.clausula_in",
        "orvex_fis.empresa",
        "orvex_fis.inconsistencia_contabilizacao",
        "orvex_mat.tipo_movimentacao",
        "orvex_mat.material",
        "orvex_ven.produto",
        "orvex_ven.embalagem",
        "orvex_ven.linha",
        "orvex_ven.ordem_venda",
        "orvex_ven.layout_exp",
        "orvex_ven.layout_exp_registro",
        "orvex_ven.layout_exp_campo",
        "orvex_pec.parametros",
        "orvex_pec.destino_abate",
        "orvex_pec.pesagem_desossa",
        "orvex_pec.carcaca_pesagem",
        "orvex_pec.lote_abate",
        "orvex_pec.ordem_compra_gado",
        "orvex_pec.registro_abate",
        "orvex_pcp.linha_producao",
        "orvex_pcp.usuario_linha_producao",
        "orvex_pcp.processo",
        "orvex_pcp.linha_producao_processo",
        "orvex_pcp.parametros",
        "orvex_pcp.parametro_numero_etiqueta",
        "orvex_pcp.tabela_pcp",
        "orvex_pcp.item_tabela_pcp",
        "orvex_pcp.historico_horas_tabela_pcp",
        "orvex_pcp.turno",
        "orvex_pcp.ordem_producao",
        "orvex_pcp.familia_composicao_produto",
        "orvex_pcp.pre_etiqueta",
        "orvex_pcp.lote_separacao",
        "orvex_pcp.lote_entrada",
        "orvex_pcp.producao_automatica",
        "orvex_pcp.etiqueta_pendente",
        "orvex_pcp.registro_pesagem",
        "orvex_pcp.registro_pesagem_ultimo",
        "orvex_pcp.balanca",
        "orvex_pcp.parametro_balanca",
        "orvex_pcp.parametro_balanca_item",
    };
    return objetos;
}

}  // namespace erpdb::teste
