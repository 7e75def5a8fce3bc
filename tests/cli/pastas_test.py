#!/usr/bin/env python3
"""validar-ie on workbooks, as a clerk meets it: a small .xlsx built here,
the same saved by LibreOffice as .ods and .xlsx, each run through
`validar-ie -o`, and the output opened again by LibreOffice. Then the bad
workbooks, which must give their message and write nothing.

  pastas_test.py VALIDAR_IE
"""
import os
import re
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zipfile
import zlib

VALIDAR_IE = os.path.abspath(sys.argv[1])
dir_ = tempfile.mkdtemp(prefix="pastas-")
falhas = []


def falha(msg):
    falhas.append(msg)
    print("FALHA:", msg)


def verificar(cond, msg):
    if not cond:
        falha(msg)


def rodar(*args, **kw):
    return subprocess.run([VALIDAR_IE, *args], capture_output=True, text=True, cwd=dir_, stdin=subprocess.DEVNULL, **kw)


def soffice(*args):
    perfil = "file://" + os.path.join(dir_, "perfil-lo")
    subprocess.run(["soffice", "-env:UserInstallation=" + perfil, "--headless", *args], cwd=dir_, check=True,
                   capture_output=True, timeout=300)


def caminho(n):
    return os.path.join(dir_, n)


# ---- The workbook built here ------------------------------------------------
# A styled header, shared strings, numbers stored as numbers (one with its
# leading zero lost, in the exponent form Excel writes), an inline string,
# a formula, column widths, a second sheet and a defined name.
LINHAS = [  # nome, uf, ie (xml of the cell), its length (the formula's), verdict
    ("Ana", "SP", '<c r="C{r}"><v>5.5865110067E10</v></c>', 11, "invalida"),
    ("Bia", "PE", '<c r="C{r}" t="s"><v>{s}</v></c>', 14, "valida"),
    ("Cid", "MG", '<c r="C{r}"><v>7591898870065</v></c>', 13, "valida"),
    ("Dani", "PE", '<c r="C{r}" t="inlineStr"><is><t>123</t></is></c>', 3, "invalida"),
    ("Edu", "SP", '<c r="C{r}" t="inlineStr"><is><t>ISENTO</t></is></c>', 6, "isento"),
]
NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
NSR = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"


def xlsx_pequeno(destino):
    textos = ["nome", "uf", "ie", "tamanho", "04096319095308"]
    for nome, uf, *_ in LINHAS:
        textos += [t for t in (nome, uf) if t not in textos]
    s = {t: i for i, t in enumerate(textos)}
    linhas = ['<row r="1"><c r="A1" t="s" s="1"><v>0</v></c><c r="B1" t="s" s="1"><v>1</v></c>'
              '<c r="C1" t="s" s="1"><v>2</v></c><c r="D1" t="s" s="1"><v>3</v></c></row>']
    for k, (nome, uf, ie, tamanho, _) in enumerate(LINHAS):
        r = k + 2
        linhas.append(f'<row r="{r}" spans="1:4"><c r="A{r}" t="s"><v>{s[nome]}</v></c><c r="B{r}" t="s"><v>{s[uf]}</v></c>'
                      + ie.format(r=r, s=s["04096319095308"]) + f'<c r="D{r}"><f>LEN(C{r})</f><v>{tamanho}</v></c></row>')
    folha = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet {NS} {NSR}>'
             '<dimension ref="A1:D6"/><cols><col min="1" max="1" width="20" customWidth="1"/>'
             '<col min="3" max="3" width="18" customWidth="1"/></cols><sheetData>' + "".join(linhas) +
             '</sheetData></worksheet>')
    partes = {
        "[Content_Types].xml":
            '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
            '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
            '<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
            '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
            '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
            '</Types>',
        "_rels/.rels":
            '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            f'<Relationship Id="rId1" Type="{REL}officeDocument" Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml":
            f'<?xml version="1.0" encoding="UTF-8"?><workbook {NS} {NSR}><sheets>'
            '<sheet name="Clientes" sheetId="1" r:id="rId1"/><sheet name="Notas" sheetId="2" r:id="rId2"/></sheets>'
            '<definedNames><definedName name="numeros">Clientes!$C$2:$C$6</definedName></definedNames></workbook>',
        "xl/_rels/workbook.xml.rels":
            '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            f'<Relationship Id="rId1" Type="{REL}worksheet" Target="worksheets/sheet1.xml"/>'
            f'<Relationship Id="rId2" Type="{REL}worksheet" Target="worksheets/sheet2.xml"/>'
            f'<Relationship Id="rId3" Type="{REL}styles" Target="styles.xml"/>'
            f'<Relationship Id="rId4" Type="{REL}sharedStrings" Target="sharedStrings.xml"/></Relationships>',
        "xl/styles.xml":
            f'<?xml version="1.0" encoding="UTF-8"?><styleSheet {NS}><fonts count="2"><font><sz val="11"/><name val="Arial"/></font>'
            '<font><b/><sz val="11"/><name val="Arial"/></font></fonts><fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
            '<borders count="1"><border/></borders><cellStyleXfs count="1"><xf/></cellStyleXfs>'
            '<cellXfs count="2"><xf fontId="0"/><xf fontId="1" applyFont="1"/></cellXfs></styleSheet>',
        "xl/sharedStrings.xml":
            f'<?xml version="1.0" encoding="UTF-8"?><sst {NS} count="{len(textos)}" uniqueCount="{len(textos)}">' +
            "".join(f"<si><t>{t}</t></si>" for t in textos) + "</sst>",
        "xl/worksheets/sheet1.xml": folha,
        "xl/worksheets/sheet2.xml":
            f'<?xml version="1.0" encoding="UTF-8"?><worksheet {NS}><sheetData><row r="1"><c r="A1" t="inlineStr">'
            '<is><t>outra planilha</t></is></c></row></sheetData></worksheet>',
    }
    with zipfile.ZipFile(destino, "w", zipfile.ZIP_DEFLATED) as z:
        for nome, texto in partes.items():
            z.writestr(nome, texto)


