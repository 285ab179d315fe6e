#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes the two answer sounds into assets/sonidos/ (or the folder given).

Zorval1.wav, right answer: a rising three-note chime (C6, E6, G6), bright and short.
Zorval2.wav, wrong answer: a low buzz that falls from 220 Hz to 110 Hz.
Both are 16-bit PCM mono at 22050 Hz. One is all above 1 kHz and the other's
fundamental lies below 250 Hz, so they are easy to tell apart by ear and by measure.
"""

import math
import os
import struct
import sys
import wave

FRECUENCIA = 22050


def campanada(t, frecuencia):
    """A bell-like note struck at t = 0: fundamental and two overtones, decaying."""
    if t < 0:
        return 0.0
    ataque = min(1.0, t / 0.004)
    caida = math.exp(-t / 0.11)
    w = 2 * math.pi * frecuencia * t
    return ataque * caida * (math.sin(w) + 0.35 * math.sin(2 * w) * math.exp(-t / 0.05)
                             + 0.12 * math.sin(3 * w) * math.exp(-t / 0.03))


def acierto():
    duracion = 0.42
    notas = ((0.00, 1046.50), (0.08, 1318.51), (0.16, 1567.98))
    n = int(duracion * FRECUENCIA)
    return [sum(campanada(i / FRECUENCIA - inicio, f) for inicio, f in notas) for i in range(n)]


def fallo():
    duracion = 0.50
    n = int(duracion * FRECUENCIA)
    muestras = []
    fase = 0.0
    for i in range(n):
        t = i / FRECUENCIA
        f = 220.0 * (110.0 / 220.0) ** (t / duracion)  # an even fall, one octave
        fase += 2 * math.pi * f / FRECUENCIA
        # A square wave built from odd harmonics, kept well below the Nyquist limit: a buzz.
        v = sum(math.sin(k * fase) / k for k in range(1, 16, 2) if k * f < FRECUENCIA / 4)
        envolvente = min(1.0, t / 0.01, (duracion - t) / 0.08)
        muestras.append(v * envolvente)
    return muestras


def guardar(ruta, muestras, pico):
    """pico: the loudest sample, as a share of full scale."""
    # Ends at silence, so the last sample never clicks.
    largo_final = int(0.02 * FRECUENCIA)
    for k in range(largo_final):
        muestras[-1 - k] *= k / largo_final
    mayor = max(abs(v) for v in muestras)
    datos = b"".join(struct.pack("<h", int(round(v / mayor * pico * 32767))) for v in muestras)
    with wave.open(ruta, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(FRECUENCIA)
        w.writeframes(datos)


def main():
    raiz = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    destino = sys.argv[1] if len(sys.argv) > 1 else os.path.join(raiz, "assets", "sonidos")
    os.makedirs(destino, exist_ok=True)
    guardar(os.path.join(destino, "Zorval1.wav"), acierto(), 0.8)
    guardar(os.path.join(destino, "Zorval2.wav"), fallo(), 0.5)  # a buzz sounds louder than a chime of the same peak


if __name__ == "__main__":
    main()
