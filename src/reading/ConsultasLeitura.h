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

// ---- the thread's set-up and the device protocol

// The station's default scale items (an item without PADRAO counts as one): columns
// ID_PARAMETRO_BALANCA_ITEM, COMUNICACAO, PORTA; parameters NOME_ESTACAO, CODIGO_EMPRESA.
void montarQ_Balanca(engine::Query& consulta);

// One row per distinct scale port of the station (the items without a port form one row),
// ordered by port, with the smallest item of that port: PORTA, ID_PARAMETRO_BALANCA_ITEM;
// parameters CODIGO_EMPRESA, NOME_ESTACAO.
void montarQ_ListaBalanca(engine::Query& consulta);

// The PLC tag names of the station: PLC_COMUNICACAO, PLC_TAG_SERVER, PLC_TAG_IDENTIFICADOR,
// PLC_TAG_READ_ITEM1, PLC_TAG_WRITE_ITEM1; parameters codigo_empresa, estacao.
void montarQ_ParametrosPLC(engine::Query& consulta);

// A pre-label by the alphanumeric identifier a conveyor reads (parameter vIdAlfanumerico),
// or by its number (parameter id_pre_etiqueta): ID_PRE_ETIQUETA, ID_LINHA_PRODUCAO, AMOSTRA,
// DATA_COLETA_AMOSTRA.
void montarPreEtiquetaAlfanumerica(engine::Query& consulta);
void montarPreEtiquetaLeitor(engine::Query& consulta);

}  // namespace reading

// Order and product of a box ---------------------------------------------------------------
namespace reading {

// The company's default order and the line's orders programmed for a day (a date without
// time), for a product (code "0": every product) and a process (0: every process); ids
// formatted "000000000". Parameters codigo_empresa, codigo_produto, id_linha_producao,
// id_processo, data. Under the company's production control only orders running by their
// hours history take part.
void montarQ_OrdemProducaoDefault(engine::Query& consulta);

// The line's active items of active orders for a product and process (0: any), visible in
// the current shift, by order priority, item priority and label date. Parameters
// codigo_produto, id_linha_producao, id_processo.
void montarQ_Prioridade_OP(engine::Query& consulta);

// The orders of the scratch list key 9 visible in the current shift, by priority and id,
// each with its items for the product by item priority and id (none when the item is
// concluded, or when the line lets the operator take only the first item of all, numbered in
// the same order among the same orders, and this is not it). Parameter codigo_produto.
void montarQ_OrdemProducao(engine::Query& consulta);

// The product of a code and origin with its line, material, layout and the order item, if
// any. Parameters ordem_producao, id_item_tabela_pcp, codigo_produto, origem.
void montarQ_DetalhesProduto(engine::Query& consulta);

// An order item's situation, produced quantity and process; parameter id_item_tabela_pcp.
void montarSituacaoItem(engine::Query& consulta);

// The slaughter destination's piece control: of the sales order (parameter id_ordem_venda)
// or, without one, of the domestic market.
void montarDestinoAbate(engine::Query& consulta, bool comOrdemVenda);

// An order item's quantity to produce and its produced quantity: boxes when `emUnidades`,
// otherwise kilograms. Parameters id_item_tabela_pcp, codigo_produto.
void montarQuantidadeProduzida(engine::Query& consulta, bool emUnidades);

// Concludes an order item; parameters id_item_tabela_pcp, sequencial_produto.
void montarConcluirItem(engine::Query& consulta);

// The layout of an order's item for a product: the reprocessing layout when
// layout_reprocesso is 'S'; no row when the item has none. Parameters layout_reprocesso,
// codigo_produto, id_tabela_pcp.
void montarQ_Layout_Ordem(engine::Query& consulta);

// The layout of the product's material; parameter CODIGO_PRODUTO.
void montarQ_Layout(engine::Query& consulta);

// The packaging tares of a product and its order item for a piece count. Parameters
// p_qtd_pc, codigo_produto, id_item_tabela_pcp.
void montarQ_Tara(engine::Query& consulta);

}  // namespace reading

