// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The topics of the help file, each named once: X(number, name, page). The number is the
// keyword id "contexto-N" of the help project file (assets/ayuda/temas/zorval.qhp).
#define ZORVAL_TEMAS_AYUDA(X) \
  X(1, Ventana, "contenido.html") \
  X(60, Version, "version.html") \
  X(71, MenuArchivo, "temarios.html") \
  X(72, MenuOpciones, "estudio.html") \
  X(73, Estadistica, "estadistica.html") \
  X(74, MenuAyuda, "menu-ayuda.html") \
  X(75, Salir, "salir.html") \
  X(76, AcercaDe, "acerca.html") \
  X(77, CrearTemario, "nuevo.html") \
  X(78, Eliminar, "eliminar.html") \
  X(79, Anadir, "anadir.html") \
  X(80, Imprimir, "imprimir.html") \
  X(81, CopiaSeguridad, "copia.html") \
  X(82, Sesion, "sesion.html") \
  X(83, Repaso, "repetir.html") \
  X(100, Reposo, "reposo.html") \
  X(110, Preguntas, "responder.html") \
  X(120, Edicion, "escribir.html") \
  X(403, CopiaTotal, "copia-completa.html") \
  X(404, CopiaParcial, "copia-parcial.html")

// Ventana: the main window, and CmdHlp at rest; Version: MenVer; Estadistica: the menu and
// MenGrf; MenuAyuda: the menu, MenCon, MenBus, MenVer; Reposo, Preguntas, Edicion: CmdHlp's
// topic in each mode.
namespace Contexto {
#define ZORVAL_CONTEXTO(numero, nombre, pagina) inline constexpr int nombre = numero;
ZORVAL_TEMAS_AYUDA(ZORVAL_CONTEXTO)
#undef ZORVAL_CONTEXTO

struct Tema {
  int numero;
  const char* pagina;
};
// Every topic the program may ask for, with the page it opens.
inline constexpr Tema kTemas[] = {
#define ZORVAL_TEMA(numero, nombre, pagina) {numero, pagina},
    ZORVAL_TEMAS_AYUDA(ZORVAL_TEMA)
#undef ZORVAL_TEMA
};
}  // namespace Contexto
