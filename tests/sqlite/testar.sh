#!/usr/bin/env bash
# The SQLite extension in Debian's sqlite3 shell: loaded with .load, every
# function on the table of cases (tests/sql/casos.sh) compared with
# validar-ie's answers, and the table every face answers (tests/respostas)
# against its own columns; NULLs, the rule-set error; CHECK constraints, an
# index and a generated column, with trusted_schema off (the functions are
# innocuous); 10 MB texts, bytes that are not UTF-8 and binary. Then in
# Python's sqlite3 (mensagens.py): every error whole UTF-8, ie_confere's
# IntegrityError on every case of both tables.
#   tests/sqlite/testar.sh EXTENSAO VALIDAR_IE CASOS
set -euo pipefail
extensao=$(realpath "$1")
extensao=${extensao%.so}
validar=$(realpath "$2")
casos=$(realpath "$3")
respostas=$(realpath "$(dirname "$0")/../respostas/casos.tsv")
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
sql() { sqlite3 -bail -batch -cmd ".load $extensao" "$@"; }

echo "== every function on $(wc -l < "$casos") cases, against validar-ie"
cut -f1 "$casos" | sort -u | while IFS= read -r u; do  # the masks of every state the cases name
  for r in classicas vigentes; do
    printf '%s\t%s\t%s\n' "$u" "$r" "$("$validar" --regras $r --mascara "$u" 2>/dev/null | paste -sd' ')"
  done
done > "$t/mascaras"
sql "$t/casos.db" \
  "CREATE TABLE casos (uf TEXT, ie TEXT, regras TEXT, valida TEXT, motivo TEXT, veredito TEXT, formata TEXT, detecta TEXT)" \
  "CREATE TABLE mascaras (uf TEXT, regras TEXT, mascaras TEXT)" \
  ".mode tabs" ".import $casos casos" ".import $t/mascaras mascaras" \
  "UPDATE casos SET motivo = NULLIF(motivo, '\\N'), formata = NULLIF(formata, '\\N')"
