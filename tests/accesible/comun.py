# SPDX-License-Identifier: GPL-3.0-or-later
"""What the screen-reader tests share: the accessibility bus, a program folder of their own,
the program's node in the AT-SPI tree, and stopping what they started."""

import os
import shutil
import signal
import subprocess
import sys
import time


def registro(campos):
    """One 2400-byte record as the program writes it."""
    return b"".join(t.encode("cp1252").ljust(600, b" ") for t in campos)


def esperar(condicion, segundos=20.0, paso=0.1):
    fin = time.monotonic() + segundos
    while time.monotonic() < fin:
        valor = condicion()
        if valor:
            return valor
        time.sleep(paso)
    return None


def bus_accesible_activo():
    r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                        "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
                       capture_output=True, text=True)
    return "boolean true" in r.stdout


def exigir_pantalla_y_bus():
    for falta in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS"):
        if not os.environ.get(falta):
            sys.exit(f"{falta} no está definido: ejecútese con ./test (pantalla y bus de sesión)")


def arrancar_bus_accesible(procesos):
    """Starts the accessibility bus when none runs; its launcher joins procesos."""
    if bus_accesible_activo():
        return
    procesos.append(subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     start_new_session=True))
    if not esperar(bus_accesible_activo, 10):
        sys.exit("no arranca at-spi-bus-launcher")


def carpeta_programa(origen, temporal, archivos, temarios):
    """A program folder of the test's own: the given files of the program and the syllabi
    {name: [questions]}."""
    programa = os.path.join(temporal, "ZORVAL")
    os.mkdir(programa)
    for nombre in archivos:
        shutil.copy2(os.path.join(origen, nombre), programa)
    for nombre, preguntas in temarios.items():
        with open(os.path.join(programa, nombre), "wb") as f:
            f.write(b"".join(registro(p) for p in preguntas))
    return programa


def aplicacion(pyatspi, pid):
    """The program's node in the AT-SPI tree, or None while it is not there yet."""
    escritorio = pyatspi.Registry.getDesktop(0)
    for i in range(escritorio.childCount):
        a = escritorio.getChildAtIndex(i)
        try:
            if a and a.get_process_id() == pid:
                return a
        except Exception:
            pass
    return None


def pulsar(pid, *teclas):
    """Keys as a user presses them, on the program's window in front (the last one shown)."""
    ventanas = subprocess.run(["xdotool", "search", "--pid", str(pid), "--onlyvisible", "--name", "ZORVAL"],
                              capture_output=True, text=True).stdout.split()
    if ventanas:
        subprocess.run(["xdotool", "windowactivate", "--sync", ventanas[-1]], capture_output=True)
    subprocess.run(["xdotool", "key", "--delay", "150", *teclas], check=True)


def parar(procesos, temporal):
    """Stops what a test started, last first, and removes its folder."""
    for p in reversed(procesos):
        try:
            if p.args[0] == "orca":
                os.killpg(p.pid, signal.SIGKILL)  # Orca does not always end on SIGTERM
            elif p.args[0].endswith("launcher"):
                os.killpg(p.pid, signal.SIGTERM)
            else:
                p.terminate()
            p.wait(5)
        except Exception:
            p.kill()
    shutil.rmtree(temporal, ignore_errors=True)


fallos = []


def mal(texto):
    """A failed check: reported now, the script goes on and fails at its end."""
    print("FALLO:", texto, file=sys.stderr)
    fallos.append(texto)


def arrancar_accesible(programa, temporal, procesos):
    """The program started with Qt's accessibility on and no sound server."""
    entorno = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                   PULSE_SERVER="unix:" + os.path.join(temporal, "sin-sonido"))
    entorno.pop("QT_QPA_PLATFORM", None)
    zorval = subprocess.Popen([os.path.join(programa, "zorval")], env=entorno, cwd=temporal)
    procesos.append(zorval)
    return zorval
