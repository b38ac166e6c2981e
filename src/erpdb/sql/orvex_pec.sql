-- Schema ORVEX_PEC: slaughter, carcasses and deboning.

CREATE TABLE orvex_pec.parametros (
    codigo_empresa  NUMBER NOT NULL PRIMARY KEY,
    habilitado_ue   NUMBER(1) DEFAULT 0
);

-- Slaughter destination (market) of a sales order: lot separation, sampling, piece control.
-- tempo_parada_lote is in days (a pause longer than it opens a new lot).
CREATE TABLE orvex_pec.destino_abate (
    id_destino_abate             NUMBER NOT NULL PRIMARY KEY,
    sigla                        VARCHAR2(10),
    descricao                    VARCHAR2(60),
    mercado_interno              NUMBER(1) DEFAULT 0,
    tipo_destino                 VARCHAR2(1),
    modelo_rastreabilidade       VARCHAR2(1),
    utiliza_controle_peca        NUMBER(1) DEFAULT 0,
    data_producao_data_abate     NUMBER(1) DEFAULT 0,
    exige_etiqueta_interna       NUMBER(1) DEFAULT 0,
    utiliza_separacao_lote       NUMBER(1) DEFAULT 0,
    qtde_maxima_kg_lote          NUMBER(12,3),
    formatacao_lote              VARCHAR2(30),
    tempo_parada_lote            NUMBER(12,6),
    utiliza_coleta_lote          NUMBER(1) DEFAULT 0,
    coleta_primeira_caixa_lote   NUMBER(1) DEFAULT 0,
    coleta_ultima_caixa_lote     NUMBER(1) DEFAULT 0,
    coleta_aleatoria_caixa_lote  NUMBER(1) DEFAULT 0,
    qtde_caixa_coleta_lote       NUMBER DEFAULT 0,
    controle_lote_por_op         NUMBER(1) DEFAULT 0,
    programado_op                NUMBER(1) DEFAULT 0
);

CREATE TABLE orvex_pec.ordem_compra_gado (
    id_ordem_compra_gado  NUMBER NOT NULL PRIMARY KEY,
    codigo_empresa        NUMBER,
    data_abate            DATE
);

CREATE TABLE orvex_pec.lote_abate (
    id_lote_abate         NUMBER NOT NULL PRIMARY KEY,
    id_ordem_compra_gado  NUMBER,
    codigo_empresa        NUMBER,
    data_abate            DATE
);

-- One slaughtered animal and the destination its classification gave it.
CREATE TABLE orvex_pec.registro_abate (
    id_registro_abate        NUMBER NOT NULL PRIMARY KEY,
    id_lote_abate            NUMBER,
    id_destino_abate         NUMBER,
    resultado_classificacao  VARCHAR2(2)
);

CREATE TABLE orvex_pec.carcaca_pesagem (
    id_carcaca_pesagem   NUMBER NOT NULL PRIMARY KEY,
    id_registro_abate    NUMBER,
    id_lote_abate        NUMBER,
    id_linha_producao    NUMBER,
    id_item_tabela_pcp   NUMBER,
    banda                NUMBER,
    peso                 NUMBER(12,3),
    data_pesagem         DATE
);

-- Weighings at the deboning room's entry, booked on a production order.
CREATE TABLE orvex_pec.pesagem_desossa (
    id_pesagem_desossa  NUMBER NOT NULL PRIMARY KEY,
    id_ordem_producao   NUMBER,
    peso                NUMBER(12,3),
    data_pesagem        DATE
);
