#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Studies by ear: the real Orca screen reader listens while the program is worked by keys.

    orca.py PROGRAM_FOLDER OUTPUT_FOLDER

Starts Orca with a private preferences folder and a debug file (every utterance is a line
"SPEECH OUTPUT: '...'"; no speech server is needed), then the program from a temporary copy
with a syllabus of three questions. A question session is run by keys alone, answering from
what was heard: right, wrong, right; then the review of the failed question and the chart;
then one question is written in editing mode. Every question with its three answers and keys,
each verdict and the end must be spoken, in order. What was said is kept in
OUTPUT_FOLDER/orca.txt. Needs DISPLAY (a window manager running) and a session bus; starts the
accessibility bus itself when none is running.
"""

import os
import pty
import re
import subprocess
import sys
import tempfile
import threading
import tty

import comun
from comun import arrancar_bus_accesible, carpeta_programa, exigir_pantalla_y_bus, parar, registro

CARPETA, SALIDA = sys.argv[1], sys.argv[2]
PREGUNTAS = [
    ("¿Cuál es la capital de Portugal?", "Lisboa", "Oporto", "Coímbra"),
    ("¿Cuántos lados tiene un hexágono?", "Seis", "Cinco", "Ocho"),
    ("¿Qué planeta es el más grande?", "Júpiter", "Saturno", "Marte"),
]
NUEVA = ("Capital de Francia", "Paris", "Lyon", "Niza")
INSTRUCCION = "Seleccione la respuesta correcta entre las tres siguientes:"
ACIERTO = "Enhorabuena, respuesta correcta"
FALLO = "Lo siento. La respuesta correcta es la "
FIN = "Fin de las preguntas."
ESPERA = 25.0


def esperar(condicion, segundos=ESPERA):
    return comun.esperar(condicion, segundos)


class Oido:
    """What Orca says, as it says it; a cursor keeps the order.

    Orca writes its debug output through a pseudo-terminal: a file on a terminal is written
    line by line, where a plain file would hold the last lines back in its buffer."""

    PATRON = re.compile(r"SPEECH OUTPUT: '(.*?)' ?\{", re.S)

    def __init__(self):
        self.maestro, self.esclavo = pty.openpty()
        tty.setraw(self.esclavo)
        self.trozos = []
        self.pos = 0
        threading.Thread(target=self._leer, daemon=True).start()

    def _leer(self):
        while True:
            try:
                trozo = os.read(self.maestro, 65536)
            except OSError:
                return
            if not trozo:
                return
            self.trozos.append(trozo)

    def dicho(self):
        texto = b"".join(list(self.trozos)).decode("utf-8", errors="replace")
        return [" ".join(m.group(1).split()) for m in self.PATRON.finditer(texto)]

    def oir(self, que, descripcion, segundos=ESPERA):
        """Waits for the first utterance after the cursor for which `que` holds; moves past it."""
        def buscar():
            todo = self.dicho()
            for i in range(self.pos, len(todo)):
                if que(todo[i]):
                    return i, todo[i]
            return None
        hallado = esperar(buscar, segundos)
        if not hallado:
            sys.exit(f"Orca no dice {descripcion}; dijo después de lo último oído: {self.dicho()[self.pos:]}")
        self.pos = hallado[0] + 1
        return hallado[1]

    def oir_texto(self, texto):
        return self.oir(lambda d: d == texto, repr(texto))


exigir_pantalla_y_bus()

temporal = tempfile.mkdtemp()
procesos = []
oido = None
try:
    arrancar_bus_accesible(procesos)

    # Orca first, as a blind user has it: the program finds a screen reader running.
    casa = os.path.join(temporal, "casa")
    os.makedirs(os.path.join(casa, "prefs"))
    entorno_orca = dict(os.environ, HOME=casa, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    entorno_orca.pop("LANGUAGE", None)
    oido = Oido()
    procesos.append(subprocess.Popen(["orca", "--replace", "-u", os.path.join(casa, "prefs"),
                                      "--debug-file", "/dev/stdout"],
                                     env=entorno_orca, stdin=subprocess.DEVNULL, stdout=oido.esclavo,
                                     stderr=subprocess.DEVNULL, start_new_session=True))
    # A first start of Orca on a loaded machine (its bus, its settings) can take far longer
    # than any later utterance.
    oido.oir(lambda d: d.startswith("Screen reader on"), "que está en marcha", 90.0)

    programa = carpeta_programa(CARPETA, temporal, ("zorval", "ZORVAL.HLP", "Zorval1.wav", "Zorval2.wav"),
                                {"Historia.pre": PREGUNTAS})

    # No accessibility switch of our own: the program must notice the reader by itself.
    entorno = dict(os.environ, PULSE_SERVER="unix:" + os.path.join(temporal, "sin-sonido"))
    for variable in ("QT_QPA_PLATFORM", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY"):
        entorno.pop(variable, None)
    zorval = subprocess.Popen([os.path.join(programa, "zorval")], env=entorno, cwd=temporal)
    procesos.append(zorval)

    def ventanas():
        return subprocess.run(["xdotool", "search", "--pid", str(zorval.pid), "--onlyvisible", "--name", "^ZORVAL$"],
                              capture_output=True, text=True).stdout.split()

    def al_frente():
        # The window manager may hand the focus back to the main window a moment after a box
        # opens; keys meant for the box would then be lost. The box in front gets them.
        abiertas = [v for v in ventanas() if v != principal[0]]
        if abiertas:
            subprocess.run(["xdotool", "windowactivate", "--sync", abiertas[-1]], capture_output=True)

    def teclas(*t):
        al_frente()
        subprocess.run(["xdotool", "key", "--delay", "120", *t], check=True)

    def escribir(texto):
        al_frente()
        subprocess.run(["xdotool", "type", "--delay", "40", texto], check=True)

    principal = esperar(ventanas)
    if not principal:
        sys.exit("no aparece la ventana principal")
    subprocess.run(["xdotool", "windowactivate", "--sync", principal[0]], capture_output=True)
    oido.oir(lambda d: d.startswith("Ayuda"), "el botón Ayuda al arrancar")

    def pregunta(enunciado, respuestas):
        """The question and its answers, heard without a key press; returns {answer: key}."""
        oido.oir(lambda d: d.startswith("Pregunta"), f"la caja de la pregunta «{enunciado}»")
        oido.oir_texto(enunciado)
        planteamiento = oido.oir(lambda d: d.startswith(INSTRUCCION), f"las respuestas de «{enunciado}»")
        oidas = dict(re.findall(r"F([234]): (.*?)\.(?= F[234]:|$)", planteamiento[len(INSTRUCCION):].strip()))
        teclas_de = {r: f"F{k}" for k, r in oidas.items()}
        if sorted(teclas_de) != sorted(respuestas):
            sys.exit(f"las respuestas oídas no son las de «{enunciado}»: {planteamiento!r}")
        return teclas_de

    def contestar(enunciado, respuestas, bien):
        teclas_de = pregunta(enunciado, respuestas)
        correcta = respuestas[0]
        if bien:
            teclas(teclas_de[correcta])
            oido.oir_texto(ACIERTO + ".")
        else:
            teclas(next(t for r, t in teclas_de.items() if r != correcta))
            caja = int(teclas_de[correcta][1]) - 1
            oido.oir(lambda d: d.rstrip(".") == f"{FALLO}{caja}", f"el fallo con la respuesta buena en la caja {caja}")
        teclas("Return")

    # A session: Estudio, its first command; the chooser by an arrow key.
    teclas("alt+e", "Return")
    oido.oir(lambda d: "Elija un temario" in d, "el selector de temarios")
    teclas("Down")
    for (enunciado, *respuestas), bien in zip(PREGUNTAS, (True, False, True)):
        contestar(enunciado, respuestas, bien)
    oido.oir_texto(FIN)
    teclas("Return")

    # The review of the failed question, from the same menu.
    oido.oir(lambda d: d.startswith("Ayuda"), "el botón Ayuda al volver al reposo")
    teclas("alt+e", "Down", "Return")
    contestar(PREGUNTAS[1][0], list(PREGUNTAS[1][1:]), True)
    oido.oir_texto(FIN)
    teclas("Return")

    # The chart tells both counts.
    oido.oir(lambda d: d.startswith("Ayuda"), "el botón Ayuda tras el repaso")
    teclas("alt+d", "Return")
    oido.oir_texto("Estadística de la última sesión de preguntas: Fallos 1, Aciertos 2.")
    teclas("Escape")

    # Editing: a new syllabus and one question, each box heard by what goes in it.
    oido.oir(lambda d: d.startswith("Ayuda"), "el botón Ayuda tras el gráfico")
    teclas("alt+t", "Return")
    oido.oir(lambda d: d.startswith("Nombre del temario"), "la caja del nombre del temario")
    escribir("Geografia")
    teclas("Return")
    for nombre, texto in zip(("Pregunta", "Respuesta correcta", "Respuesta falsa uno", "Respuesta falsa dos"), NUEVA):
        oido.oir(lambda d, n=nombre: d.startswith(n + " ") or d == n, f"la caja «{nombre}»")
        oido.oir(lambda d: d.startswith("Introduzca: 1-Pregunta"), f"la instrucción con «{nombre}»")
        escribir(texto)
        teclas("Tab")
    oido.oir(lambda d: d.startswith("Guardar pregunta"), "el botón Guardar pregunta")
    teclas("space")
    oido.oir(lambda d: "¿Guardar pregunta?" in d, "la confirmación de guardar")
    teclas("Return")
    archivo = os.path.join(programa, "Geografia.pre")
    guardado = esperar(lambda: os.path.exists(archivo) and os.path.getsize(archivo) == 2400 and open(archivo, "rb").read())
    if not guardado or guardado != registro(NUEVA):
        sys.exit(f"la pregunta escrita no se guardó como se oyó escribir: {guardado[:80] if guardado else None!r}")
    oido.oir(lambda d: d.startswith("Pregunta"), "la caja de la pregunta, vacía para la siguiente")
    teclas("Escape")
finally:
    if oido:
        with open(os.path.join(SALIDA, "orca.txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(oido.dicho()) + "\n")
    parar(procesos, temporal)

print("orca: todo se oyó en orden")
