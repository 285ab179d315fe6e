// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

// Every text of the interface, keyed by its number, with its name: X(number, name, text).
// Kept exactly as written, trailing and doubled blanks included. Replacing the texts
// translates the program.
#define ZORVAL_TEXTOS(X) \
  X(1, NombreTemario, "Introducca nombre del temario. Solo se aceptan letras, sin acentuar, y espacios en blanco.") \
  X(2, SinLeeme, "No se puede mostrar el archivo leeme.txt.") \
  X(3, SinBlocDeNotas, "No se haya block de notas de windows.") \
  X(4, Correcta, "Enhorabuena, respuesta correcta") \
  X(5, LaCorrectaEs, "Lo siento. La respuesta correcta es la") \
  X(6, FaltaArchivo, "Falta archivo ") \
  X(7, ElijaTemario, "Elija un temario") \
  X(8, Cancelar, "Cancelar") \
  X(9, ErrorAlAbrir, "Error al intentar abrir archivo") \
  X(10, InstruccionEdicion, \
    "Introduzca: 1-Pregunta  2-Respuesta correcta  3-Respuesta falsa uno  4-Respuesta falsa dos.") \
  X(11, BotonGuardarPregunta, "Guardar pregunta  ") \
  X(12, Salir, "Salir") \
  X(13, InstruccionPreguntas, "Seleccione la respuesta correcta entre las tres siguientes:") \
  X(14, FinPreguntas, "Fin de las preguntas.") \
  X(15, IntroduzcaDisquete, "Introduzca un disquete en la disquetera.") \
  X(16, Ayuda, "Ayuda") \
  X(17, MenuTemarios, "&Temarios") \
  X(18, MenuSalir, "&Salir") \
  X(19, MenuEstudio, "&Estudio") \
  X(20, MenuSesion, "&Sesión de preguntas...") \
  X(21, MenuNuevo, "&Nuevo...") \
  X(22, MenuAnadir, "&Añadir preguntas...") \
  X(23, MenuSalirEstudio, "&Salir") \
  X(24, MenuAyuda, "&Ayuda") \
  X(25, MenuAcercaDe, "A&cerca de...") \
  X(26, MenuCopia, "&Copia de seguridad") \
  X(27, MenuImprimir, "I&mprimir...") \
  X(28, MenuEliminar, "&Eliminar...") \
  X(29, FinDelPrograma, "Fin del programa.") \
  X(30, SeguroDeBorrar, "Está seguro de querer borrar el temario") \
  X(31, SeguroDeImprimir, "Está seguro de querer imprimir el temario") \
  X(32, DemasiadosArchivos, "Demasiados archivos abiertos. Cierre alguno o aumente files de Config.sys") \
  X(33, AccesoInfructuoso, \
    "Acceso a archivo infructuoso.  Verifique: Atributo no sea solo lectura, disco esté protegido o que archivo esté en uso.") \
  X(34, ErrorImpresion, "Erro de impresión. Imposible imprimir temario.") \
  X(35, OtraInstancia, "Error: Ya hay una instancia de la aplicación ejecutándose.") \
  X(36, DiscoLleno, "Error. Disco lleno, introduzca otro.") \
  X(37, SinDisquetera, "Error. Unidad de disquete no está disponible.") \
  X(38, TemarioLleno, "Temario lleno. No se pueden introducir más preguntas.") \
  X(39, VersionBeta, "Versión beta") \
  X(40, Reducida, "reducida") \
  X(41, PreguntaNoGuardada, "No se puede guardar la pregunta en el archivo temario.") \
  X(42, OtraCausa, "otra causa puede ser que anteriormente intentó imprimir y se produjo un error") \
  X(43, CierreProgramas, "Si es ésto último cierre programas, reinicie windows y reincida.") \
  X(44, LetraDisquetera, "Introduzca letra disquetera 3 1/2, A ó B.") \
  X(45, UltimaPregunta, "Temario lleno. Esta es la última pregunta que se guardará en él.") \
  X(46, GuardarPregunta, "Guardar pregunta") \
  X(47, MenuEstadistica, "Esta&dística") \
  X(48, MenuGrafico, "&Gráfico") \
  X(49, MenuRepetir, "&Repetir preguntas falladas") \
  X(50, SinFalladas, "No hay preguntas falladas para repetir.") \
  X(51, SinSesion, "Vaya primero a una Sesión de preguntas para que el programa pueda crear una estadística.") \
  X(52, SinTemarios, "No hay temarios para copiar.") \
  X(53, Aciertos, "Aciertos") \
  X(54, Fallos, "Fallos") \
  X(55, EstadisticaUltima, "Estadística de la última sesión de preguntas:") \
  X(56, MenuContenido, "&Contenido") \
  X(57, MenuBuscar, "&Buscar ayuda sobre...") \
  X(58, MenuCompleta, "C&ompleta") \
  X(59, MenuParcial, "&Parcial") \
  X(60, Aceptar, "Aceptar") \
  X(61, MenuVersion, "&Versión")

// The numbers of the interface's texts, each named once.
namespace Txt {
// Unscoped, so a name such as Txt::DiscoLleno turns into the int 36 that Texto takes, with no
// cast; the namespace keeps common names like Salir or Ayuda from clashing with others. The fixed
// int base lets a Numero hold a value that no row has: Orden::DeSeparador passes {}, which is 0,
// and Texto(0) finds no case and gives an empty string. A row therefore must not take number 0, or
// separators would carry its text.
enum Numero : int {
// Turns one row into one enumerator and drops the text: X(15, IntroduzcaDisquete, ...) becomes
// "IntroduzcaDisquete = 15,". The number is written out in each row, so rows can be moved or added
// without shifting the others. The name has to be a valid C++ identifier, and the comma left after
// the last row is allowed in an enum.
#define ZORVAL_NUMERO(numero, nombre, texto) nombre = numero,
  // Catalogo.cpp expands this same list into the cases of Texto, so a new row gets its name and
  // its text together and the two cannot drift apart. A name used twice fails to compile here; a
  // number used twice passes here, since two enumerators may share a value, and is stopped only by
  // that switch. Equal texts are fine under different numbers: MenuSalir (18) and MenuSalirEstudio
  // (23) both read "&Salir" and can be translated separately.
  ZORVAL_TEXTOS(ZORVAL_NUMERO)
#undef ZORVAL_NUMERO
};
}  // namespace Txt

// The text of that number; empty for a number without one.
QString Texto(int numero);
// The general failure of deleting and of backup: text 33 "," text 42 "(" text 43 ")", no blanks.
QString TextoFalloGeneral();
