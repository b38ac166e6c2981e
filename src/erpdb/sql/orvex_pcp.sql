-- Schema ORVEX_PCP: production planning and control.

-- Production lines. fornecedor_esteira_automat names the conveyor supplier ("Aplipack",
-- "Torfresma", "Asuan"); empty for lines with a serial reader and a serial or IP scale.
CREATE TABLE orvex_pcp.linha_producao (
    id_linha_producao               NUMBER NOT NULL PRIMARY KEY,
    codigo_empresa                  NUMBER NOT NULL,
    descricao                       VARCHAR2(60) NOT NULL,
    ativa                           NUMBER(1) DEFAULT 1,
    tipo_processo                   VARCHAR2(2),
    codigo_fabrica                  VARCHAR2(3),
    codigo_almoxarifado_producao    NUMBER,
    utiliza_esteira_automatizada    NUMBER(1) DEFAULT 0,
    fornecedor_esteira_automat      VARCHAR2(20),
    host_automatizacao              VARCHAR2(60),
    port_automatizacao              NUMBER,
    timeout_pesagem                 NUMBER,
    imprime_etiqueta_erro           NUMBER(1) DEFAULT 0,
    id_layout_pre_etq_erro          NUMBER,
    id_layout_pre_etq_produto       NUMBER,
    id_layout_pre_etq_quantidade    NUMBER,
    id_layout_etq_entrada_desossa   NUMBER,
    desativar_controle_pc_produz    NUMBER(1) DEFAULT 0,
    permite_selecionar_op           NUMBER(1) DEFAULT 0,
    lote_abate_etiqueta_op_destino  NUMBER(1) DEFAULT 0,
    informar_qtde_pecas             NUMBER(1) DEFAULT 0,
    possui_etapas_producao          NUMBER(1) DEFAULT 0,
    localiza_op_said_prod_codbarra  NUMBER(1) DEFAULT 0,
    identifica_produto_produzir     NUMBER(1) DEFAULT 0,
    permite_alt_dt_impres_sd_prd    NUMBER(1) DEFAULT 0
);

-- Lines assigned to each database user.
CREATE TABLE orvex_pcp.usuario_linha_producao (
    usuario            VARCHAR2(30) NOT NULL,
    id_linha_producao  NUMBER NOT NULL,
    PRIMARY KEY (usuario, id_linha_producao)
);

CREATE TABLE orvex_pcp.processo (
    id_processo  NUMBER NOT NULL PRIMARY KEY,
    descricao    VARCHAR2(60),
    situacao     VARCHAR2(1) DEFAULT 'A'
);

-- Processes of a line; pesagem_entrada / pesagem_saida: 'A' automatic, 'M' manual.
CREATE TABLE orvex_pcp.linha_producao_processo (
    id_linha_producao_processo  NUMBER NOT NULL PRIMARY KEY,
    id_linha_producao           NUMBER NOT NULL,
    id_processo                 NUMBER NOT NULL,
    sequencia                   NUMBER,
    pesagem_entrada             VARCHAR2(1),
    pesagem_saida               VARCHAR2(1),
    agrupar                     VARCHAR2(1),
    imprimir_etiqueta           NUMBER(1) DEFAULT 0,
    codigo_almoxarifado         NUMBER
);