def bruto(arquivo, nome):
    """An entry as stored in the zip: method, CRC, sizes and compressed bytes."""
    with zipfile.ZipFile(arquivo) as z:
        i = z.getinfo(nome)
    with open(arquivo, "rb") as f:
        f.seek(i.header_offset)
        cab = f.read(30)
        n, m = struct.unpack("<HH", cab[26:30])
        f.seek(i.header_offset + 30 + n + m)
        return (i.compress_type, i.CRC, i.file_size, f.read(i.compress_size))


def csv_de(arquivo, planilha=1):
    """The sheet as LibreOffice opens it, in UTF-8 CSV."""
    saida = caminho("csv-" + os.path.basename(arquivo))
    os.makedirs(saida, exist_ok=True)
    soffice("--convert-to", f"csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,{planilha}",
            "--outdir", saida, arquivo)
    (gerado,) = [os.path.join(saida, n) for n in os.listdir(saida)]
    with open(gerado, encoding="utf-8") as f:
        texto = f.read().splitlines()
    os.remove(gerado)
    return texto


def sobras(prefixo):
    return [n for n in os.listdir(dir_) if n.startswith(prefixo)]


xlsx_pequeno(caminho("clientes.xlsx"))
# The same with the sheet's elements prefixed (x:row, x:c), as some tools write it.
with zipfile.ZipFile(caminho("clientes.xlsx")) as z, zipfile.ZipFile(caminho("prefixada.xlsx"), "w", zipfile.ZIP_DEFLATED) as p:
    for n in z.namelist():
        dados = z.read(n).decode()
        if n == "xl/worksheets/sheet1.xml":
            dados = re.sub(r"<(/?)(?![?])(\w+)", r"<\1x:\2", dados).replace("<x:worksheet xmlns=", "<x:worksheet xmlns:x=")
        p.writestr(n, dados)
os.makedirs(caminho("lo"))
soffice("--convert-to", "ods", "--outdir", caminho("lo"), caminho("clientes.xlsx"))
soffice("--convert-to", "xlsx:Calc MS Excel 2007 XML", "--outdir", caminho("lo"), caminho("lo/clientes.ods"))
FIXTURAS = {"clientes.xlsx": "xl/worksheets/sheet1.xml", "prefixada.xlsx": "xl/worksheets/sheet1.xml",
            "lo/clientes.ods": "content.xml",
            "lo/clientes.xlsx": "xl/worksheets/sheet1.xml"}

