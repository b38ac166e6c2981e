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
