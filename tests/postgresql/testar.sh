#!/usr/bin/env bash
# The extension validador_ie on a real PostgreSQL server that this script
# starts: a throw-away cluster in a temporary directory, listening on a Unix
# socket there only, run by an unprivileged user (nobody, when the script runs
# as root). The server is a copy of the system's own, in a tree of its own
# where the build's extension is installed (DESTDIR), so that nothing is
# installed on the machine. Then:
#   - PostgreSQL's regression harness, pg_regress through PGXS installcheck
#     (src/postgresql/sql, expected);
#   - every function on the table of cases (tests/sql/casos.sh) compared with
#     validar-ie's answers, for both rule sets, ie_confere's errors included;
#   - the table every face answers (tests/respostas) against its own columns;
#   - a parallel plan, its workers launched, counting as a serial one;
#   - in a SQL_ASCII database, bytes that are not UTF-8 and NUL-free binary,
#     answered as validar-ie answers them;
#   - in LATIN1 and KOI8R databases, states and rule sets read, reasons and
#     errors written in the database's encoding (unaccented where it has no
#     room for a character);
#   - CREATE EXTENSION by a database owner who is no superuser, and the
#     update from 1.0 making what a new CREATE EXTENSION makes.
#   tests/postgresql/testar.sh FONTE BUILD VALIDAR_IE CASOS
set -euo pipefail
fonte=$(realpath "$1")
build=$(realpath "$2")
validar=$(realpath "$3")
casos=$(realpath "$4")
source "$fonte/tests/postgresql/servidor.sh"
bindir=$($pg_config --bindir)
pkglibdir=$($pg_config --pkglibdir)
sharedir=$($pg_config --sharedir)

t=$(mktemp -d)
raiz=$t/raiz
trap 'servidor_para; rm -rf "$t"' EXIT

echo "== a copy of the server with the extension installed, in $raiz"
servidor_copia "$raiz"
DESTDIR=$raiz cmake --install "$build" --component postgresql >/dev/null
[[ -f $raiz$pkglibdir/validador_ie.so && -f $raiz$sharedir/extension/validador_ie.control ]]

echo "== a throw-away cluster on a Unix socket"
servidor_inicia "$raiz$bindir" "$t"
cd "$t"
sql() { psql -X -q -v ON_ERROR_STOP=1 -At "$@"; }

echo "== pg_regress (PGXS installcheck)"
mkdir -p "$t/regress"
if ! make -s -C "$t/regress" -f "$fonte/src/postgresql/Makefile" VPATH="$fonte/src/postgresql" PG_CONFIG="$pg_config" \
    installcheck EXTRA_REGRESS_OPTS="--host=$t/sock --port=5432 --user=ie"; then
  cat "$t/regress/regression.diffs" 2>/dev/null || true
  [[ -n ${IE_REGRESS_SAIDA:-} ]] && cp "$t/regress/results/"*.out "$IE_REGRESS_SAIDA/"  # a directory
  exit 1
fi

echo "== every function on $(wc -l < "$casos") cases, against validar-ie"
sql -d postgres -c "CREATE DATABASE casos"
# The masks of every state the cases name, in both rule sets, as validar-ie --mascara lists them.
cut -f1 "$casos" | sort -u | while IFS= read -r u; do
  for r in classicas vigentes; do
    printf '%s\t%s\t%s\n' "$u" "$r" "$("$validar" --regras $r --mascara "$u" 2>/dev/null | paste -sd' ')"
  done
done > "$t/mascaras"
chmod 644 "$t/mascaras"
sql -d casos -c "CREATE EXTENSION validador_ie" \
  -c "CREATE TABLE casos (uf text, ie text, regras text, valida boolean, motivo text, veredito text, formata text, detecta text)" \
  -c "\\copy casos FROM '$casos'" -c "CREATE TABLE mascaras (uf text, regras text, mascaras text)" \
  -c "\\copy mascaras FROM '$t/mascaras'"
