#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Two builds of zorval-temario side by side on the same syllabi: exportar (CSV with either
# separator, GIFT, to the standard output and to a file), comprobar (one file and several at
# once) and examen, compared byte for byte: status, standard output, standard error and the
# file written. The syllabi: the fuzzers' corpus, every file under tests/, and random ones made
# here with what a damaged or foreign file may hold (controls, NULs inside a field, bytes the
# code page leaves undefined, fields of 597 bytes and more, runs of blanks inside a field, a
# stray tail, holes, more problems than are told).
#   scripts/comparar_temario.py ANTES NUEVO [--aleatorios N] [--semilla S] [--hilos H]
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CAMPO, REGISTRO = 600, 2400

# Bytes a field's text is made of, by kind.
LETRAS = bytes(range(0x41, 0x5B)) + bytes(range(0x61, 0x7B)) + b"0123456789"
SIGNOS = b" .,;:!?()-_'\"[]%~=#{}\\/|<>&*+@$^`"
CODIGO = bytes(range(0xA0, 0x100)) + bytes([0x80, 0x82, 0x85, 0x8C, 0x91, 0x92, 0x93, 0x94, 0x96, 0x97, 0x9C])
INDEFINIDOS = bytes([0x81, 0x8D, 0x8F, 0x90, 0x9D])
CONTROLES = bytes(range(0x00, 0x20)) + b"\x7f"
# Where a piece of 32 bytes, the last piece of a field or the allowed length ends.
LARGOS = [0, 1, 2, 15, 16, 17, 31, 32, 33, 50, 51, 52, 63, 64, 65, 95, 96, 97, 127, 128, 129, 535, 536, 537, 543,
          544, 545, 567, 568, 569, 575, 576, 577, 596, 597, 598, 599, 600]


def texto(r, n):
    """n bytes of one kind of text."""
    tipo = r.random()
    if tipo < 0.35:
        fuente = LETRAS * 6 + b" " * 10 + SIGNOS + CODIGO
    elif tipo < 0.55:
        fuente = LETRAS + SIGNOS * 2 + CODIGO * 2 + b"\r\n" * 3 + b"\t"
    elif tipo < 0.7:
        fuente = LETRAS + CODIGO + CONTROLES + INDEFINIDOS * 2
    elif tipo < 0.8:
        fuente = bytes(range(256))
    elif tipo < 0.9:
        fuente = b" \r\n\t\xa0" + b" " * 4
    else:
        fuente = b"~=#{}:\\[%\"" + LETRAS[:5] + b" "
    b = bytearray(r.choice(fuente) for _ in range(n))
    # Line breaks, controls and blanks dropped in where they are rarest.
    for _ in range(r.choice([0, 0, 0, 1, 2, 5])):
        if n == 0:
            break
        k = r.randrange(n)
        cosa = r.choice([b"\r\n", b"\r", b"\n", b"\0", b"\x7f", b"\x81", b"  ", b"\t", b"\xa0"])
        b[k:k + len(cosa)] = cosa
    return bytes(b[:n])


def campo(r):
    forma = r.random()
    if forma < 0.45:
        n = r.choice([r.randrange(0, 90), r.randrange(0, 90), r.choice(LARGOS)])
        t = texto(r, n)
    elif forma < 0.6:
        n = r.choice(LARGOS)
        t = texto(r, n)
    elif forma < 0.7:
        # Text, a long run of blanks, more text: a field with padding inside.
        a = texto(r, r.randrange(1, 60))
        t = a + b" " * r.randrange(1, 400) + texto(r, r.randrange(1, 60))
    elif forma < 0.78:
        t = b" " * r.randrange(0, 80) + texto(r, r.randrange(0, 80))  # blanks before
    elif forma < 0.84:
        t = b"\r\n" * r.randrange(0, 5) + b" " * r.randrange(0, 5)  # only line breaks and blanks
    elif forma < 0.9:
        # A line break cut by the end of a field, or at its very end.
        t = texto(r, r.choice([597, 598, 599])) + b"\r"
    elif forma < 0.95:
        t = texto(r, CAMPO)  # no padding at all
    else:
        t = bytes(r.randrange(256) for _ in range(r.randrange(0, CAMPO + 1)))
    t = t[:CAMPO]
    relleno = b" " if r.random() < 0.97 else r.choice([b"\0", b"x", b"\xa0"])
    return t + relleno * (CAMPO - len(t))


def registro(r):
    if r.random() < 0.03:
        return b"\0" * REGISTRO
    if r.random() < 0.02:
        return b" " * REGISTRO
    campos = [campo(r) for _ in range(4)]
    if r.random() < 0.05:  # a CR at the end of one field, an LF at the start of the next
        k = r.randrange(3)
        campos[k] = campos[k][:-1] + b"\r"
        campos[k + 1] = b"\n" + campos[k + 1][1:]
    return b"".join(campos)


def limpio(r):
    """A record as the program writes it: text that fits, a question and a right answer."""
    fuente = LETRAS * 6 + b" " * 10 + SIGNOS + CODIGO
    campos = []
    for c in range(4):
        n = r.choice([r.randrange(1 if c < 2 else 0, 120), r.randrange(1, 598)])
        t = bytearray(r.choice(fuente) for _ in range(n))
        if n > 3 and r.random() < 0.3:
            k = r.randrange(n - 2)
            t[k:k + 2] = b"\r\n"
        t = bytes(t).rstrip(b" ")
        if c < 2 and not t.strip(b" \r\n"):
            t = b"x"
        campos.append(t.ljust(CAMPO, b" "))
    return b"".join(campos)