[[ $(sql "$t/casos.db" "SELECT count(*) FROM casos") -eq $(wc -l < "$casos") ]]
lista() { echo "coalesce((SELECT group_concat(value, ' ') FROM json_each($1)), '')"; }
diferencas=$(sql "$t/casos.db" ".mode tabs" "
  SELECT uf, ie, regras, 'ie_valida' FROM casos WHERE ie_valida(uf, ie, regras) IS NOT (valida = 't')
  UNION ALL SELECT uf, ie, regras, 'ie_veredito' FROM casos WHERE ie_veredito(uf, ie, regras) IS NOT veredito
  UNION ALL SELECT uf, ie, regras, 'ie_motivo' FROM casos WHERE ie_motivo(uf, ie, regras) IS NOT motivo
  UNION ALL SELECT uf, ie, regras, 'ie_isento' FROM casos WHERE ie_isento(uf, ie) IS NOT (veredito = 'isento')
  UNION ALL SELECT uf, ie, regras, 'ie_formata' FROM casos WHERE ie_formata(uf, ie, regras) IS NOT formata
  UNION ALL SELECT uf, ie, regras, 'ie_detecta' FROM casos WHERE $(lista "ie_detecta(ie, regras)") IS NOT detecta
  UNION ALL SELECT uf, ie, regras, 'defaults' FROM casos WHERE regras = 'vigentes' AND (ie_valida(uf, ie) IS NOT (valida = 't')
    OR ie_veredito(uf, ie) IS NOT veredito OR ie_motivo(uf, ie) IS NOT motivo OR ie_formata(uf, ie) IS NOT formata
    OR ie_detecta(ie) IS NOT ie_detecta(ie, regras))
  UNION ALL SELECT uf, '', regras, 'ie_mascara' FROM mascaras WHERE ie_mascara(uf, regras) IS NOT NULLIF(mascaras, '')
    OR coalesce($(lista "ie_mascaras(uf, regras)"), '') IS NOT mascaras
    OR (regras = 'vigentes' AND (ie_mascara(uf) IS NOT ie_mascara(uf, regras) OR ie_mascaras(uf) IS NOT ie_mascaras(uf, regras)))")
[[ -z $diferencas ]] || { echo "answered unlike validar-ie:"; echo "$diferencas"; exit 1; }

echo "== the table every face answers (tests/respostas), against its columns"
sql "$t/casos.db" "CREATE TABLE respostas (uf TEXT, ie TEXT, regras TEXT, veredito TEXT, motivo TEXT)" \
  ".mode tabs" ".import --skip 1 $respostas respostas"
# Every row, every byte of its state and number (blanks kept), \N as text.
[[ $(sql "$t/casos.db" "SELECT count(*), sum(length(CAST(uf AS BLOB)) + length(CAST(ie AS BLOB))),
                               count(*) FILTER (WHERE ie = '\\N') > 0 FROM respostas") == \
   "$(LC_ALL=C awk -F'\t' 'NR > 1 { n++; b += length($1) + length($2) } END { print n "|" b "|1" }' "$respostas")" ]]
diferencas=$(sql "$t/casos.db" ".mode tabs" "
  SELECT uf, ie, regras, 'ie_veredito' FROM respostas WHERE ie_veredito(uf, ie, regras) IS NOT veredito
  UNION ALL SELECT uf, ie, regras, 'ie_motivo' FROM respostas
    WHERE ie_motivo(uf, ie, regras) IS NOT (CASE WHEN veredito <> 'valida' THEN motivo END)
  UNION ALL SELECT uf, ie, regras, 'ie_valida' FROM respostas WHERE ie_valida(uf, ie, regras) IS NOT (veredito = 'valida')
  UNION ALL SELECT uf, ie, regras, 'ie_isento' FROM respostas WHERE ie_isento(uf, ie) IS NOT (veredito = 'isento')
  UNION ALL SELECT uf, ie, regras, 'the default rules' FROM respostas WHERE regras = 'vigentes'
    AND (ie_veredito(uf, ie) IS NOT veredito OR ie_valida(uf, ie) IS NOT (veredito = 'valida'))")
[[ -z $diferencas ]] || { echo "answered unlike the table:"; echo "$diferencas"; exit 1; }

echo "== NULL in, NULL out; an unknown rule set is an error"
[[ $(sql :memory: "SELECT count(*) FROM (VALUES (ie_valida(NULL, '1')), (ie_valida('SP', NULL)), (ie_valida('SP', '1', NULL)),
       (ie_motivo(NULL, '1')), (ie_motivo('SP', '1', NULL)), (ie_formata('SP', NULL)), (ie_mascara(NULL)),
       (ie_detecta(NULL)), (ie_detecta('1', NULL)), (ie_veredito('SP', NULL)), (ie_confere(NULL, '1')),
       (ie_confere('SP', '1', NULL)), (ie_isento('SP', NULL)), (ie_mascaras('SP', NULL))) WHERE column1 IS NULL") -eq 14 ]]
for chamada in "ie_valida('SP', '1', 'novas')" "ie_motivo('SP', '1', 'vigente')" "ie_formata('SP', '1', '')" \
    "ie_detecta('1', 'clássica')" "ie_veredito('SP', '1', ' vigentes')" "ie_confere('SP', '1', 'x')" "ie_mascara('SP', 'x')"; do
  if sql :memory: "SELECT $chamada" >"$t/saida" 2>&1; then echo "$chamada: no error"; exit 1; fi
  grep -q 'regras desconhecidas: ".*" (as regras são vigentes ou classicas)' "$t/saida" || { cat "$t/saida"; exit 1; }
done
[[ $(sql :memory: "SELECT ie_detecta('0722971028236', 'classicas'), ie_detecta('abc')") == '["AC","DF","RO"]|[]' ]]

echo "== CHECK constraints, an index and a generated column, trusted_schema off"
sql "$t/clientes.db" "PRAGMA trusted_schema = OFF" \
  "CREATE TABLE clientes (nome TEXT, uf TEXT, ie TEXT, formatada TEXT GENERATED ALWAYS AS (ie_formata(uf, ie)) STORED,
                          CONSTRAINT ie_ok CHECK (ie_confere(uf, ie)))" \
  "CREATE TABLE fornecedores (nome TEXT, uf TEXT, ie TEXT, CONSTRAINT ie_ok CHECK (ie_valida(uf, ie) OR ie_isento(uf, ie)))" \
  "CREATE INDEX clientes_ie_valida ON clientes (ie_valida(uf, ie))" \
  "INSERT INTO clientes (nome, uf, ie) VALUES ('Padaria', 'SP', '790443516292'), ('Sítio', 'São Paulo', 'Isento'), ('Loja', 'pe', '032141840')" \
  "INSERT INTO fornecedores SELECT nome, uf, ie FROM clientes"
for errado in "('Mercado', 'AC', '07.229.710/282-37')|IE \"07.229.710/282-37\" de AC recusada: dígitos 1 e 2: esperado 01, encontrado 07" \
    "('Oficina', 'XX', 'ISENTO')|IE \"ISENTO\" recusada: estado desconhecido: «XX»"; do
  valores=${errado%%|*}
  if sql "$t/clientes.db" "PRAGMA trusted_schema = OFF" "INSERT INTO clientes (nome, uf, ie) VALUES $valores" 2>"$t/saida"; then
    echo "ie_confere let $valores in"; exit 1
  fi
  grep -qF "${errado#*|}" "$t/saida" || { cat "$t/saida"; exit 1; }
  if sql "$t/clientes.db" "PRAGMA trusted_schema = OFF" "INSERT INTO fornecedores VALUES $valores" 2>"$t/saida"; then
    echo "the CHECK let $valores in"; exit 1
  fi
  grep -q 'CHECK constraint failed: ie_ok' "$t/saida" || { cat "$t/saida"; exit 1; }
done
[[ $(sql "$t/clientes.db" "SELECT group_concat(nome || '=' || coalesce(formatada, '-'), ' ') FROM clientes") == \
   "Padaria=790.443.516.292 Sítio=- Loja=0321418-40" ]]
# INDEXED BY: an error unless the index answers the query.
pela_chave="FROM clientes INDEXED BY clientes_ie_valida WHERE ie_valida(uf, ie) = 1"
sql "$t/clientes.db" "EXPLAIN QUERY PLAN SELECT nome $pela_chave" | grep -q 'SEARCH clientes USING INDEX clientes_ie_valida'
[[ $(sql "$t/clientes.db" "PRAGMA trusted_schema = OFF" "SELECT group_concat(nome, ' ') $pela_chave") == "Padaria Loja" ]]
[[ $(sql "$t/clientes.db" "PRAGMA integrity_check") == ok ]]

echo "== 10 MB texts, bytes that are not UTF-8, binary"
dez_mb="replace(hex(zeroblob(5 * 1024 * 1024)), '0', '7')"  # 10 MiB of 7s
[[ $(sql :memory: "SELECT ie_valida('SP', $dez_mb), ie_motivo('SP', $dez_mb), ie_formata('SP', $dez_mb) IS NULL,
                           ie_detecta($dez_mb), ie_motivo(replace($dez_mb, '7', 'a'), '1'), length($dez_mb)") == \
   "0|forma de 12 dígitos: esperados 12 dígitos, recebidos 10485760; forma de produtor rural: esperado P antes dos dígitos|1|[]|estado desconhecido: «aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa…»|10485760" ]]
printf 'SP\xff\xfe7904435\xc3\x28162\xe2\x82\x28' > "$t/invalido"
printf '\xc0\xaf\xed\xa0\x80\xf8\x88\x80\x80\x80SP\xf4\x90\x80\x80' > "$t/invalido_uf"
awk 'BEGIN { srand(5); for (i = 0; i < 4096; i++) printf "%c", 1 + int(rand() * 255) }' LC_ALL=C > "$t/binario"
head -c 4096 /dev/zero | tr '\0' '\001' | cat "$t/binario" - > "$t/binario2"
[[ $(tr -d '\001-\377' < "$t/binario" | wc -c) -eq 0 ]]  # no NUL
for uf_ie in "SP invalido" "MG binario" "SP binario2" "invalido_uf invalido"; do
  read -r uf ie <<<"$uf_ie"
  [[ -f $t/$uf ]] && uf_valor=$(cat "$t/$uf") uf_sql="CAST(readfile('$t/$uf') AS TEXT)" || uf_valor=$uf uf_sql="'$uf'"
  for como in "CAST(readfile('$t/$ie') AS TEXT)" "readfile('$t/$ie')"; do  # as text, and as a blob
    for r in classicas vigentes; do
      esperado_motivo=$("$validar" --regras $r --explica "$uf_valor" "$(cat "$t/$ie")" | sed -n 2p) || true
      [[ -n $esperado_motivo ]] ||  # a state refused before any check: the reason of the usage error
        esperado_motivo=$("$validar" --regras $r "$uf_valor" "$(cat "$t/$ie")" 2>&1 >/dev/null | sed -n '1s/^validar-ie: //p') || true
      esperado_valida=0; "$validar" --regras $r "$uf_valor" "$(cat "$t/$ie")" >/dev/null 2>&1 && esperado_valida=1
      obtido=$(sql :memory: ".mode tabs" "SELECT ie_valida($uf_sql, $como, '$r'), coalesce(ie_motivo($uf_sql, $como, '$r'), ''),
                                                   json_valid(ie_detecta($como, '$r'))")
      [[ $obtido == "$esperado_valida"$'\t'"$esperado_motivo"$'\t1' ]] ||
        { echo "$uf $ie $r: got '$obtido', validar-ie '$esperado_valida' '$esperado_motivo'"; exit 1; }
    done
  done
done
if sql :memory: "SELECT ie_valida('SP', '1', readfile('$t/binario'))" >"$t/saida" 2>&1; then exit 1; fi
grep -q 'regras desconhecidas' "$t/saida"

echo "== in Python's sqlite3"
python3 "$(dirname "$0")/mensagens.py" "$extensao.so" "$casos" "$respostas"
echo "the SQLite extension answers as validar-ie does"
