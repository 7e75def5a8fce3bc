"""Every function of the module against validar-ie: on the consumers' table of
cases, the SQL tests' table and a random sample (its seed printed)."""
import pytest

import validador_ie as v
from conftest import REGRAS, amostra, casos_consumidor, em_paralelo, lote, respostas_de_todas_as_faces, validar_ie

# validar-ie's exit status of a single check, for each verdict.
SAIDAS = {"valida": {0}, "invalida": {1}, "erro": {2, 3}, "vazia": {3}, "isento": {4}}
VEREDITOS = {0: "valida", 1: "invalida", 2: "erro", 4: "isento"}  # 3: erro or vazia


@pytest.fixture(scope="session")
def casos(casos_sql, semente):
    """(uf, ie, regras): both tables, and the sample in each rule set."""
    sorteados = amostra(semente, 400)
    return (casos_consumidor() + [r[:3] for r in respostas_de_todas_as_faces()] + list(casos_sql) +
            [(u, i, r) for r in REGRAS for u, i in sorteados[::2]])


def test_a_resposta_de_todas_as_faces():
    # The table of what every face answers: one call at a time and in columns.
    casos = respostas_de_todas_as_faces()
    assert len(casos) > 100
    for uf, ie, regras, veredito, motivo in casos:
        assert v.analisa(ie, uf, regras) == (veredito, motivo), (uf, ie, regras)
        assert v.valida(ie, uf, regras) == (veredito == "valida"), (uf, ie, regras)
        if regras == "vigentes":  # the default
            assert v.analisa(ie, uf) == (veredito, motivo), (uf, ie)
            assert v.valida(ie, uf) == (veredito == "valida"), (uf, ie)
    for r in REGRAS:
        linhas = [c for c in casos if c[2] == r]
        vereditos, motivos = v.analisa_muitos([c[1] for c in linhas], [c[0] for c in linhas], r)
        assert list(zip(vereditos, motivos)) == [(c[3], c[4]) for c in linhas]


def por_regras(casos):
    return {r: [(u, i) for u, i, rr in casos if rr == r] for r in REGRAS}


def uma(caso):
    """The single check of validar-ie --explica: (exit status, reason)."""
    uf, ie, regras = caso
    status, saida, erros = validar_ie("--explica", "--regras", regras, "--", uf, ie)
    if status == 2:
        return status, erros[0].removeprefix("validar-ie: ")
    return status, saida[1] if len(saida) > 1 else ""


def test_valida_e_analisa_como_a_conferencia_de_um(casos):
    # The verdict and the reason as the single check gives them: its exit
    # status says the verdict, but for 3, erro or vazia, which the batch tells
    # apart (its word is the engine's for such a number).
    palavras = {}
    for r, pares in por_regras(casos).items():
        for (u, i), (veredito, _) in zip(pares, lote(pares, r)):
            palavras[(u, i, r)] = veredito
    falhas = []
    for (uf, ie, regras), (status, motivo) in zip(casos, em_paralelo(uma, casos)):
        veredito = VEREDITOS.get(status) or palavras[(uf, ie, regras)]
        obtido = v.analisa(ie, uf, regras)
        if obtido != (veredito, motivo) or status not in SAIDAS[veredito]:
            falhas.append(f"{uf!r} {ie!r} {regras}: {obtido}, validar-ie {veredito!r} {motivo!r} (saída {status})")
        if v.valida(ie, uf, regras) != (status == 0):
            falhas.append(f"{uf!r} {ie!r} {regras}: valida {v.valida(ie, uf, regras)}, validar-ie saiu {status}")
    assert not falhas, "\n".join(falhas[:20])
    assert len(casos) > 1500


def test_completar_zeros_como_a_conferencia_de_um(casos):
    # Numbers short of their zeros: each state's valid numbers without them.
    pares = [(u, v.gera(u, semente=s, so_digitos=True).lstrip("0")) for u in v.estados() for s in range(8)]
    pares += [(u, i) for u, i, r in casos[:300] if r == "vigentes"]

    def um(par):
        status, saida, erros = validar_ie("--explica", "--completar-zeros", "--", *par)
        return status, (saida[1:2] or erros[:1] or [""])[0].removeprefix("validar-ie: ")

    completadas = 0
    for (uf, ie), (status, motivo) in zip(pares, em_paralelo(um, pares)):
        veredito, obtido = v.analisa(ie, uf, completar_zeros=True)
        assert obtido == motivo and (status == 0) == v.valida(ie, uf, completar_zeros=True), (uf, ie)
        assert status in SAIDAS[veredito], (uf, ie, veredito, status)
        completadas += motivo.startswith("completada com zeros")
    assert completadas > 27


