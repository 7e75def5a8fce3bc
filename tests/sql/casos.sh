#!/usr/bin/env bash
# Writes the table of cases that the SQL functions must answer as validar-ie
# does, with validar-ie's answers: for every state and both rule sets, valid
# numbers it generates (in their layouts and as digits alone), the same with
# one digit changed, random digits of several lengths, the state code in lower
# case; and states as people write them, unknown states, the exempt word,
# empty numbers, numbers with no digit or a character refused, SP's rural
# producer.
# One row per case, tab-separated, NULL as \N (PostgreSQL's COPY format):
#   uf  ie  regras  valida(t/f)  motivo  veredito  formata  detecta(the codes, space-separated)
#   tests/sql/casos.sh VALIDAR_IE [SEMENTE] > casos.tsv
set -euo pipefail
validar=$1
semente=${2:-20}
estados="AC AL AP AM BA CE DF ES GO MA MT MS MG PA PB PR PE PI RJ RN RS RO RR SC SP SE TO"
trabalho=$(mktemp -d)
trap 'rm -rf "$trabalho"' EXIT

# uf, ie, regras
for r in classicas vigentes; do
  for u in $estados; do
    { "$validar" --regras $r --gera "$u" 6 --semente "$semente"
      "$validar" --regras $r --gera "$u" 3 --so-digitos --semente $((semente + 1)); } |
      awk -v u="$u" -v r="$r" -v s="$semente" '
        BEGIN { srand(s + length(u) * 31 + (r == "vigentes") * 7 + index("ACALAPAMBACEDFESGOMAMTMSMGPAPBPRPEPIRJRNRSRORRSCSPSETO", u)) }
        {
          print u "\t" $0 "\t" r
          n = $0; k = 0
          for (i = 1; i <= length(n); i++) if (substr(n, i, 1) ~ /[0-9]/) p[++k] = i
          i = p[1 + int(rand() * k)]
          d = (substr(n, i, 1) + 1 + int(rand() * 9)) % 10
          print u "\t" substr(n, 1, i - 1) d substr(n, i + 1) "\t" r
          if (NR == 1) print tolower(u) "\t" $0 "\t" r
        }
        END {
          for (len = 7; len <= 15; len += 2) {
            x = ""; for (i = 0; i < len; i++) x = x int(rand() * 10)
            print u "\t" x "\t" r
          }
        }'
  done
  printf "%s\t$r\n" XX$'\t'123 SP$'\t'abc SP$'\t' SP$'\t'P-01100424.3/002 RO$'\t'123450000 pe$'\t'0321418-40 \
    35$'\t'790443516292 "São Paulo"$'\t'790443516292 " sp "$'\t'790443516292 S.P.$'\t'790443516292 \
    "sao paulo"$'\t'790443516293 36$'\t'1 SP$'\t'Isento rs$'\t'ISENTA. XX$'\t'ISENTO SP$'\t'isentos SP$'\t'NULL \
    "SP"$'\t'"  " XX$'\t' CE$'\t'\&60000015 CE$'\t'6000001-5 SP$'\t'790443516292abc SP$'\t'-./
done > "$trabalho/casos"

# valida, motivo and veredito, from the batch of each rule set in the cases'
# order (the batch's reason is the engine's, as the single check's is)
for r in classicas vigentes; do
  awk -F'\t' -v r=$r '$3 == r { print $1 "\t" $2 }' "$trabalho/casos" |
    { "$validar" --regras $r --explica - 2>/dev/null || true; } |
    awk -F'\t' '{ print ($3 == "valida" ? "t" : "f") "\t" ($3 == "valida" ? "\\N" : $4) "\t" $3 }'
done > "$trabalho/veredictos"
[[ $(wc -l < "$trabalho/veredictos") -eq $(wc -l < "$trabalho/casos") ]]

# formata and detecta, one call each.
# (Fields split on \037, which is no whitespace: an empty number stays a field.)
# The cases in as many parts as there are processors, each part's calls in
# a process of its own, put back in order.
textos() {
  tr '\t' '\037' | while IFS=$'\037' read -r u ie r; do
    f=$("$validar" --regras "$r" --formata "$u" "$ie" 2>/dev/null) || f='\N'
    d=$("$validar" --regras "$r" --detecta "$ie" 2>/dev/null | paste -sd' ') || true
    printf '%s\t%s\n' "$f" "$d"
  done
}
partes=$(nproc)
split -n "l/$partes" -d -a 3 "$trabalho/casos" "$trabalho/parte."
pids=()
for p in "$trabalho"/parte.*; do
  textos <"$p" >"$p.textos" &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p"; done
cat "$trabalho"/parte.*.textos > "$trabalho/textos"
[[ $(wc -l < "$trabalho/textos") -eq $(wc -l < "$trabalho/casos") ]]

paste "$trabalho/casos" "$trabalho/veredictos" "$trabalho/textos"
