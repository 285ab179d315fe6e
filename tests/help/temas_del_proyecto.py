#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The build step that reads the help topics from the help project file, on small project
files of its own: a good one gives its constants; each mistake stops it, naming its line, and
leaves no header behind.

    temas_del_proyecto.py CMAKE SCRIPT TEMPLATE
"""
import pathlib
import re
import subprocess
import sys
import tempfile

CMAKE, GUION, PLANTILLA = sys.argv[1:4]

# Line 8 is the case's own; the rest is a good project file.
PROYECTO = """<?xml version="1.0" encoding="UTF-8"?>
<QtHelpProject version="1.0">
  <filterSection>
    <keywords>
      <keyword name="Contenido" id="contexto-1" ref="contenido.html"/>
      <keyword name="Copia completa; todo" id='contexto-403' ref="copia-completa.html"/>
      <!-- <keyword name="Vieja" id="contexto-1" ref="vieja.html"/> -->
{linea}
      <keyword name="Copia" ref="copia-completa.html"/>
    </keywords>
    <files>
      <file>contenido.html</file>
      <file>copia-completa.html</file>
      <file>otra.html</file>
    </files>
  </filterSection>
</QtHelpProject>
"""

# (line 8, what the error says after "proyecto.qhp:8: error: "; None: no error)
CASOS = {
    "bueno": ("", None),
    "número repetido": ('<keyword name="Otra" id="contexto-1" ref="otra.html"/>',
                        r"el número 1 ya es el de contenido\.html \(línea 5\)"),
    "página con dos números": ('<keyword name="Otra" id="contexto-2" ref="contenido.html"/>',
                               r"la página contenido\.html ya tiene el número 1 \(línea 5\)"),
    "página que no está en <files>": ('<keyword name="Teclas" id="contexto-2" ref="teclas.html"/>',
                                      r"la página teclas\.html del tema 2 no está en <files>"),
    "id sin número": ('<keyword name="Otra" id="contexto-2a" ref="otra.html"/>',
                      r'el id "contexto-2a" no es un tema'),
    "id cero": ('<keyword name="Otra" id="contexto-0" ref="otra.html"/>', r'el id "contexto-0" no es un tema'),
    "página que no da nombre": ('<keyword name="Otra" id="contexto-2" ref="otra página.html"/>',
                                r'la página "otra página\.html" del tema 2 no da nombre a su constante'),
    "keyword partido en dos líneas": ('<keyword name="Otra" id="contexto-2"\n ref="otra.html"/>',
                                      r"cada <keyword> ha de estar entera en una línea"),
}

fallos = 0
for nombre, (linea, error) in CASOS.items():
    with tempfile.TemporaryDirectory() as d:
        proyecto = pathlib.Path(d, "proyecto.qhp")
        proyecto.write_text(PROYECTO.format(linea="      " + linea), encoding="utf-8")
        salida = pathlib.Path(d, "ContextosAyuda.h")
        r = subprocess.run([CMAKE, f"-DPROYECTO={proyecto}", f"-DPLANTILLA={PLANTILLA}", f"-DSALIDA={salida}", "-P",
                            GUION], capture_output=True, text=True)
        mal = []
        if error is None:
            cabecera = salida.read_text(encoding="utf-8") if salida.exists() else ""
            if r.returncode != 0:
                mal.append(f"falla: {r.stderr}")
            for esperado in ("inline constexpr int Contenido = 1;", "inline constexpr int CopiaCompleta = 403;",
                             '{1, "contenido.html"},\n    {403, "copia-completa.html"},'):
                if esperado not in cabecera:
                    mal.append(f"sin «{esperado}»")
            if "Vieja" in cabecera or "Otra" in cabecera:
                mal.append("toma un tema de un comentario o una página sin id")
        else:
            if r.returncode == 0:
                mal.append("no falla")
            if not re.search(re.escape(str(proyecto)) + r":8: error: " + error, r.stderr):
                mal.append(f"no dice «8: error: {error}»:\n{r.stderr}")
            if salida.exists():
                mal.append("deja la cabecera escrita")
        if mal:
            print(f"{nombre}: " + "; ".join(mal))
            fallos += 1
sys.exit(1 if fallos else 0)
