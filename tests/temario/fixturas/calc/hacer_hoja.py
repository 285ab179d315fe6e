#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes hoja.fods: a sheet of three questions with a header row, as a teacher would type it."""
from xml.sax.saxutils import escape

FILAS = [
    ["Pregunta", "Correcta", "Falsa uno", "Falsa dos"],
    ["¿Cuál es la capital de España?", "Madrid", "Sevilla, en Andalucía", "Barcelona; en Cataluña"],
    ["Complete el refrán:\n«A quien madruga…»", "…Dios le ayuda.", "…le sobra el día.", 'Nadie "madruga"'],
    ["¿Qué letra sólo tiene el español?", "La ñ", "La ü", "El €uro ¡no es letra!"],
]


def celda(texto):
    parrafos = "".join(f"<text:p>{escape(p)}</text:p>" for p in texto.split("\n"))
    return f'<table:table-cell office:value-type="string">{parrafos}</table:table-cell>'


def escribir_fods(archivo, hoja, filas):
    """Writes the rows as one sheet of a flat OpenDocument spreadsheet; a line break makes a new paragraph."""
    tabla = "".join(f"<table:table-row>{''.join(celda(t) for t in fila)}</table:table-row>" for fila in filas)
    with open(archivo, "w", encoding="utf-8") as f:
        f.write(
            '<?xml version="1.0" encoding="UTF-8"?>\n'
            '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
            'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
            'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
            'office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
            f'<office:body><office:spreadsheet><table:table table:name="{escape(hoja)}">'
            f"{tabla}</table:table></office:spreadsheet></office:body></office:document>\n"
        )


if __name__ == "__main__":
    escribir_fods("hoja.fods", "Preguntas", FILAS)
