-- validador_ie 1.1: the engine's checks. Pure functions of their arguments,
-- so IMMUTABLE (fit for CHECK constraints, indexes and generated columns),
-- STRICT (NULL in, NULL out) and PARALLEL SAFE. A state is read as people
-- write it (SP, sp, S.P., São Paulo, 35); regras is vigentes (the rules in
-- force, the default) or classicas, in any case, with or without the accent.
\echo Use "CREATE EXTENSION validador_ie" to load this file. \quit

CREATE FUNCTION ie_valida(uf text, ie text, regras text DEFAULT 'vigentes') RETURNS boolean
  AS 'MODULE_PATHNAME', 'ie_valida' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION ie_valida(text, text, text) IS
  'true when the rules of state uf accept the number ie, typed with or without separators';

CREATE FUNCTION ie_veredito(uf text, ie text, regras text DEFAULT 'vigentes') RETURNS text
  AS 'MODULE_PATHNAME', 'ie_veredito' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION ie_veredito(text, text, text) IS
  'the verdict as validar-ie gives it: valida, invalida, erro (an unknown state, no digit), isento (ISENTO, ISENTA), vazia';

CREATE FUNCTION ie_motivo(uf text, ie text, regras text DEFAULT 'vigentes') RETURNS text
  AS 'MODULE_PATHNAME', 'ie_motivo' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION ie_motivo(text, text, text) IS
  'why the rules of state uf refuse ie, in Portuguese, as validar-ie --explica says it; empty for ISENTO; NULL when valid';

CREATE FUNCTION ie_confere(uf text, ie text, regras text DEFAULT 'vigentes') RETURNS boolean
  AS 'MODULE_PATHNAME', 'ie_confere' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION ie_confere(text, text, text) IS
  'true for a valid or exempt number; otherwise an error (check_violation) naming the state, the number and the reason: for CHECK constraints';

CREATE FUNCTION ie_isento(uf text, ie text) RETURNS boolean
  AS 'MODULE_PATHNAME', 'ie_isento' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION ie_isento(text, text) IS
  'true when ie is the exempt word (ISENTO or ISENTA, any case, trailing dots) of a known state: the verdict isento';

CREATE FUNCTION ie_formata(uf text, ie text, regras text DEFAULT 'vigentes') RETURNS text
  AS 'MODULE_PATHNAME', 'ie_formata' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION ie_formata(text, text, text) IS
  'the digits of ie in the layout of state uf; NULL for an unknown state or digits that fill no layout';

CREATE FUNCTION ie_mascara(uf text, regras text DEFAULT 'vigentes') RETURNS text
  AS 'MODULE_PATHNAME', 'ie_mascara_1_1' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION ie_mascara(text, text) IS
  'the entry masks of the forms of state uf, 0 in each digit position, separated by a space; NULL for an unknown state';

CREATE FUNCTION ie_mascaras(uf text, regras text DEFAULT 'vigentes') RETURNS text[]
  AS 'MODULE_PATHNAME', 'ie_mascaras' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION ie_mascaras(text, text) IS
  'the entry masks of the forms of state uf, one element each, in the order of the rules; NULL for an unknown state';

CREATE FUNCTION ie_detecta(ie text, regras text DEFAULT 'vigentes') RETURNS text[]
  AS 'MODULE_PATHNAME', 'ie_detecta' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION ie_detecta(text, text) IS
  'the states whose rules accept ie, in the order of the state list; empty when none';