-- Production parameters of a company. hora_inicio_dia: the time of day (a date's fraction)
-- at which the production day starts; id_tabela_pcp: the company's default order.
CREATE TABLE orvex_pcp.parametros (
    codigo_empresa                NUMBER NOT NULL PRIMARY KEY,
    producao                      NUMBER,
    reprocessamento               NUMBER,
    reclassificacao               NUMBER,
    miudos                        NUMBER,
    desossa                       NUMBER,
    hora_inicio_dia               DATE,
    id_tabela_pcp                 NUMBER,
    utiliza_controle_producao     NUMBER(1) DEFAULT 0,
    atualiza_tara_embalagem       NUMBER(1) DEFAULT 0,
    informar_layout_reprocesso    NUMBER(1) DEFAULT 0,
    impressao_automatica_producao NUMBER(1) DEFAULT 1,
    impressao_automatica_miudos   NUMBER(1) DEFAULT 1,
    impressao_automatica_tendal   NUMBER(1) DEFAULT 1,
    sql_carne_com_osso            CLOB,
    utiliza_estocagem_producao    NUMBER(1) DEFAULT 0,
    utiliza_estocagem_miudos      NUMBER(1) DEFAULT 0,
    tipo_mov_industrializado      NUMBER,
    tara_carretilha               NUMBER(12,3),
    tara_gancheira                NUMBER(12,3),
    desmontar_pallet_ler_etq_exp  NUMBER(1) DEFAULT 0,
    imprime_lote_abate_testeira   NUMBER(1) DEFAULT 0,
    utiliza_controle_paradas      NUMBER(1) DEFAULT 0,
    id_motivo_estorno             NUMBER
);

-- Box-number picture of a company; imprime_empresa = 1 appends the line's factory code.
CREATE TABLE orvex_pcp.parametro_numero_etiqueta (
    codigo_empresa        NUMBER NOT NULL PRIMARY KEY,
    formato_numero_caixa  VARCHAR2(20),
    imprime_empresa       NUMBER(1) DEFAULT 0
);

-- Work shifts; an order of a shift is visible only while the shift runs.
CREATE TABLE orvex_pcp.turno (
    id_turno     NUMBER NOT NULL PRIMARY KEY,
    descricao    VARCHAR2(40),
    hora_inicio  DATE,
    hora_fim     DATE
);

-- Production orders (OP). data_programacao null = a generic order; operacao 'P' production,
-- 'RP' reprocessing, 'RC' reclassification; origem overrides the product line's origin.
CREATE TABLE orvex_pcp.tabela_pcp (
    id_tabela_pcp      NUMBER NOT NULL PRIMARY KEY,
    codigo_empresa     NUMBER NOT NULL,
    id_linha_producao  NUMBER,
    descricao          VARCHAR2(100),
    situacao           VARCHAR2(1) DEFAULT 'A',
    data_programacao   DATE,
    prioridade         NUMBER,
    operacao           VARCHAR2(2),
    origem             VARCHAR2(1),
    id_ordem_venda     NUMBER,
    id_familia         NUMBER,
    id_turno           NUMBER,
    data_criacao       DATE
);

-- Items of an order: one product each. situacao 'A' active, 'C' concluded, 'P' paused.
-- unidade 'P' = quantidade_produzir counts pieces/boxes, otherwise kilograms.
CREATE TABLE orvex_pcp.item_tabela_pcp (
    id_item_tabela_pcp              NUMBER NOT NULL PRIMARY KEY,
    id_tabela_pcp                   NUMBER NOT NULL,
    sequencial_produto              NUMBER NOT NULL,
    situacao                        VARCHAR2(1) DEFAULT 'A',
    prioridade_producao             NUMBER,
    id_processo                     NUMBER,
    unidade                         VARCHAR2(1),
    quantidade_produzir             NUMBER(14,3),
    quantidade_produzida            NUMBER(14,3),
    tolerancia                      NUMBER(6,2),
    id_ordem_venda                  NUMBER,
    data_producao                   DATE,
    data_etiqueta                   DATE,
    data_abate                      DATE,
    dias_validade                   NUMBER,
    sexo                            VARCHAR2(1),
    id_idioma                       NUMBER,
    id_layout_exp                   NUMBER,
    id_layout_exp_reprocesso        NUMBER,
    imprimir_data_abate_reprocesso  NUMBER(1) DEFAULT 0,
    tara_embalagem                  NUMBER(12,3),
    tara_ordem_producao             NUMBER(12,3),
    limite_minimo_peso              NUMBER(12,3),
    limite_maximo_peso              NUMBER(12,3),
    qtd_minima_pecas                NUMBER,
    qtd_maxima_pecas                NUMBER,
    id_parametro_lote               NUMBER,
    operacao_lote                   VARCHAR2(2),
    numero_lote                     VARCHAR2(20),
    fator_rastreabilidade_desossa   NUMBER(12,4),
    imprime_etiqueta_pallet         NUMBER(1) DEFAULT 0,
    id_layout_etiqueta_pallet       NUMBER,
    quantidade_produzida_pallet     NUMBER,
    unidade_produzida_pallet        VARCHAR2(1),
    enderecar_automaticamente       NUMBER(1),
    id_endereco_almoxarifado        NUMBER,
    pallet_distinto                 NUMBER(1) DEFAULT 0
);

-- History of the hours an order ran: situacao 'A' running, 'S' stopped (suspended).
CREATE TABLE orvex_pcp.historico_horas_tabela_pcp (
    id_historico_horas  NUMBER NOT NULL PRIMARY KEY,
    id_tabela_pcp       NUMBER NOT NULL,
    data_inicio         DATE,
    data_fim            DATE,
    situacao            VARCHAR2(1)
);

-- Deboning production orders (the entry side of a production order).
CREATE TABLE orvex_pcp.ordem_producao (
    id_ordem_producao  NUMBER NOT NULL PRIMARY KEY,
    id_tabela_pcp      NUMBER,
    id_linha_producao  NUMBER,
    data_criacao       DATE
);

-- Composition families: products made from the same raw pieces.
CREATE TABLE orvex_pcp.familia_composicao_produto (
    id_familia_composicao_produto  NUMBER NOT NULL PRIMARY KEY,
    id_familia_composicao          NUMBER NOT NULL,
    sequencial_produto             NUMBER NOT NULL,
    id_grupo_produto               NUMBER
);

-- Pre-labels put on boxes before the scale; id_alfa is the alphanumeric identifier that
-- some conveyors read instead of the number. Weighing fills the lot and sample columns.
CREATE TABLE orvex_pcp.pre_etiqueta (
    id_pre_etiqueta         NUMBER NOT NULL PRIMARY KEY,
    id_alfa                 VARCHAR2(10),
    id_linha_producao       NUMBER,
    sequencial_produto      NUMBER,
    id_tabela_pcp           NUMBER,
    peso_liquido            NUMBER(12,3),
    tara                    NUMBER(12,3),
    pecas                   NUMBER,
    id_lote_separacao       NUMBER,
    sequencia_etiqueta      NUMBER,
    amostra                 VARCHAR2(1) DEFAULT 'N',
    amostra_automatica      NUMBER(1) DEFAULT 0,
    user_separacao_amostra  VARCHAR2(30),
    data_separacao_amostra  DATE,
    data_coleta_amostra     DATE,
    ultima_etiqueta_lote    NUMBER(1) DEFAULT 0,
    data_criacao            DATE
);

-- Separation lots of a product and day (situacao 'A' open, 'F' closed).
CREATE TABLE orvex_pcp.lote_separacao (
    id_lote_separacao   NUMBER NOT NULL PRIMARY KEY,
    codigo_empresa      NUMBER,
    data_lote           DATE,
    sequencial_produto  NUMBER,
    sequencia_lote      NUMBER,
    peso_limite_lote    NUMBER(12,3),
    peso_produzido      NUMBER(12,3),
    total_amostras      NUMBER,
    situacao            VARCHAR2(1)
);

-- Stock entries: one row per produced box.
CREATE TABLE orvex_pcp.lote_entrada (
    id_lote_entrada            NUMBER NOT NULL PRIMARY KEY,
    numero_caixa               VARCHAR2(20),
    data_producao              DATE,
    sequencial_produto         NUMBER,
    peso                       NUMBER(12,3),
    tipo_movimento             NUMBER,
    especie_movimento          VARCHAR2(5),
    data_validade              DATE,
    quantidade                 NUMBER,
    tipo_embalagem             VARCHAR2(2),
    tara_total                 NUMBER(12,3),
    estorno                    NUMBER(1) DEFAULT 0,
    segunda_via                NUMBER(1) DEFAULT 0,
    reprocessamento            NUMBER(1) DEFAULT 0,
    reimpressao                NUMBER(1) DEFAULT 0,
    producao                   NUMBER(1) DEFAULT 0,
    liberado                   NUMBER(1) DEFAULT 0,
    codigo_almoxarifado        NUMBER,
    tara_embalagem             NUMBER(12,3),
    tara_caixa                 NUMBER(12,3),
    data_etiqueta              DATE,
    usuario_criacao            VARCHAR2(30),
    id_idioma                  NUMBER,
    data_impressa              DATE,
    sexo                       VARCHAR2(1),
    origem                     VARCHAR2(1),
    nome_terminal              VARCHAR2(60),
    id_tabela_pcp              NUMBER,
    id_item_tabela_pcp         NUMBER,
    id_parametro_lote          NUMBER,
    id_linha_producao          NUMBER,
    codigo_sif                 NUMBER,
    utiliza_processo_producao  NUMBER(1) DEFAULT 0,
    peso_recipiente            NUMBER(12,3),
    qtde_vara                  NUMBER,
    tara_total_vara            NUMBER(12,3),
    id_ordem_venda             NUMBER,
    data_abate                 DATE,
    peso_padrao_real           NUMBER(12,3),
    id_processo                NUMBER
);

-- What each automated box event came to: "Gerado Lote Entrada" or a coded error.
-- origem_automatica = 1 marks rows written by the automated station.
CREATE TABLE orvex_pcp.producao_automatica (
    id_producao_automatica  NUMBER NOT NULL PRIMARY KEY,
    id_linha_producao       NUMBER,
    id_pre_etiqueta         NUMBER,
    id_lote_entrada         NUMBER,
    id_tabela_pcp           NUMBER,
    data_producao           DATE,
    data_criacao            DATE,
    usuario_criacao         VARCHAR2(30),
    string_plc              VARCHAR2(200),
    mensagem_erro           VARCHAR2(4000),
    origem_automatica       NUMBER(1) DEFAULT 1
);

-- Stored boxes whose label is not yet known to have printed: a row is written with the box's
-- stock and event rows and removed when the label prints or its failure is recorded, so a
-- station that stops between the two finds at its next start which boxes went unlabelled.
CREATE TABLE orvex_pcp.etiqueta_pendente (
    id_producao_automatica  NUMBER NOT NULL PRIMARY KEY,
    nome_terminal           VARCHAR2(60),
    data_criacao            DATE
);

-- The weighing record: one row per weighing the station takes (a stored box, a box refused for
-- its weight or pieces), written with the box's rows and never changed. hash is the
-- HMAC-SHA256, under the station's key, of hash_anterior (the station's previous hash, 64
-- zeros for its first) and the other columns but id_registro_pesagem; sequencia counts each
-- station's records from 1. leitura is the device's event as received, whole:
-- formato_leitura 'T' text, 'B' base64 of its UTF-8 bytes. codigo_resultado is "Gerado Lote
-- Entrada" or the error's code.
CREATE TABLE orvex_pcp.registro_pesagem (
    id_registro_pesagem     NUMBER NOT NULL PRIMARY KEY,
    nome_terminal           VARCHAR2(60) NOT NULL,
    sequencia               NUMBER NOT NULL,
    id_linha_producao       NUMBER,
    data_registro           DATE NOT NULL,
    leitura                 CLOB,
    formato_leitura         VARCHAR2(1) NOT NULL,
    peso_bruto              NUMBER(12,3),
    tara                    NUMBER(12,3),
    peso_liquido            NUMBER(12,3),
    id_pre_etiqueta         NUMBER,
    numero_caixa            VARCHAR2(20),
    id_producao_automatica  NUMBER,
    id_lote_entrada         NUMBER,
    codigo_resultado        VARCHAR2(60) NOT NULL,
    hash_anterior           VARCHAR2(64) NOT NULL,
    hash                    VARCHAR2(64) NOT NULL
);
CREATE UNIQUE INDEX orvex_pcp.ix_registro_pesagem_sequencia
    ON orvex_pcp.registro_pesagem (nome_terminal, sequencia);

