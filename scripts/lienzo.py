# SPDX-License-Identifier: GPL-3.0-or-later
"""A small raster canvas with smooth edges and a PNG writer (standard library only).

Shapes are functions of a point: inside or not. Each pixel is sampled on an
N x N grid, so edges come out smooth at any size without a font or a drawing library.
"""

import math
import struct
import zlib


def _trozo(tipo, datos):
    cuerpo = tipo + datos
    return struct.pack(">I", len(datos)) + cuerpo + struct.pack(">I", zlib.crc32(cuerpo) & 0xFFFFFFFF)


def escribir_png(ruta, ancho, alto, filas, paleta=None):
    """filas: a list of byte rows. RGBA (8 bits each) or, with paleta, one index per pixel.

    paleta: a list of (r, g, b, a); transparency goes into a tRNS chunk.
    """
    firma = b"\x89PNG\r\n\x1a\n"
    tipo_color = 3 if paleta else 6
    cabecera = struct.pack(">IIBBBBB", ancho, alto, 8, tipo_color, 0, 0, 0)
    crudo = b"".join(b"\x00" + bytes(f) for f in filas)  # filter 0 on every row
    trozos = [_trozo(b"IHDR", cabecera)]
    if paleta:
        trozos.append(_trozo(b"PLTE", b"".join(bytes(c[:3]) for c in paleta)))
        alfas = bytes(c[3] for c in paleta)
        if any(a != 255 for a in alfas):
            trozos.append(_trozo(b"tRNS", alfas.rstrip(b"\xff")))
    trozos.append(_trozo(b"IDAT", zlib.compress(crudo, 9)))
    trozos.append(_trozo(b"IEND", b""))
    with open(ruta, "wb") as f:
        f.write(firma + b"".join(trozos))


class Lienzo:
    """Premultiplied-free RGBA floats in 0..1, composited with "over"."""

    def __init__(self, ancho, alto, fondo=(0, 0, 0, 0), muestras=4):
        self.ancho, self.alto, self.muestras = ancho, alto, muestras
        r, g, b, a = fondo
        self.px = [[(r / 255, g / 255, b / 255, a / 255) for _ in range(ancho)] for _ in range(alto)]

    def _cobertura(self, dentro, x, y):
        n = self.muestras
        total = 0
        for j in range(n):
            sy = y + (j + 0.5) / n
            for i in range(n):
                if dentro(x + (i + 0.5) / n, sy):
                    total += 1
        return total / (n * n)

    def pintar(self, dentro, color, caja=None):
        """Fills the shape dentro(x, y) -> bool with color (r, g, b[, a]).

        caja: (x0, y0, x1, y1) limits the pixels looked at; pixels whose four
        corners and centre agree are taken whole, so only edges are sampled.
        """
        r, g, b = (c / 255 for c in color[:3])
        alfa = (color[3] / 255) if len(color) > 3 else 1.0
        x0, y0, x1, y1 = caja or (0, 0, self.ancho, self.alto)
        x0, y0 = max(0, int(math.floor(x0))), max(0, int(math.floor(y0)))
        x1, y1 = min(self.ancho, int(math.ceil(x1))), min(self.alto, int(math.ceil(y1)))
        for y in range(y0, y1):
            fila = self.px[y]
            for x in range(x0, x1):
                esquinas = (dentro(x, y), dentro(x + 1, y), dentro(x, y + 1), dentro(x + 1, y + 1),
                            dentro(x + 0.5, y + 0.5))
                if all(esquinas):
                    c = 1.0
                elif not any(esquinas) and not self._cerca_de_borde(dentro, x, y):
                    continue
                else:
                    c = self._cobertura(dentro, x, y)
                if c <= 0:
                    continue
                a = c * alfa
                pr, pg, pb, pa = fila[x]
                na = a + pa * (1 - a)
                if na <= 0:
                    continue
                fila[x] = ((r * a + pr * pa * (1 - a)) / na, (g * a + pg * pa * (1 - a)) / na,
                           (b * a + pb * pa * (1 - a)) / na, na)

    @staticmethod
    def _cerca_de_borde(dentro, x, y):
        # Thin parts can pass between the corners; look at the edge midpoints too.
        return any(dentro(x + dx, y + dy) for dx, dy in ((0.5, 0), (0, 0.5), (1, 0.5), (0.5, 1),
                                                          (0.25, 0.25), (0.75, 0.75), (0.25, 0.75),
                                                          (0.75, 0.25)))

    def rectangulo(self, x0, y0, x1, y1, color):
        """An axis-aligned rectangle on whole pixels: no smoothing needed."""
        self.pintar(lambda x, y: x0 <= x < x1 and y0 <= y < y1, color, (x0, y0, x1, y1))

    def filas_rgba(self):
        return [bytes(v for p in fila for v in _a_bytes(p)) for fila in self.px]

    def guardar(self, ruta):
        escribir_png(ruta, self.ancho, self.alto, self.filas_rgba())

    def guardar_con_paleta(self, ruta, colores=16):
        """Saves with at most `colores` palette entries (one of them fully transparent
        when the picture has transparent parts): the look of an old 16-colour icon."""
        pixeles = [_a_bytes(p) for fila in self.px for p in fila]
        hay_transparencia = any(p[3] < 128 for p in pixeles)
        opacos = [p[:3] for p in pixeles if p[3] >= 128]
        paleta = _cuantizar(opacos, colores - (1 if hay_transparencia else 0))
        entradas = ([(0, 0, 0, 0)] if hay_transparencia else []) + [(*c, 255) for c in paleta]
        desplazamiento = 1 if hay_transparencia else 0
        cache = {}
        indices = []
        for p in pixeles:
            if p[3] < 128:
                indices.append(0)
                continue
            clave = p[:3]
            if clave not in cache:
                cache[clave] = desplazamiento + _mas_cercano(clave, paleta)
            indices.append(cache[clave])
        filas = [bytes(indices[y * self.ancho:(y + 1) * self.ancho]) for y in range(self.alto)]
        escribir_png(ruta, self.ancho, self.alto, filas, entradas)


