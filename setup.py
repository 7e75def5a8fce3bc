"""The wheel's extension, validador_ie._motor, built by CMake from
python/CMakeLists.txt (the same build as the project's own, with the engine
linked in statically); the version is the engine's (src/CKIE/versao.cmake)."""
import os
import pathlib
import re
import shutil
import subprocess
import sys

import pybind11
from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

RAIZ = pathlib.Path(__file__).resolve().parent


class Cmake(build_ext):
    def build_extension(self, ext):
        obra = pathlib.Path(self.build_temp).resolve() / "cmake"
        subprocess.run(["cmake", "-S", str(RAIZ / "python"), "-B", str(obra), "-DCMAKE_BUILD_TYPE=Release",
                        f"-DPython_EXECUTABLE={sys.executable}", f"-Dpybind11_DIR={pybind11.get_cmake_dir()}"],
                       check=True)
        tarefas = self.parallel or os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or os.cpu_count() or 1
        subprocess.run(["cmake", "--build", str(obra), "--target", "validador_ie_motor", "--parallel", str(tarefas)],
                       check=True)
        feito = next((obra / "validador_ie").glob("_motor*"))
        destino = pathlib.Path(self.get_ext_fullpath(ext.name))
        destino.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(feito, destino)


versao = re.search(r"set\(CKIE_VERSAO (\S+)\)", (RAIZ / "src/CKIE/versao.cmake").read_text()).group(1)
setup(version=versao, ext_modules=[Extension("validador_ie._motor", sources=[])], cmdclass={"build_ext": Cmake})
