-- validador_ie 1.0 to 1.1: ie_veredito, ie_confere, ie_isento and
-- ie_mascaras; ie_mascara takes the rule set and follows the rules in force,
-- as the rest does (the classic mask: ie_mascara(uf, 'classicas')). Dropping
-- 1.0's ie_mascara(uf) fails while a view or index uses it: drop those, update,
-- and create them again.
\echo Use "ALTER EXTENSION validador_ie UPDATE TO '1.1'" to load this file. \quit

DROP FUNCTION ie_mascara(text);
CREATE FUNCTION ie_mascara(uf text, regras text DEFAULT 'vigentes') RETURNS text
  AS 'MODULE_PATHNAME', 'ie_mascara_1_1' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION ie_mascara(text, text) IS
  'the entry masks of the forms of state uf, 0 in each digit position, separated by a space; NULL for an unknown state';

CREATE FUNCTION ie_mascaras(uf text, regras text DEFAULT 'vigentes') RETURNS text[]
  AS 'MODULE_PATHNAME', 'ie_mascaras' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION ie_mascaras(text, text) IS
  'the entry masks of the forms of state uf, one element each, in the order of the rules; NULL for an unknown state';

CREATE FUNCTION ie_veredito(uf text, ie text, regras text DEFAULT 'vigentes') RETURNS text
  AS 'MODULE_PATHNAME', 'ie_veredito' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION ie_veredito(text, text, text) IS
  'the verdict as validar-ie gives it: valida, invalida, erro (an unknown state, no digit), isento (ISENTO, ISENTA), vazia';

CREATE FUNCTION ie_confere(uf text, ie text, regras text DEFAULT 'vigentes') RETURNS boolean
  AS 'MODULE_PATHNAME', 'ie_confere' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION ie_confere(text, text, text) IS
  'true for a valid or exempt number; otherwise an error (check_violation) naming the state, the number and the reason: for CHECK constraints';

CREATE FUNCTION ie_isento(uf text, ie text) RETURNS boolean
  AS 'MODULE_PATHNAME', 'ie_isento' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION ie_isento(text, text) IS
  'true when ie is the exempt word (ISENTO or ISENTA, any case, trailing dots) of a known state: the verdict isento';

COMMENT ON FUNCTION ie_valida(text, text, text) IS
  'true when the rules of state uf accept the number ie, typed with or without separators';
COMMENT ON FUNCTION ie_motivo(text, text, text) IS
  'why the rules of state uf refuse ie, in Portuguese, as validar-ie --explica says it; empty for ISENTO; NULL when valid';
