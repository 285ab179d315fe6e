#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the real program as a screen reader does, through the AT-SPI tree.

    lector.py PROGRAM_FOLDER OUTPUT_FOLDER

Copies the program into a temporary folder with a syllabus of two questions, starts it
with accessibility on, and works it from the keyboard as a user would (xdotool): a
question session, one right and one wrong answer, then the chart. At each step it writes
what the reader gets (role, name, description, states, text) to OUTPUT_FOLDER and checks
the names a listener needs. Needs DISPLAY (a window manager running) and a session bus;
starts the accessibility bus itself when none is running, and stops it again.
"""

import os
import sys
import tempfile
import time

from comun import (aplicacion, arrancar_accesible, arrancar_bus_accesible, carpeta_programa, esperar,
                    exigir_pantalla_y_bus, fallos, mal, parar, pulsar)

CARPETA, SALIDA = sys.argv[1], sys.argv[2]
PREGUNTAS = [
    ("¿Cuál es la capital de Portugal?", "Lisboa", "Oporto", "Coímbra"),
    ("¿Cuántos lados tiene un hexágono?", "Seis", "Cinco", "Ocho"),
]
INSTRUCCION = "Seleccione la respuesta correcta entre las tres siguientes:"
exigir_pantalla_y_bus()

temporal = tempfile.mkdtemp()
procesos = []
try:
    arrancar_bus_accesible(procesos)

    programa = carpeta_programa(CARPETA, temporal, ("zorval", "ZORVAL.HLP", "Zorval1.wav", "Zorval2.wav"),
                                {"Historia.pre": PREGUNTAS})

    zorval = arrancar_accesible(programa, temporal, procesos)

    import pyatspi  # after the bus is up: it connects on import

    app = esperar(lambda: aplicacion(pyatspi, zorval.pid))
    if not app:
        sys.exit("el programa no aparece en el árbol AT-SPI")

    def nodos(raiz, nivel=0):
        yield raiz, nivel
        for i in range(raiz.childCount):
            hijo = raiz.getChildAtIndex(i)
            if hijo is not None:
                yield from nodos(hijo, nivel + 1)

    def estados(n):
        s = n.getState()
        nombres = ("showing", "enabled", "focusable", "focused", "editable", "selectable", "selected")
        tipos = (pyatspi.STATE_SHOWING, pyatspi.STATE_ENABLED, pyatspi.STATE_FOCUSABLE, pyatspi.STATE_FOCUSED,
                 pyatspi.STATE_EDITABLE, pyatspi.STATE_SELECTABLE, pyatspi.STATE_SELECTED)
        return [nombre for nombre, t in zip(nombres, tipos) if s.contains(t)]

    def texto(n):
        try:
            t = n.queryText()
            return t.getText(0, t.characterCount).rstrip()
        except NotImplementedError:
            return None

    def ventana(nombre=None):
        """A window of the program on screen, by its role or its first label's text."""
        for i in range(app.childCount):
            v = app.getChildAtIndex(i)
            if v is not None and pyatspi.STATE_SHOWING in v.getState().getStates():
                if nombre is None or any(nombre == (h.name or texto(h) or "") for h, _ in nodos(v)):
                    return v
        return None

    def leer(raiz):
        """The showing part of a window as a reader goes through it: one line a node."""
        lineas, campos = [], {}
        for n, nivel in nodos(raiz):
            st = estados(n)
            if "showing" not in st or n.getRoleName() in ("scroll bar",):
                continue
            t = texto(n)
            linea = "  " * nivel + f"[{n.getRoleName()}] \"{n.name}\""
            if n.description:
                linea += f" — {n.description}"
            linea += " (" + ", ".join(st) + ")"
            if t and t != n.name and n.getRoleName() not in ("label",):
                linea += f" texto: \"{t}\""
            lineas.append(linea)
            campos.setdefault(n.name, n)
        return "\n".join(lineas), campos

    def volcar(nombre, raiz):
        arbol, campos = leer(raiz)
        with open(os.path.join(SALIDA, nombre + ".txt"), "w", encoding="utf-8") as f:
            f.write(arbol + "\n")
        print(f"--- {nombre}\n{arbol}")
        return campos

    def teclas(*t):
        pulsar(zorval.pid, *t)

    principal = esperar(lambda: ventana())
    volcar("inicio", principal)

    # A session: Estudio, its first command, the only syllabus with an arrow key.
    teclas("alt+e", "Return")
    if not esperar(lambda: ventana("Elija un temario")):
        sys.exit("no se abre el selector de temarios")
    lista = [n for n, _ in nodos(ventana("Elija un temario")) if n.getRoleName() == "list"]
    volcar("selector", ventana("Elija un temario"))
    if not lista or lista[0].name != "Elija un temario" or not lista[0].description:
        mal("la lista de temarios no dice qué es")
    teclas("Down")

    def preguntando():
        campos = leer(principal)[1]
        caja = campos.get("Pregunta")
        return campos if caja and PREGUNTAS[0][0] in (texto(caja) or "") else None

    if not esperar(preguntando):
        sys.exit("no empieza la sesión de preguntas")
    time.sleep(0.5)
    campos = volcar("preguntando", principal)
    respuestas = {}
    for i in (1, 2, 3):
        caja = campos.get(f"Respuesta {i}")
        if not caja:
            mal(f"no hay caja «Respuesta {i}»")
            continue
        respuestas[i] = texto(caja)
        if not caja.description.startswith(INSTRUCCION) or f"F{i + 1}" not in caja.description:
            mal(f"«Respuesta {i}» no lleva la instrucción y su tecla: {caja.description!r}")
    if set(respuestas.values()) != set(PREGUNTAS[0][1:]):
        mal(f"las respuestas leídas no son las de la pregunta: {respuestas}")
    if not campos["Pregunta"].description.startswith(INSTRUCCION):
        mal("la pregunta no lleva la instrucción")

    # The right answer, then a wrong one to the second question; the verdict is heard.
    correcta = next((i for i, r in respuestas.items() if r == PREGUNTAS[0][1]), 1)
    teclas(f"F{correcta + 1}")
    veredicto = esperar(lambda: ventana("Enhorabuena, respuesta correcta"), 10)
    if veredicto:
        boton = volcar("veredicto", veredicto).get("Cancelar")
        if not boton or boton.description != "Enhorabuena, respuesta correcta":
            mal("el botón del veredicto no lo dice")
    else:
        mal("no se oye el veredicto")
    teclas("Return")
    segunda = esperar(lambda: (lambda c: c if c.get("Pregunta") and PREGUNTAS[1][0] in (texto(c["Pregunta"]) or "")
                               else None)(leer(principal)[1]))
    if not segunda:
        sys.exit("no llega la segunda pregunta")
    mala = next(i for i in (1, 2, 3) if texto(segunda[f"Respuesta {i}"]) != PREGUNTAS[1][1])
    teclas(f"F{mala + 1}", "Return")
    fin = esperar(lambda: ventana("Fin de las preguntas."), 10)
    if not fin:
        sys.exit("no aparece el final de las preguntas")
    volcar("fin", fin)
    teclas("Return")

    # The chart: Estadística, Gráfico.
    esperar(lambda: ventana() == principal and not leer(principal)[1].get("Pregunta"), 10)
    teclas("alt+d", "Return")
    grafico = esperar(lambda: ventana("Aciertos"), 10)
    if not grafico:
        sys.exit("no se abre el gráfico")
    time.sleep(0.5)
    campos = volcar("grafico", grafico)
    for nombre, descripcion in (("Fallos 1", "Barra roja: 1 de 2 respuestas"),
                                ("Aciertos 1", "Barra verde: 1 de 2 respuestas")):
        barras = [n for n, _ in nodos(grafico) if n.name == nombre]
        if len(barras) != 2:
            mal(f"«{nombre}» debería nombrar la cuenta y la barra: {len(barras)}")
        if not any(n.description == descripcion for n in barras):
            mal(f"la barra «{nombre}» no dice «{descripcion}»")
    teclas("Escape")
finally:
    parar(procesos, temporal)

if fallos:
    sys.exit(f"{len(fallos)} fallos")
print("lector: todo bien")
