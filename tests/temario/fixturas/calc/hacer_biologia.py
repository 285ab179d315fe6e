#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes biologia.fods: 25 biology questions under a natural header row, as a teacher types them."""
from hacer_hoja import escribir_fods

FILAS = [["Pregunta", "Respuesta correcta", "Incorrecta 1", "Incorrecta 2"]] + [
    ["¿Qué orgánulo produce la energía de la célula?", "La mitocondria", "El núcleo", "El aparato de Golgi"],
    ["¿Qué molécula guarda la información genética?", "El ADN", "La glucosa", "El colágeno"],
    ["¿Dónde se hace la fotosíntesis?", "En el cloroplasto", "En el ribosoma", "En la vacuola"],
    ["¿Cuántas cámaras tiene el corazón humano?", "Cuatro", "Dos", "Tres"],
    ["¿Qué gas expulsan las plantas de día?", "Oxígeno", "Nitrógeno", "Helio"],
    ["¿Qué tipo de sangre es el donante universal?", "0 negativo", "AB positivo", "A negativo"],
    ["¿Qué hueso es el más largo del cuerpo?", "El fémur", "El húmero", "La tibia"],
    ["¿Qué órgano filtra la sangre?", "El riñón", "El páncreas", "El bazo"],
    ["¿Cómo se llama la división de una célula en dos iguales?", "Mitosis", "Meiosis", "Ósmosis"],
    ["¿Qué vitamina se forma con la luz del sol?", "La vitamina D", "La vitamina C", "La vitamina B12"],
    ["¿Qué animal es un mamífero?", "La ballena", "El tiburón", "El pingüino"],
    ["¿Qué pigmento da el color verde a las hojas?", "La clorofila", "La melanina", "La hemoglobina"],
    ["¿Qué parte del ojo regula la luz que entra?", "El iris", "La retina", "El cristalino"],
    ["¿Cuál es la unidad básica de la vida?", "La célula", "El átomo", "El tejido"],
    ["¿Qué enzima de la saliva digiere el almidón?", "La amilasa", "La pepsina", "La lipasa"],
    ["¿Qué insecto poliniza más cultivos?", "La abeja", "La hormiga", "El mosquito"],
    ["¿Qué glándula produce la insulina?", "El páncreas", "El tiroides", "La hipófisis"],
    ["¿Qué científico propuso la selección natural?", "Charles Darwin", "Gregor Mendel", "Louis Pasteur"],
    ["¿Qué reino incluye a las setas?", "Fungi", "Plantae", "Protista"],
    ["¿Qué célula transporta el oxígeno?", "El glóbulo rojo", "El glóbulo blanco", "La plaqueta"],
    ["¿Cuántos pares de cromosomas tiene el ser humano?", "23", "46", "22"],
    ["¿Qué órgano produce la bilis?", "El hígado", "La vesícula", "El estómago"],
    ["Complete: «El corazón late…»", "…unas 70 veces por minuto", "…una vez por hora", "…mil veces por segundo"],
    ["¿Qué ser vivo hace la fermentación del pan?", "La levadura", "El moho «azul»", "La bacteria del yogur"],
    ["¿Qué nombre recibe la cría de la rana?", "Renacuajo", "Pollo", "Cachorro"],
]


escribir_fods("biologia.fods", "Biología", FILAS)
