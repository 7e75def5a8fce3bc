#!/usr/bin/env bash
# Workbook speed and memory: the batch's mixed workload (default 1 million
# rows) as an .xlsx the way Excel keeps it (a header, states and numbers
# with separators as shared strings, bare numbers stored as numbers), and
# the same records as CSV and as an .ods; validar-ie -o on each, rows per second and peak
# resident memory (/usr/bin/time). Wall time is the best of three runs.
#   bench/pastas.sh [LINHAS]       (after a release build)
set -euo pipefail
cd "$(dirname "$0")/.."
linhas=${1:-1000000}
bin=build/release
[[ -x $bin/bench/gerar_lote && -x $bin/src/cli/validar-ie ]] || { cmake --preset release >/dev/null; cmake --build --preset release; }
validar=${VALIDAR_IE:-$bin/src/cli/validar-ie}
scripts/dependencias.sh bench

dir=${TMPDIR:-/tmp}/validar-ie-bench-pastas
mkdir -p "$dir"
if [[ ! -s $dir/$linhas.xlsx ]]; then
  { printf 'uf;ie\n'; $bin/bench/gerar_lote "$linhas" ';'; } > "$dir/$linhas.csv"
  python3 - "$dir/$linhas.csv" "$dir/$linhas.xlsx" <<'EOF'
import sys, zipfile
NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
textos, indice, linhas = [], {}, []
def s(t):
    if t not in indice:
        indice[t] = len(textos)
        textos.append(t)
    return indice[t]
for r, linha in enumerate(open(sys.argv[1], encoding="utf-8"), 1):
    uf, ie = linha.rstrip("\r\n").split(";")
    c = f'<v>{ie}</v>' if ie.isdigit() and r > 1 else f'<v>{s(ie)}</v>'
    t = '' if ie.isdigit() and r > 1 else ' t="s"'
    linhas.append(f'<row r="{r}"><c r="A{r}" t="s"><v>{s(uf)}</v></c><c r="B{r}"{t}>{c}</c></row>')
esc = lambda t: t.replace("&", "&amp;").replace("<", "&lt;")
with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
               '<Default Extension="xml" ContentType="application/xml"/></Types>')
    z.writestr("xl/workbook.xml", f'<workbook {NS} xmlns:r="{REL[:-1]}"><sheets><sheet name="Planilha1" sheetId="1" r:id="rId1"/></sheets></workbook>')
    z.writestr("xl/_rels/workbook.xml.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               f'<Relationship Id="rId1" Type="{REL}worksheet" Target="worksheets/sheet1.xml"/>'
               f'<Relationship Id="rId2" Type="{REL}sharedStrings" Target="sharedStrings.xml"/></Relationships>')
    z.writestr("xl/sharedStrings.xml", f'<sst {NS}>' + "".join(f"<si><t>{esc(t)}</t></si>" for t in textos) + "</sst>")
    z.writestr("xl/worksheets/sheet1.xml", f'<worksheet {NS}><sheetData>' + "".join(linhas) + "</sheetData></worksheet>")
EOF
fi
if [[ ! -s $dir/$linhas.ods ]]; then
  python3 - "$dir/$linhas.csv" "$dir/$linhas.ods" <<'EOF'
import sys, zipfile
esc = lambda t: t.replace("&", "&amp;").replace("<", "&lt;")
def celula(t, numero):
    if numero:
        return f'<table:table-cell office:value-type="float" office:value="{t}"><text:p>{t}</text:p></table:table-cell>'
    return f'<table:table-cell office:value-type="string"><text:p>{esc(t)}</text:p></table:table-cell>'
linhas = []
for r, linha in enumerate(open(sys.argv[1], encoding="utf-8"), 1):
    uf, ie = linha.rstrip("\r\n").split(";")
    linhas.append("<table:table-row>" + celula(uf, False) + celula(ie, ie.isdigit() and r > 1) + "</table:table-row>")
with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
    z.writestr("content.xml", '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
               'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0">'
               '<office:body><office:spreadsheet><table:table table:name="Planilha1"><table:table-column table:number-columns-repeated="2"/>'
               + "".join(linhas) + "</table:table></office:spreadsheet></office:body></office:document-content>")
EOF
fi

rodar() {  # rodar LABEL ENTRADA SAIDA [OPTIONS...]: best of three
  local rotulo=$1 entrada=$2 saida=$3; shift 3
  local melhor="" kib=0
  for _ in 1 2 3; do
    local inicio=$EPOCHREALTIME
    /usr/bin/time -f '%M' -o "$dir/tempo" "$validar" "$@" "$dir/$entrada" -o "$dir/$saida" > /dev/null 2>&1 || true
    local s k
    s=$(echo "$EPOCHREALTIME - $inicio" | bc -l)
    if [[ -z $melhor ]] || (( $(echo "$s < $melhor" | bc -l) )); then melhor=$s; fi
    k=$(tail -n 1 "$dir/tempo")
    (( k > kib )) && kib=$k
  done
  printf '%-28s %8d rows  %6.2f s  %6.2f M rows/s  peak RSS %6.1f MiB\n' "$rotulo" "$linhas" "$melhor" \
    "$(echo "$linhas / $melhor / 1000000" | bc -l)" "$(echo "$kib / 1024" | bc -l)"
}
ls -l "$dir/$linhas.xlsx" "$dir/$linhas.csv" | awk '{printf "%s %d bytes\n", $9, $5}'
rodar ".csv -> .csv (-j 1)" "$linhas.csv" saida.csv -j 1
rodar ".xlsx -> .xlsx" "$linhas.xlsx" saida.xlsx
rodar ".xlsx -> .xlsx --explica" "$linhas.xlsx" saida.xlsx --explica
rodar ".xlsx -> .csv" "$linhas.xlsx" saida.csv
rodar ".ods -> .ods" "$linhas.ods" saida.ods
rodar ".ods -> .csv" "$linhas.ods" saida.csv
rm -f "$dir/saida.xlsx" "$dir/saida.ods" "$dir/saida.csv"
