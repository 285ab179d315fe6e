#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Two builds of zorval-temario, side by side, on the same inputs to import: status, output,
errors and every syllabus written must be the same byte for byte. For changes that must not
change what the tool does (a faster reader, say).

    scripts/comparar_importar.py ANTES DESPUES [--aleatorios N] [--semilla S] [--hilos H]
                                 [--carpeta DIR]... [--carpeta-csv DIR]... [--conservar DIR]

The inputs: the fuzzers' corpus, the test fixtures (GIFT, Aiken, CSV), N random GIFT
files made of the odd things GIFT files hold (escapes, format markers, HTML entities,
weights, missing words, CR or CR LF line ends, stray Windows-1252 bytes, UTF-16, comments,
categories, over-long fields), N random CSV files made of what spreadsheets and hands write
(quotes, doubled quotes, "," or ";", line ends in and between rows, a byte order mark,
UTF-8, Windows-1252 or both, empty, over-long and extra or missing cells, header rows), and
every file of the folders given with --carpeta (as GIFT) or --carpeta-csv (as CSV): what a
fuzzer found, say. Each with no
option, --saltar, --dividir and a given encoding; a CSV also with a given separator and header.
"""
import argparse
import concurrent.futures
import os
import random
import shutil
import subprocess
import sys
import tempfile

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

OPCIONES = [[], ["--saltar"], ["--dividir"], ["--saltar", "--dividir"], ["--codificacion=utf-8"],
            ["--codificacion=windows-1252", "--saltar"]]
OPCIONES_CSV = OPCIONES + [["--separador=;", "--cabecera"], ["--separador=,", "--sin-cabecera", "--dividir"]]

PALABRAS = ["la", "capital", "de", "Francia", "pregunta", "¿Cuál", "es?", "número", "corazón", "«falsa»",
            "€", "“comillas”", "…", "Œuvre", "ß", "x", "2", "años", "Ñandú", "tilde~", "igual=",
            "a\u00a0b", "\u2003", "e\u0301", "Ω", "漢字", "😀", "\ue000", "\t", "?", "'", "\"", "<", ">", "&", ";",
            "\u0085", "\u2028", "\ufeff", "\u180e", "\u0081", "\x7f", "K\u212a"]
# What a syllabus holds: so that many questions go all the way to the record.
LIMPIAS = [p for p in PALABRAS if all(c == "\u00a0" or (" " <= c <= "~") or (c >= "\u00a0" and c.encode("cp1252", "ignore"))
                                       for c in p)]
ESCAPES = ["\\=", "\\~", "\\#", "\\{", "\\}", "\\:", "\\n", "\\%", "\\\\", "\\x", "\\ ", "\\"]
HTML = ["<p>", "</p>", "<br>", "<br/>", "<b>", "</b>", "<p dir=\"ltr\">", "&nbsp;", "&amp;", "&quot;",
        "&lt;", "&gt;", "&#233;", "&#xE9;", "&eacute;", "&euro;", "&bogus;", "&#0;", "&#x110000;", "<div>",
        "<li>", "<!-- c -->", "< a", "&", "</h1>", "<BR>", "<P class=\"x\">", "</ P>", "<br />", "<h6>", "<h7>",
        "<TABLE>", "<pre>", "<\u00a0p>", "<p\u00a0>", "<bloc\u212aquote>", "<\u0130>", "&#x41;", "&#65;", "&#;",
        "&# 65;", "&#X1F600;", "&NBSP;", "&lsquo;", "&#xD800;", "<p\n>", "<", ">", "&amp"]
MARKDOWN = ["*", "**", "_", "__", "`", "# ", "[t](u)", "  \\n", "\\n\\n", "\\*"]
MARCAS = ["[html]", "[markdown]", "[moodle]", "[plain]", "[HTML]", "[otro]", "["]
PESOS = ["%50%", "%100%", "%0%", "%-0%", "%1.2.3%", "%.%", "%-33.3%", "%%", "%-%", "%0100%", "%100", "% 50%"]


def texto(r, largo=None):
    n = largo if largo is not None else r.choice([0, 1, 1, 2, 3, 5, 8, 20])
    partes = []
    for _ in range(n):
        k = r.random()
        if k < 0.55:
            partes.append(r.choice(LIMPIAS if getattr(r, "limpio", False) else PALABRAS))
        elif k < 0.75:
            partes.append(r.choice(ESCAPES))
        elif k < 0.88:
            partes.append(r.choice(HTML))
        else:
            partes.append(r.choice(MARKDOWN))
    return r.choice([" ", "", "  "]).join(partes)


def respuesta(r):
    s = r.choice(["=", "~", "~", "=", "~"])
    if r.random() < 0.15:
        s += r.choice(PESOS)
    if r.random() < 0.15:
        s += r.choice(MARCAS)
    if r.random() < 0.05:
        s += " " * r.randint(1, 3)
    s += texto(r, r.choice([1, 1, 2, 3, 0]))
    if r.random() < 0.07:
        s += " -> " + texto(r, 1)
    if r.random() < 0.1:
        s += " #" + texto(r, 2)
    return s


def pregunta(r):
    lineas = []
    if r.random() < 0.1:
        lineas.append("// " + texto(r, 3))
    if r.random() < 0.05:
        lineas.append("$CATEGORY: $course$/" + texto(r, 1))
    q = ""
    if r.random() < 0.4:
        q += "::" + texto(r, 2) + ("::" if r.random() < 0.95 else "")
    if r.random() < 0.25:
        q += r.choice(MARCAS)
    largo = 200 if r.random() < 0.04 else None
    q += texto(r, largo)
    k = r.random()
    if k < 0.72:
        n = r.choice([3, 3, 3, 3, 2, 4, 1])
        cuerpo = [respuesta(r) for _ in range(n)]
        if r.random() < 0.8:  # the usual shape: one right, two wrong
            cuerpo = ["=" + texto(r, r.choice([1, 2])), "~" + texto(r, 1), "~" + texto(r, 2)]
            if r.random() < 0.3:
                cuerpo[r.randrange(3)] = respuesta(r)
        sep = r.choice([" ", "\n", "\n\t", "  "])
        antes = r.choice(["", "", "", " algo "])
        braces = "{" + antes + sep.join(cuerpo) + r.choice(["", "\n", " "]) + "}"
    elif k < 0.78:
        braces = r.choice(["{T}", "{F}", "{TRUE}", "{false #fb}", "{ſ}", "{FALſE}"])
    elif k < 0.82:
        braces = r.choice(["{#1492}", "{#1:2}", "{}", "{ }", "{=a -> b =c -> d}", "{=dos =2}"])
    elif k < 0.86:
        braces = "{=a ~b ~c"  # never closed
    else:
        braces = "{=" + texto(r, 1) + " ~" + texto(r, 1) + " ~" + texto(r, 1) + "}"
    if r.random() < 0.2:
        q += " " + braces + " " + texto(r, 2)  # missing word
    else:
        q += braces
    if r.random() < 0.2:  # split over lines
        trozos = q.split(" ")
        q = "\n".join(" ".join(trozos[i:i + 3]) for i in range(0, len(trozos), 3))
    lineas.append(q)
    return "\n".join(lineas)


def archivo_gift(r):
    r.limpio = r.random() < 0.5
    preguntas = [pregunta(r) for _ in range(r.randint(1, 25))]
    s = ("\n" + r.choice(["", "\n", "   \n"])).join(p + "\n" for p in preguntas)
    fin = r.choice(["\n", "\r\n", "\r", "mezcla"])
    if fin == "mezcla":
        s = "".join(c if c != "\n" else r.choice(["\n", "\r\n", "\r"]) for c in s)
    elif fin != "\n":
        s = s.replace("\n", fin)
    cod = r.random()
    if cod < 0.75:
        b = s.encode("utf-8", "surrogatepass")
        if r.random() < 0.1:  # one stray Windows-1252 byte
            i = r.randrange(len(b) + 1)
            b = b[:i] + r.choice([b"\xe9", b"\x81", b"\xa0", b"\xc3", b"\xed\xa0\x80", b"\xf4\x90\x80\x80",
                                  b"\xc0\xaf", b"\xef\xbb\xbf", b"\xe2\x82"]) + b[i:]
    elif cod < 0.93:
        b = s.encode("cp1252", "replace")
    else:
        b = s.encode(r.choice(["utf-16", "utf-16-le", "utf-16-be"]), "surrogatepass")
    if r.random() < 0.05:
        b = b"\xef\xbb\xbf" + b
    return b


CABECERAS = ["Pregunta", "pregunta:", "Enunciado", "Cuestión", "CUESTIÓN", "Question", "Preguntas", "Respuesta",
             "Correcta", "Falsa 1", "Incorrecta", "opción", "Right", "Wrong", "n.º", "Tema"]


def celda_csv(r, sep, columna):
    k = r.random()
    if r.limpio and (k < 0.2 and (columna < 2 or k >= 0.08)):  # what a syllabus holds: rows that go all the way
        k = 0.5
    if k < 0.08:
        t = ""
    elif k < 0.14:
        t = r.choice(CABECERAS)
    elif k < 0.17:
        t = "ñá€ x" * r.choice([40, 120, 130, 150, 13200])  # near the field's length, and beyond what is kept
    elif k < 0.2:
        t = "x" * r.choice([597, 598, 596, 40, 41])
    else:
        t = texto(r)
    if r.random() < 0.2:
        raros = ["\n", "\r\n", "\r", '"', '""', sep, ",", ";"] + ([] if r.limpio else ["\t"])
        t = t.replace(" ", r.choice(raros), 1)
    t = t.replace("\\n", "\n").replace("\\r", "\r").replace("\\t", "\t")
    if r.limpio:
        t = "".join(c for c in t if " " <= c <= "~" or c in "\r\n" or (c >= "\xa0" and c.encode("cp1252", "ignore")))
        if columna < 2 and not t.strip():
            t = "x" + t
    comillas = r.random()
    if any(c in t for c in '"\r\n' + sep) or comillas < 0.4:
        if comillas < 0.97 or r.limpio:
            cola = r.choice(["x", " ", '"']) if r.random() < 0.03 and not r.limpio else ""
            return '"' + t.replace('"', '""') + '"' + cola
        return '"' + t  # never closed
    return t


def archivo_csv(r):
    r.limpio = r.random() < 0.5
    sep = r.choice([",", ";"])
    filas = []
    if r.random() < 0.25:
        filas.append(sep.join(r.choice(CABECERAS) for _ in range(r.choice([4, 4, 4, 3, 5]))))
    for _ in range(r.randint(1, 40)):
        n = 4 if r.limpio else r.choice([4] * 12 + [0, 1, 3, 5, 9])
        filas.append(sep.join(celda_csv(r, sep, c) for c in range(n)))
    fin = r.choice(["\r\n", "\n", "\r", "mezcla"])
    s = "".join(f + (r.choice(["\r\n", "\n", "\r"]) if fin == "mezcla" else fin) for f in filas)
    if r.random() < 0.2:
        s = s.rstrip("\r\n")
    cod = r.random()
    if cod < 0.6 or (r.limpio and cod < 0.8):
        b = s.encode("utf-8", "surrogatepass")
    elif cod < 0.85 or r.limpio:
        b = s.encode("cp1252", "replace")
    else:  # both, in different rows, or one stray byte
        partes = s.split("\n")
        b = b"\n".join(p.encode(r.choice(["utf-8", "cp1252"]), "replace") for p in partes)
        if r.random() < 0.5:
            i = r.randrange(len(b) + 1)
            b = b[:i] + r.choice([b"\xe9", b"\x81", b"\xc3", b"\xed\xa0\x80", b"\xf0\x9f\x98\x80", b"\xc0\xaf",
                                  b"\xe2\x82", b"\x00"]) + b[i:]
    if r.random() < 0.1:
        b = b"\xef\xbb\xbf" + b
    return b


def archivo_largo(r, n):
    """One over-long question: beyond a million characters, in lines or in one line."""
    trozo = "ñá€ x\\= " * 20
    if r.random() < 0.5:
        cuerpo = "\n".join(trozo for _ in range(n // len(trozo)))
    else:
        cuerpo = trozo * (n // len(trozo))
    return ("¿P? " + cuerpo + " {=a ~b ~c}\n\n¿Q?{=a ~b ~c}\n").encode("utf-8")


def ejecutar(prog, carpeta, entrada, nombre, opciones):
    os.makedirs(carpeta)
    shutil.copy(entrada, os.path.join(carpeta, nombre))
    try:
        p = subprocess.run([prog, "importar", *opciones, nombre, "t.pre"], cwd=carpeta, capture_output=True,
                           timeout=60)
    except subprocess.TimeoutExpired:
        return "más de 60 s", b"", b"", {}
    escritos = {}
    for f in sorted(os.listdir(carpeta)):
        if f != nombre:
            with open(os.path.join(carpeta, f), "rb") as x:
                escritos[f] = x.read()
    return p.returncode, p.stdout, p.stderr, escritos


def comparar(args):
    antes, despues, entrada, nombre, opciones, tmp = args
    a = ejecutar(antes, os.path.join(tmp, "a"), entrada, nombre, opciones)
    d = ejecutar(despues, os.path.join(tmp, "d"), entrada, nombre, opciones)
    shutil.rmtree(tmp, ignore_errors=True)
    if a == d:
        return None
    que = [n for n, x, y in zip(["estado", "salida", "errores", "archivos"], a, d) if x != y]
    return f"{entrada} ({nombre}) {' '.join(opciones)}: distintos en {', '.join(que)}\n" \
           f"  antes:   {a[0]} {a[1][:300]!r} {a[2][:600]!r}\n  despues: {d[0]} {d[1][:300]!r} {d[2][:600]!r}"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("antes")
    ap.add_argument("despues")
    ap.add_argument("--aleatorios", type=int, default=400)
    ap.add_argument("--semilla", type=int, default=1)
    ap.add_argument("--hilos", type=int, default=4)
    ap.add_argument("--conservar", help="folder where each input that differs is kept")
    ap.add_argument("--carpeta", action="append", default=[], help="more inputs: every file of this folder, as GIFT")
    ap.add_argument("--carpeta-csv", action="append", default=[], help="more inputs: every file of this folder, as CSV")
    a = ap.parse_args()
    a.antes, a.despues = os.path.abspath(a.antes), os.path.abspath(a.despues)
    r = random.Random(a.semilla)
    trabajo = tempfile.mkdtemp(prefix="comparar_importar-")
    entradas = []  # (file, name it is given, forms to try)
    for sub in ["fuzz/corpus/gift", "fuzz/corpus/csv", "fuzz/corpus/codificacion"]:
        for f in sorted(os.listdir(os.path.join(RAIZ, sub))):
            ruta = os.path.join(RAIZ, sub, f)
            entradas += [(ruta, "e.gift"), (ruta, "e.aiken"), (ruta, "e.csv"), (ruta, "e.txt")]
    for base, _, archivos in os.walk(os.path.join(RAIZ, "tests")):
        for f in sorted(archivos):
            if f.endswith((".gift", ".txt", ".csv", ".aiken")):
                entradas.append((os.path.join(base, f), "e" + os.path.splitext(f)[1]))
    for carpeta in a.carpeta:
        entradas += [(os.path.join(carpeta, f), "e.gift") for f in sorted(os.listdir(carpeta))]
    for carpeta in a.carpeta_csv:
        entradas += [(os.path.join(carpeta, f), "e.csv") for f in sorted(os.listdir(carpeta))]
    for k in range(a.aleatorios):
        ruta = os.path.join(trabajo, f"r{k}.gift")
        with open(ruta, "wb") as x:
            x.write(archivo_gift(r))
        entradas.append((ruta, "e.gift" if k % 5 else "e.txt"))
    for k in range(a.aleatorios):
        ruta = os.path.join(trabajo, f"r{k}.csv")
        with open(ruta, "wb") as x:
            x.write(archivo_csv(r))
        entradas.append((ruta, "e.csv" if k % 5 else "e.txt"))
    for k, n in enumerate([1_100_000, 1_100_000, 400_000]):
        ruta = os.path.join(trabajo, f"largo{k}.gift")
        with open(ruta, "wb") as x:
            x.write(archivo_largo(r, n))
        entradas.append((ruta, "e.gift"))
    tareas = []
    for i, (ruta, nombre) in enumerate(entradas):
        for j, o in enumerate(OPCIONES_CSV if nombre.endswith((".csv", ".txt")) else OPCIONES):
            tareas.append((a.antes, a.despues, ruta, nombre, o, os.path.join(trabajo, f"t{i}-{j}")))
    fallos = 0
    with concurrent.futures.ThreadPoolExecutor(a.hilos) as ex:
        for res in ex.map(comparar, tareas):
            if res:
                fallos += 1
                if a.conservar:
                    os.makedirs(a.conservar, exist_ok=True)
                    shutil.copy(res.split(" (")[0], a.conservar)
                if fallos <= 20:
                    print(res)
    shutil.rmtree(trabajo, ignore_errors=True)
    print(f"{len(entradas)} archivos, {len(tareas)} importaciones comparadas: "
          f"{'todas iguales' if fallos == 0 else f'{fallos} distintas'}")
    return 1 if fallos else 0


if __name__ == "__main__":
    sys.exit(main())
