"""Confere a Inscrição Estadual (IE) dos 27 estados e diz por que recusou um número.

É o motor do ``validar-ie``, compilado para o Python: as respostas são as dele.

>>> import validador_ie
>>> validador_ie.valida("790.443.516.292", "SP")
True
>>> validador_ie.analisa("07.229.710/282-37", "AC")
('invalida', 'dígitos 1 e 2: esperado 01, encontrado 07')

Para colunas inteiras (listas, matrizes do NumPy, séries do pandas),
``valida_muitos`` e ``analisa_muitos``: o motor confere milhões de linhas por
segundo, sem prender o GIL.

As regras: ``"vigentes"`` (o padrão, como no ``validar-ie``), as de hoje, onde
os estados mudaram seus números; ou ``"classicas"``, as de antes (em qualquer
caixa, com ou sem acento).
O estado vale pela sigla em qualquer caixa (``"sp"``, ``"S.P."``), pelo nome,
com ou sem acentos (``"São Paulo"``), ou pelo código do IBGE (``35``).
"""

import numbers
import sys

import numpy as _np

from . import _motor

__version__ = _motor.versao
__all__ = [
    "valida",
    "analisa",
    "formata",
    "mascara",
    "detecta",
    "gera",
    "estados",
    "valida_muitos",
    "analisa_muitos",
]


def _na():
    """pandas' NA, when pandas is loaded (a value it can be only then); else None."""
    pd = sys.modules.get("pandas")
    return getattr(pd, "NA", None) if pd is not None else None


def valida(ie, uf, regras="vigentes", *, completar_zeros=False):
    """Diz se a inscrição ``ie`` é válida para o estado ``uf``.

    ``ie`` é um texto, com ou sem os separadores da máscara, ou um número
    (``int`` ou ``float``, como numa coluna lida sem ``dtype=str``: os zeros à
    esquerda já se perderam). Um valor ausente (``None``, ``NaN``,
    ``pandas.NA``) não é válido. Com ``completar_zeros=True``, vale o número a
    que só faltam zeros à esquerda.

    >>> valida("790.443.516.292", "SP")
    True
    >>> valida("0100482300113", "acre")
    False
    >>> valida("0321418-40", "PE", "classicas")
    False
    >>> valida(39105610079, "MG", completar_zeros=True)
    True
    """
    return _motor.valida(ie, uf, regras, completar_zeros, _na())


def analisa(ie, uf, regras="vigentes", *, completar_zeros=False):
    """Dá o veredito sobre a inscrição e o motivo, como ``validar-ie --explica``.

    O veredito é ``"valida"``, ``"invalida"``, ``"erro"`` (estado
    desconhecido, número sem nenhum dígito), ``"isento"`` (a palavra ISENTO de
    um estado conhecido) ou ``"vazia"`` (nada a conferir: vazio, ``None``,
    ``NaN``, NULL). O motivo é ``""`` para um número válido ou isento.

    >>> analisa("0100482300113", "AC")
    ('invalida', 'dígito verificador 13: esperado 2, encontrado 3')
    >>> analisa("ISENTO", "SP")
    ('isento', '')
    >>> analisa("123", "XX")
    ('erro', 'estado desconhecido: «XX»')
    >>> analisa(None, "SP")
    ('vazia', 'número vazio')
    >>> analisa(39105610079, "MG")
    ('invalida', 'esperados 13 dígitos, recebidos 11; com zeros à esquerda seria válida: 0039105610079')
    """
    return _motor.analisa(ie, uf, regras, completar_zeros, _na())


def formata(ie, uf, regras="vigentes"):
    """Escreve os dígitos de ``ie`` no formato do estado (``validar-ie --formata``).

    Dá ``None`` quando os dígitos não cabem em nenhum formato do estado;
    ``ValueError`` para um estado desconhecido.

    >>> formata("0623079040081", "MG")
    '062.307.904/0081'
    >>> formata("P011004243002", "SP")
    'P-01100424.3/002'
    >>> formata("12", "MG") is None
    True
    """
    return _motor.formata(ie, uf, regras, _na())


def mascara(uf, regras="vigentes"):
    """As máscaras de entrada do estado, uma por forma que as regras aceitam.

    É o que ``validar-ie --mascara UF`` escreve, uma por linha: ``0`` marca
    cada dígito. ``ValueError`` para um estado desconhecido.

    >>> mascara("PE")
    ['0000000-00', '00.0.000.0000000-0']
    >>> mascara("PE", "classicas")
    ['00.0.000.0000000-0']
    """
    return _motor.mascara(uf, regras, _na())


def detecta(ie, regras="vigentes"):
    """Os estados cujas regras aceitam o número, na ordem de ``estados()``.

    >>> detecta("0100482300112")
    ['AC']
    >>> detecta("0722971028236", "classicas")
    ['AC', 'DF', 'RO']
    """
    return _motor.detecta(ie, regras, _na())


def gera(uf, semente=None, regras="vigentes", *, so_digitos=False):
    """Um número válido do estado, no formato dele (só os dígitos com ``so_digitos=True``).

    A mesma ``semente`` (um inteiro de 0 a 2**64 - 1) dá o mesmo número que
    ``validar-ie --gera UF --semente S``; sem ela, um ao acaso.

    >>> gera("SP", semente=1)
    '206.498.581.639'
    >>> gera("SP", semente=1, so_digitos=True)
    '206498581639'
    """
    return _motor.gera(uf, semente, regras, so_digitos, _na())


