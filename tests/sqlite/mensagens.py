#!/usr/bin/env python3
"""The SQLite extension's errors as Python's sqlite3 raises them: whole UTF-8
(a cut name, bytes that are not UTF-8), ie_confere's IntegrityError naming the
number and the reason on every case of both tables, and in a CHECK constraint.

Debian's python3 has no Connection.enable_load_extension: the extension is
registered for every connection with sqlite3_auto_extension, through ctypes.

    tests/sqlite/mensagens.py EXTENSAO.so CASOS.tsv RESPOSTAS.tsv
"""
import ctypes
import sqlite3
import sys

extensao, casos, respostas = sys.argv[1:4]
sqlite = ctypes.CDLL('libsqlite3.so.0')  # the library the sqlite3 module already loaded
entrada = ctypes.CDLL(extensao).sqlite3_ckiesqlite_init
if sqlite.sqlite3_auto_extension(ctypes.cast(entrada, ctypes.c_void_p)) != 0:
    sys.exit('sqlite3_auto_extension failed')
db = sqlite3.connect(':memory:')


def erro(consulta, *argumentos, tipo=sqlite3.OperationalError):
    """The message of the error `consulta` raises, which must be of `tipo`."""
    try:
        db.execute(consulta, argumentos).fetchall()
    except tipo as e:
        return str(e)
    sys.exit(f'{consulta} {argumentos}: no {tipo.__name__}')


falhas = []


def confere(obtido, esperado):
    if obtido != esperado:
        falhas.append(f'got {obtido!r}, expected {esperado!r}')


aceitas = ' (as regras são vigentes ou classicas)'
# A name cut at a character, never inside one; bytes that are not UTF-8 as U+FFFD.
confere(erro("SELECT ie_valida('SP', '1', ?)", 'ã' * 50), 'regras desconhecidas: "' + 'ã' * 40 + '…"' + aceitas)
confere(erro("SELECT ie_motivo('SP', '1', ?)", 'x' * 39 + '€€'), 'regras desconhecidas: "' + 'x' * 39 + '€…"' + aceitas)
confere(erro("SELECT ie_valida('SP', '1', CAST(? AS TEXT))", b'cl\xe1ssicas'),
        'regras desconhecidas: "cl\ufffdssicas"' + aceitas)
confere(erro("SELECT ie_confere(CAST(? AS TEXT), '1')", b'S\xc3', tipo=sqlite3.IntegrityError),
        'IE "1" recusada: estado desconhecido: «S\ufffd»')
confere(erro("SELECT ie_confere('SP', ?)", '7' * 100, tipo=sqlite3.IntegrityError),
        'IE "' + '7' * 40 + '…" de SP recusada: forma de 12 dígitos: esperados 12 dígitos, recebidos 100; '
        'forma de produtor rural: esperado P antes dos dígitos')
confere(db.execute("SELECT ie_valida('PE', '0321418-40', 'VIGENTES'), ie_valida('PE', '0321418-40', 'Clássicas'),"
                   " ie_valida('PE', '0321418-40', 'CLÁSSICAS')").fetchone(), (1, 0, 0))



def julgados():
    """uf, ie, regras, veredito, motivo: of the cases with validar-ie's
    answers, then of the table every face answers (after its '#' line)."""
    with open(casos, encoding='utf-8', newline='') as f:
        for linha in f:
            uf, ie, regras, _, motivo, veredito = linha.rstrip('\n').split('\t')[:6]
            yield uf, ie, regras, veredito, motivo
    with open(respostas, encoding='utf-8', newline='') as f:
        next(f)
        for linha in f:
            yield tuple(linha.rstrip('\n').split('\t'))


# ie_confere on every case: 1 for a valid or exempt number, otherwise the
# number and the reason.
n = 0
for uf, ie, regras, veredito, motivo in julgados():
    n += 1
    if veredito in ('valida', 'isento'):
        confere(db.execute('SELECT ie_confere(?, ?, ?)', (uf, ie, regras)).fetchone(), (1,))
    else:
        m = erro('SELECT ie_confere(?, ?, ?)', uf, ie, regras, tipo=sqlite3.IntegrityError)
        if not (m.startswith(f'IE "{ie}" ') and m.endswith(f' recusada: {motivo}')):
            falhas.append(f'ie_confere({uf!r}, {ie!r}, {regras!r}): {m!r}, reason {motivo!r}')

# In a CHECK constraint the clerk reads why.
db.execute('CREATE TABLE clientes (nome TEXT, uf TEXT, ie TEXT, CONSTRAINT ie_ok CHECK (ie_confere(uf, ie)))')
db.execute("INSERT INTO clientes VALUES ('Padaria', 'SP', '790.443.516.292'), ('Sítio', 'São Paulo', 'Isento')")
confere(erro("INSERT INTO clientes VALUES ('Mercado', 'AC', '07.229.710/282-37')", tipo=sqlite3.IntegrityError),
        'IE "07.229.710/282-37" de AC recusada: dígitos 1 e 2: esperado 01, encontrado 07')
confere(db.execute('SELECT count(*) FROM clientes').fetchone(), (2,))

if falhas:
    print('\n'.join(falhas))
    sys.exit(1)
print(f'Python reads every message; ie_confere answers {n} cases as validar-ie and the table')
