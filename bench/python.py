"""The Python module's speed on the batch's mixed workload (bench/python.sh):
valida_muitos over a pandas Series against a Python loop over valida and
against shelling out to validar-ie on the same rows; analisa_muitos; two
threads at once. Each figure is the best of several runs.

    PYTHONPATH=build/release/python python3 bench/python.py LINHAS.tsv VALIDAR_IE
"""
import io
import os
import subprocess
import sys
import tempfile
import threading
import time

import pandas as pd

import validador_ie as v


def melhor(f, vezes):
    tempos = []
    for _ in range(vezes):
        inicio = time.perf_counter()
        f()
        tempos.append(time.perf_counter() - inicio)
    return min(tempos)


def main():
    arquivo, validar_ie = sys.argv[1], sys.argv[2]
    df = pd.read_csv(arquivo, sep="\t", header=None, names=["uf", "ie"], dtype=str, keep_default_na=False)
    n = len(df)
    ies, ufs = df["ie"], df["uf"]
    validas = int(v.valida_muitos(ies, ufs).sum())
    print(f"{n} linhas de {arquivo}, {validas} válidas; validador_ie {v.__version__}, pandas {pd.__version__}")

    def linha(rotulo, segundos, base=None):
        vezes = f"  {base / segundos:7.1f} x o laço" if base else ""
        print(f"{rotulo:58s} {segundos * 1000:9.1f} ms  {n / segundos / 1e6:7.2f} M linhas/s{vezes}")

    laco = melhor(lambda: [v.valida(i, u) for i, u in zip(ies, ufs)], 3)
    linha("laço de valida(ie, uf) sobre a Series", laco)
    linha("valida_muitos(Series, Series)", melhor(lambda: v.valida_muitos(ies, ufs), 9), laco)
    linha("valida_muitos(Series, 'SP')", melhor(lambda: v.valida_muitos(ies, "SP"), 9), laco)
    lista_ies, lista_ufs = list(ies), list(ufs)
    linha("valida_muitos(list, list)", melhor(lambda: v.valida_muitos(lista_ies, lista_ufs), 5), laco)
    linha("analisa_muitos(Series, Series) -> DataFrame", melhor(lambda: v.analisa_muitos(ies, ufs), 5), laco)
    copias = [df.copy() for _ in range(5)]

    def colunas():
        copia = copias.pop()
        copia[["veredito", "motivo"]] = v.analisa_muitos(copia["ie"], copia["uf"])

    linha("df[['veredito', 'motivo']] = analisa_muitos(...)", melhor(colunas, 5), laco)
    boas = v.valida_muitos(ies, ufs)
    validos = pd.Series(ies[boas].to_numpy()), pd.Series(ufs[boas].to_numpy())
    so_validos = melhor(lambda: v.analisa_muitos(*validos), 5)
    print(f"{'analisa_muitos sobre as válidas só':58s} {so_validos * 1000:9.1f} ms  "
          f"{validas / so_validos / 1e6:7.2f} M linhas/s")

    um = melhor(lambda: v.valida_muitos(ies, ufs), 5)

    def dois():
        t = [threading.Thread(target=v.valida_muitos, args=(ies, ufs)) for _ in range(2)]
        for x in t:
            x.start()
        for x in t:
            x.join()

    dobro = melhor(dois, 5)
    print(f"{'dois threads, valida_muitos cada um':58s} {dobro * 1000:9.1f} ms  {dobro / um:.2f} x o tempo de um")

    with tempfile.TemporaryDirectory() as d:
        def por_validar_ie(trabalhadores):
            # The rows out as a TSV, validar-ie over them, its verdicts read back.
            caminho = os.path.join(d, "linhas.tsv")
            df.to_csv(caminho, sep="\t", header=False, index=False)
            r = subprocess.run([validar_ie, "-j", str(trabalhadores), caminho], capture_output=True, check=False)
            veredito = pd.read_csv(io.BytesIO(r.stdout), sep="\t", header=None, dtype=str, keep_default_na=False,
                                   usecols=[2])[2]
            return veredito.to_numpy() == "valida"

        assert int(por_validar_ie(1).sum()) == validas
        for j in (1, os.cpu_count()):
            linha(f"validar-ie -j {j}: a TSV escrito, o programa, a saída lida", melhor(lambda: por_validar_ie(j), 3),
                  laco)
        for j in (1, os.cpu_count()):
            so = melhor(lambda: subprocess.run([validar_ie, "-j", str(j), arquivo], stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL), 5)
            linha(f"validar-ie -j {j} sozinho, sobre o arquivo", so, laco)


if __name__ == "__main__":
    main()
