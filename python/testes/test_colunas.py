"""Columns as data teams hold them: lists, NumPy arrays, pandas series of every
dtype a CSV or a spreadsheet leaves, missing values; wrong types; the GIL let
go while the engine works."""
import os
import pickle
import subprocess
import sys
import threading
import time

import numpy as np
import pandas as pd
import pytest

import validador_ie as v
from conftest import RAIZ, VALIDAR_IE, ambiente_python, amostra, lote

PARES = [("AC", "0100482300112"), ("AC", "0100482300113"), ("SP", "790.443.516.292"), ("SP", "ISENTO"),
         ("São Paulo", "110.042.490.114"), ("35", "P-01100424.3/002"), ("XX", "123"), ("MG", "abc"),
         ("RJ", "NULL"), ("PE", "0321418-40"), ("ce", "06000001-5")]
IES = [i for _, i in PARES]
UFS = [u for u, _ in PARES]


@pytest.fixture(scope="module")
def esperado():
    return lote(PARES)


def respostas(r):
    """(veredito, motivo) pairs of analisa_muitos' answer, arrays or DataFrame."""
    if isinstance(r, pd.DataFrame):
        return list(zip(r["veredito"], r["motivo"]))
    vereditos, motivos = r
    assert vereditos.dtype == object and motivos.dtype == object
    return list(zip(vereditos, motivos))


@pytest.mark.parametrize("forma", [
    list, tuple, iter, lambda x: np.array(x, dtype=object), np.array, lambda x: pd.Series(x),
    lambda x: pd.Series(x, dtype="string"), lambda x: pd.Series(x, dtype="category"), pd.Index,
    lambda x: pd.Series(x, dtype="string").array,
    lambda x: np.array([a for e in x for a in (e, None)], dtype=object)[::2],  # strided
    lambda x: pd.DataFrame({"a": x, "b": x}).to_numpy()[:, 1],
], ids=["list", "tuple", "iterator", "object", "unicode", "series", "string", "category", "index", "extension",
        "strided", "column"])
def test_cada_forma_de_coluna(forma, esperado):
    assert respostas(v.analisa_muitos(forma(IES), forma(UFS))) == esperado
    valida = v.valida_muitos(forma(IES), forma(UFS))
    assert valida.dtype == np.bool_ and list(valida) == [e[0] == "valida" for e in esperado]


def test_um_estado_para_todas_as_linhas():
    ies = ["0100482300112", "0100482300113", None]
    assert list(v.valida_muitos(ies, "AC")) == [True, False, False]
    assert list(v.valida_muitos(ies, "acre")) == list(v.valida_muitos(ies, 12)) == list(v.valida_muitos(ies, np.int64(12)))
    assert respostas(v.analisa_muitos(ies, "XX"))[0] == ("erro", "estado desconhecido: «XX»")


def test_ausentes_sao_vazias():
    ausentes = [None, float("nan"), np.nan, pd.NA, np.float32("nan")]
    vazia = ("vazia", "número vazio")
    for coluna in (ausentes, np.array(ausentes, dtype=object), pd.Series(ausentes, dtype=object)):
        assert respostas(v.analisa_muitos(coluna, "SP")) == [vazia] * len(ausentes)
        assert not v.valida_muitos(coluna, "SP").any()
    assert respostas(v.analisa_muitos(pd.Series(["790.443.516.292", None, pd.NA], dtype="string"), "SP")) == [
        ("valida", ""), vazia, vazia]
    assert respostas(v.analisa_muitos(np.array([np.nan, 790443516292.0]), "SP")) == [vazia, ("valida", "")]
    # A missing state: a state no one can read, unless the number is missing too.
    assert respostas(v.analisa_muitos(["790.443.516.292", None], [None, np.nan])) == [
        ("erro", "estado desconhecido: «»"), vazia]
    for ausente in (None, float("nan"), pd.NA):
        assert v.analisa(ausente, "SP") == vazia and v.valida(ausente, "SP") is False
        assert v.formata(ausente, "SP") is None and v.detecta(ausente) == []


