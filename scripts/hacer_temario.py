#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a syllabus file from a readable UTF-8 list of questions, and checks it.

    hacer_temario.py [fuente.txt [destino.pre]]
    hacer_temario.py --comprobar archivo.pre [fuente.txt]

Without arguments: assets/ejemplo/preguntas.txt -> "assets/ejemplo/Cultura general.pre".

The file has no header: one 2400-byte record per question, four fields of 600 bytes
(question, correct answer, wrong answer 1, wrong answer 2) in Windows-1252, each
left-aligned and filled with blanks; a line break inside a text is the two bytes 13 10.
"""

import os
import re
import sys

LONG_CAMPO = 600
LONG_REGISTRO = 4 * LONG_CAMPO
MAX_TEXTO = 597  # what a text box lets the user type
MAX_PREGUNTAS = 10
CODIFICACION = "cp1252"
CLAVES = ("P", "C", "F", "F")


class ErrorTemario(Exception):
    pass


def leer_fuente(ruta):
    """Returns the questions as lists of four texts, line breaks as "\\r\\n"."""
    preguntas, actual, ultimo = [], [], None
    with open(ruta, encoding="utf-8") as f:
        lineas = f.read().split("\n")
    for numero, linea in enumerate(lineas + [""], 1):
        linea = linea.rstrip()
        if linea.startswith("#"):
            continue
        if not linea:
            if actual:
                if len(actual) != 4:
                    raise ErrorTemario(f"{ruta}:{numero}: la pregunta necesita P:, C:, F: y F:")
                preguntas.append(actual)
                actual = []
            ultimo = None
            continue
        if linea.startswith("  ") and ultimo is not None:
            actual[-1] += "\r\n" + linea.strip()
            continue
        m = re.match(r"([PCF]):\s?(.*)$", linea)
        if not m or len(actual) >= 4 or m.group(1) != CLAVES[len(actual)]:
            esperada = CLAVES[len(actual)] if len(actual) < 4 else "una línea vacía"
            raise ErrorTemario(f"{ruta}:{numero}: se esperaba {esperada}")
        actual.append(m.group(2).strip())
        ultimo = m.group(1)
    return preguntas


def registro(textos):
    campos = []
    for texto in textos:
        try:
            datos = texto.encode(CODIFICACION)
        except UnicodeEncodeError as e:
            raise ErrorTemario(f"«{texto}»: el carácter {texto[e.start]!r} no cabe en Windows-1252")
        if not texto.strip():
            raise ErrorTemario("un texto vacío")
        if len(datos) > MAX_TEXTO:
            raise ErrorTemario(f"«{texto[:40]}…»: {len(datos)} caracteres, más de {MAX_TEXTO}")
        campos.append(datos.ljust(LONG_CAMPO, b" "))
    return b"".join(campos)


def escribir(preguntas, destino):
    nombre = os.path.basename(destino)
    if not re.fullmatch(r"[A-Za-zñÑ ]{1,40}\.pre", nombre):
        raise ErrorTemario(f"«{nombre}»: el nombre solo puede tener letras y blancos")
    if not 1 <= len(preguntas) <= MAX_PREGUNTAS:
        raise ErrorTemario(f"{len(preguntas)} preguntas: un temario tiene de 1 a {MAX_PREGUNTAS}")
    datos = b"".join(registro(p) for p in preguntas)
    with open(destino, "wb") as f:
        f.write(datos)


def leer_temario(ruta):
    """Reads a syllabus back: the four texts of each record, padding removed."""
    with open(ruta, "rb") as f:
        datos = f.read()
    if len(datos) % LONG_REGISTRO:
        raise ErrorTemario(f"{ruta}: {len(datos)} bytes no son registros enteros de {LONG_REGISTRO}")
    preguntas = []
    for inicio in range(0, len(datos), LONG_REGISTRO):
        reg = datos[inicio:inicio + LONG_REGISTRO]
        preguntas.append([reg[i:i + LONG_CAMPO].decode(CODIFICACION).rstrip(" ")
                          for i in range(0, LONG_REGISTRO, LONG_CAMPO)])
    return preguntas


def comprobar(ruta, fuente=None):
    preguntas = leer_temario(ruta)
    for n, p in enumerate(preguntas, 1):
        if len(set(p[1:])) != 3:
            raise ErrorTemario(f"pregunta {n}: las tres respuestas deben ser distintas")
    if fuente and preguntas != leer_fuente(fuente):
        raise ErrorTemario(f"{ruta} no dice lo mismo que {fuente}")
    return preguntas


def main(argv):
    raiz = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ejemplo = os.path.join(raiz, "assets", "ejemplo")
    try:
        if argv and argv[0] == "--comprobar":
            if len(argv) < 2:
                print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
                return 2
            preguntas = comprobar(*argv[1:3])
            print(f"{argv[1]}: {len(preguntas)} preguntas, {os.path.getsize(argv[1])} bytes, correcto")
            return 0
        fuente = argv[0] if argv else os.path.join(ejemplo, "preguntas.txt")
        destino = argv[1] if len(argv) > 1 else os.path.join(ejemplo, "Cultura general.pre")
        escribir(leer_fuente(fuente), destino)
        preguntas = comprobar(destino, fuente)
        print(f"{destino}: {len(preguntas)} preguntas, {os.path.getsize(destino)} bytes")
        return 0
    except (ErrorTemario, OSError) as e:
        print(f"hacer_temario: {e}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