// Lots and samples of a box ---------------------------------------------------------------
namespace reading {

// The pieces of a product that an order item may still produce from the raw material that
// entered its order: heads entered times the item's traceability factor, less the pieces
// already produced of the product, of the other products of its group and of its
// composition families; 2 decimals. Parameters ID_ITEM_TABELA_PCP, CODIGO_PRODUTO.
void montarQ_ValidarEtiqueta(engine::Query& consulta);

// The slaughter destination's lot and sampling settings for the item of an order and
// product, the order's family and the quantity to produce in kg. Parameters id_tabela_pcp,
// sequencial_produto.
void montarQ_DestinoOP(engine::Query& consulta);

// A separation lot by id, or, when id_lote_separacao is 0, the newest lot of the day and
// product. Parameters data_producao, sequencial_produto, id_lote_separacao.
void montarQ_LoteSeparacao(engine::Query& consulta);

// The number of pre-labels of a lot taken as samples; parameter id_lote_separacao.
void montarQ_PreEtiquetaQtdAmostra(engine::Query& consulta);

// The pre-labels in the lots of a production day whose order sells to a slaughter
// destination, newest lot and newest box first, with their lot's totals. The day is the
// lot's, not the booking's date: boxes booked after midnight but before the plant's
// day-start hour belong to the previous day's lots. Parameters
// SEQUENCIAL_PRODUTO, ID_PRE_ETIQUETA, ID_TABELA_PCP, ID_LOTE_SEPARACAO (each 0 = any),
// DATA_PRODUCAO.
void montarQ_PreEtiqueta(engine::Query& consulta);

// The line's orders of a product and destination programmed for a day that have not yet
// booked the last box of a lot, with the kilograms they still miss. Parameters
// sequencial_produto, id_linha_producao, id_destino_abate, data_producao.
void montarQ_BuscaOPAtiva(engine::Query& consulta);

// Sets a lot's produced weight and situation; parameters PESO_PRODUZIDO, SITUACAO,
// ID_LOTE_SEPARACAO.
void montarAtualizaLote(engine::Query& consulta);

// Closes a lot; parameter ID_LOTE_SEPARACAO.
void montarFechaLote(engine::Query& consulta);

// The highest lot sequence of a day, of any product; parameter DATA_LOTE.
void montarSequenciaLoteDia(engine::Query& consulta);

// A new lot; every column is a parameter named as its column.
void montarQ_InsereLoteSeparacao(engine::Query& consulta);

// Books a pre-label into its lot; every column set is a parameter named as its column,
// plus ID_PRE_ETIQUETA. A Null sample mark, user or date keeps the pre-label's own.
void montarQ_AlteraPreEtiqueta(engine::Query& consulta);

// The id of the next separation lot (its sequence's next value).
double proximoIdLoteSeparacao();

}  // namespace reading

// Storing a box ------------------------------------------------------------------------------
namespace reading {

// The box's stock-entry row; every column not fixed by the statement is a parameter named as
// its column, and each must be bound. The creating user is the database's; a standard
// weight's measured weight (peso_padrao_real) and a process (id_processo) of 0 are stored as
// Null.
void montarQ_InsereLoteEntrada(engine::Query& consulta);

// The id of the next stock-entry row (its sequence's next value).
double proximoIdLoteEntrada();

// A stored box whose label is pending until it prints: parameters id_producao_automatica
// (the box's success row) and nome_terminal (the station).
void montarInsereEtiquetaPendente(engine::Query& consulta);
// The box's label is settled (printed, or its failure recorded); parameter
// id_producao_automatica.
void montarRemoveEtiquetaPendente(engine::Query& consulta);
// The success rows of a station's stored boxes whose label is still pending, oldest first:
// ID_PRODUCAO_AUTOMATICA, ID_LINHA_PRODUCAO, ID_PRE_ETIQUETA, ID_LOTE_ENTRADA, DATA_PRODUCAO,
// STRING_PLC, ID_TABELA_PCP; parameter nome_terminal (an empty name is the station without one).
void montarEtiquetasPendentes(engine::Query& consulta);

// The weighing record ------------------------------------------------------------------------

// Locks the head of a station's weighing record (parameter nome_terminal) for the rest of the
// transaction; RowsAffected is 0 when the station has no record yet.
void montarTravaCabecaPesagem(engine::Query& consulta);
// A station's first head: sequence 0; parameters nome_terminal, hash (its initial hash).
void montarInsereCabecaPesagem(engine::Query& consulta);
// The head of a station's record: SEQUENCIA, HASH; parameter nome_terminal.
void montarCabecaPesagem(engine::Query& consulta);
// Moves the head to the record just written: parameters nome_terminal, sequencia, hash.
void montarAvancaCabecaPesagem(engine::Query& consulta);
// One weighing record; every column is a parameter named as its column.
void montarInsereRegistroPesagem(engine::Query& consulta);
// The id of the next weighing record (its sequence's next value).
double proximoIdRegistroPesagem();

}  // namespace reading
