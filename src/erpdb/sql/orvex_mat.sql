-- Schema ORVEX_MAT: materials and stock movement types.

CREATE TABLE orvex_mat.tipo_movimentacao (
    codigo_tipo_movimentacao  NUMBER NOT NULL PRIMARY KEY,
    descricao                 VARCHAR2(60),
    codigo_especie            VARCHAR2(5)
);

-- The material behind a product: its store and its label layout.
CREATE TABLE orvex_mat.material (
    codigo_material      NUMBER NOT NULL PRIMARY KEY,
    descricao            VARCHAR2(100),
    codigo_almoxarifado  NUMBER,
    id_layout_exp        NUMBER
);
