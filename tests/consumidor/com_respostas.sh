#!/usr/bin/env bash
# Writes the cases of the programs of this folder (casos.tsv), then the table
# every face answers (tests/respostas/casos.tsv) as their operations: the
# verdict's word (ckie_veredito), the reason (ckie_explicar) and ckie_validar's
# code as ckie_c.h documents it (an unknown state refused; a number without a
# digit, blank or exempt, has none).
#   tests/consumidor/com_respostas.sh > casos.tsv
set -euo pipefail
aqui=$(dirname "$0")
cat "$aqui/casos.tsv"
tail -n +2 "$aqui/../respostas/casos.tsv" | awk -F'\t' -v OFS='\t' '
  NF != 5 { print "not a row of the table: " $0 > "/dev/stderr"; exit 1 }
  {
    codigo = $4 == "valida" ? "valida" : $4 == "invalida" || $5 ~ /^estado desconhecido/ ? "invalida" : "sem_digitos"
    print "veredito", $1, $2, $3, $4
    print "explicar", $1, $2, $3, $5
    print "validar", $1, $2, $3, codigo
  }'
