#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""temario_grande.py RUTA N: a syllabus of N questions of varied length, for the printout's measurements."""
import sys

ruta, n = sys.argv[1], int(sys.argv[2])


def campo(s):
    b = s.encode('cp1252')[:600]
    return b + b' ' * (600 - len(b))


with open(ruta, 'wb') as f:
    for k in range(1, n + 1):
        f.write(campo('¿Pregunta número %d sobre un tema cualquiera? ' % k + 'palabra ' * (k % 60)))
        f.write(campo('Correcta %d' % k) + campo('Falsa uno %d' % k) + campo('Falsa dos %d' % k))
