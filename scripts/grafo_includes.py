#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The include graph of src/ between folders, checked against the layer order.

Prints each folder with the folders it includes and how often, then every include that runs
against the layers (upwards, or sideways between two folders of one layer), every include of
a concrete adapter from above platform/, and every circle, between folders or between files.
Exits 1 if there is any, 0 otherwise.

    scripts/grafo_includes.py [src]
"""
import pathlib
import re
import sys

# Top to bottom, as the README's developer part draws it; a folder includes only lower layers.
# The three other programs sit beside app/: nothing below may use them.
CAPAS = [
    {"app", "visor", "temario", "sonido"},
    {"study", "print", "backup"},
    {"store"},
    {"ui"},
    {"platform"},
    {"formato", "catalogue"},
]
RAIZ = "(src)"
NIVEL = {carpeta: n for n, capa in enumerate(CAPAS) for carpeta in capa}
NIVEL[RAIZ] = -1
# A concrete adapter is the real version of a port, named after the port and what it is made
# with: platform/DialogosQt.h, platform/UnidadesSistema.h, platform/VisorAyudaProceso.h...
# Above platform/ only the composition of the real ports names them.
ADAPTADOR = re.compile(r"^platform/\w+(Qt|Sistema|Proceso)\.h$")
COMPOSICION = "app/PlataformaReal.cpp"
# Known exceptions, each with its reason.
ADAPTADOR_PERMITIDO = {
    # The printing module is the other half of ImpresoraQt: the module that it loads.
    ("print/modulo/DocumentoQt.cpp", "platform/ImpresoraQt.h"),
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def leer(src: pathlib.Path):
    """Each source file, relative to src, with the project files it includes."""
    archivos = {}
    for p in sorted(src.rglob("*")):
        if p.suffix in (".cpp", ".h") and p.is_file():
            rel = p.relative_to(src).as_posix()
            incluidos = [i for i in INCLUDE.findall(p.read_text(encoding="utf-8", errors="replace")) if "/" in i]
            archivos[rel] = incluidos
    return archivos


def carpeta(ruta: str) -> str:
    """The folder under src/; the program's main, at the top, stands above every layer."""
    return ruta.split("/", 1)[0] if "/" in ruta else RAIZ


def circulos(grafo):
    """The circles of a directed graph, each once, as lists of nodes."""
    hallados, vistos = [], set()
    estado = {}
    pila = []

    def visitar(n):
        estado[n] = 1
        pila.append(n)
        for m in sorted(grafo.get(n, ())):
            if estado.get(m) == 1:
                ciclo = pila[pila.index(m):]
                clave = frozenset(ciclo)
                if clave not in vistos:
                    vistos.add(clave)
                    hallados.append(ciclo + [m])
            elif m not in estado:
                visitar(m)
        pila.pop()
        estado[n] = 2

    sys.setrecursionlimit(10000)
    for n in sorted(grafo):
        if n not in estado:
            visitar(n)
    return hallados


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "src")
    archivos = leer(src)
    faltas = []

    entre = {}
    for archivo, incluidos in archivos.items():
        de = carpeta(archivo)
        for inc in incluidos:
            a = carpeta(inc)
            if (ADAPTADOR.match(inc) and de != "platform" and archivo != COMPOSICION
                    and (archivo, inc) not in ADAPTADOR_PERMITIDO):
                faltas.append(f"{archivo}: incluye el adaptador concreto {inc} (solo {COMPOSICION} los reúne)")
            if a == de:
                continue
            entre.setdefault(de, {}).setdefault(a, 0)
            entre[de][a] += 1
            if de not in NIVEL or a not in NIVEL:
                faltas.append(f"{archivo}: {inc}: una carpeta sin capa en este script")
            elif NIVEL[a] <= NIVEL[de]:
                sentido = "hacia arriba" if NIVEL[a] < NIVEL[de] else "entre carpetas de una capa"
                faltas.append(f"{archivo}: incluye {inc} ({sentido})")

    for de in sorted(set(map(carpeta, archivos))):
        destinos = entre.get(de, {})
        lista = ", ".join(f"{a} ({n})" for a, n in sorted(destinos.items(), key=lambda x: (NIVEL.get(x[0], 99), x[0])))
        print(f"{de:10} -> {lista or '-'}")

    for ciclo in circulos({de: set(d) for de, d in entre.items()}):
        faltas.append("círculo entre carpetas: " + " -> ".join(ciclo))
    grafo_archivos = {a: {i for i in inc if i in archivos} for a, inc in archivos.items()}
    for ciclo in circulos(grafo_archivos):
        faltas.append("círculo entre archivos: " + " -> ".join(ciclo))

    for f in faltas:
        print(f, file=sys.stderr)
    return 1 if faltas else 0


if __name__ == "__main__":
    sys.exit(main())
