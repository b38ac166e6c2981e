-- The demo plant of the ERP stand-in. Dates are relative to the server clock (SYSDATE) at
-- the time the script runs, so the plant always has today's orders, pre-labels and events.
-- Parameters: :ESTACAO the station's name, :PORTA_IMPRESSORA its label printer port,
-- :CR a carriage return (the end of a barcode reader's code).

-- Companies and who may see them ---------------------------------------------------------
INSERT INTO orvex_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cnpj, sif)
VALUES (1, 'Frigorífico Serra Azul Ltda', 'Serra Azul', '11.222.333/0001-44', '1234');
INSERT INTO orvex_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cnpj, sif)
VALUES (2, 'Serra Azul Alimentos Filial Ltda', 'Serra Azul Filial', '11.222.333/0002-25', '5678');

INSERT INTO orvex.usuario_empresa (usuario, codigo_empresa) VALUES ('ORVEX_DEMO', 1);
INSERT INTO orvex.usuario_empresa (usuario, codigo_empresa) VALUES ('ORVEX_DEMO', 2);
INSERT INTO orvex.usuario_empresa (usuario, codigo_empresa) VALUES ('ORVEX_TESTE', 1);
INSERT INTO orvex.usuario_empresa (usuario, codigo_empresa) VALUES ('ORVEX_TESTE', 2);

-- General settings -----------------------------------------------------------------------
INSERT INTO orvex.config_orvex (id_config_orvex, utiliza_rendimento, nome_sistema,
                                versao_banco, data_atualizacao)
VALUES (1, 0, 'ORVEX ERP', '2026.1', SYSDATE);

-- Stock movement types: production, reprocessing, reclassification ----------------------
INSERT INTO orvex_mat.tipo_movimentacao VALUES (10, 'Entrada de produção', 'PRD');
INSERT INTO orvex_mat.tipo_movimentacao VALUES (11, 'Entrada de reprocesso', 'REP');
INSERT INTO orvex_mat.tipo_movimentacao VALUES (12, 'Entrada de reclassificação', 'RCL');