-- The head of each station's weighing record: its last sequence and hash. A record's
-- transaction updates the row before it reads it, so that two lines of one station take
-- their turns, and a record removed from the end still leaves its trace here.
CREATE TABLE orvex_pcp.registro_pesagem_ultimo (
    nome_terminal  VARCHAR2(60) NOT NULL PRIMARY KEY,
    sequencia      NUMBER NOT NULL,
    hash           VARCHAR2(64) NOT NULL
);

-- The ways a box reaches these rows: pre-labels, stock and events grow every day, so the
-- station's lookups of a box, a lot or an order must not read them whole.
CREATE INDEX orvex_pcp.ix_pre_etiqueta_alfa ON orvex_pcp.pre_etiqueta (id_alfa);
CREATE INDEX orvex_pcp.ix_pre_etiqueta_lote ON orvex_pcp.pre_etiqueta (id_lote_separacao);
CREATE INDEX orvex_pcp.ix_pre_etiqueta_ordem ON orvex_pcp.pre_etiqueta (id_tabela_pcp);
CREATE INDEX orvex_pcp.ix_lote_separacao_produto
    ON orvex_pcp.lote_separacao (sequencial_produto, data_lote);
CREATE INDEX orvex_pcp.ix_lote_entrada_item ON orvex_pcp.lote_entrada (id_item_tabela_pcp);
CREATE INDEX orvex_pcp.ix_lote_entrada_ordem
    ON orvex_pcp.lote_entrada (id_tabela_pcp, sequencial_produto);
