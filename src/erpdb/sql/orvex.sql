-- Schema ORVEX: the ERP's session and general objects.

-- Rows the ERP host leaves for the library before DBSync (connection parameters whose
-- names begin with "*BDE*"); the library reads and deletes them.
CREATE TABLE orvex.orvex_session (
    name        VARCHAR2(100) NOT NULL,
    c_value     VARCHAR2(4000),
    n_value     NUMBER,
    d_value     DATE
);

-- General settings of the ERP: one row.
CREATE TABLE orvex.config_orvex (
    id_config_orvex        NUMBER NOT NULL PRIMARY KEY,
    utiliza_rendimento     NUMBER(1) DEFAULT 0,
    nome_sistema           VARCHAR2(60),
    versao_banco           VARCHAR2(20),
    data_atualizacao       DATE
);

-- Companies each database user may work with.
CREATE TABLE orvex.usuario_empresa (
    usuario         VARCHAR2(30) NOT NULL,
    codigo_empresa  NUMBER NOT NULL,
    PRIMARY KEY (usuario, codigo_empresa)
);

-- The companies the session's user may see.
CREATE VIEW orvex.empresas_permitidas AS
SELECT ue.codigo_empresa, e.razao_social
  FROM orvex.usuario_empresa ue
  JOIN orvex_fis.empresa e ON e.codigo_empresa = ue.codigo_empresa
 WHERE UPPER(ue.usuario) = UPPER(USER);

-- Settings of the database server itself (role passwords, kept only as salted hashes).
CREATE TABLE orvex.configuracao_servidor (
    nome   VARCHAR2(60) NOT NULL PRIMARY KEY,
    valor  VARCHAR2(400)
);
