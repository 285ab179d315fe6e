#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The chooser by keyboard, as a screen reader user meets it, through the AT-SPI tree.

    elegir.py PROGRAM_FOLDER

With three syllabi whose names begin alike, Ctrl+Down, Ctrl+End and Ctrl+Home move the
current entry without choosing it, the reader is told each current entry (a focus event and
the entry's focused state), and Space chooses the middle one, which starts its session.
Needs DISPLAY (a window manager running) and a session bus.
"""

import sys
import tempfile
import time

from comun import (aplicacion, arrancar_accesible, arrancar_bus_accesible, carpeta_programa, esperar,
                    exigir_pantalla_y_bus, fallos, mal, parar, pulsar)

CARPETA = sys.argv[1]
TEMARIOS = ["Historia de España.pre", "Historia del arte.pre", "Historia universal.pre"]
exigir_pantalla_y_bus()

temporal = tempfile.mkdtemp()
procesos = []
try:
    arrancar_bus_accesible(procesos)

    programa = carpeta_programa(CARPETA, temporal, ("zorval",),
                                {n: [("Pregunta de " + n[:-4], "Uno", "Dos", "Tres")] for n in TEMARIOS})

    zorval = arrancar_accesible(programa, temporal, procesos)

    import pyatspi  # after the bus is up: it connects on import
    from gi.repository import GLib

    app = esperar(lambda: aplicacion(pyatspi, zorval.pid))
    if not app:
        sys.exit("el programa no aparece en el árbol AT-SPI")

    def nodos(raiz):
        yield raiz
        for i in range(raiz.childCount):
            hijo = raiz.getChildAtIndex(i)
            if hijo is not None:
                yield from nodos(hijo)

    def lista():
        for i in range(app.childCount):
            v = app.getChildAtIndex(i)
            if v is not None and pyatspi.STATE_SHOWING in v.getState().getStates():
                for n in nodos(v):
                    if n.getRoleName() == "list":
                        return n
        return None

    def entradas(l):
        return [l.getChildAtIndex(i) for i in range(l.childCount)]

    # What the reader is told: every focus given to an entry, in order.
    oidas = []

    def al_foco(evento):
        try:
            if evento.detail1 == 1 and evento.source is not None and evento.source.getRoleName() == "list item":
                oidas.append(evento.source.name)
        except Exception:  # an object gone meanwhile (a window closing)
            pass

    pyatspi.Registry.registerEventListener(al_foco, "object:state-changed:focused")

    def teclas(*t):
        pulsar(zorval.pid, *t)
        fin = time.monotonic() + 0.8  # the events of the keys arrive meanwhile
        contexto = GLib.MainContext.default()
        while time.monotonic() < fin:
            while contexto.iteration(False):
                pass
            time.sleep(0.02)

    esperar(lambda: app.childCount > 0)
    teclas("alt+e", "Return")
    selector = esperar(lista)
    if not selector:
        sys.exit("no se abre el selector de temarios")
    nombres = [e.name for e in entradas(selector)]
    if nombres != TEMARIOS:
        mal(f"la lista no muestra los tres temarios en orden: {nombres}")

    def actual():
        return [e.name for e in entradas(selector) if e.getState().contains(pyatspi.STATE_FOCUSED)]

    def elegidas():
        return [e.name for e in entradas(selector) if e.getState().contains(pyatspi.STATE_SELECTED)]

    for tecla, esperada in (("ctrl+Down", TEMARIOS[0]), ("ctrl+Down", TEMARIOS[1]), ("ctrl+End", TEMARIOS[2]),
                            ("ctrl+Home", TEMARIOS[0]), ("ctrl+Down", TEMARIOS[1])):
        oidas.clear()
        teclas(tecla)
        if lista() is None:
            sys.exit(f"{tecla} cerró el selector: eligió en lugar de moverse")
        if actual() != [esperada]:
            mal(f"tras {tecla} la entrada actual es {actual()}, no {esperada}")
        if oidas[-1:] != [esperada]:
            mal(f"tras {tecla} el lector oye {oidas}, no {esperada}")
        if elegidas():
            mal(f"{tecla} seleccionó {elegidas()}")

    teclas("space")
    if not esperar(lambda: lista() is None, 5):
        sys.exit("Espacio no eligió la entrada actual")

    def pregunta():
        for i in range(app.childCount):
            v = app.getChildAtIndex(i)
            for n in nodos(v):
                if n.name == "Pregunta":
                    try:
                        t = n.queryText()
                        return t.getText(0, t.characterCount).strip()
                    except NotImplementedError:
                        return None
        return None

    if not esperar(lambda: pregunta() == "Pregunta de Historia del arte", 10):
        mal(f"Espacio no empezó la sesión del temario del medio: {pregunta()!r}")
finally:
    parar(procesos, temporal)

if fallos:
    sys.exit(f"{len(fallos)} fallos")
print("elegir: todo bien")