diferencas=$(sql -d casos -F $'\t' -c "
  SELECT uf, ie, regras, o_que FROM casos, LATERAL (VALUES
      ('ie_valida', ie_valida(uf, ie, regras) IS DISTINCT FROM valida),
      ('ie_veredito', ie_veredito(uf, ie, regras) IS DISTINCT FROM veredito),
      ('ie_motivo', ie_motivo(uf, ie, regras) IS DISTINCT FROM motivo),
      ('ie_isento', ie_isento(uf, ie) IS DISTINCT FROM (veredito = 'isento')),
      ('ie_formata', ie_formata(uf, ie, regras) IS DISTINCT FROM formata),
      ('ie_detecta', array_to_string(ie_detecta(ie, regras), ' ') IS DISTINCT FROM detecta)) AS f(o_que, difere)
  WHERE difere
  UNION ALL
  SELECT uf, '', regras, 'ie_mascara' FROM mascaras
  WHERE ie_mascara(uf, regras) IS DISTINCT FROM NULLIF(mascaras, '')
     OR array_to_string(ie_mascaras(uf, regras), ' ') IS DISTINCT FROM NULLIF(mascaras, '')")
[[ -z $diferencas ]] || { echo "answered unlike validar-ie:"; echo "$diferencas"; exit 1; }
# The defaults are the rules in force.
[[ $(sql -d casos -c "SELECT count(*) FROM casos WHERE regras = 'vigentes'
      AND (ie_valida(uf, ie) IS DISTINCT FROM valida OR ie_veredito(uf, ie) IS DISTINCT FROM veredito
           OR ie_motivo(uf, ie) IS DISTINCT FROM motivo OR ie_formata(uf, ie) IS DISTINCT FROM formata
           OR array_to_string(ie_detecta(ie), ' ') IS DISTINCT FROM detecta)
      UNION ALL SELECT count(*) FROM mascaras WHERE regras = 'vigentes' AND ie_mascara(uf) IS DISTINCT FROM ie_mascara(uf, regras)") \
   == $'0\n0' ]]

echo "== the table every face answers (tests/respostas), against its columns"
tail -n +2 "$fonte/tests/respostas/casos.tsv" | sed 's/\\/\\\\/g' > "$t/respostas"  # a \N there is text
sql -d casos -c "CREATE TABLE respostas (uf text, ie text, regras text, veredito text, motivo text)" \
  -c "\\copy respostas FROM '$t/respostas'"
# Every row, every byte of its state and number (blanks kept), \N as text.
[[ $(sql -d casos -c "SELECT count(*), sum(octet_length(uf) + octet_length(ie)), count(*) FILTER (WHERE ie = '\\N') > 0
                        FROM respostas") == \
   "$(LC_ALL=C awk -F'\t' 'NR > 1 { n++; b += length($1) + length($2) } END { print n "|" b "|t" }' "$fonte/tests/respostas/casos.tsv")" ]]
diferencas=$(sql -d casos -F $'\t' -c "
  SELECT uf, ie, regras, o_que FROM respostas, LATERAL (VALUES
      ('ie_veredito', ie_veredito(uf, ie, regras) IS DISTINCT FROM veredito),
      ('ie_motivo', ie_motivo(uf, ie, regras) IS DISTINCT FROM CASE WHEN veredito <> 'valida' THEN motivo END),
      ('ie_valida', ie_valida(uf, ie, regras) IS DISTINCT FROM (veredito = 'valida')),
      ('ie_isento', ie_isento(uf, ie) IS DISTINCT FROM (veredito = 'isento')),
      ('the default rules', regras = 'vigentes' AND (ie_veredito(uf, ie) IS DISTINCT FROM veredito
        OR ie_valida(uf, ie) IS DISTINCT FROM (veredito = 'valida')))) AS f(o_que, difere)
  WHERE difere")
[[ -z $diferencas ]] || { echo "answered unlike the table:"; echo "$diferencas"; exit 1; }
# ie_confere: true for a valid or exempt number; otherwise check_violation,
# the number and the reason in its message. On both tables.
sql -d casos -c "DO \$\$
  DECLARE c record; certo boolean; mensagem text;
  BEGIN
    FOR c IN SELECT uf, ie, regras, veredito, motivo FROM casos
             UNION ALL SELECT uf, ie, regras, veredito, motivo FROM respostas LOOP
      BEGIN
        certo := ie_confere(c.uf, c.ie, c.regras) AND c.veredito IN ('valida', 'isento');
      EXCEPTION WHEN check_violation THEN
        GET STACKED DIAGNOSTICS mensagem = MESSAGE_TEXT;
        certo := c.veredito NOT IN ('valida', 'isento') AND starts_with(mensagem, format('IE \"%s\" ', c.ie))
                 AND right(mensagem, length(c.motivo) + 2) = ': ' || c.motivo;
      END;
      IF NOT certo THEN RAISE EXCEPTION 'ie_confere(%, %, %): %', c.uf, c.ie, c.regras, mensagem; END IF;
    END LOOP;
  END \$\$"

echo "== a parallel plan counts as a serial one"
sql -d casos -c "CREATE TABLE muitos AS SELECT c.uf, c.ie FROM casos c, generate_series(1, 200) WHERE c.regras = 'vigentes'" \
  -c "ANALYZE muitos"
esperado=$(( $(sql -d casos -c "SELECT count(*) FROM casos WHERE regras = 'vigentes' AND valida") * 200 ))
serial=$(sql -d casos -c "SET max_parallel_workers_per_gather = 0" -c "SELECT count(*) FROM muitos WHERE ie_valida(uf, ie)")
paralelo=(-c "SET max_parallel_workers_per_gather = 4" -c "SET parallel_setup_cost = 0" -c "SET parallel_tuple_cost = 0"
  -c "SET min_parallel_table_scan_size = 0")
plano=$(sql -d casos "${paralelo[@]}" -c "EXPLAIN (ANALYZE, COSTS OFF, TIMING OFF) SELECT count(*) FROM muitos WHERE ie_valida(uf, ie)")
contado=$(sql -d casos "${paralelo[@]}" -c "SELECT count(*) FROM muitos WHERE ie_valida(uf, ie)")
echo "$plano" | grep -E 'Gather|Workers'
echo "$plano" | grep -qE 'Workers Launched: [1-9]' || { echo "no worker launched:"; echo "$plano"; exit 1; }
[[ $serial -eq $esperado && $contado -eq $esperado ]] || { echo "counts: serial $serial, parallel $contado, cases $esperado"; exit 1; }

echo "== bytes that are not UTF-8, and binary, in a SQL_ASCII database"
sql -d postgres -c "CREATE DATABASE bytes ENCODING 'SQL_ASCII' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0"
sql -d bytes -c "CREATE EXTENSION validador_ie"
printf 'SP\xff\xfe7904435\xc3\x28162\xe2\x82\x28' > "$t/invalido"          # cut and wrong sequences
printf '\xc0\xaf\xed\xa0\x80\xf8\x88\x80\x80\x80SP\xf4\x90\x80\x80' > "$t/invalido_uf"  # overlong, surrogate, past U+10FFFF
awk 'BEGIN { srand(5); for (i = 0; i < 4096; i++) printf "%c", 1 + int(rand() * 255) }' LC_ALL=C > "$t/binario"
head -c 4096 /dev/zero | tr '\0' '\001' | cat "$t/binario" - > "$t/binario2"
[[ $(tr -d '\001-\377' < "$t/binario" | wc -c) -eq 0 ]]  # no NUL
chmod 644 "$t"/invalido* "$t"/binario*
for uf_ie in "SP invalido" "MG binario" "SP binario2" "invalido_uf invalido"; do
  read -r uf ie <<<"$uf_ie"
  [[ -f $t/$uf ]] && uf_valor=$(cat "$t/$uf") uf_sql="pg_read_file('$t/$uf')" || uf_valor=$uf uf_sql="'$uf'"
  ie_sql="pg_read_file('$t/$ie')"
  for r in classicas vigentes; do
    esperado_motivo=$("$validar" --regras $r --explica "$uf_valor" "$(cat "$t/$ie")" | sed -n 2p) || true
    [[ -n $esperado_motivo ]] ||  # a state refused before any check: the reason of the usage error
      esperado_motivo=$("$validar" --regras $r "$uf_valor" "$(cat "$t/$ie")" 2>&1 >/dev/null | sed -n '1s/^validar-ie: //p') || true
    esperado_valida=f; "$validar" --regras $r "$uf_valor" "$(cat "$t/$ie")" >/dev/null 2>&1 && esperado_valida=t
    obtido=$(sql -d bytes -F $'\t' -c "SELECT ie_valida($uf_sql, $ie_sql, '$r'), coalesce(ie_motivo($uf_sql, $ie_sql, '$r'), ''),
                                              coalesce(ie_formata($uf_sql, $ie_sql, '$r'), '-'), cardinality(ie_detecta($ie_sql, '$r'))")
    [[ $obtido == "$esperado_valida"$'\t'"$esperado_motivo"$'\t'* ]] ||
      { echo "$uf $ie $r: got '$obtido', validar-ie '$esperado_valida' '$esperado_motivo'"; exit 1; }
  done
done
# The error names the rule set given, cut to 64 bytes, and the server goes on.
if sql -d bytes -c "SELECT ie_valida('SP', '1', pg_read_file('$t/binario'))" 2>"$t/erro"; then exit 1; fi
grep -q 'regras desconhecidas' "$t/erro"
[[ $(sql -d bytes -c "SELECT ie_valida('SP', '790.443.516.292')") == t ]]

echo "== LATIN1 and KOI8R databases: arguments read in them, answers and errors written in them"
sql -d postgres -c "CREATE DATABASE latin1 ENCODING 'LATIN1' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0" \
  -c "CREATE DATABASE koi8r ENCODING 'KOI8R' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0"
utf8() { PGCLIENTENCODING=UTF8 sql "$@"; }
erro() {  # BASE CONSULTA: the error's message and hint, as a UTF-8 client reads them
  if utf8 -d "$1" -c "$2" 2>"$t/erro"; then echo "$2: no error"; return 1; fi
  sed -n 's/^\(ERROR\|HINT\): *//p' "$t/erro"
}
s40=SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS
[[ $(utf8 -d latin1 -c "CREATE EXTENSION validador_ie" -c "SELECT ie_valida('São Paulo', '790.443.516.292'),
       ie_valida('PE', '0321418-40', 'Clássicas'), ie_motivo('SP', '-./'), ie_motivo('SP', 'ó1'),
       ie_motivo(repeat('S', 50), '1')") == \
   "t|f|nenhum dígito na inscrição|caractere inválido na inscrição: «ó»|estado desconhecido: «$s40...»" ]]
[[ $(PGCLIENTENCODING=LATIN1 sql -d latin1 -c "SELECT ie_motivo('SP', '-./')" | iconv -f LATIN1 -t UTF-8) == "nenhum dígito na inscrição" ]]
[[ $(erro latin1 "SELECT ie_valida('SP', '1', 'não')") == 'regras desconhecidas: "não"'$'\n''As regras são vigentes ou classicas.' ]]
[[ $(erro latin1 "SELECT ie_confere('SP', '790.443.516.29ó')") == 'IE "790.443.516.29ó" de SP recusada: caractere inválido na inscrição: «ó»' ]]
# KOI8R holds no accented Latin letter, nor « » and the ellipsis: those are
# written without the accent, as " and ...; Cyrillic stands.
[[ $(utf8 -d koi8r -c "CREATE EXTENSION validador_ie" -c "SELECT ie_valida('SP', '790.443.516.292'),
       ie_valida('PE', '0321418-40', 'CLASSICAS'), ie_motivo('SP', '-./'), ie_motivo('SP', '79ж'),
       ie_motivo('Москва', '1'), ie_motivo(repeat('S', 50), '1'), ie_veredito('SP', 'Isento')") == \
   "t|f|nenhum digito na inscricao|caractere invalido na inscricao: \"ж\"|estado desconhecido: \"Москва\"|estado desconhecido: \"$s40...\"|isento" ]]
[[ $(erro koi8r "SELECT ie_valida('SP', '1', 'ж')") == 'regras desconhecidas: "ж"'$'\n''As regras sao vigentes ou classicas.' ]]
[[ $(erro koi8r "SELECT ie_confere('SP', '79ж')") == 'IE "79ж" de SP recusada: caractere invalido na inscricao: "ж"' ]]

echo "== a database owner who is no superuser creates the extension, and updates it from 1.0"
sql -d postgres -c "CREATE ROLE dono LOGIN" -c "CREATE ROLE vendedor LOGIN" \
  -c "CREATE DATABASE loja OWNER dono" -c "CREATE DATABASE antiga OWNER dono"
[[ $(sql -d postgres -c "SELECT rolsuper FROM pg_roles WHERE rolname = 'dono'") == f ]]
sql -U dono -d loja -c "CREATE EXTENSION validador_ie" \
  -c "CREATE TABLE clientes (uf text, ie text, CONSTRAINT ie_ok CHECK (ie_confere(uf, ie)))" \
  -c "INSERT INTO clientes VALUES ('SP', '790.443.516.292'), ('SP', 'ISENTO')"
[[ $(erro loja "INSERT INTO clientes VALUES ('AC', '07.229.710/282-37')") == \
   'IE "07.229.710/282-37" de AC recusada: dígitos 1 e 2: esperado 01, encontrado 07' ]]
[[ $(sql -U dono -d loja -c "SELECT extowner::regrole, extversion FROM pg_extension WHERE extname = 'validador_ie'") == "dono|1.1" ]]
# Whoever may not create in the database may not create the extension there.
if sql -U vendedor -d antiga -c "CREATE EXTENSION validador_ie" 2>"$t/erro"; then echo "vendedor created it"; exit 1; fi
grep -q 'permission denied to create extension "validador_ie"' "$t/erro" || { cat "$t/erro"; exit 1; }
sql -U dono -d antiga -c "CREATE EXTENSION validador_ie VERSION '1.0'" \
  -c "CREATE TABLE clientes (uf text, ie text, CONSTRAINT ie_ok CHECK (ie_valida(uf, ie) OR ie = 'ISENTO'))" \
  -c "INSERT INTO clientes VALUES ('SP', '790.443.516.292')" -c "ALTER EXTENSION validador_ie UPDATE"
# Updated, it is what a new CREATE EXTENSION makes: the same functions, arguments, defaults, symbols, comments.
catalogo="SELECT e.extversion, p.oid::regprocedure, pg_get_function_arguments(p.oid), pg_get_function_result(p.oid),
                 p.prosrc, p.probin, p.provolatile, p.proisstrict, p.proparallel, obj_description(p.oid, 'pg_proc')
            FROM pg_proc p JOIN pg_depend d ON d.objid = p.oid AND d.classid = 'pg_proc'::regclass
            JOIN pg_extension e ON e.oid = d.refobjid AND e.extname = 'validador_ie' ORDER BY p.oid::regprocedure::text"
diff <(sql -U dono -d loja -c "$catalogo") <(sql -U dono -d antiga -c "$catalogo")
[[ $(sql -U dono -d antiga -c "SELECT count(*) FROM clientes WHERE ie_confere(uf, ie)") == 1 ]]
for base in loja antiga; do sql -U dono -d $base -c "DROP TABLE clientes" -c "DROP EXTENSION validador_ie"; done

echo "== the server's log has no crash"
if grep -E 'terminated by signal|server process .* was terminated' "$t/servidor.log"; then exit 1; fi
echo "the PostgreSQL extension answers as validar-ie does"