def test_serie_guarda_o_indice():
    indice = pd.Index([30, 10, 20, 99, 7, 8, 1, 2, 3, 4, 5], name="cliente")
    ies, ufs = pd.Series(IES, index=indice), pd.Series(UFS, index=indice)
    for r in (v.analisa_muitos(ies, ufs), v.analisa_muitos(ies, "AC"), v.analisa_muitos(IES, ufs)):
        assert isinstance(r, pd.DataFrame) and list(r.columns) == ["veredito", "motivo"]
        assert r.index.equals(indice)
    df = pd.DataFrame({"ie": IES, "uf": UFS}, index=indice)
    df[["veredito", "motivo"]] = v.analisa_muitos(df["ie"], df["uf"])
    assert df.loc[10, "veredito"] == "invalida" and df.loc[30, "motivo"] == ""
    # Series whose rows do not line up are no pair of columns.
    with pytest.raises(ValueError, match="índices diferentes"):
        v.analisa_muitos(ies, ufs.sort_index())
    vazio = v.analisa_muitos(pd.Series([], dtype=str), "SP")
    assert isinstance(vazio, pd.DataFrame) and len(vazio) == 0
    assert v.valida_muitos([], "SP").shape == (0,)


def test_numeros_sem_dtype_str_como_as_celulas_de_uma_pasta(tmp_path):
    # A column read without dtype=str holds floats (with NaN) or ints, their
    # zeros lost: its rows get the answers validar-ie gives the same numbers
    # stored as a workbook's number cells.
    numeros = [39105610079.0, 790443516292.0, 62307904008.0, 1.5, 100.25, 1e15, 12345678901234567.0,
               -6.0, 0.0, 5e-7, 2.5e20]
    ufs = ["MG", "SP", "MG", "AC", "SP", "SP", "PE", "SP", "AC", "SP", "SP"]
    pasta = tmp_path / "numeros.xlsx"
    pd.DataFrame({"UF": ufs, "IE": numeros}).to_excel(pasta, index=False)
    for zeros in (False, True):
        saida = tmp_path / "conferidos.csv"
        opcoes = ["--explica", "--completar-zeros"] if zeros else ["--explica"]
        subprocess.run([VALIDAR_IE, *opcoes, str(pasta), "-o", str(saida)], capture_output=True)
        esperado = list(pd.read_csv(saida, sep=";", dtype=str, keep_default_na=False)[["veredito", "motivo"]]
                        .itertuples(index=False, name=None))
        serie = pd.Series(numeros)
        assert respostas(v.analisa_muitos(serie, ufs, completar_zeros=zeros)) == esperado
        assert respostas(v.analisa_muitos(serie.astype("Float64"), ufs, completar_zeros=zeros)) == esperado
        assert [v.analisa(n, u, completar_zeros=zeros) for n, u in zip(numeros, ufs)] == esperado
    assert esperado[0] == ("valida", "completada com zeros à esquerda: 0039105610079")


def test_read_csv_sem_dtype(tmp_path):
    arquivo = tmp_path / "clientes.csv"
    arquivo.write_text("uf;ie\nMG;0039105610079\nSP;790443516292\nMG;\n", encoding="utf-8")
    df = pd.read_csv(arquivo, sep=";")
    assert df["ie"].dtype == np.float64  # the empty cell is NaN; the zeros are gone
    r = v.analisa_muitos(df["ie"], df["uf"])
    assert list(r["veredito"]) == ["invalida", "valida", "vazia"]
    assert r["motivo"][0].endswith("com zeros à esquerda seria válida: 0039105610079")
    assert list(v.valida_muitos(df["ie"], df["uf"], completar_zeros=True)) == [True, True, False]
    inteiros = pd.read_csv(arquivo, sep=";").dropna().astype({"ie": "int64"})
    assert list(v.valida_muitos(inteiros["ie"], inteiros["uf"])) == [False, True]
    anulaveis = pd.Series([39105610079, None, 790443516292], dtype="Int64")
    assert respostas(v.analisa_muitos(anulaveis, ["MG", "MG", "SP"], completar_zeros=True)) == [
        ("valida", "completada com zeros à esquerda: 0039105610079"), ("vazia", "número vazio"), ("valida", "")]
    for tipo in (np.int8, np.int16, np.int32, np.int64, np.uint8, np.uint16, np.uint32, np.uint64, np.float32):
        coluna = np.array([7, 100], dtype=tipo)
        assert respostas(v.analisa_muitos(coluna, "SP")) == lote([("SP", "7"), ("SP", "100")]), tipo
    assert v.analisa(np.uint64(2**64 - 1), "SP") == v.analisa("18446744073709551615", "SP")
    assert v.analisa(10**30, "SP") == v.analisa("1" + "0" * 30, "SP")


def test_muitas_linhas_em_blocos(semente):
    # Many more rows than the engine takes at a time, every one answered.
    pares = amostra(semente, 3000)
    esperado = lote(pares) * 15
    ies = np.array([i for _, i in pares] * 15, dtype=object)
    ufs = pd.Series([u for u, _ in pares] * 15)
    assert respostas(v.analisa_muitos(list(ies), list(ufs))) == esperado
    assert list(v.valida_muitos(ies, ufs)) == [e[0] == "valida" for e in esperado]


