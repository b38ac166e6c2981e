-- Schema ORVEX_VEN: products, packaging, sales orders and label layouts.

-- Packaging of a product. peso is the packaging's own weight (the box); peso_por_peca is
-- the wrapping added per piece; a plastic packaging is part of peso.
CREATE TABLE orvex_ven.embalagem (
    id_embalagem                NUMBER NOT NULL PRIMARY KEY,
    descricao                   VARCHAR2(60),
    peso                        NUMBER(12,3),
    peso_por_peca               NUMBER(12,3),
    utiliza_embalagem_plastica  NUMBER(1) DEFAULT 0,
    peso_embalagem_plastica     NUMBER(12,3)
);

-- Product line (family of products); origem is the origin code of its products
-- ('P' production, 'E', 'M', 'I', 'T').
CREATE TABLE orvex_ven.linha (
    id_linha   NUMBER NOT NULL PRIMARY KEY,
    descricao  VARCHAR2(60),
    origem     VARCHAR2(1)
);

CREATE TABLE orvex_ven.produto (
    sequencial_produto           NUMBER NOT NULL PRIMARY KEY,
    codigo_produto               VARCHAR2(20) NOT NULL,
    descricao                    VARCHAR2(100),
    codigo_barras                VARCHAR2(20),
    id_linha                     NUMBER,
    codigo_material              NUMBER,
    id_embalagem                 NUMBER,
    id_grupo_produto             NUMBER,
    ativo                        NUMBER(1) DEFAULT 1,
    tipo_unidade_medida          VARCHAR2(1),
    permite_peso_padrao          NUMBER(1) DEFAULT 0,
    tipo_peso_padrao             VARCHAR2(1),
    peso_liquido                 NUMBER(12,3),
    peso_bruto                   NUMBER(12,3),
    variacao_peso_padrao_minimo  NUMBER(12,3),
    variacao_peso_padrao_maximo  NUMBER(12,3),
    tara_producao                NUMBER(12,3),
    tipo_classificacao           VARCHAR2(5),
    utiliza_gancheira            NUMBER(1) DEFAULT 0,
    tara_gancheira               NUMBER(12,3),
    tara_carretilha              NUMBER(12,3),
    dias_validade                NUMBER,
    dias_congelamento            NUMBER,
    calcula_validade_sobre       VARCHAR2(1),
    quantidade_embalagem         NUMBER,
    embalagem_individual         NUMBER,
    embalagem_coletiva           NUMBER,
    lote_abate_etiqueta          NUMBER(1) DEFAULT 0,
    exige_etiqueta_interna       NUMBER(1) DEFAULT 0
);

CREATE UNIQUE INDEX orvex_ven.ix_produto_codigo ON orvex_ven.produto (codigo_produto);

-- Sales order; its slaughter destination decides lot separation and piece control.
CREATE TABLE orvex_ven.ordem_venda (
    id_ordem_venda    NUMBER NOT NULL PRIMARY KEY,
    codigo_empresa    NUMBER,
    codigo_cliente    NUMBER,
    id_destino_abate  NUMBER,
    data_emissao      DATE,
    situacao          VARCHAR2(1)
);

-- Label layouts. NOVO_LAYOUT = 1: SQL plus one ZPL template per printer resolution with
-- <<COLUMN>> placeholders; otherwise records and fields (LAYOUT_EXP_REGISTRO/_CAMPO)
-- built around SQL.
CREATE TABLE orvex_ven.layout_exp (
    id_layout_exp            NUMBER NOT NULL PRIMARY KEY,
    descricao                VARCHAR2(100),
    prefixo                  VARCHAR2(20),
    extensao                 VARCHAR2(10),
    tipo                     VARCHAR2(5),
    id_idioma                NUMBER,
    sql                      CLOB,
    ativo                    NUMBER(1) DEFAULT 1,
    novo_layout              NUMBER(1),
    layout_etiqueta          CLOB,
    layout_etiqueta_300dpi   CLOB,
    layout_etiqueta_600dpi   CLOB,
    data_utilizacao          DATE
);

CREATE TABLE orvex_ven.layout_exp_registro (
    id_layout_exp_registro  NUMBER NOT NULL PRIMARY KEY,
    id_layout_exp           NUMBER NOT NULL,
    ordem                   NUMBER,
    fixo                    NUMBER(1) DEFAULT 0
);

-- Fields of an old-style record: TIPO 'V' a column of the layout's SQL, 'U' a column of
-- UTF-16LE hexadecimal text, anything else fixed text (CONTEUDO).
CREATE TABLE orvex_ven.layout_exp_campo (
    id_layout_exp_campo     NUMBER NOT NULL PRIMARY KEY,
    id_layout_exp_registro  NUMBER NOT NULL,
    ordem                   NUMBER,
    tipo                    VARCHAR2(1),
    formato                 VARCHAR2(40),
    tamanho                 NUMBER,
    conteudo                VARCHAR2(4000),
    nome                    VARCHAR2(60),
    elimina_espaco_vazio    NUMBER(1) DEFAULT 0
);
