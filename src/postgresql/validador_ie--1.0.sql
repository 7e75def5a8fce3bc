-- validador_ie 1.0: the engine's checks. Pure functions of their arguments,
-- so IMMUTABLE (fit for CHECK constraints, indexes and generated columns),
-- STRICT (NULL in, NULL out) and PARALLEL SAFE.
\echo Use "CREATE EXTENSION validador_ie" to load this file. \quit

CREATE FUNCTION ie_valida(uf text, ie text, regras text DEFAULT 'vigentes') RETURNS boolean
  AS 'MODULE_PATHNAME', 'ie_valida' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION ie_valida(text, text, text) IS
  'true when the rules of state uf (any case) accept the number ie, typed with or without separators; regras: vigentes or classicas';

CREATE FUNCTION ie_motivo(uf text, ie text, regras text DEFAULT 'vigentes') RETURNS text
  AS 'MODULE_PATHNAME', 'ie_motivo' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION ie_motivo(text, text, text) IS
  'why the rules of state uf refuse ie, in Portuguese; NULL when they accept it';

CREATE FUNCTION ie_formata(uf text, ie text, regras text DEFAULT 'vigentes') RETURNS text
  AS 'MODULE_PATHNAME', 'ie_formata' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION ie_formata(text, text, text) IS
  'the digits of ie in the layout of state uf; NULL for an unknown state or digits that fill no layout';

CREATE FUNCTION ie_mascara(uf text) RETURNS text
  AS 'MODULE_PATHNAME', 'ie_mascara' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION ie_mascara(text) IS
  'the entry mask of state uf (any case), 0 in each digit position; NULL for an unknown state';

CREATE FUNCTION ie_detecta(ie text, regras text DEFAULT 'vigentes') RETURNS text[]
  AS 'MODULE_PATHNAME', 'ie_detecta' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION ie_detecta(text, text) IS
  'the states whose rules accept ie, in the order of the state list; empty when none';
