-- Many stations of one plant on the demo stand-in of a PostgreSQL server (run by psql after
-- `station-db create URI --demo`). Station n gets line 100 + n, a copy of demo line 2
-- (Torfresma) for even n and of line 1 (Aplipack) for odd n, on its own conveyor port; its
-- own station row VINTEnn (a copy of the demo station's, printing to the file dir/impressoraNN);
-- its own export order (all of the EU destination with lot separation) and domestic order;
-- and `boxes` pre-labels, export and domestic in turn, all of the same two products and the
-- same production day.
-- Variables: ports (the conveyor ports, comma-separated, one per station), boxes, dir.
\set ON_ERROR_STOP 1
BEGIN;

-- The stations sign in as the demo's ERP user: on a server USER is the session's role.
DO $$ BEGIN
    CREATE ROLE orvex_demo LOGIN;
EXCEPTION WHEN duplicate_object OR unique_violation THEN
    NULL;  -- made before (roles belong to the whole server), maybe at this very moment
END $$;
DO $$ DECLARE esquema text; BEGIN
    FOR esquema IN SELECT nspname FROM pg_namespace WHERE nspname LIKE 'orvex%' OR nspname = 'public'
    LOOP
        EXECUTE format('GRANT USAGE ON SCHEMA %I TO orvex_demo', esquema);
        EXECUTE format('GRANT ALL ON ALL TABLES IN SCHEMA %I TO orvex_demo', esquema);
        EXECUTE format('GRANT ALL ON ALL SEQUENCES IN SCHEMA %I TO orvex_demo', esquema);
        EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO orvex_demo', esquema);
    END LOOP;
END $$;

CREATE TEMP TABLE estacao AS
SELECT n::int AS n, porta::int AS porta, 100 + n::int AS linha,
       'VINTE' || lpad(n::text, 2, '0') AS nome
  FROM unnest(string_to_array(:'ports', ',')) WITH ORDINALITY AS p(porta, n);

CREATE TEMP TABLE linha AS
SELECT l.*, e.n FROM orvex_pcp.linha_producao l
  JOIN estacao e ON l.id_linha_producao = CASE WHEN e.n % 2 = 0 THEN 2 ELSE 1 END;
UPDATE linha l SET id_linha_producao = e.linha, port_automatizacao = e.porta,
       descricao = 'LINHA ' || e.linha || ' - ' || l.fornecedor_esteira_automat
  FROM estacao e WHERE e.n = l.n;
ALTER TABLE linha DROP COLUMN n;
INSERT INTO orvex_pcp.linha_producao SELECT * FROM linha;

INSERT INTO orvex_pcp.usuario_linha_producao
SELECT u.usuario, e.linha FROM orvex.usuario_empresa u CROSS JOIN estacao e
 WHERE u.codigo_empresa = 1;

-- Orders of each line: 2000 + n exports (a copy of order 1005: the EU destination, whose
-- lots gather the boxes of every line), 3000 + n is domestic (a copy of 1001).
CREATE TEMP TABLE ordem AS
SELECT t.*, e.linha AS nova_linha, e.n FROM orvex_pcp.tabela_pcp t CROSS JOIN estacao e
 WHERE t.id_tabela_pcp IN (1005, 1001);
UPDATE ordem SET id_linha_producao = nova_linha,
       id_tabela_pcp = CASE id_tabela_pcp WHEN 1005 THEN 2000 ELSE 3000 END + n;
ALTER TABLE ordem DROP COLUMN nova_linha, DROP COLUMN n;
INSERT INTO orvex_pcp.tabela_pcp SELECT * FROM ordem;

-- Their items: export fraldinha counted in pieces (never complete), domestic picanha.
CREATE TEMP TABLE item AS
SELECT i.*, e.n FROM orvex_pcp.item_tabela_pcp i CROSS JOIN estacao e
 WHERE i.id_item_tabela_pcp IN (10051, 10011);
UPDATE item SET id_tabela_pcp = CASE id_tabela_pcp WHEN 1005 THEN 2000 ELSE 3000 END + n,
       id_item_tabela_pcp = CASE id_tabela_pcp WHEN 1005 THEN 20000 ELSE 30000 END + n,
       unidade = CASE id_tabela_pcp WHEN 1005 THEN 'P' ELSE unidade END,
       quantidade_produzir = 1000000;
ALTER TABLE item DROP COLUMN n;
INSERT INTO orvex_pcp.item_tabela_pcp SELECT * FROM item;

-- Pre-labels (line * 100000 + k), alphanumeric id 'V' + station + k for the Aplipack lines.
INSERT INTO orvex_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao,
    sequencial_produto, id_tabela_pcp, amostra, data_criacao)
SELECT e.linha * 100000 + k, 'V' || lpad(e.n::text, 2, '0') || lpad(k::text, 4, '0'), e.linha,
       CASE WHEN k % 2 = 1 THEN 106 ELSE 101 END,
       CASE WHEN k % 2 = 1 THEN 2000 ELSE 3000 END + e.n, 'N',
       (SELECT data_criacao FROM orvex_pcp.pre_etiqueta WHERE id_pre_etiqueta = 1000001)
  FROM estacao e CROSS JOIN generate_series(1, :boxes) k;

-- The stations: copies of the demo station of company 1 and its default scale item.
CREATE TEMP TABLE balanca AS
SELECT b.*, e.n, e.nome FROM orvex_pcp.parametro_balanca b CROSS JOIN estacao e
 WHERE b.id_parametro_balanca = 1;
UPDATE balanca SET id_parametro_balanca = 100 + n, estacao = nome,
       porta_impressora_1 = :'dir' || '/impressora' || lpad(n::text, 2, '0');
ALTER TABLE balanca DROP COLUMN n, DROP COLUMN nome;
INSERT INTO orvex_pcp.parametro_balanca SELECT * FROM balanca;

CREATE TEMP TABLE balanca_item AS
SELECT i.*, e.n FROM orvex_pcp.parametro_balanca_item i CROSS JOIN estacao e
 WHERE i.id_parametro_balanca_item = 1;
UPDATE balanca_item SET id_parametro_balanca_item = 100 + n, id_parametro_balanca = 100 + n;
ALTER TABLE balanca_item DROP COLUMN n;
INSERT INTO orvex_pcp.parametro_balanca_item SELECT * FROM balanca_item;

COMMIT;
