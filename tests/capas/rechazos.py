#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The include check on small trees of its own: what it lets through and what it refuses."""
import pathlib
import subprocess
import sys
import tempfile

GRAFO = pathlib.Path(sys.argv[1])

# (files of the tree, whether the check passes)
CASOS = {
    "adaptador desde store/": ({"store/A.cpp": '#include "platform/DialogosQt.h"'}, False),
    "adaptador desde app/, fuera de la composición": ({"app/FrmPr.cpp": '#include "platform/SonidoQt.h"'}, False),
    "adaptador desde la carpeta del programa": ({"main.cpp": '#include "platform/UnidadesSistema.h"'}, False),
    "la composición reúne los adaptadores": ({"app/PlataformaReal.cpp": '#include "platform/VisorAyudaProceso.h"'}, True),
    "un adaptador usa otro dentro de platform/": ({"platform/A.cpp": '#include "platform/ImpresoraQt.h"'}, True),
    "un puerto desde store/": ({"store/A.cpp": '#include "platform/Dialogos.h"'}, True),
    "hacia arriba": ({"ui/A.cpp": '#include "store/Temarios.h"'}, False),
}

fallos = 0
for nombre, (archivos, pasa) in CASOS.items():
    with tempfile.TemporaryDirectory() as d:
        for ruta, texto in archivos.items():
            p = pathlib.Path(d, ruta)
            p.parent.mkdir(parents=True, exist_ok=True)
            p.write_text(texto + "\n", encoding="utf-8")
        r = subprocess.run([sys.executable, str(GRAFO), d], capture_output=True, text=True)
        if (r.returncode == 0) != pasa:
            print(f"{nombre}: salida {r.returncode}, se esperaba {'0' if pasa else '1'}\n{r.stderr}")
            fallos += 1
sys.exit(1 if fallos else 0)