def _a_bytes(p):
    return tuple(max(0, min(255, int(round(v * 255)))) for v in p)


def _distancia(a, b):
    return sum((x - y) ** 2 for x, y in zip(a, b))


def _mas_cercano(c, paleta):
    return min(range(len(paleta)), key=lambda i: _distancia(c, paleta[i]))


def _cuantizar(colores, n):
    """k-means over the colours, weighted by how often each occurs, seeded by the
    most frequent ones spread apart, so flat areas keep their exact colour."""
    cuenta = {}
    for c in colores:
        cuenta[c] = cuenta.get(c, 0) + 1
    distintos = sorted(cuenta, key=lambda c: -cuenta[c])
    if len(distintos) <= n:
        return distintos
    centros = [distintos[0]]
    while len(centros) < n:
        centros.append(max(distintos, key=lambda c: cuenta[c] ** 0.5 * min(_distancia(c, k) for k in centros)))
    for _ in range(12):
        sumas = [[0, 0, 0, 0] for _ in centros]
        for c in distintos:
            s = sumas[_mas_cercano(c, centros)]
            w = cuenta[c]
            s[0] += c[0] * w
            s[1] += c[1] * w
            s[2] += c[2] * w
            s[3] += w
        centros = [tuple(int(round(s[i] / s[3])) for i in range(3)) if s[3] else k
                   for s, k in zip(sumas, centros)]
    return centros


# Shapes -------------------------------------------------------------------------------

def circulo(cx, cy, radio):
    r2 = radio * radio
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r2


def anillo(cx, cy, exterior, interior):
    e2, i2 = exterior * exterior, interior * interior
    return lambda x, y: i2 <= (x - cx) ** 2 + (y - cy) ** 2 <= e2


def elipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def rectangulo_redondeado(x0, y0, x1, y1, radio):
    def dentro(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        qx = min(max(x, x0 + radio), x1 - radio)
        qy = min(max(y, y0 + radio), y1 - radio)
        return (x - qx) ** 2 + (y - qy) ** 2 <= radio * radio
    return dentro


def poligono(puntos):
    """Even-odd rule point-in-polygon."""
    n = len(puntos)

    def dentro(x, y):
        c = False
        j = n - 1
        for i in range(n):
            xi, yi = puntos[i]
            xj, yj = puntos[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                c = not c
            j = i
        return c
    return dentro


def trazo(x0, y0, x1, y1, grosor):
    """A straight stroke with round ends."""
    dx, dy = x1 - x0, y1 - y0
    largo2 = dx * dx + dy * dy or 1e-9
    r2 = (grosor / 2) ** 2

    def dentro(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / largo2))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= r2
    return dentro


def arco(cx, cy, radio, grosor, desde, hasta):
    """A circular arc stroke from angle desde to hasta (degrees, counter-clockwise from
    the +x axis, y pointing down as on screen), with round ends."""
    a0, a1 = math.radians(desde), math.radians(hasta)
    extremos = [(cx + radio * math.cos(a), cy - radio * math.sin(a)) for a in (a0, a1)]
    medio = grosor / 2

    def dentro(x, y):
        for ex, ey in extremos:
            if (x - ex) ** 2 + (y - ey) ** 2 <= medio * medio:
                return True
        d = math.hypot(x - cx, y - cy)
        if abs(d - radio) > medio:
            return False
        a = math.atan2(-(y - cy), x - cx)
        while a < a0:
            a += 2 * math.pi
        return a <= a1
    return dentro


def union(*formas):
    return lambda x, y: any(f(x, y) for f in formas)


def resta(forma, quitar):
    return lambda x, y: forma(x, y) and not quitar(x, y)
