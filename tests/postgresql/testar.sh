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
#     validar-ie's answers, for both rule sets;
#   - a parallel plan, its workers launched, counting as a serial one;
#   - in a SQL_ASCII database, bytes that are not UTF-8 and NUL-free binary,
#     answered as validar-ie answers them.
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
  [[ -n ${IE_REGRESS_SAIDA:-} ]] && cp "$t/regress/results/validador_ie.out" "$IE_REGRESS_SAIDA"
  exit 1
fi

echo "== every function on $(wc -l < "$casos") cases, against validar-ie"
sql -d postgres -c "CREATE DATABASE casos"
sql -d casos -c "CREATE EXTENSION validador_ie" \
  -c "CREATE TABLE casos (uf text, ie text, regras text, valida boolean, motivo text, formata text, detecta text)" \
  -c "\\copy casos FROM '$casos'"
diferencas=$(sql -d casos -F $'\t' -c "
  SELECT uf, ie, regras, o_que FROM casos, LATERAL (VALUES
      ('ie_valida', ie_valida(uf, ie, regras) IS DISTINCT FROM valida),
      ('ie_motivo', ie_motivo(uf, ie, regras) IS DISTINCT FROM motivo),
      ('ie_formata', ie_formata(uf, ie, regras) IS DISTINCT FROM formata),
      ('ie_detecta', array_to_string(ie_detecta(ie, regras), ' ') IS DISTINCT FROM detecta),
      ('ie_mascara', ie_mascara(uf) IS DISTINCT FROM NULLIF(ie_mascara(upper(uf)), ''))) AS f(o_que, difere)
  WHERE difere")
[[ -z $diferencas ]] || { echo "answered unlike validar-ie:"; echo "$diferencas"; exit 1; }
# The defaults are the rules in force; the masks are validar-ie's.
[[ $(sql -d casos -c "SELECT count(*) FROM casos WHERE regras = 'vigentes'
      AND (ie_valida(uf, ie) IS DISTINCT FROM valida OR ie_motivo(uf, ie) IS DISTINCT FROM motivo
           OR ie_formata(uf, ie) IS DISTINCT FROM formata OR array_to_string(ie_detecta(ie), ' ') IS DISTINCT FROM detecta)") == 0 ]]
for u in $(sql -d casos -c "SELECT DISTINCT uf FROM casos ORDER BY 1"); do
  esperada=$("$validar" --regras classicas --mascara "$u" 2>/dev/null) || esperada=""
  [[ $(sql -d casos -c "SELECT coalesce(ie_mascara('$u'), '')") == "$esperada" ]] || { echo "ie_mascara('$u')"; exit 1; }
done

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
# A reason in Portuguese reaches a LATIN1 database in LATIN1.
sql -d postgres -c "CREATE DATABASE latin1 ENCODING 'LATIN1' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0"
[[ $(PGCLIENTENCODING=UTF8 sql -d latin1 -c "CREATE EXTENSION validador_ie" -c "SELECT ie_motivo('SP', '-./')") == "nenhum dígito na inscrição" ]]
[[ $(PGCLIENTENCODING=LATIN1 sql -d latin1 -c "SELECT ie_motivo('SP', '-./')" | iconv -f LATIN1 -t UTF-8) == "nenhum dígito na inscrição" ]]

echo "== the server's log has no crash"
if grep -E 'terminated by signal|server process .* was terminated' "$t/servidor.log"; then exit 1; fi
echo "the PostgreSQL extension answers as validar-ie does"