-- Production parameters of each company (no day-start hour: the production day is the
-- server's date) and their box-number pictures -------------------------------------------
INSERT INTO orvex_pcp.parametros (codigo_empresa, producao, reprocessamento, reclassificacao,
                                  hora_inicio_dia, id_tabela_pcp, utiliza_controle_producao,
                                  tara_carretilha, tara_gancheira)
VALUES (1, 10, 11, 12, NULL, NULL, 0, 0.5, 1.2);
INSERT INTO orvex_pcp.parametros (codigo_empresa, producao, reprocessamento, reclassificacao,
                                  hora_inicio_dia, id_tabela_pcp, utiliza_controle_producao,
                                  tara_carretilha, tara_gancheira)
VALUES (2, 10, 11, 12, NULL, NULL, 0, 0.5, 1.2);
INSERT INTO orvex_pcp.parametro_numero_etiqueta VALUES (1, '00000000', 1);
INSERT INTO orvex_pcp.parametro_numero_etiqueta VALUES (2, NULL, 0);
INSERT INTO orvex_pec.parametros VALUES (1, 0);
INSERT INTO orvex_pec.parametros VALUES (2, 1);

-- Label layouts ----------------------------------------------------------------------------
-- 10: box label, new style (ZPL for 203, 300 and 600 dpi with <<COLUMN>> placeholders); its
--     pieces are the stored box's (a label record carries none), else the record's.
-- 11: box label, old style (records and fields around the layout's SQL).
-- 12: error pre-label, new style; its NUMERO_CAIXA is the id of the event row.
-- 13: test label with a Unicode field (UTF-16LE hexadecimal text), old style.
INSERT INTO orvex_ven.layout_exp (id_layout_exp, descricao, tipo, id_idioma, ativo,
    novo_layout, sql, layout_etiqueta, layout_etiqueta_300dpi, layout_etiqueta_600dpi)
VALUES (10, 'Etiqueta de caixa - produção (ZPL)', 'ZPL', 14, 1, 1,
'SELECT p.codigo_produto CODIGO_PRODUTO, p.descricao DESCRICAO,
       e.razao_social EMPRESA, e.sif SIF, :NUMERO_CAIXA NUMERO_CAIXA,
       TO_CHAR(:PESO_LIQUIDO, ''FM99990D000'', ''NLS_NUMERIC_CHARACTERS='''',.'''''') PESO_LIQUIDO,
       TO_CHAR(:PESO_BRUTO, ''FM99990D000'', ''NLS_NUMERIC_CHARACTERS='''',.'''''') PESO_BRUTO,
       TO_CHAR(:DATA_PRODUCAO, ''DD/MM/YYYY'') DATA_PRODUCAO,
       TO_CHAR(:DATA_VALIDADE, ''DD/MM/YYYY'') DATA_VALIDADE,
       :QUANTIDADE QUANTIDADE,
       NVL((SELECT MAX(le.quantidade) FROM orvex_pcp.lote_entrada le
             WHERE le.numero_caixa = :NUMERO_CAIXA), :QUANTIDADE) PECAS
  FROM orvex_ven.produto p
  JOIN orvex_fis.empresa e ON e.codigo_empresa = :CODIGO_EMPRESA
 WHERE p.sequencial_produto = :SEQUENCIAL_PRODUTO',
'^XA
^CI28
^PW812
^LL609
^FO30,30^A0N,28,28^FD<<EMPRESA>>^FS
^FO30,65^A0N,22,22^FDSIF <<SIF>>^FS
^FO30,110^A0N,40,40^FD<<CODIGO_PRODUTO>> - <<DESCRICAO>>^FS
^FO30,170^A0N,30,30^FDPeso líquido: <<PESO_LIQUIDO>> kg^FS
^FO30,210^A0N,30,30^FDPeso bruto: <<PESO_BRUTO>> kg^FS
^FO30,250^A0N,26,26^FDProdução: <<DATA_PRODUCAO>>  Validade: <<DATA_VALIDADE>>^FS
^FO30,290^A0N,26,26^FDPeças: <<PECAS>>^FS
^FO30,340^BY2^BCN,120,Y,N,N^FD<<NUMERO_CAIXA>>^FS
^XZ',
'^XA
^CI28
^PW1218
^LL914
^FO45,45^A0N,42,42^FD<<EMPRESA>>^FS
^FO45,98^A0N,33,33^FDSIF <<SIF>>^FS
^FO45,165^A0N,60,60^FD<<CODIGO_PRODUTO>> - <<DESCRICAO>>^FS
^FO45,255^A0N,45,45^FDPeso líquido: <<PESO_LIQUIDO>> kg^FS
^FO45,315^A0N,45,45^FDPeso bruto: <<PESO_BRUTO>> kg^FS
^FO45,375^A0N,39,39^FDProdução: <<DATA_PRODUCAO>>  Validade: <<DATA_VALIDADE>>^FS
^FO45,435^A0N,39,39^FDPeças: <<PECAS>>^FS
^FO45,510^BY3^BCN,180,Y,N,N^FD<<NUMERO_CAIXA>>^FS
^XZ',
'^XA
^CI28
^PW2436
^LL1827
^FO90,90^A0N,84,84^FD<<EMPRESA>>^FS
^FO90,195^A0N,66,66^FDSIF <<SIF>>^FS
^FO90,330^A0N,120,120^FD<<CODIGO_PRODUTO>> - <<DESCRICAO>>^FS
^FO90,510^A0N,90,90^FDPeso líquido: <<PESO_LIQUIDO>> kg^FS
^FO90,630^A0N,90,90^FDPeso bruto: <<PESO_BRUTO>> kg^FS
^FO90,750^A0N,78,78^FDProdução: <<DATA_PRODUCAO>>  Validade: <<DATA_VALIDADE>>^FS
^FO90,870^A0N,78,78^FDPeças: <<PECAS>>^FS
^FO90,1020^BY6^BCN,360,Y,N,N^FD<<NUMERO_CAIXA>>^FS
^XZ');
INSERT INTO orvex_ven.layout_exp (id_layout_exp, descricao, prefixo, extensao, tipo,
    id_idioma, ativo, novo_layout, sql)
VALUES (11, 'Etiqueta de caixa - congelados (campos)', 'ETQ', 'TXT', 'ZPL', 14, 1, 0,
'SELECT p.codigo_produto CODIGO_PRODUTO, p.descricao DESCRICAO,
       :NUMERO_CAIXA NUMERO_CAIXA, :PESO_LIQUIDO PESO, :DATA_VALIDADE DATA_VALIDADE
  FROM orvex_ven.produto p
 WHERE p.sequencial_produto = :SEQUENCIAL_PRODUTO');
INSERT INTO orvex_ven.layout_exp (id_layout_exp, descricao, tipo, id_idioma, ativo,
    novo_layout, sql, layout_etiqueta, layout_etiqueta_300dpi, layout_etiqueta_600dpi)
VALUES (12, 'Pré-etiqueta de erro (ZPL)', 'ZPL', 14, 1, 1,
'SELECT pa.id_producao_automatica ID_REGISTRO, pa.mensagem_erro MENSAGEM,
       SUBSTR(pa.mensagem_erro, 1, 10) CODIGO_ERRO, pa.string_plc LEITURA,
       TO_CHAR(pa.data_criacao, ''DD/MM/YYYY HH24:MI:SS'') DATA_HORA, l.descricao LINHA
  FROM orvex_pcp.producao_automatica pa
  LEFT JOIN orvex_pcp.linha_producao l ON l.id_linha_producao = pa.id_linha_producao
 WHERE pa.id_producao_automatica = :NUMERO_CAIXA',
'^XA
^CI28
^PW812
^LL406
^FO30,30^A0N,40,40^FD<<CODIGO_ERRO>>^FS
^FO30,80^FB540,4,0,L^A0N,26,26^FD<<MENSAGEM>>^FS
^FO30,200^A0N,24,24^FD<<LINHA>>^FS
^FO30,235^A0N,24,24^FD<<DATA_HORA>>^FS
^FO30,280^BY2^BCN,80,Y,N,N^FD<<ID_REGISTRO>>^FS
^FO600,80^BXN,6,200^FD<<LEITURA>>^FS
^XZ',
'^XA
^CI28
^PW1218
^LL609
^FO45,45^A0N,60,60^FD<<CODIGO_ERRO>>^FS
^FO45,120^FB810,4,0,L^A0N,39,39^FD<<MENSAGEM>>^FS
^FO45,300^A0N,36,36^FD<<LINHA>>^FS
^FO45,352^A0N,36,36^FD<<DATA_HORA>>^FS
^FO45,420^BY3^BCN,120,Y,N,N^FD<<ID_REGISTRO>>^FS
^FO900,120^BXN,9,200^FD<<LEITURA>>^FS
^XZ',
'^XA
^CI28
^PW2436
^LL1218
^FO90,90^A0N,120,120^FD<<CODIGO_ERRO>>^FS
^FO90,240^FB1620,4,0,L^A0N,78,78^FD<<MENSAGEM>>^FS
^FO90,600^A0N,72,72^FD<<LINHA>>^FS
^FO90,705^A0N,72,72^FD<<DATA_HORA>>^FS
^FO90,840^BY6^BCN,240,Y,N,N^FD<<ID_REGISTRO>>^FS
^FO1800,240^BXN,18,200^FD<<LEITURA>>^FS
^XZ');
INSERT INTO orvex_ven.layout_exp (id_layout_exp, descricao, tipo, id_idioma, ativo,
    novo_layout, sql)
VALUES (13, 'Etiqueta de teste Unicode (campos)', 'ZPL', 14, 1, 0,
'SELECT ''5300E3006F0020005000610075006C006F00'' NOME_HEX FROM DUAL');

-- Records (lines) and fields of the old-style layouts.
INSERT INTO orvex_ven.layout_exp_registro VALUES (1101, 11, 1, 0);
INSERT INTO orvex_ven.layout_exp_registro VALUES (1102, 11, 2, 0);
INSERT INTO orvex_ven.layout_exp_registro VALUES (1103, 11, 3, 0);
INSERT INTO orvex_ven.layout_exp_registro VALUES (1104, 11, 4, 0);
INSERT INTO orvex_ven.layout_exp_registro VALUES (1105, 11, 5, 0);
INSERT INTO orvex_ven.layout_exp_registro VALUES (1106, 11, 6, 0);
-- (id, record, order, kind, format, width, content, name, trim)
INSERT INTO orvex_ven.layout_exp_campo VALUES (110101, 1101, 1, 'F', NULL, NULL, '^XA^CI27^PW812^LL609', 'Início', 0);
INSERT INTO orvex_ven.layout_exp_campo VALUES (110201, 1102, 1, 'F', NULL, NULL, '^FO30,40^A0N,40,40^FD', 'Código', 0);
INSERT INTO orvex_ven.layout_exp_campo VALUES (110202, 1102, 2, 'V', NULL, NULL, 'CODIGO_PRODUTO', 'Código', 1);
INSERT INTO orvex_ven.layout_exp_campo VALUES (110203, 1102, 3, 'F', NULL, NULL, '^FS', 'Código', 0);
INSERT INTO orvex_ven.layout_exp_campo VALUES (110301, 1103, 1, 'F', NULL, NULL, '^FO30,100^A0N,30,30^FD', 'Descrição', 0);
INSERT INTO orvex_ven.layout_exp_campo VALUES (110302, 1103, 2, 'V', NULL, NULL, 'DESCRICAO', 'Descrição', 1);
INSERT INTO orvex_ven.layout_exp_campo VALUES (110303, 1103, 3, 'F', NULL, NULL, '^FS', 'Descrição', 0);
INSERT INTO orvex_ven.layout_exp_campo VALUES (110401, 1104, 1, 'F', NULL, NULL, '^FO30,160^A0N,36,36^FDPeso líquido: ', 'Peso', 0);
INSERT INTO orvex_ven.layout_exp_campo VALUES (110402, 1104, 2, 'V', 'FM99990D000', NULL, 'PESO', 'Peso', 1);
INSERT INTO orvex_ven.layout_exp_campo VALUES (110403, 1104, 3, 'F', NULL, NULL, ' kg   Validade: ', 'Peso', 0);
INSERT INTO orvex_ven.layout_exp_campo VALUES (110404, 1104, 4, 'V', 'DD/MM/YYYY', NULL, 'DATA_VALIDADE', 'Validade', 1);
INSERT INTO orvex_ven.layout_exp_campo VALUES (110405, 1104, 5, 'F', NULL, NULL, '^FS', 'Peso', 0);
INSERT INTO orvex_ven.layout_exp_campo VALUES (110501, 1105, 1, 'F', NULL, NULL, '^FO30,230^BY2^BCN,120,Y,N,N^FD', 'Caixa', 0);
INSERT INTO orvex_ven.layout_exp_campo VALUES (110502, 1105, 2, 'V', NULL, NULL, 'NUMERO_CAIXA', 'Caixa', 1);
INSERT INTO orvex_ven.layout_exp_campo VALUES (110503, 1105, 3, 'F', NULL, NULL, '^FS', 'Caixa', 0);
INSERT INTO orvex_ven.layout_exp_campo VALUES (110601, 1106, 1, 'F', NULL, NULL, '^XZ', 'Fim', 0);

INSERT INTO orvex_ven.layout_exp_registro VALUES (1301, 13, 1, 0);
INSERT INTO orvex_ven.layout_exp_campo VALUES (130101, 1301, 1, 'F', NULL, NULL, '^XA^CI28^FO30,40^A0N,40,40^FD', 'Início', 0);
INSERT INTO orvex_ven.layout_exp_campo VALUES (130102, 1301, 2, 'U', NULL, NULL, 'NOME_HEX', 'Nome', 1);
INSERT INTO orvex_ven.layout_exp_campo VALUES (130103, 1301, 3, 'F', NULL, NULL, '^FS^XZ', 'Fim', 0);

-- Materials, packaging, product lines and products ----------------------------------------
INSERT INTO orvex_mat.material VALUES (1, 'Cortes bovinos resfriados', 101, 10);
INSERT INTO orvex_mat.material VALUES (2, 'Miúdos bovinos congelados', 102, 11);

-- (id, description, box weight, wrapping per piece, plastic packaging, plastic weight)
INSERT INTO orvex_ven.embalagem VALUES (1, 'CAIXA PAPELÃO 20 KG', 0.450, 0.000, 0, NULL);
INSERT INTO orvex_ven.embalagem VALUES (2, 'CAIXA PAPELÃO COM SACO PLÁSTICO', 0.600, 0.010, 1, 0.050);
INSERT INTO orvex_ven.embalagem VALUES (3, 'CAIXA PLÁSTICA RETORNÁVEL', 1.200, 0.000, 0, NULL);

INSERT INTO orvex_ven.linha VALUES (1, 'CORTES BOVINOS', 'P');
INSERT INTO orvex_ven.linha VALUES (2, 'MIÚDOS BOVINOS', 'P');

-- Between them the first two rows give every number column a value: a server types the
-- columns of a union by its first branches.
INSERT INTO orvex_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_barras,
    id_linha, codigo_material, id_embalagem, id_grupo_produto, tipo_unidade_medida,
    permite_peso_padrao, tipo_peso_padrao, peso_liquido, peso_bruto,
    variacao_peso_padrao_minimo, variacao_peso_padrao_maximo, tara_producao,
    tipo_classificacao, utiliza_gancheira, dias_validade, dias_congelamento,
    calcula_validade_sobre, quantidade_embalagem)
SELECT 103, '100103', 'ALCATRA BOVINA PESO PADRÃO 10 KG', '7890000100103', 1, 1, 1, 1, 'K',
       1, 'V', 10.000, 10.450, 0.500, 0.500, 0.450, NULL, 0, 45, NULL, 'E', 1 FROM DUAL
UNION ALL
SELECT 104, '200201', 'FÍGADO BOVINO CONGELADO', '7890000200201', 2, 2, 3, 2, 'U',
       0, NULL, NULL, 15, NULL, NULL, 1.200, NULL, 0, 365, 1, 'E', 1 FROM DUAL
UNION ALL
SELECT 101, '100101', 'PICANHA BOVINA RESFRIADA', '7890000100101', 1, 1, 1, 1, 'K',
       0, NULL, NULL, 12, NULL, NULL, 0.450, NULL, 0, 45, NULL, 'E', 1 FROM DUAL
UNION ALL
SELECT 102, '100102', 'CONTRA FILÉ BOVINO RESFRIADO', '7890000100102', 1, 1, 2, 1, 'K',
       0, NULL, NULL, 20, NULL, NULL, 0, NULL, 0, 45, NULL, 'E', 1 FROM DUAL
UNION ALL
SELECT 105, '100104', 'COSTELA BOVINA NO GANCHO', '7890000100104', 1, 1, 1, 1, 'K',
       0, NULL, NULL, 25, NULL, NULL, 0.450, 'CCO', 1, 30, NULL, 'E', 1 FROM DUAL
UNION ALL
SELECT 106, '100105', 'FRALDINHA BOVINA EXPORTAÇÃO', '7890000100105', 1, 1, 1, 1, 'K',
       0, NULL, 10.000, 10, NULL, NULL, 0.450, NULL, 0, 90, NULL, 'E', 1 FROM DUAL;

INSERT INTO orvex_pcp.familia_composicao_produto VALUES (1, 1, 101, 1);
INSERT INTO orvex_pcp.familia_composicao_produto VALUES (2, 1, 102, 1);

-- Slaughter destinations and the export sales order ---------------------------------------
-- 1: domestic market, no lot separation. 2: export with lots of at most 500 kg, a pause
-- of one hour opening a new lot, first, last and two spread boxes of each lot sampled.
INSERT INTO orvex_pec.destino_abate (id_destino_abate, sigla, descricao, mercado_interno,
    tipo_destino, modelo_rastreabilidade, utiliza_controle_peca, utiliza_separacao_lote)
VALUES (1, 'MI', 'MERCADO INTERNO', 1, 'D', 'N', 0, 0);
INSERT INTO orvex_pec.destino_abate (id_destino_abate, sigla, descricao, mercado_interno,
    tipo_destino, modelo_rastreabilidade, utiliza_controle_peca, utiliza_separacao_lote,
    qtde_maxima_kg_lote, formatacao_lote, tempo_parada_lote, utiliza_coleta_lote,
    coleta_primeira_caixa_lote, coleta_ultima_caixa_lote, coleta_aleatoria_caixa_lote,
    qtde_caixa_coleta_lote, controle_lote_por_op, programado_op)
VALUES (2, 'UE', 'EXPORTAÇÃO UNIÃO EUROPEIA', 0, 'E', 'S', 0, 1,
        500, 'DDMMAA-PPPPPP-SSS', 0.041667, 1, 1, 1, 1, 2, 0, 0);
INSERT INTO orvex_ven.ordem_venda VALUES (501, 1, 9001, 2, TRUNC(SYSDATE) - 2, 'A');

-- Production lines, one per conveyor supplier plus a serial/IP line -----------------------
INSERT INTO orvex_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa,
    tipo_processo, codigo_fabrica, codigo_almoxarifado_producao,
    utiliza_esteira_automatizada, fornecedor_esteira_automat, host_automatizacao,
    port_automatizacao, timeout_pesagem, imprime_etiqueta_erro, id_layout_pre_etq_erro)
SELECT 1, 1, 'LINHA 01 - ESTEIRA APLIPACK', 1, 'D', '12', 101, 1, 'Aplipack', '127.0.0.1',
       9201, 7000, 1, 12 FROM DUAL
UNION ALL
SELECT 2, 1, 'LINHA 02 - ESTEIRA TORFRESMA', 1, 'D', '12', 101, 1, 'Torfresma', '127.0.0.1',
       9202, 7000, 1, 12 FROM DUAL
UNION ALL
SELECT 3, 1, 'LINHA 03 - ESTEIRA ASUAN', 1, 'D', '12', 101, 1, 'Asuan', NULL,
       NULL, 7000, 1, 12 FROM DUAL
UNION ALL
SELECT 4, 1, 'LINHA 04 - LEITOR E BALANÇA', 1, 'D', '12', 101, 1, NULL, NULL,
       NULL, 7000, 1, 12 FROM DUAL
UNION ALL
SELECT 5, 2, 'LINHA 05 - FILIAL LEITOR E BALANÇA', 1, 'D', '34', 201, 1, NULL, NULL,
       NULL, 7000, 0, 12 FROM DUAL
UNION ALL
SELECT 6, 1, 'LINHA 06 - DESATIVADA', 0, 'D', '12', 101, 1, 'Aplipack', '127.0.0.1',
       9206, 7000, 1, 12 FROM DUAL
UNION ALL
SELECT 7, 1, 'LINHA 07 - PESAGEM MANUAL', 1, 'D', '12', 101, 0, NULL, NULL,
       NULL, 7000, 0, NULL FROM DUAL;

-- Every line is assigned to both demo users; the console lists only the active automated
-- ones (besides "TODAS").
INSERT INTO orvex_pcp.usuario_linha_producao
SELECT u.usuario, l.id_linha_producao
  FROM orvex.usuario_empresa u
  JOIN orvex_pcp.linha_producao l ON l.codigo_empresa = u.codigo_empresa;

INSERT INTO orvex_pcp.processo VALUES (1, 'DESOSSA', 'A');
INSERT INTO orvex_pcp.processo VALUES (2, 'EMBALAGEM MANUAL', 'A');
INSERT INTO orvex_pcp.linha_producao_processo VALUES (1, 7, 1, 1, 'A', 'A', 'N', 0, 101);
INSERT INTO orvex_pcp.linha_producao_processo VALUES (2, 7, 2, 2, 'A', 'M', 'N', 1, 101);

-- A shift's hours are the times of day of its dates (the day itself means nothing).
INSERT INTO orvex_pcp.turno VALUES (1, 'TURNO A', TRUNC(SYSDATE) + 0.25, TRUNC(SYSDATE) + 0.583333);
INSERT INTO orvex_pcp.turno VALUES (2, 'TURNO B', TRUNC(SYSDATE) + 0.583333,
    TRUNC(SYSDATE) + 0.916667);
INSERT INTO orvex_pcp.turno VALUES (3, 'TURNO C', TRUNC(SYSDATE) + 0.916667, TRUNC(SYSDATE) + 0.25);

-- Production orders programmed for today, one or two per line (the order with a sales
-- order first, so that the union's column has a number type) ---------------------------------
INSERT INTO orvex_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, descricao,
    situacao, data_programacao, prioridade, operacao, id_ordem_venda, data_criacao)
SELECT 1005, 1, 4, 'EXPORTAÇÃO UE - LINHA 04', 'A', TRUNC(SYSDATE), 2, 'P', 501,
       TRUNC(SYSDATE) - 1 FROM DUAL
UNION ALL
SELECT 1001, 1, 1, 'CORTES RESFRIADOS - LINHA 01', 'A', TRUNC(SYSDATE), 1, 'P', NULL,
       TRUNC(SYSDATE) - 1 FROM DUAL
UNION ALL
SELECT 1002, 1, 2, 'CORTES E MIÚDOS - LINHA 02', 'A', TRUNC(SYSDATE), 1, 'P', NULL,
       TRUNC(SYSDATE) - 1 FROM DUAL
UNION ALL
SELECT 1003, 1, 3, 'CORTES RESFRIADOS - LINHA 03', 'A', TRUNC(SYSDATE), 1, 'P', NULL,
       TRUNC(SYSDATE) - 1 FROM DUAL
UNION ALL
SELECT 1004, 1, 4, 'CORTES E MIÚDOS - LINHA 04', 'A', TRUNC(SYSDATE), 1, 'P', NULL,
       TRUNC(SYSDATE) - 1 FROM DUAL
UNION ALL
SELECT 1006, 2, 5, 'CORTES RESFRIADOS - FILIAL', 'A', TRUNC(SYSDATE), 1, 'P', NULL,
       TRUNC(SYSDATE) - 1 FROM DUAL;

-- Items: product, priority, kilograms (or units) to produce, piece limits (the item with a
-- sales order first, so that the union's column has a number type).
INSERT INTO orvex_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto,
    situacao, prioridade_producao, unidade, quantidade_produzir, quantidade_produzida,
    id_ordem_venda, sexo, id_idioma, qtd_minima_pecas, qtd_maxima_pecas, tara_ordem_producao)
SELECT 10051, 1005, 106, 'A', 1, 'K', 1500, 0, 501, 'M', 14, 1, 40, 0 FROM DUAL
UNION ALL SELECT 10011, 1001, 101, 'A', 1, 'K', 2000, 0, NULL, 'M', 14, 1, 40, 0 FROM DUAL
UNION ALL SELECT 10012, 1001, 102, 'A', 2, 'K', 2000, 0, NULL, 'M', 14, 1, 40, 0 FROM DUAL
UNION ALL SELECT 10013, 1001, 103, 'A', 3, 'K', 1000, 0, NULL, 'M', 14, 1, 40, 0 FROM DUAL
UNION ALL SELECT 10021, 1002, 101, 'A', 1, 'K', 2000, 0, NULL, 'M', 14, 1, 40, 0 FROM DUAL
UNION ALL SELECT 10022, 1002, 104, 'A', 2, 'P', 500, 0, NULL, 'M', 14, 1, 40, 0 FROM DUAL
UNION ALL SELECT 10031, 1003, 102, 'A', 1, 'K', 2000, 0, NULL, 'M', 14, 1, 40, 0 FROM DUAL
UNION ALL SELECT 10032, 1003, 105, 'A', 2, 'K', 2000, 0, NULL, 'M', 14, 1, 40, 0 FROM DUAL
UNION ALL SELECT 10041, 1004, 101, 'A', 1, 'K', 2000, 0, NULL, 'M', 14, 1, 40, 0 FROM DUAL
UNION ALL SELECT 10042, 1004, 103, 'A', 2, 'K', 1000, 0, NULL, 'M', 14, 1, 40, 0 FROM DUAL
UNION ALL SELECT 10043, 1004, 104, 'A', 3, 'P', 500, 0, NULL, 'M', 14, 1, 40, 0 FROM DUAL
UNION ALL SELECT 10061, 1006, 101, 'A', 1, 'K', 2000, 0, NULL, 'M', 14, 1, 40, 0 FROM DUAL;

INSERT INTO orvex_pcp.historico_horas_tabela_pcp VALUES (1, 1001, SYSDATE - 0.083333, NULL, 'A');

-- Pre-labels waiting to be weighed: 10 digits on the box, id_alfa for conveyors that read
-- an alphanumeric identifier (a letter per line and the last six digits).
INSERT INTO orvex_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao,
    sequencial_produto, id_tabela_pcp, amostra, data_criacao)
SELECT 1000001, 'A000001', 1, 101, 1001, 'N', SYSDATE - 0.04 FROM DUAL
UNION ALL SELECT 1000002, 'A000002', 1, 101, 1001, 'N', SYSDATE - 0.04 FROM DUAL
UNION ALL SELECT 1000003, 'A000003', 1, 102, 1001, 'N', SYSDATE - 0.04 FROM DUAL
UNION ALL SELECT 1000004, 'A000004', 1, 102, 1001, 'N', SYSDATE - 0.04 FROM DUAL
UNION ALL SELECT 1000005, 'A000005', 1, 103, 1001, 'N', SYSDATE - 0.04 FROM DUAL
UNION ALL SELECT 1000006, 'A000006', 1, 103, 1001, 'N', SYSDATE - 0.04 FROM DUAL
UNION ALL SELECT 2000001, 'B000001', 2, 101, 1002, 'N', SYSDATE - 0.04 FROM DUAL
UNION ALL SELECT 2000002, 'B000002', 2, 101, 1002, 'N', SYSDATE - 0.04 FROM DUAL
UNION ALL SELECT 2000003, 'B000003', 2, 104, 1002, 'N', SYSDATE - 0.04 FROM DUAL
UNION ALL SELECT 2000004, 'B000004', 2, 104, 1002, 'N', SYSDATE - 0.04 FROM DUAL
UNION ALL SELECT 3000001, 'C000001', 3, 102, 1003, 'N', SYSDATE - 0.04 FROM DUAL
UNION ALL SELECT 3000002, 'C000002', 3, 102, 1003, 'N', SYSDATE - 0.04 FROM DUAL
UNION ALL SELECT 3000003, 'C000003', 3, 105, 1003, 'N', SYSDATE - 0.04 FROM DUAL
UNION ALL SELECT 3000004, 'C000004', 3, 105, 1003, 'N', SYSDATE - 0.04 FROM DUAL
UNION ALL SELECT 4000001, 'D000001', 4, 101, 1004, 'N', SYSDATE - 0.04 FROM DUAL
UNION ALL SELECT 4000002, 'D000002', 4, 101, 1004, 'N', SYSDATE - 0.04 FROM DUAL
UNION ALL SELECT 4000003, 'D000003', 4, 103, 1004, 'N', SYSDATE - 0.04 FROM DUAL
UNION ALL SELECT 4000004, 'D000004', 4, 104, 1004, 'N', SYSDATE - 0.04 FROM DUAL
UNION ALL SELECT 4000005, 'D000005', 4, 106, 1005, 'N', SYSDATE - 0.04 FROM DUAL
UNION ALL SELECT 4000006, 'D000006', 4, 106, 1005, 'N', SYSDATE - 0.04 FROM DUAL
UNION ALL SELECT 5000001, 'E000001', 5, 101, 1006, 'N', SYSDATE - 0.04 FROM DUAL
UNION ALL SELECT 5000002, 'E000002', 5, 101, 1006, 'N', SYSDATE - 0.04 FROM DUAL
-- a box of the inactive line 06 (never weighed there)
UNION ALL SELECT 6000001, 'F000001', 6, 101, NULL, 'N', SYSDATE - 0.04 FROM DUAL
-- boxes of today's recorded events below
UNION ALL SELECT 1000101, 'A000101', 1, 101, 1001, 'N', SYSDATE - 0.05 FROM DUAL
UNION ALL SELECT 1000102, 'A000102', 1, 102, 1001, 'N', SYSDATE - 0.05 FROM DUAL
UNION ALL SELECT 1000103, 'A000103', 1, 101, 1001, 'N', SYSDATE - 0.05 FROM DUAL
UNION ALL SELECT 2000101, 'B000101', 2, 104, 1002, 'N', SYSDATE - 0.05 FROM DUAL
UNION ALL SELECT 4000101, 'D000101', 4, 103, 1004, 'N', SYSDATE - 0.05 FROM DUAL
-- a box chosen as a sample on line 04 that nobody collected yet
UNION ALL SELECT 4000007, 'D000007', 4, 101, 1004, 'S', SYSDATE - 0.04 FROM DUAL;

-- The station: scale and peripheral parameters of both companies ------------------------
-- Scale strings look like "ST,GS,012.480kg" + CR LF: stability character at 1 ('S'),
-- weight field of 7 characters at 7 with 3 implied decimals, string ended by CR (13).
INSERT INTO orvex_pcp.balanca VALUES (1, 'BALANÇA GENÉRICA', 'G', 0, NULL, NULL);

INSERT INTO orvex_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao,
    balanca, porta, bits_segundos, bits_dados, bits_parada, paridade, controle_fluxo,
    caracter_estab, caracter_zerada, fim_string, inicio_string, numero_decimais,
    posicoes_estab, posicoes_peso, tamanho_string, quantidade_verificacao_peso, sleep,
    utiliza_estabilizacao_balanca, utiliza_estabilizacao_balancao, porta_leitor,
    tipo_leitor, string_inicio_leitor, string_fim_leitor, bits_segundos_leitor,
    bits_dados_leitor, bits_parada_leitor, paridade_leitor, controle_fluxo_leitor,
    porta_impressora_1, resolucao_impressora_zebra, usa_spool_impressao_etiqueta,
    terminal_sem_porta_serial, plc_comunicacao, plc_tag_server, plc_tag_identificador,
    plc_tag_read_item1, plc_tag_write_item1)
SELECT 1, 1, :ESTACAO, 'BALANÇA GENÉRICA', 'COM3', 9600, 8, 1, 'NENHUM', 'NENHUM',
       'S', 'Z', 13, 0, 3, 1, 7, 7, 3, 0, 1, 1, 'COM2', 'SERIAL', NULL, :CR, 9600, 8, 1,
       'NENHUM', 'NENHUM', :PORTA_IMPRESSORA, '1', 0, 0, 'OPC', 'Orvex.PlcSimulado.1',
       'CB1_Identificador', 'CB1_Balanza', 'CB1_Estacao' FROM DUAL
UNION ALL
SELECT 2, 2, :ESTACAO, 'BALANÇA GENÉRICA', 'COM3', 9600, 8, 1, 'NENHUM', 'NENHUM',
       'S', 'Z', 13, 0, 3, 1, 7, 7, 3, 0, 1, 1, 'COM2', 'SERIAL', NULL, :CR, 9600, 8, 1,
       'NENHUM', 'NENHUM', :PORTA_IMPRESSORA, '1', 0, 0, NULL, NULL, NULL, NULL, NULL
  FROM DUAL
UNION ALL
-- A second station of company 1 whose default scale is an IP scale framing each reading
-- with STX.
SELECT 3, 1, 'ESTACAO02', 'BALANÇA GENÉRICA', 'COM3', 9600, 8, 1, 'NENHUM', 'NENHUM',
       'S', 'Z', 13, 2, 3, 1, 7, 7, 3, 0, 1, 1, 'COM2', 'SERIAL', NULL, :CR, 9600, 8, 1,
       'NENHUM', 'NENHUM', :PORTA_IMPRESSORA, '1', 0, 0, NULL, NULL, NULL, NULL, NULL
  FROM DUAL;

-- Scale items: the default serial scale on COM3 and an IP scale at 127.0.0.1:4001; the
-- second station weighs on the IP scale (frames of 25 characters after the start character).
INSERT INTO orvex_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca,
    id_balanca, padrao, comunicacao, ip, ip_porta, detectar_porta_serial, porta,
    protocolo_captura_peso, tamanho_buffer)
SELECT 1, 1, 1, 1, 'S', NULL, NULL, 0, 'COM3', 0, 0 FROM DUAL
UNION ALL SELECT 2, 1, 1, 0, 'I', '127.0.0.1', 4001, 0, NULL, 0, 0 FROM DUAL
UNION ALL SELECT 3, 2, 1, 1, 'S', NULL, NULL, 0, 'COM3', 0, 0 FROM DUAL
UNION ALL SELECT 4, 3, 1, 1, 'I', '127.0.0.1', 4001, 0, NULL, 0, 25 FROM DUAL;

-- Today's recorded box events, oldest first ---------------------------------------------
-- Their times are fractions of the time elapsed today, so they stay today's whenever the
-- demo is created, also just after midnight.
-- Event strings: product (9), pre-label (10), temperature, line kind, filler, pieces (2),
-- a blank and the gross weight in grams followed by "g".

-- Line 01: a box of 12.480 kg gross (tare 0.450) stored.
INSERT INTO orvex_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao,
    sequencial_produto, peso, tipo_movimento, especie_movimento, data_validade, quantidade,
    tipo_embalagem, tara_total, producao, codigo_almoxarifado, tara_embalagem, tara_caixa,
    data_etiqueta, usuario_criacao, id_idioma, data_impressa, sexo, origem, nome_terminal,
    id_tabela_pcp, id_item_tabela_pcp, id_linha_producao, codigo_sif, data_abate)
VALUES (orvex_pcp.sq_lote_entrada.NEXTVAL,
        LPAD(orvex_pcp.sq_numero_caixa.NEXTVAL, 8, '0') || '012', TRUNC(SYSDATE), 101,
        12.030, 10, 'PRD', TRUNC(SYSDATE) + 45, 12, '1', 0.450, 1, 101, 0, 0.450,
        TRUNC(SYSDATE) + (SYSDATE - TRUNC(SYSDATE)) * 0.70, USER, 14, TRUNC(SYSDATE), 'M', 'P', :ESTACAO, 1001, 10011, 1, 1234,
        TRUNC(SYSDATE));
INSERT INTO orvex_pcp.producao_automatica (id_producao_automatica, id_linha_producao,
    id_pre_etiqueta, id_lote_entrada, id_tabela_pcp, data_producao, data_criacao,
    usuario_criacao, string_plc, mensagem_erro)
SELECT orvex_pcp.sq_producao_automatica.NEXTVAL, 1, 1000101, MAX(id_lote_entrada), 1001,
       TRUNC(SYSDATE), TRUNC(SYSDATE) + (SYSDATE - TRUNC(SYSDATE)) * 0.70, USER, '000100101000100010101012 12480g',
       'Gerado Lote Entrada'
  FROM orvex_pcp.lote_entrada;

-- Line 01: a box in plastic packaging, 20.150 kg gross, stored at 20.000 kg net.
INSERT INTO orvex_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao,
    sequencial_produto, peso, tipo_movimento, especie_movimento, data_validade, quantidade,
    tipo_embalagem, tara_total, producao, codigo_almoxarifado, tara_embalagem, tara_caixa,
    data_etiqueta, usuario_criacao, id_idioma, data_impressa, sexo, origem, nome_terminal,
    id_tabela_pcp, id_item_tabela_pcp, id_linha_producao, codigo_sif, data_abate)
VALUES (orvex_pcp.sq_lote_entrada.NEXTVAL,
        LPAD(orvex_pcp.sq_numero_caixa.NEXTVAL, 8, '0') || '012', TRUNC(SYSDATE), 102,
        20.000, 10, 'PRD', TRUNC(SYSDATE) + 45, 10, '1', 0.150, 1, 101, 0.100, 0.600,
        TRUNC(SYSDATE) + (SYSDATE - TRUNC(SYSDATE)) * 0.75, USER, 14, TRUNC(SYSDATE), 'M', 'P', :ESTACAO, 1001, 10012, 1, 1234,
        TRUNC(SYSDATE));
INSERT INTO orvex_pcp.producao_automatica (id_producao_automatica, id_linha_producao,
    id_pre_etiqueta, id_lote_entrada, id_tabela_pcp, data_producao, data_criacao,
    usuario_criacao, string_plc, mensagem_erro)
SELECT orvex_pcp.sq_producao_automatica.NEXTVAL, 1, 1000102, MAX(id_lote_entrada), 1001,
       TRUNC(SYSDATE), TRUNC(SYSDATE) + (SYSDATE - TRUNC(SYSDATE)) * 0.75, USER, '000100102000100010201010 20150g',
       'Gerado Lote Entrada'
  FROM orvex_pcp.lote_entrada;

-- Line 01: the first box passes the scale again.
INSERT INTO orvex_pcp.producao_automatica (id_producao_automatica, id_linha_producao,
    id_pre_etiqueta, data_criacao, usuario_criacao, string_plc, mensagem_erro)
VALUES (orvex_pcp.sq_producao_automatica.NEXTVAL, 1, 1000101, TRUNC(SYSDATE) + (SYSDATE - TRUNC(SYSDATE)) * 0.80, USER,
        '000100101000100010101012 12490g',
        'ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)');

-- Line 01: a box far too light for its product.
INSERT INTO orvex_pcp.producao_automatica (id_producao_automatica, id_linha_producao,
    id_pre_etiqueta, id_tabela_pcp, data_producao, data_criacao, usuario_criacao,
    string_plc, mensagem_erro)
VALUES (orvex_pcp.sq_producao_automatica.NEXTVAL, 1, 1000103, 1001, TRUNC(SYSDATE),
        TRUNC(SYSDATE) + (SYSDATE - TRUNC(SYSDATE)) * 0.85, USER, '000100101000100010301012 05000g',
        'ERROR_0008: Peso abaixo do permitido');

-- Line 01: a row an earlier station version left without a message.
INSERT INTO orvex_pcp.producao_automatica (id_producao_automatica, id_linha_producao,
    id_pre_etiqueta, data_criacao, usuario_criacao, string_plc, mensagem_erro)
VALUES (orvex_pcp.sq_producao_automatica.NEXTVAL, 1, 1000004,
        TRUNC(SYSDATE) + (SYSDATE - TRUNC(SYSDATE)) * 0.86, USER,
        '000100102000100010401010 20100g', NULL);

-- Line 01: a box whose pre-label could not be read (no pre-label on the row).
INSERT INTO orvex_pcp.producao_automatica (id_producao_automatica, id_linha_producao,
    data_criacao, usuario_criacao, string_plc, mensagem_erro)
VALUES (orvex_pcp.sq_producao_automatica.NEXTVAL, 1, TRUNC(SYSDATE) + (SYSDATE - TRUNC(SYSDATE)) * 0.88, USER,
        '000000000000000000000000 11800g',
        'ERROR_0001: Não leitura de pré-etiqueta na balança');

-- Line 02: a box of liver (counted in units) stored.
INSERT INTO orvex_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao,
    sequencial_produto, peso, tipo_movimento, especie_movimento, data_validade, quantidade,
    tipo_embalagem, tara_total, producao, codigo_almoxarifado, tara_embalagem, tara_caixa,
    data_etiqueta, usuario_criacao, id_idioma, data_impressa, sexo, origem, nome_terminal,
    id_tabela_pcp, id_item_tabela_pcp, id_linha_producao, codigo_sif, data_abate)
VALUES (orvex_pcp.sq_lote_entrada.NEXTVAL,
        LPAD(orvex_pcp.sq_numero_caixa.NEXTVAL, 8, '0') || '012', TRUNC(SYSDATE), 104,
        14.300, 10, 'PRD', TRUNC(SYSDATE) + 365, 8, '1', 1.200, 1, 101, 0, 1.200,
        TRUNC(SYSDATE) + (SYSDATE - TRUNC(SYSDATE)) * 0.90, USER, 14, TRUNC(SYSDATE), 'M', 'P', :ESTACAO, 1002, 10022, 2, 1234,
        TRUNC(SYSDATE));
INSERT INTO orvex_pcp.producao_automatica (id_producao_automatica, id_linha_producao,
    id_pre_etiqueta, id_lote_entrada, id_tabela_pcp, data_producao, data_criacao,
    usuario_criacao, string_plc, mensagem_erro)
SELECT orvex_pcp.sq_producao_automatica.NEXTVAL, 2, 2000101, MAX(id_lote_entrada), 1002,
       TRUNC(SYSDATE), TRUNC(SYSDATE) + (SYSDATE - TRUNC(SYSDATE)) * 0.90, USER, '000200201000200010101008 15500g',
       'Gerado Lote Entrada'
  FROM orvex_pcp.lote_entrada;

-- Line 04: a standard-weight box measured at 10.200 kg net, stored at 10.000 kg.
INSERT INTO orvex_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao,
    sequencial_produto, peso, tipo_movimento, especie_movimento, data_validade, quantidade,
    tipo_embalagem, tara_total, producao, codigo_almoxarifado, tara_embalagem, tara_caixa,
    data_etiqueta, usuario_criacao, id_idioma, data_impressa, sexo, origem, nome_terminal,
    id_tabela_pcp, id_item_tabela_pcp, id_linha_producao, codigo_sif, data_abate,
    peso_padrao_real)
VALUES (orvex_pcp.sq_lote_entrada.NEXTVAL,
        LPAD(orvex_pcp.sq_numero_caixa.NEXTVAL, 8, '0') || '012', TRUNC(SYSDATE), 103,
        10.000, 10, 'PRD', TRUNC(SYSDATE) + 45, 6, '1', 0.450, 1, 101, 0, 0.450,
        TRUNC(SYSDATE) + (SYSDATE - TRUNC(SYSDATE)) * 0.92, USER, 14, TRUNC(SYSDATE), 'M', 'P', :ESTACAO, 1004, 10042, 4, 1234,
        TRUNC(SYSDATE), 10.200);
INSERT INTO orvex_pcp.producao_automatica (id_producao_automatica, id_linha_producao,
    id_pre_etiqueta, id_lote_entrada, id_tabela_pcp, data_producao, data_criacao,
    usuario_criacao, string_plc, mensagem_erro)
SELECT orvex_pcp.sq_producao_automatica.NEXTVAL, 4, 4000101, MAX(id_lote_entrada), 1004,
       TRUNC(SYSDATE), TRUNC(SYSDATE) + (SYSDATE - TRUNC(SYSDATE)) * 0.92, USER, '000100103000400010101006 10650g',
       'Gerado Lote Entrada'
  FROM orvex_pcp.lote_entrada;

-- Line 04: a pre-label that was never printed by the boxing room.
INSERT INTO orvex_pcp.producao_automatica (id_producao_automatica, id_linha_producao,
    data_criacao, usuario_criacao, string_plc, mensagem_erro)
VALUES (orvex_pcp.sq_producao_automatica.NEXTVAL, 4, TRUNC(SYSDATE) + (SYSDATE - TRUNC(SYSDATE)) * 0.95, USER,
        '000100101000499999901012 12100g',
        'ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)');