def test_formata_e_detecta_como_na_tabela_sql(tabela_sql):
    # validar-ie's answers to --formata and --detecta, recorded in the table
    # (\N: no layout holds the digits, or the state is unknown).
    falhas = []
    desconhecidos = {l[0] for l in tabela_sql if l[4].startswith("estado desconhecido")}
    for uf, ie, regras, _, _, _, formatado, estados in tabela_sql:
        if uf in desconhecidos:
            with pytest.raises(ValueError, match="estado desconhecido"):
                v.formata(ie, uf, regras)
        elif v.formata(ie, uf, regras) != (None if formatado == "\\N" else formatado):
            falhas.append(f"formata {uf} {ie} {regras}: {v.formata(ie, uf, regras)!r}, validar-ie {formatado!r}")
        if v.detecta(ie, regras) != estados.split():
            falhas.append(f"detecta {ie} {regras}: {v.detecta(ie, regras)}, validar-ie {estados!r}")
    assert not falhas, "\n".join(falhas[:20])


def test_formata_e_detecta(semente):
    casos = casos_consumidor() + [(u, i, r) for r in REGRAS for u, i in amostra(semente, 400)[1::2]]

    def formatar(caso):
        uf, ie, regras = caso
        return validar_ie("--regras", regras, "--formata", uf, "--", ie)

    def detectar(caso):
        _, ie, regras = caso
        return validar_ie("--regras", regras, "--detecta", "--", ie)

    falhas = []
    for caso, (status, saida, _), (_, estados, _) in zip(casos, em_paralelo(formatar, casos), em_paralelo(detectar, casos)):
        uf, ie, regras = caso
        if status == 2:  # an unknown state
            with pytest.raises(ValueError, match="estado desconhecido"):
                v.formata(ie, uf, regras)
        elif v.formata(ie, uf, regras) != (saida[0] if status == 0 else None):
            falhas.append(f"formata {caso}: {v.formata(ie, uf, regras)!r}, validar-ie {saida} ({status})")
        if v.detecta(ie, regras) != estados:
            falhas.append(f"detecta {caso}: {v.detecta(ie, regras)}, validar-ie {estados}")
    assert not falhas, "\n".join(falhas[:20])


@pytest.mark.parametrize("regras", REGRAS)
def test_mascara_e_gera_de_cada_estado(regras):
    escritos = ["São Paulo", "35", "s.p.", "mg", "Rio Grande do Norte"] + v.estados()
    for uf in escritos:
        status, mascaras, _ = validar_ie("--regras", regras, "--mascara", uf)
        assert status == 0 and v.mascara(uf, regras) == mascaras, uf
        for semente in (0, 1, 2**64 - 1):
            _, numero, _ = validar_ie("--regras", regras, "--gera", uf, "--semente", str(semente))
            _, digitos, _ = validar_ie("--regras", regras, "--gera", uf, "--semente", str(semente), "--so-digitos")
            assert v.gera(uf, semente, regras) == numero[0], (uf, semente)
            assert v.gera(uf, semente=semente, regras=regras, so_digitos=True) == digitos[0], (uf, semente)
            assert v.valida(numero[0], uf, regras) and v.valida(digitos[0], uf, regras)
        assert v.valida(v.gera(uf, regras=regras), uf, regras)  # a random one
    for uf in ("XX", "", "Sao Paolo", "36"):
        assert validar_ie("--mascara", uf)[0] == 2
        with pytest.raises(ValueError, match=f"mascara: estado desconhecido: «{uf}»"):
            v.mascara(uf, regras)
        with pytest.raises(ValueError, match="gera: estado desconhecido"):
            v.gera(uf, regras=regras)


def test_estados():
    with open(__import__("conftest").RAIZ / "tests/consumidor/casos.tsv", encoding="utf-8") as f:
        linha = next(l for l in f if l.startswith("estados\t"))
    assert v.estados() == linha.rstrip("\n").split("\t")[4].split()


def test_analisa_muitos_como_o_lote(casos, semente):
    # The columns' answers are the batch's, word for word; scientific
    # notation and fields the batch cannot read among them.
    extras = [("SP", "4,02186E+11"), ("MG", "1" * 1001), ("SP", "12\x0034"), ("AC", "01.004.823/001-12")]
    for r, pares in por_regras(casos).items():
        pares = pares + extras
        esperado = lote(pares, r)
        ies, ufs = [i for _, i in pares], [u for u, _ in pares]
        vereditos, motivos = v.analisa_muitos(ies, ufs, r)
        obtido = list(zip(vereditos, motivos))
        falhas = [f"{p!r}: {o}, validar-ie {e}" for p, o, e in zip(pares, obtido, esperado) if o != e]
        assert not falhas, f"semente {semente}:\n" + "\n".join(falhas[:20])
        assert list(v.valida_muitos(ies, ufs, r)) == [e[0] == "valida" for e in esperado]
        zeros = lote(pares, r, completar_zeros=True)
        assert list(zip(*v.analisa_muitos(ies, ufs, r, completar_zeros=True))) == zeros
        assert list(v.valida_muitos(ies, ufs, r, completar_zeros=True)) == [e[0] == "valida" for e in zeros]