# ---- Each workbook in, the same workbook out ---------------------------------
veredictos = [v for *_, v in LINHAS]
for entrada, folha in FIXTURAS.items():
    ext = entrada.rsplit(".", 1)[1]
    saida = caminho("saida." + ext)
    r = rodar(entrada, "-o", saida)
    verificar(r.returncode == 1 and r.stdout == "" and "5 linhas: 2 valida, 2 invalida, 0 erro, 1 isento" in r.stderr,
              f"{entrada}: status {r.returncode}, {r.stderr!r}")
    antes, depois = csv_de(caminho(entrada)), csv_de(saida)
    esperado = [antes[0] + ",veredito"] + [l + "," + v for l, v in zip(antes[1:], veredictos)]
    verificar(depois == esperado, f"{entrada}: aberta pelo LibreOffice:\n{depois}\nesperada:\n{esperado}")
    with zipfile.ZipFile(caminho(entrada)) as a, zipfile.ZipFile(saida) as b:
        verificar(a.namelist() == b.namelist(), f"{entrada}: as partes mudaram: {b.namelist()}")
        for nome in a.namelist():
            if nome != folha:
                verificar(bruto(caminho(entrada), nome) == bruto(saida, nome), f"{entrada}: a parte {nome} mudou")
        xml = b.read(folha).decode()
    # The new header cell is styled as its neighbour, the formula is kept.
    if ext == "xlsx":
        verificar(re.search(r'<(x:|)c r="C1"[^>]* s="(\d+)".*<\1c r="E1"[^>]* s="\2"', xml) is not None,
                  f"{entrada}: o cabeçalho novo sem o estilo do vizinho")
        verificar("LEN(C2)" in xml, f"{entrada}: a fórmula sumiu")
    else:
        verificar("of:=LEN([.C2])" in xml, f"{entrada}: a fórmula sumiu")
    verificar(sobras("saida.") == ["saida." + ext], f"{entrada}: sobrou {sobras('saida.')}")
    os.remove(saida)

# The lost zero told with --explica, and mended with --completar-zeros; the
# CSV of a workbook; a sheet by name and a column by letter; the second
# sheet of LibreOffice's .ods.
casos_csv = [
    (["clientes.xlsx", "--explica"], 1,
     "nome;uf;ie;tamanho;veredito;motivo\n"),
    (["clientes.xlsx", "--completar-zeros"], 1, None),
    (["lo/clientes.ods", "--uf", "B", "--ie", "C"], 1, None),
]
for args, status, inicio in casos_csv:
    r = rodar(*args, "-o", "x.csv")
    verificar(r.returncode == status, f"{args}: status {r.returncode}: {r.stderr}")
    texto = open(caminho("x.csv"), encoding="utf-8").read() if os.path.exists(caminho("x.csv")) else ""
    if inicio:
        verificar(texto.startswith(inicio), f"{args}: {texto!r}")
    linhas = texto.splitlines()
    verificar(len(linhas) == 6, f"{args}: {linhas}")
    if "--explica" in args:
        verificar(linhas[1].startswith("Ana;SP;55865110067;11;invalida;") and "055865110067" in linhas[1], linhas[1])
    if "--completar-zeros" in args:
        verificar(linhas[1] == "Ana;SP;55865110067;11;valida", linhas[1])
    os.remove(caminho("x.csv"))

r = rodar("clientes.xlsx", "--planilha", "Notas", "-o", "x.csv")
verificar(r.returncode == 2 and "a planilha tem 1 coluna: diga quais são a UF e a IE" in r.stderr and
          not os.path.exists(caminho("x.csv")), f"Notas: {r.stderr}")

# ---- Bad workbooks and bad requests: a message, nothing written -------------


def zip_bruto(destino, entradas):
    """A zip of (name, raw deflate data, declared size, CRC) without any check."""
    locais, central, pos = b"", b"", 0
    for nome, dados, tamanho, crc in entradas:
        n = nome.encode()
        cab = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 8, 0, 0, crc, len(dados), tamanho, len(n), 0) + n
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 8, 0, 0, crc, len(dados), tamanho,
                               len(n), 0, 0, 0, 0, 0, pos) + n
        locais += cab + dados
        pos += len(cab) + len(dados)
    fim = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entradas), len(entradas), len(central), pos, 0)
    with open(destino, "wb") as f:
        f.write(locais + central + fim)


def deflate(texto):
    c = zlib.compressobj(6, zlib.DEFLATED, -15)
    return c.compress(texto.encode()) + c.flush()


# A sheet that inflates past 1 GiB from 1 MiB of zip, its header lying about its size.
c = zlib.compressobj(9, zlib.DEFLATED, -15)
mega = c.compress(b" " * (1 << 20)) + c.flush(zlib.Z_FULL_FLUSH)
with zipfile.ZipFile(caminho("clientes.xlsx")) as z:
    partes = [(n, deflate(z.read(n).decode()), len(z.read(n)), zlib.crc32(z.read(n)))
              for n in z.namelist() if n != "xl/worksheets/sheet1.xml"]
zip_bruto(caminho("bomba.xlsx"), partes + [("xl/worksheets/sheet1.xml", mega * 1100 + c.flush(), 4000, 0)])
with open(caminho("clientes.xlsx"), "rb") as f:
    inteiro = f.read()
