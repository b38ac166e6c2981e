-- Schema ORVEX_FIS: companies and accounting.

CREATE TABLE orvex_fis.empresa (
    codigo_empresa  NUMBER NOT NULL PRIMARY KEY,
    razao_social    VARCHAR2(100) NOT NULL,
    nome_fantasia   VARCHAR2(60),
    cnpj            VARCHAR2(18),
    sif             VARCHAR2(10),
    logotipo        BLOB
);

-- Accounting inconsistencies recorded by the online accounting for the user to review.
CREATE TABLE orvex_fis.inconsistencia_contabilizacao (
    id_inconsistencia  NUMBER NOT NULL PRIMARY KEY,
    codigo_empresa     NUMBER,
    data               DATE,
    chave              VARCHAR2(60),
    especie            VARCHAR2(10),
    documento          VARCHAR2(30),
    descricao_erro     CLOB,
    usuario            VARCHAR2(30)
);

CREATE SEQUENCE orvex_fis.sq_inconsistencia_contabilizacao;
