-- A database made with 1.0 keeps working with this module, and goes to the
-- current version with ALTER EXTENSION ... UPDATE.
CREATE EXTENSION validador_ie VERSION '1.0';
SELECT extversion FROM pg_extension WHERE extname = 'validador_ie';
-- 1.0's functions, as 1.0 answered them: ie_mascara(uf) the classic layout's mask.
SELECT ie_valida('PE', '0321418-40'), quote_nullable(ie_motivo('SP', 'ISENTO')) AS isento, ie_formata('PE', '18100100000049'),
       ie_mascara('PE'), ie_mascara('RO'), ie_detecta('0722971028236');
-- A view on 1.0's ie_mascara(uf) holds the update back, and says so.
CREATE VIEW mascaras AS SELECT ie_mascara('PE') AS pe;
ALTER EXTENSION validador_ie UPDATE;
DROP VIEW mascaras;
-- A CHECK constraint and an index on the functions that stay go along.
CREATE TABLE clientes (uf text, ie text, CONSTRAINT ie_ok CHECK (ie_valida(uf, ie) OR ie = 'ISENTO'));
CREATE INDEX clientes_ie_formata ON clientes (ie_formata(uf, ie));
INSERT INTO clientes VALUES ('SP', '790.443.516.292');
ALTER EXTENSION validador_ie UPDATE;
SELECT extversion FROM pg_extension WHERE extname = 'validador_ie';
SELECT ie_mascara('PE'), ie_mascara('PE', 'classicas'), ie_mascaras('RO'), ie_veredito('SP', 'ISENTO'),
       ie_isento('SP', 'ISENTO'), ie_confere('SP', '790.443.516.292');
ALTER TABLE clientes DROP CONSTRAINT ie_ok, ADD CONSTRAINT ie_ok CHECK (ie_confere(uf, ie));
INSERT INTO clientes VALUES ('SP', '790.443.516.293');
SELECT p.oid::regprocedure AS funcao, p.prosrc AS simbolo FROM pg_proc p
  JOIN pg_depend d ON d.objid = p.oid AND d.classid = 'pg_proc'::regclass
  JOIN pg_extension e ON e.oid = d.refobjid AND e.extname = 'validador_ie'
 ORDER BY p.oid::regprocedure::text;
DROP TABLE clientes;
DROP EXTENSION validador_ie;
