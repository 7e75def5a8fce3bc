#!/usr/bin/env python3
"""The cases of casos.tsv through the C interface, loaded with ctypes.

    python3 casos.py /caminho/libckie.so.1 casos.tsv
"""
import ctypes
import sys

RESULTADOS = {0: "valida", 1: "invalida", 3: "sem_digitos"}
REGRAS = {"classicas": 0, "vigentes": 1}


def carregar(caminho):
    ckie = ctypes.CDLL(caminho)
    texto, tamanho = ctypes.c_char_p, ctypes.c_size_t
    ckie.ckie_validar.argtypes = [texto, texto, ctypes.c_int]
    ckie.ckie_validar.restype = ctypes.c_int
    ckie.ckie_veredito.argtypes = [texto, texto, ctypes.c_int]
    ckie.ckie_veredito.restype = texto
    for nome, antes in (("ckie_explicar", [texto, texto, ctypes.c_int]), ("ckie_mascara", [texto]),
                        ("ckie_zeros", [texto]), ("ckie_formatar", [texto, texto, ctypes.c_int]),
                        ("ckie_gerar", [texto, ctypes.c_uint64, ctypes.c_int, ctypes.c_int])):
        f = getattr(ckie, nome)
        f.argtypes = antes + [ctypes.c_char_p, tamanho]
        f.restype = tamanho
    ckie.ckie_estados.argtypes = [ctypes.c_char_p, tamanho]
    ckie.ckie_estados.restype = tamanho
    ckie.ckie_detectar.argtypes = [texto, ctypes.c_int]
    ckie.ckie_detectar.restype = ctypes.c_uint32
    ckie.ckie_estado.argtypes = [ctypes.c_int]
    ckie.ckie_estado.restype = texto
    ckie.ckie_versao.restype = texto
    return ckie


def texto(f, *args):
    """The whole text of a buffer call: asks the size, then fills a buffer of it."""
    n = f(*args, None, 0)
    b = ctypes.create_string_buffer(n)
    if n == 0 or f(*args, b, n) != n:
        raise ValueError("no text")
    return b.value.decode("utf-8")


def responder(ckie, op, uf, numero, regras):
    u, n, r = uf.encode(), numero.encode(), REGRAS.get(regras, 0)
    if op == "validar":
        return RESULTADOS.get(ckie.ckie_validar(n, u, r), "a wrong argument")
    if op == "veredito":
        palavra = ckie.ckie_veredito(n, u, r)
        return palavra.decode() if palavra is not None else "NULL"
    if op == "explicar":
        return texto(ckie.ckie_explicar, n, u, r)
    if op == "mascara":
        return texto(ckie.ckie_mascara, u)
    if op == "zeros":
        return texto(ckie.ckie_zeros, u)
    if op == "formatar":
        return texto(ckie.ckie_formatar, n, u, r)
    if op == "estados":
        return texto(ckie.ckie_estados)
    if op == "detectar":
        bits = ckie.ckie_detectar(n, r)
        return " ".join(ckie.ckie_estado(i).decode() for i in range(27) if bits >> i & 1)
    return "unknown operation " + op


def main():
    ckie = carregar(sys.argv[1])
    casos = falhas = 0
    with open(sys.argv[2], encoding="utf-8") as f:
        for linha in f:
            linha = linha.rstrip("\n")
            if not linha or linha.startswith("#"):
                continue
            casos += 1
            op, uf, numero, regras, esperado = linha.split("\t")
            obtido = responder(ckie, op, uf, numero, regras)
            if obtido != esperado:
                print(f'{linha}: got "{obtido}"')
                falhas += 1
    estados = [ckie.ckie_estado(i).decode() for i in range(27)]
    for regras in (0, 1):
        for semente in range(1, 11):
            for uf in estados:
                casos += 1
                numero = texto(ckie.ckie_gerar, uf.encode(), semente, regras, 0)
                if ckie.ckie_validar(numero.encode(), uf.encode(), regras) != 0:
                    print(f"generated {numero} for {uf} refused")
                    falhas += 1
    print(f"casos.py: {casos} cases, {falhas} failed (libckie {ckie.ckie_versao().decode()})")
    return 0 if casos and not falhas else 1


if __name__ == "__main__":
    sys.exit(main())