def aleatorio(r, ruta):
    if r.random() < 0.3:
        # Mostly what the program writes, a fault or none somewhere inside.
        regs = [limpio(r) for _ in range(r.choice([1, 5, 50, r.randrange(100, 600)]))]
        if r.random() < 0.6:
            regs[r.randrange(len(regs))] = registro(r)
        with open(ruta, "wb") as f:
            f.write(b"".join(regs))
        return
    n = r.choice([0, 1, 1, 2, 3, 5, 10, 11, 40, r.randrange(1, 30), r.randrange(100, 140), r.randrange(200, 700)])
    with open(ruta, "wb") as f:
        for _ in range(n):
            if r.random() < 0.01:
                f.seek(f.tell() + REGISTRO * r.randrange(1, 8))  # a hole, where the file system keeps one
            else:
                f.write(registro(r))
        if r.random() < 0.15:
            f.write(texto(r, r.randrange(1, REGISTRO)))  # a stray tail
        if r.random() < 0.03:
            f.seek(f.tell() + REGISTRO * 3)
            f.write(b"\0")
            f.truncate(f.tell() - 1)  # a hole up to the end


def muchos_problemas(ruta):
    """More problems than are told, and some of every kind."""
    r = random.Random(7)
    with open(ruta, "wb") as f:
        for k in range(260):
            c = [b"\0" * CAMPO, b" " * CAMPO, texto(r, 598).ljust(CAMPO, b" "), (b"x\rx\n" * 30).ljust(CAMPO, b" ")]
            f.write(b"".join(c[(k + j) % 4] for j in range(4)))


def correr(programa, args, cwd, salida):
    p = subprocess.run([programa] + args, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    escrito = b""
    if salida:
        ruta = os.path.join(cwd, salida)
        if os.path.exists(ruta):
            with open(ruta, "rb") as f:
                escrito = f.read()
            os.unlink(ruta)
        else:
            escrito = None
    return p.returncode, p.stdout, p.stderr, escrito


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("antes")
    ap.add_argument("nuevo")
    ap.add_argument("--aleatorios", type=int, default=400)
    ap.add_argument("--semilla", type=int, default=1)
    ap.add_argument("--hilos", type=int, default=4)
    a = ap.parse_args()
    programas = [os.path.abspath(a.antes), os.path.abspath(a.nuevo)]
    with tempfile.TemporaryDirectory(prefix="comparar_temario-") as tmp:
        archivos = []
        for base in ("fuzz/corpus", "tests"):
            for d, _, nombres in os.walk(os.path.join(RAIZ, base)):
                for n in sorted(nombres):
                    ruta = os.path.join(d, n)
                    if os.path.isfile(ruta) and not os.path.islink(ruta) and os.path.getsize(ruta) < 8 << 20:
                        archivos.append(ruta)
        propios = os.path.join(tmp, "propios")
        os.mkdir(propios)
        r = random.Random(a.semilla)
        for k in range(a.aleatorios):
            ruta = os.path.join(propios, "al%04d.pre" % k)
            aleatorio(r, ruta)
            archivos.append(ruta)
        ruta = os.path.join(propios, "Muchos Problemas.pre")
        muchos_problemas(ruta)
        archivos.append(ruta)
        casos = []
        for f in archivos:
            casos += [
                (["comprobar", f], None),
                (["exportar", f], None),
                (["exportar", "--separador=;", f], None),
                (["exportar", "--formato=gift", f], None),
                (["exportar", f, "salida.csv"], "salida.csv"),
                (["exportar", "--separador=;", "--formato=gift", f, "salida.gift"], "salida.gift"),
            ]
        for k in range(0, len(archivos), 7):
            casos.append((["comprobar"] + archivos[k:k + 7], None))
        for f in archivos[::5]:
            casos.append((["examen", "--semilla=3", f, "examen.pdf"], None))

        def uno(k):
            args, salida = casos[k]
            dados = []
            for j, programa in enumerate(programas):
                cwd = os.path.join(tmp, "caso%d-%d" % (k, j))
                os.mkdir(cwd)
                dados.append(correr(programa, args, cwd, salida))
                shutil.rmtree(cwd)
            return k, dados

        distintos = 0
        with ThreadPoolExecutor(a.hilos) as pool:
            for k, (viejo, nuevo) in pool.map(uno, range(len(casos))):
                if viejo != nuevo:
                    distintos += 1
                    partes = [n for n, x, y in zip(("estado", "salida", "errores", "archivo"), viejo, nuevo) if x != y]
                    print("DISTINTO (%s): %s" % (", ".join(partes), " ".join(casos[k][0])), file=sys.stderr)
                    if distintos == 1:
                        for n, x, y in zip(("estado", "salida", "errores", "archivo"), viejo, nuevo):
                            if x != y:
                                print("  %s antes: %r\n  %s ahora: %r" % (n, x if not isinstance(x, bytes) else x[:400],
                                                                          n, y if not isinstance(y, bytes) else y[:400]),
                                      file=sys.stderr)
        print("%d archivos, %d órdenes de cada programa comparadas: %d distintas" % (len(archivos), len(casos), distintos))
        return 1 if distintos else 0


if __name__ == "__main__":
    sys.exit(main())
