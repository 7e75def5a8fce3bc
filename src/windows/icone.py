#!/usr/bin/env python3
"""Draws the program's icon (data/validador-ie.svg) into a Windows .ico at
the sizes Explorer and the taskbar ask for. The SVG holds only what is
drawn here: rectangles with round corners, circles, and paths of straight
lines, filled or stroked with round ends.

  icone.py ICONE.svg ICONE.ico
"""
import math
import re
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

TAMANHOS = (16, 20, 24, 32, 40, 48, 64, 128)
AMOSTRAS = 4  # per pixel side


def cor(texto):
    return tuple(int(texto[i:i + 2], 16) for i in (1, 3, 5))


def pontos(d):
    return [tuple(map(float, p)) for p in re.findall(r"[ML]\s*([-\d.]+)[ ,]+([-\d.]+)", d)]


def dentro_poligono(x, y, p):
    d = False
    for (x1, y1), (x2, y2) in zip(p, p[1:] + p[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            d = not d
    return d


def perto_da_linha(x, y, p, meia):
    for (x1, y1), (x2, y2) in zip(p, p[1:]):
        dx, dy = x2 - x1, y2 - y1
        t = max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy)))
        if math.hypot(x - x1 - t * dx, y - y1 - t * dy) <= meia:
            return True
    return False


def formas(svg):
    for e in ET.parse(svg).getroot():
        nome = e.tag.split("}")[1]
        a = {k: e.get(k) for k in e.keys()}
        if nome == "rect":
            x, y, w, h, r = (float(a.get(k, 0)) for k in ("x", "y", "width", "height", "rx"))
            def f(px, py, x=x, y=y, w=w, h=h, r=r):
                cx, cy = min(max(px, x + r), x + w - r), min(max(py, y + r), y + h - r)
                return x <= px <= x + w and y <= py <= y + h and math.hypot(px - cx, py - cy) <= r
        elif nome == "circle":
            cx, cy, r = (float(a[k]) for k in ("cx", "cy", "r"))
            def f(px, py, cx=cx, cy=cy, r=r):
                return math.hypot(px - cx, py - cy) <= r
        elif nome == "path" and a.get("fill", "") != "none":
            p = pontos(a["d"])
            def f(px, py, p=p):
                return dentro_poligono(px, py, p)
        elif nome == "path":
            p, meia = pontos(a["d"]), float(a["stroke-width"]) / 2
            def f(px, py, p=p, meia=meia):
                return perto_da_linha(px, py, p, meia)
        else:
            sys.exit(f"icone.py: <{nome}> is not drawn here")
        yield f, cor(a["fill"] if a.get("fill", "none") != "none" else a["stroke"])


def png(lado, svg, largura):
    lista = list(formas(svg))
    escala = largura / lado
    linhas = b""
    for j in range(lado):
        linha = bytearray(b"\0")
        for i in range(lado):
            r = g = b = a = 0.0
            for sj in range(AMOSTRAS):
                for si in range(AMOSTRAS):
                    x, y = (i + (si + 0.5) / AMOSTRAS) * escala, (j + (sj + 0.5) / AMOSTRAS) * escala
                    c = None
                    for f, k in lista:
                        if f(x, y):
                            c = k
                    if c:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            n = AMOSTRAS * AMOSTRAS
            linha += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / n)) if a else (0, 0, 0, 0))
        linhas += bytes(linha)
    def parte(tipo, dados):
        return struct.pack(">I", len(dados)) + tipo + dados + struct.pack(">I", zlib.crc32(tipo + dados))
    return (b"\x89PNG\r\n\x1a\n" + parte(b"IHDR", struct.pack(">IIBBBBB", lado, lado, 8, 6, 0, 0, 0)) +
            parte(b"IDAT", zlib.compress(linhas, 9)) + parte(b"IEND", b""))


def main():
    svg, ico = sys.argv[1:]
    largura = float(ET.parse(svg).getroot().get("width"))
    imagens = [png(t, svg, largura) for t in TAMANHOS]
    cabeca = struct.pack("<HHH", 0, 1, len(imagens))
    posicao = 6 + 16 * len(imagens)
    for t, dados in zip(TAMANHOS, imagens):
        cabeca += struct.pack("<BBBBHHII", t % 256, t % 256, 0, 0, 1, 32, len(dados), posicao)
        posicao += len(dados)
    with open(ico, "wb") as f:
        f.write(cabeca + b"".join(imagens))


main()