with open(caminho("cortada.xlsx"), "wb") as f:
    f.write(inteiro[: len(inteiro) // 2])
with zipfile.ZipFile(caminho("texto.docx"), "w") as z:
    z.writestr("[Content_Types].xml", "<Types/>")
    z.writestr("word/document.xml", "<w:document/>")
with zipfile.ZipFile(caminho("senha.ods"), "w") as z:
    z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet")
    z.writestr("META-INF/manifest.xml", '<manifest:manifest><manifest:file-entry manifest:full-path="content.xml">'
               '<manifest:encryption-data/></manifest:file-entry></manifest:manifest>')
    z.writestr("content.xml", "\x8f\x01 not xml")
with open(caminho("antiga.xls"), "wb") as f:
    f.write(b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + bytes(504))

ruins = [  # arguments, what the message says
    (["bomba.xlsx", "-o", "saida.xlsx"], "bomba de zip: a parte xl/worksheets/sheet1.xml se expande a mais de 1024 MiB"),
    (["cortada.xlsx", "-o", "saida.xlsx"], "danificada ou incompleta"),
    (["antiga.xls", "-o", "saida.xlsx"], "formato antigo do Excel (.xls)"),
    (["clientes.xlsx", "--planilha", "Vendas", "-o", "saida.xlsx"], "não há planilha «Vendas» no arquivo; há «Clientes», «Notas»"),
    (["senha.ods", "-o", "saida.ods"], "a planilha está protegida por senha"),
    (["texto.docx"], "o arquivo é um zip, mas não uma planilha .xlsx ou .ods"),
    (["clientes.xlsx"], "não vai para a saída padrão: use -o SAIDA.xlsx"),
    (["clientes.xlsx", "-o", "saida.ods"], "a planilha é .xlsx: a saída é .xlsx ou .csv"),
    (["clientes.xlsx", "-o", "./clientes.xlsx"], "a saída não pode ser a própria entrada"),
    (["-o", "saida.csv", "SP", "110042490114"], "-o só vale para conferir um arquivo"),
]
for args, mensagem in ruins:
    r = rodar(*args)
    verificar(r.returncode == 2 and mensagem in r.stderr and r.stdout == "", f"{args}: {r.returncode} {r.stderr!r}")
    verificar(sobras("saida") == [], f"{args}: escreveu {sobras('saida')}")

# ---- SIGTERM while the copy is being written: no output at all --------------
linhas = "".join(f'<row r="{r}"><c r="A{r}" t="inlineStr"><is><t>SP</t></is></c><c r="B{r}"><v>55865110067</v></c></row>'
                 for r in range(1, 300001))
with zipfile.ZipFile(caminho("clientes.xlsx")) as z, zipfile.ZipFile(caminho("grande.xlsx"), "w", zipfile.ZIP_DEFLATED) as g:
    for n in z.namelist():
        g.writestr(n, z.read(n) if n != "xl/worksheets/sheet1.xml" else
                   f'<worksheet {NS}><sheetData>{linhas}</sheetData></worksheet>')
# Killed while the sheet's XML is written (libzip's copy of the zip after
# it takes a few milliseconds: its cancel callback looks at the same flag).
for momento in (r"saida\.xlsx\.validar-ie-\w+\.xml-\w+$",):
    p = subprocess.Popen([VALIDAR_IE, "grande.xlsx", "-o", "saida.xlsx"], cwd=dir_, stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    limite = time.monotonic() + 60
    while not any(re.match(momento, n) for n in os.listdir(dir_)) and p.poll() is None and time.monotonic() < limite:
        time.sleep(0.005)
    verificar(p.poll() is None, f"grande.xlsx terminou antes do sinal ({momento})")
    p.send_signal(signal.SIGTERM)
    _, erro = p.communicate(timeout=60)
    verificar(p.returncode == 128 + signal.SIGTERM and "saida.xlsx não foi escrito" in erro,
              f"SIGTERM: {p.returncode} {erro!r}")
    verificar(sobras("saida") == [], f"SIGTERM ({momento}): sobrou {sobras('saida')}")

# ---- The workbook fixtures (pastas.tsv), which the Windows build is held to --
planilhas = os.path.join(os.path.dirname(os.path.abspath(__file__)), "planilhas")
with open(os.path.join(planilhas, "pastas.tsv"), encoding="utf-8") as f:
    casos = [l.rstrip("\n").split("\t") for l in f if l.strip() and not l.startswith("#")]
for arquivo, saida, status, *opcoes in casos:
    r = rodar(os.path.join(planilhas, arquivo), *opcoes, *(["-o", saida] if saida != "-" else []))
    escrita = saida != "-" and os.path.exists(caminho(saida))
    verificar(r.returncode == int(status) and escrita == (r.returncode < 2) and (r.returncode < 2 or r.stderr),
              f"{arquivo} {opcoes} -o {saida}: status {r.returncode}, {r.stderr!r}")
    if escrita:
        os.remove(caminho(saida))

if falhas:
    print(f"{len(falhas)} falhas; arquivos em {dir_}")
    sys.exit(1)
subprocess.run(["rm", "-rf", dir_])
print("ok")
