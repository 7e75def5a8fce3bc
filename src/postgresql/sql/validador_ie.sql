-- The extension as its users meet it: created, every function on worked
-- numbers, NULLs, errors, CHECK constraints, what to do when the rules in
-- force change, bad input, and dropped.
CREATE EXTENSION validador_ie;

-- Trusted: a database owner who is no superuser may create it, at any version.
SELECT version, trusted, superuser, relocatable FROM pg_available_extension_versions
 WHERE name = 'validador_ie' ORDER BY version;
SELECT extversion FROM pg_extension WHERE extname = 'validador_ie';

-- Pure functions: IMMUTABLE, STRICT, PARALLEL SAFE, each with its comment.
SELECT p.oid::regprocedure AS funcao, p.prorettype::regtype AS tipo, provolatile, proisstrict, proparallel,
       obj_description(p.oid, 'pg_proc') IS NOT NULL AS comentada
  FROM pg_proc p JOIN pg_depend d ON d.objid = p.oid AND d.classid = 'pg_proc'::regclass
  JOIN pg_extension e ON e.oid = d.refobjid AND e.extname = 'validador_ie'
 ORDER BY p.oid::regprocedure::text;

-- Worked numbers, typed as users type them; the rules in force by default.
SELECT uf, ie, ie_valida(uf, ie) AS vigentes, ie_valida(uf, ie, 'classicas') AS classicas,
       ie_veredito(uf, ie) AS veredito, ie_motivo(uf, ie) AS motivo, ie_formata(uf, ie) AS formata
  FROM (VALUES ('SP', '790.443.516.292'), ('AC', '07.229.710/282-36'), ('ac', '0722971028236'),
               ('AC', '07.229.710/282-37'), ('PE', '0321418-40'), ('PE', '18100100000049'),
               ('SP', 'P-01100424.3/002'), ('SP', 'P-01100424.4/002'), ('ES', '08212345'),
               ('RO', '123450000'), ('XX', '123'), ('SP', 'abc'), ('SP', ''), ('SP', 'ISENTO'),
               ('MG', '062307904008'), ('CE', '6000001-5'), ('SP', '790443516292abc')) AS t(uf, ie);
SELECT ie_motivo('RO', '123450000', 'classicas');

-- A state as people write it; the exempt word and the empty number as every face reads them.
SELECT uf, ie, ie_veredito(uf, ie) AS veredito, quote_nullable(ie_motivo(uf, ie)) AS motivo,
       ie_isento(uf, ie) AS isento, ie_formata(uf, ie) AS formata
  FROM (VALUES ('35', '790443516292'), ('São Paulo', '790443516292'), (' sp ', '790443516292'),
               ('S.P.', '790443516292'), ('sao paulo', '790443516293'), ('36', '790443516292'),
               ('SP', 'Isento'), ('rs', 'ISENTA.'), ('XX', 'ISENTO'), ('SP', 'isentos'),
               ('SP', 'NULL'), ('SP', '   '), ('XX', '')) AS t(uf, ie);

-- The masks of the forms in force, or of the classic layout.
SELECT uf, ie_mascara(uf) AS vigentes, ie_mascaras(uf) AS formas, ie_mascara(uf, 'classicas') AS classica
  FROM (VALUES ('PE'), ('mg'), ('RO'), ('Bahia'), ('SP'), ('XX'), ('')) AS t(uf);
SELECT ie_detecta('0722971028236', 'classicas'), ie_detecta('0722971028236'), ie_detecta('abc'),
       cardinality(ie_detecta('1')) AS nenhum;

-- NULL in, NULL out, in every argument.
SELECT ie_valida(NULL, '1') IS NULL AS a, ie_valida('SP', NULL) IS NULL AS b, ie_valida('SP', '1', NULL) IS NULL AS c,
       ie_motivo(NULL, '1') IS NULL AS d, ie_formata('SP', NULL) IS NULL AS e, ie_mascara(NULL) IS NULL AS f,
       ie_detecta(NULL) IS NULL AS g, ie_detecta('1', NULL) IS NULL AS h, ie_veredito('SP', NULL) IS NULL AS i,
       ie_confere(NULL, '1') IS NULL AS j, ie_confere('SP', '1', NULL) IS NULL AS k, ie_isento('SP', NULL) IS NULL AS l,
       ie_mascaras('SP', NULL) IS NULL AS m;

-- The rule sets by name in any case, with or without the accent; any other name is an error.
SELECT r, ie_valida('PE', '0321418-40', r) FROM unnest(ARRAY['VIGENTES', 'Vigentes', 'Clássicas', 'CLÁSSICAS', 'classicas']) AS r;
SELECT ie_valida('SP', '790.443.516.292', 'novas');
SELECT ie_veredito('SP', '1', 'clássica');
SELECT ie_formata('SP', '1', '');
SELECT ie_confere('SP', '1', ' vigentes');
SELECT ie_detecta('1', repeat('x', 100));

