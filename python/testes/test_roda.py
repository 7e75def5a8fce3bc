"""The wheel as a data team gets it: built from the repository by the standard
build frontend (Debian's python3-build, --no-isolation: there is no package
index to bring setuptools and pybind11 from), installed by pip from the file
into a fresh virtual environment, and used there."""
import os
import subprocess
import sys

from conftest import RAIZ

USO = r"""
import io, os, sys, validador_ie as v
assert v.__file__.startswith(sys.prefix), v.__file__
assert "pandas" not in sys.modules
assert v.valida("790.443.516.292", "SP") and v.analisa("123", "XX") == ("erro", "estado desconhecido: «XX»")
import pandas as pd
df = pd.DataFrame({"ie": ["0100482300112", "0100482300113", None]}, index=[7, 8, 9])
r = v.analisa_muitos(df["ie"], "AC")
assert list(r["veredito"]) == ["valida", "invalida", "vazia"] and list(r.index) == [7, 8, 9]
ajuda = io.StringIO()
sys.stdout, saida = ajuda, sys.stdout
help(v.valida)
sys.stdout = saida
assert ">>> valida(" in ajuda.getvalue()
pasta = os.path.dirname(v.__file__)
assert os.path.exists(os.path.join(pasta, "py.typed")) and os.path.exists(os.path.join(pasta, "__init__.pyi"))
print(v.__version__)
"""


def test_roda_instalada_num_ambiente_novo(tmp_path):
    ambiente = {k: x for k, x in os.environ.items() if k != "PYTHONPATH"}
    ambiente.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", os.environ.get("IE_TAREFAS", "4"))
    dist = tmp_path / "dist"
    r = subprocess.run([sys.executable, "-m", "build", "--no-isolation", "--outdir", str(dist), str(RAIZ)],
                       capture_output=True, text=True, env=ambiente)
    assert r.returncode == 0, r.stdout[-3000:] + r.stderr[-3000:]
    rodas = list(dist.glob("validador_ie-*.whl"))
    assert len(rodas) == 1 and list(dist.glob("validador-ie-*.tar.gz"))
    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)], check=True)
    python = venv / "bin" / "python"
    r = subprocess.run([str(python), "-m", "pip", "install", "--no-index", str(rodas[0])],
                       capture_output=True, text=True, env=ambiente)
    assert r.returncode == 0, r.stdout + r.stderr
    r = subprocess.run([str(python), "-c", USO], capture_output=True, text=True, env=ambiente, cwd=tmp_path)
    assert r.returncode == 0, r.stdout + r.stderr
    versao = subprocess.run([sys.executable, "-c", "import validador_ie; print(validador_ie.__version__)"],
                            capture_output=True, text=True).stdout
    assert r.stdout == versao