def test_texto_que_nao_e_utf8():
    # A str with a lone surrogate (a file read with errors="surrogateescape"):
    # in a column, a field that is no UTF-8, as the batch says; alone, the
    # engine's answer on its bytes. Never an exception.
    ruim = "1234\udcff"
    assert respostas(v.analisa_muitos([ruim, "790.443.516.292"], ["SP", "SP\udc80"])) == [
        ("erro", "campo com UTF-8 inválido"), ("erro", "campo com UTF-8 inválido")]
    assert v.analisa(ruim, "SP")[0] == "invalida"
    assert v.analisa("1", "S\udcffP") == ("erro", "estado desconhecido: «S\ufffd\ufffd\ufffdP»")
    assert respostas(v.analisa_muitos(np.array(["1234\ud800", "ok"]), "SP"))[0] == ("erro", "campo com UTF-8 inválido")


def test_tipos_errados():
    casos = [
        (lambda: v.valida(b"790443516292", "SP"), TypeError, "valida: ie é bytes"),
        (lambda: v.valida("1", ["SP"]), TypeError, "valida: uf é list"),
        (lambda: v.analisa(True, "SP"), TypeError, "analisa: ie é bool"),
        (lambda: v.valida("1", "SP", 1), TypeError, "valida: regras é int"),
        (lambda: v.valida("1", "SP", "hoje"), ValueError, "valida: regras 'hoje' não existem"),
        (lambda: v.valida_muitos(["1"], "SP", "antigas"), ValueError, "regras 'antigas' não existem"),
        (lambda: v.valida("1", "SP", completar_zeros="sim"), TypeError, "completar_zeros é str"),
        (lambda: v.formata("1", "XX"), ValueError, "formata: estado desconhecido: «XX»"),
        (lambda: v.gera("SP", semente=-1), ValueError, "gera: semente é um inteiro de 0 a 2\\*\\*64 - 1"),
        (lambda: v.gera("SP", semente=2**64), ValueError, "semente"),
        (lambda: v.gera("SP", semente="1"), TypeError, "semente"),
        (lambda: v.gera("SP", so_digitos=None), TypeError, "so_digitos é NoneType"),
        (lambda: v.valida_muitos("790443516292", "SP"), TypeError, "ies é str; esperada uma sequência"),
        (lambda: v.valida_muitos({"a": 1}, "SP"), TypeError, "ies é dict"),
        (lambda: v.valida_muitos(5, "SP"), TypeError, "ies é int"),
        (lambda: v.valida_muitos(["1"], None), TypeError, "ufs é NoneType"),
        (lambda: v.valida_muitos(["1"], 35.0), TypeError, "ufs é float"),
        (lambda: v.valida_muitos(["1", b"2"], "SP"), TypeError, "valida_muitos: ies\\[1\\] é bytes"),
        (lambda: v.analisa_muitos(["1"], [object()]), TypeError, "analisa_muitos: ufs\\[0\\] é object"),
        (lambda: v.valida_muitos([True], "SP"), TypeError, "ies\\[0\\] é bool"),
        (lambda: v.valida_muitos(np.array([True]), "SP"), TypeError, "ies é uma matriz de bool"),
        (lambda: v.valida_muitos(pd.Series([True]), "SP"), TypeError, "ies é uma matriz de bool"),
        (lambda: v.valida_muitos(np.array(["1"], dtype="S"), "SP"), TypeError, "matriz de \\|S1"),
        (lambda: v.valida_muitos(np.zeros((2, 2)), "SP"), ValueError, "ies tem 2 dimensões"),
        (lambda: v.valida_muitos(["1", "2"], ["SP"]), ValueError, "ies tem 2 valores e ufs 1"),
    ]
    for chamada, erro, mensagem in casos:
        with pytest.raises(erro, match=mensagem):
            chamada()


def test_regras_como_o_motor_le():
    # As every face names them: any case, with or without the accent.
    for nome in ("classicas", "Clássicas", "CLASSICAS"):
        assert not v.valida("0321418-40", "PE", nome) and v.analisa("0321418-40", "PE", nome)[0] == "invalida"
        assert list(v.valida_muitos(["0321418-40"], "PE", nome)) == [False]
    assert v.valida("0321418-40", "PE", "Vigentes") and v.mascara("PE", "VIGENTES") == v.mascara("PE")


