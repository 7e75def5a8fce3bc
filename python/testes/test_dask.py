"""A DataFrame checked partition by partition on a cluster of worker
processes, as docs/python.md shows: the same answers as in one process."""
import os

import dask.dataframe as dd
import pandas as pd
from distributed import Client, LocalCluster

import validador_ie as v
from conftest import amostra


def conferir(parte):
    return parte.join(v.analisa_muitos(parte["ie"], parte["uf"]))


def test_varios_processos_dao_o_que_um_da(semente):
    pares = amostra(semente, 3000)
    df = pd.DataFrame({"uf": [u for u, _ in pares], "ie": [i for _, i in pares]},
                      index=pd.RangeIndex(5000, 5000 + len(pares)))
    esperado = conferir(df)
    with LocalCluster(n_workers=3, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address=None) as cluster, Client(cluster) as cliente:
        partes = dd.from_pandas(df, npartitions=9)
        meta = conferir(df.head(0))
        resultado = partes.map_partitions(conferir, meta=meta).compute()
        # The workers are processes of their own, which imported the module.
        pids = cliente.run(os.getpid)
        assert len(set(pids.values())) == 3 and os.getpid() not in pids.values()
        assert set(cliente.run(lambda: __import__("sys").modules["validador_ie"].__file__).values()) == {v.__file__}
    pd.testing.assert_frame_equal(resultado, esperado)
