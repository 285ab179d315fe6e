#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the program's pictures into assets/imagenes/ (or the folder given).

Each picture is drawn at its own size and again at twice its size ("@2x"), so a
screen at scale factor 2 shows it sharp at the same logical size.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lienzo import (Lienzo, anillo, circulo, poligono, rectangulo_redondeado,  # noqa: E402
                    trazo, union)

NARANJA = (232, 119, 34)
CONTORNO = (74, 32, 6)
OREJA = (120, 52, 12)
CREMA = (255, 246, 222)
VERDE_OSCURO = (0, 128, 0)  # &H00008000
ROJO_SENAL = (214, 0, 0)
BLANCO = (255, 255, 255)
NEGRO = (0, 0, 0)


def icono(lado):
    """A fox head: an orange badge with two ears, and a cream "Z" for ZORVAL."""
    s = lado
    muestras = 8 if lado <= 32 else 4
    c = Lienzo(lado, lado, muestras=muestras)
    borde = max(1.0, lado * 0.045)

    def orejas(crecer=0.0):
        # Left ear, and the right one mirrored; crecer widens them for the outline.
        izquierda = [(0.06 * s - crecer, 0.46 * s), (0.17 * s, 0.05 * s - crecer), (0.48 * s + crecer, 0.32 * s)]
        derecha = [(s - x, y) for x, y in izquierda]
        return union(poligono(izquierda), poligono(derecha))

    cabeza = rectangulo_redondeado(0.05 * s, 0.20 * s, 0.95 * s, 0.96 * s, 0.24 * s)
    cabeza_fuera = rectangulo_redondeado(0.05 * s - borde, 0.20 * s - borde, 0.95 * s + borde,
                                         0.96 * s + borde, 0.24 * s + borde)
    # Dark outline first, then the orange body on top of it.
    c.pintar(union(cabeza_fuera, orejas(borde * 1.4)), CONTORNO)
    c.pintar(union(cabeza, orejas()), NARANJA)
    if lado >= 24:
        interior = [(0.16 * s, 0.36 * s), (0.19 * s, 0.14 * s), (0.36 * s, 0.28 * s)]
        c.pintar(union(poligono(interior), poligono([(s - x, y) for x, y in interior])), OREJA)

    # The "Z": two bars joined by a diagonal. Small sizes put the bars on whole
    # pixels so they stay crisp; only the diagonal is smoothed.
    def p(v):
        return round(v * s) if lado <= 48 else v * s

    x0, x1, y0, y1, g, d = p(0.25), p(0.75), p(0.36), p(0.86), p(0.14), p(0.20)
    z = poligono([(x0, y0), (x1, y0), (x1, y0 + g), (x0 + d, y1 - g), (x1, y1 - g), (x1, y1),
                  (x0, y1), (x0, y1 - g), (x1 - d, y0 + g), (x0, y0 + g)])
    c.pintar(z, CREMA)
    return c


def prohibido(escala):
    """A no-entry traffic sign: red disc, white rim and white bar, on dark green."""
    ancho, alto = 186 * escala, 162 * escala
    c = Lienzo(ancho, alto, fondo=(*VERDE_OSCURO, 255))
    cx, cy = ancho / 2, alto / 2
    c.pintar(circulo(cx, cy, 74 * escala), BLANCO)
    c.pintar(circulo(cx, cy, 70 * escala), ROJO_SENAL)
    media_barra, medio_alto = 52 * escala, 13 * escala
    c.pintar(rectangulo_redondeado(cx - media_barra, cy - medio_alto, cx + media_barra, cy + medio_alto,
                                   2 * escala), BLANCO)
    return c


def barra(color, escala):
    """A chart bar: solid colour with a thin black frame."""
    ancho, alto = 149 * escala, 368 * escala
    c = Lienzo(ancho, alto, fondo=(*NEGRO, 255))
    c.rectangulo(escala, escala, ancho - escala, alto - escala, color)
    return c


def porcentaje(escala):
    """White, with a small black "%" at the top left."""
    e = escala
    c = Lienzo(122 * e, 271 * e, fondo=(*BLANCO, 255))
    # The sign fills about 13 x 17 pixels, three pixels in from the corner.
    grosor = 1.7 * e
    signo = union(anillo(6.5 * e, 7.5 * e, 3.3 * e, 3.3 * e - grosor),
                  anillo(12.5 * e, 16.5 * e, 3.3 * e, 3.3 * e - grosor),
                  trazo(14.5 * e, 4.0 * e, 4.5 * e, 20.0 * e, grosor))
    c.pintar(signo, NEGRO, (0, 0, 20 * e, 24 * e))
    return c


def main():
    raiz = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    destino = sys.argv[1] if len(sys.argv) > 1 else os.path.join(raiz, "assets", "imagenes")
    os.makedirs(destino, exist_ok=True)

    def ruta(nombre):
        return os.path.join(destino, nombre)

    # 22 and 24 are only for the desktop's icon theme (menus and panels); the program
    # itself carries the other six.
    for lado in (16, 22, 24, 32, 48, 64, 128, 256):
        dibujo = icono(lado)
        if lado == 32:
            # The verdict box shows this one: 16 colours, and a double for scale factor 2.
            dibujo.guardar_con_paleta(ruta("icono-32.png"), 16)
            icono(64).guardar_con_paleta(ruta("icono-32@2x.png"), 16)
        else:
            dibujo.guardar(ruta(f"icono-{lado}.png"))
    for escala, sufijo in ((1, ""), (2, "@2x")):
        prohibido(escala).guardar(ruta(f"prohibido{sufijo}.png"))
        barra((255, 0, 0), escala).guardar(ruta(f"barra-roja{sufijo}.png"))
        barra((0, 255, 0), escala).guardar(ruta(f"barra-verde{sufijo}.png"))
        porcentaje(escala).guardar(ruta(f"porcentaje{sufijo}.png"))


if __name__ == "__main__":
    main()
