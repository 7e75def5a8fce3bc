-- The extension as its users meet it: created, every function on worked
-- numbers, NULLs, errors, a CHECK constraint, bad input, and dropped.
CREATE EXTENSION validador_ie;

-- Pure functions: IMMUTABLE, STRICT, PARALLEL SAFE, each with its comment.
SELECT p.oid::regprocedure AS funcao, provolatile, proisstrict, proparallel,
       obj_description(p.oid, 'pg_proc') IS NOT NULL AS comentada
  FROM pg_proc p JOIN pg_depend d ON d.objid = p.oid AND d.classid = 'pg_proc'::regclass
  JOIN pg_extension e ON e.oid = d.refobjid AND e.extname = 'validador_ie'
 ORDER BY 1::text;

-- Worked numbers, typed as users type them; the rules in force by default.
SELECT uf, ie, ie_valida(uf, ie) AS vigentes, ie_valida(uf, ie, 'classicas') AS classicas,
       ie_motivo(uf, ie) AS motivo, ie_formata(uf, ie) AS formata
  FROM (VALUES ('SP', '790.443.516.292'), ('AC', '07.229.710/282-36'), ('ac', '0722971028236'),
               ('AC', '07.229.710/282-37'), ('PE', '0321418-40'), ('PE', '18100100000049'),
               ('SP', 'P-01100424.3/002'), ('SP', 'P-01100424.4/002'), ('ES', '08212345'),
               ('RO', '123450000'), ('XX', '123'), ('SP', 'abc'), ('SP', ''), ('SP', 'ISENTO'),
               ('MG', '062307904008')) AS t(uf, ie);
SELECT ie_motivo('RO', '123450000', 'classicas');

SELECT ie_mascara('PE'), ie_mascara('mg'), ie_mascara('XX') IS NULL AS desconhecido, ie_mascara('') IS NULL AS vazio;
SELECT ie_detecta('0722971028236', 'classicas'), ie_detecta('0722971028236'), ie_detecta('abc'),
       cardinality(ie_detecta('1')) AS nenhum;

-- NULL in, NULL out, in every argument.
SELECT ie_valida(NULL, '1') IS NULL AS a, ie_valida('SP', NULL) IS NULL AS b, ie_valida('SP', '1', NULL) IS NULL AS c,
       ie_motivo(NULL, '1') IS NULL AS d, ie_formata('SP', NULL) IS NULL AS e, ie_mascara(NULL) IS NULL AS f,
       ie_detecta(NULL) IS NULL AS g, ie_detecta('1', NULL) IS NULL AS h;

-- An unknown rule set is an error, whatever the function.
SELECT ie_valida('SP', '790.443.516.292', 'novas');
SELECT ie_motivo('SP', '1', 'Vigentes');
SELECT ie_formata('SP', '1', '');
SELECT ie_detecta('1', repeat('x', 100));

-- The README's constraint: a wrong number refused, a right one and ISENTO accepted.
CREATE TABLE clientes (nome text, uf text, ie text);
ALTER TABLE clientes ADD CONSTRAINT ie_ok CHECK (ie_valida(uf, ie) OR ie = 'ISENTO');
INSERT INTO clientes VALUES ('Padaria', 'SP', '790.443.516.292'), ('Sítio', 'SP', 'ISENTO');
INSERT INTO clientes VALUES ('Mercado', 'AC', '07.229.710/282-37');
INSERT INTO clientes VALUES ('Oficina', 'XX', '123');
UPDATE clientes SET ie = '790.443.516.293' WHERE nome = 'Padaria';
SELECT nome, ie FROM clientes ORDER BY nome;
-- An index on the verdict, used by a query that asks for it.
CREATE INDEX clientes_ie_valida ON clientes (ie_valida(uf, ie));
SET enable_seqscan = off;
EXPLAIN (COSTS OFF) SELECT nome FROM clientes WHERE ie_valida(uf, ie);
SELECT nome FROM clientes WHERE ie_valida(uf, ie);
RESET enable_seqscan;

-- Bad input: 10 MB texts, of digits and of letters, answered; text that is
-- not UTF-8 never reaches the functions in a UTF-8 database.
SELECT ie_valida('SP', repeat('7', 10 * 1024 * 1024)), ie_motivo('SP', repeat('7', 10 * 1024 * 1024)),
       ie_motivo('SP', repeat('a', 10 * 1024 * 1024)), ie_formata('SP', repeat('7', 10 * 1024 * 1024)) IS NULL AS sem_formato,
       ie_detecta(repeat('7', 10 * 1024 * 1024)), ie_motivo(repeat('S', 10 * 1024 * 1024), '1');
SELECT ie_valida('SP', E'\xff\xfe');

-- Dropped, it leaves nothing behind once what uses it is gone.
DROP EXTENSION validador_ie;
DROP TABLE clientes;
DROP EXTENSION validador_ie;
SELECT count(*) AS funcoes FROM pg_proc WHERE proname LIKE 'ie\_%';
SELECT count(*) AS extensoes FROM pg_extension WHERE extname = 'validador_ie';