def estados():
    """As 27 siglas, na ordem da lista do programa.

    >>> estados()[:5]
    ['AC', 'AL', 'AP', 'AM', 'BA']
    """
    return _motor.estados()


# ---- Columns ----------------------------------------------------------------


def _serie_ou_indice(x):
    pd = sys.modules.get("pandas")
    return pd is not None and isinstance(x, (pd.Series, pd.Index))


def _da_serie(x):
    """A pandas column as the engine takes it: a NumPy array and a mask of its missing rows."""
    dtype = x.dtype
    if isinstance(dtype, _np.dtype):
        return x.to_numpy(), None
    numerico = getattr(dtype, "numpy_dtype", None)  # Int64, Float64 and their kin, with NA
    if numerico is not None and numerico.kind in "iu":
        return x.to_numpy(dtype=numerico, na_value=0), x.isna().to_numpy()
    if numerico is not None and numerico.kind == "f":
        return x.to_numpy(dtype=numerico, na_value=_np.nan), None
    return x.to_numpy(dtype=object), None  # string, category, boolean...: their objects, NA among them


def _coluna(x, funcao, nome, escalar_vale):
    """(values, mask) for the engine: a list, tuple or 1-D array, and the mask of missing rows."""
    if _serie_ou_indice(x):
        return _da_serie(x)
    if isinstance(x, _np.ndarray):
        if x.dtype.kind in "Uiuf" and not x.dtype.isnative:
            x = x.astype(x.dtype.newbyteorder("="))
        elif x.dtype.kind == "f" and x.dtype.itemsize not in (4, 8):
            x = x.astype(_np.float64)
        return x, None
    if isinstance(x, (list, tuple)):
        return x, None
    if escalar_vale and (isinstance(x, str) or (isinstance(x, numbers.Integral) and not isinstance(x, (bool, _np.bool_)))):
        return x, None
    if isinstance(x, (str, bytes, bytearray, dict, set, frozenset)) or not hasattr(x, "__iter__"):
        quais = "uma sequência ou um estado para todas as linhas" if escalar_vale else "uma sequência"
        raise TypeError(f"{funcao}: {nome} é {type(x).__name__}; esperada {quais}")
    if hasattr(x, "__array__"):
        return _np.asarray(x, dtype=object), None
    return list(x), None


def _colunas(ies, ufs, funcao):
    i, mi = _coluna(ies, funcao, "ies", False)
    u, mu = _coluna(ufs, funcao, "ufs", True)
    indice = None
    for x in (ies, ufs):
        if _serie_ou_indice(x) and hasattr(x, "index"):
            if indice is not None and not (x.index is indice or x.index.equals(indice)):
                raise ValueError(f"{funcao}: ies e ufs são séries de índices diferentes; alinhe-as antes")
            indice = x.index if indice is None else indice
    return (i, mi, u, mu), indice


def valida_muitos(ies, ufs, regras="vigentes", *, completar_zeros=False):
    """Confere uma coluna de inscrições: uma matriz do NumPy de ``bool``, uma por linha.

    ``ies`` é uma sequência (lista, tupla, matriz do NumPy, série do pandas)
    de textos ou números; ``ufs``, outra do mesmo tamanho, ou um estado só
    para todas as linhas. Os valores ausentes (``None``, ``NaN``,
    ``pandas.NA``) dão ``False``, nunca um erro. Cada linha é julgada como o
    ``validar-ie`` julga as células de uma planilha: um número lido como
    ``float`` ou ``int`` (uma coluna lida sem ``dtype=str``) vale pelos seus
    dígitos, ``39105610079.0`` como ``39105610079``. O GIL fica solto enquanto
    o motor trabalha: outros threads seguem.

    >>> valida_muitos(["0100482300112", "0100482300113", None], "AC")
    array([ True, False, False])
    >>> valida_muitos(["790.443.516.292", "ISENTO"], ["SP", "São Paulo"])
    array([ True, False])
    """
    colunas, _ = _colunas(ies, ufs, "valida_muitos")
    return _motor.valida_muitos(*colunas, regras, completar_zeros, _na())


def analisa_muitos(ies, ufs, regras="vigentes", *, completar_zeros=False):
    """O veredito e o motivo de cada linha de uma coluna, como no lote do ``validar-ie --explica``.

    Aceita o que ``valida_muitos`` aceita. Dá duas matrizes do NumPy de
    textos, os vereditos e os motivos; ou, quando ``ies`` ou ``ufs`` é uma série
    do pandas, um ``DataFrame`` de colunas ``veredito`` e ``motivo`` com o
    índice dela. Os valores ausentes dão ``"vazia"``, ``"número vazio"``; um
    número em notação científica (``4,02186E+11``: a planilha cortou os
    dígitos) dá ``"erro"``, como no lote.

    >>> vereditos, motivos = analisa_muitos(["0100482300112", "0100482300113", None], "AC")
    >>> list(vereditos)
    ['valida', 'invalida', 'vazia']
    >>> list(motivos)
    ['', 'dígito verificador 13: esperado 2, encontrado 3', 'número vazio']
    """
    colunas, indice = _colunas(ies, ufs, "analisa_muitos")
    vereditos, motivos = _motor.analisa_muitos(*colunas, regras, completar_zeros, _na())
    if indice is None:
        return vereditos, motivos
    pd = sys.modules["pandas"]
    return pd.DataFrame({"veredito": vereditos, "motivo": motivos}, index=indice, copy=False)