CREATE INDEX orvex_pcp.ix_producao_automatica_pre_etiqueta
    ON orvex_pcp.producao_automatica (id_pre_etiqueta);
CREATE INDEX orvex_pcp.ix_etiqueta_pendente_terminal
    ON orvex_pcp.etiqueta_pendente (nome_terminal);
CREATE INDEX orvex_pcp.ix_registro_pesagem_evento
    ON orvex_pcp.registro_pesagem (id_producao_automatica);

-- Scale models; rotina 'G' = generic weight-string routine.
CREATE TABLE orvex_pcp.balanca (
    id_balanca                  NUMBER NOT NULL PRIMARY KEY,
    nome_modelo_balanca         VARCHAR2(60),
    rotina                      VARCHAR2(1),
    forma_envio_peso            NUMBER,
    posicao_inicio_seq_pesagem  NUMBER,
    tamanho_seq_pesagem         NUMBER
);

-- Scale and peripheral parameters of a station (estacao = the station's name) of a company.
CREATE TABLE orvex_pcp.parametro_balanca (
    id_parametro_balanca           NUMBER NOT NULL PRIMARY KEY,
    codigo_empresa                 NUMBER NOT NULL,
    estacao                        VARCHAR2(60) NOT NULL,
    balanca                        VARCHAR2(60),
    -- weight string and scale serial settings (an item's own values win)
    armazena_buffer                NUMBER(1),
    porta                          VARCHAR2(20),
    bits_segundos                  NUMBER,
    bits_dados                     NUMBER,
    bits_parada                    NUMBER(3,1),
    paridade                       VARCHAR2(10),
    controle_fluxo                 VARCHAR2(10),
    caracter_estab                 VARCHAR2(5),
    caracter_zerada                VARCHAR2(5),
    casas_decimais_arredonda_peso  NUMBER,
    fim_string                     NUMBER,
    inicio_string                  NUMBER,
    intervalo_peso                 NUMBER,
    mascara_string_peso            VARCHAR2(40),
    numero_decimais                NUMBER,
    posicoes_estab                 NUMBER,
    posicoes_peso                  NUMBER,
    quantidade_verificacao_peso    NUMBER,
    sleep                          NUMBER,
    tamanho_string                 NUMBER,
    utiliza_estabilizacao_balanca  NUMBER(1),
    utiliza_estabilizacao_balancao NUMBER(1),
    variacao_verificacao_peso      NUMBER,
    -- barcode reader
    porta_leitor                   VARCHAR2(20),
    tipo_leitor                    VARCHAR2(20),
    string_inicio_leitor           VARCHAR2(10),
    string_fim_leitor              VARCHAR2(10),
    bits_segundos_leitor           NUMBER,
    bits_dados_leitor              NUMBER,
    bits_parada_leitor             NUMBER(3,1),
    paridade_leitor                VARCHAR2(10),
    controle_fluxo_leitor          VARCHAR2(10),
    enviar_feedback_leitor_serial  NUMBER(1) DEFAULT 0,
    -- second reader
    ativa_leitor_2                 NUMBER(1) DEFAULT 0,
    porta_leitor_2                 VARCHAR2(20),
    tipo_leitor_2                  VARCHAR2(20),
    string_inicio_leitor_2         VARCHAR2(10),
    string_fim_leitor_2            VARCHAR2(10),
    bits_segundos_leitor_2         NUMBER,
    bits_dados_leitor_2            NUMBER,
    bits_parada_leitor_2           NUMBER(3,1),
    paridade_leitor_2              VARCHAR2(10),
    controle_fluxo_leitor_2        VARCHAR2(10),
    env_feedback_leitor_serial_2   NUMBER(1) DEFAULT 0,
    tamanho_string_leitor_2        NUMBER,
    -- pH meter
    utiliza_leitor_ph              NUMBER(1) DEFAULT 0,
    porta_leitor_ph                VARCHAR2(20),
    tipo_leitor_ph                 VARCHAR2(20),
    bits_segundos_leitor_ph        NUMBER,
    bits_dados_leitor_ph           NUMBER,
    bits_parada_leitor_ph          NUMBER(3,1),
    paridade_leitor_ph             VARCHAR2(10),
    controle_fluxo_leitor_ph       VARCHAR2(10),
    string_inicio_leitor_ph        VARCHAR2(10),
    string_fim_leitor_ph           VARCHAR2(10),
    tamanho_medicao_ph             NUMBER,
    posicao_inicio_medicao_ph      NUMBER,
    numero_decimais_medicao_ph     NUMBER,
    tamanho_string_leitor_ph       NUMBER,
    -- carcass classification equipment
    equip_clas_utiliza             NUMBER(1) DEFAULT 0,
    equip_clas_confirmacao_auto    NUMBER(1) DEFAULT 0,
    equip_clas_carc_ini_str        VARCHAR2(10),
    equip_clas_carc_fim_str        VARCHAR2(10),
    equip_clas_porta               VARCHAR2(20),
    equip_clas_bits_segundos       NUMBER,
    equip_clas_bits_dados          NUMBER,
    equip_clas_bits_parada         NUMBER(3,1),
    equip_clas_paridade            VARCHAR2(10),
    equip_clas_controle_fluxo      VARCHAR2(10),
    equip_clas_inicio_toucinho     NUMBER,
    equip_clas_tamanho_toucinho    NUMBER,
    equip_clas_inicio_lombo        NUMBER,
    equip_clas_tamanho_lombo       NUMBER,
    equip_clas_inicio_pcm          NUMBER,
    equip_clas_tamanho_pcm         NUMBER,
    -- printers and station flags
    porta_impressora_1             VARCHAR2(100),
    porta_impressora_2             VARCHAR2(100),
    resolucao_impressora_zebra     VARCHAR2(1),
    usa_spool_impressao_etiqueta   NUMBER(1) DEFAULT 0,
    terminal_sem_porta_serial      NUMBER(1) DEFAULT 0,
    utiliza_rfid                   NUMBER(1) DEFAULT 0,
    terminal_dif                   NUMBER(1) DEFAULT 0,
    trocar_prod_balanca_zerada     NUMBER(1) DEFAULT 0,
    -- PLC tags of an OPC line
    plc_comunicacao                VARCHAR2(20),
    plc_tag_server                 VARCHAR2(100),
    plc_tag_identificador          VARCHAR2(100),
    plc_tag_read_item1             VARCHAR2(100),
    plc_tag_write_item1            VARCHAR2(100)
);

-- The scales of a station: comunicacao 'S' serial (porta) or 'I' TCP/IP (ip, ip_porta);
-- padrao = 1 (or null) marks the default scale.
CREATE TABLE orvex_pcp.parametro_balanca_item (
    id_parametro_balanca_item      NUMBER NOT NULL PRIMARY KEY,
    id_parametro_balanca           NUMBER NOT NULL,
    id_balanca                     NUMBER,
    padrao                         NUMBER(1),
    comunicacao                    VARCHAR2(1),
    ip                             VARCHAR2(60),
    ip_porta                       NUMBER,
    detectar_porta_serial          NUMBER(1) DEFAULT 0,
    comando_leitura_balanca        NUMBER,
    protocolo_captura_peso         NUMBER,
    tamanho_buffer                 NUMBER,
    forma_envio_peso               NUMBER,
    posicao_inicio_seq_pesagem     NUMBER,
    tamanho_seq_pesagem            NUMBER,
    armazena_buffer                NUMBER(1),
    porta                          VARCHAR2(20),
    bits_segundos                  NUMBER,
    bits_dados                     NUMBER,
    bits_parada                    NUMBER(3,1),
    paridade                       VARCHAR2(10),
    controle_fluxo                 VARCHAR2(10),
    caracter_estab                 VARCHAR2(5),
    caracter_zerada                VARCHAR2(5),
    casas_decimais_arredonda_peso  NUMBER,
    fim_string                     NUMBER,
    inicio_string                  NUMBER,
    intervalo_peso                 NUMBER,
    mascara_string_peso            VARCHAR2(40),
    numero_decimais                NUMBER,
    posicoes_estab                 NUMBER,
    posicoes_peso                  NUMBER,
    quantidade_verificacao_peso    NUMBER,
    sleep                          NUMBER,
    tamanho_string                 NUMBER,
    utiliza_estabilizacao_balanca  NUMBER(1),
    variacao_verificacao_peso      NUMBER
);

CREATE SEQUENCE orvex_pcp.sq_numero_caixa;
CREATE SEQUENCE orvex_pcp.sq_producao_automatica;
CREATE SEQUENCE orvex_pcp.sq_lote_entrada;
CREATE SEQUENCE orvex_pcp.sq_lote_separacao;
CREATE SEQUENCE orvex_pcp.sq_registro_pesagem;
