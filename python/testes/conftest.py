"""What the module's tests share: validar-ie, whose answers the module must give,
the tables of cases, and a random sample of pairs with its seed printed.

Run by ctest (tests/CMakeLists.txt), which names the build's validar-ie
(VALIDAR_IE), the table of the SQL tests (CASOS_SQL) and puts the built
module on PYTHONPATH; by hand:

    PYTHONPATH=build/release/python VALIDAR_IE=build/release/src/cli/validar-ie \\
        python3 -m pytest python/testes
"""
import csv
import io
import os
import pathlib
import random
import subprocess
import tempfile
from concurrent.futures import ThreadPoolExecutor

import pytest

import validador_ie

# Under the sanitizers, ctest starts the interpreter with their runtimes
# preloaded, which an instrumented module needs; of the programs the tests
# start, only a Python that imports the module gets them (ambiente_python).
PRECARGA = os.environ.pop("LD_PRELOAD", None)

RAIZ = pathlib.Path(__file__).resolve().parents[2]
VALIDAR_IE = os.environ.get("VALIDAR_IE") or str(RAIZ / "build/release/src/cli/validar-ie")
REGRAS = ("vigentes", "classicas")


def ambiente_python(**variaveis):
    """The environment of a Python process that imports the module."""
    ambiente = dict(os.environ, **variaveis)
    if PRECARGA:
        ambiente["LD_PRELOAD"] = PRECARGA
    return ambiente


def validar_ie(*argumentos):
    """validar-ie ARGUMENTOS...: (exit status, stdout lines, stderr lines)."""
    r = subprocess.run([VALIDAR_IE, *argumentos], capture_output=True, text=True, encoding="utf-8")
    return r.returncode, r.stdout.splitlines(), r.stderr.splitlines()


def em_paralelo(f, itens):
    """f over the items, a validar-ie process for each, several at a time."""
    with ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as e:
        return list(e.map(f, itens))


def campo(t):
    return '"' + t.replace('"', '""') + '"'


def lote(pares, regras="vigentes", completar_zeros=False):
    """validar-ie --explica's batch over (uf, ie) pairs: a (veredito, motivo) for each.

    A first record of a known state decides the columns (uf, then ie), so that
    no pair is taken for a header; every field is quoted.
    """
    entrada = "SP\t790.443.516.292\n" + "".join(f"{campo(u)}\t{campo(i)}\n" for u, i in pares)
    opcoes = ["--explica", "--regras", regras, "--codificacao", "utf-8", "-j", "1"]
    if completar_zeros:
        opcoes.append("--completar-zeros")
    r = subprocess.run([VALIDAR_IE, *opcoes, "-"], input=entrada.encode("utf-8"), capture_output=True)
    assert r.returncode in (0, 1), r.stderr.decode()
    linhas = list(csv.reader(io.StringIO(r.stdout.decode("utf-8"), newline=""), delimiter="\t"))[1:]
    assert len(linhas) == len(pares)
    return [(l[2], l[3]) for l in linhas]


def casos_consumidor():
    """(uf, ie, regras) of every case of tests/consumidor/casos.tsv that has them."""
    casos = []
    with open(RAIZ / "tests/consumidor/casos.tsv", encoding="utf-8") as f:
        for linha in f:
            if linha.startswith("#") or not linha.strip():
                continue
            op, uf, ie, regras, _ = linha.rstrip("\n").split("\t")
            if uf != "-" and ie != "-":
                casos.append((uf, ie, regras))
    return casos


def respostas_de_todas_as_faces():
    """tests/respostas/casos.tsv: (uf, ie, regras, veredito, motivo), the answer every face gives."""
    with open(RAIZ / "tests/respostas/casos.tsv", encoding="utf-8") as f:
        return [tuple(l.rstrip("\n").split("\t")) for l in f if l.strip() and not l.startswith("#")]


@pytest.fixture(scope="session")
def tabela_sql():
    """The SQL tests' table, made by tests/sql/casos.sh when ctest gives none: its rows
    (uf, ie, regras, valida, motivo, veredito, formata, detecta), validar-ie's answers, NULL as \\N."""
    caminho = os.environ.get("CASOS_SQL")
    with tempfile.TemporaryDirectory() as d:
        if not caminho or not os.path.exists(caminho):
            caminho = os.path.join(d, "casos.tsv")
            with open(caminho, "w") as f:
                subprocess.run(["bash", str(RAIZ / "tests/sql/casos.sh"), VALIDAR_IE], stdout=f, check=True)
        with open(caminho, encoding="utf-8") as f:
            linhas = [tuple(l.rstrip("\n").split("\t")) for l in f if l.strip()]
    assert len(linhas) > 1000 and all(len(l) == 8 for l in linhas)
    return linhas


@pytest.fixture(scope="session")
def casos_sql(tabela_sql):
    """(uf, ie, regras) of the SQL tests' table."""
    return [l[:3] for l in tabela_sql]


def amostra(semente, n):
    """n random (uf, ie) pairs: valid numbers and near misses, states as people
    write them, blanks, separators, letters, the exempt word, nulls, numbers
    in scientific notation, text that is no UTF-8 trouble for a TSV."""
    g = random.Random(semente)
    codigos = validador_ie.estados()
    nomes = ["São Paulo", "SAO PAULO", "minas gerais", "Rio Grande do Sul", "s.p.", " mg ", "35", "31", "99",
             "XX", "", "Paraíba", "paraiba", "R J", "Pernambuco"]
    resultado = []
    for _ in range(n):
        uf = g.choice(codigos)
        ie = validador_ie.gera(uf, semente=g.getrandbits(64), regras=g.choice(REGRAS),
                               so_digitos=g.random() < 0.5)
        sorte = g.random()
        if sorte < 0.25:  # a digit changed
            k = g.randrange(len(ie))
            ie = ie[:k] + str(g.randrange(10)) + ie[k + 1:]
        elif sorte < 0.35:  # digits lost at the front, or added
            ie = ie[g.randrange(1, 3):] if g.random() < 0.5 else "0" + ie
        elif sorte < 0.45:
            ie = "".join(g.choice("0123456789") for _ in range(g.randrange(0, 16)))
        elif sorte < 0.55:
            ie = g.choice(["ISENTO", "isenta.", " Isento ", "NULL", "\\N", "null", "", "  ", "-", "ISENTOS",
                           "4,02186E+11", "9.32868e11", "1E5", "abc", "P-01100424.3/002", "123&456",
                           "12 34\t56", "07.229.710/282-36", "٣٤٥", "１２３", "12\u00a034", "é"])
        elif sorte < 0.6:
            ie = ie + g.choice(["x", ".", "/", " ", "-0", "\u00a0"])
        if g.random() < 0.2:
            uf = g.choice(nomes)
        elif g.random() < 0.1:
            uf = uf.lower()
        if uf == "" and ie.strip() == "":
            ie = "1"  # a record with every field blank is the batch's own case
        resultado.append((uf, ie))
    return resultado


@pytest.fixture(scope="session")
def semente():
    s = int(os.environ.get("SEMENTE") or random.SystemRandom().randrange(2**32))
    print(f"\nsemente da amostra: {s} (SEMENTE={s} repete)")
    return s