-- ie_confere in a CHECK constraint: the clerk is told why, under check_violation.
CREATE TABLE clientes (nome text, uf text, ie text, CONSTRAINT ie_ok CHECK (ie_confere(uf, ie)));
INSERT INTO clientes VALUES ('Padaria', 'SP', '790.443.516.292'), ('Sítio', 'São Paulo', 'Isento'),
                            ('Feira', 'RS', 'ISENTA.'), ('Quitanda', 'PE', NULL);
INSERT INTO clientes VALUES ('Mercado', 'AC', '07.229.710/282-37');
INSERT INTO clientes VALUES ('Oficina', 'XX', '123');
INSERT INTO clientes VALUES ('Bar', 'CE', '&60000015');
INSERT INTO clientes VALUES ('Loja', 'SP', '');
UPDATE clientes SET ie = '790.443.516.293' WHERE nome = 'Padaria';
INSERT INTO clientes VALUES ('Banca', 'SP', repeat('7', 10 * 1024 * 1024));
DO $$
BEGIN
  INSERT INTO clientes VALUES ('Mercado', 'AC', '07.229.710/282-37');
EXCEPTION WHEN check_violation THEN
  RAISE NOTICE 'check_violation: %', SQLERRM;
END $$;
SELECT nome, uf, ie FROM clientes ORDER BY nome;

-- The same rows with no message: valid, or exempt in a known state.
CREATE TABLE fornecedores (nome text, uf text, ie text,
                           CONSTRAINT ie_ok CHECK (ie_valida(uf, ie) OR ie_isento(uf, ie)));
INSERT INTO fornecedores VALUES ('Padaria', 'SP', '790.443.516.292'), ('Sítio', 'SP', 'Isento'), ('Feira', 'RS', 'ISENTA.');
INSERT INTO fornecedores VALUES ('Oficina', 'XX', 'ISENTO');
INSERT INTO fornecedores VALUES ('Mercado', 'AC', '07.229.710/282-37');
SELECT nome, ie_veredito(uf, ie) FROM fornecedores ORDER BY nome;

-- An index on the verdict, used by a query that asks for it.
CREATE INDEX clientes_ie_valida ON clientes (ie_valida(uf, ie));
SET enable_seqscan = off;
EXPLAIN (COSTS OFF) SELECT nome FROM clientes WHERE ie_valida(uf, ie);
SELECT nome FROM clientes WHERE ie_valida(uf, ie);
RESET enable_seqscan;

-- When a new version changes the rules in force (docs/database.md): what
-- uses the functions, the rows now refused, the constraint checked again
-- over the rows already there, the indexes rebuilt.
SELECT DISTINCT pg_describe_object(classid, objid, objsubid) AS o_que
  FROM pg_depend WHERE refclassid = 'pg_proc'::regclass AND refobjid IN (
    SELECT objid FROM pg_depend WHERE classid = 'pg_proc'::regclass
       AND refobjid = (SELECT oid FROM pg_extension WHERE extname = 'validador_ie'))
 ORDER BY 1;
-- (a row the old rules let in: CE's short number, padded by the classic rules)
ALTER TABLE clientes DROP CONSTRAINT ie_ok;
INSERT INTO clientes VALUES ('Bar', 'CE', '6000001-5');
ALTER TABLE clientes ADD CONSTRAINT ie_ok CHECK (ie_confere(uf, ie)) NOT VALID;
SELECT nome, uf, ie, ie_veredito(uf, ie), ie_motivo(uf, ie) FROM clientes
 WHERE ie_veredito(uf, ie) NOT IN ('valida', 'isento') ORDER BY nome;
ALTER TABLE clientes VALIDATE CONSTRAINT ie_ok;
UPDATE clientes SET ie = '060000015' WHERE nome = 'Bar';
ALTER TABLE clientes VALIDATE CONSTRAINT ie_ok;
SELECT conname, convalidated FROM pg_constraint WHERE conrelid = 'clientes'::regclass;
REINDEX INDEX clientes_ie_valida;

-- Bad input: 10 MB texts, of digits and of letters, answered; text that is
-- not UTF-8 never reaches the functions in a UTF-8 database.
SELECT ie_valida('SP', repeat('7', 10 * 1024 * 1024)), ie_motivo('SP', repeat('7', 10 * 1024 * 1024)),
       ie_motivo('SP', repeat('a', 10 * 1024 * 1024)), ie_formata('SP', repeat('7', 10 * 1024 * 1024)) IS NULL AS sem_formato,
       ie_detecta(repeat('7', 10 * 1024 * 1024)), ie_motivo(repeat('S', 10 * 1024 * 1024), '1'),
       ie_veredito(repeat('S', 10 * 1024 * 1024), '1'), ie_mascara(repeat('S', 10 * 1024 * 1024));
SELECT ie_valida('SP', E'\xff\xfe');

-- Dropped, it leaves nothing behind once what uses it is gone.
DROP EXTENSION validador_ie;
DROP TABLE clientes, fornecedores;
DROP EXTENSION validador_ie;
SELECT count(*) AS funcoes FROM pg_proc WHERE proname LIKE 'ie\_%';
SELECT count(*) AS extensoes FROM pg_extension WHERE extname = 'validador_ie';