def test_importar_nao_traz_o_pandas():
    codigo = ("import sys, validador_ie as v; assert 'pandas' not in sys.modules; "
              "assert list(v.valida_muitos(['0100482300112'], 'AC')) == [True]; "
              "assert v.analisa_muitos(('1',), 'XX')[0][0] == 'erro'; assert 'pandas' not in sys.modules")
    subprocess.run([sys.executable, "-c", codigo], check=True, env=ambiente_python())


def test_ajuda_e_exemplos():
    # Each function's help shows an example, and the examples give what they say.
    for nome in v.__all__:
        f = getattr(v, nome)
        assert ">>> " in f.__doc__ and f.__module__ == "validador_ie", nome
    import doctest
    falhas, exemplos = doctest.testmod(v)
    assert falhas == 0 and exemplos > 20
    assert v.__version__ == validar_ie_versao()


def validar_ie_versao():
    return subprocess.run([VALIDAR_IE, "--version"], capture_output=True, text=True).stdout.split()[1]


def test_tipos_declarados(tmp_path):
    # The stubs beside the module say what it has.
    pacote = os.path.dirname(v.__file__)
    assert os.path.exists(os.path.join(pacote, "py.typed"))
    configuracao = tmp_path / "mypy.ini"
    configuracao.write_text("[mypy]\nignore_missing_imports = True\n")  # pandas 1.5 has no stubs
    ambiente = ambiente_python(PYTHONPATH=os.path.dirname(pacote))
    r = subprocess.run([sys.executable, "-m", "mypy.stubtest", "validador_ie", "--mypy-config-file",
                        str(configuracao)], capture_output=True, text=True, env=ambiente, cwd=tmp_path)
    assert r.returncode == 0, r.stdout + r.stderr


def test_funcoes_viajam_por_pickle():
    for nome in v.__all__:
        assert pickle.loads(pickle.dumps(getattr(v, nome))) is getattr(v, nome)


def test_gil_solto_enquanto_o_motor_trabalha():
    # While one thread is inside valida_muitos, another runs Python code: it
    # marks the time in a loop. Were the GIL held for the whole call, no mark
    # could fall in its middle half.
    ufs = [u for u in v.estados() for _ in range(40)] * 3000  # 3.24 million rows
    ies = [v.gera(u, semente=s) for u in v.estados() for s in range(40)] * 3000
    marcas, fim = [], threading.Event()

    def marcar():
        while not fim.is_set():
            marcas.append(time.perf_counter())
            time.sleep(0.001)

    t = threading.Thread(target=marcar)
    t.start()
    time.sleep(0.05)
    inicio = time.perf_counter()
    resultado = v.valida_muitos(ies, ufs)
    termino = time.perf_counter()
    fim.set()
    t.join()
    quarto = (termino - inicio) / 4
    no_meio = [m for m in marcas if inicio + quarto < m < termino - quarto]
    assert no_meio, f"nenhuma marca em {termino - inicio:.3f} s de valida_muitos"
    assert resultado.all()


def test_dois_threads_de_uma_vez(semente):
    # Two threads at once get the answers one thread gets.
    pares = amostra(semente, 2000) * 20
    ies, ufs = [i for _, i in pares], [u for u, _ in pares]
    sozinho = v.analisa_muitos(ies, ufs)
    resultados = [None, None]

    def conferir(k):
        resultados[k] = v.analisa_muitos(ies, ufs)

    threads = [threading.Thread(target=conferir, args=(k,)) for k in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for r in resultados:
        assert respostas(r) == respostas(sozinho)


def test_receita_da_documentacao(tmp_path, monkeypatch):
    # The recipe of docs/python.md, as a data team copies it.
    pasta = tmp_path
    (pasta / "clientes.csv").write_text(
        "Código;Razão Social;Inscrição Estadual;UF\n"
        "1021;Padaria Pão Quente;790.443.516.292;SP\n"
        "1022;Mercado Bom Preço;ISENTO;MG\n"
        "1023;Loja Lua;0039105610079;MG\n"
        "1024;Bar do Zé;07.229.710/282-37;AC\n"
        "1025;Feira;;RJ\n", encoding="utf-8")
    receita = (RAIZ / "docs/python.md").read_text(encoding="utf-8").split("```python\n")[1].split("```")[0]
    monkeypatch.chdir(pasta)
    exec(compile(receita, "docs/python.md", "exec"), {})
    falhas = pd.read_excel(pasta / "falhas.xlsx", dtype=str, keep_default_na=False)
    assert list(falhas["Código"]) == ["1024", "1025"]
    assert list(falhas["motivo"]) == ["dígitos 1 e 2: esperado 01, encontrado 07", "número vazio"]
